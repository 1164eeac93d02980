#include "uJanelasCtb.h"

#include "uJanelasConversao.h"
#include "uJanelasLedger.h"
#include "uJanelasLivrosFiscais.h"
#include "uJanelasRelatorios.h"
#include "uJanelasRelatoriosFiscais.h"
#include "uJanelasRotinas.h"
#include "uLFRelatoriosApuracao.h"
#include "uRegistroJanelas.h"

namespace ctb::package {

void RegistrarJanelasCtb()
{
    static bool feito = false;
    if (feito)
        return;
    feito = true;
    frame::RegistrarJanelasFrame();
    ledger::RegistrarJanelasLedger();
    monthly_routines::RegistrarJanelasRotinas();
    reports::RegistrarJanelasRelatorios();
    fiscal_books::RegistrarJanelasLivrosFiscais();
    fiscal_reports::RegistrarJanelasRelatoriosFiscais();
    fiscal_conversion::RegistrarJanelasConversao();
    fiscal_assessment::RegistrarRelatoriosApuracao();
}

}  // namespace ctb::package
