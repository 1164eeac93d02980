#pragma once
// The cash module's routines the ledger calls: the movement list of one cash
// account (dmGlobal->quCXMov), the branch condition of cash searches and the bank
// check of a cash-flow account.

#include "uDados.h"

#include <QDate>
#include <QString>

namespace ug {

// Reopens dmGlobal->quCXMov on the movements of `conta`, in date order. Zero and
// empty arguments add no condition: `controle` one movement, the dates a range
// (either end may be open), `somenteNaoConciliados` leaves out reconciled ones,
// `hcCodigo` a standard history, `ccCodigo` a cost centre, `documento` a document
// number, `historico` a history starting with the text, `local` a branch; `extra`
// is merged as given, with its bound values.
void CarregaCXMov(const QString& conta, int controle, const QDate& dataIni, const QDate& dataFim,
                  bool somenteNaoConciliados, int hcCodigo, int ccCodigo, const QString& documento,
                  const QString& historico, const QString& local, const Filtro& extra = {});

// The branch condition of the cash searches over `tabela` under `alias`: the
// current branch, bound, when the company's cash branch setting is "T" or "S";
// empty otherwise.
Filtro SQLFiltroFilial(const QString& tabela, const QString& alias);

// True when the cash-flow account is a bank account (CONTA_DE_BANCO "S").
bool VerificaContaCxBanco(const QString& conta);

}  // namespace ug
