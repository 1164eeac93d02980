/*
 * Makes the fiscal report window reachable through one call: the window's factory goes into the
 * dispatcher under a text name, which must match the name callers ask for, and the other units
 * then run their own registration functions in turn.
 */
#include "uJanelasRelatoriosFiscais.h"

#include "uLFCarregaMvtoFiscal.h"
#include "uLFCarregaMvtoFiscalPorItem.h"
#include "uLFCarregaUmaInstrucao.h"
#include "uLFCarregaMvtoFiscalPartilhaICMS.h"
#include "uLFCarregaMvtoFiscalIR.h"
#include "uLFRelatorios64.h"
#include "uLFRelatorios64Fast.h"
#include "uLFRelatorios64Livros.h"
#include "uLFRelatorios64LivrosPisIss.h"
#include "uRegistroJanelas.h"

namespace ctb::fiscal_reports {

void RegistrarJanelasRelatoriosFiscais()
{
    frame::RegistrarJanela(QStringLiteral("fmLFRelatorios64"), &InstanciaLFRelatorios64);
    RegistrarCarregaMvtoFiscal();
    RegistrarCarregaMvtoFiscalPorItem();
    RegistrarCarregaUmaInstrucao();
    RegistrarCarregaMvtoFiscalPartilhaICMS();
    RegistrarLivrosIcmsIpi();
    RegistrarLivrosPisIss();
    RegistrarCarregaMvtoFiscalIR();
    RegistrarVisualizadorFast();
}

}  // namespace ctb::fiscal_reports
