#pragma once

#include <QApplication>

// The application object: an error that no handler of an event caught is shown in the
// central message box instead of crossing Qt's event loop (which Qt does not survive).
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
