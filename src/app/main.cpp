// Program entry: the application object, the user's formats, then the three windows of the
// program in their order; the event loop runs until the main window has closed.
#include "Application.h"
#include "ErrorReporting.h"
#include "ProgramWindows.h"
#include "Startup.h"
#include "foMain.h"

#include <QLocale>
#include <exception>
#include <memory>

int main(int argc, char** argv) {
    TApplication app(argc, argv);
    InitProgramEnvironment(QLocale::system());

    std::unique_ptr<TProgramWindows> windows;
    try {
        windows = std::make_unique<TProgramWindows>();
    } catch (const std::exception& e) {
        ErrorReporting::ReportError(e);
        return 1;
    }
    windows->Main().show();
    return app.exec();
}
