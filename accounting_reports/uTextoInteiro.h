#pragma once
// A text typed in a box or read from a statement row as a whole number: 0 when it
// is none (blank, letters, a fraction, out of range), as the report window and the
// statement print forms both read levels, classes, years and bounds.

#include <QString>
#include <limits>

namespace ctb::reports {

// Above maximo or below -maximo - 1 also 0.
qint64 InteiroOuZero(const QString& texto, qint64 maximo = std::numeric_limits<qint64>::max());

}  // namespace ctb::reports
