#pragma once
// The ledger's windows in the window dispatcher: the module's face calls this
// once, so the dispatcher needs no header of any single window.

namespace ctb::ledger {

void RegistrarJanelasLedger();

}  // namespace ctb::ledger
