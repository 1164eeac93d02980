#include "uJanelasConversao.h"

#include "uLFConvJanela.h"
#include "uRegistroJanelas.h"

namespace ctb::fiscal_conversion {

void RegistrarJanelasConversao() { frame::RegistrarJanela(QStringLiteral("fmLFConversao"), &InstanciaLFConversao); }

}  // namespace ctb::fiscal_conversion
