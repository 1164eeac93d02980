#include "uJanelasRelatoriosFiscais.h"

#include "uLFCarregaMvtoFiscal.h"
#include "uLFCarregaMvtoFiscalPorItem.h"
#include "uLFRelatorios64.h"
#include "uRegistroJanelas.h"

namespace ctb::fiscal_reports {

void RegistrarJanelasRelatoriosFiscais()
{
    frame::RegistrarJanela(QStringLiteral("fmLFRelatorios64"), &InstanciaLFRelatorios64);
    RegistrarCarregaMvtoFiscal();
    RegistrarCarregaMvtoFiscalPorItem();
}

}  // namespace ctb::fiscal_reports
