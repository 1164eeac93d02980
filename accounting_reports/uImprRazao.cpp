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

// Columns, mm from the left margin (199 mm between the margins).
struct Coluna {
    const char* titulo;
    const char* legenda;
    const char* campo;
    const char* objeto;
    double x, w;
    bool valor;
};
const Coluna Colunas[] = {
    {"rllbData", "Data", "DATA", "rldbData", 0, 16, false},
    {"rllbDocumento", "Documento", "DOCUMENTO", "rldbDocumento", 17, 16, false},
    {"rllbLote", "Lote", "LOTE", "rldbLote", 34, 10, false},
    {"rllbCusto", "CCus", "CCUSTO", "rldbCusto", 45, 10, false},
    {"rllbCtPart", "Ct. Par.", "LCCONTRAPARTIDA", "rldbCtPart", 56, 12, false},
    {"rllbHistorico", "Histórico", "HISTORICO", "rldbmeHistorico", 69, 63, false},
    {"rllbVlrDebito", "Vlr. Débito", "VLR_DEBITO", "rldbVlrDebito", 133, 21, true},
    {"rllbVlrCredito", "Vlr. Crédito", "VLR_CREDITO", "rldbVlrCredito", 155, 21, true},
    {"rllbSldAtual", "Sld. Conta", "SLD_ATUAL", "rldbSldAtual", 177, 22, true},
};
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

    Section& s = r.addSection(QStringLiteral("rlbDetalhe"), &dados.cdsRazao, Linha);
    Group& g = s.addGroup(QStringLiteral("rlgConta"), QStringLiteral("PCCODIGO"));

    // The account's title, then the column titles.
    Band& titulo = g.header(Linha + 2 + AlturaTitulosColunas);
    titulo.field("rldbConta", {0, 1, 33, Linha}, QStringLiteral("PCCODIGO")).caption(QStringLiteral("Conta: ")).bold();
    titulo.field("rldbDescConta", {34, 1, 98, Linha}, QStringLiteral("PCDESCRICAO")).bold();
    titulo.field("rldbOrdenacao", {133, 1, 34, Linha}, QStringLiteral("PCORDENACAO"))
        .caption(QStringLiteral("Ordenação: "));
    titulo.field("rldbSldAnterior", {155, 1, 44, Linha}, QStringLiteral("SLD_ANTERIOR"), FormatoValorImpr)
        .caption(QStringLiteral("Sld. Anterior: "))
        .right();
    std::vector<TituloColuna> titulos;
    for (const Coluna& c : Colunas)
        titulos.push_back({c.titulo, c.legenda, c.x, c.w, c.valor});
    f.titulosColunas(titulo, Linha + 2, titulos);

    Band& d = s.detail();
    for (const Coluna& c : Colunas) {
        const QString campo = QString::fromLatin1(c.campo);
        ReportObject& o = c.valor ? d.field(c.objeto, {c.x, 0, c.w, Linha}, campo, FormatoValorImpr).right()
                          : campo == QStringLiteral("HISTORICO") ? d.memo(c.objeto, {c.x, 0, c.w, Linha}, campo)
                          : campo == QStringLiteral("DATA")
                              ? d.field(c.objeto, {c.x, 0, c.w, Linha}, campo, QStringLiteral("dd/mm/yyyy"))
                              : d.field(c.objeto, {c.x, 0, c.w, Linha}, campo);
        f.fonteDetalhe(o);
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
    totais.text("rllbTotais", {69, 1, 63, Linha}, QStringLiteral("Totais/Saldo Atual")).bold();
    const auto& deb = coluna("rldbVlrDebito");
    const auto& cre = coluna("rldbVlrCredito");
    const auto& sld = coluna("rldbSldAtual");
    SomentePositivo(totais.sum("rlsmVlrDebito", {deb.x, 1, deb.w, Linha}, "smVlrDebito", FormatoValorImpr).right().bold(),
                    simples, [](ObjectPrint& p) { return p.context().sum(QStringLiteral("smVlrDebito")); });
    SomentePositivo(totais.sum("rlsmVlrCredito", {cre.x, 1, cre.w, Linha}, "smVlrCredito", FormatoValorImpr).right().bold(),
                    simples, [](ObjectPrint& p) { return p.context().sum(QStringLiteral("smVlrCredito")); });
    // The footer prints on the account's last row: its balance is the account's.
    totais.field("rldbSldFinal", {sld.x, 1, sld.w, Linha}, QStringLiteral("SLD_ATUAL"), FormatoValorImpr).right().bold();

    f.rodapePagina();
    return f.pronto();
}

}  // namespace ctb::reports
