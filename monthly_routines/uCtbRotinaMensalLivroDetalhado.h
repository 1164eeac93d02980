#pragma once
// The tab "Importar Livro Fiscal Detalhado": the fiscal book of a branch and
// period at item grain, one row per book line and item CFOP, posted as its value,
// its cost and up to eight taxes, each on the accounts of its own accounting link,
// into one new lot. Every posting carries the line's code and the CFOP, so a later
// run recognises what it already imported.

#include <QString>

namespace ctb::monthly_routines {

class TfmCtbRotinaMensal;

// Fills QuLivroDet with the rows of the period and branch under the tab's
// document, movement and operation filters, and shows them in DbgdLivroDet.
void PesquisarLivroDetalhado(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& local);

// Checks the arguments and every account the postings need; with none missing,
// posts every row into the lot, each row one unit of the run driver. Missing
// accounts are listed in the report of links and nothing is posted.
void ImportarLivroDetalhado(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& local,
                            const QString& lote, const QString& localDestino, bool validarContas);

// The tab's small handlers: the next free lot on its label, the operation pick
// list, the grid's title click and its columns.
void LigarLivroDetalhado(TfmCtbRotinaMensal& j);

}  // namespace ctb::monthly_routines
