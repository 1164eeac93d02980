#include "uJanelasRelatoriosFiscais.h"

#include "uLFCarregaMvtoFiscal.h"
#include "uLFRelatorios64.h"
#include "uRegistroJanelas.h"

namespace ctb::fiscal_reports {

void RegistrarJanelasRelatoriosFiscais()
{
    frame::RegistrarJanela(QStringLiteral("fmLFRelatorios64"), &InstanciaLFRelatorios64);
    RegistrarCarregaMvtoFiscal();
}

}  // namespace ctb::fiscal_reports
