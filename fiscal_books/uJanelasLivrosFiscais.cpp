#include "uJanelasLivrosFiscais.h"

#include "uLFGuiaEPP.h"
#include "uRegistroJanelas.h"

namespace ctb::fiscal_books {

void RegistrarJanelasLivrosFiscais()
{
    frame::RegistrarJanela(QStringLiteral("fmLFGuiaEPP"), &InstanciaLFGuiaEPP);
}

}  // namespace ctb::fiscal_books
