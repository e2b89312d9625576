#include "ProgramWindows.h"

#include "foLogos.h"
#include "foMain.h"
#include "foXL2OSX.h"

TProgramWindows::TProgramWindows() {
    // The first window made is the main window: closing it ends the program.
    m_main = std::make_unique<TfrmMain>();
    m_logos = std::make_unique<TfrmLogos>();
    frmLogos = m_logos.get();
    m_xl2 = std::make_unique<TfrmXL2>();
    frmXL2 = m_xl2.get();
    m_logos->setAttribute(Qt::WA_QuitOnClose, false);
    m_xl2->setAttribute(Qt::WA_QuitOnClose, false);
}

TProgramWindows::~TProgramWindows() {
    m_xl2.reset();
    frmXL2 = nullptr;
    m_logos.reset();
    frmLogos = nullptr;
    m_main.reset();
}
