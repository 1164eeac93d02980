#include "uImprRazao.h"

#include "DataSet.h"
#include "uCTBRelatoriosNovosLinhas.h"
#include "uDados.h"
#include "uValores.h"

#include <array>
#include <cmath>

namespace ctb::reports {

using namespace ctb::report;

namespace {
// The placeholder row of an account without entries in the period.
const QString SemLancamentos = QStringLiteral("*Conta sem lançamentos no período");

// A text line of the character printers, so that rows keep their own lines there too.
constexpr double Linha = LinhaTextoImpr;

// Two layouts. On screen and graphic printers an entry takes one line: the
// amounts from the right edge, each as wide as the largest it holds at the
// larger of the window's font and the totals' ("999.999.999.999,99", the
// balance with its sign), the date, document, batch, cost centre and
// contra-account from the left, and the history, growing downwards, the width
// between them. A character printer holds 78 columns between the margins: there
// the entry's first line holds the date, the document and the amounts, each as
// wide as the largest under a trillion (debits and credits "999.999.999.999,99",
// the balance with its sign), and the second the batch, the cost centre, the
// contra-account and the history, in the columns' order.
// A larger amount prints "não cabe" in its column rather than lose a digit.
struct Coluna {
    const char* titulo;
    const char* legenda;
    const char* campo;
    const char* objeto;
    int linha, coluna, largura;  // character printers: the entry's line and the 10-cpi columns
    double w;                    // screen and graphic printers, mm; 0: an amount's or the history's
    bool valor;
    bool sinal = false;
};
const Coluna Colunas[] = {
    {"rllbData", "Data", "DATA", "rldbData", 0, 0, 10, 16, false},
    {"rllbDocumento", "Documento", "DOCUMENTO", "rldbDocumento", 0, 11, 9, 16, false},
    {"rllbLote", "Lote", "LOTE", "rldbLote", 1, 0, 5, 10, false},
    {"rllbCusto", "CCus", "CCUSTO", "rldbCusto", 1, 6, 5, 10, false},
    {"rllbCtPart", "Ct. Par.", "LCCONTRAPARTIDA", "rldbCtPart", 1, 12, 10, 12, false},
    {"rllbHistorico", "Histórico", "HISTORICO", "rldbmeHistorico", 1, 23, 55, 0, false},
    {"rllbVlrDebito", "Vlr. Débito", "VLR_DEBITO", "rldbVlrDebito", 0, 21, 18, 0, true},
    {"rllbVlrCredito", "Vlr. Crédito", "VLR_CREDITO", "rldbVlrCredito", 0, 40, 18, 0, true},
    {"rllbSldAtual", "Sld. Conta", "SLD_ATUAL", "rldbSldAtual", 0, 59, 19, 0, true, true},
};
constexpr std::size_t NColunas = std::size(Colunas);
// Where each column stands, in the order of Colunas.
using Caixas = std::array<Box, NColunas>;
Caixas CaixasColunas(bool texto, double largura, double pontos)
{
    Caixas c;
    if (texto) {
        for (std::size_t i = 0; i < NColunas; ++i)
            c[i] = CaixaColunas(Colunas[i].coluna, Colunas[i].largura, Colunas[i].linha * LinhaTextoImpr);
        return c;
    }
    double esquerda = 0, direita = largura;
    for (std::size_t i = NColunas; i-- > 0;)
        if (Colunas[i].valor) {
            const double w = LarguraValorImpr(pontos, Colunas[i].sinal);
            direita -= w;
            c[i] = {direita, 0, w, LinhaTextoImpr};
            direita -= 1;
        }
    for (std::size_t i = 0; i < NColunas; ++i)
        if (!Colunas[i].valor && Colunas[i].w > 0) {
            c[i] = {esquerda, 0, Colunas[i].w, LinhaTextoImpr};
            esquerda += Colunas[i].w + 1;
        }
    for (std::size_t i = 0; i < NColunas; ++i)
        if (!Colunas[i].valor && Colunas[i].w == 0)
            c[i] = {esquerda, 0, direita - esquerda, LinhaTextoImpr};
    return c;
}
std::size_t indice(const char* objeto)
{
    for (std::size_t i = 0; i < NColunas; ++i)
        if (qstrcmp(Colunas[i].objeto, objeto) == 0)
            return i;
    return 0;
}
// The company's and the account's title lines and the totals' caption, in both
// layouts. The account's name takes the rest of its first line, where the
// longest the chart keeps (60 characters) stands whole; the ordering and the
// opening balance go on the next.
struct CaixasTitulos {
    Box empresa, conta, descricao, ordenacao, anterior, totais;
};
constexpr int LinhasConta = 2;
CaixasTitulos CaixasTitulo(bool texto, double largura, const Box& historico)
{
    if (texto)
        return {CaixaColunas(0, 78),           CaixaColunas(0, 12),           CaixaColunas(13, 65),
                CaixaColunas(0, 31, Linha),    CaixaColunas(44, 34, Linha),   CaixaColunas(0, 18)};
    const double l = LinhaTextoImpr;
    return {{0, 1, largura, l},
            {0, 1, 30, l},
            {31, 1, largura - 31, l},
            {0, 1 + l, largura - 71, l},
            {largura - 70, 1 + l, 70, l},
            {historico.x, 1, historico.w, l}};
}

// "Empresa: 3 - NAME" of a company of the list.
db::Value TituloEmpresa(Context& c)
{
    const qint64 empresa = c.value(QStringLiteral("PACODIGO")).asInt();
    const QString nome = ug::CarregaDado(QStringLiteral("PAEMPRAZAO"), QStringLiteral("AUGC01PA"),
                                         QStringLiteral("where PACODIGO = :e"), {{QStringLiteral("e"), empresa}})
                             .trimmed();
    return db::Value(QStringLiteral("Empresa: %1").arg(empresa) + (nome.isEmpty() ? QString() : " - " + nome));
}
}  // namespace

std::unique_ptr<Report> FormRazao(DadosRelatorio& dados, const OpcoesImpressao& opcoes)
{
    FormImpressao f({QStringLiteral("RLImpRazao"), TituloRazao, 210, 297, 6, VersaoRazao}, opcoes);
    Report& r = f.relatorio();
    const bool simples = opcoes.ckRazaoSimples;
    const bool texto = opcoes.impressoraTexto;
    const Caixas colunas = CaixasColunas(texto, f.largura(), std::max(f.tamanhoFonte(), r.font().size));
    const CaixasTitulos caixas = CaixasTitulo(texto, f.largura(), colunas[indice("rldbmeHistorico")]);
    // The graphic layout sets its title lines 2 mm apart; the character
    // printer's bands stand on whole lines, so that each line of text is one of the form's.
    const double folga = texto ? 0 : 2;
    // The rows carry their company, shown, when they are a company list's.
    const bool listaEmpresas = dados.cdsRazao.fieldByName(QStringLiteral("PACODIGO")).visible();

    Section& s = r.addSection(QStringLiteral("rlbDetalhe"), &dados.cdsRazao, texto ? 2 * Linha : Linha);
    // A company list: each company's accounts under its name.
    if (listaEmpresas) {
        // A heading never ends a page, and comes again where its rows run on.
        Group& empresa = s.addGroup(QStringLiteral("rlgEmpresa"), QStringLiteral("PACODIGO")).keepHeaderWithRows();
        empresa.header(Linha + folga).expression("rldbEmpresaLista", caixas.empresa, TituloEmpresa).bold().cut();
    }
    // One group per account of a company: the same code in two companies is two accounts.
    Group& g = s.addGroup(QStringLiteral("rlgConta"), QStringLiteral("PACODIGO;PCCODIGO")).keepHeaderWithRows();

    // The account's title, then the column titles. Texts are cut to their boxes, so
    // that in the text the balance keeps its place beside the ordering.
    std::vector<TituloColuna> titulos;
    for (std::size_t i = 0; i < NColunas; ++i) {
        const Coluna& c = Colunas[i];
        titulos.push_back({c.titulo, c.legenda, colunas[i].x, colunas[i].w, c.valor, texto ? c.linha : 0});
    }
    const double linhasConta = LinhasConta * Linha + folga;
    Band& titulo = g.header(linhasConta + AlturaTitulos(texto ? 2 : 1));
    titulo.field("rldbConta", caixas.conta, QStringLiteral("PCCODIGO"))
        .caption(QStringLiteral("Conta: "))
        .bold()
        .cut();
    titulo.field("rldbDescConta", caixas.descricao, QStringLiteral("PCDESCRICAO")).bold().cut();
    titulo.field("rldbOrdenacao", caixas.ordenacao, QStringLiteral("PCORDENACAO"))
        .caption(QStringLiteral("Ordenação: "))
        .cut();
    ValorNaColuna(titulo.field("rldbSldAnterior", caixas.anterior, QStringLiteral("SLD_ANTERIOR"), FormatoValorImpr)
                      .caption(QStringLiteral("Sld. Anterior: "))
                      .right(),
                  {.largura = texto ? int(std::lround(caixas.anterior.w / ColunaTextoImpr)) : 0});
    f.titulosColunas(titulo, linhasConta, titulos);
    for (const Coluna& c : Colunas)
        titulo.object(c.titulo)->cut();

    Band& d = s.detail();
    for (std::size_t i = 0; i < NColunas; ++i) {
        const Coluna& c = Colunas[i];
        const QString campo = QString::fromLatin1(c.campo);
        if (c.valor) {
            std::function<Currency(ObjectPrint&)> positivo;
            if (simples && campo != QStringLiteral("SLD_ATUAL"))
                positivo = [campo](ObjectPrint& p) { return p.context().value(campo).asCurrency(); };
            ValorNaColuna(f.fonteDetalhe(d.field(c.objeto, colunas[i], campo, FormatoValorImpr).right()),
                          {.largura = texto ? c.largura : 0, .positivo = positivo});
            continue;
        }
        if (campo == QStringLiteral("HISTORICO")) {
            if (texto)
                f.textoQuebrado(d, c.objeto, colunas[i], campo);
            else
                f.fonteDetalhe(d.memo(c.objeto, colunas[i], campo));
            continue;
        }
        const QString formato = campo == QStringLiteral("DATA") ? QStringLiteral("dd/mm/yyyy") : QString();
        f.fonteDetalhe(d.field(c.objeto, colunas[i], campo, formato).cut());
    }
    d.beforePrint = [texto](BandPrint& p) {
        // The placeholder row shows none of its fields: the account's title and totals tell it all.
        if (p.value(QStringLiteral("HISTORICO")).asString() == SemLancamentos) {
            for (const Coluna& c : Colunas)
                p.object(QString::fromLatin1(c.objeto)).setVisible(false);
            p.setHeight(Linha);
            return;
        }
        // A grouped row has neither contra-account, batch, cost centre nor history: no second line.
        if (texto && p.value(QStringLiteral("HISTORICO")).asString().trimmed().isEmpty() &&
            p.value(QStringLiteral("LCCONTRAPARTIDA")).asInt() == 0 && p.value(QStringLiteral("LOTE")).asInt() == 0 &&
            p.value(QStringLiteral("CCUSTO")).asInt() == 0) {
            for (const Coluna& c : Colunas)
                if (c.linha == 1)
                    p.object(QString::fromLatin1(c.objeto)).setVisible(false);
            p.setHeight(Linha);
        }
    };

    r.sum(QStringLiteral("smVlrDebito"), d, QStringLiteral("VLR_DEBITO")).perGroup(g);
    r.sum(QStringLiteral("smVlrCredito"), d, QStringLiteral("VLR_CREDITO")).perGroup(g);
    const std::size_t iDeb = indice("rldbVlrDebito"), iCre = indice("rldbVlrCredito"), iSld = indice("rldbSldAtual");
    const Coluna &deb = Colunas[iDeb], &cre = Colunas[iCre], &sld = Colunas[iSld];
    // A character printer's totals pass the entries' width: each as wide as the
    // largest total, under its column, the caption first on the line and the
    // credit on the line below.
    const std::vector<LugarSoma> lugares =
        LugaresSomas({{deb.coluna, deb.largura}, {cre.coluna, cre.largura}, {sld.coluna, sld.largura, true}},
                     int(std::lround((caixas.totais.x + caixas.totais.w) / ColunaTextoImpr)) + 1);
    auto caixaTotal = [&](std::size_t i, std::size_t coluna) {
        return texto ? lugares[i].caixa() : Box{colunas[coluna].x, 1, colunas[coluna].w, LinhaTextoImpr};
    };
    Band& totais = g.footer(texto ? LinhasSomas(lugares) * Linha : Linha + 2);
    totais.text("rllbTotais", caixas.totais, QStringLiteral("Totais/Saldo Atual")).bold();
    auto larguraTotal = [&](std::size_t i) { return texto ? lugares[i].largura : 0; };
    auto somaPositiva = [simples](const QString& soma) -> std::function<Currency(ObjectPrint&)> {
        if (!simples)
            return {};
        return [soma](ObjectPrint& p) { return p.context().sum(soma); };
    };
    ValorNaColuna(totais.sum("rlsmVlrDebito", caixaTotal(0, iDeb), "smVlrDebito", FormatoValorImpr).right().bold(),
                  {.largura = larguraTotal(0), .positivo = somaPositiva(QStringLiteral("smVlrDebito"))});
    ValorNaColuna(totais.sum("rlsmVlrCredito", caixaTotal(1, iCre), "smVlrCredito", FormatoValorImpr).right().bold(),
                  {.largura = larguraTotal(1), .positivo = somaPositiva(QStringLiteral("smVlrCredito"))});
    // The footer prints on the account's last row: its balance is the account's.
    ValorNaColuna(
        totais.field("rldbSldFinal", caixaTotal(2, iSld), QStringLiteral("SLD_ATUAL"), FormatoValorImpr).right().bold(),
        {.largura = larguraTotal(2)});

    f.rodapePagina();
    return f.pronto();
}

}  // namespace ctb::reports
