#pragma once

#include <QString>

// Shared helpers of the test binaries.
namespace testsupport {

// The temporary HOME of this test run (created by the test main).
QString homeDir();

// Reads a whole file as bytes; empty when it cannot be read.
QByteArray readFile(const QString& path);

} // namespace testsupport
