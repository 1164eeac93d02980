#pragma once
// The accumulated trial balance ("Balancete Acumulativo"): one row per account for
// a whole period of months, with the first month's opening balance, the debits
// and credits of every month and the last month's closing balance, rolled up into
// the synthetic accounts. Also the reading of a period's stored rows and the row
// of an account that the statements built from them share.

#include "Currency.h"
#include "uCTBRelatoriosNovosBalancete.h"
#include "uCTBRelatoriosNovosLinhas.h"

#include <QDate>
#include <QString>
#include <map>
#include <utility>
#include <vector>

namespace ctb::reports {

// Fills cdsBalancete with one block (ANO the exercise, MES the period's last
// month) of every account of the chart for `meses` months from `mesInicial` of
// `exercicio`; values as stored, PRINT from the closing balance and the window's
// movement choice (opcoes.cbLancamentos); then rolls it up and applies the
// selection of `tipoRelatorio`. An exercise that is not a whole number aborts with
// "Erro: Exercício informado inválido!".
void GerarBalanceteAcumulativo(DadosRelatorio& dados, const OpcoesBalancete& opcoes, int empresa, int mesInicial,
                               int meses, const QString& listaEmpresas, const QString& exercicio,
                               const QString& ordenacaoIni, const QString& ordenacaoFin, const QString& tipoCodigo,
                               const QString& movimento, const QString& tipoConta, qint64 codResumidoIni,
                               qint64 codResumidoFin, int nivel, const QString& tipoRelatorio);

// The stored rows of the analytic accounts of the selection from the month of
// `inicio` to the month of `fim` (only the months listed in `soMeses`, when
// given), in one read: per company and account (999 when consolidated, the
// companies' rows of a month summed), oldest month first, in the account's own
// currency ("00" when it has none).
using SaldosPorConta = std::map<std::pair<int, qint64>, std::vector<SaldoMes>>;
SaldosPorConta SaldosDoPeriodo(const SelecaoEmpresas& empresas, const QDate& inicio, const QDate& fim,
                               const std::vector<int>& soMeses = {});


}  // namespace ctb::reports
