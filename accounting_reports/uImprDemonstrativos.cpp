#include "uImprDemonstrativos.h"

#include "uCTBRelatoriosNovosLinhas.h"
#include "uImpBalancete.h"
#include "uImpBalanco.h"
#include "uImpDRE.h"

namespace ctb::reports {

namespace {

using Conjuntos = std::vector<db::DataSet*>;

}  // namespace

ImpressaoTipo ImpressaoDemonstrativo(int tipoRelatorio)
{
    ImpressaoTipo t;
    // Each statement lays itself out apart for a character printer.
    t.layoutTexto = true;
    switch (tipoRelatorio) {
    case 0:
    case 1:
    case 10:
        t.form = [](DadosRelatorio& d, const OpcoesImpressao& o, const QString&) { return FormBalancete(d, o); };
        t.dados = [](DadosRelatorio& d, const OpcoesImpressao& o) {
            return Conjuntos{o.tipoRelatorio == 10 ? static_cast<db::DataSet*>(&d.cdsPlanoCtas) : &d.cdsBalancete};
        };
        // The group gaps of the trial balance.
        if (tipoRelatorio == 0)
            t.preparar = [](DadosRelatorio& d) { VerificaSaltoGrupoContas(d.cdsBalancete); };
        t.voltarPrimeiraLinha = true;
        break;
    case 2:
    case 3:
        t.form = [](DadosRelatorio& d, const OpcoesImpressao& o, const QString&) { return FormBalanco(d, o); };
        t.dados = [](DadosRelatorio& d, const OpcoesImpressao&) {
            return Conjuntos{&d.cdsBalancete, &d.cdsBalanco, &d.cdsBalancoComparativo};
        };
        t.voltarPrimeiraLinha = true;
        break;
    default:
        t.form = FormDRE;
        t.dados = [](DadosRelatorio& d, const OpcoesImpressao& o) {
            return o.tipoRelatorio == 11 ? Conjuntos{&d.cdsBalancete} : Conjuntos{&d.cdsDRE, &d.cdsDREComparativo};
        };
        break;
    }
    return t;
}

}  // namespace ctb::reports
