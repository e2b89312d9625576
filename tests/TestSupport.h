#pragma once

#include <QApplication>
#include <QString>
#include <QTimer>
#include <functional>

// Shared helpers of the test binaries.
namespace testsupport {

// The temporary HOME of this test run (created by the test main).
QString homeDir();

// Reads a whole file as bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);

// Runs f on the modal dialog of type Dialog once it is shown (exec() blocks the test); the
// dialog is closed afterwards in any case.
template <class Dialog> void WhenModal(const std::function<void(Dialog*)>& f) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, f] {
        auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        timer->stop();
        timer->deleteLater();
        QApplication::setActiveWindow(d);
        f(d);
        if (d->isVisible())
            d->reject();
    });
    timer->start();
}

} // namespace testsupport
