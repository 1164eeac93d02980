// The SPED table of monophasic codes. A refusal is the reader's own error,
// naming a line the file has (past the header); what it accepts fits the
// table's columns, and written back as a table file reads as the same codes.
#include "FuzzSupport.h"
#include "uClasMonofasico.h"

#include <QStringList>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray conteudo = ctb::fuzz::bytes(data, size);
    std::vector<ug::LinhaTabelaSPED> linhas;
    try {
        linhas = ug::LerTabelaSPED(conteudo);
    } catch (const ug::ErroTabelaSPED& e) {
        const qsizetype quebras = conteudo.count('\n') + conteudo.count('\r');
        FUZZ_CHECK(e.linha() >= 2 && e.linha() <= quebras + 1, "a refusal names line " + QString::number(e.linha()));
        FUZZ_CHECK(e.mensagem().startsWith(QStringLiteral("Linha %1 inválida: ").arg(e.linha())),
                   "a refusal reads " + e.mensagem());
        return 0;
    }
    QString escrito = QStringLiteral("cabeçalho\n");
    int anterior = 1;
    for (const ug::LinhaTabelaSPED& l : linhas) {
        FUZZ_CHECK(l.linha > anterior, "lines out of order");
        anterior = l.linha;
        FUZZ_CHECK(!l.codigo.isEmpty() && l.codigo.toUcs4().size() <= 10 && l.descricao.toUcs4().size() <= 200
                       && l.ncm.toUcs4().size() <= 11 && l.ncmEx.toUcs4().size() <= 3,
                   "accepted a field wider than its column on line " + QString::number(l.linha));
        FUZZ_CHECK(l.pis.sign() >= 0 && l.cofins.sign() >= 0 && l.pis.scale() == 4 && l.cofins.scale() == 4,
                   "accepted a rate out of range on line " + QString::number(l.linha));
        escrito += QStringList{l.codigo, l.descricao, QString(), l.ncm, l.ncmEx, QString(), QString(),
                               QString::fromStdString(l.pis.toString()), QString::fromStdString(l.cofins.toString())}
                       .join(u'|')
                   + u'\n';
    }
    const auto relidas = ug::LerTabelaSPED(escrito.toUtf8());
    FUZZ_CHECK(relidas.size() == linhas.size(), "the codes written back read as another number of lines");
    for (size_t i = 0; i < linhas.size(); ++i) {
        const ug::LinhaTabelaSPED& a = linhas[i];
        const ug::LinhaTabelaSPED& b = relidas[i];
        FUZZ_CHECK(a.codigo == b.codigo && a.descricao == b.descricao && a.ncm == b.ncm && a.ncmEx == b.ncmEx
                       && a.pis == b.pis && a.cofins == b.cofins,
                   "line " + QString::number(a.linha) + " written back reads otherwise");
    }
    return 0;
}
