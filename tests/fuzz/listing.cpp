// Text files handed back by outside programs (the legacy report program's
// listing: Windows-1252, or UTF-8 with or without its mark). The text read,
// saved again as such a file (Windows-1252) and read back, is the text as the
// code page holds it, with line breaks as "\n" only.
#include "FuzzSupport.h"
#include "Output.h"
#include "uArquivoTexto.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString arquivo = ctb::fuzz::caminho(QStringLiteral("cobsp1.lst"));
    const QString copia = ctb::fuzz::caminho(QStringLiteral("copia.lst"));
    ctb::fuzz::gravar(arquivo, ctb::fuzz::bytes(data, size));

    const QString texto = ug::LerArquivoTexto(arquivo);
    FUZZ_CHECK(!texto.contains(u'\r'), "a carriage return left in the text");
    FUZZ_CHECK(texto.count(u'\n') >= ctb::fuzz::bytes(data, size).count('\n'), "a line break lost");
    FUZZ_CHECK(ctb::report::saveTextFile(texto, copia), "the text cannot be saved");
    const QByteArray salvo = ctb::fuzz::ler(copia);
    const QString relido = ug::LerArquivoTexto(copia);
    // The bytes written may also be UTF-8 (a Windows-1252 "Ã©" is a UTF-8 "é"),
    // and are then read so: the text is the code page's when they are not.
    FUZZ_CHECK(relido == ctb::report::codePageText(texto) ||
                   ctb::report::fromTextFile(salvo) != ctb::report::fromWindows1252(salvo),
               "the text saved reads back otherwise");
    return 0;
}
