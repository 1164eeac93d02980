#pragma once
// The balance-sheet print form (TfmImpBalanco): the balance sheet of the months
// generated on cdsBalancete, each month and each account class from a new page,
// and the comparative of two Decembers on cdsBalanco or, for ITG 1000, on
// cdsBalancoComparativo.

#include "Report.h"
#include "uCTBRelatoriosNovosLinhas.h"
#include "uImprOpcoes.h"

#include <memory>

namespace ctb::reports {

inline const QString TituloBalanco = QStringLiteral("BALANÇO PATRIMONIAL");

// Report types 2 ("Balanço") and 3 ("Balanço Comparativo"), by
// opcoes.tipoRelatorio. Prints no page when the dataset is empty. The report
// reads `opcoes` and the datasets while it runs.
std::unique_ptr<report::Report> FormBalanco(DadosRelatorio& dados, const OpcoesImpressao& opcoes);

}  // namespace ctb::reports
