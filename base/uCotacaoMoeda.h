#pragma once
// Currency rates: the dated values of each currency (AUGC05CM). No window keeps
// them; they are loaded into the table.

#include "Currency.h"

#include <QDate>
#include <QString>
#include <optional>

namespace ug {

// The value of the currency on the date: its latest value on or before it.
// Nothing when there is none or it is 0, so callers never divide by zero.
std::optional<ctb::Currency> CotacaoMoeda(const QString& moeda, const QDate& data);

}  // namespace ug
