#include "PendingRow.h"

#include <QMutex>
#include <atomic>

namespace ctb::db {

namespace {
std::atomic<PendingRowPolicy> g_policy{PendingRowPolicy::SaveFirst};

QMutex g_mutex;
QStringList& violations()
{
    static QStringList list;
    return list;
}

QString operationText(PendingRowOperation op)
{
    switch (op) {
    case PendingRowOperation::Close:
        return QStringLiteral("fechar");
    case PendingRowOperation::Refresh:
        return QStringLiteral("atualizar");
    case PendingRowOperation::ChangeSql:
        return QStringLiteral("trocar a instrução");
    case PendingRowOperation::Sort:
        return QStringLiteral("ordenar");
    case PendingRowOperation::Empty:
        return QStringLiteral("esvaziar");
    case PendingRowOperation::CloseWindow:
        return QStringLiteral("fechar a janela");
    }
    return {};
}
}  // namespace

void setPendingRowPolicy(PendingRowPolicy policy) { g_policy = policy; }
PendingRowPolicy pendingRowPolicy() { return g_policy; }

PendingRowError::PendingRowError(const QString& dataSet, PendingRowOperation operation, const QString& window)
    : DataSetError(QStringLiteral("Registro digitado pendente em %1 ao %2: salve ou cancele antes.")
                       .arg(dataSet, window.isEmpty() ? operationText(operation)
                                                      : operationText(operation) + u' ' + window)),
      m_operation(operation)
{
}

QStringList pendingRowViolations()
{
    QMutexLocker lock(&g_mutex);
    return violations();
}

QStringList takePendingRowViolations()
{
    QMutexLocker lock(&g_mutex);
    return std::exchange(violations(), {});
}

// The one place that decides what happens to a row still in edit before an
// operation that would drop it.
void settlePendingRowsOfWindow(const QList<DataSet*>& dataSets, const QString& window)
{
    for (DataSet* d : dataSets)
        d->settlePendingRow(PendingRowOperation::CloseWindow, window);
}

void DataSet::settlePendingRow(PendingRowOperation operation, const QString& window)
{
    if (!isEditing())
        return;
    fireUpdateData();  // text a control holds is typed too
    if (!m_modified || g_policy == PendingRowPolicy::Drop) {
        cancel();  // nothing typed, nothing lost; or nobody left to keep it for
        return;
    }
    if (g_policy == PendingRowPolicy::SaveFirst) {
        // Emptying or closing a memory table drops every row: saving the typed one
        // first would keep nothing, and its rules could only stop the operation.
        const bool dropsEveryRow = operation == PendingRowOperation::Empty
                                   || (operation == PendingRowOperation::Close && !rowsOutliveClose());
        if (dropsEveryRow)
            cancel();
        else
            post();
        return;
    }
    PendingRowError error(m_name, operation, window);
    {
        QMutexLocker lock(&g_mutex);
        violations() << error.text();
    }
    throw error;
}

}  // namespace ctb::db
