#pragma once
// The IR and CSLL assessments' loaders: the period's document items carrying
// the tax, by item CFOP and the tax's rate.

#include "uLFRelatoriosContexto.h"
#include "uLFRelatoriosFiltro.h"

#include <memory>

namespace ctb::db {
class Query;
}

namespace ctb::fiscal_reports {

// Items of documents not cancelled whose tax is not 0, filtered on the
// document and item columns; the flags give only the direction (CFOP groups).
// IR joins the item's operation inner, so an item without its operation row is
// left out; CSLL joins it outer and keeps it. The caller owns the open query; a
// database error reaches it as it is.
std::unique_ptr<db::Query> CarregaMvtoFiscalIR(const ContextoRelatorio& ctx, const FiltroLF& filtro,
                                               const FlagsLF& flags);
std::unique_ptr<db::Query> CarregaMvtoFiscalCSLL(const ContextoRelatorio& ctx, const FiltroLF& filtro,
                                                 const FlagsLF& flags);

// Puts both loaders into the report window's search.
void RegistrarCarregaMvtoFiscalIR();

}  // namespace ctb::fiscal_reports
