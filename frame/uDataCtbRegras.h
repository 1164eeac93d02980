#pragma once
// Small steps that the data module's rules share, and the functions its datasets
// are declared with.

#include "DataSet.h"
#include "Query.h"
#include "TavoCpr70.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uLog.h"

#include <functional>
#include <initializer_list>
#include <optional>

namespace ctb::frame {

// Tells the sibling module of the dataset's event.
inline void hook(db::DataSet& d, const char* event) { ug::HalvDevVerificarEvento(d, QString::fromLatin1(event)); }

// Makes the shared transaction's work durable, keeping it open.
inline void commit() { ug::dmGlobal->IBTransaction1().commitRetaining(); }

// An audit line in the name of the database login.
inline void audit(const QString& action, const QString& detail, const QString& table)
{
    ug::GravaLog(ug::dmGlobal->IbUserName, action, detail, table);
}

// One persistent field of a dataset, as the data module declares it.
struct FieldSpec {
    const char* name;
    db::FieldType type;
    int size = 0;
    int scale = 0;
    const char* label = "";
    const char* displayFormat = "";
    bool required = false;
    bool visible = true;
};
void declare(db::Query& q, std::initializer_list<FieldSpec> fields);

// The update object of a table whose stored columns are the given ones, keyed by
// `key`; the refresh statement re-reads the row by its key.
db::UpdateSql storedUpdates(const QString& table, const QStringList& columns, const QStringList& key,
                            const QString& refreshSql = {});
// The dataset's stored (not calculated) fields, in order.
QStringList fieldNames(const db::Query& q);

// The trace pair of every open: "***INICIO", the statement with its values, "***FIM";
// with masks, the base module's display masks are set on the fields after each open.
void traceOpen(db::Query& q, bool masks = false);

// Shows the code part of a code table ("06" for "06 - PIS/PASEP"), or the text
// after it when `withCode` is off; values outside the table show blank.
void codeTable(db::Field& f, QStringList items, bool withCode = true);

// The active company's account of that code, as the rules read it.
struct ContaLida {
    bool found = false;
    QString descricao, tipo, saldo, moeda;
    int empresa = 0, centroCusto = 0;
};
ContaLida lerConta(qint64 codigo);

// The first value a lookup finds (the values bound); nothing when it finds no row.
std::optional<db::Value> procurar(const QString& sql, const ug::Params& params);
// The description of a cost centre; nothing when there is no such cost centre.
std::optional<db::Value> descricaoCentroCusto(const db::Value& codigo);

// The operation types (ug::TipoOperacao) whose emitter is a supplier; the others'
// is a customer.
bool emitenteFornecedor(const QString& tipoOperacao);
// The same types as an SQL list, "'0', '5', 'A', 'D'", for a statement that
// reads the emitter's name.
QString tiposFornecedorSql();

// The set-text rule of months typed "mm/yy": the first day of that month, read by
// ValidaData; the empty mask text clears the field.
void ValidaMesAno(db::Field& f, const QString& text);

// The error rule of a dataset whose new rows take highest + 1 as their code: when
// another user took the code in the meantime, the post is retried with the next
// code past the one that failed (the highest stored does not see a row the other
// user has not committed yet, so it would give the same code again). `next`
// gives highest + 1.
db::DataSet::ErrorEvent retryOnTakenCode(const QString& field, std::function<qint64(db::DataSet&)> next);

// The set-text rule of date fields: the empty mask text "  /  /  " clears the
// field; any other text must be a date (dd/mm/yy), else "Data informada inválida."
// stops the edit and the field keeps its value.
void ValidaData(db::Field& f, const QString& text);

}  // namespace ctb::frame
