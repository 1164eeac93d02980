#pragma once
// The base module's generic grid window, the shared grid popup menus, and the
// title-click sort that search grids borrow.

#include "DataSource.h"
#include "DbGrid.h"
#include "Form.h"
#include "Connection.h"

namespace ug {

// A modal grid over a dataset: the caller sets caption, border, style, data
// source, width, popup menu and columns, then shows it modal. It frees itself
// on close. Esc closes it; Enter in the grid confirms.
class TfmPesquisa : public ctb::ui::Form {
public:
    TfmPesquisa();
    ctb::ui::DbGrid* dbgdGeral;
    // Sorts by the clicked column on the server; a second click on the same
    // column sorts it descending.
    void dbgdGeralTitleClick(int column);
};

// The window variable; empty while no generic window exists.
extern ctb::ui::FormVar<TfmPesquisa> fmPesquisa;
TfmPesquisa* CriarFmPesquisa();

// The shared popup menus: puGeral for editing grids, puPesq for search grids.
// Both hold "Copiar" (the current cell's text) and "Copiar Linhas" (the rows read
// so far, one line each, tab-separated, with the titles first), onto the clipboard,
// "Exportar para Planilha..." (the shared save dialog, then GridToExcelFile) and
// "Imprimir Grade" (GridtoRelatorio).
void AnexarPuGeral(ctb::ui::DbGrid& grid);
void AnexarPuPesq(ctb::ui::DbGrid& grid);

// A title click: reopens the grid's query ordered by the column on the server,
// back on the row it was on; a second click on the column sorted last sorts it
// descending. A typed row is saved first, and a refused save stops the sort and
// keeps the order as it was. Columns that are not plain names are left alone.
// A memory table is ordered in place by its index on the column, the same way.
void OrdenarPorColuna(ctb::ui::DbGrid& grid, int column);

// The rows of a statement, its values bound, in the generic grid window under
// `titulo`: modal and read-only, a column per field; Esc closes it.
void MostrarSQLGenerico(const QString& titulo, const QString& sql, const ctb::db::Params& valores = {});

}  // namespace ug
