#pragma once
// The trial balance generator: one block of rows per month of the period in
// cdsBalancete, read from the chart and the stored monthly balances, each block
// rolled up into its synthetic accounts; for one company, a typed company list
// or a consolidation into company 999. Plain functions, so the report window and
// tests call them alike.

#include "Currency.h"
#include "uCTBRelatoriosNovosLinhas.h"
#include "uDados.h"

#include <QDate>
#include <QString>
#include <map>
#include <vector>

namespace ctb::reports {

// The report window's options the generator reads, as they stand.
struct OpcoesBalancete {
    bool ckEmiteConsolidados = false;    // "Emite Consolidados"
    bool ckBalanceteComOrdeDRE = false;  // "Balancete c/ Ordenação DRE"
    bool ckDetalharCentroCusto = false;  // "Detalhar Centro de Custo"
    bool ckComOrdeDRE = false;           // "Somente c/ Ordenação DRE"
    QString cbTipoConta = QStringLiteral("Todas as Contas");
    QString cbLancamentos = QStringLiteral("Todos Lançamentos");
    // The statement's currency ("Moeda:", two digits): "00" the company's own,
    // every account in it whatever currency it has of its own.
    QString moeda = QStringLiteral("00");
};

// The companies a statement reads: one company, a list of companies each with its
// own rows, or a list merged into company 999.
struct SelecaoEmpresas {
    std::vector<int> empresas;
    bool consolidado = false;
    bool lista = false;  // company-list mode: rows per company
    QString moeda = QStringLiteral("00");  // the currency of the stored rows read

    // "pc.pacodigo = :E0" or "pc.pacodigo in (:E0, :E1, ...)", codes bound.
    ug::Filtro condicao(const QString& alias = QStringLiteral("pc")) const;
};

// The selection for a statement: the consolidation list of the active company
// when asked; the typed list in company-list mode (RELATORIOS_LISTA_EMPRESAS);
// else the company alone. A list that is not whole numbers separated by commas
// warns and aborts.
SelecaoEmpresas SelecionarEmpresas(int empresa, const QString& listaDigitada, bool consolidado);

// The stored rows of every selected company brought up to date up to `ate`'s
// month: a statement calls it before it reads them. In another currency the
// rows are rebuilt on the user's request only ("Atualizar Saldos", which needs
// the rates): rows older than the entries stop the statement, naming the months.
void SaldosEmDia(const SelecaoEmpresas& empresas, const QDate& ate);

// The account query's two balance columns turned into the opening balance stored
// for the month of `inicio` and the closing balance stored for the month of
// `fim`, read from the rows the statement joins as `sc` (the same rows its
// movements sum); the months are bound as :SC_PERIODO_INI and :SC_PERIODO_FIM.
ug::Filtro MudaSqlSaldo(const ug::Filtro& instrucao, const QDate& inicio, const QDate& fim);

// Fills cdsBalancete with one block per month from `mesInicial` of `exercicio`
// for `meses` months, for "Balancete", "Balanço", "Previsão" and "DRE Gerencial",
// or one block for the period for "DRE Acumulativo"; then applies the selection,
// and for the last three fills cdsDRE. An exercise that is not a whole number
// aborts with "Erro: Exercício informado inválido!".
void GerarBalancete(DadosRelatorio& dados, const OpcoesBalancete& opcoes, int empresa, int mesInicial, int meses,
                    const QString& listaEmpresas, const QString& exercicio, const QString& tipoRelatorio,
                    qint64 codResumidoIni, qint64 codResumidoFin, int nivel, const QString& ordenacaoIni,
                    const QString& ordenacaoFin, const QString& tipoCodigo, const QString& movimento,
                    const QString& tipoConta, bool comporLetras);

// "Detalhar Centro de Custo": a block's entries summed by account and cost
// centre, for the accounts that have stored rows in the block (tested for
// existence only, so several currencies never multiply the sums), truncated.
struct LinhaCentroCusto {
    QString descricao;  // "   code - description", or "Não Especificado"
    ctb::Currency debito, credito;
};
using CentrosCustoBloco = std::map<std::pair<int, qint64>, std::vector<LinhaCentroCusto>>;
CentrosCustoBloco CentrosCustoDoBloco(const SelecaoEmpresas& empresas, const QDate& inicio, const QDate& fim);
// Appends, after an analytic result account's row (class 3 and above), its
// cost-centre lines: one level below, debit, credit, credit − debit, and the
// block's year, month and period text; nothing for other accounts.
void AcrescentarCentrosCusto(db::ClientDataSet& cds, const CentrosCustoBloco& centros, const ContaConsulta& conta,
                             int mes, const QString& ano, const QString& periodo);

// One month's stored row of an account (quSaldos).
struct SaldoMes {
    int empresa = 0;  // 999 when consolidated
    QDate periodo;
    QString moeda;
    ctb::Currency anterior, atual, debito, credito;
};

// The stored rows of an analytic account from `inicio` to `fim`, oldest first, so
// the last is the latest month; in the account's own currency ("00" when it has
// none), one row per month. Consolidated: the companies' rows of a month summed.
std::vector<SaldoMes> quSaldos(const SelecaoEmpresas& empresas, int empresa, qint64 conta, const QDate& inicio,
                               const QDate& fim);

// The generator's account query for the period `inicio` to `fim`, fetched whole
// (its values: the first month's opening, the months' movements, the last
// month's closing, as stored), for the statements built over the same chart.
std::vector<ContaConsulta> ContasDoPeriodo(const SelecaoEmpresas& empresas, const QString& tipoRelatorio,
                                           const QDate& inicio, const QDate& fim);

}  // namespace ctb::reports
