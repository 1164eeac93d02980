#pragma once
// The loaders with one fixed statement each: items consolidated by PIS CST, the
// interstate sales for the ICMS-ST credit adjudication, and the documents with
// withheld taxes for the DIRF (its grid rows, and the rows and the two totals of
// its template). Each returns the statement open on the shared connection; the
// caller owns it. Blank texts add no condition; a database error reaches the
// caller as it is.

#include "uLFRelatoriosContexto.h"
#include "uLFRelatoriosFiltro.h"

#include <memory>

namespace ctb::db {
class Query;
}

namespace ctb::fiscal_reports {

std::unique_ptr<db::Query> CarregaMvtoConsolidadoPisCofins(const ContextoRelatorio& ctx, const FiltroLF& filtro);
// The period on the document's date, whatever its movement.
std::unique_ptr<db::Query> CarregaAdjudicacaoCreditoICMS(const ContextoRelatorio& ctx, const FiltroLF& filtro);
// One row per movement, document (number, issuer and series) and date.
std::unique_ptr<db::Query> CarregaDIRF(const ContextoRelatorio& ctx, const FiltroLF& filtro);
std::unique_ptr<db::Query> CarregaDIRFFAST(const ContextoRelatorio& ctx, const FiltroLF& filtro);
// One row: the entries' ("E") or the exits' ("S") documents and sums.
std::unique_ptr<db::Query> CarregaDIRFFAST_TotEnt(const ContextoRelatorio& ctx, const FiltroLF& filtro);
std::unique_ptr<db::Query> CarregaDIRFFAST_TotSai(const ContextoRelatorio& ctx, const FiltroLF& filtro);

// Puts the six loaders into the report window's search.
void RegistrarCarregaUmaInstrucao();

}  // namespace ctb::fiscal_reports
