#pragma once

#include <QString>
#include <QStringList>
#include <exception>

// Central error reporting: every error that no handler catches ends here and is shown to the
// user in a message box with its text. In test mode the texts are recorded instead, because a
// modal box would block an offscreen test forever.
namespace ErrorReporting {

void ReportError(const std::exception& e);
void ReportError(const QString& message);
// The plain message box of the program ("Sie können das Programm erst dann beenden, …").
void ShowMessage(const QString& message);

void SetTestMode(bool on);
bool TestMode();
// Texts reported since the last Clear (errors and messages alike), oldest first.
QStringList Recorded();
void ClearRecorded();

// Runs f; an exception is reported instead of crossing the caller (an event boundary).
template <class F> void Guarded(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        ReportError(e);
    }
}

} // namespace ErrorReporting
