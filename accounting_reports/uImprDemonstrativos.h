#pragma once
// How the statement report types print: their form, the datasets whose controls
// stay off meanwhile and what runs before the layout.

#include "uImprRelatorio.h"

namespace ctb::reports {

// Types 0, 1, 10 (trial balance and chart), 2, 3 (balance sheet), 5, 6, 7 and 11
// (income statement and forecast).
ImpressaoTipo ImpressaoDemonstrativo(int tipoRelatorio);

}  // namespace ctb::reports
