#pragma once
// Bank reconciliation: a bank statement file (OFX or OFC) beside the cash module's
// movements of the same bank and period. The statement lines live in cdsArquivo;
// the movements are the base module's quCXMov.

#include "ClientDataSet.h"
#include "Connection.h"
#include "Currency.h"
#include "DataSource.h"
#include "Form.h"

#include <functional>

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

namespace ctb::db {
class Query;
}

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

    // "&Conciliar": the current line and movement, or in multiple mode the
    // selected lines and movements whose sums agree.
    void Conciliar();
    // "&Desfazer": the selected lines and movements no longer reconciled.
    void Desfazer();
    // "&Inserir Lançamento": a movement per selected line toward one chosen account.
    void InserirLancamentos();
    // The menu's automatic insert: each line toward the account learned for its text.
    void LancamentoAutomatico();
    // The leading digit of the chosen history option; 0 when none is chosen.
    int OpcaoHistorico() const;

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

private:
    void CriarCampos();
    void MostrarTotais(ui::StatusBar& barra, int linhas, Currency saidas, Currency entradas);
    void CarregarMovimentos(const QString& conta, const QString& condicao, const db::Params& valores);
    QString ContaDoBanco() const;
    void AlternarSelecaoExtrato();

    // uCtbConciliacaoAcoes.cpp
    // Runs one of the writing actions: the buttons off meanwhile, its trace pair,
    // and a failure reported with `falha`.
    void Executar(const QString& metodo, const QString& textoFalhaBanco, const QString& falha,
                  const std::function<void()>& acao);
    void ConciliarAtual();
    void ConciliarSelecionados();
    // The current movement of `q` reconciled, its history as the option says for `texto`.
    void MarcarConciliado(db::Query& q, const QString& texto) const;
    void DesfazerSelecionados();
    // The selection check of multiple mode; false (with its message) when the sums differ.
    bool ValidaConciliacao();
    // The history a reconciled movement of `conta` takes; `atual` when the option keeps it.
    QString HistoricoConciliacao(const QString& conta, const QString& texto, const QString& atual) const;
    // The history of a movement inserted toward `destino`.
    QString HistoricoInsercao(const QString& destino, const QString& texto) const;
    QString HistoricoAprendido(const QString& conta, const QString& texto) const;
    // The bank's cash account, or the one the user picks when the bank has none.
    QString ContaOrigem();
    // A movement per selected line (the current one when none is), toward the
    // account `destino` gives for the line's text (empty: the line is skipped).
    void InserirLinhas(const QString& contaBanco, const std::function<QString(const QString&)>& destino);
};

extern ui::FormVar<TfmCtbConciliacaoBancaria> fmCtbConciliacaoBancaria;
ui::Form* InstanciaCtbConciliacaoBancaria();

}  // namespace ctb::ledger
