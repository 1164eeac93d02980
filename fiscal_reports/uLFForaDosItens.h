#pragma once
// The statements that read columns only the book's items have (IR and CSLL, the
// DIRF's withheld taxes, the product the ICMS-ST adjudication works by): a line
// without a book document (a classic or per-CFOP conversion's, a line typed in
// the book) carries none of them, so such a statement names the period's lines
// that carry its tax and are not in it before it prints, never a bare zero.

#include "uLFRelatoriosContexto.h"
#include "uLFRelatoriosFiltro.h"

#include <QString>
#include <QStringList>

namespace ctb::fiscal_reports {

// The lines of the report `relatorio` that count, of the active company, under
// the window's filters, without a book document and carrying its tax, each
// named once as a document; empty for a report that reads no such column.
QStringList DocumentosForaDosItens(const QString& relatorio, const ContextoRelatorio& ctx, const FiltroLF& filtro);
// The warning that names them and says how to include them; empty when there is none.
QString AvisoForaDosItens(const QString& relatorio, const ContextoRelatorio& ctx, const FiltroLF& filtro);

}  // namespace ctb::fiscal_reports
