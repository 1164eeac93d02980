#pragma once
// Bank reconciliation: a bank statement file (OFX or OFC) beside the cash module's
// movements of the same bank and period. The statement lines live in cdsArquivo;
// the movements are the base module's quCXMov.

#include "ClientDataSet.h"
#include "Connection.h"
#include "Currency.h"
#include "DataSource.h"
#include "Form.h"
#include "uCtbConciliacaoAcoes.h"

namespace ctb::ui {
class Button;
class CheckBox;
class ComboBox;
class DateEdit;
class DbGrid;
class DbLookupCombo;
class FileNameEdit;
class PageControl;
class PopupMenu;
class StatusBar;
class TabSheet;
}  // namespace ctb::ui

class QAction;

namespace ctb::ledger {

class TfmCtbConciliacaoBancaria : public ui::Form, private JanelaConciliacao {
public:
    TfmCtbConciliacaoBancaria();
    ~TfmCtbConciliacaoBancaria() override;

    // Loads the chosen statement file, then searches.
    void CarregarArquivo();
    // " Pesquisar": the bank's movements of the period, with their totals.
    void Pesquisar() override;
    // Double click on a statement line: the movements of the same value on its side.
    void FiltrarCandidatos();
    // The bank chosen in the list; empty when none.
    QString Banco() const override;
    void DefinirBanco(const QString& codigo);

    ui::PageControl* pcFiltro;
    ui::TabSheet *tsFiltro, *tsOpcoes;
    ui::FileNameEdit* edCaminhoArquivo;
    ui::ComboBox* cbHistorico;
    ui::CheckBox* CkMultiplaSelecao;
    ui::DbLookupCombo* dblcBanco;
    ui::Button* bbPesqBanco;
    ui::DateEdit *deDataIni, *deDataFim;
    ui::Button *BtPesqFluxo, *bbSair;
    ui::Button *bbConciliar, *bbDesfazer, *bbInserirNovoLancamento;
    ui::DbGrid *dbgdArquivoOFX, *dbgdCXMovimentoConciliacao;
    ui::StatusBar *stbInfoExtrato, *stbInfo;
    ui::PopupMenu* pmArquivo;
    QAction *MiSelecionarTodos, *MmiLancamentoAutomatica;

    db::ClientDataSet cdsArquivo;
    db::DataSource dsArquivo, dsCXMov, dsBanco;
    // The bank chosen: one row, the list's data field.
    db::ClientDataSet cdsFiltro;
    db::DataSource dsFiltro;

    // The buttons' writing actions.
    AcoesConciliacao acoes{*this};

private:
    void CriarCampos();
    void MostrarTotais(ui::StatusBar& barra, int linhas, Currency saidas, Currency entradas);
    void CarregarMovimentos(const QString& conta, const QString& condicao, const db::Params& valores);
    QString ContaDoBanco() const override;
    void AlternarSelecaoExtrato();

    // What the actions see of the window.
    db::ClientDataSet& Extrato() override { return cdsArquivo; }
    std::vector<db::Bookmark> LinhasSelecionadas() const override;
    std::vector<db::Bookmark> MovimentosSelecionados() const override;
    bool MultiplaSelecao() const override;
    QString TextoHistorico() const override;
    std::vector<ui::Button*> BotoesDeEscrita() const override;
};

extern ui::FormVar<TfmCtbConciliacaoBancaria> fmCtbConciliacaoBancaria;
ui::Form* InstanciaCtbConciliacaoBancaria();

}  // namespace ctb::ledger
