#pragma once
// The listings of the report window: the general ledger (cdsRazao), the journal
// (cdsDiario), the movement by cost centre and account (cdsMvtoCCus) and the
// chart of accounts (cdsPlanoCtas). Plain functions over the window's datasets
// and options, so the window and tests call them alike. They read the entries,
// the chart, the cost centres and the stored balances and write nothing.

#include "Currency.h"
#include "uCTBRelatoriosNovosBalancete.h"
#include "uCTBRelatoriosNovosLinhas.h"

#include <QDate>
#include <QString>

namespace ctb::reports {

// The grouping radio buttons of the ledger and journal pages.
enum class Agrupamento {
    NaoAgrupar,          // "Não Agrupar"
    DataConta,           // "Agrupar por Data, Conta"
    DataContaDocumento,  // "Agrupar por Data, Conta e Documento"
};

// What the listings read from the window's controls themselves.
struct OpcoesListagens {
    bool ckEmiteConsolidados = false;
    Agrupamento razao = Agrupamento::NaoAgrupar;   // CkRazaoNaoAgrupar, CkRazaoDataConta, CkRazaoDataContaDoc
    Agrupamento diario = Agrupamento::NaoAgrupar;  // CkDiarioNaoAgrupar, CkDiarioDataConta, CkDiarioDataContaDoc
    QString EdExFilhosDe;                          // chart: codes separated by ";"
    QString edCodResumidoIni, edCodResumidoFin;    // chart: code range as typed
    QString edOrdenacaoIni, edOrdenacaoFin;        // chart: classification range as typed
};

// The general ledger: each analytic account's entries from `dataInicial` to
// `dataFinal` with the running balance from its opening (the start month's
// stored opening plus the month's movement before the start day). An account
// without entries in the period shows one line with its balance when it has
// one at the start or a month of the period closes other than 0 (not with the
// movement filter "C"). Bounds that are no whole number come as 0; the movement
// filter is "", "C" or "S"; `listaEmpresas` is read in company-list mode only:
// then each row carries its company (PACODIGO, shown), the rows ordered by
// company and classification.
void GerarRazao(DadosRelatorio& dados, const OpcoesListagens& opcoes, int empresa, qint64 codResumidoIni,
                qint64 codResumidoFin, int nivel, qint64 loteIni, qint64 loteFin, qint64 ccustoIni, qint64 ccustoFin,
                const QString& listaEmpresas, const QString& ordenacaoIni, const QString& ordenacaoFin,
                const QString& tipoCodigo, const QString& movimento, const QDate& dataInicial,
                const QDate& dataFinal);

// The journal: every entry of the period in date order, or its sums per day and
// account (and document).
void GerarDiario(DadosRelatorio& dados, const OpcoesListagens& opcoes, int empresa, qint64 codResumidoIni,
                 qint64 codResumidoFin, int nivel, qint64 loteIni, qint64 loteFin, qint64 ccustoIni,
                 qint64 ccustoFin, const QString& ordenacaoIni, const QString& ordenacaoFin,
                 const QString& tipoCodigo, const QString& movimento, const QDate& dataInicial,
                 const QDate& dataFinal);

// One row per account and cost centre with movement in the period, with the
// opening from 1 January and the closing balance.
void GerarMvtoCentroCustoConta(DadosRelatorio& dados, const OpcoesListagens& opcoes, int empresa,
                               qint64 codResumidoIni, qint64 codResumidoFin, int nivel, qint64 loteIni,
                               qint64 loteFin, qint64 ccustoIni, qint64 ccustoFin, const QString& ordenacaoIni,
                               const QString& ordenacaoFin, const QString& tipoCodigo, const QString& movimento,
                               const QDate& dataInicial, const QDate& dataFinal);

// One row of cdsMvtoCCus: the opening (0 when the start is in January) is the
// movement of the companies of `empresas`, the cost centre as listed (null:
// none) and the account from 1 January to the day before the start.
void GravarRegistroMvtoCentroCusto(DadosRelatorio& dados, int sequencia, int empresa, const db::Value& centroCusto,
                                   qint64 conta, const QString& descricaoCentroCusto, const QString& descricaoConta,
                                   const SelecaoEmpresas& empresas, Currency debitos, Currency creditos,
                                   const QDate& dataInicial, const QDate& dataFinal);

// Order clauses the chart listing takes; empty: classification and level.
inline const QString OrdemPlanoOrdenacao = QStringLiteral("pc.pcordenacao, pc.pcnivel ");
inline const QString OrdemPlanoAlfabetica = QStringLiteral("pc.pcdescricao ");

// The chart of accounts, with the code and classification ranges of the options
// and the children of the accounts of EdExFilhosDe left out. Any failure is
// shown as "Erro: " + its message and stops the listing.
void GerarPlanoContas(DadosRelatorio& dados, const OpcoesListagens& opcoes, int empresa, const QString& listaEmpresas,
                      const QString& ordem);

// Declares the listings' four datasets on the window's datasets object.
void CriarDadosListagens(DadosRelatorio& dados);

}  // namespace ctb::reports
