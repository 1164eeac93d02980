#pragma once
// The interstate ICMS share register's loader: the period's exits of series
// "01" by CFOP, with the destination, sender and poverty-fund shares.

#include "uLFRelatoriosContexto.h"
#include "uLFRelatoriosFiltro.h"

#include <memory>

namespace ctb::db {
class Query;
}

namespace ctb::fiscal_reports {

// Only exits grouped by CFOP are served: any other switch set is a caller's
// mistake and is refused with db::UsageError. The statement opens on the shared
// connection; the caller owns it; a database error reaches it as it is.
std::unique_ptr<db::Query> CarregaMvtoFiscalPartilhaICMS(const ContextoRelatorio& ctx, const FiltroLF& filtro,
                                                         const FlagsLF& flags);

// Puts the loader into the report window's search.
void RegistrarCarregaMvtoFiscalPartilhaICMS();

}  // namespace ctb::fiscal_reports
