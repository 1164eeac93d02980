#pragma once
// The monthly routines' window in the window dispatcher: the module's face calls
// this once, so the dispatcher needs no header of the window.

namespace ctb::monthly_routines {

void RegistrarJanelasRotinas();

}  // namespace ctb::monthly_routines
