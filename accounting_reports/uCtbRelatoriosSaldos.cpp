// The legacy report window's rebuild of the stored balances: the routines of the
// stored monthly balances, over every currency account by account, within the
// window's classification range, and month by month over the entry dates.
#include "uCtbRelatorios.h"

#include "Abort.h"
#include "Controls.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uCancelamento.h"
#include "uCTBRelatoriosNovosBalancete.h"
#include "uCTBRelatoriosNovosSaldos.h"
#include "uSaldosEmDia.h"
#include "uDados.h"
#include "uJanela.h"
#include "uLog.h"
#include "uMensagens.h"

#include <vector>

namespace ctb::reports {

namespace {

// The answers offered by the question in CtbVerificarSaldosPeriodo, which compares the reply with
// these exact texts.
const QStringList SimNao = {QStringLiteral("Sim"), QStringLiteral("Não")};

// An account's row copied out of the query, so that the writing loop does not depend on the
// dataset's position.
struct ContaDoMes {
    int conta = 0;
    QString ordenacao;
    // Debits come before credits here, and the rows are filled by position; VerificaSaldoAnterior
    // takes the credits first.
    Currency debitos, creditos;
};

// Every progress window goes, whatever happens.
struct OcultarProgresso {
    ~OcultarProgresso() { ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar")); }
};

}  // namespace

// Opens the accounts for the period and, when it is exactly the month of mesData, writes each
// analytic account's balance. Returns how many accounts failed. A 0 also comes back when the dates
// are not that whole month and nothing was written; the accounts' query is open in both cases.
int TfmCtbRelatorios::AtualizaSaldoContas(const QDate& primeiroDia, const QDate& ultimoDia, const QDate& mesData,
                                          const QString& moeda)
{
    const QString marca = QStringLiteral("[AtualizaSaldoContas]");
    ug::Log(marca, QStringLiteral("***INICIO"));
    const bool propria = moeda == u"00";
    if (!propria) {
        // The work table takes the window's whole selection, not only the dates.
        db::Params valores;
        QString filtro;
        auto faixa = [&](const QString& coluna, const QString& a, const QString& b, db::FieldType tipo) {
            const ug::Filtro f = ug::AdicionaFiltro(coluna, a, b, tipo, QStringLiteral("F"));
            valores.insert(valores.end(), f.params.begin(), f.params.end());
            return f.sql;
        };
        // The classification belongs to the account, not to the entry, so its range is tested
        // through a subquery on the chart, and only when there is a range.
        const QString ordenacao = faixa(QStringLiteral("o.PCORDENACAO"), edOrdIni->text(), edOrdFim->text(),
                                        db::FieldType::String);
        if (!ordenacao.isEmpty())
            filtro += QStringLiteral(" and exists (select 1 from ACBC15PC o where o.PACODIGO = lc.PACODIGO "
                                     "and o.PCCODIGO = lc.PCCODIGO") +
                      ordenacao + u')';
        filtro += faixa(QStringLiteral("lc.LCLOTE"), edLoteI->text(), edLoteF->text(), db::FieldType::Integer);
        filtro += faixa(QStringLiteral("lc.CCCODIGO"), edCCustoI->text(), edCCustoF->text(), db::FieldType::Integer);
        auto texto = [](ui::DateEdit* e) {
            return e->hasDate() ? ptbr::formatDate(*e->date(), QStringLiteral("dd/mm/yyyy")) : QString();
        };
        filtro += faixa(QStringLiteral("lc.LCDATAINCLUSAO"), texto(mdDataIInicio), texto(mdDataIFinal),
                        db::FieldType::Date);
        // Must run before AbrirContas, which sums the work table for this currency.
        InserirLancamentosEmMoedaTmp(primeiroDia, ultimoDia, moeda, filtro, valores);
    }
    AbrirContas(primeiroDia, ultimoDia, moeda);

    const QDate mes(mesData.year(), mesData.month(), 1);
    // The totals are handed on as those of the month, so they must cover all of it: for June only
    // the 1st to the 30th passes, while the 1st to the 15th ends here.
    if (!mes.isValid() || primeiroDia != mes || ultimoDia != mes.addDays(mes.daysInMonth() - 1)) {
        ug::Log(marca, QStringLiteral("Não vai atualizar o saldo pois a data de processamento não é do mês corrente"));
        ug::Log(marca, QStringLiteral("***FIM"));
        return 0;
    }

    // The same choice as in AbrirContas, so this is the query just opened.
    db::Query& contas = propria ? quPesqCtbContas : quPesqCtbContasMoeda;
    std::vector<ContaDoMes> analiticas;
    for (contas.first(); !contas.eof(); contas.next())
        if (contas.fieldByName(QStringLiteral("PCTIPO")).asString() == u"A")
            analiticas.push_back({int(contas.fieldByName(QStringLiteral("PCCODIGO")).asInteger()),
                                  contas.fieldByName(QStringLiteral("PCORDENACAO")).asString(),
                                  contas.fieldByName(QStringLiteral("TOTDEB")).asCurrency(),
                                  contas.fieldByName(QStringLiteral("TOTCRED")).asCurrency()});

    const bool inverter = ug::dmGlobal->InverterResultadoRelatorioExterno();
    int falhas = 0, feitas = 0;
    // Each account has its own try, so one failure is counted and logged while the rest go on.
    // Abort still leaves the loop at once.
    for (const auto& c : analiticas) {
        try {
            VerificaSaldoAnterior(c.conta, mes, moeda, c.creditos, c.debitos, c.ordenacao, inverter);
            ++feitas;
        } catch (const Abort&) {
            throw;
        } catch (const std::exception& e) {
            // The other accounts are still written, unless the connection is gone;
            // the caller says how many failed.
            ug::PararSeConexaoPerdida(
                e, QStringLiteral("Contas atualizadas: %1 de %2.").arg(feitas).arg(analiticas.size()));
            ++falhas;
            ug::Log(marca, QStringLiteral(" EXCEPTION --> conta %1: ").arg(c.conta) + ug::TratarExcecao(e));
        }
    }
    // Written account by account over this window's range, inverted for its
    // program: the month and those after it are rebuilt whole before any
    // statement reads them.
    MarcarDesatualizado(ug::dmGlobal->iEmpresaAtiva, mes);
    // Commits what was written and keeps the transaction open for the query that follows.
    ug::dmGlobal->IBTransaction1().commitRetaining();
    // The files read the balances as written.
    AbrirContas(primeiroDia, ultimoDia, moeda);
    ug::Log(marca, QStringLiteral("***FIM"));
    return falhas;
}

// Brings the stored balances up to the end date for the active company and the window's currency.
// Both callers run it before AtualizaSaldoContas.
void TfmCtbRelatorios::TrazerSaldosEmDia()
{
    SelecaoEmpresas sel;
    sel.empresas = {ug::dmGlobal->iEmpresaAtiva};
    sel.moeda = edMoeda->text().trimmed();
    SaldosEmDia(sel, DataObrigatoria(mdDataLFinal));
}

// Rebuilds every month the period touches and returns the failures of all of them added up. Any
// answer but "Sim" to the question about several months stops it before anything is calculated.
int TfmCtbRelatorios::CtbVerificarSaldosPeriodo()
{
    const QDate inicio = DataObrigatoria(mdDataLInicio);
    const QDate fim = DataObrigatoria(mdDataLFinal);
    if ((inicio.year() != fim.year() || inicio.month() != fim.month()) &&
        ug::MostraPergunta(QStringLiteral("Seleção da data de lançamento refere-se a meses distinto, será necessário "
                                          "calcular saldo dos meses do período. Tem certeza de que deseja continuar?"),
                           SimNao, u"Não") != u"Sim")
        throw Abort();
    const QString moeda = edMoeda->text().trimmed();
    TrazerSaldosEmDia();
    // Declared before the progress window is shown, so an exception in any month also hides it.
    OcultarProgresso ocultar;
    ug::PreparaSplashForm(100, QStringLiteral("Aguarde..."), QStringLiteral("Mostrar"));
    int falhas = 0;
    // Every month the dates touch, the end date's month too.
    const QDate ultimoMes(fim.year(), fim.month(), 1);
    // Both ends are first days: 20 January to 5 March runs for 1 January, 1 February and 1 March.
    // Each pass gives whole-month limits, which AtualizaSaldoContas requires before it writes.
    for (QDate primeiro(inicio.year(), inicio.month(), 1); primeiro <= ultimoMes; primeiro = primeiro.addMonths(1)) {
        ug::PreparaSplashForm(0, QStringLiteral("Calculando período ") +
                                     ptbr::formatDate(primeiro, QStringLiteral("dd/mm/yy")),
                              QStringLiteral("Incrementar"));
        falhas += AtualizaSaldoContas(primeiro, primeiro.addDays(primeiro.daysInMonth() - 1), primeiro, moeda);
    }
    return falhas;
}

// Updates the balances for the window's own dates and tells the user the result. The month
// compared is that of the processing date, not one taken from the window.
void TfmCtbRelatorios::AtualizarSaldos()
{
    ui::WaitCursor ampulheta;
    int falhas = 0;
    // Abort passes through without a second message; other exceptions, those of TrazerSaldosEmDia
    // included, are shown as a warning with their text.
    try {
        TrazerSaldosEmDia();
        falhas = AtualizaSaldoContas(DataObrigatoria(mdDataLInicio), DataObrigatoria(mdDataLFinal),
                                     ug::dmGlobal->dDataProcessamento, edMoeda->text().trimmed());
    } catch (const Abort&) {
        throw;
    } catch (const std::exception& e) {
        ug::MostraAviso(QStringLiteral("Não foi possível atualizar contas. Erro: ") + ug::TratarExcecao(e), true);
    }
    if (falhas > 0)
        ug::MostraAviso(QStringLiteral("Saldos não atualizados para %1 conta(s).").arg(falhas), false);
    else
        ug::MostraAviso(QStringLiteral("Atualizado Com Sucesso!"), false);
}

}  // namespace ctb::reports
