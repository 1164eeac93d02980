#pragma once
// The fiscal-book report window in the window dispatcher: the module's face
// calls this once, so the dispatcher needs no header of the window.

namespace ctb::fiscal_reports {

void RegistrarJanelasRelatoriosFiscais();

}  // namespace ctb::fiscal_reports
