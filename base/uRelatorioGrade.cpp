/*
 * Turns a grid into a list report and previews it. GridtoRelatorio saves the pending row, has
 * RelatorioDaGrade describe the visible columns, and prepares the pages from the dataset before
 * the preview opens.
 */
#include "uRelatorioGrade.h"

#include "DataSet.h"
#include "DbGrid.h"
#include "ListReport.h"
#include "uRegistro.h"

#include <QHeaderView>

namespace ug {

using namespace ctb;

report::ListReport RelatorioDaGrade(ui::DbGrid& grid)
{
    report::ListReport r;
    r.dataSet = grid.dataSet();
    r.title = grid.window()->windowTitle();
    const QHeaderView& header = *grid.horizontalHeader();
    double widthMm = 0;
    for (int visual = 0; visual < header.count(); ++visual) {
        // The loop walks screen positions, so columns that were moved print in their new order.
        const int i = header.logicalIndex(visual);
        if (header.isSectionHidden(i))
            continue;
        const ui::GridColumn& c = grid.column(i);
        r.addColumn(c.title(), c.fieldName(), c.shownWidth());
        widthMm += report::toMm(c.shownWidth(), report::Unit::Pixel96);
    }
    // The list's band on A4 portrait: 210 mm less its 10 mm margins.
    const report::PageSetup a4 = report::PageSetup::a4();
    // At 96 pixels to the inch the 190 mm hold about 718 pixels: 718 is 189.97 mm and stays
    // portrait, 719 is 190.24 mm and turns landscape.
    if (widthMm > a4.pageWidth() - a4.leftMm - a4.rightMm)
        r.orientation = report::Orientation::Landscape;
    return r;
}

void GridtoRelatorio(ui::DbGrid& grid)
{
    db::DataSet* ds = grid.dataSet();
    if (ds && ds->isActive())
        SalvarAlteracoes(*ds);
    const report::ListReport r = RelatorioDaGrade(grid);
    // The report walks the rows; the grid comes back to its row afterwards.
    const db::Bookmark here = ds && ds->isActive() ? ds->bookmark() : db::Bookmark();
    report::Document doc = r.prepare();
    // The grid is back on its row before the preview opens.
    if (here.isValid())
        ds->gotoBookmark(here);
    report::preview(std::move(doc));
}

void VisualizarERecarregar(const ctb::report::ListReport& report, const std::function<void()>& recarregar)
{
    try {
        report.preview();
    } catch (...) {
        // Reloads before passing the failure on, so the window does not stay on the report's last
        // row.
        recarregar();
        throw;
    }
    recarregar();
}

}  // namespace ug
