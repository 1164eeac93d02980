// The report window's options file, the painting of its grids by account type
// and the export of a grid to a spreadsheet.
#include "uCTBRelatoriosNovos.h"

#include "Controls.h"
#include "DbGrid.h"
#include "Udatamod.h"
#include "uExportaGrade.h"
#include "uLinhasTXT.h"
#include "uLog.h"

#include <QDir>

namespace ctb::reports {

// Saving and loading both take the path from here, so the two work on the same file in the system
// directory.
QString TfmCTBRelatoriosNovos::ArquivoConfiguracoes() const
{
    return QDir(ug::dmGlobal->sCaminhoSistema).filePath(QString::fromLatin1(ArquivoOpcoesRelatorios));
}

void TfmCTBRelatoriosNovos::SalvarConfiguracoes()
{
    const QString marca = QStringLiteral("[TfmCTBRelatoriosNovos.SalvarConfiguracoes]");
    ug::Log(marca, QStringLiteral("***INICIO"));
    ug::SalvarLinhasTXT(ArquivoConfiguracoes(),
                        {ckAtualizaSaldos, ckComOrdeDRE, ckLetrasDRE, ckDREOrdenacao, ckImpPadraoDRE,
                         ckImpSldAnteriorBalancete, ckImpMvtoDebBalancete, ckImpMvtoCreBalancete,
                         ckImpSldAtualBalancete, ckIdentaCtaBalancete, ckImpSldAnteriorBalanco, ckImpMvtoDebBalanco,
                         ckImpMvtoCreBalanco, ckImpSldAtualBalanco, ckIdentaCtaBalanco, rxspPagLargura, rxspPagAltura,
                         ckIdentaVertDRE, cbPagina, ckDataProc, ckQuebraDescCtaBalancete});
    ug::Log(marca, QStringLiteral("***FIM"));
}

void TfmCTBRelatoriosNovos::CarregarConfiguracoes() { ug::CarregarLinhasTXT(ArquivoConfiguracoes(), *this); }

// Sets only the cell's background and text colours in `estilo`, and reads the type from the
// dataset's current row, so the grid must be positioned on the row being drawn.
void TfmCTBRelatoriosNovos::PintarGrade(ui::DbGrid& grade, const QString& campoTipo, bool sempre,
                                        ui::CellStyle& estilo) const
{
    db::DataSet* d = grade.dataSet();
    if (!d)
        return;
    // The datasets are compared by address, not by content. Without `sempre`, a grid bound to
    // anything but these six leaves `estilo` exactly as it came in.
    if (!sempre && d != &dados.cdsBalancete && d != &dados.cdsPlanoCtas && d != &dados.cdsBalanco &&
        d != &dados.cdsBalancoComparativo && d != &dados.cdsDRE && d != &dados.cdsDREComparativo)
        return;
    // A dataset without the type column is no error: the missing field counts as not synthetic, so
    // its rows come out black on white. The comparison is exact, so "S " with a trailing blank
    // would be painted that way too.
    const db::Field* tipo = d->findField(campoTipo);
    const bool sintetica = tipo && tipo->asString() == u"S";
    estilo.background = sintetica ? QColor(0x87, 0xCE, 0xEB) : QColor(Qt::white);
    estilo.text = sintetica ? QColor(0x00, 0x00, 0x80) : QColor(Qt::black);
}

void TfmCTBRelatoriosNovos::ExportarDados(ui::DbGrid& grade) { ug::ExportarPlanilha(grade); }

}  // namespace ctb::reports
