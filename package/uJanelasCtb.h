#pragma once
// The one list of the module's windows: each folder registers its own windows
// here, once, before the first window is shown.

namespace ctb::package {

void RegistrarJanelasCtb();

}  // namespace ctb::package
