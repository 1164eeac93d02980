#pragma once
// A grid printed as a list report: what the grid shows, previewed and printed
// from the preview.

#include <functional>

namespace ctb::ui {
class DbGrid;
}
namespace ctb::report {
class ListReport;
}

namespace ug {

// The grid's visible columns in the order shown, with their titles and widths,
// over its dataset's rows; the window's caption as the title; landscape when the
// columns are wider than A4 portrait. A typed row is saved first (a refused save
// stops here) and the grid stays on its row.
void GridtoRelatorio(ctb::ui::DbGrid& grid);
// The report it previews.
ctb::report::ListReport RelatorioDaGrade(ctb::ui::DbGrid& grid);

// Previews a window's list report, then has the window load again the record it
// showed (the report walks its dataset), also when the preview fails.
void VisualizarERecarregar(const ctb::report::ListReport& report, const std::function<void()>& recarregar);

}  // namespace ug
