#pragma once
// Data helpers of the base module: one-value reads, counts, highest codes, filter
// builders and SQL literals. Expressions, tables and columns are the program's
// own text; every value a user typed or a file held goes in `params`, bound to
// the ":name" parameters of the condition, never spliced into it.

#include "Connection.h"
#include "Field.h"
#include "Query.h"

#include <QDate>
#include <memory>

class QComboBox;

namespace ug {

using ctb::db::Params;

// "select <expression> from <table> <condition>": the first row's value as text,
// "" when there is no row or it is null. The condition starts with "where" and may
// end with an ORDER BY.
QString CarregaDado(const QString& expression, const QString& table, const QString& condition = {},
                    const Params& params = {});
// The same as an exact number; 0 when none.
ctb::Scaled CarregaNumero(const QString& expression, const QString& table, const QString& condition = {},
                          const Params& params = {});
// The same as a whole number; 0 when none. The expression may begin with FIRST.
qint64 CarregaNumeroInteiro(const QString& expression, const QString& table, const QString& condition = {},
                            const Params& params = {});
// Every row's value, joined by the separator.
QString CarregaVariosDados(const QString& expression, const QString& table, const QString& condition,
                           const QString& separator, const Params& params = {});
// The highest value of the column, 0 when there is none (callers add 1).
qint64 MaximoDado(const QString& column, const QString& table, const QString& condition = {},
                  const Params& params = {});
// Rows whose column equals `value`, with an extra condition (" and ..."); with an
// empty column, every row that the extra condition lets through.
int ContadorDados(const QString& column, const QString& table, const ctb::db::Value& value,
                  const QString& extraCondition = {}, const Params& params = {});
int TotalRegistros(const QString& table);
// The lowest unused positive code of an integer column, up to `highest` (capped at
// 2147483647), among the rows `condition` lets through ("where ..." with bound
// values); zero-padded to the mask's length ("00000"), "" mask for plain digits.
// "" when every code is used. With `aposMaior` (a company's CODIGO_SEQUENCIAL "S")
// the code after the highest used instead: a freed code is never handed out again.
// A text column counts only its rows that hold digits alone.
QString CodigoCadastralDisponivel(const QString& column, const QString& table, const QString& mask,
                                  qint64 highest, const QString& condition = {}, const Params& params = {},
                                  bool aposMaior = false);
// "delete from <table> <condition>" on the shared transaction, the condition's
// values bound; durable at the caller's next commit.
void DeletaRegistros(const QString& table, const QString& condition, const Params& params = {});
// "update <table> set <column> = <value> <condition>" on the shared transaction,
// the value and the condition's values bound; commits nothing.
void UpdateCampoValor(const QString& table, const QString& column, const ctb::db::Value& value,
                      const QString& condition, const Params& params = {});
// "delete from <table> <condition>" on each table in turn, as one unit (a failure
// keeps every row), then commit-retains the shared transaction: a hard commit
// would end every open dataset of every window.
void DeletaRegistrosCommit(const QStringList& tables, const QString& condition, const Params& params = {});
// One statement on the shared transaction, its values bound, then commit-retained.
// A failure is traced and shown here and gives false; what earlier calls wrote
// stays committed.
bool ExecutaSQL(const QString& sql, const Params& params = {});

// The key of the nearest row before ("<") or after (">") `current` in the order
// of `orderColumn`, among the rows `condition` lets through ("PACODIGO = :e",
// its values in `params`); "0" when there is none.
QString RegistroAnteriorProximo(const QString& table, const QString& keyColumn, const QString& op,
                                const QString& orderColumn, const ctb::db::Value& current,
                                const QString& condition = {}, const Params& params = {});
// A new query on the shared connection and transaction; the caller owns it.
std::unique_ptr<ctb::db::Query> CriarIbQuery();
// On insert: when the key is already used, warns and aborts the post.
void VerificaChavePrimaria(const QString& column, const QString& table, const ctb::db::Value& value);
// The dataset's field names, in field order, into the combo.
void CarregaCamposTabela(const ctb::db::DataSet& dataSet, QComboBox& combo);
// A query over the table that returns no row, left open: its fields are the
// table's columns (names, types, sizes), for windows that offer them by name.
// Columns the base module shows through a display rule carry it: the S/N
// columns AFVC0901.ASSUME_ICMS_SN and ACXC9001.CONTA_DE_BANCO show "Sim" and
// "Não"; AFVT0101.TP_FATURAMENTO, AFVC0901.TIPO_OP, ACXC9001.TIPO_CONTA and
// ACXC9001.CONTRA_PARTIDA show their stored code.
std::unique_ptr<ctb::db::Query> AbreEstruturaTabela(const QString& table);
// The identifier itself when it is a plain table or column name (optionally
// "table.column"); anything else throws UsageError, so no other text reaches SQL.
const QString& NomeSql(const QString& identifier);

// The statement with its parameter values written in.
QString GetSQLtextComParametros(const ctb::db::Query& query, bool = false);

// Quoted literals Firebird reads: '2024-03-07', and the first and last instant of a day.
QString DateToSQL(const QDate& date);
QString DateTimeIniToSQL(const QDate& date);
QString DateTimeFimToSQL(const QDate& date);

// A condition with its bound values, as AdicionaFiltro builds it: " and <cond>",
// or empty when the values ask for no condition.
struct Filtro {
    QString sql;
    Params params;
    bool isEmpty() const { return sql.isEmpty(); }
};
// Modes: "I" equal to value 1; "F" from value 1 to value 2 (an empty end leaves
// that side open); "C" code match: texts starting with value 1, other types equal.
// Texts holding "%" match as patterns, without regard to case. Empty values, and
// 0 for numbers, add no condition. Values are typed text, read as pt-BR.
Filtro AdicionaFiltro(const QString& column, const QString& value1, const QString& value2, ctb::db::FieldType type,
                      const QString& mode);
// Merges a condition into the query's WHERE clause (made if missing), ahead of
// GROUP BY, HAVING, ORDER BY, PLAN and ROWS of the outer select; an existing
// condition is kept whole in parentheses. AlocaFiltroFinal is the same.
void AlocaFiltro(const QString& condition, ctb::db::Query& query);
void AlocaFiltro(const Filtro& filtro, ctb::db::Query& query);
void AlocaFiltroFinal(const QString& condition, ctb::db::Query& query);
// Back to the statement the query had before the conditions were merged in.
void LimpaFiltro(ctb::db::Query& query);
// The statement with its outer ORDER BY replaced by (or given) "order by <orderBy>".
QString TrocaOrderBy(const QString& sql, const QString& orderBy);

}  // namespace ug
