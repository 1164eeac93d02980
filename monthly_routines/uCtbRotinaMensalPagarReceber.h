#pragma once
// The tab "Importar Pagar/Receber": the payable or receivable titles issued in
// a period become entries keyed by their title, with their tax withholdings;
// what an earlier run posted is found again and skipped.

#include <QString>

namespace ctb::monthly_routines {

class TfmCtbRotinaMensal;

// Lists the titles of the kind rgDctoTipo names, with or without withholdings
// (ckSelDctos), in quPesquisa and dbgdCtbImpCPCR.
void PesquisarDctosPagarReceber(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim,
                                const QString& local, const QString& lote);
// Searches again and posts each title as one unit of the run driver; the count
// of rows posted is shown at the end and after any stop.
void ImportarCtbPagarReceber(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim,
                             const QString& local, const QString& lote);

}  // namespace ctb::monthly_routines
