#pragma once
// The movement loaders of the PIS/COFINS and ISSQN registers and of the entry
// register's summary by operation nature. Items meet their own book line by
// document and group, so no total counts an item twice.

#include "uLFCarregaMvtoFiscal.h"
#include "uLFRelatoriosContexto.h"
#include "uLFRelatoriosFiltro.h"

#include <QString>
#include <memory>

namespace ctb::db {
class Query;
}

namespace ctb::fiscal_reports {

enum class InstrucaoPorItem {
    PorCFOPAliquota,  // items by CFOP, COFINS and PIS rate
    PorUF,            // items by their book line's state
    PorUFCFOP,        // book lines by state, CFOP and its text
    PorOperacao,      // by operation nature (PIS/COFINS) or by the line's operation (ISSQN)
    Detalhe,          // one row per document line
};

// The statement the flags pick and whether the filters other than the CFOP
// groups read documents and items.
using EscolhaPorItem = Escolha<InstrucaoPorItem>;
// A flag no register passes (bAgruparCFOP; for ISSQN bAgruparItemAliquota) picks nothing.
EscolhaPorItem EscolherInstrucaoPIS_COFINS(const FlagsLF& flags);
EscolhaPorItem EscolherInstrucaoISSQN(const FlagsLF& flags);

// Each returns the statement open on the shared connection; the caller owns it.
// Blank texts add no condition; a database error reaches the caller as it is.
std::unique_ptr<db::Query> CarregaMvtoFiscalPIS_COFINS_porItem(const ContextoRelatorio& ctx, const FiltroLF& filtro,
                                                               const FlagsLF& flags);
std::unique_ptr<db::Query> CarregaMvtoFiscalISSQN(const ContextoRelatorio& ctx, const FiltroLF& filtro,
                                                  const FlagsLF& flags);
// Only bEntrada and bSaida are read.
std::unique_ptr<db::Query> CarregaMvtoFiscal_CFOP_porItem(const ContextoRelatorio& ctx, const FiltroLF& filtro,
                                                          const FlagsLF& flags);

// Puts the PIS/COFINS and ISSQN loaders into the report window's search.
void RegistrarCarregaMvtoFiscalPorItem();

}  // namespace ctb::fiscal_reports
