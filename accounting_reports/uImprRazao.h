#pragma once
// The general ledger's print form (TfmImpRazao): one group per account with its
// title, the column titles, the entries with the running balance, and the
// account's totals; amounts with their sign.

#include "uImprComum.h"

namespace ctb::reports {

class DadosRelatorio;

inline const QString TituloRazao = QStringLiteral("RAZÃO ANALÍTICO");

// The form on cdsRazao ("RLImpRazao").
std::unique_ptr<report::Report> FormRazao(DadosRelatorio& dados, const OpcoesImpressao& opcoes);

}  // namespace ctb::reports
