/*
 * Drives CreatePath against a temporary directory, checking both its return value and what is on
 * disk, with each step building on the folders the earlier ones left.
 */
#include "uPastas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ug;

TEST(Pastas, CreatePathMakesMissingParentsAndLeavesWhatExists)
{
    QTemporaryDir raiz;
    ASSERT_TRUE(raiz.isValid());
    const QString base = raiz.path();
    // Windows separators as the routines write them, and a trailing one.
    EXPECT_TRUE(CreatePath(base + "\\sistema\\ctb_exportacao\\"));
    EXPECT_TRUE(QFileInfo(base + "/sistema/ctb_exportacao").isDir());
    EXPECT_TRUE(CreatePath(base + "/sistema/contint/2024/03"));
    EXPECT_TRUE(QFileInfo(base + "/sistema/contint/2024/03").isDir());

    QFile arquivo(base + "/sistema/contint/dados.txt");
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("mantido");
    arquivo.close();
    // The folder already exists with a file inside: the call must still report success, and
    // rereading the file shows its content survived.
    EXPECT_TRUE(CreatePath(base + "/sistema/contint"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    EXPECT_EQ(arquivo.readAll(), "mantido");

    // A file in the way is no folder.
    EXPECT_FALSE(CreatePath(base + "/sistema/contint/dados.txt"));
    EXPECT_FALSE(CreatePath(QString()));
}
