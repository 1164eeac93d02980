#pragma once
// The income statements: of a month ("DRE Gerencial", movements only) and of a
// period ("DRE Acumulativo", the latest month's stored row), both rebuilt from
// the closing entries (LCID 'E') once the year was closed, since closing zeroes
// every result account; the income-statement rows (cdsDRE) that the DRE kinds
// and "Previsão" print; and the total lines composed from lettered accounts.

#include "Currency.h"
#include "uCTBRelatoriosNovosBalancete.h"
#include "uCTBRelatoriosNovosContas.h"
#include "uCTBRelatoriosNovosLinhas.h"

#include <QDate>
#include <QString>
#include <map>
#include <set>

namespace ctb::reports {

// The companies whose closing entries fall between the days (the listed
// companies as one, 999, when consolidated). A day that is no date warns
// "Erro: Data Inválida!" and aborts.
std::set<int> EmpresasComEncerramento(const SelecaoEmpresas& empresas, const QDate& de, const QDate& ate);

// The closing entries' debits and credits of each account between the days,
// keyed by company (999 when consolidated) and account (quSldAnterior).
struct SomaEncerramento {
    Currency debito, credito;
};
std::map<std::pair<int, qint64>, SomaEncerramento> quSldAnterior(const SelecaoEmpresas& empresas, const QDate& de,
                                                                 const QDate& ate);

// The figures a closing undid: no opening, the closing credits as debits and the
// closing debits as credits, and their difference.
ValoresConta ValoresEncerramento(const SomaEncerramento& soma);

// "DRE Gerencial" and "DRE Acumulativo" for GerarBalancete, which has checked the
// exercise and chosen the companies: the blocks in cdsBalancete, the selection,
// then cdsDRE (MontarDRE). False, and nothing done, for any other kind; every
// kind clears the accumulated statement's printed period.
bool GerarDRE(DadosRelatorio& dados, const OpcoesBalancete& opcoes, const SelecaoEmpresas& empresas, int empresa,
              int mesInicial, int meses, int ano, const QString& tipoRelatorio, const SelecaoRelatorio& selecao,
              bool comporLetras);

// The income-statement rows of "DRE Gerencial", "DRE Acumulativo" and "Previsão"
// from every block of cdsBalancete, whatever its selection shows: the result
// accounts, PRINT by the account-type and movement choices, the print filter on;
// then, when asked, the lettered totals and the selection. Other kinds: nothing.
void MontarDRE(DadosRelatorio& dados, const OpcoesBalancete& opcoes, const QString& tipoRelatorio,
               const SelecaoRelatorio& selecao, bool comporLetras);

// Copies the rows of classes 3 and above of `origem` (its filter off for the
// copy) into `destino` with PRINT set; "DRE Gerencial" puts the side of debits
// minus credits in ID_SLD_ANTERIOR. Without movements the movement and forecast
// columns stay empty.
void CopiarContasResultado(db::ClientDataSet& origem, db::ClientDataSet& destino, const OpcoesBalancete& opcoes,
                           bool gerencial, bool comMovimentos);

// "PRINT = True", and only accounts with an income-statement ordering when
// ckComOrdeDRE; switched on, on the first row.
void FiltrarImpressaoDRE(db::ClientDataSet& dre, bool somenteComOrdemDRE);

// How a composed total line is written.
enum class RegraLetras {
    Gerencial,    // current value, debits, and the debits' side in ID_SLD_ANTERIOR
    Periodo,      // the four figures
    Comparativo,  // the two years
};

// Each row shown whose PCLETRA lists letters ("A B": positions 1, 3, 5... up to a
// blank or "-"; "- - - - - - - - -" none) gets the sums of the rows lettered so
// (RetornaValorLetra), in the statement's order, so a total may use one above it.
void ComporLetrasDRE(db::ClientDataSet& dre, RegraLetras regra);

}  // namespace ctb::reports
