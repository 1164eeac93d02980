#pragma once
// Business days. A date is a business day only when both checks pass:
// DiaUtil (not a weekend) and VerificaDiaUtil (not a holiday).

#include <QDate>

namespace ug {

// False on Saturdays and Sundays.
bool DiaUtil(const QDate& date);

// False on the national holidays (those of a fixed date and those that move
// with Easter: Carnival Monday and Tuesday, Good Friday, Corpus Christi) and on
// the state and municipal holidays of the table AUGC06FE.
bool VerificaDiaUtil(const QDate& date);

}  // namespace ug
