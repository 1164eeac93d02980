#pragma once
// The accounting reports' windows in the window dispatcher: the module's face
// calls this once, so the dispatcher needs no header of any single window.

namespace ctb::reports {

void RegistrarJanelasRelatorios();

}  // namespace ctb::reports
