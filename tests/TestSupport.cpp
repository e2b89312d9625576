/*
 * Gives the tests the HOME environment value and the whole contents of a file as bytes.
 */
#include "TestSupport.h"

#include <QFile>

namespace testsupport {

QString homeDir() {
    return qEnvironmentVariable("HOME");
}

QByteArray readFile(const QString& path) {
    QFile f(path);
    // A file that cannot be opened reads as empty, just like an empty file.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace testsupport
