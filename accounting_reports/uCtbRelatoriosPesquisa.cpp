// The legacy report window's queries: the accounts with their period totals, the
// entries of the selection, both also over the work table of another currency,
// and the forecasts.
#include "uCtbRelatorios.h"

#include "Abort.h"
#include "Controls.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uDataCtbRegras.h"
#include "uMensagens.h"

#include <QDateTime>

namespace ctb::reports {

namespace {

using db::FieldType;
using frame::FieldSpec;

// Display mask of the debit and credit amounts. It is applied to quPesqCtbMov only; the work
// table's query gets an empty mask in its place.
const char* const Valor = "###,###,##0.00";

// The accounts with the sums of their entries (from `lancamentos`) in the period
// and their month row in the currency.
QString sqlContas(const QString& lancamentos, bool comOrdenacaoDRE)
{
    // The entries are summed per account in a subquery before the join, so each account meets one
    // row of totals. The left joins keep accounts without entries or without a balance row, and
    // coalesce turns their nulls into 0. MOMOEDA is the account's own column, not the :pMoeda
    // asked for, which only picks the balance row. The text ends inside its where clause, so
    // callers append conditions that start with " and ".
    return QStringLiteral(
               "select pc.PCCODIGO, pc.PCDESCRICAO, pc.PCDREEXCLUSIVO, pc.PCLETRA, pc.PCLOCAL, pc.PCNIVEL, "
               "pc.PCORDENACAO, pc.PCPULAPAGINA, pc.PCTIPO, pc.MOMOEDA, coalesce(m.TOTDEB, 0) TOTDEB, "
               "coalesce(m.TOTCRED, 0) TOTCRED, coalesce(sc.SCSALDOANTERIOR, 0) SALDOANT, "
               "coalesce(sc.SCSALDOATUAL, 0) SALDOATU, pc.PCLETRACONTA%1 "
               "from ACBC15PC pc "
               "left join (select lc.PCCODIGO, sum(lc.LCVALORDEBITO) TOTDEB, sum(lc.LCVALORCREDITO) TOTCRED "
               "from %2 lc where lc.PACODIGO = :pEmpresa and lc.LCDATALANCAMENTO between :pDataIni and :pDataFim "
               "group by lc.PCCODIGO) m on m.PCCODIGO = pc.PCCODIGO "
               "left join ACBC21SC sc on sc.PACODIGO = pc.PACODIGO and sc.PCCODIGO = pc.PCCODIGO "
               "and sc.MOMOEDA = :pMoeda and sc.SCPERIODO = :pMes "
               "where pc.PACODIGO = :pEmpresa")
        .arg(comOrdenacaoDRE ? QStringLiteral(", pc.PCORDENACAODRE") : QString(), lancamentos);
}

// The entries (from `lancamentos`) with their account, contra-account and cost centre.
QString sqlLancamentos(const QString& lancamentos, bool completo)
{
    // Ends before any where clause, so each caller must open its own. An entry whose account,
    // contra-account or cost centre is not found still comes out, with nulls in those columns,
    // unless the caller's where tests the joined table. The cost centre is matched by its code
    // alone, without the company.
    return QStringLiteral(
               "select lc.CCCODIGO, lc.HCCODIGO, lc.LCCONTRAPARTIDA, lc.LCCONTRAPARTIDASEQ, lc.LCDOCUMENTO, "
               "lc.LCHISTORICO, lc.LCDATAINCLUSAO, lc.LCDATALANCAMENTO, lc.LCLOTE, lc.LCSEQUENCIA, "
               "lc.LCVALORCREDITO, lc.LCVALORDEBITO, lc.PCCODIGO, pc.PCDESCRICAO, lc.PACODIGO, pc.PCTIPO, "
               "pc.PCSALDO, cp.PCDESCRICAO LCCONTRAPARTIDADESCRICAO, cc.CCDESCRICAO%1 "
               "from %2 lc "
               "left join ACBC15PC pc on pc.PACODIGO = lc.PACODIGO and pc.PCCODIGO = lc.PCCODIGO "
               "left join ACBC15PC cp on cp.PACODIGO = lc.PACODIGO and cp.PCCODIGO = lc.LCCONTRAPARTIDA "
               "left join AUGC19CC cc on cc.CCCODIGO = lc.CCCODIGO")
        .arg(completo ? QStringLiteral(", pc.PCORDENACAO, pc.PCLETRA, pc.PCLETRACONTA, pc.PCDREEXCLUSIVO")
                      : QString(),
             lancamentos);
}

// Declares the result fields of sqlContas. The list must follow that select, and the flag must be
// the one given to sqlContas for the same query: DeclararConsultas and AbrirContas both tie true
// to quPesqCtbContas.
void declararContas(db::Query& q, bool comOrdenacaoDRE)
{
    frame::declare(q, {{"PCCODIGO", FieldType::Integer},
                       {"PCDESCRICAO", FieldType::String, 60},
                       {"PCDREEXCLUSIVO", FieldType::String, 1},
                       {"PCLETRA", FieldType::String, 20},
                       {"PCLOCAL", FieldType::String, 2},
                       {"PCNIVEL", FieldType::String, 1},
                       {"PCORDENACAO", FieldType::String, 20},
                       {"PCPULAPAGINA", FieldType::String, 1},
                       {"PCTIPO", FieldType::String, 1},
                       {"MOMOEDA", FieldType::String, 2},
                       {"TOTDEB", FieldType::Numeric, 18, 4},
                       {"TOTCRED", FieldType::Numeric, 18, 4},
                       {"SALDOANT", FieldType::Numeric, 18, 4},
                       {"SALDOATU", FieldType::Numeric, 18, 4},
                       {"PCLETRACONTA", FieldType::String, 1}});
    // PCORDENACAODRE is selected only when the accounts are read with the own currency, so the
    // other query must not declare it.
    if (comOrdenacaoDRE)
        frame::declare(q, {{"PCORDENACAODRE", FieldType::String, 10}});
    frame::traceOpen(q);
}

// Declares the result fields of sqlLancamentos, with the same flag as the select. A complete query
// has four more account columns and display masks; the other has the plain fields.
void declararLancamentos(db::Query& q, bool completo)
{
    const char* f = completo ? Valor : "";
    // Gives the mask back for the complete query and an empty one for the other, so a single field
    // list serves both.
    auto formato = [completo](const char* x) { return completo ? x : ""; };
    frame::declare(q, {{"CCCODIGO", FieldType::Integer, 0, 0, "", formato("00000000")},
                       {"HCCODIGO", FieldType::Integer, 0, 0, "", formato("000")},
                       {"LCCONTRAPARTIDA", FieldType::Integer, 0, 0, "", formato("0000000")},
                       {"LCCONTRAPARTIDASEQ", FieldType::Integer},
                       {"LCDOCUMENTO", FieldType::String, 8},
                       {"LCHISTORICO", FieldType::String, 400},
                       {"LCDATAINCLUSAO", FieldType::Date},
                       {"LCDATALANCAMENTO", FieldType::Date},
                       {"LCLOTE", FieldType::Integer, 0, 0, "", formato("00000000")},
                       {"LCSEQUENCIA", FieldType::Integer},
                       {"LCVALORCREDITO", FieldType::Numeric, 18, 4, "", f},
                       {"LCVALORDEBITO", FieldType::Numeric, 18, 4, "", f},
                       {"PCCODIGO", FieldType::Integer, 0, 0, "", formato("0000000")},
                       {"PCDESCRICAO", FieldType::String, 60},
                       {"PACODIGO", FieldType::SmallInt},
                       {"PCTIPO", FieldType::String, 1},
                       {"PCSALDO", FieldType::String, 1},
                       {"LCCONTRAPARTIDADESCRICAO", FieldType::String, 60},
                       {"CCDESCRICAO", FieldType::String, 50}});
    // These four columns stand in the select only when sqlLancamentos is called with completo
    // true.
    if (completo)
        frame::declare(q, {{"PCORDENACAO", FieldType::String, 20},
                           {"PCLETRA", FieldType::String, 20},
                           {"PCLETRACONTA", FieldType::String, 1},
                           {"PCDREEXCLUSIVO", FieldType::String, 1}});
    frame::traceOpen(q);
}

// A range condition of the base module, its values bound.
void acrescentar(QString& sql, db::Params& valores, const ug::Filtro& f)
{
    // The condition's text and its values must travel together: a placeholder added without its
    // value would reach abrir with nothing to bind.
    sql += f.sql;
    valores.insert(valores.end(), f.params.begin(), f.params.end());
}

// Runs a statement on one of the window's queries, replacing whatever it held. Values are bound by
// name, so their order in the list does not matter, but every placeholder in the text needs an
// entry.
void abrir(db::Query& q, const QString& sql, const db::Params& valores)
{
    // The old result is closed before the text changes, and the values are set after it, since the
    // parameters belong to the new statement.
    q.close();
    q.setSql(sql);
    for (const auto& [nome, valor] : valores)
        q.setParam(nome, valor);
    q.open();
}

}  // namespace

// Sets up the fields of the five queries, apart from opening them. Each flag here has to agree
// with the one used when the query's SQL is built: true for the queries over ACBM19LC, false for
// those over ACBM19TM.
void TfmCtbRelatorios::DeclararConsultas()
{
    declararContas(quPesqCtbContas, true);
    declararContas(quPesqCtbContasMoeda, false);
    declararLancamentos(quPesqCtbMov, true);
    declararLancamentos(quPesqCtbMovMoeda, false);
    frame::declare(quPesqCtbPrev, {{"CCCODIGO", FieldType::Integer},
                                   {"MOMOEDA", FieldType::String, 2},
                                   {"PCCODIGO", FieldType::Integer},
                                   {"FCPERIODO", FieldType::String, 6},
                                   {"FCVALOR", FieldType::Numeric, 18, 4},
                                   {"CCDESCRICAO", FieldType::String, 50},
                                   {"PCDESCRICAO", FieldType::String, 60}});
    frame::traceOpen(quPesqCtbPrev);
}

// Gives the date of an edit that must be filled. Callers may use the result without testing it,
// because an edit that holds no date ends in a message and an Abort.
QDate TfmCtbRelatorios::DataObrigatoria(ui::DateEdit* e) const
{
    if (e->isBlank())
        ug::MostraAviso(QStringLiteral("Informe o período dos lançamentos."), true);
    // Tested before the dereference below, which needs a date to be present.
    if (!e->hasDate()) {
        ug::MostraErro(QStringLiteral("Data informada inválida."));
        throw Abort();
    }
    return *e->date();
}

// Builds the window's classification range over the given column. The values go into the caller's
// list, so the returned text must be added to the statement opened with that same list.
QString TfmCtbRelatorios::FiltroOrdenacao(db::Params& valores, const QString& coluna)
{
    QString sql;
    acrescentar(sql, valores,
                ug::AdicionaFiltro(coluna, edOrdIni->text(), edOrdFim->text(), FieldType::String, QStringLiteral("F")));
    return sql;
}

// Collects the window's filters as text that continues a where clause, with the values to bind.
// The argument is the alias of the entries, not a table name, and the statement must also have the
// chart of accounts as pc. With comCodigos the account range, the code list and the DRE exclusion
// join in; the other ranges apply either way.
TfmCtbRelatorios::Condicoes TfmCtbRelatorios::CondicoesSelecao(const QString& lancamentos, bool comCodigos)
{
    Condicoes c;
    // A date edit holds a date, or nothing; anything else stops the search.
    auto textoData = [](ui::DateEdit* e) -> QString {
        if (e->isBlank())
            return {};
        if (!e->hasDate()) {
            ug::MostraErro(QStringLiteral("Data informada inválida."));
            throw Abort();
        }
        // The range builder takes its bounds as text for every field type, so the date is written
        // out as day, month and year.
        return ptbr::formatDate(*e->date(), QStringLiteral("dd/mm/yyyy"));
    };
    const QString lc = lancamentos;
    // Adds one range to both halves of the result, text and values, through the reference to c.
    auto faixa = [&](const QString& coluna, const QString& a, const QString& b, FieldType tipo) {
        acrescentar(c.sql, c.valores, ug::AdicionaFiltro(coluna, a, b, tipo, QStringLiteral("F")));
    };
    if (comCodigos) {
        faixa(lc + QStringLiteral(".PCCODIGO"), edCodRedInicio->text(), edCodRedFim->text(), FieldType::Integer);
        faixa(lc + QStringLiteral(".LCDATAINCLUSAO"), textoData(mdDataIInicio), textoData(mdDataIFinal),
              FieldType::Date);
        // The null test is needed because in SQL a null LCID compared with 'E' is neither true nor
        // false, and those entries would drop out.
        if (ckOcultarTransfDRE->isChecked())
            c.sql += QStringLiteral(" and (%1.LCID is null or %1.LCID <> 'E')").arg(lc);
        // The code list: whole numbers and commas only, each bound.
        const QString lista = edCodRedAleatorio->text().trimmed();
        if (!lista.isEmpty()) {
            QStringList marcas;
            // Empty parts are skipped, so "1, 2,,3" gives 1, 2 and 3, bound as pLista0, pLista1
            // and pLista2. A part of blanks alone, as in "1, ,2", is not skipped: it fails the
            // conversion and brings the warning.
            for (const QString& parte : lista.split(u',', Qt::SkipEmptyParts)) {
                bool ok = false;
                const qint64 codigo = parte.trimmed().toLongLong(&ok);
                if (!ok)
                    ug::MostraAviso(QStringLiteral("Informe os códigos reduzidos separados por vírgula (Ex.: 1, 2)."),
                                    true);
                // The size is read before the marker is added, so the numbering starts at 0 and no
                // name repeats.
                const QString nome = QStringLiteral("pLista%1").arg(marcas.size());
                marcas << u':' + nome;
                c.valores.emplace_back(nome, codigo);
            }
            // A list of commas alone leaves no markers; the condition is then left out, as "in ()"
            // is not valid SQL.
            if (!marcas.isEmpty())
                c.sql += QStringLiteral(" and %1.PCCODIGO in (%2)").arg(lc, marcas.join(QStringLiteral(", ")));
        }
    }
    c.sql += FiltroOrdenacao(c.valores, QStringLiteral("pc.PCORDENACAO"));
    faixa(lc + QStringLiteral(".LCLOTE"), edLoteI->text(), edLoteF->text(), FieldType::Integer);
    faixa(lc + QStringLiteral(".CCCODIGO"), edCCustoI->text(), edCCustoF->text(), FieldType::Integer);
    faixa(lc + QStringLiteral(".LCDATALANCAMENTO"), textoData(mdDataLInicio), textoData(mdDataLFinal), FieldType::Date);
    // With comCodigos this range was already added above, so either way it enters once.
    if (!comCodigos)
        faixa(lc + QStringLiteral(".LCDATAINCLUSAO"), textoData(mdDataIInicio), textoData(mdDataIFinal),
              FieldType::Date);
    return c;
}

// Opens quPesqCtbMov with the entries of the selection. Only blank dates are tested here; text
// that is no date is stopped in CondicoesSelecao.
void TfmCtbRelatorios::Pesquisar()
{
    if (mdDataLInicio->isBlank() || mdDataLFinal->isBlank())
        ug::MostraAviso(QStringLiteral("Informe o período dos lançamentos."), true);
    // Indexed by the position in cbOrdem. The last three positions add no order, so the rows come
    // as the database gives them.
    static const char* const ordens[] = {
        " order by lc.PCCODIGO, lc.LCDATALANCAMENTO, lc.LCSEQUENCIA",
        " order by pc.PCORDENACAO, lc.PCCODIGO, lc.LCDATALANCAMENTO, lc.LCSEQUENCIA",
        " order by lc.LCDATALANCAMENTO, pc.PCDESCRICAO, lc.LCSEQUENCIA",
        " order by lc.LCVALORDEBITO, lc.LCVALORCREDITO",
        "", "", ""};
    Condicoes c = CondicoesSelecao(QStringLiteral("lc"), true);
    // The constant condition lets everything after it begin with " and ", even when the company
    // condition is left out.
    QString sql = sqlLancamentos(QStringLiteral("ACBM19LC"), true) + QStringLiteral(" where 1 = 1");
    // A consolidated search reads the entries of every company. The value is added only together
    // with its placeholder.
    if (!ckConsolidacao->isChecked()) {
        sql += QStringLiteral(" and lc.PACODIGO = :pEmpresa");
        c.valores.emplace_back(QStringLiteral("pEmpresa"), ug::dmGlobal->iEmpresaAtiva);
    }
    const int ordem = cbOrdem->itemIndex();
    // The order must come last, after all conditions. An index outside the seven, such as -1 with
    // nothing selected, gives no order.
    sql += c.sql + QString::fromLatin1(ordem >= 0 && ordem < 7 ? ordens[ordem] : "");
    abrir(quPesqCtbMov, sql, c.valores);
}

// Opens quPesqCtbMovMoeda over ACBM19TM as it stands; the table is not filled here, so its rows
// must have been inserted before.
void TfmCtbRelatorios::PesquisaLancamentosMoeda()
{
    // Called for their checks alone; the dates are read again when the conditions are built.
    DataObrigatoria(mdDataLInicio);
    DataObrigatoria(mdDataLFinal);
    // Not the same list as in Pesquisar: position 0 sorts by account description here and by
    // account code there.
    static const char* const ordens[] = {
        " order by pc.PCDESCRICAO",
        " order by pc.PCORDENACAO, lc.PCCODIGO, lc.LCSEQUENCIA",
        " order by lc.LCDATALANCAMENTO",
        " order by lc.LCVALORCREDITO, lc.LCVALORDEBITO",
        " order by lc.PCCODIGO, lc.LCDATALANCAMENTO, lc.LCSEQUENCIA",
        " order by pc.PCORDENACAO, lc.LCDATALANCAMENTO",
        " order by pc.PCORDENACAO, lc.PCCODIGO"};
    Condicoes c = CondicoesSelecao(QStringLiteral("lc"), false);
    c.valores.emplace_back(QStringLiteral("pEmpresa"), ug::dmGlobal->iEmpresaAtiva);
    const int ordem = cbOrdem->itemIndex();
    // The company is tested on the joined account, so an entry whose account is not in the chart
    // is dropped in spite of the left join. The join ties both companies, which limits the entries
    // too.
    const QString sql = sqlLancamentos(QStringLiteral("ACBM19TM"), false) +
                        QStringLiteral(" where pc.PACODIGO = :pEmpresa") + c.sql +
                        QString::fromLatin1(ordem >= 0 && ordem < 7 ? ordens[ordem] : "");
    abrir(quPesqCtbMovMoeda, sql, c.valores);
}

// Opens the accounts with their totals for the period. Currency "00" reads ACBM19LC into
// quPesqCtbContas; any other reads ACBM19TM into quPesqCtbContasMoeda, which must be filled
// beforehand.
void TfmCtbRelatorios::AbrirContas(const QDate& inicio, const QDate& fim, const QString& moeda)
{
    const bool propria = moeda == u"00";
    // The balance row is looked up by the first day of the start date's month at midnight: a start
    // on 15 March looks for 1 March, 00:00. A period over several months thus sums all its entries
    // but shows the balances of its first month.
    db::Params valores{{QStringLiteral("pEmpresa"), ug::dmGlobal->iEmpresaAtiva},
                       {QStringLiteral("pDataIni"), inicio},
                       {QStringLiteral("pDataFim"), fim},
                       {QStringLiteral("pMoeda"), moeda},
                       {QStringLiteral("pMes"), QDateTime(QDate(inicio.year(), inicio.month(), 1), QTime(0, 0))}};
    QString ordenacao;
    // Abort is caught first and passed on, so a stop already made is not turned into the message
    // about the classification.
    try {
        ordenacao = FiltroOrdenacao(valores, QStringLiteral("pc.PCORDENACAO"));
    } catch (const Abort&) {
        throw;
    } catch (const std::exception&) {
        ug::MostraAviso(QStringLiteral("Ordenação Inválida."), true);
    }
    // Table, extra column and target query all follow the same flag; changing one alone would
    // break the match with the declared fields.
    const QString sql = sqlContas(propria ? QStringLiteral("ACBM19LC") : QStringLiteral("ACBM19TM"), propria) +
                        ordenacao + QStringLiteral(" order by pc.PCCODIGO");
    abrir(propria ? quPesqCtbContas : quPesqCtbContasMoeda, sql, valores);
}

void TfmCtbRelatorios::PesquisaContasMoeda()
{
    // The currency is trimmed because AbrirContas compares it exactly with "00".
    AbrirContas(DataObrigatoria(mdDataLInicio), DataObrigatoria(mdDataLFinal), edMoeda->text().trimmed());
}

// Opens the forecasts of the active company in the window's currency. No period condition is set,
// so every FCPERIODO comes back, in order within account and cost centre, and the reader of the
// query has to pick its months.
void TfmCtbRelatorios::AbrirPrevisoes()
{
    db::Params valores{{QStringLiteral("pEmpresa"), ug::dmGlobal->iEmpresaAtiva},
                       {QStringLiteral("pMoeda"), edMoeda->text().trimmed()}};
    QString sql = QStringLiteral(
        "select fc.CCCODIGO, fc.MOMOEDA, fc.PCCODIGO, fc.FCPERIODO, fc.FCVALOR, cc.CCDESCRICAO, pc.PCDESCRICAO "
        "from ACBC22FC fc "
        "left join ACBC15PC pc on pc.PACODIGO = fc.PACODIGO and pc.PCCODIGO = fc.PCCODIGO "
        "left join AUGC19CC cc on cc.CCCODIGO = fc.CCCODIGO "
        "where fc.MOMOEDA = :pMoeda and fc.PACODIGO = :pEmpresa");
    // Of the window's ranges, only the cost centre's applies to forecasts.
    acrescentar(sql, valores,
                ug::AdicionaFiltro(QStringLiteral("fc.CCCODIGO"), edCCustoI->text(), edCCustoF->text(),
                                   FieldType::Integer, QStringLiteral("F")));
    abrir(quPesqCtbPrev, sql + QStringLiteral(" order by fc.PCCODIGO, fc.CCCODIGO, fc.FCPERIODO"), valores);
}

}  // namespace ctb::reports
