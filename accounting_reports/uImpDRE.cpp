#include "uImpDRE.h"

#include "DataSet.h"
#include "Udatamod.h"
#include "uImpDemonstrativos.h"
#include "uImprComum.h"

#include <cmath>

namespace ctb::reports {

using namespace ctb::report;
using db::Value;

namespace {

// A row per text line of the character printers.
constexpr double AlturaLinha = LinhaTextoImpr;
constexpr double LarguraLado = 3;
// The letter, level and ordering columns with the gap after each.
constexpr double LarguraLetra = 5, LarguraNivel = 9, LarguraOrdem = 23;
// The ordering on the text print: twenty digits and six separators.
constexpr int CaracteresOrdem = 26;
// The account text's design width; narrower when the columns right of it need the room.
constexpr double LarguraContaDesenho = 110;

// A value column with its side letter and its title.
struct ColunaValor {
    QString valor, campo;     // the amount's object and field
    QString lado, campoLado;  // its side letter; none when empty
    QString titulo, legenda;  // its title; none when empty
    bool semSinal = true;
};

// What the form's handlers keep while it prints.
struct Estado {
    OpcoesImpressao opcoes;
    int tipo = 5;
    bool comparativo = false, padrao = false;
    QString periodo;  // type 5's period line
    int anterior = 8;  // the level of the previous row printed
    int ano = 0;       // the year of the first row
    bool espaco = false, negrito = true;
    QStringList objetosLinha;      // what prints bold with its row
    bool primeiraAnterior = true;  // the comparative's first column is the previous year
    bool escalonado = false;       // type 5's values stepped by level
    std::shared_ptr<GradeTexto> grade;  // the character printer's columns
};

// December: the whole year; any other month: the month. Nothing for a month
// that is no date (the accumulated statement's month after its last).
QString periodoMes(db::DataSet& linha)
{
    const int mes = int(linha.fieldByName(QStringLiteral("MES")).asInteger()), ano = AnoLinha(linha);
    const QDate primeiro(ano, mes == 12 ? 1 : mes, 1);
    if (!primeiro.isValid())
        return {};
    const QDate ultimo = mes == 12 ? QDate(ano, 12, 31) : primeiro.addDays(primeiro.daysInMonth() - 1);
    return TextoPeriodo(primeiro, ultimo);
}

// Of the value columns only this one, the debit movement, follows the window's
// font size, with its side letter; the others keep the design size.
const QString ValorFonteJanela = QStringLiteral("rldbSldAtual");

// The forecast's column, right of the account text.
const ColunaValor Previsao{"rldbPrevisao", "VALORPREVISAO", {}, {}, "rllbPrevisao", "Previsão", false};

// The value columns of the layout right of the ordering, left to right.
std::vector<ColunaValor> colunasValor(const Estado& e)
{
    const ColunaValor atual{"rldbSldAcumulado", "SLD_ATUAL", "rldbIDSldAcumulado", "ID_SLD_ATUAL",
                            "rllbSldAcumulado", "Diferença"};
    if (e.tipo == 11) {
        ColunaValor debito{"rldbSldAtual", "MVTO_DEBITO", "rldbIDSldAtual", "ID_SLD_ANTERIOR", "rllbSldAtual",
                           "Mov.Débito"};
        if (e.padrao) {
            // The debit movement in the balance's place, without titles.
            debito.titulo.clear();
            return {debito};
        }
        return {debito, atual};
    }
    if (e.comparativo) {
        const ColunaValor anterior{"rldbSldAnterior", "SLD_ANTERIOR", "rldbIDSldAnterior", "ID_SLD_ANTERIOR",
                                   "rllbSldAnterior", {}};
        const ColunaValor corrente{"rldbSldAcumulado", "SLD_ATUAL", "rldbIDSldAcumulado", "ID_SLD_ATUAL",
                                   "rllbSldAcumulado", {}};
        return e.primeiraAnterior ? std::vector{anterior, corrente} : std::vector{corrente, anterior};
    }
    if (e.padrao) {
        ColunaValor so = atual;
        so.titulo.clear();
        return {so};
    }
    // Every column of the management statement; the debit's side letter hidden.
    return {{"rldbSldAtual", "MVTO_DEBITO", {}, {}, "rllbSldAtual", "Mov.Débito"},
            {"rldbMovCredito", "MVTO_CREDITO", {}, {}, "rllbMovCredito", "Mov.Crédito"},
            atual};
}

}  // namespace

std::unique_ptr<Report> FormDRE(DadosRelatorio& dados, const OpcoesImpressao& opcoes, const QString& periodo)
{
    auto e = std::make_shared<Estado>();
    e->opcoes = opcoes;
    e->tipo = opcoes.tipoRelatorio;
    e->comparativo = e->tipo == 6;
    e->padrao = opcoes.ckImpPadraoDRE || e->tipo == 5 || e->tipo == 6;
    e->periodo = e->tipo == 5 ? periodo : QString();
    // ITG 1000 puts the current year first.
    e->primeiraAnterior = !(e->comparativo && opcoes.gradeITG1000);
    db::DataSet* ds = e->tipo == 11                          ? &dados.cdsBalancete
                      : e->comparativo && opcoes.gradeITG1000 ? &dados.cdsDREComparativo
                                                              : &dados.cdsDRE;

    FormImpressao f({QStringLiteral("RLImpDRE"), TituloDRE}, opcoes);
    Report& r = f.relatorio();
    r.setPrintEmpty(false);
    // Each amount as wide as the largest it holds, at the window's font size
    // or the design's, whichever is larger.
    const double LarguraValor = LarguraValorImpr(std::max(f.tamanhoFonte(), r.font().size));
    // Type 5's side letters stand 80 points right of their values, or after a
    // value wider than that.
    const double lado = e->tipo == 5 ? std::max(Pontos(80), LarguraValor + 0.5) : LarguraValor + 0.5;
    // What a value column takes, with its side letter when it has one.
    const auto larguraColuna = [lado, LarguraValor](const ColunaValor& c) {
        return c.lado.isEmpty() ? LarguraValor + 1 : lado + LarguraLado + 1;
    };
    const bool previsao = e->tipo == 11;
    const std::vector<ColunaValor> valores = colunasValor(*e);
    e->escalonado = e->tipo == 5 && e->padrao && opcoes.ckIdentaCtaDRE;
    // For a character printer each column stands on the text print's characters
    // (GradeTexto): the amounts 18 each, on the line below the account when they
    // leave it too little; the letter, level and ordering beside the account.
    const bool texto = opcoes.impressoraTexto;
    if (texto) {
        std::vector<ColunaTexto> grade;
        // The forecast prints with its sign: a character more.
        if (previsao)
            grade.push_back({Previsao.valor, LarguraSomaImpr + 1});
        if (opcoes.ckLetrasDRE)
            grade.push_back({QStringLiteral("rldbLetraConta"), 1, {}, false});
        if (!e->padrao) {
            grade.push_back({QStringLiteral("rldbNivel"), CaracteresNivel, {}, false});
            grade.push_back({QStringLiteral("rldbOrdenacao"), CaracteresOrdem, {}, false});
        }
        for (const ColunaValor& c : valores)
            grade.push_back({c.valor, LarguraSomaImpr, c.lado});
        e->grade = std::make_shared<GradeTexto>(grade, 30,
                                                e->escalonado ? RecuoTexto(ug::dmGlobal->iNivelMaximo) : 0);
    }
    auto& s = r.addSection(QStringLiteral("rlbDetalhe"), ds, texto ? e->grade->linhas() * AlturaLinha : AlturaLinha);
    Band& d = s.detail();
    // A column's box: the graphic one given, or its place on the character grid.
    const auto caixa = [&](const QString& objeto, const Box& grafica) {
        return texto ? e->grade->caixa(objeto) : grafica;
    };
    const auto linha = [&](const QString& objeto) { return texto ? e->grade->linha(objeto) : 0; };
    double direita = (previsao ? larguraColuna(Previsao) : 0) + LarguraLetra +
                     (e->padrao ? 0 : LarguraNivel + LarguraOrdem);
    for (const ColunaValor& c : valores)
        direita += larguraColuna(c);
    // Type 5's stepped value of the deepest level stays on the page.
    if (e->escalonado)
        direita += Pontos(5 * BrancosNivel(ug::dmGlobal->iNivelMaximo));
    // Every column within the printable width.
    const double larguraConta = texto ? e->grade->larguraConta() * ColunaTextoImpr
                                      : std::min(LarguraContaDesenho, f.largura() - 1 - direita);

    std::vector<TituloColuna> titulos;
    if (!e->padrao)
        titulos.push_back({QStringLiteral("rllbConta"), QStringLiteral("Código/Descrição da Conta"), 0, larguraConta});
    // On the text print the indentation moves the account's column (RecuoTexto).
    const bool identar = opcoes.ckIdentaCtaDRE && !texto;
    ReportObject& conta =
        f.fonteDetalhe(d.expression(QStringLiteral("rlmeConta"), {0, 0, larguraConta, AlturaLinha},
                                    [identar](Context& c) { return Value(TextoConta(*c.dataSet(), identar)); })
                           .wrap());  // a long account goes on below
    if (texto)
        conta.characterCells(ColunaTextoImpr, LinhaTextoImpr);
    e->objetosLinha << QStringLiteral("rlmeConta");
    double x = larguraConta + 1;
    const auto colocarValor = [&](const ColunaValor& c) {
        const bool fonte = c.valor == ValorFonteJanela;
        const Box caixaValor = caixa(c.valor, {x, 0, LarguraValor, AlturaLinha});
        ReportObject& valor = d.field(c.valor, caixaValor, c.campo, FormatoValorImpr).right();
        ValorNaColuna(valor, {.largura = texto ? int(std::lround(caixaValor.w / ColunaTextoImpr)) : 0,
                              .semSinal = c.semSinal});
        if (fonte)
            f.fonteDetalhe(valor);
        e->objetosLinha << c.valor;
        if (!c.lado.isEmpty()) {
            ReportObject& letra = d.field(
                c.lado, texto ? e->grade->caixaLado(c.valor) : Box{x + lado, 0, LarguraLado, AlturaLinha}, c.campoLado);
            if (fonte)
                f.fonteDetalhe(letra);
            e->objetosLinha << c.lado;
        }
        if (!c.titulo.isEmpty())
            titulos.push_back({c.titulo, c.legenda, caixaValor.x, caixaValor.w, true, linha(c.valor)});
        x += larguraColuna(c);
    };
    if (previsao)
        colocarValor(Previsao);
    if (opcoes.ckLetrasDRE) {
        f.fonteDetalhe(d.field(QStringLiteral("rldbLetraConta"),
                               caixa(QStringLiteral("rldbLetraConta"), {x, 0, LarguraLetra - 1, AlturaLinha}),
                               QStringLiteral("PCLETRACONTA")));
        e->objetosLinha << QStringLiteral("rldbLetraConta");
    }
    x += LarguraLetra;
    if (!e->padrao) {
        const Box nivel = caixa(QStringLiteral("rldbNivel"), {x, 0, LarguraNivel - 1, AlturaLinha});
        titulos.push_back({QStringLiteral("rllbNivel"), QStringLiteral("Nível"), nivel.x, nivel.w, false,
                           linha(QStringLiteral("rldbNivel"))});
        f.fonteDetalhe(d.field(QStringLiteral("rldbNivel"), nivel, QStringLiteral("PCNIVEL")));
        x += LarguraNivel;
        const bool padraoOrdem = opcoes.ckDREOrdenacao;
        const Box ordem = caixa(QStringLiteral("rldbOrdenacao"), {x, 0, LarguraOrdem - 1, AlturaLinha});
        titulos.push_back({QStringLiteral("rllbOrdenacao"),
                           padraoOrdem ? QStringLiteral("Ordenação") : QStringLiteral("Ordenação DRE"), ordem.x,
                           ordem.w, false, linha(QStringLiteral("rldbOrdenacao"))});
        d.field(QStringLiteral("rldbOrdenacao"), ordem,
                padraoOrdem ? QStringLiteral("PCORDENACAO") : QStringLiteral("PCORDENACAODRE"));
        e->objetosLinha << QStringLiteral("rldbNivel") << QStringLiteral("rldbOrdenacao");
        x += LarguraOrdem;
    }
    for (const ColunaValor& c : valores)
        colocarValor(c);
    // The band and its rules print even when the layout leaves no title.
    Band& colunas = r.columnHeader(AlturaTitulos(texto ? e->grade->linhas() : 1));
    f.titulosColunas(colunas, 0, titulos);
    if (e->comparativo) {
        // "Saldo " + year, from the first row's year.
        colunas.beforePrint = [e](BandPrint& b) {
            b.object(QStringLiteral("rllbSldAnterior")).setText(QStringLiteral("Saldo %1").arg(e->ano - 1));
            b.object(QStringLiteral("rllbSldAcumulado")).setText(QStringLiteral("Saldo %1").arg(e->ano));
        };
    }

    d.beforePrint = [e](BandPrint& b) {
        db::DataSet& linha = *b.dataSet();
        const OpcoesImpressao& o = e->opcoes;
        const int nivel = NivelConta(linha);
        e->espaco = false;
        const bool texto = o.impressoraTexto;
        if (e->escalonado && nivel > 1) {
            // A stepped value column.
            const int brancos = BrancosNivel(nivel);
            const double passo = RecuoTexto(nivel) * ColunaTextoImpr;
            b.object(QStringLiteral("rldbSldAcumulado")).moveBy(texto ? passo : Pontos(4 * brancos), 0);
            b.object(QStringLiteral("rldbIDSldAcumulado")).moveBy(texto ? passo : Pontos(5 * brancos), 0);
        }
        if (texto && o.ckIdentaCtaDRE) {
            ObjectPrint& conta = b.object(QStringLiteral("rlmeConta"));
            const double recuo = RecuoTexto(nivel) * ColunaTextoImpr;
            conta.moveBy(recuo, 0);
            conta.setWidth(conta.box().w - recuo);
        }
        if (o.ckIdentaVertDRE) {
            const Value seguinte = b.next(QStringLiteral("PCNIVEL"));
            bool ok = false;
            int proximo = seguinte.isNull() ? nivel : seguinte.asString().trimmed().toInt(&ok);
            if (!seguinte.isNull() && !ok)
                proximo = 0;
            if (proximo < nivel || (nivel < e->anterior && nivel == proximo)) {
                b.setHeight(b.height() + EspacoVertical(texto));
                e->espaco = true;
            }
            if (linha.fieldByName(QStringLiteral("PCTIPO")).asString() == u"S")
                e->negrito = true;
            NegritoObjetos(b, e->objetosLinha, e->negrito);
        }
        // After the row.
        e->anterior = nivel;
        e->negrito = e->espaco;
        if (texto)
            e->grade->acomodar(b, QStringLiteral("rlmeConta"));
    };

    Band& cabecalho = f.cabecalho();
    cabecalho.beforePrint = [e, ds, anterior = cabecalho.beforePrint](BandPrint& b) {
        if (b.pageNumber() == b.report().firstPageNumber()) {
            ds->first();
            e->anterior = ug::dmGlobal->iNivelMaximo;
            e->negrito = true;
            e->ano = AnoLinha(*ds);
        }
        anterior(b);
    };
    f.definirPeriodo([e, ds](BandPrint&) -> QString {
        if (e->tipo == 11)
            return {};
        if (!e->periodo.isEmpty())
            return e->periodo;
        return periodoMes(*ds);
    });

    f.rodapePagina();
    return f.pronto();
}

}  // namespace ctb::reports
