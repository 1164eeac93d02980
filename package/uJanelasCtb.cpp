#include "uJanelasCtb.h"

#include "uJanelasLedger.h"
#include "uJanelasRelatorios.h"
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
    reports::RegistrarJanelasRelatorios();
}

}  // namespace ctb::package
