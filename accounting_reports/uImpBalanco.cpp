/*
 * Builds the balance-sheet report in two stages. FormBalanco first picks the dataset and the value
 * columns and places every object once; handlers then decide row by row and page by page while the
 * report prints. The handlers share one Estado through a shared_ptr, which keeps it alive after
 * the function returns, while the dataset is held by plain pointer and must outlive the report.
 * The first page's header rewinds the dataset and starts the page breaks before the rows consult
 * them.
 */
#include "uImpBalanco.h"

#include "DataSet.h"
#include "uImpDemonstrativos.h"
#include "uMeses.h"
#include "uImprComum.h"

#include <map>

namespace ctb::reports {

using namespace ctb::report;
using db::Value;

namespace {

// A row per text line of the character printers.
constexpr double AlturaLinha = LinhaTextoImpr;
const QStringList Saldos = {"SLD_ANTERIOR", "SLD_ATUAL"};

// What the form's handlers keep while it prints.
struct Estado {
    // A copy made when the form is built, so later changes to the caller's options do not reach
    // the handlers that read this one.
    OpcoesImpressao opcoes;
    bool comparativo = false;
    QuebraPaginas quebras;
    QStringList objetosLinha;  // what prints bold with its row
    // Null unless impressoraTexto is set; the row handler tests it to know which layout it is in.
    std::shared_ptr<GradeTexto> grade;  // the character printer's columns
};

// A value column: the amount, its side letter and its title.
struct Coluna {
    // The object names double as keys of the box map. lado and campoLado are null together, in the
    // movement columns.
    const char *titulo, *valor, *campo, *lado, *campoLado;
    QString legenda;
};

// A side letter prints with its value; the previous balance's always does.
bool ladoImprime(const Coluna& c, bool ver)
{
    // Testing lado first keeps the null campoLado of a movement column out of the comparison.
    // Matching by field name still holds after ITG 1000 swaps the columns.
    return c.lado && (ver || qstrcmp(c.campoLado, "ID_SLD_ANTERIOR") == 0);
}

}  // namespace

std::unique_ptr<Report> FormBalanco(DadosRelatorio& dados, const OpcoesImpressao& opcoes)
{
    auto e = std::make_shared<Estado>();
    e->opcoes = opcoes;
    e->comparativo = opcoes.tipoRelatorio == 3;
    // gradeITG1000 counts only in the comparative; type 2 reads cdsBalancete whatever its value.
    db::DataSet* ds = !e->comparativo      ? &dados.cdsBalancete
                      : opcoes.gradeITG1000 ? &dados.cdsBalancoComparativo
                                            : &dados.cdsBalanco;

    FormImpressao f({QStringLiteral("RLImpBalanco"), TituloBalanco}, opcoes);
    Report& r = f.relatorio();
    r.setPrintEmpty(false);

    // The columns from the right edge: each amount as wide as the largest it
    // holds at the window's font size, its side letter after it; the account,
    // wrapping, takes the room they leave.
    const double valor = LarguraValorImpr(f.tamanhoFonte()), lado = 3, nivel = 8;
    // The gap between an amount and its letter. In the monthly layout a column with a letter takes
    // valor + 0.5 + 3 + 1 = valor + 4.5, and one without takes valor + 1.
    const double depoisLado = e->comparativo ? Pontos(5) : 0.5;
    // What each value column takes, with its side letter when it has one.
    const auto larguraColuna = [&](const Coluna& c) { return valor + (c.lado ? depoisLado + lado : 0) + 1; };
    // The flag tells whether the amount prints. A column switched off stays in the list and keeps
    // its room, so the others do not shift.
    std::vector<std::pair<Coluna, bool>> colunas;
    if (e->comparativo) {
        // Two Decembers: the previous year left of the exercise, or right of it for ITG 1000.
        const QString ano = QStringLiteral("%1").arg(opcoes.rxspExercicio, 4, 10, QLatin1Char('0'));
        const QString anterior = QStringLiteral("%1").arg(opcoes.rxspExercicio - 1, 4, 10, QLatin1Char('0'));
        colunas = {{{"rllbSldAnterior", "rldbSldAnterior", "SLD_ANTERIOR", "rldbIDSldAnterior", "ID_SLD_ANTERIOR",
                     QStringLiteral("Saldo ") + anterior},
                    opcoes.ckImpSldAnteriorBalanco},
                   {{"rllbSldAtual", "rldbSldAtual", "SLD_ATUAL", "rldbIDSldAtual", "ID_SLD_ATUAL",
                     QStringLiteral("Saldo ") + ano},
                    opcoes.ckImpSldAtualBalanco}};
        // The whole pair is swapped, so each print option stays with its own column.
        if (opcoes.gradeITG1000)
            std::swap(colunas[0], colunas[1]);
    } else {
        colunas = {{{"rllbSldAnterior", "rldbSldAnterior", "SLD_ANTERIOR", "rldbIDSldAnterior", "ID_SLD_ANTERIOR",
                     QStringLiteral("Sld. Anterior")},
                    opcoes.ckImpSldAnteriorBalanco},
                   {{"rllbMvtoDebito", "rldbMvtoDebito", "MVTO_DEBITO", nullptr, nullptr, QStringLiteral("Mvto. Débito")},
                    opcoes.ckImpMvtoDebBalanco},
                   {{"rllbMvtoCredito", "rldbMvtoCredito", "MVTO_CREDITO", nullptr, nullptr,
                     QStringLiteral("Mvto. Crédito")},
                    opcoes.ckImpMvtoCreBalanco},
                   {{"rllbSldAtual", "rldbSldAtual", "SLD_ATUAL", "rldbIDSldAtual", "ID_SLD_ATUAL",
                     QStringLiteral("Sld. Atual")},
                    opcoes.ckImpSldAtualBalanco}};
    }
    // Where each object stands: on screen and graphic printers from the right
    // edge; for a character printer on the text print's characters (GradeTexto),
    // the amounts 18 each, on the line below the account when they leave it too little.
    const bool texto = opcoes.impressoraTexto;
    // Keyed by object name. Reading a missing key would silently give a default box, so both
    // branches below must fill every name that is placed later.
    std::map<QString, Box> caixas;
    double larguraConta = 0;
    if (texto) {
        std::vector<ColunaTexto> grade{{QStringLiteral("rldbNivel"), CaracteresNivel, {}, false}};
        for (const auto& [c, ver] : colunas)
            grade.push_back(
                {QLatin1String(c.valor), LarguraSomaImpr, ladoImprime(c, ver) ? QLatin1String(c.lado) : QString()});
        e->grade = std::make_shared<GradeTexto>(grade, 30);
        larguraConta = e->grade->larguraConta() * ColunaTextoImpr;
        caixas[QStringLiteral("rldbNivel")] = e->grade->caixa(QStringLiteral("rldbNivel"));
        for (const auto& [c, ver] : colunas) {
            caixas[QLatin1String(c.valor)] = e->grade->caixa(QLatin1String(c.valor));
            if (c.lado)
                caixas[QLatin1String(c.lado)] = e->grade->caixaLado(QLatin1String(c.valor));
        }
    } else {
        // All widths are taken off first to find the level's left edge, then x walks right again.
        // With the four monthly columns that edge is largura - 9 - (4 * valor + 11), and the
        // account ends 1 before it.
        double x = f.largura() - nivel - 1;
        for (const auto& [c, ver] : colunas)
            x -= larguraColuna(c);
        larguraConta = x - 1;
        caixas[QStringLiteral("rldbNivel")] = {x, 0, nivel, AlturaLinha};
        x += nivel + 1;
        for (const auto& [c, ver] : colunas) {
            caixas[QLatin1String(c.valor)] = {x, 0, valor, AlturaLinha};
            if (c.lado)
                caixas[QLatin1String(c.lado)] = {x + valor + depoisLado, 0, lado, AlturaLinha};
            x += larguraColuna(c);
        }
    }
    auto& s = r.addSection(QStringLiteral("rlbDetalhe"), ds, texto ? e->grade->linhas() * AlturaLinha : AlturaLinha);
    Band& d = s.detail();
    const auto linha = [&](const char* objeto) { return texto ? e->grade->linha(QLatin1String(objeto)) : 0; };

    const bool identar = opcoes.ckIdentaCtaBalanco;
    // On the text print the indentation moves the account's column (RecuoTexto).
    ReportObject& conta = f.fonteDetalhe(
        d.expression(QStringLiteral("rlmeConta"), {0, 0, larguraConta, AlturaLinha},
                     [identar, texto](Context& c) { return Value(TextoConta(*c.dataSet(), identar && !texto)); })
            .wrap());
    if (texto)
        conta.characterCells(ColunaTextoImpr, LinhaTextoImpr);
    std::vector<TituloColuna> titulos{
        {QStringLiteral("rllbConta"), QStringLiteral("Código/Descrição da Conta"), 0, larguraConta}};
    const Box caixaNivel = caixas[QStringLiteral("rldbNivel")];
    titulos.push_back({QStringLiteral("rllbNivel"), QStringLiteral("Nível"), caixaNivel.x, caixaNivel.w});
    f.fonteDetalhe(d.field(QStringLiteral("rldbNivel"), caixaNivel, QStringLiteral("PCNIVEL")));
    e->objetosLinha << QStringLiteral("rlmeConta") << QStringLiteral("rldbNivel");
    for (const auto& [c, ver] : colunas) {
        // Movement titles print with their values.
        const Box caixa = caixas[QLatin1String(c.valor)];
        if (ver) {
            titulos.push_back({QLatin1String(c.titulo), c.legenda, caixa.x, caixa.w, true, linha(c.valor)});
            f.valorSemSinal(d, QLatin1String(c.valor), caixa, QLatin1String(c.campo), texto ? LarguraSomaImpr : 0);
            e->objetosLinha << QLatin1String(c.valor);
        }
        // Kept apart from the test above: with ckImpSldAnteriorBalanco off, the previous balance's
        // letter is still placed although its amount and title are not.
        if (ladoImprime(c, ver)) {
            f.fonteDetalhe(d.field(QLatin1String(c.lado), caixas[QLatin1String(c.lado)], QLatin1String(c.campoLado)));
            e->objetosLinha << QLatin1String(c.lado);
        }
    }
    f.titulosColunas(r.columnHeader(AlturaTitulos(texto ? e->grade->linhas() : 1)), 0, titulos);

    d.beforePrint = [e](BandPrint& b) {
        db::DataSet& linha = *b.dataSet();
        const OpcoesImpressao& o = e->opcoes;
        // Asked even for rows hidden below, while imprimiu is told only of rows that print. The
        // comparative never breaks here.
        if (!e->comparativo && e->quebras.avaliar(linha))
            b.newPage();
        const bool imprime =
            TipoContaImprime(linha, o.cbTipoConta) && MovimentoImprime(linha, o.cbLancamentos, Saldos);
        b.setVisible(imprime);
        if (!imprime)
            return;
        e->quebras.imprimiu();
        NegritoObjetos(b, e->objetosLinha, linha.fieldByName(QStringLiteral("PCTIPO")).asString() == u"S");
        if (e->grade) {
            if (o.ckIdentaCtaBalanco) {
                ObjectPrint& conta = b.object(QStringLiteral("rlmeConta"));
                // The account moves right and narrows by the same amount, so its right edge stays
                // put: a 2-character indent on a 40-character account leaves 38.
                const double recuo = RecuoTexto(NivelConta(linha)) * ColunaTextoImpr;
                conta.moveBy(recuo, 0);
                conta.setWidth(conta.box().w - recuo);
            }
            // Runs last, once the account has its final position and width.
            e->grade->acomodar(b, QStringLiteral("rlmeConta"));
        }
    };

    const bool intervalo = opcoes.cbPeriodo == QStringLiteral("Intervalo de Meses") && ds->findField("ANO");
    Band& cabecalho = f.cabecalho();
    // The handler already on the band is captured before being replaced, and is called below so
    // its work is kept.
    cabecalho.beforePrint = [e, ds, intervalo, anterior = cabecalho.beforePrint](BandPrint& b) {
        if (b.pageNumber() == b.report().firstPageNumber()) {
            ds->first();
            if (!e->comparativo)
                e->quebras.iniciar(*ds);
        }
        // Goes before the title change, so the text set below has the last word.
        anterior(b);
        if (intervalo && b.report().title().startsWith(TituloBalanco)) {
            // Each page names the month of its rows.
            const int mes = int(ds->fieldByName(QStringLiteral("MES")).asInteger());
            b.object(objimpr::Titulo)
                .setText(TituloBalanco + QStringLiteral(" (") + ExtensoMes(mes) + u'/' +
                         ds->fieldByName(QStringLiteral("ANO")).asString() + u')');
        }
    };
    // The month interval is tested first, then the comparative's full year; otherwise the period
    // is the month of the current row.
    f.definirPeriodo([e, ds, intervalo](BandPrint&) -> QString {
        const OpcoesImpressao& o = e->opcoes;
        if (intervalo)
            return QStringLiteral("Período: ") + o.cbMes + QStringLiteral(" a ") + o.cbMesFinal +
                   QStringLiteral(" de ") + ds->fieldByName(QStringLiteral("ANO")).asString();
        if (e->comparativo)
            return TextoPeriodo(QDate(o.rxspExercicio, 1, 1), QDate(o.rxspExercicio, 12, 31));
        const QDate primeiro(AnoLinha(*ds), int(ds->fieldByName(QStringLiteral("MES")).asInteger()), 1);
        // For February 2024, 1 February plus 29 - 1 days gives 29 February. A month outside 1 to
        // 12 makes the date invalid and leaves the line empty.
        return primeiro.isValid() ? TextoPeriodo(primeiro, primeiro.addDays(primeiro.daysInMonth() - 1)) : QString();
    });

    f.rodapePagina();
    return f.pronto();
}

}  // namespace ctb::reports
