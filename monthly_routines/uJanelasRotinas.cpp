/*
 * Ties the window's name to the function that supplies the dispatcher with its instance.
 */
#include "uJanelasRotinas.h"

#include "uCtbRotinaMensal.h"
#include "uRegistroJanelas.h"

namespace ctb::monthly_routines {

void RegistrarJanelasRotinas()
{
    frame::RegistrarJanela(QStringLiteral("fmCtbRotinaMensal"), &InstanciaCtbRotinaMensal);
}

}  // namespace ctb::monthly_routines
