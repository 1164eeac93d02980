#pragma once
// The fiscal books' windows in the window dispatcher: the module's face calls
// this once, so the dispatcher needs no header of any single window.

namespace ctb::fiscal_books {

void RegistrarJanelasLivrosFiscais();

}  // namespace ctb::fiscal_books
