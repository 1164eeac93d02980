#pragma once
// The hand-off files the legacy report windows and the declaration files write:
// read whole, split into their lines (Windows-1252, each ending in CR LF), and
// their fixed-width fields.

#include "Output.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <initializer_list>
#include <gtest/gtest.h>

namespace ctb::test {

// The file's bytes; none when it cannot be read.
inline QByteArray lerArquivo(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The lines decoded; a line break that is not CR LF fails the test.
inline QStringList linhasCrLf(const QByteArray& b)
{
    EXPECT_EQ(b.count('\n'), b.count("\r\n"));
    EXPECT_TRUE(b.isEmpty() || b.endsWith("\r\n"));
    QStringList l = report::fromWindows1252(b).split(QStringLiteral("\r\n"));
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

// The file's lines by their shape: a line of rows as its width, a line of the
// parameter block ("+ " + name + ": " + value) as "+"; what a text inside a
// line could change (a line split, a width moved) changes the shape.
inline QStringList formaArquivo(const QByteArray& b)
{
    QStringList forma;
    for (const QString& l : linhasCrLf(b))
        forma << (l.startsWith(QStringLiteral("+ ")) ? QStringLiteral("+") : QString::number(l.size()));
    return forma;
}

// The shapes of the files named in the folder, in that order.
inline QList<QStringList> formasDosArquivos(const QDir& pasta, std::initializer_list<const char*> nomes)
{
    QList<QStringList> formas;
    for (const char* nome : nomes)
        formas << formaArquivo(lerArquivo(pasta.filePath(QString::fromLatin1(nome))));
    return formas;
}

// Positions `de` to `ate` (from 1, as the layouts count them) of a line.
inline QString posicoes(const QString& linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1); }

}  // namespace ctb::test
