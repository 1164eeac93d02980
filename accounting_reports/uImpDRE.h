#pragma once
// The income-statement print form (TfmImpDRE): the income statement ("DRE
// Acumulativo"), its comparative of two years and the management statement by
// month on their datasets, in the standard emission (account and value) or with
// every column; and, in another layout, the forecast on cdsBalancete.

#include "Report.h"
#include "uCTBRelatoriosNovosLinhas.h"
#include "uImprOpcoes.h"

#include <memory>

namespace ctb::reports {

inline const QString TituloDRE = QStringLiteral("DEMONSTRAÇÃO DO RESULTADO DO EXERCÍCIO");

// Report types 5 ("DRE"), 6 ("DRE Comparativo"), 7 ("DRE Gerencial (Mensal)") and
// 11 ("Previsão"), by opcoes.tipoRelatorio; `periodo` is the period line of type 5
// (the generator's sPeriodoIMPRESSAO_DRE_ACUMULATIVO). Prints no page when the
// dataset is empty. The report reads `opcoes` and the datasets while it runs.
std::unique_ptr<report::Report> FormDRE(DadosRelatorio& dados, const OpcoesImpressao& opcoes,
                                        const QString& periodo);

}  // namespace ctb::reports
