#include "uJanelasLivrosFiscais.h"

#include "uRegistroJanelas.h"

namespace ctb::fiscal_books {

void RegistrarJanelasLivrosFiscais()
{
}

}  // namespace ctb::fiscal_books
