/*
 * Routes error and information texts to a modal message box over the active window. In test mode,
 * or without a QApplication, they go instead to a list under a mutex, which tests read and clear.
 */
#include "ErrorReporting.h"

#include "Exception.h"

#include <QApplication>
#include <QMessageBox>
#include <QWidget>
#include <mutex>

namespace ErrorReporting {
namespace {
std::mutex recordMutex;
bool testMode = false;
QStringList& records() {
    static QStringList r;
    return r;
}

void show(const QString& message, QMessageBox::Icon icon) {
    // qobject_cast yields null when there is no application or only a QCoreApplication, so console
    // runs record the text instead of opening a widget.
    if (testMode || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::lock_guard lock(recordMutex);
        records().append(message);
        return;
    }
    QMessageBox box(icon, QCoreApplication::applicationName(), message, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}
} // namespace

void ReportError(const std::exception& e) {
    show(ExceptionText(e), QMessageBox::Critical);
}
void ReportError(const QString& message) {
    show(message, QMessageBox::Critical);
}
void ShowMessage(const QString& message) {
    show(message, QMessageBox::Information);
}

void SetTestMode(bool on) {
    testMode = on;
}
bool TestMode() {
    return testMode;
}

QStringList Recorded() {
    std::lock_guard lock(recordMutex);
    return records();
}

void ClearRecorded() {
    std::lock_guard lock(recordMutex);
    records().clear();
}

} // namespace ErrorReporting
