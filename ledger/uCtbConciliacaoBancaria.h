#pragma once
// Bank reconciliation: a bank statement file (OFX or OFC) beside the cash module's
// movements of the same bank and period. The statement lines live in cdsArquivo;
// the movements are the base module's quCXMov.

#include "ClientDataSet.h"
#include "Connection.h"
#include "Currency.h"
#include "DataSource.h"
#include "Form.h"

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

class TfmCtbConciliacaoBancaria : public ui::Form {
public:
    TfmCtbConciliacaoBancaria();
    ~TfmCtbConciliacaoBancaria() override;

    // Loads the chosen statement file, then searches.
    void CarregarArquivo();
    // " Pesquisar": the bank's movements of the period, with their totals.
    void Pesquisar();
    // Double click on a statement line: the movements of the same value on its side.
    void FiltrarCandidatos();
    // The bank chosen in the list; empty when none.
    QString Banco() const;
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
    ui::DbGrid *dbgdArquivoOFX, *dbgdCXMovimentoConciliacao;
    ui::StatusBar *stbInfoExtrato, *stbInfo;
    ui::PopupMenu* pmArquivo;
    QAction* MiSelecionarTodos;

    db::ClientDataSet cdsArquivo;
    db::DataSource dsArquivo, dsCXMov, dsBanco;
    // The bank chosen: one row, the list's data field.
    db::ClientDataSet cdsFiltro;
    db::DataSource dsFiltro;

private:
    void CriarCampos();
    void MostrarTotais(ui::StatusBar& barra, int linhas, Currency saidas, Currency entradas);
    void CarregarMovimentos(const QString& conta, const QString& condicao, const db::Params& valores);
    QString ContaDoBanco() const;
    void AlternarSelecaoExtrato();
};

extern ui::FormVar<TfmCtbConciliacaoBancaria> fmCtbConciliacaoBancaria;
ui::Form* InstanciaCtbConciliacaoBancaria();

}  // namespace ctb::ledger
