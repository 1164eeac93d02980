#pragma once
// The tab "Importar Fluxo de Caixa" before posting: the search of the cash
// movements (one row each, or one per cheque and date), the two checks that stop
// an import while movements are badly paired or cash accounts lack their links,
// and the double click that keeps a movement apart from its cheque group.

#include "uPesquisaCtb.h"

#include <QString>

namespace ctb::monthly_routines {

class TfmCtbRotinaMensal;

// The options of the tab the statement depends on.
struct OpcoesFluxo {
    bool agrupar = false;   // ckCXAgrupaDoc
    bool semConta = false;  // ckSemCP
    int conta = 0;          // cbCxConta
    int empresa = 0;        // the active company
};

// The statement with its bound values.
using SelecaoFluxo = frame::Condicoes;

// The statement of the search, every typed value bound. A date that is no date
// throws std::invalid_argument naming it.
SelecaoFluxo MontarSelecaoFluxo(const OpcoesFluxo& o, const QString& dataIni, const QString& dataFim,
                                const QString& contaIni, const QString& contaFim, const QString& contaBanco,
                                const QString& filialOrigem, const QString& documento);

// Fills quPesquisa and dbgdImpFluxo.
void PesquisarCxMovimento(TfmCtbRotinaMensal& j, const QString& dataIni, const QString& dataFim,
                          const QString& contaIni, const QString& contaFim, const QString& contaBanco,
                          const QString& filialOrigem, const QString& documento);
// True when the period's movements are paired; otherwise shows their faults.
bool ValidaCXMovimento(TfmCtbRotinaMensal& j);
// True when the period's cash accounts are linked to analytic ledger accounts;
// otherwise shows their faults.
bool ValidaCXContas(TfmCtbRotinaMensal& j);
// Takes the movement under the cursor out of its cheque group, or back in.
void dbgdImpFluxoDblClick(TfmCtbRotinaMensal& j);

}  // namespace ctb::monthly_routines
