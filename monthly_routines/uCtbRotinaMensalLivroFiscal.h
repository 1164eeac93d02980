#pragma once
// The tab "Importar Livro Fiscal": the month's fiscal-book lines of a branch
// (with the commercial module's "PR" documents) become balanced pairs of origin
// "LF"; each source row keeps the sequence of its pair, so a later run replaces it.

#include <QString>

namespace ctb::monthly_routines {

class TfmCtbRotinaMensal;

// Selects the rows into quPesquisa, by ascending value, and shows them in dbgdLFRegEnc.
void PesquisarLFMovimento(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& contaIni,
                          const QString& contaFim, const QString& docIni, const QString& docFim, int tipoImpostos);
// Posts one pair per selected row, each row one unit of the run driver.
void ImportarLFMovimento(TfmCtbRotinaMensal& j, const QString& inicio, const QString& fim, const QString& contaIni,
                         const QString& contaFim, const QString& docIni, const QString& docFim, const QString& lote,
                         int tipoImpostos);

}  // namespace ctb::monthly_routines
