#pragma once
// The analytic layouts of a trial balance: periods side by side as columns of
// cdsTmp, one row per account, with the percentage change between them. Months
// read the monthly blocks the generator left in cdsBalancete; years and halves
// build their own blocks there first, each rolled up alone.

#include "uCTBRelatoriosNovosLinhas.h"

#include <QString>

namespace ctb::reports {

// The months of the period as columns "MES" + month + "-" + year, each pair
// followed by the percentage of its second month over its first ("PERC" + the
// months counted from the first, upward): `meses` months from `mesInicial` of
// `ano` ("0000"). Accounts are matched by company and code.
void GerarBalanceteHorizontal(DadosRelatorio& dados, int meses, int mesInicial, const QString& ano);

// December of five years from `anoInicial` as columns "12-" + year, with the
// change of the second year over the first and of the fourth over the third.
// A first year that is not a whole number aborts with
// "Erro: Exercício inicial informado é inválido.".
void GerarBalanceteHorizontalAA(DadosRelatorio& dados, int empresa, const QString& listaEmpresas,
                                const QString& anoInicial);

// June and December of three years from `anoInicial` ("06-" / "12-" + year), with
// the change of each half over the one before.
void GerarBalanceteVertical(DadosRelatorio& dados, int empresa, const QString& listaEmpresas,
                            const QString& anoInicial);

}  // namespace ctb::reports
