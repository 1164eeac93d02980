#pragma once
// The GIA declaration file of "Apuração > GIA": the period's ICMS of entries and
// exits by CFOP, loaded again through the window's filters, written into the
// system folder's "GIA" and shown.

#include "Today.h"
#include "uLFRelatoriosContexto.h"
#include "uLFRelatoriosFiltro.h"

#include <QDate>
#include <QString>

namespace ctb::fiscal_reports {

// Asks whether the file rectifies an earlier one and the ICMS due date, then
// writes "GIA/GIA<yyyy_mm_dd of `hoje`>.TXT" whole, says where and shows it. A
// refusal, a closed question, a loader or disk failure leave no file.
void ExportarDadosGIA(const ContextoRelatorio& ctx, const FiltroLF& filtro, const QDate& hoje = ctb::today());

// One month of one year, or the warning that stops the search or the export:
// a GIA declares one reference month.
void ExigirMesReferenciaGIA(const FiltroLF& filtro);

// The file an export on `dia` writes.
QString ArquivoGIA(const QDate& dia);

}  // namespace ctb::fiscal_reports
