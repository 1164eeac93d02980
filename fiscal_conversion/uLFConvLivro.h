#pragma once
// The conversion window's book lines (ALFM2001) of the period: the lines already
// converted that the driver asks about, and the "Livro Fiscal" list.

#include "Query.h"
#include "uBloqueio.h"
#include "uLFConv.h"

namespace ctb::fiscal_conversion {

// The active company's book lines moved (DATA_MOV_ENT) in the period, of the kind
// and, when typed, of the branch: the earlier conversions the driver asks about.
// A date that does not read shows "Data informada inválida." (an error) and stops.
int ContarConvertidos(const FiltroConversao& filtro);

// The "Livro Fiscal" list's statement: every book line of the active company
// (IAUX2), document, branch, kind and period (exits by their document date, others
// by their move date), its document's code (FMNFCODIGO, 0 when none) first. A date that does not read
// shows "Data informada inválida." and stops.
frame::Condicoes CondicoesMovimentoFiscal(const FiltroConversao& filtro);
QString SQLMovimentoFiscal(const frame::Condicoes& condicoes);
// Reopens quLFiscal on it; stopped by a bad date, the list stays closed.
void PesquisarMovimentoFiscal(db::Query& quLFiscal, const FiltroConversao& filtro);

// Under the company's BloqueioPeriodo ("T"), the conversion and the "Período"
// deletion take the period typed whole or not at all: the lock of the active
// company's periods of any module, the period typed noted (uBloqueio.h).
ug::BloqueioLancamentos BloqueioDoPeriodo(const FiltroConversao& filtro);

// Deleting book lines from the "Livro Fiscal" list. Each deletion is
// commit-retained with its audit line (table ALFM2001); with the company's
// BloqueioPeriodo a locked date stops with the lock routine's message alone.
// "Período": every line of the active company and the typed branch whose date
// (exits by their document date, others by their move date) lies in the period,
// the dates bound; under BloqueioPeriodo a period holding a locked day of any
// module deletes nothing ("Período bloqueado para alterações: 10/03/2024 a
// 20/03/2024. Nada foi lançado nem excluído."). A blank
// branch shows "Filial inválida!" and stops; a date that does not read shows
// "Data informada inválida." and stops.
void ExcluirPeriodo(const FiltroConversao& filtro);
// "Registro": the list's current line, its move date checked.
void ExcluirRegistro(const db::DataSet& quLFiscal);
// "Corrente": every listed line from the first, each checked on its move date and
// deleted in turn; a locked one stops there, the lines before it staying deleted
// and told in the audit line.
void ExcluirCorrentes(db::DataSet& quLFiscal, const FiltroConversao& filtro);

// Before converting the selection's current document: its item-level book
// document (ALFM20NF by the invoice's key). One whose book lines still exist
// stops the run with "Documento [<number> - <series>] já convertido. Operação
// Cancelada. " (with the counting statement after it while bDetectarErroSQL is
// on); one whose lines are gone is removed with its items, as one unit, and
// commit-retained. Returns the removed document's code, 0 when there was none.
int PrepararDocumento(const db::DataSet& quMovimento);

}  // namespace ctb::fiscal_conversion
