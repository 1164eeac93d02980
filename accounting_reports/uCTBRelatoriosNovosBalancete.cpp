/*
 * Builds the trial balance in cdsBalancete, one block of account rows per month, and supplies the
 * queries that other reports reuse. GerarBalancete clears the dataset, resolves companies and
 * currency, sees that stored balances are current and lets GerarDRE take over for the report types
 * it handles. Otherwise it walks the months: chart and balances are read, rows appended with
 * optional cost-centre lines, and the block rolled up. Filters and MontarDRE come after the last
 * block. A SelecaoEmpresas carries companies, mode and currency through these steps, and its
 * condicao turns the companies into bound parameters.
 */
#include "uCTBRelatoriosNovosBalancete.h"

#include "Abort.h"
#include "Query.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uCTBRelatoriosNovosDRE.h"
#include "uCTBRelatoriosNovosContas.h"
#include "uCTBRelatoriosNovosSaldos.h"
#include "uDataCtb.h"
#include "uJanela.h"
#include "uLog.h"
#include "uModoEmpresa.h"
#include "uMensagens.h"
#include "uTextos.h"
#include "uValores.h"
#include "uCTBRelatoriosNovosRastreio.h"
#include "uImprOpcoes.h"
#include "uSaldosEmDia.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <map>
#include <optional>
#include <tuple>

namespace ctb::reports {

using namespace ctb::db;

namespace {

const QString Marca = QStringLiteral("[TfmCTBRelatoriosNovos.GerarBalancete]");
// Least gap between two runs of the event loop while rows are written, which allows at most about
// 20 a second.
constexpr qint64 IntervaloEventosMs = 50;

QString anoTexto(int ano) { return QStringLiteral("%1").arg(ano, 4, 10, QLatin1Char('0')); }
QString dataTexto(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
// Stored periods are the month's first day at midnight.
Value periodo(const QDate& d) { return Value(QDateTime(QDate(d.year(), d.month(), 1), QTime(0, 0))); }

// Whole numbers separated by commas, blanks allowed.
std::optional<std::vector<int>> listaDeEmpresas(const QString& texto)
{
    // The pattern settles the form and toInt the size: "1, 2" gives {1, 2}, while a blank text,
    // "1,,2" or a code too large for an int gives no list. A list returned from here therefore
    // holds at least one code.
    static const QRegularExpression formato(QStringLiteral("^\\s*[0-9]+\\s*(,\\s*[0-9]+\\s*)*$"));
    if (!formato.match(texto).hasMatch())
        return std::nullopt;
    std::vector<int> empresas;
    for (const QString& parte : texto.split(u',')) {
        bool ok = false;
        const int e = parte.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        empresas.push_back(e);
    }
    return empresas;
}

void recusarLista()
{
    // The last argument makes the notice abort, and SelecionarEmpresas depends on that: it
    // dereferences the optional list right after this call.
    ug::MostraAviso(QStringLiteral("Aviso: operação abortada.\rInforme os códigos das Empresas separados por vírgula "
                                   "(Ex.: 1, 2)."),
                    true);
}

// The account query of a block: chart rows joined to the block's stored rows in
// the statement's currency, movements summed, balances from the first and last
// month. The stored rows are taken (or summed by account) in a derived table, so
// only the consolidation groups the chart's wide columns. Every value is bound.
void montarContas(Query& q, const SelecaoEmpresas& sel, const QString& tipo, bool ordemDRE, const QDate& d1,
                  const QDate& d2)
{
    // Both forms give the columns the same names, so lerContas reads either. Consolidated, the
    // companies may word an account differently, so max() settles on one description and keeps it
    // out of the grouping. The coalesce turns the nulls of the left join into zeros.
    const QString colunas =
        sel.consolidado
            ? QStringLiteral("999 as pacodigo, pc.pccodigo, max(pc.pcdescricao) as pcdescricao, pc.pcordenacao, "
                             "pc.pcordenacaodre, pc.pctipo, pc.pcnivel, pc.pcletra, pc.pcletraconta, pc.cccodigo, "
                             "coalesce(sum(s.SldAnterior),0) as SldAnterior, coalesce(sum(s.movDebitos),0) as "
                             "movDebitos, coalesce(sum(s.movCreditos),0) as movCreditos, "
                             "coalesce(sum(s.SldAtual),0) as SldAtual")
            : QStringLiteral("pc.pacodigo, pc.pccodigo, pc.pcdescricao, pc.pcordenacao, pc.pcordenacaodre, "
                             "pc.pctipo, pc.pcnivel, pc.pcletra, pc.pcletraconta, pc.cccodigo, "
                             "coalesce(s.SldAnterior,0) as SldAnterior, coalesce(s.movDebitos,0) as movDebitos, "
                             "coalesce(s.movCreditos,0) as movCreditos, coalesce(s.SldAtual,0) as SldAtual");
    // Lists the chart columns that are selected without an aggregate; a column added to the
    // consolidated select must be added here or aggregated.
    const QString grupo = sel.consolidado
                              ? QStringLiteral(" group by pc.pccodigo, pc.pcordenacao, pc.pcordenacaodre, pc.pctipo, "
                                               "pc.pcnivel, pc.pcletra, pc.pcletraconta, pc.cccodigo")
                              : QString();
    // In company-list mode each company's chart follows the other's.
    const QString ordem = (sel.lista ? QStringLiteral(" order by pc.pacodigo, ") : QStringLiteral(" order by ")) +
                          (ordemDRE ? QStringLiteral("pc.pcordenacaodre, pc.pcnivel ")
                                    : QStringLiteral("pc.pcordenacao, pc.pcnivel "));
    // One month has one stored row per account and currency: its key finds it,
    // with nothing to sum or sort per account. A longer period sums its months.
    const bool umMes = d1.year() == d2.year() && d1.month() == d2.month();
    // From 1 to 31 March the month's rows are taken as they are and :DT_INI is the one date used;
    // from January to March they are grouped by company, account and currency. MudaSqlSaldo
    // searches for the sum() texts of the long form literally, so a change of wording or spacing
    // must be made in both places.
    const QString saldos =
        umMes ? QStringLiteral("(select sc.pacodigo, sc.pccodigo, sc.momoeda, sc.scsaldoanterior as SldAnterior, "
                               "sc.scvalordebito as movDebitos, sc.scvalorcredito as movCreditos, "
                               "sc.scsaldoatual as SldAtual from acbc21sc sc where sc.scperiodo = :DT_INI) s")
              : QStringLiteral("(select sc.pacodigo, sc.pccodigo, sc.momoeda, "
                               "coalesce(sum(sc.scsaldoanterior),0) as SldAnterior, "
                               "coalesce(sum(sc.scvalordebito),0) as movDebitos, "
                               "coalesce(sum(sc.scvalorcredito),0) as movCreditos, "
                               "coalesce(sum(sc.scsaldoatual),0) as SldAtual "
                               "from acbc21sc sc where sc.scperiodo between :DT_INI and :DT_FIN "
                               "group by sc.pacodigo, sc.pccodigo, sc.momoeda) s");
    const ug::Filtro empresas = sel.condicao();
    ug::Filtro instrucao;
    // The currency test belongs to the join and not to the where clause: an account without a row
    // in that currency stays in the report with zeros instead of vanishing. Accounts with no
    // ordering or no description are left out.
    instrucao.sql = QStringLiteral("select ") + colunas + QStringLiteral(" from ACBC15PC pc left join ") + saldos +
                    QStringLiteral(" on s.pacodigo = pc.pacodigo and s.pccodigo = pc.pccodigo and s.momoeda = :MOEDA "
                                   "where ") +
                    empresas.sql +
                    QStringLiteral(" and coalesce(pc.pcordenacao, '') <> '' and coalesce(pc.pcdescricao, '') <> '' ") +
                    grupo + ordem;
    instrucao.params = empresas.params;
    instrucao.params.emplace_back(QStringLiteral("MOEDA"), sel.moeda);
    instrucao.params.emplace_back(QStringLiteral("DT_INI"), periodo(d1));
    // The single-month form has no :DT_FIN to bind. In the longer form the opening and closing
    // balances are still sums over the months at this point, and MudaSqlSaldo narrows them to the
    // first and the last.
    if (!umMes) {
        instrucao.params.emplace_back(QStringLiteral("DT_FIN"), periodo(d2));
        instrucao = MudaSqlSaldo(instrucao, d1, d2);
    }

    // In a consolidated run this query object serves one month after another, so it is closed and
    // its base text emptied before the next statement goes in.
    q.close();
    q.baseSql.clear();
    q.setSql(instrucao.sql);
    // The filters change the statement's text, so they come after setSql and before the parameters
    // are bound.
    if (tipo == u"Previsão")
        ug::AlocaFiltro(QStringLiteral("pc.PCDISPONIVELDFC = 'S'"), q);
    // Compares the first character as text: orderings that begin with 1 or 2 stay, one such as
    // 3.01 goes.
    if (tipo == u"Balanço")
        ug::AlocaFiltro(QStringLiteral("substring(pc.pcordenacao from 1 for 1) <= '2'"), q);
    for (const auto& [nome, valor] : instrucao.params)
        q.setParam(nome, valor);
}

// The chart of the trial balance without its balances, in the order of the
// account query.
void montarPlano(Query& q, const SelecaoEmpresas& sel, const QString& tipo, bool ordemDRE)
{
    // montarContas holds the same order, conditions and report filters for consolidated runs. A
    // change to one has to be made in the other, or the two modes would list different accounts.
    const QString ordem = (sel.lista ? QStringLiteral(" order by pc.pacodigo, ") : QStringLiteral(" order by ")) +
                          (ordemDRE ? QStringLiteral("pc.pcordenacaodre, pc.pcnivel ")
                                    : QStringLiteral("pc.pcordenacao, pc.pcnivel "));
    const ug::Filtro empresas = sel.condicao();
    q.close();
    q.baseSql.clear();
    q.setSql(QStringLiteral("select pc.pacodigo, pc.pccodigo, pc.pcdescricao, pc.pcordenacao, pc.pcordenacaodre, "
                            "pc.pctipo, pc.pcnivel, pc.pcletra, pc.pcletraconta, pc.cccodigo "
                            "from ACBC15PC pc where ") +
             empresas.sql +
             QStringLiteral(" and coalesce(pc.pcordenacao, '') <> '' and coalesce(pc.pcdescricao, '') <> '' ") +
             ordem);
    if (tipo == u"Previsão")
        ug::AlocaFiltro(QStringLiteral("pc.PCDISPONIVELDFC = 'S'"), q);
    if (tipo == u"Balanço")
        ug::AlocaFiltro(QStringLiteral("substring(pc.pcordenacao from 1 for 1) <= '2'"), q);
    for (const auto& [nome, valor] : empresas.params)
        q.setParam(nome, valor);
}

// A stored row's key in the statement's currency.
using ChaveSaldo = QPair<int, qint64>;

// The members stand in the order of the columns that saldosDoMes selects, because it fills them by
// position; reordering one side alone would exchange debits, credits and balances without an
// error.
struct ValoresSaldo {
    Currency anterior, debito, credito, atual;
};

// The month's stored rows of the selected companies in one read by the period's
// index: looking each account's row up by its key from the chart costs an index
// search per account, many times this read.
QHash<ChaveSaldo, ValoresSaldo> saldosDoMes(const SelecaoEmpresas& sel, const QDate& mes)
{
    const ug::Filtro empresas = sel.condicao(QStringLiteral("sc"));
    Statement s(ug::dmGlobal->Database1,
                QStringLiteral("select sc.pacodigo, sc.pccodigo, sc.scsaldoanterior, sc.scvalordebito, "
                               "sc.scvalorcredito, sc.scsaldoatual from acbc21sc sc where ") +
                    empresas.sql + QStringLiteral(" and sc.scperiodo = :DT_INI and sc.momoeda = :MOEDA"));
    db::Params valores = empresas.params;
    valores.emplace_back(QStringLiteral("MOEDA"), sel.moeda);
    valores.emplace_back(QStringLiteral("DT_INI"), periodo(mes));
    ExecutarRastreado(s, QStringLiteral("quSaldos"), valores);
    // With the currency fixed and a single month asked for, company and account are enough to
    // identify a row, which is why the key holds nothing else.
    QHash<ChaveSaldo, ValoresSaldo> r;
    while (s.fetch())
        r.insert({int(s.value(0).asInt()), s.value(1).asInt()},
                 {s.value(2).asCurrency(), s.value(3).asCurrency(), s.value(4).asCurrency(),
                  s.value(5).asCurrency()});
    return r;
}

// The rows of the account query, or of the chart alone (`semSaldos`).
std::vector<ContaConsulta> lerContas(Query& q, bool semSaldos = false)
{
    // With this flag on, the statement and its parameters are shown before the query is opened, so
    // a statement that fails on opening has already been seen.
    if (ug::dmGlobal->bDetectarErroSQL)
        ug::MostraAvisoExtenso(QStringLiteral("Contas: "), ug::GetSQLtextComParametros(q), false);
    q.open();
    std::vector<ContaConsulta> contas;
    const Field& pa = q.fieldByName(QStringLiteral("PACODIGO"));
    const Field& pc = q.fieldByName(QStringLiteral("PCCODIGO"));
    const Field& de = q.fieldByName(QStringLiteral("PCDESCRICAO"));
    const Field& ord = q.fieldByName(QStringLiteral("PCORDENACAO"));
    const Field& dre = q.fieldByName(QStringLiteral("PCORDENACAODRE"));
    const Field& ti = q.fieldByName(QStringLiteral("PCTIPO"));
    const Field& ni = q.fieldByName(QStringLiteral("PCNIVEL"));
    const Field& le = q.fieldByName(QStringLiteral("PCLETRA"));
    const Field& lc = q.fieldByName(QStringLiteral("PCLETRACONTA"));
    const Field& cc = q.fieldByName(QStringLiteral("CCCODIGO"));
    // The chart statement has no balance columns, so this branch returns before their fields are
    // looked up. The four empty braces stand for the balances, which GerarBalancete sets month by
    // month. Both push_back lists follow the member order of ContaConsulta and must change with
    // it.
    if (semSaldos) {
        for (q.first(); !q.eof(); q.next())
            contas.push_back({int(pa.asInteger()), pc.asInteger(), de.asString(), ord.asString(), dre.asString(),
                              ti.asString(), ni.asString(), le.asString(), lc.asString(), cc.asInteger(), {}, {},
                              {}, {}});
        return contas;
    }
    const Field& ant = q.fieldByName(QStringLiteral("SLDANTERIOR"));
    const Field& deb = q.fieldByName(QStringLiteral("MOVDEBITOS"));
    const Field& cre = q.fieldByName(QStringLiteral("MOVCREDITOS"));
    const Field& atu = q.fieldByName(QStringLiteral("SLDATUAL"));
    for (q.first(); !q.eof(); q.next())
        contas.push_back({int(pa.asInteger()), pc.asInteger(), de.asString(), ord.asString(), dre.asString(),
                          ti.asString(), ni.asString(), le.asString(), lc.asString(), cc.asInteger(),
                          ant.asCurrency(), deb.asCurrency(), cre.asCurrency(), atu.asCurrency()});
    return contas;
}

// The month's forecasts by account code as stored (text), in one read.
QHash<QString, Currency> previsoes(const QString& documento)
{
    QHash<QString, Currency> r;
    Statement s(ug::dmGlobal->Database1,
                QStringLiteral("select XCCODIGO, XPVALOR from ACXC94XP where XPID = 'C' and XPDOCUMENTO = :doc"));
    s.setParam(QStringLiteral("doc"), documento);
    s.execute();
    while (s.fetch()) {
        // Codes are text in this table and the caller looks them up with QString::number, hence
        // the trim. When a code occurs twice the first row fetched is kept.
        const QString codigo = s.value(0).asString().trimmed();
        if (!r.contains(codigo))
            r.insert(codigo, s.value(1).asCurrency());
    }
    return r;
}

}  // namespace

// ---------------------------------------------------------------- companies

void SaldosEmDia(const SelecaoEmpresas& empresas, const QDate& ate)
{
    for (const int e : empresas.empresas) {
        // For currency 00 the work is handed to the overload that takes a single company, and the
        // staleness check below is skipped.
        if (empresas.moeda == u"00") {
            SaldosEmDia(e, ate);
            continue;
        }
        // Balances in other currencies are not recalculated here: a stale month found for one of
        // the companies stops the report with a notice that gives the span, for example from
        // 03/2024 to 06/2024.
        if (const auto desde = MesesDesatualizados(e, empresas.moeda, ate))
            ug::MostraAviso(QStringLiteral("Os saldos da moeda %1 da empresa %2 estão desatualizados de %3 a %4.\r"
                                           "Atualize os saldos nessa moeda (\"Atualizar Saldos\") antes de emitir "
                                           "o relatório.")
                                .arg(empresas.moeda)
                                .arg(e)
                                .arg(desde->toString(QStringLiteral("MM/yyyy")), ate.toString(QStringLiteral("MM/yyyy"))),
                            true);
    }
}

// Codes {1, 2} with alias sc give sc.pacodigo in (:E0, :E1), and a single code gives sc.pacodigo =
// :E0. The list must not be empty, which SelecionarEmpresas ensures. The names start again at E0
// on each call, so one statement can hold two of these conditions only when both are for the same
// companies.
ug::Filtro SelecaoEmpresas::condicao(const QString& alias) const
{
    ug::Filtro f;
    QStringList nomes;
    for (std::size_t i = 0; i < empresas.size(); ++i) {
        const QString nome = QStringLiteral("E%1").arg(i);
        nomes << u':' + nome;
        f.params.emplace_back(nome, empresas[i]);
    }
    f.sql = nomes.size() == 1 ? alias + QStringLiteral(".pacodigo = ") + nomes.front()
                              : alias + QStringLiteral(".pacodigo in (") + nomes.join(QStringLiteral(", ")) + u')';
    return f;
}

// Consolidation wins over the typed list, and the typed list over the single company. Codes are
// kept in the order given, repeats included. The currency is not chosen here: GerarBalancete
// assigns it to the result before the first balance is read.
SelecaoEmpresas SelecionarEmpresas(int empresa, const QString& listaDigitada, bool consolidado)
{
    SelecaoEmpresas sel;
    if (consolidado) {
        // The stored list reads empty unless it is codes and commas.
        const auto lista = listaDeEmpresas(ug::dmGlobal->EmpresasConsolidacao());
        if (!lista)
            recusarLista();
        sel.empresas = *lista;
        sel.consolidado = true;
    } else if (ug::RelatoriosPorListaDeEmpresas()) {
        const auto lista = listaDeEmpresas(listaDigitada);
        if (!lista)
            recusarLista();
        sel.empresas = *lista;
        sel.lista = true;
    } else {
        sel.empresas = {empresa};
    }
    return sel;
}

// ---------------------------------------------------------------- cost centres

// The block's entries by account and cost centre, for the accounts of class 3 and
// above that have stored rows in the block. The stored rows are only tested for
// existence: several currencies of a month never multiply the sums.
CentrosCustoBloco CentrosCustoDoBloco(const SelecaoEmpresas& sel, const QDate& d1, const QDate& d2)
{
    // The statement does not test the account's class, only that a stored row exists;
    // AcrescentarCentrosCusto applies the class test when it writes the lines. The amounts come
    // from the entries in acbm19lc, not from the stored balances.
    const ug::Filtro empresas = sel.condicao(QStringLiteral("lc"));
    const QString empresa = sel.consolidado ? QStringLiteral("999") : QStringLiteral("lc.pacodigo");
    // Grouping and ordering go by column position. Consolidated, column 1 is the constant 999 and
    // is left out of the grouping, so entries of several companies meet under one account and cost
    // centre. Adding or moving a selected column means renumbering both lists and the s.value()
    // indexes below.
    const QString sql =
        QStringLiteral("select ") + empresa +
        QStringLiteral(" as pacodigo, lc.pccodigo, cc.cccodigo, coalesce(cc.ccdescricao, 'Não Especificado') "
                       "as centro_custo, sum(coalesce(lc.lcvalordebito, 0)), sum(coalesce(lc.lcvalorcredito, 0)) "
                       "from acbm19lc lc left join augc19cc cc on cc.cccodigo = lc.cccodigo where ") +
        empresas.sql +
        QStringLiteral(" and lc.lcdatalancamento between :dataini and :datafin "
                       "and exists (select 1 from acbc21sc sc where sc.pacodigo = lc.pacodigo "
                       "and sc.pccodigo = lc.pccodigo and sc.scperiodo between :scini and :scfim) "
                       "group by ") +
        (sel.consolidado ? QStringLiteral("2, 3, 4") : QStringLiteral("1, 2, 3, 4")) +
        QStringLiteral(" order by 1, 2, 4");
    db::Params valores = empresas.params;
    valores.emplace_back(QStringLiteral("dataini"), d1);
    valores.emplace_back(QStringLiteral("datafin"), d2);
    // Entries are compared with the real dates d1 and d2, but stored rows with the first day of
    // those months, because that is how their periods are kept.
    valores.emplace_back(QStringLiteral("scini"), periodo(d1));
    valores.emplace_back(QStringLiteral("scfim"), periodo(d2));
    Statement s(ug::dmGlobal->Database1, sql);
    ExecutarRastreado(s, QStringLiteral("quCentroCusto"), valores);
    CentrosCustoBloco r;
    while (s.fetch()) {
        LinhaCentroCusto l;
        // A null code means that the left join found no cost centre, and the line shows the
        // substitute description alone. Otherwise three spaces and the code go in front, so code
        // 12 with description Vendas reads "   12 - Vendas".
        l.descricao = s.value(2).isNull()
                          ? s.value(3).asString()
                          : QStringLiteral("   ") + QString::number(s.value(2).asInt()) + QStringLiteral(" - ") +
                                s.value(3).asString();
        // Cut to two places after the sum, so that the fractions of single entries still count
        // towards the total.
        l.debito = ug::Trunc2Casas(s.value(4).asCurrency());
        l.credito = ug::Trunc2Casas(s.value(5).asCurrency());
        // The vector keeps the statement's order, so an account's lines come out sorted by
        // cost-centre description.
        r[{int(s.value(0).asInt()), qint64(s.value(1).asInt())}].push_back(l);
    }
    return r;
}

void AcrescentarCentrosCusto(ClientDataSet& cds, const CentrosCustoBloco& centros, const ContaConsulta& c, int mes,
                             const QString& ano, const QString& periodo)
{
    // Details go to analytic accounts whose ordering begins with 3 or a later character; a blank
    // ordering compares lower and is turned away too.
    if (c.tipo != u"A" || c.ordenacao.left(1) < QStringLiteral("3"))
        return;
    const auto linhas = centros.find({c.empresa, c.codigo});
    if (linhas == centros.end())
        return;
    // Details sit one level below their account: level 3 gives 4. A level that is not a number
    // counts as 0 and gives 1.
    const QString nivelDetalhe = QString::number(c.nivel.trimmed().toInt() + 1);
    for (const LinhaCentroCusto& l : linhas->second) {
        // PCCODIGO is not set on these rows, and GerarBalanceteHorizontal relies on that null to
        // pass over them when it matches accounts.
        cds.append();
        cds.fieldByName(QStringLiteral("PCDESCRICAO")).setAsString(l.descricao);
        cds.fieldByName(QStringLiteral("PCNIVEL")).setAsString(nivelDetalhe);
        cds.fieldByName(QStringLiteral("MVTO_DEBITO")).setAsCurrency(l.debito);
        cds.fieldByName(QStringLiteral("MVTO_CREDITO")).setAsCurrency(l.credito);
        // Credits less debits: debits of 150.00 and credits of 50.00 show as -100.00. No opening
        // balance enters, as the line covers the block's entries alone.
        cds.fieldByName(QStringLiteral("SLD_ATUAL")).setAsCurrency(l.credito - l.debito);
        cds.fieldByName(QStringLiteral("ANO")).setAsString(ano);
        cds.fieldByName(QStringLiteral("MES")).setAsInteger(mes);
        cds.fieldByName(QStringLiteral("Periodo")).setAsString(periodo);
        cds.post();
    }
}

// ---------------------------------------------------------------- balances

ug::Filtro MudaSqlSaldo(const ug::Filtro& instrucao, const QDate& inicio, const QDate& fim)
{
    // Works on a copy by literal replacement. With openings of 100, 120 and 130 for January to
    // March a plain sum would give 350; the case keeps January's 100. An account with no row in
    // the first month opens at 0. Both parameters are added whether or not a text was found, so
    // the statement passed in must contain the two sums.
    ug::Filtro r = instrucao;
    // The first month's opening and the last month's closing, among the rows of
    // the block already joined: SCPERIODO compared whole, so the key serves.
    r.sql.replace(QStringLiteral("coalesce(sum(sc.scsaldoanterior),0) as SldAnterior"),
                  QStringLiteral("coalesce(sum(case when sc.scperiodo = :SC_PERIODO_INI then sc.scsaldoanterior "
                                 "end),0) as SldAnterior"));
    // The closing balance follows the same rule with the last month: openings and closings of the
    // months between drop out, while debits and credits stay summed over the whole period.
    r.sql.replace(QStringLiteral("coalesce(sum(sc.scsaldoatual),0) as SldAtual"),
                  QStringLiteral("coalesce(sum(case when sc.scperiodo = :SC_PERIODO_FIM then sc.scsaldoatual "
                                 "end),0) as SldAtual"));
    r.params.emplace_back(QStringLiteral("SC_PERIODO_INI"), periodo(inicio));
    r.params.emplace_back(QStringLiteral("SC_PERIODO_FIM"), periodo(fim));
    return r;
}

// ---------------------------------------------------------------- generator

void GerarBalancete(DadosRelatorio& dados, const OpcoesBalancete& opcoes, int empresa, int mesInicial, int meses,
                    const QString& listaEmpresas, const QString& exercicio, const QString& tipoRelatorio,
                    qint64 codResumidoIni, qint64 codResumidoFin, int nivel, const QString& ordenacaoIni,
                    const QString& ordenacaoFin, const QString& tipoCodigo, const QString& movimento,
                    const QString& tipoConta, bool comporLetras)
{
    ug::Log(Marca, QStringLiteral("***INICIO"));
    ug::Log(Marca, QStringLiteral("sOpcao:") + tipoRelatorio);
    ClientDataSet& cds = dados.cdsBalancete;
    // Emptied before the checks below, so a run that aborts on the company list or on the year
    // does not leave the previous report's rows on show.
    LimparClientDataSet(cds);

    SelecaoEmpresas sel = SelecionarEmpresas(empresa, listaEmpresas, opcoes.ckEmiteConsolidados);
    sel.moeda = opcoes.moeda;

    bool anoValido = false;
    int ano = exercicio.trimmed().toInt(&anoValido);
    if (!anoValido)
        ug::MostraAviso(QStringLiteral("Erro: Exercício informado inválido!"), true);
    QDate inicio, fim;
    RetornaPeriodo(inicio, fim, mesInicial, meses, anoTexto(ano));
    // Covers the whole period up to its last month in one go, and has to come before the first
    // read of stored balances; in a currency other than 00 it may abort the report here.
    SaldosEmDia(sel, fim);
    // The income statements of a month or of a period have blocks of their own.
    if (GerarDRE(dados, opcoes, sel, empresa, mesInicial, meses, ano, tipoRelatorio,
                 {nivel, tipoCodigo, codResumidoIni, codResumidoFin, ordenacaoIni, ordenacaoFin, movimento, tipoConta},
                 comporLetras)) {
        // GerarDRE answered that it dealt with the report, so the monthly blocks, the filters and
        // MontarDRE below are skipped.
        ug::Log(Marca, QStringLiteral("***FIM"));
        return;
    }

    ug::Log(Marca, QStringLiteral("sOpcao <> \"DRE Acumulativo\""));
    ug::Log(Marca, QStringLiteral("iMeses:") + QString::number(meses));

    const auto quContas = ug::CriarIbQuery();
    RastrearConsulta(*quContas, QStringLiteral("quContas"));
    // The fields are resolved once, as a lookup by name would otherwise be repeated for each
    // column of each account and month. The dataset must not be redefined while the loop holds
    // these references.
    Field& fEmpresa = cds.fieldByName(QStringLiteral("PACODIGO"));
    Field& fCodigo = cds.fieldByName(QStringLiteral("PCCODIGO"));
    Field& fSuperior = cds.fieldByName(QStringLiteral("CONTA_SUPERIOR"));
    Field& fOrdenacao = cds.fieldByName(QStringLiteral("PCORDENACAO"));
    Field& fOrdenacaoDRE = cds.fieldByName(QStringLiteral("PCORDENACAODRE"));
    Field& fLetra = cds.fieldByName(QStringLiteral("PCLETRA"));
    Field& fLetraConta = cds.fieldByName(QStringLiteral("PCLETRACONTA"));
    Field& fDescricao = cds.fieldByName(QStringLiteral("PCDESCRICAO"));
    Field& fTipo = cds.fieldByName(QStringLiteral("PCTIPO"));
    Field& fNivel = cds.fieldByName(QStringLiteral("PCNIVEL"));
    Field& fAnterior = cds.fieldByName(QStringLiteral("SLD_ANTERIOR"));
    Field& fIdAnterior = cds.fieldByName(QStringLiteral("ID_SLD_ANTERIOR"));
    Field& fDebito = cds.fieldByName(QStringLiteral("MVTO_DEBITO"));
    Field& fCredito = cds.fieldByName(QStringLiteral("MVTO_CREDITO"));
    Field& fAtual = cds.fieldByName(QStringLiteral("SLD_ATUAL"));
    Field& fIdAtual = cds.fieldByName(QStringLiteral("ID_SLD_ATUAL"));
    Field& fMes = cds.fieldByName(QStringLiteral("MES"));
    Field& fAno = cds.fieldByName(QStringLiteral("ANO"));
    Field& fPrevisao = cds.fieldByName(QStringLiteral("VALORPREVISAO"));
    Field& fPeriodo = cds.fieldByName(QStringLiteral("Periodo"));
    MascararOrdenacoes(cds);

    std::vector<std::pair<int, qint64>> chavesAnteriores;
    std::vector<qint64> pais;
    std::vector<ContaConsulta> contas;
    QElapsedTimer eventos;
    eventos.start();
    // True while the progress window is up, so that the exception handler hides it only when there
    // is one to hide.
    bool progresso = false;
    {
        db::ControlsDisabled semControles(cds);
        try {
            int mes = mesInicial;
            for (int n = 0; n < meses; ++n) {
                const QString ano4 = anoTexto(ano);
                QDate d1, d2;
                // d1 and d2 bound this block's single month, whatever the length of the whole
                // period.
                RetornaPeriodo(d1, d2, mes, 1, ano4);
                const QString textoPeriodo =
                    dataTexto(d1) + QStringLiteral(" Até ") + dataTexto(d2) + TextoMoeda(sel.moeda);

                if (sel.consolidado) {
                    // The consolidation groups the companies' charts: the statement sums them.
                    montarContas(*quContas, sel, tipoRelatorio, opcoes.ckBalanceteComOrdeDRE, d1, d2);
                    contas = lerContas(*quContas);
                } else {
                    // The chart is read once; each block takes the month's stored
                    // rows, zeros for an account without one.
                    if (n == 0) {
                        montarPlano(*quContas, sel, tipoRelatorio, opcoes.ckBalanceteComOrdeDRE);
                        contas = lerContas(*quContas, true);
                    }
                    const QHash<ChaveSaldo, ValoresSaldo> saldos = saldosDoMes(sel, d1);
                    for (std::size_t i = 0; i < contas.size(); ++i) {
                        ContaConsulta& c = contas[i];
                        // value() gives a default entry when the month has no row for the account.
                        // Assigning all four amounts on each pass also clears what the previous
                        // month left in contas, which is reused from block to block.
                        const ValoresSaldo v = saldos.value({c.empresa, c.codigo});
                        c.sldAnterior = v.anterior;
                        c.movDebitos = v.debito;
                        c.movCreditos = v.credito;
                        c.sldAtual = v.atual;
                    }
                }
                ug::PreparaSplashForm(int(contas.size()),
                                      QStringLiteral("Aguarde. Consultando Dados do Relatório (") +
                                          ug::RetornaMesExtenso(mes) + u'/' + ano4 + QStringLiteral(").. "),
                                      QStringLiteral("Mostrar"));
                progresso = true;
                ug::Log(Marca, QStringLiteral("Vai fazer laço nas contas"));

                // Each block lists the same chart: its parents are found once.
                std::vector<std::pair<int, qint64>> chaves;
                chaves.reserve(contas.size());
                for (const ContaConsulta& c : contas)
                    chaves.emplace_back(c.empresa, c.codigo);
                // In consolidated mode the chart is read again for each month and might differ, so
                // the ordered keys are compared to see whether pais still fits contas index by
                // index. The remembered list starts empty, which sends the first block that has
                // accounts through here.
                if (chaves != chavesAnteriores) {
                    pais = RetornaSuperioresContas(contas, sel, empresa);
                    chavesAnteriores = std::move(chaves);
                }
                // Read for the forecast report alone, under a document key such as 03/2024. In
                // other reports the map is empty and VALORPREVISAO receives the default amount.
                const QHash<QString, Currency> previsto =
                    tipoRelatorio == u"Previsão"
                        ? previsoes(QStringLiteral("%1/%2").arg(mes, 2, 10, QLatin1Char('0')).arg(ano4))
                        : QHash<QString, Currency>();
                // One read for the whole block, shared out by account in the loop below, instead
                // of a statement per account.
                const CentrosCustoBloco detalhes =
                    opcoes.ckDetalharCentroCusto ? CentrosCustoDoBloco(sel, d1, d2) : CentrosCustoBloco();

                for (std::size_t i = 0; i < contas.size(); ++i) {
                    const ContaConsulta& c = contas[i];
                    cds.append();
                    fAno.setAsString(ano4);
                    fMes.setAsInteger(mes);
                    fPeriodo.setAsString(textoPeriodo);
                    fEmpresa.setAsInteger(c.empresa);
                    fCodigo.setAsInteger(c.codigo);
                    fOrdenacao.setAsString(c.ordenacao);
                    fOrdenacaoDRE.setAsString(c.ordenacaoDRE);
                    fLetra.setAsString(c.letra);
                    fLetraConta.setAsString(c.letraConta);
                    fDescricao.setAsString(c.descricao);
                    fNivel.setAsString(c.nivel);
                    fTipo.setAsString(c.tipo);
                    fPrevisao.setAsCurrency(previsto.value(QString::number(c.codigo)));
                    // The balance is cut first, and the same value goes to the amount and to
                    // RetornaIDSaldo, so the marker agrees with the figure in the row.
                    const Currency anterior = ug::Trunc2Casas(c.sldAnterior);
                    const Currency atual = ug::Trunc2Casas(c.sldAtual);
                    fAnterior.setAsCurrency(anterior);
                    fDebito.setAsCurrency(ug::Trunc2Casas(c.movDebitos));
                    fCredito.setAsCurrency(ug::Trunc2Casas(c.movCreditos));
                    fAtual.setAsCurrency(atual);
                    fIdAnterior.setAsString(ctb::frame::RetornaIDSaldo(anterior));
                    fIdAtual.setAsString(ctb::frame::RetornaIDSaldo(atual));
                    // Level 1 is the top of the chart, so CONTA_SUPERIOR stays unset there. For
                    // the others pais[i] answers for contas[i].
                    if (c.nivel.trimmed() != u"1")
                        fSuperior.setAsInteger(pais[i]);
                    cds.post();
                    ug::Log(Marca, QStringLiteral("cdsBalancete.RecordCount:") + QString::number(cds.recordCount()));
                    // The window keeps painting: events a few times a second, not after each row.
                    if (eventos.hasExpired(IntervaloEventosMs)) {
                        // The clock restarts after the events have run, so the time they took does
                        // not eat into the next interval.
                        QCoreApplication::processEvents();
                        eventos.start();
                    }
                    ug::PreparaSplashForm(0, QString(), QStringLiteral("Incrementar"));

                    // Called after the account's own row is posted, so that its cost centres are
                    // appended directly beneath it.
                    AcrescentarCentrosCusto(cds, detalhes, c, mes, ano4, textoPeriodo);
                }
                // The window is hidden and the flag lowered before the roll-up, so an exception
                // there does not ask to hide it a second time.
                ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
                progresso = false;
                // The roll-up needs the complete block, and it must run before mes and ano move
                // on, because they name the block to total.
                if (!cds.isEmpty())
                    CalcularSaldosContas(cds, mes, ano);
                // Three months from November 2023 give the blocks 11/2023, 12/2023 and 01/2024.
                // From here on ano is the year of the current block, not the one the caller asked
                // for.
                if (++mes > 12) {
                    mes = 1;
                    ++ano;
                }
            }
        } catch (...) {
            // Without this the progress window would stay on screen after a failed query or an
            // abort; the exception itself goes on to the caller.
            if (progresso)
                ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar"));
            throw;
        }
    }

    const SelecaoRelatorio s{nivel,          tipoCodigo,   codResumidoIni, codResumidoFin,
                             ordenacaoIni,   ordenacaoFin, movimento,      tipoConta};
    // Applied once the last block is rolled up, so that the totals were formed before the
    // selection narrows what is shown.
    AplicarFiltrosRelatorios(tipoRelatorio, cds, s);
    cds.first();
    MontarDRE(dados, opcoes, tipoRelatorio, s, comporLetras);
    ug::Log(Marca, QStringLiteral("***FIM"));
}

// ---------------------------------------------------------------- stored rows

std::vector<SaldoMes> quSaldos(const SelecaoEmpresas& empresas, int empresa, qint64 conta, const QDate& inicio,
                               const QDate& fim)
{
    // The month's row in the statement's currency: one per month, whatever
    // other currencies the account holds.
    const ug::Filtro condicao =
        empresas.consolidado
            ? empresas.condicao(QStringLiteral("sc"))
            : ug::Filtro{QStringLiteral("sc.pacodigo = :PACODIGO"), {{QStringLiteral("PACODIGO"), empresa}}};
    // The columns follow SaldoMes, where the closing balance comes before the movements, unlike in
    // ValoresSaldo. Consolidated, the argument empresa is not used and 999 stands for the group;
    // otherwise that one company is read, whatever list the selection holds.
    const QString colunas =
        empresas.consolidado
            ? QStringLiteral("999, sc.scperiodo, sc.momoeda, sum(sc.scsaldoanterior), sum(sc.scsaldoatual), "
                             "sum(sc.scvalordebito), sum(sc.scvalorcredito)")
            : QStringLiteral("sc.pacodigo, sc.scperiodo, sc.momoeda, sc.scsaldoanterior, sc.scsaldoatual, "
                             "sc.scvalordebito, sc.scvalorcredito");
    // The join is there for the pctipo test, so a synthetic account yields an empty result. It
    // ties company as well as account, since the same code occurs in several companies. Ordering
    // by column 2 puts the oldest month first.
    const QString sql = QStringLiteral("select ") + colunas +
                        QStringLiteral(" from acbc21sc sc join acbc15pc pc on pc.pacodigo = sc.pacodigo "
                                       "and pc.pccodigo = sc.pccodigo where ") +
                        condicao.sql +
                        QStringLiteral(" and sc.pccodigo = :PCCODIGO and sc.scperiodo between :DT_INI and :DT_FIN "
                                       "and pc.pctipo = 'A' and sc.momoeda = :MOEDA") +
                        (empresas.consolidado ? QStringLiteral(" group by sc.pccodigo, sc.scperiodo, sc.momoeda")
                                              : QString()) +
                        QStringLiteral(" order by 2");
    db::Params valores = condicao.params;
    valores.emplace_back(QStringLiteral("MOEDA"), empresas.moeda);
    valores.emplace_back(QStringLiteral("PCCODIGO"), conta);
    valores.emplace_back(QStringLiteral("DT_INI"), periodo(inicio));
    valores.emplace_back(QStringLiteral("DT_FIN"), periodo(fim));
    Statement s(ug::dmGlobal->Database1, sql);
    ExecutarRastreado(s, QStringLiteral("quSaldos"), valores);
    std::vector<SaldoMes> r;
    // A month without a stored row is absent from the result and not present with zeros, so
    // callers have to match by date and not by position.
    while (s.fetch())
        r.push_back({int(s.value(0).asInt()), s.value(1).asDateTime().date(), s.value(2).asString(),
                     s.value(3).asCurrency(), s.value(4).asCurrency(), s.value(5).asCurrency(),
                     s.value(6).asCurrency()});
    return r;
}

// ---------------------------------------------------------------- for the other statements

std::vector<ContaConsulta> ContasDoPeriodo(const SelecaoEmpresas& empresas, const QString& tipoRelatorio,
                                           const QDate& inicio, const QDate& fim)
{
    const auto quContas = ug::CriarIbQuery();
    RastrearConsulta(*quContas, QStringLiteral("quContas"));
    // The false asks for the ordinary account order and not the DRE one. Dates within one month
    // take the single-month form; a longer span gets its opening from the month of inicio and its
    // closing from the month of fim. The currency is the one held in empresas, so a choice of
    // currency must be made before the call.
    montarContas(*quContas, empresas, tipoRelatorio, false, inicio, fim);
    return lerContas(*quContas);
}


}  // namespace ctb::reports
