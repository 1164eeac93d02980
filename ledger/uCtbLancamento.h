#pragma once
// The journal-entry window: a keyboard-driven grid of the active company's
// entries, with function keys for every aid around an entry. The rows' rules
// belong to the data module's entry dataset; the window adds the statement it
// opens, the keys, the column moves that speed up typing and two small dialogs.

#include "DataSource.h"
#include "Form.h"
#include "Value.h"

#include <functional>
#include <vector>

namespace ctb::ui {
class DbGrid;
class DbMemo;
class Button;
class StatusBar;
}  // namespace ctb::ui

namespace ctb::ledger {

class TfmCtbLancamento : public ui::Form {
public:
    TfmCtbLancamento();
    ~TfmCtbLancamento() override;

    ui::DbGrid* dbgdCtbLancamento;
    db::DataSource dsLancamento;
    ui::StatusBar* sbTeclas1;
    ui::StatusBar* sbTeclas2;

    // Window state, reset with each new window.
    bool bLoteDocumento = true;  // F12
    bool bParaNaData = false;    // Ctrl+D

    // Reopens the grid on one entry.
    void CarregaLancamento(int sequencia);
    // F4: a period and a lot.
    void SelecaoCtbLancamentosPeriodo();
    // Reopens the grid on the entries posted in the period; lot 0 means every lot.
    void AbrirPeriodo(const QDate& inicial, const QDate& final, qint64 lote);
    // Reopens the grid on every entry of the lot, whatever its date.
    void AbrirLote(qint64 lote);
    // F3: the entry's values in other currencies, per discharge account.
    void InformarMoeda(int conta);

private:
    void abrir(const QString& condicao, const std::vector<std::pair<QString, db::Value>>& params);
    void teclas(int& key, Qt::KeyboardModifiers shift);
    void botaoDaColuna();
    void saindoDaColuna();
    void entrandoNaColuna();
    void selecionaPontoEVirgula(bool caretBefore);
    void comLancamento(const std::function<void()>& action);
    void abrirHistorico();
    void historicoPadrao(const std::function<void(const QString& code, const QString& text)>& apply);
    bool semSalto() const;
    // The account search; on confirm the row goes into edit with the account in `field`.
    void contaPesquisada(const QString& field);
};

// The history memo window: the entry's long history text and a standard-history lookup.
class TfmCtbLancamentoHist : public ui::Form {
public:
    explicit TfmCtbLancamentoHist(db::DataSource& source);
    ui::DbMemo* dbmeHistorico;
    ui::Button* bbPesqhist;

private:
    bool m_cancelado = false;  // Esc: closes without saving
};

extern ui::FormVar<TfmCtbLancamento> fmCtbLancamento;
extern ui::FormVar<TfmCtbLancamentoHist> fmCtbLancamentoHist;

// Loads one entry into the open journal-entry window; nothing when it is closed.
void CarregaCtbLancamento(int sequencia);

}  // namespace ctb::ledger
