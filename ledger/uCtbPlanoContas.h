#pragma once
// The chart-of-accounts window: one account of the active company at a time,
// with its discharge accounts and allowed cost centres, the stored balances of a
// month (also summed over the companies consolidated with it, a view that writes
// nothing), the forecast of a month in one currency, the change of an account's
// code everywhere it is used, and the cash-flow account made from a ledger
// account. The rows' rules belong to the data module's datasets.

#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"
#include "ListReport.h"

#include <QDate>

namespace ctb::db {
class Query;
}

namespace ctb::ui {
class Label;
class PageControl;
class TabSheet;
}  // namespace ctb::ui

namespace ctb::ledger {

class TfrCamposConta;

class TfmCtbPlanoContas : public ui::Form {
public:
    TfmCtbPlanoContas();
    ~TfmCtbPlanoContas() override;

    ui::PageControl* pcPlanoContas;
    ui::TabSheet* tsCadastro;
    ui::TabSheet* tsSaldos;
    ui::TabSheet* tsPrevisao;
    TfrCamposConta* frCamposConta;
    QWidget* paDetalhes;
    ui::DbGrid* dbgdContasDesc;
    ui::DbGrid* dbgdCCpermitidos;
    ui::Edit* edConta;
    ui::Edit* EdDescConta;
    ui::CheckBox* ckMostraSaldosConsolidados;
    ui::Button* BtPesqSaldo;
    ui::DbGrid* dbgdSaldos;
    ui::Edit* edMoeda;
    ui::Label* laDescricaoMoeda;
    ui::DbGrid* dbgdPrevisao;
    ui::Button* bbNovo;
    ui::Button* bbSalvar;
    ui::Button* bbRelatorio;
    ui::Button* bbOutros;
    ui::Button* bbCancelar;
    ui::Button* bbExcluir;
    ui::Button* bbSair;
    db::DataSource dsPlanoContas, dsCtaDesc, dsCtaCC, dsSaldo, dsPrevisao;

    // The balances of the month of `mes` for the active company.
    void CarregaSaldoPeriodo(const QDate& mes);
    // The forecast of `periodo` ("MMYYYY") in `moeda`.
    void CarregaCtbPrevisao(const QString& periodo, const QString& moeda);
    void CarregaCCPermitidos(int conta);
    // What the currency label shows for a code.
    QString CarregaMoeda(const QString& codigo);
    // The list reports of the three tabs; the register's reloads every account of
    // the company, so its caller loads the shown account again.
    report::ListReport ConfiguraRelatorioContas();
    report::ListReport ConfiguraRelatorioSaldos();
    report::ListReport ConfiguraRelatorioPrevisao();

    // What the buttons and events run.
    void NovoRegistro();             // bbNovo
    void ProximoCodigoDisponivel();  // sbProxReg
    void RegistroVizinho(bool proximo);  // sbProx, sbAnt
    void PesquisaDetalhada();        // bbPesquisar
    void TrocaCodigoConta();         // click on "Código"
    void ContaFluxoCaixa();          // bbCaixa
    void PesquisaSaldos();           // ckMostraSaldosConsolidados, BtPesqSaldo
    void Outros();                   // bbOutros
    void Relatorio();                // bbRelatorio
    void MudouAba();                 // pcPlanoContas
    void SaiuDaMoeda();              // leaving edMoeda
    void FormActivate();
    void FormDeactivate();
    // The account of that code of the active company, 0 for none.
    void CarregaConta(int codigo);

protected:
    bool event(QEvent* e) override;

private:
    // The dataset the record buttons act on; none while the tab shows the consolidated balances.
    db::DataSet* datasetDaAba();
    bool saldosConsolidados() const;
    // The balances grid and the record buttons, off where nothing may be written.
    void atualizarEdicao();
    void mostrarDetalhes(bool mostrar);
    void contaMudou();
    void novaPrevisao();
    // The balances tab shows `q` (quCtbSaldo or the consolidated one); the other is closed.
    void mostrarSaldos(db::Query& q);
    // The balances of a month summed over `empresas`, with the search's conditions when asked;
    // `consolidados`: into the read-only dataset.
    void abrirSaldos(const QDate& mes, const QList<int>& empresas, bool comFiltros, bool consolidados);
    QString m_sqlConta;  // the register's statement, one account of the company
};

extern ui::FormVar<TfmCtbPlanoContas> fmCtbPlanoContas;

// The dispatcher's row: the window while it exists, else a new one.
ui::Form* InstanciaCtbPlanoContas();
// Opens the chart window (or brings it forward) and appends a new account
// described `descricao`, left in insert; nothing without the data module.
void AbreCtbContas(const QString& descricao);

}  // namespace ctb::ledger
