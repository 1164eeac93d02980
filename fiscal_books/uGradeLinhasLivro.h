#pragma once
// The quick list of fiscal-book lines that the SINTEGRA and conversion windows
// show: its columns, in their order, over whatever query lists the lines.

namespace ctb::ui {
class DbGrid;
}

namespace ctb::fiscal_books {

// "Nº Documento", "Série", "Data Ent.", "Valor Contábil", "Filial", "CFOP",
// "Emitente", "%ICMS", "%IPI"; read-only, whole rows selected.
void ColunasLinhasLivro(ui::DbGrid& grade);

}  // namespace ctb::fiscal_books
