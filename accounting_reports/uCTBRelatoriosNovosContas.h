#pragma once
// The chart a statement lists when its figures do not come from the account
// query's own sums (the income statements and the comparatives): the accounts of
// the balance-sheet or the result classes, each one's parent, and one row of a
// statement dataset per account.

#include "Currency.h"
#include "uCTBRelatoriosNovosBalancete.h"
#include "uCTBRelatoriosNovosLinhas.h"

#include <QString>
#include <optional>
#include <vector>

namespace ctb::reports {

enum class ClassesContas {
    Patrimoniais,  // classes 1 and 2
    Resultado,     // classes 3 and above
};

// The chart's accounts of the classes for the selected companies (merged into
// company 999 when consolidated; one company after the other in company-list
// mode), with a classification and a description, by classification (or by
// income-statement ordering) and level; values 0. Every value is bound.
std::vector<ContaConsulta> ContasDemonstracao(const SelecaoEmpresas& empresas, ClassesContas classes,
                                              bool ordemDRE);

// The parent of each account (RetornaCodContaSuperiorPlano); in company-list mode
// each company's rows find their parents among their own and in their own chart.
std::vector<qint64> RetornaSuperioresContas(const std::vector<ContaConsulta>& contas,
                                            const SelecaoEmpresas& empresas, int empresa);

// An account's four figures; movements absent in statements that carry none.
struct ValoresConta {
    Currency anterior, atual;
    std::optional<Currency> debito, credito;
};

// The display masks of a statement dataset's classification columns (the
// company's account mask; the income-statement ordering's fixed one), where the
// dataset has them.
void MascararOrdenacoes(db::ClientDataSet& dados);

// Appends one account's row: the chart's columns the dataset has, the parent
// (level-1 accounts keep none), the figures with their sides, and the block's
// month, year and period text where the dataset has them. Without `postar` the
// row is left in insert for the caller to complete and post.
void AcrescentarLinhaConta(db::ClientDataSet& dados, const ContaConsulta& conta, qint64 superior,
                           const ValoresConta& valores, int mes = 0, const QString& ano = {},
                           const QString& periodo = {}, bool postar = true);

}  // namespace ctb::reports
