#include "uImprRelatorio.h"

#include "DataSet.h"
#include "Output.h"
#include "Preview.h"
#include "Udatamod.h"
#include "uCTBRelatoriosNovosLinhas.h"
#include "uImprDemonstrativos.h"
#include "uImprDiario.h"
#include "uImprMvtoCCus.h"
#include "uImprRazao.h"

#include <QPrinter>
#include <map>

namespace ctb::reports {

namespace {

using Form = std::unique_ptr<report::Report> (*)(DadosRelatorio&, const OpcoesImpressao&);

// A listing form: its own dataset, the window's dates as its period.
ImpressaoTipo listagem(Form form, db::ClientDataSet DadosRelatorio::*conjunto)
{
    return {[form](DadosRelatorio& d, const OpcoesImpressao& o, const QString&) { return form(d, o); },
            [conjunto](DadosRelatorio& d, const OpcoesImpressao&) { return std::vector<db::DataSet*>{&(d.*conjunto)}; },
            {},
            false};
}

// By cbTipoRelatorio index: the listings, then the statements.
const std::map<int, ImpressaoTipo>& Tipos()
{
    static const std::map<int, ImpressaoTipo> tipos = {
        {4, listagem(FormRazao, &DadosRelatorio::cdsRazao)},
        {8, listagem(FormDiario, &DadosRelatorio::cdsDiario)},
        {9, listagem(FormMvtoCCus, &DadosRelatorio::cdsMvtoCCus)},
        {0, ImpressaoDemonstrativo(0)},   {1, ImpressaoDemonstrativo(1)},   {2, ImpressaoDemonstrativo(2)},
        {3, ImpressaoDemonstrativo(3)},   {5, ImpressaoDemonstrativo(5)},   {6, ImpressaoDemonstrativo(6)},
        {7, ImpressaoDemonstrativo(7)},   {10, ImpressaoDemonstrativo(10)}, {11, ImpressaoDemonstrativo(11)},
    };
    return tipos;
}

}  // namespace

const ImpressaoTipo* ImpressaoDoTipo(int tipoRelatorio)
{
    const auto& tipos = Tipos();
    const auto it = tipos.find(tipoRelatorio);
    return it == tipos.end() ? nullptr : &it->second;
}

void VisualizarRelatorio(DadosRelatorio& dados, const OpcoesImpressao& opcoes, const QString& modo,
                         const QString& periodo)
{
    const ImpressaoTipo* tipo = ImpressaoDoTipo(opcoes.tipoRelatorio);
    if (!tipo)
        return;
    if (tipo->preparar)
        tipo->preparar(dados);
    const std::vector<db::DataSet*> conjuntos = tipo->dados(dados, opcoes);
    // Controls back on and the form freed however the print ends.
    std::vector<std::unique_ptr<db::ControlsDisabled>> desligados;
    for (db::DataSet* d : conjuntos)
        desligados.push_back(std::make_unique<db::ControlsDisabled>(*d));

    report::Document pagina = tipo->form(dados, opcoes, periodo)->prepare();
    const QString m = modo.trimmed();
    const QString comando = ug::dmGlobal->ComandoImpressaoTexto();
    // An empty statement has no page: nothing shows and nothing prints.
    if (pagina.pages.empty()) {
    } else if (m.isEmpty()) {
        // Printing from the preview goes to the character printer too.
        report::preview(std::move(pagina), {true, true, QString(), {}}, comando);
    } else if (m == QStringLiteral("Normal") || m == QStringLiteral("Rápida")) {
        QPrinter impressora(QPrinter::HighResolution);
        if (m == QStringLiteral("Normal"))
            report::print(pagina, impressora);
        else
            report::printText(pagina, impressora, comando);
    }

    desligados.clear();
    if (tipo->voltarPrimeiraLinha)
        for (db::DataSet* d : conjuntos)
            d->first();
}

}  // namespace ctb::reports
