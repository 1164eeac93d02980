#include "uImprRelatorio.h"

#include <optional>

#include "DataSet.h"
#include "Output.h"
#include "Preview.h"
#include "Report.h"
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
ImpressaoTipo listagem(Form form, db::ClientDataSet DadosRelatorio::*conjunto, bool layoutTexto = false)
{
    return {[form](DadosRelatorio& d, const OpcoesImpressao& o, const QString&) { return form(d, o); },
            [conjunto](DadosRelatorio& d, const OpcoesImpressao&) { return std::vector<db::DataSet*>{&(d.*conjunto)}; },
            {},
            false,
            layoutTexto};
}

// By cbTipoRelatorio index: the listings, then the statements.
const std::map<int, ImpressaoTipo>& Tipos()
{
    static const std::map<int, ImpressaoTipo> tipos = {
        // The ledger's history needs the page's width on screen; a character
        // printer's 78 columns leave it a narrow one.
        {4, listagem(FormRazao, &DadosRelatorio::cdsRazao, true)},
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

    const QString m = modo.trimmed();
    const bool rapida = m == QStringLiteral("Rápida");
    // The page for the screen or a graphic printer, and the one for a character
    // printer when the form lays that out apart.
    auto form = [&](bool texto) {
        OpcoesImpressao o = opcoes;
        o.impressoraTexto = texto && tipo->layoutTexto;
        return tipo->form(dados, o, periodo);
    };
    const std::unique_ptr<report::Report> relatorio = form(rapida);
    auto layout = std::make_unique<report::Layout>(*relatorio);
    const QString comando = ug::dmGlobal->ComandoImpressaoTexto();
    // An empty statement has no page: nothing shows and nothing prints.
    if (layout->layUntil(1) && layout->document().pages.empty()) {
    } else if (m.isEmpty()) {
        // Page 1 shows while the rest is laid out. Printing from the preview
        // goes to the character printer too, laid out then.
        std::function<report::Document()> texto;
        if (tipo->layoutTexto)
            texto = [&] { return form(true)->prepare(); };
        report::preview(std::move(layout), {true, true, QString(), {}}, comando, texto);
    } else if (m == QStringLiteral("Normal") || rapida) {
        const report::Document pagina = layout->take();
        QPrinter impressora(QPrinter::HighResolution);
        if (rapida)
            report::printText(pagina, impressora, comando);
        else
            report::print(pagina, impressora);
    }

    desligados.clear();
    if (tipo->voltarPrimeiraLinha)
        for (db::DataSet* d : conjuntos)
            d->first();
}

}  // namespace ctb::reports
