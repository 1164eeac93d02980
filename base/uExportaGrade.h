#pragma once
// Grids exported to spreadsheets.

#include <QString>

namespace ctb::ui {
class DbGrid;
}

namespace ug {

// Writes the grid to an .xlsx file: its visible columns in the order shown (as
// the user dragged them), the titles in bold on the first row, the widths as
// shown; then every row of its dataset in the dataset's order and filter, those
// not fetched yet too, read by position, so the cursor stays where it is and the
// grid moves and repaints nothing. Codes (texts, numbers whose format pads with
// zeros, fields with a get-text rule) as the grid shows them; other numbers as
// numbers and dates as dates, shown by the field's display format. A row being
// typed is saved first; a refused save stops the export. A long export
// shows the progress window. When the file cannot be written it raises "Não foi
// possível gravar o arquivo <path>." (with the reason when it is known) and an
// existing file is left as it was.
void GridToExcelFile(ctb::ui::DbGrid& grid, const QString& fileName);

// "Exportar" of a window's grid: the file asked for through dmGlobal's save
// dialog, filtered to spreadsheets, then the grid written there. A cancel writes
// nothing and shows nothing; the dialog's filter is cleared again however it ends.
void ExportarPlanilha(ctb::ui::DbGrid& grid);

}  // namespace ug
