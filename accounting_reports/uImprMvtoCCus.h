#pragma once
// The print form of the movement by cost centre and account (TfmImpMvtoCCus): one
// group per cost centre with its accounts and sums; amounts unsigned, the side
// of each balance beside it.

#include "uImprComum.h"

namespace ctb::reports {

class DadosRelatorio;

inline const QString TituloMvtoCCus = QStringLiteral("MOVIMENTO CENTRO CUSTO/CONTA");

// The form on cdsMvtoCCus ("RLImpMvtoCCus").
std::unique_ptr<report::Report> FormMvtoCCus(DadosRelatorio& dados, const OpcoesImpressao& opcoes);

}  // namespace ctb::reports
