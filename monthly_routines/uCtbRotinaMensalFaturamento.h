#pragma once
// The tab "Importar Faturamento": the period's billing documents of the active
// company's branch become two unlinked rows each, origin "CR" for exits (sales)
// and "CP" for entries (purchases), the instalments written in the history.

#include <QString>

namespace ctb::monthly_routines {

class TfmCtbRotinaMensal;

// Lists the qualifying documents in quPesquisa and dbgdFatRegEnc; `tipo` 0 exits, 1 entries.
void PesquisarFatMovimento(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim,
                           const QString& contaIni, const QString& contaFim, int tipo);
// Searches again and posts every document found, each one unit of the run driver.
void ImportarFatMovimento(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim,
                          const QString& contaIni, const QString& contaFim, const QString& lote, int tipo);

}  // namespace ctb::monthly_routines
