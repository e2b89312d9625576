// The one main of every test binary: offscreen widgets, German formats, a temporary HOME.
#include "ErrorReporting.h"
#include "Startup.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // gtest_discover_tests may run this binary outside ctest's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Never touch the user's files: HOME is a fresh folder for this process.
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/sonvik-test-home-XXXXXX"));
    if (!home.isValid())
        return 2;
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit());

    QApplication app(argc, argv);
    // Tests always run with German formats, whatever the machine's locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    InitProgramEnvironment(QLocale(QLocale::German, QLocale::Germany));
    ErrorReporting::SetTestMode(true);

    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
