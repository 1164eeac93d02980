/*
 * Hands the dispatcher two window names, each paired with the address that gives its instance, so
 * callers need only the name.
 */
#include "uJanelasRelatorios.h"

#include "uCTBRelatoriosNovos.h"
#include "uCtbRelatorios.h"
#include "uRegistroJanelas.h"

namespace ctb::reports {

void RegistrarJanelasRelatorios()
{
    frame::RegistrarJanela(QStringLiteral("fmCtbRelatorios"), &InstanciaCtbRelatorios);
    frame::RegistrarJanela(QStringLiteral("fmCtbRelatoriosNovo"), &InstanciaCTBRelatoriosNovos);
}

}  // namespace ctb::reports
