#pragma once
// Small trees of files for the checks' tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ctb::floors::test {

// `text` as the file `path` under `dir`, its folders made.
inline void write(const QTemporaryDir& dir, const QString& path, const QByteArray& text)
{
    const QString full = dir.filePath(path);
    ASSERT_TRUE(QDir().mkpath(QFileInfo(full).path())) << path.toStdString();
    QFile f(full);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(text);
}

}  // namespace ctb::floors::test
