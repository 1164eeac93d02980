#pragma once
// The journal's print form (TfmImpDiario): one group per day with its column
// titles and sums, and at each page's foot the sums carried from the start of
// the report; amounts unsigned.

#include "uImprComum.h"

namespace ctb::reports {

class DadosRelatorio;

inline const QString TituloDiario = QStringLiteral("DIÁRIO GERAL CONTÁBIL");

// The form on cdsDiario ("RLImpDiario").
std::unique_ptr<report::Report> FormDiario(DadosRelatorio& dados, const OpcoesImpressao& opcoes);

}  // namespace ctb::reports
