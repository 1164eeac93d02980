#include "uJanelasLivrosFiscais.h"
#include "uApuracaoImpostos.h"

#include "uLFGuiaEPP.h"
#include "uLFMovApurado.h"
#include "uLFGeraSintegra.h"
#include "uLFGuiaEPPSimples.h"
#include "uLfMovIss1.h"
#include "uLFMovimento.h"
#include "uLFNaturezaOperacao.h"
#include "uLFGNREReceitas.h"
#include "uRegistroJanelas.h"
#include "uLFRel.h"
#include "uLFClassificacao.h"

namespace ctb::fiscal_books {

void RegistrarJanelasLivrosFiscais()
{
    frame::RegistrarJanela(QStringLiteral("fmLFGuiaEPP"), &InstanciaLFGuiaEPP);
    frame::RegistrarJanelaPrograma(QStringLiteral("fmLFSintegra64"), &InstanciaLFSintegra64);
    frame::RegistrarJanelaPrograma(QStringLiteral("fmLFGuiaEPPSimples"), &InstanciaLFGuiaEPPSimples);
    frame::RegistrarJanela(QStringLiteral("fmLFMovimentoApurado"), &InstanciaLFMovimentoApurado);
    frame::RegistrarJanela(QStringLiteral("fmLFCadastroISS"), &InstanciaLfMovIss1);
    frame::RegistrarJanelaPrograma(QStringLiteral("fmApuracaoImpostos"), &InstanciaApuracaoImpostos);
    frame::RegistrarJanela(QStringLiteral("fmLFMovimento"), &InstanciaLFMovimento);
    frame::RegistrarJanela(QStringLiteral("fmLFNaturezaOperacao"), &InstanciaLFNaturezaOperacao);
    frame::RegistrarJanela(QStringLiteral("fmLFRelatorios"), &InstanciaLFRelatorios);
    frame::RegistrarJanelaPrograma(QStringLiteral("fmLFGNREReceitas"), &InstanciaLFGNREReceitas);
    frame::RegistrarJanela(QStringLiteral("fmLFClassificacao"), &InstanciaLFClassificacao);
}

}  // namespace ctb::fiscal_books
