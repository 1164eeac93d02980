#pragma once
// The ledger's windows in the window dispatcher: the frame calls this once, so
// the dispatcher needs no header of any single window.

namespace ctb::ledger {

void RegistrarJanelasLedger();

}  // namespace ctb::ledger
