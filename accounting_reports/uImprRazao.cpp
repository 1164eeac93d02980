#include "uImprRazao.h"

#include "DataSet.h"
#include "uCTBRelatoriosNovosLinhas.h"
#include "uValores.h"

namespace ctb::reports {

using namespace ctb::report;

namespace {
// The placeholder row of an account without entries in the period.
const QString SemLancamentos = QStringLiteral("*Conta sem lançamentos no período");

// A text line of the character printers, so that rows keep their own lines there too.
constexpr double Linha = LinhaTextoImpr;

// Two layouts. On screen and graphic printers the history takes the width the
// other columns leave (mm). A character printer holds 78 columns between the
// margins, so there the history is narrow and wraps: a date is 10 characters,
// the document 8, the amounts 12 ("9.999.999,99", a balance down to "-999.999,99").
struct Coluna {
    const char* titulo;
    const char* legenda;
    const char* campo;
    const char* objeto;
    int coluna, largura;  // character printers: columns of the 10-cpi line
    double x, w;          // screen and graphic printers, mm
    bool valor;
    Box caixa(bool texto, double topo = 0) const
    {
        return texto ? CaixaColunas(coluna, largura, topo) : Box{x, topo, w, LinhaTextoImpr};
    }
};
const Coluna Colunas[] = {
    {"rllbData", "Data", "DATA", "rldbData", 0, 10, 0, 16, false},
    {"rllbDocumento", "Documento", "DOCUMENTO", "rldbDocumento", 11, 8, 17, 16, false},
    {"rllbLote", "Lote", "LOTE", "rldbLote", 20, 4, 34, 10, false},
    {"rllbCusto", "CCus", "CCUSTO", "rldbCusto", 25, 4, 45, 10, false},
    {"rllbCtPart", "Ct. Par.", "LCCONTRAPARTIDA", "rldbCtPart", 30, 5, 56, 12, false},
    {"rllbHistorico", "Histórico", "HISTORICO", "rldbmeHistorico", 36, 6, 69, 63, false},
    {"rllbVlrDebito", "Vlr. Débito", "VLR_DEBITO", "rldbVlrDebito", 42, 12, 133, 21, true},
    {"rllbVlrCredito", "Vlr. Crédito", "VLR_CREDITO", "rldbVlrCredito", 54, 12, 155, 21, true},
    {"rllbSldAtual", "Sld. Conta", "SLD_ATUAL", "rldbSldAtual", 66, 12, 177, 22, true},
};
// The account's title line and the totals' caption, in both layouts.
struct Caixas {
    Box conta, descricao, ordenacao, anterior, totais;
};
Caixas CaixasTitulo(bool texto)
{
    if (texto)
        return {CaixaColunas(0, 12, 1), CaixaColunas(13, 12, 1), CaixaColunas(26, 22, 1), CaixaColunas(49, 29, 1),
                CaixaColunas(23, 18, 1)};
    const double l = LinhaTextoImpr;
    return {{0, 1, 33, l}, {34, 1, 98, l}, {133, 1, 34, l}, {155, 1, 44, l}, {69, 1, 63, l}};
}
const Coluna& coluna(const char* objeto)
{
    for (const Coluna& c : Colunas)
        if (qstrcmp(c.objeto, objeto) == 0)
            return c;
    return Colunas[0];
}

// With "Layout Simplificado" a debit or credit prints only above zero, truncated.
void SomentePositivo(ReportObject& o, bool simples, std::function<Currency(ObjectPrint&)> valor)
{
    if (simples)
        o.onPrint([valor = std::move(valor)](ObjectPrint& p) { p.setVisible(ug::Trunc2Casas(valor(p)) > Currency()); });
}
}  // namespace

std::unique_ptr<Report> FormRazao(DadosRelatorio& dados, const OpcoesImpressao& opcoes)
{
    FormImpressao f({QStringLiteral("RLImpRazao"), TituloRazao, 210, 297, 6, VersaoRazao}, opcoes);
    Report& r = f.relatorio();
    const bool simples = opcoes.ckRazaoSimples;
    const bool texto = opcoes.impressoraTexto;
    const Caixas caixas = CaixasTitulo(texto);

    Section& s = r.addSection(QStringLiteral("rlbDetalhe"), &dados.cdsRazao, Linha);
    Group& g = s.addGroup(QStringLiteral("rlgConta"), QStringLiteral("PCCODIGO"));

    // The account's title, then the column titles. Texts are cut to their boxes, so
    // that in the text the balance keeps its place beside the ordering.
    Band& titulo = g.header(Linha + 2 + AlturaTitulosColunas);
    titulo.field("rldbConta", caixas.conta, QStringLiteral("PCCODIGO"))
        .caption(QStringLiteral("Conta: "))
        .bold()
        .cut();
    titulo.field("rldbDescConta", caixas.descricao, QStringLiteral("PCDESCRICAO")).bold().cut();
    titulo.field("rldbOrdenacao", caixas.ordenacao, QStringLiteral("PCORDENACAO"))
        .caption(QStringLiteral("Ordenação: "))
        .cut();
    titulo.field("rldbSldAnterior", caixas.anterior, QStringLiteral("SLD_ANTERIOR"), FormatoValorImpr)
        .caption(QStringLiteral("Sld. Anterior: "))
        .right();
    std::vector<TituloColuna> titulos;
    for (const Coluna& c : Colunas)
        titulos.push_back({c.titulo, c.legenda, c.caixa(texto).x, c.caixa(texto).w, c.valor});
    f.titulosColunas(titulo, Linha + 2, titulos);
    for (const Coluna& c : Colunas)
        titulo.object(c.titulo)->cut();

    Band& d = s.detail();
    for (const Coluna& c : Colunas) {
        const QString campo = QString::fromLatin1(c.campo);
        if (c.valor) {
            f.fonteDetalhe(d.field(c.objeto, c.caixa(texto), campo, FormatoValorImpr).right());
            continue;
        }
        if (campo == QStringLiteral("HISTORICO")) {
            f.fonteDetalhe(d.memo(c.objeto, c.caixa(texto), campo));
            continue;
        }
        const QString formato = campo == QStringLiteral("DATA") ? QStringLiteral("dd/mm/yyyy") : QString();
        f.fonteDetalhe(d.field(c.objeto, c.caixa(texto), campo, formato).cut());
    }
    for (const char* nome : {"rldbVlrDebito", "rldbVlrCredito"}) {
        const QString campo = QString::fromLatin1(coluna(nome).campo);
        SomentePositivo(*d.object(nome), simples,
                        [campo](ObjectPrint& p) { return p.context().value(campo).asCurrency(); });
    }
    // The placeholder row shows none of its fields: the account's title and totals tell it all.
    d.beforePrint = [](BandPrint& p) {
        if (p.value(QStringLiteral("HISTORICO")).asString() != SemLancamentos)
            return;
        for (const Coluna& c : Colunas)
            p.object(QString::fromLatin1(c.objeto)).setVisible(false);
    };

    r.sum(QStringLiteral("smVlrDebito"), d, QStringLiteral("VLR_DEBITO")).perGroup(g);
    r.sum(QStringLiteral("smVlrCredito"), d, QStringLiteral("VLR_CREDITO")).perGroup(g);
    Band& totais = g.footer(Linha + 2);
    // The caption ends before the debit column, where the sums' texts begin.
    totais.text("rllbTotais", caixas.totais, QStringLiteral("Totais/Saldo Atual")).bold();
    const Coluna& deb = coluna("rldbVlrDebito");
    const Coluna& cre = coluna("rldbVlrCredito");
    const Coluna& sld = coluna("rldbSldAtual");
    SomentePositivo(totais.sum("rlsmVlrDebito", deb.caixa(texto, 1), "smVlrDebito", FormatoValorImpr).right().bold(), simples,
                    [](ObjectPrint& p) { return p.context().sum(QStringLiteral("smVlrDebito")); });
    SomentePositivo(totais.sum("rlsmVlrCredito", cre.caixa(texto, 1), "smVlrCredito", FormatoValorImpr).right().bold(),
                    simples, [](ObjectPrint& p) { return p.context().sum(QStringLiteral("smVlrCredito")); });
    // The footer prints on the account's last row: its balance is the account's.
    totais.field("rldbSldFinal", sld.caixa(texto, 1), QStringLiteral("SLD_ATUAL"), FormatoValorImpr).right().bold();

    f.rodapePagina();
    return f.pronto();
}

}  // namespace ctb::reports
