#include "uJanelasLedger.h"

#include "uCtbDLPADemonstracao.h"
#include "uCtbDLPAFatContab.h"
#include "uCtbHistorico.h"
#include "uCtbImpTermo.h"
#include "uCtbConciliacaoBancaria.h"
#include "uCtbLalur.h"
#include "uCtbLancamento.h"
#include "uCtbLancamentoCorrelacionados.h"
#include "uCtbLancamentoLote.h"
#include "uCtbPlanoContas.h"
#include "uRegistroJanelas.h"

namespace ctb::ledger {

void RegistrarJanelasLedger()
{
    frame::RegistrarJanela(QStringLiteral("fmCtbLancamento"), []() -> ui::Form* { return ui::formInstance(fmCtbLancamento); });
    frame::RegistrarJanela(QStringLiteral("fmCtbLancamentoLote"), &InstanciaCtbLancamentoLote);
    frame::RegistrarJanela(QStringLiteral("fmCtbPlanoContas"), &InstanciaCtbPlanoContas);
    frame::RegistrarJanelaPrograma(QStringLiteral("fmCtbLancamentoCorrelacionados"),
                                   &InstanciaCtbLancamentoCorrelacionados);
    frame::RegistrarJanelaPrograma(QStringLiteral("fmCtbLalur"), &InstanciaCtbLalur);
    // The register windows.
    frame::RegistrarJanela(QStringLiteral("fmCtbHistorico"), &InstanciaCtbHistorico);
    frame::RegistrarJanela(QStringLiteral("fmCtbTermo"), &InstanciaCtbTermo);
    frame::RegistrarJanelaPrograma(QStringLiteral("fmCtbDLPAFatContab"), &InstanciaCtbDLPAFatContab);
    frame::RegistrarJanelaPrograma(QStringLiteral("fmCtbDLPADemonstracao"), &InstanciaCtbDLPADemonstracao);
    frame::RegistrarJanela(QStringLiteral("fmCtbConciliacaoBancaria"), &InstanciaCtbConciliacaoBancaria);
}

}  // namespace ctb::ledger
