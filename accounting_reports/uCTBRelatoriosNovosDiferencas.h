#pragma once
// The check a trial balance runs before it is generated: do the period's entries
// of the active company balance, debits against credits?

#include <QDate>
#include <QString>

namespace ctb::reports {

// What the report window shows and does after the check.
struct DiferencaDebCred {
    bool parar = false;  // the trial balance is not generated
    QString rotulo;      // lblMensDiferenca's text; empty when the entries balance
};

// The difference of debits and credits of the active company's entries with an
// account, from `inicio` to `fim`, truncated to two places. When it is not zero
// the totals are shown; the report stops unless "Imprimir Balancete com
// Diferença" (`impBalanceteComDiferenca`) is ticked, and for the report indexes
// 0 ("Balancete") and 1 ("Balancete Acumulativo") the message says so.
DiferencaDebCred VerificaDiferencasDebCred(const QDate& inicio, const QDate& fim, int indiceRelatorio,
                                           bool impBalanceteComDiferenca);

}  // namespace ctb::reports
