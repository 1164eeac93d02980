#pragma once
// The rows of the accounting statements: the report window's in-memory datasets
// and the routines every generator and print form relies on: clearing, each
// account's parent, the roll-up of a block into its parents, the lettered sums of
// income-statement total lines, the page-skip marker and the user's selection.
// Plain functions over memory tables, so the window and tests call them alike.

#include "ClientDataSet.h"
#include "Currency.h"
#include "uRamosPlano.h"

#include <QString>
#include <vector>

namespace ctb::reports {

// The statement datasets the report window owns. All but cdsTmp are open from
// creation; cdsTmp gets its fields from the layout that fills it.
class DadosRelatorio {
public:
    DadosRelatorio();
    DadosRelatorio(const DadosRelatorio&) = delete;
    DadosRelatorio& operator=(const DadosRelatorio&) = delete;

    db::ClientDataSet cdsBalancete;           // trial balance, balance sheet, monthly blocks
    db::ClientDataSet cdsDRE;                 // income statement
    db::ClientDataSet cdsDREComparativo;      // income statement, ITG 1000 comparative
    db::ClientDataSet cdsBalanco;             // comparative balance sheet
    db::ClientDataSet cdsBalancoComparativo;  // comparative balance sheet, ITG 1000
    db::ClientDataSet cdsTmp;                 // analytic layouts

    // The printed period of the last "DRE Acumulativo", "Período: dd/mm/yyyy a
    // dd/mm/yyyy"; GerarBalancete clears it first, whatever the kind.
    QString sPeriodoIMPRESSAO_DRE_ACUMULATIVO;
    // The listings (uCTBRelatoriosNovosListagens.h), declared there.
    db::ClientDataSet cdsRazao;      // general ledger
    db::ClientDataSet cdsDiario;     // journal
    db::ClientDataSet cdsMvtoCCus;   // movement by cost centre and account
    db::ClientDataSet cdsPlanoCtas;  // chart of accounts
};

// Switches the filter off and removes every row; a failure is shown and aborts.
void LimparClientDataSet(db::ClientDataSet& dados);

// One fetched row of the generators' account query (quContas).
struct ContaConsulta {
    int empresa = 0;
    qint64 codigo = 0;
    QString descricao, ordenacao, ordenacaoDRE, tipo, nivel, letra, letraConta;
    qint64 centroCusto = 0;
    ctb::Currency sldAnterior, movDebitos, movCreditos, sldAtual;
};

// The parent code of contas[atual]: the synthetic account of the company whose
// classification the account's extends, the longest such (frame::RamoDaConta),
// wherever the rows' order puts it; 0 when none does. A blank or "0"
// classification warns and gives 0. `sinteticas`, the company's synthetic
// accounts as SinteticasPlano reads them, spares a read of the chart for each
// account of a long list.
using SinteticaPlano = frame::RamoPlano;
std::vector<SinteticaPlano> SinteticasPlano(int empresa);
qint64 RetornaCodContaSuperiorPlano(int empresa, const std::vector<ContaConsulta>& contas, std::size_t atual,
                                   const std::vector<SinteticaPlano>* sinteticas = nullptr);

// Adds each row of the block (ANO = year, MES = month) into its parent, from the
// last row to the first, and refreshes the balance sides. Datasets without MES
// (the balance-sheet comparatives) roll up whole, the year only shown; those
// without movements roll up balances only. Leaves the dataset unfiltered.
void CalcularSaldosContas(db::ClientDataSet& dados, int mes, int ano);

// The sums over the statement's rows whose PCLETRACONTA is the letter.
struct ValoresLetra {
    ctb::Currency sldAtual;       // the routine's result
    ctb::Currency mvtoDebito;     // the four sums it hands back, in their order
    ctb::Currency sldAnterior;
    ctb::Currency mvtoCredito;
    ctb::Currency mvtoDebito2;    // the debits again
};
ValoresLetra RetornaValorLetra(const QString& letra, db::ClientDataSet& demonstrativo);

// SALTO "S" on an analytic row followed by a synthetic one, "N" on the others.
void VerificaSaltoGrupoContas(db::ClientDataSet& dados);

// Adds a condition to the dataset's filter text (joined by " and ").
void AcrescentarFiltroRelatorio(const QString& condicao, db::DataSet& dados);

// The window's selection, as its controls hold it (a box that is no whole number
// counts as 0).
struct SelecaoRelatorio {
    int cbNivel = 0;
    QString cbCodConta = QStringLiteral("Reduzido");  // "Reduzido" or "Ordenação"
    qint64 edCodResumidoIni = 0, edCodResumidoFin = 0;
    QString edOrdenacaoIni, edOrdenacaoFin;
    QString cbLancamentos = QStringLiteral("Todos Lançamentos");
    QString cbTipoConta = QStringLiteral("Todas as Contas");
};

// Narrows the finished rows to the selection, for the report kinds that take one;
// any filter text left on the dataset is switched on. A failure keeps the old
// filter, is shown and aborts.
void AplicarFiltrosRelatorios(const QString& tipoRelatorio, db::ClientDataSet& dados, const SelecaoRelatorio& selecao);

}  // namespace ctb::reports
