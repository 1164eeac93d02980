// Domínio entry files (the export's layout 2, read back by the import): a line
// refused names its number in the file; a record accepted, written again, has
// its record's width in single bytes, and reads back as a record that writes
// the same line.
#include "FuzzSupport.h"
#include "Output.h"
#include "uArquivoDominio.h"

#include <QStringList>

namespace {

int largura(const ug::RegistroDominio& r)
{
    static const int larguras[] = {ug::kDominioLargura01, ug::kDominioLargura02, ug::kDominioLargura03,
                                   ug::kDominioLargura05, ug::kDominioLargura99};
    return larguras[r.index()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = ctb::fuzz::bytes(data, size);
    QList<ug::RegistroDominio> registros;
    try {
        registros = ug::LerArquivoDominio(bytes);
    } catch (const ug::ErroDominio& e) {
        const int linhas = int(bytes.count('\n')) + 1;
        FUZZ_CHECK(e.linha() >= 1 && e.linha() <= linhas, "a refusal names no line of the file: " + e.mensagem());
        FUZZ_CHECK(e.mensagem().startsWith(QStringLiteral("Linha %1: ").arg(e.linha())), e.mensagem());
        return 0;
    }
    FUZZ_CHECK(registros.size() <= bytes.count('\n') + 1, "more records than lines");
    for (const ug::RegistroDominio& r : registros) {
        const QString linha = ug::LinhaDominio(r);
        FUZZ_CHECK(linha.size() == largura(r), "a record written at another width: " + linha);
        FUZZ_CHECK(ctb::report::fromWindows1252(ctb::report::toWindows1252(linha)) == linha,
                   "a character the file cannot hold: " + linha);
        const auto relido = ug::LerLinhaDominio(linha, 1);
        FUZZ_CHECK(relido && relido->index() == r.index(), "a record written reads as another: " + linha);
        FUZZ_CHECK(ug::LinhaDominio(*relido) == linha, "a record read back writes another line: " + linha);
        FUZZ_CHECK(ug::LerLinhaDominio(ug::LinhaDominio(*relido), 1) == relido, "the record drifts: " + linha);
    }
    return 0;
}
