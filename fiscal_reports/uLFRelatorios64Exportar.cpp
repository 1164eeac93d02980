// "&Exportar" of the fiscal-book report window: the grid to a spreadsheet, or,
// for the GIA entry, the GIA file.
#include "uLFRelatorios64.h"

#include "DbGrid.h"
#include "uExportaGrade.h"
#include "uLFExportaGIA.h"
#include "uLFRelatoriosRotinas.h"
#include "uMensagens.h"

namespace ctb::fiscal_reports {

void TfmLFRelatorios64::btExportarClick()
{
    db::DataSet* linhas = dsDadosRelatorio.dataSet();
    if (!linhas || linhas->isEmpty())
        ug::MostraAviso(QStringLiteral("Aviso: Não Existem Dados para Exportação do Relatório!"), true);
    if (sRelatorioSelecionado == u"Apuração > GIA")
        ExportarGIA();
    else
        ug::ExportarPlanilha(*dbgdFISRelatorios);
}

// The file follows the filters as they are now, not the rows of the grid.
void TfmLFRelatorios64::ExportarGIA()
{
    const ContextoRelatorio c = Contexto();
    ExportarDadosGIA(c, FiltroDe(c));
}

}  // namespace ctb::fiscal_reports
