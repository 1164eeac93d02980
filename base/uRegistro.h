#pragma once
// Record actions and field helpers that windows call on their datasets.

#include "DataSet.h"

#include <functional>

namespace ug {

void InserirRegistro(ctb::db::DataSet& ds);     // appends; the new-record rules run
// Appends with `valores` given after the new-record rules, as part of them: what
// a window gives a new row (a free code) is no typing, as the rules' own defaults
// are not, so the row left as it came is dropped, not saved or asked about.
void InserirRegistro(ctb::db::DataSet& ds, const std::function<void(ctb::db::DataSet&)>& valores);
// Posts a pending edit or insert that was modified; an untouched one is simply
// cancelled, so entering a row and leaving it writes nothing. A refused post
// propagates (the row stays in edit): windows call it before they reopen or
// re-sort a dataset, so a typed row is never dropped.
void SalvarAlteracoes(ctb::db::DataSet& ds);
// The same before a window closes: false when the save was refused, its message
// already shown (the window then stays open). A row the lost connection cannot
// save is dropped with a word, and true lets the window close.
bool SalvarAntesDeFechar(ctb::db::DataSet& ds);
void CancelarAlteracoes(ctb::db::DataSet& ds);  // cancels one
// Asks "Deseja excluir o registro corrente ?" and deletes the current row on "Sim".
void ExcluirRegistro(ctb::db::DataSet& ds);
// Warns about the first required field left empty, aborting when asked.
void AvisaCamposObrigatorio(ctb::db::DataSet& ds, bool abort);
// The number fields with places of the current row set to 0 (negative ones only,
// for the second); ZerarNumericField sets every number field, whole ones too.
void ZerarFloatField(ctb::db::DataSet& ds);
void ZerarFloatFieldNegativo(ctb::db::DataSet& ds);
void ZerarNumericField(ctb::db::DataSet& ds);
// Display "###,###,##0.00" and edit "0.00" on the numeric fields with places.
void SetaMascaraField(ctb::db::DataSet& ds);
void SetaMascaraFieldSemDisplay(ctb::db::DataSet& ds);
// Appends and posts one record whose field number `campo` holds `linha`: the
// text reports build line by line, kept in the order of the calls.
void AdicionaRegistroClientDataSet(ctb::db::DataSet& ds, const QString& linha, int campo);

}  // namespace ug
