#pragma once
// The conversion window's book lines (ALFM2001) of the period: the lines already
// converted that the driver asks about, and the "Livro Fiscal" list.

#include "Query.h"
#include "uLFConv.h"

namespace ctb::fiscal_conversion {

// Book lines moved (DATA_MOV_ENT) in the period, of the kind and, when typed, of
// the branch: the earlier conversions the driver asks about.
int ContarConvertidos(const FiltroConversao& filtro);

// The "Livro Fiscal" list's statement: every book line of the document, branch,
// kind and period (exits by their document date, others by their move date), its
// document's code (FMNFCODIGO, 0 when none) first. A date that does not read
// shows "Data informada inválida." and stops.
frame::Condicoes CondicoesMovimentoFiscal(const FiltroConversao& filtro);
QString SQLMovimentoFiscal(const frame::Condicoes& condicoes);
// Reopens quLFiscal on it; stopped by a bad date, the list stays closed.
void PesquisarMovimentoFiscal(db::Query& quLFiscal, const FiltroConversao& filtro);

}  // namespace ctb::fiscal_conversion
