// "&Exportar" of the fiscal-book report window: the grid to a spreadsheet, or,
// for the GIA entry, the GIA file.
#include "uLFRelatorios64.h"

#include "DbGrid.h"
#include "uExportaGrade.h"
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

void TfmLFRelatorios64::ExportarGIA() { NaoDisponivel(QStringLiteral("Exportação")); }

}  // namespace ctb::fiscal_reports
