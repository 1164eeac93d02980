#pragma once
// The period lock: dates closed to changes per company and module (table AUGC03BP).

#include <QDate>
#include <QString>

namespace ug {

// True when `date` lies in a period locked for the active company and `module`
// ("CB" accounting, "LF" fiscal books), or in one locked for every module (an
// empty module in the table). An empty `module` asks about any lock at all.
// A locked date is told to the user ("Período bloqueado para alterações:
// dd/mm/yyyy."), so callers stop silently.
bool VerificaBloqueioAlteracao(const QDate& date, const QString& module);

// The same question without telling the user, for a run that gathers its locked
// dates and tells them once.
bool PeriodoBloqueado(const QDate& date, const QString& module);

}  // namespace ug
