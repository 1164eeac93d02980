#include "uJanelasLedger.h"

#include "uCtbConciliacaoBancaria.h"
#include "uCtbLancamento.h"
#include "uCtbLancamentoLote.h"
#include "uCtbPlanoContas.h"
#include "uPackageCtb.h"

namespace ctb::ledger {

void RegistrarJanelasLedger()
{
    frame::RegistrarJanela(QStringLiteral("fmCtbLancamento"), []() -> ui::Form* {
        if (!fmCtbLancamento)
            ui::createForm(fmCtbLancamento);
        return fmCtbLancamento.get();
    });
    frame::RegistrarJanela(QStringLiteral("fmCtbLancamentoLote"), &InstanciaCtbLancamentoLote);
    frame::RegistrarJanela(QStringLiteral("fmCtbPlanoContas"), &InstanciaCtbPlanoContas);
    frame::RegistrarJanela(QStringLiteral("fmCtbConciliacaoBancaria"), &InstanciaCtbConciliacaoBancaria);
}

}  // namespace ctb::ledger
