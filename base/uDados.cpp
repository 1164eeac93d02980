/*
 * Builds and runs small SQL statements on the shared connection: single values, counts, free
 * codes, deletes, updates, and filters merged into a query. The reads meet in readColumn, and
 * counts and code searches reach it through CarregaNumeroInteiro. Filters take two steps:
 * AdicionaFiltro turns typed text into a condition with its own parameter names, then AlocaFiltro
 * places it in the statement where findClauses points. The unfiltered text waits in the query's
 * baseSql until LimpaFiltro puts it back. DeletaRegistrosCommit and ExecutaSQL commit the shared
 * transaction themselves; DeletaRegistros and UpdateCampoValor leave that to the caller.
 */
#include "uDados.h"

#include "DataSet.h"
#include "DbError.h"
#include "PtBr.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uLancamento.h"
#include "uMensagens.h"

#include <QComboBox>
#include <QRegularExpression>
#include <algorithm>
#include <atomic>

namespace ug {

using namespace ctb::db;

// Hands back the reference it was given, so the result lives no longer than the argument. Quoted
// names, and names starting with a digit or an underscore, are refused.
const QString& NomeSql(const QString& identifier)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*(\\.[A-Za-z][A-Za-z0-9_$]*)?$"));
    if (!re.match(identifier).hasMatch())
        throw UsageError("not a table or column name: " + identifier.toStdString());
    return identifier;
}

namespace {

// The rows of a read. A value longer than the column it is compared with can match
// no row: the engine refuses such a parameter, and the read finds nothing.
std::vector<Value> readColumn(const QString& expression, const QString& table, const QString& condition,
                              const Params& params, bool all)
{
    std::vector<Value> out;
    // One arg call fills all three places at once, so a "%1" inside the condition's own text stays
    // as written; chained calls would replace it.
    Statement s(dmGlobal->Database1, QStringLiteral("select %1 from %2 %3").arg(expression, NomeSql(table), condition));
    s.setParams(params);
    try {
        s.execute();
        while (s.fetch()) {
            out.push_back(s.value(0));
            if (!all)
                break;
        }
    } catch (const StringTruncation&) {
        // Rows already read are dropped too, so a list is never returned in part. Other database
        // errors go on to the caller.
        out.clear();
    }
    s.close();
    return out;
}

// No row and a null column look the same to callers: both come back as a null Value.
Value firstValue(const QString& expression, const QString& table, const QString& condition, const Params& params)
{
    auto rows = readColumn(expression, table, condition, params, false);
    return rows.empty() ? Value() : rows.front();
}

}  // namespace

namespace {
// A value as the helpers hand it back: numbers and dates in pt-BR.
QString textOf(const Value& v)
{
    // Only these kinds are formatted; the rest, such as text codes, come back through asString
    // without number formatting.
    if (v.kind() == Value::Kind::Scaled || v.kind() == Value::Kind::Double)
        return ctb::ptbr::formatNumber(v.asScaled(), QString());
    if (v.kind() == Value::Kind::Date)
        return ctb::ptbr::formatDate(v.asDate(), QStringLiteral("dd/mm/yyyy"));
    return v.asString();
}
}  // namespace

QString CarregaDado(const QString& expression, const QString& table, const QString& condition, const Params& params)
{
    return textOf(firstValue(expression, table, condition, params));
}

ctb::Scaled CarregaNumero(const QString& expression, const QString& table, const QString& condition,
                          const Params& params)
{
    const Value v = firstValue(expression, table, condition, params);
    return v.isNull() ? ctb::Scaled() : v.asScaled();
}

qint64 CarregaNumeroInteiro(const QString& expression, const QString& table, const QString& condition,
                            const Params& params)
{
    // max() and min() over no rows give null, which becomes 0 here; MaximoDado and
    // CodigoCadastralDisponivel rely on that.
    const Value v = firstValue(expression, table, condition, params);
    return v.isNull() ? 0 : v.asInt();
}

QString CarregaVariosDados(const QString& expression, const QString& table, const QString& condition,
                           const QString& separator, const Params& params)
{
    QStringList out;
    // An empty value still takes its place, leaving two separators side by side.
    for (const Value& v : readColumn(expression, table, condition, params, true))
        out << textOf(v);
    return out.join(separator);
}

qint64 MaximoDado(const QString& column, const QString& table, const QString& condition, const Params& params)
{
    return CarregaNumeroInteiro(QStringLiteral("max(%1)").arg(NomeSql(column)), table, condition, params);
}

int ContadorDados(const QString& column, const QString& table, const Value& value, const QString& extraCondition,
                  const Params& params)
{
    Params all = params;
    // No condition at all over a whole table: "1 = 1" would be tested on every row.
    QString where = extraCondition.trimmed().isEmpty() ? QString() : QStringLiteral("where 1 = 1");
    // The column test replaces "1 = 1"; either way the extra condition's leading "and" has
    // something to follow. Without a column, `value` is ignored. The caller's params must not use
    // the name pContadorValor.
    if (!column.isEmpty()) {
        where = QStringLiteral("where %1 = :pContadorValor").arg(NomeSql(column));
        all.emplace_back(QStringLiteral("pContadorValor"), value);
    }
    return int(CarregaNumeroInteiro(QStringLiteral("count(*)"), table, where + u' ' + extraCondition, all));
}

namespace {

// A text column keeps codes as digits ("0000012", typed numbers of other systems
// beside them): true for CHAR and VARCHAR.
bool colunaTexto(const QString& table, const QString& column)
{
    Statement s(dmGlobal->Database1,
                QStringLiteral("select f.RDB$FIELD_TYPE from RDB$RELATION_FIELDS rf join RDB$FIELDS f "
                               "on f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                               "where rf.RDB$RELATION_NAME = :t and rf.RDB$FIELD_NAME = :c"));
    // Firebird stores unquoted names in upper case in its system tables, so both names are raised
    // before comparing.
    s.setParams({{QStringLiteral("t"), table.toUpper()}, {QStringLiteral("c"), column.toUpper()}});
    s.execute();
    // An unknown column gives 0 and counts as not text, which sends the caller to the numeric
    // search.
    const qint64 tipo = s.fetch() ? s.value(0).asInt() : 0;
    return tipo == 14 || tipo == 37;
}

// The lowest positive code, or the one after the highest, among the digit-only
// values of a text column: read in order, since a cast in a condition would stop
// at the first row that holds other text.
qint64 codigoLivreTexto(const QString& col, const QString& tab, const QString& andCond, const Params& params,
                        bool aposMaior)
{
    // At most 18 digits fit a bigint with room for the + 1 below; longer values are left out. The
    // order is that of the cast number, not of the text, and the walk below depends on it.
    Statement s(dmGlobal->Database1,
                QStringLiteral("select distinct cast(%1 as bigint) from %2 where %1 similar to '[0-9]{1,18}'%3 "
                               "order by 1")
                    .arg(col, tab, andCond));
    s.setParams(params);
    s.execute();
    qint64 code = 1;
    // With 1, 2 and 4 used, code goes 1, 2, 3 and stops at 4, giving 3; with aposMaior the same
    // rows give 5. A used 0 is below code and changes nothing.
    while (s.fetch()) {
        const qint64 usado = s.value(0).asInt();
        if (aposMaior)
            code = std::max(code, usado + 1);
        else if (usado == code)
            ++code;
        else if (usado > code)
            break;
    }
    return code;
}

}  // namespace

QString CodigoCadastralDisponivel(const QString& column, const QString& table, const QString& mask, qint64 highest,
                                  const QString& condition, const Params& params, bool aposMaior)
{
    const QString col = NomeSql(column);
    const QString tab = NomeSql(table);
    // Codes are kept within a 32-bit integer, and a limit below 1 leaves no code to give.
    highest = std::min<qint64>(highest, 2147483647);
    if (highest < 1)
        return {};
    // The condition is the caller's "where ..."; it applies to both scopes, its
    // unqualified names reading the innermost table.
    QString cond = condition.trimmed();
    // The keyword goes so that the rest can be joined with "and"; the parentheses added next keep
    // an "or" in it from widening the search.
    if (cond.startsWith(QStringLiteral("where"), Qt::CaseInsensitive))
        cond = cond.mid(5).trimmed();
    const QString andCond = cond.isEmpty() ? QString() : QStringLiteral(" and (%1)").arg(cond);
    Params all = params;
    // Only the gap query below names pCodigoMaximo, so the other branches pass the caller's params
    // without it.
    all.emplace_back(QStringLiteral("pCodigoMaximo"), highest);
    qint64 code = 0;
    if (colunaTexto(tab, col)) {
        code = codigoLivreTexto(col, tab, andCond, params, aposMaior);
    } else if (aposMaior) {
        code = MaximoDado(col, tab, andCond.isEmpty() ? QString() : QStringLiteral("where 1 = 1") + andCond, params)
               + 1;
        // A highest code below 0, say -5, would give -4; codes start at 1.
        code = std::max<qint64>(code, 1);
    } else if (CarregaNumeroInteiro(QStringLiteral("count(*)"), tab,
                                    QStringLiteral("where %1 = 1").arg(col) + andCond, params)
               == 0) {
        // Code 1 needs its own test, because the gap query only looks at successors of used codes
        // and would never offer it.
        code = 1;
    } else {
        // A gap sits right after a used code whose successor is not used.
        code = CarregaNumeroInteiro(
            QStringLiteral("min(%1 + 1)").arg(col), tab,
            QStringLiteral("where %1 >= 1 and %1 < :pCodigoMaximo%2 and not exists "
                           "(select 1 from %3 u where u.%1 = %3.%1 + 1%2)")
                .arg(col, andCond, tab),
            all);
    }
    // Catches the 0 of a full range as well as a code past the limit from the branches that do not
    // test it in SQL.
    if (code < 1 || code > highest)
        return {};
    // Only the mask's length matters: 12 with "00000" gives "00012". A code longer than the mask
    // is not cut.
    return mask.isEmpty() ? QString::number(code) : QStringLiteral("%1").arg(code, int(mask.size()), 10, QChar(u'0'));
}

int TotalRegistros(const QString& table) { return int(CarregaNumeroInteiro(QStringLiteral("count(*)"), table)); }

void DeletaRegistros(const QString& table, const QString& condition, const Params& params)
{
    // An empty condition deletes every row of the table.
    dmGlobal->Database1.execute(QStringLiteral("delete from %1 %2").arg(NomeSql(table), condition), params);
}

void UpdateCampoValor(const QString& table, const QString& column, const Value& value, const QString& condition,
                      const Params& params)
{
    // The value is bound as pValorCampo, a name the caller's params must not use. An empty
    // condition updates every row.
    Params all = params;
    all.emplace_back(QStringLiteral("pValorCampo"), value);
    dmGlobal->Database1.execute(
        QStringLiteral("update %1 set %2 = :pValorCampo %3").arg(NomeSql(table), NomeSql(column), condition), all);
}

void DeletaRegistrosCommit(const QStringList& tables, const QString& condition, const Params& params)
{
    Transaction& tx = dmGlobal->IBTransaction1();
    {
        // The same condition and params serve each table, so all of them must have the columns it
        // names. The inner block ends the unit before the transaction is commit-retained.
        UnitOfWork unit(tx);
        for (const QString& table : tables)
            dmGlobal->Database1.execute(QStringLiteral("delete from %1 %2").arg(NomeSql(table), condition), params);
        unit.commit();
    }
    // Also makes durable whatever the caller had still pending on the shared transaction.
    tx.commitRetaining();
}

bool ExecutaSQL(const QString& sql, const Params& params)
{
    try {
        dmGlobal->Database1.execute(sql, params);
    } catch (const DbError& e) {
        // A single statement undoes itself; what the caller wrote before stays.
        TratarExcecaoBanco(QStringLiteral("TavoUg70.ExecutaSQL"), e, sql);
        return false;
    }
    // Reached only on success, and it commits the caller's earlier pending writes along with this
    // statement. After a failure those writes remain pending.
    dmGlobal->IBTransaction1().commitRetaining();
    return true;
}

QString RegistroAnteriorProximo(const QString& table, const QString& keyColumn, const QString& op,
                                const QString& orderColumn, const Value& current, const QString& condition,
                                const Params& params)
{
    // The operator is written into the statement text, not bound, so only these two are let
    // through.
    if (op != u"<" && op != u">")
        throw UsageError("RegistroAnteriorProximo: operator must be < or >, not " + op.toStdString());
    // The strict comparison leaves out the current row, and the sort direction puts the nearest
    // one first. With 1, 3 and 7 stored and 3 current, ">" sorts upward and finds 7, "<" sorts
    // downward and finds 1.
    QString where = QStringLiteral("where %1 %2 :pRegistroAtual").arg(NomeSql(orderColumn), op);
    if (!condition.trimmed().isEmpty())
        where += QStringLiteral(" and (") + condition + u')';
    where += QStringLiteral(" order by %1 %2").arg(orderColumn, op == u">" ? QStringLiteral("asc") : QStringLiteral("desc"));
    Params all = params;
    all.emplace_back(QStringLiteral("pRegistroAtual"), current);
    const QString key = CarregaDado(QStringLiteral("first 1 ") + NomeSql(keyColumn), table, where, all);
    return key.isEmpty() ? QStringLiteral("0") : key;
}

std::unique_ptr<Query> CriarIbQuery() { return std::make_unique<Query>(dmGlobal->Database1); }

void VerificaChavePrimaria(const QString& column, const QString& table, const Value& value)
{
    // Meant for inserts only: a row already stored would find its own key here and be stopped.
    if (ContadorDados(column, table, value) > 0)
        MostraAviso(QStringLiteral("Já existe um registro com o código %1.").arg(value.asString()), true);
}

void CarregaCamposTabela(const DataSet& dataSet, QComboBox& combo)
{
    combo.clear();
    for (const Field* f : dataSet.fields())
        combo.addItem(f->fieldName());
}

namespace {

// Ties a column to the function that gives its display text. AbreEstruturaTabela matches the table
// without regard to case and skips a rule whose field the query lacks.
struct RegraExibicao {
    const char* table;
    const char* field;
    Field::GetTextEvent getText;
};

void textoGravado(Field& f, QString& text, bool) { text = f.asString(); }

// "S" and "N" in words; any other code as stored.
void simNao(Field& f, QString& text, bool)
{
    text = RetornaSituacaoEquivalente(f.asString(), QStringLiteral("SIMNAO"));
    if (text.isEmpty())
        text = f.asString();
}

// The codes whose texts are not settled show as stored.
const RegraExibicao regrasExibicao[] = {
    {"AFVT0101", "TP_FATURAMENTO", &textoGravado},
    {"AFVC0901", "TIPO_OP", &textoGravado},
    {"AFVC0901", "ASSUME_ICMS_SN", &simNao},
    {"ACXC9001", "TIPO_CONTA", &textoGravado},
    {"ACXC9001", "CONTRA_PARTIDA", &textoGravado},
    {"ACXC9001", "CONTA_DE_BANCO", &simNao},
};

}  // namespace

std::unique_ptr<Query> AbreEstruturaTabela(const QString& table)
{
    auto q = std::make_unique<Query>(dmGlobal->Database1, table);
    // "first 0": a condition that is never true would still read every row.
    q->setSql(QStringLiteral("select first 0 * from %1").arg(NomeSql(table)));
    q->open();
    for (const auto& r : regrasExibicao)
        if (table.compare(QLatin1String(r.table), Qt::CaseInsensitive) == 0)
            if (Field* f = q->findField(QString::fromLatin1(r.field)))
                f->onGetText = r.getText;
    return q;
}

QString GetSQLtextComParametros(const Query& query, bool) { return query.sqlWithParams(); }

// The date must be valid: QDate gives an empty text for an invalid one, leaving just the quotes.
QString DateToSQL(const QDate& date) { return u'\'' + date.toString(QStringLiteral("yyyy-MM-dd")) + u'\''; }

QString DateTimeIniToSQL(const QDate& date)
{
    return u'\'' + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00'");
}

QString DateTimeFimToSQL(const QDate& date)
{
    // Firebird timestamps go down to a ten-thousandth of a second, so this is the last one of the
    // day.
    return u'\'' + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59.9999'");
}

// ---------------------------------------------------------------- filters

namespace {

QString nextParamName()
{
    // One counter for the whole program, so several filters merged into the same query never share
    // a parameter name.
    static std::atomic<unsigned> counter{0};
    return QStringLiteral("pFiltro%1").arg(++counter);
}

// Does not return, which is why typed can read its parsed values right after the checks.
[[noreturn]] void invalid(const QString& text)
{
    throw DataSetError(QStringLiteral("Valor inválido no filtro: '%1'.").arg(text));
}

// The typed text as a value of the type; an empty Value when it asks for no condition.
Value typed(const QString& text, FieldType type, bool endOfDay)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    switch (type) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        auto v = ctb::ptbr::parseNumber(t);
        // A fraction is refused rather than rounded: "3,5" cut to 3 differs from the input, while
        // "3,0" passes.
        if (!v || v->rescaled(0, ctb::RoundMode::TowardZero) != *v)
            invalid(t);
        // Zero becomes an empty Value, so it asks for no condition, like a blank field.
        return v->isZero() ? Value() : Value(qint64(v->rescaled(0).units()));
    }
    case FieldType::Numeric:
    case FieldType::Float: {
        auto v = ctb::ptbr::parseNumber(t);
        if (!v)
            invalid(t);
        return v->isZero() ? Value() : Value(*v);
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        auto d = ctb::ptbr::parseDate(t);
        if (!d)
            invalid(t);
        if (type == FieldType::Date)
            return *d;
        // The upper end of a range takes the day's last millisecond, so rows from any hour up to
        // then pass the "<=" test.
        return QDateTime(*d, endOfDay ? QTime(23, 59, 59, 999) : QTime(0, 0));
    }
    case FieldType::Time: {
        auto h = ctb::ptbr::parseTime(t);
        if (!h)
            invalid(t);
        return *h;
    }
    default:
        return t;
    }
}

bool isText(FieldType t) { return t == FieldType::String || t == FieldType::Memo; }

// A text goes in as long as it is: the engine would take the compared column's
// size, and a longer value (a pattern's "%" count) would fail instead of
// comparing. Past the longest varchar it goes as a text blob.
QString textParameter(const QString& name, const QString& text)
{
    // At up to 4 bytes each, 8191 characters take 32764 bytes, just inside Firebird's varchar
    // limit. QString::size counts UTF-16 units, never fewer than the characters, so the declared
    // size is large enough.
    constexpr qsizetype longestVarchar = 8191;  // UTF8 characters
    if (text.size() > longestVarchar)
        return QStringLiteral("cast(:%1 as blob sub_type text)").arg(name);
    // A varchar needs a length of at least 1, even for an empty text.
    return QStringLiteral("cast(:%1 as varchar(%2))").arg(name).arg(std::max<qsizetype>(1, text.size()));
}

}  // namespace

Filtro AdicionaFiltro(const QString& column, const QString& value1, const QString& value2, FieldType type,
                      const QString& mode)
{
    Filtro f;
    const Value a = typed(value1, type, false);
    const QString m = mode.trimmed().toUpper();
    // Each call adds one parameter and returns its placeholder. It is called only where a
    // condition is written, so no parameter is left without a place in the text.
    auto bind = [&](const Value& v) {
        const QString p = nextParamName();
        f.params.emplace_back(p, v);
        return isText(type) ? textParameter(p, v.asString()) : u':' + p;
    };
    if (m == u"F") {
        // The second value is parsed only in this mode; elsewhere even an unreadable one is
        // ignored. Integer "10" with an empty end gives " and COL >= :pFiltro1", the number
        // varying; two empty ends give an empty Filtro.
        const Value b = typed(value2, type, true);
        QStringList parts;
        if (!a.isNull())
            parts << QStringLiteral("%1 >= %2").arg(column, bind(a));
        if (!b.isNull())
            parts << QStringLiteral("%1 <= %2").arg(column, bind(b));
        if (!parts.isEmpty())
            f.sql = QStringLiteral(" and ") + parts.join(QStringLiteral(" and "));
        return f;
    }
    if (a.isNull())
        return f;
    // Tested before mode "C", so a text with "%" is a pattern there too. Modes other than "F" and
    // "C" end in plain equality.
    if (isText(type) && a.asString().contains(u'%'))
        f.sql = QStringLiteral(" and upper(%1) like upper(%2)").arg(column, bind(a));
    else if (isText(type) && m == u"C")
        f.sql = QStringLiteral(" and %1 starting with %2").arg(column, bind(a));
    else
        f.sql = QStringLiteral(" and %1 = %2").arg(column, bind(a));
    return f;
}

namespace {

// Offsets into the text that was scanned, -1 where a clause is absent; they no longer hold once
// that text changes.
struct Clauses {
    qsizetype where = -1;    // start of the WHERE keyword
    qsizetype whereEnd = -1; // just after it
    qsizetype tail = -1;     // first of GROUP BY, HAVING, ORDER BY, PLAN, ROWS, UNION, FOR UPDATE
    qsizetype order = -1;    // the outer ORDER BY
    qsizetype orderEnd = -1; // where its list ends (ROWS, FOR UPDATE or the end)
};

// Finds the outer select's clauses, skipping quotes, comments and parentheses.
Clauses findClauses(const QString& sql)
{
    Clauses c;
    int depth = 0;
    const qsizetype n = sql.size();
    // True only for a whole word: "order" is not found in ORDERS or in MY_ORDER.
    auto wordAt = [&](qsizetype i, const char* w) {
        const qsizetype len = qsizetype(strlen(w));
        if (i > 0 && (sql[i - 1].isLetterOrNumber() || sql[i - 1] == u'_' || sql[i - 1] == u'$'))
            return false;
        if (QStringView(sql).mid(i, len).compare(QLatin1String(w), Qt::CaseInsensitive) != 0)
            return false;
        return i + len >= n || !(sql[i + len].isLetterOrNumber() || sql[i + len] == u'_' || sql[i + len] == u'$');
    };
    for (qsizetype i = 0; i < n; ++i) {
        const QChar ch = sql[i];
        // A doubled quote inside a literal closes and at once reopens it, so the scan stays in
        // step. An unclosed quote or block comment ends the scan.
        if (ch == u'\'' || ch == u'"') {
            const qsizetype j = sql.indexOf(ch, i + 1);
            i = j < 0 ? n : j;
        } else if (ch == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype j = sql.indexOf(u'\n', i);
            i = j < 0 ? n : j;
        } else if (ch == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = j < 0 ? n : j + 1;
        } else if (ch == u'(')
            ++depth;
        else if (ch == u')')
            --depth;
        else if (depth == 0) {
            // These order checks stand before the tail test because ORDER BY may come after the
            // tail has begun, as in "group by A order by B".
            if (c.order >= 0 && c.orderEnd < 0 && (wordAt(i, "rows") || wordAt(i, "for")))
                c.orderEnd = i;
            if (c.order < 0 && wordAt(i, "order"))
                c.order = i;
            // Past the tail no WHERE is taken, so the one in the second select of a UNION is left
            // alone.
            if (c.tail >= 0)
                continue;
            if (c.where < 0 && wordAt(i, "where")) {
                c.where = i;
                c.whereEnd = i + 5;
            } else if (wordAt(i, "group") || wordAt(i, "having") || wordAt(i, "order") || wordAt(i, "plan")
                       || wordAt(i, "rows") || wordAt(i, "union") || wordAt(i, "for"))
                c.tail = i;
        }
    }
    return c;
}

}  // namespace

void AlocaFiltro(const QString& condition, Query& query)
{
    const QString cond = condition.trimmed();
    if (cond.isEmpty())
        return;
    const QString sql = query.sql();
    // Recorded only on the first merge, so after several filters LimpaFiltro still returns to the
    // text before all of them.
    if (query.baseSql.isEmpty())
        query.baseSql = sql;
    const Clauses c = findClauses(sql);
    const qsizetype tail = c.tail < 0 ? sql.size() : c.tail;
    QString merged;
    if (c.where >= 0 && c.where < tail) {
        // "where A = 1 or B = 2" merged with "C = 3" becomes "where (A = 1 or B = 2) and (C = 3)";
        // without the parentheses the "and" would bind to B = 2 alone.
        const QString existing = sql.mid(c.whereEnd, tail - c.whereEnd).trimmed();
        merged = sql.left(c.whereEnd) + QStringLiteral(" (") + existing + QStringLiteral(") and (") + cond
                 + QStringLiteral(") ") + sql.mid(tail);
    } else {
        QString head = sql.left(tail);
        while (head.endsWith(u' ') || head.endsWith(u'\n'))
            head.chop(1);
        merged = head + QStringLiteral(" where ") + cond + u' ' + sql.mid(tail);
    }
    // Kept aside and written back after setSql, so the saved text holds whatever setSql does to
    // it.
    const QString base = query.baseSql;
    query.setSql(merged.trimmed());
    query.baseSql = base;
}

void AlocaFiltro(const Filtro& filtro, Query& query)
{
    if (filtro.isEmpty())
        return;
    // AdicionaFiltro's text starts with " and "; AlocaFiltro adds its own joining word, so this
    // one has to go.
    QString cond = filtro.sql.trimmed();
    if (cond.startsWith(QStringLiteral("and "), Qt::CaseInsensitive))
        cond = cond.mid(4);
    AlocaFiltro(cond, query);
    // Values are set after the merge, once the statement names their parameters.
    for (const auto& [p, v] : filtro.params)
        query.setParam(p, v);
}

void AlocaFiltroFinal(const QString& condition, Query& query) { AlocaFiltro(condition, query); }

QString TrocaOrderBy(const QString& sql, const QString& orderBy)
{
    const Clauses c = findClauses(sql);
    const QString clause = QStringLiteral("order by ") + orderBy;
    // Whatever follows the old list is kept: "select * from T order by A rows 10" with "B" becomes
    // "select * from T order by B rows 10".
    if (c.order >= 0) {
        const qsizetype end = c.orderEnd < 0 ? sql.size() : c.orderEnd;
        return sql.left(c.order) + clause + (end < sql.size() ? u' ' + sql.mid(end) : QString());
    }
    return sql.trimmed() + u' ' + clause;
}

void LimpaFiltro(Query& query)
{
    if (query.baseSql.isEmpty())
        return;
    query.setSql(query.baseSql);
    // Emptied so that the next AlocaFiltro records the statement afresh, and a second call here
    // does nothing.
    query.baseSql.clear();
}

}  // namespace ug
