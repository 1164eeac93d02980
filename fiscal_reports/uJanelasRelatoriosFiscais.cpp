#include "uJanelasRelatoriosFiscais.h"

#include "uLFRelatorios64.h"
#include "uRegistroJanelas.h"

namespace ctb::fiscal_reports {

void RegistrarJanelasRelatoriosFiscais()
{
    frame::RegistrarJanela(QStringLiteral("fmLFRelatorios64"), &InstanciaLFRelatorios64);
}

}  // namespace ctb::fiscal_reports
