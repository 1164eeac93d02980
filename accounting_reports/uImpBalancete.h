#pragma once
// The trial-balance print form (TfmImpBalancete): the trial balance and the
// accumulated trial balance on cdsBalancete, each month from a new page and each
// account class from a new page inside a month, with the differences of the
// period's entries at the end; and, in another layout, the chart of accounts on
// cdsPlanoCtas.

#include "Report.h"
#include "uCTBRelatoriosNovosLinhas.h"
#include "uImprOpcoes.h"

#include <memory>

namespace ctb::reports {

inline const QString TituloBalancete = QStringLiteral("BALANCETE DE VERIFICAÇÃO");
inline const QString TituloPlanoContas = QStringLiteral("Plano de Contas Contábil");
inline const QString AtencaoDiferencas =
    QStringLiteral("*** Atenção: Lançamentos Contábeis com diferenças entre Créditos e Débitos no Período ***");

// Report types 0 ("Balancete"), 1 ("Balancete Acumulativo") and 10 ("Plano de
// Contas"), by opcoes.tipoRelatorio. Prints no page when the dataset is empty.
// The report reads `opcoes` and the datasets while it runs.
std::unique_ptr<report::Report> FormBalancete(DadosRelatorio& dados, const OpcoesImpressao& opcoes);

}  // namespace ctb::reports
