#pragma once
// Folders where tests leave pictures and files for a person to look at. ctest
// names them in the environment (the build folder's screenshots/ and
// registers/); run by hand, a test writes beside itself. Read at run time so
// the test objects do not depend on where the checkout lies.
#include <QByteArray>
#include <QDir>
#include <QString>

namespace ctbtest {
inline QString testDir(const char* variable, const char* fallback) {
    const QByteArray set = qgetenv(variable);
    return set.isEmpty() ? QDir::currentPath() + QLatin1Char('/') + QLatin1String(fallback) : QString::fromLocal8Bit(set);
}
}  // namespace ctbtest

#define CTB_SCREENSHOT_DIR ctbtest::testDir("CTB_SCREENSHOT_DIR", "screenshots")
#define CTB_REGISTERS_DIR ctbtest::testDir("CTB_REGISTERS_DIR", "registers")
