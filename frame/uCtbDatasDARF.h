#pragma once
// The DARF dates: the last day of the assessment period and the due date that a
// tax's rule codes give for a document's date.

#include <QDate>
#include <QString>
#include <optional>

namespace ctb::frame {

// Tipo "A" asks for the assessment-period date, "V" for the due date; the rule
// code Periodicidade is "1" or "2" (compared exactly):
//   "A" "1": the last day of the date's month;
//   "A" "2": the 15th of the date's month up to the 15th, else its last day;
//   "V" "1": the 20th of the following month;
//   "V" "2": the 15th of the following month up to the 15th, else the last day
//            of the following month.
// Nothing for any other kind or rule, and for an invalid date.
std::optional<QDate> CalcularDatasDARF(const QString& Tipo, const QString& Periodicidade, const QDate& Data);

// What callers outside the module get for a kind or rule outside the rules: the
// date value zero of the suite's dates.
inline QDate DataZeroDARF() { return QDate(1899, 12, 30); }

}  // namespace ctb::frame
