#pragma once
// Builders of the fiscal-book report window's assessment reports: each appends
// its fixed-width lines to the window's report lines (cdsVertical). A failure
// while building is shown and stops the search.

#include "uLFRelatoriosContexto.h"

#include <QString>

namespace ctb::db {
class Query;
}

namespace ctb::fiscal_reports {
class TfmLFRelatorios64;
struct ArgumentosLF;
}

namespace ctb::fiscal_assessment {

using fiscal_reports::ContextoRelatorio;
using fiscal_reports::TfmLFRelatorios64;

// The items by PIS CST and CFOP with a subtotal after each PIS CST. No query:
// the header alone.
void MontarRelConsolidacaoPISCOFINSporCST(TfmLFRelatorios64& janela, db::Query* consulta);

// The interstate sales, each priced at the ST of the product's latest ST
// purchase on or before the sale (of `filial` when not blank), with the count
// and the total; one row per printed sale in dmRelCTB's cdsLFAdjCredICMS,
// emptied first, dated and numbered from `contexto`.
void MontarRelAdjudicacaoCreditoICMS(TfmLFRelatorios64& janela, db::Query* consulta, const QString& filial,
                                     const ContextoRelatorio& contexto);

// The documents with withheld taxes, then the entries' and exits' totals.
void MontarRelDIRF(TfmLFRelatorios64& janela, db::Query* consulta);

// The exits of series "01" by CFOP with their interstate shares, subtotals by
// CFOP group, the list by state and the totals; from the search's CFOP rows and
// state rows. No CFOP rows query: nothing.
void MontarRelApuracaoPartilhaICMS(TfmLFRelatorios64& janela, const fiscal_reports::ArgumentosLF& a);
// The entries, then the exits, by place and CFOP, each section closed by the
// totals by place; from queries 3 to 6 of the search. They catch nothing.
void MontarRelApuracaoPorEstado(TfmLFRelatorios64& janela, const fiscal_reports::ArgumentosLF& a);
void MontarRelApuracaoPorMunicipio(TfmLFRelatorios64& janela, const fiscal_reports::ArgumentosLF& a);

// The ICMS assessment register (with the sender-state share in its tax column,
// or in the GIA's terms) and the IPI one, from the entries and the exits by CFOP
// (queries 1 and 2; a query absent leaves its section out), each section's
// subtotals and total also in dmRelCTB's datasets (not the GIA form), then the
// balance section (not the GIA form).
void MontarRelApuracaoICMS(TfmLFRelatorios64& janela, const fiscal_reports::ArgumentosLF& a);
void MontarRelApuracaoICMScomPARTILHA(TfmLFRelatorios64& janela, const fiscal_reports::ArgumentosLF& a);
void MontarRelApuracaoICMSGIA(TfmLFRelatorios64& janela, const fiscal_reports::ArgumentosLF& a);
void MontarRelApuracaoIPI(TfmLFRelatorios64& janela, const fiscal_reports::ArgumentosLF& a);
// Entries and exits by CFOP and rate from the search's two queries (either may
// be absent: its section is left out), each with the subtotals of its three
// CFOP groups and their total, then the tax's balance section. PIS/COFINS also
// fills the four subtotal datasets of dmRelCTB (emptied first) and, with its
// option ticked, recomputes PIS and COFINS on the exits' revenue less IPI, ICMS
// ST, ICMS and the returns (of the branch filtered, when one is).
void MontarRelApuracaoPISCOFINS(TfmLFRelatorios64& janela, const fiscal_reports::ArgumentosLF& a);
void MontarRelApuracaoIR(TfmLFRelatorios64& janela, const fiscal_reports::ArgumentosLF& a);
void MontarRelApuracaoCSLL(TfmLFRelatorios64& janela, const fiscal_reports::ArgumentosLF& a);

// Puts the builders into the report window's search.
void RegistrarRelatoriosApuracao();

}  // namespace ctb::fiscal_assessment
