#pragma once
// What the fuzz targets share: a private folder for the files a reader opens, and
// a failed check that stops the run so libFuzzer keeps the input that caused it.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace ctb::fuzz {

inline const QTemporaryDir& pasta()
{
    static const QTemporaryDir dir;
    return dir;
}

inline QString caminho(const QString& nome) { return pasta().filePath(nome); }

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

inline void gravar(const QString& arquivo, const QByteArray& dados)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(arquivo));
        std::abort();
    }
}

inline QByteArray ler(const QString& arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The application widgets need, offscreen; `App` is QApplication, named by the
// targets that have widgets.
template <class App>
void aplicacao(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static App app(*argc, *argv);
}

[[noreturn]] inline void falhou(const char* onde, int linha, const QString& oque)
{
    std::fprintf(stderr, "\n*** check failed at %s:%d: %s\n", onde, linha, qPrintable(oque));
    std::abort();
}

}  // namespace ctb::fuzz

// A property of the reader that must hold for this input.
#define FUZZ_CHECK(cond, oque)                                       \
    do {                                                             \
        if (!(cond))                                                 \
            ::ctb::fuzz::falhou(__FILE__, __LINE__, QString(oque));  \
    } while (0)
