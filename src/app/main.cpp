// Program entry: the application object, the user's formats, then the three windows of the
// program in their order; the event loop runs until the main window has closed.
#include "Application.h"
#include "ErrorReporting.h"
#include "FormatSettings.h"
#include "foLogos.h"
#include "foMain.h"
#include "foXL2OSX.h"

#include <QFont>
#include <QLocale>
#include <clocale>
#include <exception>
#include <memory>

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    // QApplication switches the C library to the system locale; machine formats stay "C".
    std::setlocale(LC_NUMERIC, "C");
    SetFormatSettings(TFormatSettings::FromLocale(QLocale::system()));
    // Text measures the same on every machine, whatever else provides these families.
    QFont::insertSubstitution(QStringLiteral("Helvetica"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));

    std::unique_ptr<TfrmMain> mainWindow;
    std::unique_ptr<TfrmLogos> logos;
    std::unique_ptr<TfrmXL2> xl2;
    try {
        // The first window made is the main window: closing it ends the program.
        mainWindow = std::make_unique<TfrmMain>();
        logos = std::make_unique<TfrmLogos>();
        frmLogos = logos.get();
        xl2 = std::make_unique<TfrmXL2>();
        frmXL2 = xl2.get();
    } catch (const std::exception& e) {
        ErrorReporting::ReportError(e);
        return 1;
    }
    // Only the main window's closing ends the event loop, never the hidden dialog's.
    logos->setAttribute(Qt::WA_QuitOnClose, false);
    xl2->setAttribute(Qt::WA_QuitOnClose, false);
    mainWindow->show();
    const int rc = app.exec();

    // Destroyed in reverse order of creation; the main window saves its settings then.
    xl2.reset();
    frmXL2 = nullptr;
    logos.reset();
    frmLogos = nullptr;
    mainWindow.reset();
    return rc;
}
