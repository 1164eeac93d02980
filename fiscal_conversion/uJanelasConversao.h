#pragma once
// The conversion's windows in the window dispatcher: the module's face calls this
// once, so the dispatcher needs no header of any single window.

namespace ctb::fiscal_conversion {

void RegistrarJanelasConversao();

}  // namespace ctb::fiscal_conversion
