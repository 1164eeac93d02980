#pragma once
// The month names the report window offers and its print forms print.
#include <QString>
#include <QStringList>

namespace ctb::reports {

// "Janeiro" ... "Dezembro".
const QStringList& NomesMeses();
// 1 to 12 for "Janeiro" ... "Dezembro" (exact text), 0 for anything else.
int NumeroMes(const QString& mes);
// The month's name for 1 to 12, empty otherwise.
QString ExtensoMes(int mes);

}  // namespace ctb::reports
