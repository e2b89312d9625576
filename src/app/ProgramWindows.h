#pragma once

#include <memory>

class TfrmMain;
class TfrmLogos;
class TfrmXL2;

// The program's three windows, made in their order (main window, logo holder, instrument
// dialog) and set into the globals frmMain, frmLogos and frmXL2. Only the main window's closing
// ends the event loop. Destroyed in reverse order; the main window saves its settings then.
class TProgramWindows {
public:
    TProgramWindows(); // raises what a window's creation raises
    ~TProgramWindows();
    TProgramWindows(const TProgramWindows&) = delete;
    TProgramWindows& operator=(const TProgramWindows&) = delete;

    TfrmMain& Main() { return *m_main; }

private:
    std::unique_ptr<TfrmMain> m_main;
    std::unique_ptr<TfrmLogos> m_logos;
    std::unique_ptr<TfrmXL2> m_xl2;
};
