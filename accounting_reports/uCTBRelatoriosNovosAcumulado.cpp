/*
 * Produces the cumulative trial balance: one row per account with the opening balance, the debits
 * and credits of the whole period and the closing balance. GerarBalanceteAcumulativo works out the
 * period, lists the accounts, and has SaldosDoPeriodo fetch their monthly balances into a map
 * keyed by company and account. It then condenses each account's months into a row, and only
 * afterwards computes the totals and applies the filters. The result is left in cdsBalancete,
 * positioned on its first record.
 */
#include "uCTBRelatoriosNovosAcumulado.h"

#include "Statement.h"
#include "Udatamod.h"
#include "uCTBRelatoriosNovosContas.h"
#include "uCTBRelatoriosNovosSaldos.h"
#include "uDataCtb.h"
#include "uJanela.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uValores.h"
#include "uCTBRelatoriosNovosRastreio.h"

#include <QCoreApplication>

namespace ctb::reports {

using namespace ctb::db;

namespace {

// Pads the year to four digits, so 987 becomes "0987".
QString anoTexto(int ano) { return QStringLiteral("%1").arg(ano, 4, 10, QLatin1Char('0')); }
// Stored periods are the month's first day at midnight.
Value periodo(const QDate& d) { return Value(QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0))); }

}  // namespace

// Reads only accounts of pctipo 'A' in the chosen currency. An empty soMeses means every month
// between the two dates. Accounts without stored rows are simply absent from the map, so callers
// must test for that.
SaldosPorConta SaldosDoPeriodo(const SelecaoEmpresas& empresas, const QDate& inicio, const QDate& fim,
                               const std::vector<int>& soMeses)
{
    const ug::Filtro condicao = empresas.condicao(QStringLiteral("sc"));
    // Both column lists keep the same order, so one fetch loop serves both. The consolidated form
    // sums over the companies and puts 999 in place of the company code.
    QString sql =
        (empresas.consolidado
             ? QStringLiteral("select 999, sc.pccodigo, sc.scperiodo, sum(sc.scsaldoanterior), sum(sc.scsaldoatual), "
                              "sum(sc.scvalordebito), sum(sc.scvalorcredito)")
             : QStringLiteral("select sc.pacodigo, sc.pccodigo, sc.scperiodo, sc.scsaldoanterior, sc.scsaldoatual, "
                              "sc.scvalordebito, sc.scvalorcredito")) +
        QStringLiteral(" from acbc21sc sc join acbc15pc pc on pc.pacodigo = sc.pacodigo and pc.pccodigo = sc.pccodigo "
                       "where ") +
        condicao.sql +
        QStringLiteral(" and sc.scperiodo between :DT_INI and :DT_FIN and pc.pctipo = 'A' "
                       "and sc.momoeda = :MOEDA");
    ctb::db::Params valores = condicao.params;
    valores.emplace_back(QStringLiteral("MOEDA"), empresas.moeda);
    if (!soMeses.empty()) {
        QStringList nomes;
        // Each month gets a parameter of its own: {3, 6} adds "in (:M0, :M1)" with 3 and 6 bound.
        for (std::size_t i = 0; i < soMeses.size(); ++i) {
            nomes << QStringLiteral(":M%1").arg(i);
            valores.emplace_back(QStringLiteral("M%1").arg(i), soMeses[i]);
        }
        sql += QStringLiteral(" and extract(month from sc.scperiodo) in (") + nomes.join(QStringLiteral(", ")) + u')';
    }
    // Sorting by period last puts each account's months in ascending order in its vector.
    sql += empresas.consolidado ? QStringLiteral(" group by sc.pccodigo, sc.scperiodo order by 2, 3")
                                : QStringLiteral(" order by 1, 2, 3");
    // Both ends are cut to the first of the month, as stored periods are: an end date of 31/03
    // becomes 01/03 and still includes March.
    valores.emplace_back(QStringLiteral("DT_INI"), periodo(inicio));
    valores.emplace_back(QStringLiteral("DT_FIN"), periodo(fim));
    Statement s(ug::dmGlobal->Database1, sql);
    ExecutarRastreado(s, QStringLiteral("quSaldos"), valores);
    SaldosPorConta r;
    while (s.fetch()) {
        SaldoMes m;
        m.empresa = int(s.value(0).asInt());
        m.periodo = s.value(2).asDateTime().date();
        m.anterior = s.value(3).asCurrency();
        m.atual = s.value(4).asCurrency();
        m.debito = s.value(5).asCurrency();
        m.credito = s.value(6).asCurrency();
        // The company is part of the key; in a consolidated read it is 999, and a lookup must use
        // that same number.
        r[{m.empresa, s.value(1).asInt()}].push_back(m);
    }
    return r;
}

void GerarBalanceteAcumulativo(DadosRelatorio& dados, const OpcoesBalancete& opcoes, int empresa, int mesInicial,
                               int meses, const QString& listaEmpresas, const QString& exercicio,
                               const QString& ordenacaoIni, const QString& ordenacaoFin, const QString& tipoCodigo,
                               const QString& movimento, const QString& tipoConta, qint64 codResumidoIni,
                               qint64 codResumidoFin, int nivel, const QString& tipoRelatorio)
{
    const QString marca = QStringLiteral("[TfmCTBRelatoriosNovos.GerarBalanceteAcumulativo]");
    ug::Log(marca, QStringLiteral("***INICIO"));
    ClientDataSet& cds = dados.cdsBalancete;
    LimparClientDataSet(cds);
    MascararOrdenacoes(cds);

    SelecaoEmpresas sel = SelecionarEmpresas(empresa, listaEmpresas, opcoes.ckEmiteConsolidados);
    sel.moeda = opcoes.moeda;
    bool anoValido = false;
    // toInt gives 0 for unreadable text, so the flag is needed to tell that from a typed 0.
    const int ano = exercicio.trimmed().toInt(&anoValido);
    if (!anoValido)
        ug::MostraAviso(QStringLiteral("Erro: Exercício informado inválido!"), true);
    const QString ano4 = anoTexto(ano);
    QDate inicio, fim;
    RetornaPeriodo(inicio, fim, mesInicial, meses, ano4);
    // First days of the period's end months, in the form stored periods have, so they can be
    // compared directly below.
    const QDate primeiroMes(inicio.year(), inicio.month(), 1);
    const QDate ultimoMes(fim.year(), fim.month(), 1);
    // Must come before SaldosDoPeriodo, whose single read would not see balances changed later.
    SaldosEmDia(sel, ultimoMes);

    const std::vector<ContaConsulta> contas = ContasDoPeriodo(sel, QStringLiteral("Balancete"), inicio, fim);
    // Runs parallel to contas: pais[i] belongs to contas[i], so neither list may be reordered
    // alone.
    const std::vector<qint64> pais = RetornaSuperioresContas(contas, sel, empresa);
    // Every month of every account in one read, not one per account and month.
    const SaldosPorConta saldos = SaldosDoPeriodo(sel, inicio, fim);
    const QString escolha = opcoes.cbLancamentos.trimmed();

    ug::PreparaSplashForm(int(contas.size()), QStringLiteral("Aguarde. Consultando Dados do Relatório.. "),
                          QStringLiteral("Mostrar"));
    Field& fPrint = cds.fieldByName(QStringLiteral("PRINT"));
    {
        // Keeps bound controls from following every inserted row; the inner block ends the
        // suspension before the totals.
        db::ControlsDisabled semControles(cds);
        try {
            for (std::size_t i = 0; i < contas.size(); ++i) {
                const ContaConsulta& c = contas[i];
                Currency anterior, debito, credito, atual;
                const auto linhas = saldos.find({c.empresa, c.codigo});
                if (linhas != saldos.end())
                    for (const SaldoMes& m : linhas->second) {
                        // Opening comes from the first month, closing from the last, and movements
                        // are added up. With 100 at the start, debits of 10, 20 and 30, credits of
                        // 5, 5 and 5 and a stored closing of 145, the row gets 100, 60, 15 and
                        // 145.
                        if (m.periodo == primeiroMes)
                            anterior = m.anterior;
                        if (m.periodo == ultimoMes)
                            atual = m.atual;
                        debito += m.debito;
                        credito += m.credito;
                    }
                AcrescentarLinhaConta(cds, c, pais[i], {anterior, atual, debito, credito}, fim.month(), ano4, {}, false);
                // The movement choice looks at the closing balance alone.
                const bool fechaZero = ug::Trunc2Casas(atual).isZero();
                // Set before post() so it goes into the same record. Cents are truncated first, so
                // 0.004 counts as zero; any other choice prints the row.
                fPrint.setValue(escolha == u"Com Movimento"   ? !fechaZero
                                : escolha == u"Sem Movimento" ? fechaZero
                                                              : true);
                cds.post();
                QCoreApplication::processEvents();
                ug::PreparaSplashForm(0, QString(), QStringLiteral("Incrementar"));
            }
        } catch (...) {
            // Hides the progress window on failure too, then passes the error on.
            ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
            throw;
        }
    }
    ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
    if (!cds.isEmpty())
        CalcularSaldosContas(cds, fim.month(), ano);

    const SelecaoRelatorio s{nivel,          tipoCodigo,   codResumidoIni, codResumidoFin,
                             ordenacaoIni,   ordenacaoFin, movimento,      tipoConta};
    // Filtering comes after the totals, so those are computed from the full set of accounts.
    AplicarFiltrosRelatorios(tipoRelatorio, cds, s);
    cds.first();
    ug::Log(marca, QStringLiteral("***FIM"));
}

}  // namespace ctb::reports
