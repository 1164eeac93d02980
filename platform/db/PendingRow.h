#pragma once
// A row typed and not yet saved, met by an operation that would drop it: close
// (and so a reopen), refresh, a new statement, a sort or emptying a memory table.
// The caller decides first (post or cancel); when it did not, one policy of the
// layer handles the row. The program saves it first, so a typed row is never
// lost silently; test builds fail, so a window that forgot to decide is found;
// a program ending on a signal drops it, as nobody is there to decide.

#include "DataSet.h"

#include <QStringList>

namespace ctb::db {

enum class PendingRowPolicy {
    SaveFirst,  // post the row; a refused post stops the operation, the row stays in edit.
                // Emptying or closing a memory table, which keeps no row, cancels it.
    Fail,       // raise PendingRowError and record its text
    Drop,       // cancel the row: the program is ending with nobody to answer for it
};

enum class PendingRowOperation { Close, Refresh, ChangeSql, Sort, Empty, CloseWindow };

void setPendingRowPolicy(PendingRowPolicy policy);
PendingRowPolicy pendingRowPolicy();

// "Registro digitado pendente em quCtbLanc ao fechar: salve ou cancele antes.";
// a window's close names the window: "... ao fechar a janela fmCtbLancamento: ...".
class PendingRowError : public DataSetError {
public:
    PendingRowError(const QString& dataSet, PendingRowOperation operation, const QString& window = {});
    PendingRowOperation operation() const { return m_operation; }

private:
    PendingRowOperation m_operation;
};

// The texts of every PendingRowError raised in this process since they were
// last taken, so that a caller that swallowed the error is still found.
QStringList pendingRowViolations();
// A window closing over datasets it edits: each row still typed in them, text a
// control holds included, goes through the policy, the error naming the window.
// The first that fails stops it (a refused save or, in tests, the error).
void settlePendingRowsOfWindow(const QList<DataSet*>& dataSets, const QString& window);
QStringList takePendingRowViolations();

}  // namespace ctb::db
