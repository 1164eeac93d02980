#pragma once
// Amounts in the fixed-width lines of the fiscal-book reports.

#include "Currency.h"

#include <QString>

namespace ctb::fiscal_reports {

// The amount through the pt-BR pattern ("###,###,##0.00"), right-aligned in
// `largura` blanks. An amount wider than that prints whole and pushes the rest
// of its line right: a cut amount would read as another value.
QString TextoValor(Currency valor, const QString& formato, int largura);

}  // namespace ctb::fiscal_reports
