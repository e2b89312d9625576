#include "Application.h"

#include "ErrorReporting.h"

#include <exception>

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        // The rest of the failing handler does not run; the program goes on.
        ErrorReporting::ReportError(e);
        return false;
    }
}
