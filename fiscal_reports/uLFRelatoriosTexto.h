#pragma once
// The fixed-width lines of the fiscal-book reports: the rule, appending a line
// to the window's report lines, and amounts.

#include "Currency.h"

#include <QString>

namespace ctb::fiscal_reports {

class TfmLFRelatorios64;

// 300 "-".
const QString& Regua();
// Appends the line to the window's cdsVertical, control characters as blanks.
void Adicionar(TfmLFRelatorios64& janela, const QString& linha);

// The amount through the pt-BR pattern ("###,###,##0.00"), right-aligned in
// `largura` blanks. An amount wider than that prints whole and pushes the rest
// of its line right: a cut amount would read as another value.
QString TextoValor(Currency valor, const QString& formato, int largura);

}  // namespace ctb::fiscal_reports
