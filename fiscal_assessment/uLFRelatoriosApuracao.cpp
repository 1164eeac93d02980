/*
 * Ties the assessment builders to the report window: registration maps each ConstrutorLF key to a
 * builder, and the search then calls it with the window and its arguments. Builders that take the
 * whole argument set are registered directly, the others through a lambda that unpacks what they
 * need. Failures caught by the builders end in one shared handler.
 */
#include "uLFRelatoriosApuracao.h"
#include "uLFLinhasApuracao.h"

#include "uLFRelatorios64.h"
#include "uLFRelatoriosRotinas.h"
#include "uMensagens.h"

namespace ctb::fiscal_assessment {

using namespace fiscal_reports;

// Call it only inside a catch block: the bare `throw` rethrows the exception being handled, and
// with none in flight the program terminates. An aborted operation is passed on this way without a
// message; other errors are shown after the prefix.
void Falha(const std::exception& e, const QString& prefixo)
{
    if (ug::OperacaoAbortada(e))
        throw;
    ug::MostraAviso(prefixo + ug::TratarExcecao(e), true);
}

void RegistrarRelatoriosApuracao()
{
    // `at(0)` throws when the search brought no query list entry, and does so before the builder's
    // own try block. An entry that is a null pointer passes through, and the builder prints its
    // header alone.
    RegistrarConstrutorLF(ConstrutorLF::MontarRelConsolidacaoPISCOFINSporCST,
                          [](TfmLFRelatorios64& w, const ArgumentosLF& a) {
                              MontarRelConsolidacaoPISCOFINSporCST(w, a.consultas.at(0));
                          });
    RegistrarConstrutorLF(ConstrutorLF::MontarRelAdjudicacaoCreditoICMS,
                          [](TfmLFRelatorios64& w, const ArgumentosLF& a) {
                              MontarRelAdjudicacaoCreditoICMS(w, a.consultas.at(0), a.filial, a.contexto);
                          });
    RegistrarConstrutorLF(ConstrutorLF::MontarRelDIRF, [](TfmLFRelatorios64& w, const ArgumentosLF& a) {
        MontarRelDIRF(w, a.consultas.at(0));
    });
    RegistrarConstrutorLF(ConstrutorLF::MontarRelApuracaoPartilhaICMS, MontarRelApuracaoPartilhaICMS);
    RegistrarConstrutorLF(ConstrutorLF::MontarRelApuracaoPorEstado, MontarRelApuracaoPorEstado);
    RegistrarConstrutorLF(ConstrutorLF::MontarRelApuracaoPorMunicipio, MontarRelApuracaoPorMunicipio);
    RegistrarConstrutorLF(ConstrutorLF::MontarRelApuracaoICMS, MontarRelApuracaoICMS);
    RegistrarConstrutorLF(ConstrutorLF::MontarRelApuracaoICMScomPARTILHA, MontarRelApuracaoICMScomPARTILHA);
    RegistrarConstrutorLF(ConstrutorLF::MontarRelApuracaoICMSGIA, MontarRelApuracaoICMSGIA);
    RegistrarConstrutorLF(ConstrutorLF::MontarRelApuracaoIPI, MontarRelApuracaoIPI);
    RegistrarConstrutorLF(ConstrutorLF::MontarRelApuracaoPISCOFINS, MontarRelApuracaoPISCOFINS);
    RegistrarConstrutorLF(ConstrutorLF::MontarRelApuracaoIR, MontarRelApuracaoIR);
    RegistrarConstrutorLF(ConstrutorLF::MontarRelApuracaoCSLL, MontarRelApuracaoCSLL);
}

}  // namespace ctb::fiscal_assessment
