// The approximate-tax rate file. A refusal is the reader's own error, naming a
// line the file has (past the header); what it accepts has an NCM (eight digits
// or not, as the line says), rates of at most four places and a version that
// fits its column, and written back as a rate file reads as the same lines.
#include "FuzzSupport.h"
#include "uTabelaIBPT.h"

#include <QStringList>

using ctb::fiscal_books::ArquivoIBPT;
using ctb::fiscal_books::LinhaIBPT;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray conteudo = ctb::fuzz::bytes(data, size);
    ArquivoIBPT arquivo;
    try {
        arquivo = ctb::fiscal_books::LerArquivoIBPT(conteudo);
    } catch (const ctb::fiscal_books::ErroArquivoIBPT& e) {
        const qsizetype quebras = conteudo.count('\n') + conteudo.count('\r');
        FUZZ_CHECK(e.linha() >= 2 && e.linha() <= quebras + 1, "a refusal names line " + QString::number(e.linha()));
        FUZZ_CHECK(e.mensagem().startsWith(QStringLiteral("Linha %1 inválida: ").arg(e.linha())),
                   "a refusal reads " + e.mensagem());
        FUZZ_CHECK(e.mensagem().endsWith(QStringLiteral(". Nada foi atualizado.")), "a refusal reads " + e.mensagem());
        return 0;
    }
    FUZZ_CHECK(int(arquivo.linhas.size()) <= arquivo.linhasDados, "more lines kept than the file has");
    QString escrito = QStringLiteral("codigo;ex;tabela;descricao;nac;imp;est;mun;ini;fim;versao\n");
    int anterior = 1;
    for (const LinhaIBPT& l : arquivo.linhas) {
        FUZZ_CHECK(l.linha > anterior, "lines out of order");
        anterior = l.linha;
        bool digitos = l.ncm.size() == 8;
        for (QChar c : l.ncm)
            digitos = digitos && c.isDigit() && c.unicode() < 128;
        FUZZ_CHECK(digitos == l.oitoDigitos(), "an NCM taken for eight digits or not on line " + QString::number(l.linha));
        FUZZ_CHECK(!l.ncm.isEmpty() && l.ncm == l.ncm.trimmed() && l.variacao.isEmpty() && l.versao.size() <= 20,
                   "accepted an empty NCM, a variation or a long version on line " + QString::number(l.linha));
        for (const ctb::Scaled* a : {&l.nacional, &l.importado, &l.estadual, &l.municipal})
            FUZZ_CHECK(a->sign() >= 0 && a->scale() == 4, "accepted a rate out of range on line " + QString::number(l.linha));
        FUZZ_CHECK(!digitos || (l.comPontos().remove(u'.') == l.ncm && l.meioPonto().remove(u'.') == l.ncm),
                   "the NCM's forms lose digits on line " + QString::number(l.linha));
        QString descricao = l.descricao;
        descricao.remove(u';');
        escrito += QStringList{l.ncm,
                               QString(),
                               l.tabela.contains(u';') ? QString() : l.tabela,
                               descricao,
                               QString::fromStdString(l.nacional.toString()),
                               QString::fromStdString(l.importado.toString()),
                               QString::fromStdString(l.estadual.toString()),
                               QString::fromStdString(l.municipal.toString()),
                               QString(),
                               QString(),
                               l.versao}
                       .join(u';')
                   + u'\n';
    }
    const ArquivoIBPT relido = ctb::fiscal_books::LerArquivoIBPT(escrito.toUtf8());
    FUZZ_CHECK(relido.linhas.size() == arquivo.linhas.size(), "the lines written back read as another number of lines");
    for (size_t i = 0; i < arquivo.linhas.size(); ++i) {
        const LinhaIBPT& a = arquivo.linhas[i];
        const LinhaIBPT& b = relido.linhas[i];
        FUZZ_CHECK(a.ncm == b.ncm && a.versao == b.versao && a.nacional == b.nacional && a.importado == b.importado
                       && a.estadual == b.estadual && a.municipal == b.municipal,
                   "line " + QString::number(a.linha) + " written back reads otherwise");
    }
    return 0;
}
