#pragma once
// The bank reconciliation's writing actions: reconcile, undo, and the cash
// movements inserted from statement lines. They reach the window only through
// JanelaConciliacao, which the window implements: the window calls the actions,
// the actions never call into the window's class.

#include "ClientDataSet.h"
#include "DataSet.h"

#include <QString>
#include <functional>
#include <vector>

namespace ctb::ui {
class Button;
}

namespace ctb::db {
class Query;
}

namespace ctb::ledger {

// What the actions read of the window and ask of it.
class JanelaConciliacao {
public:
    // The statement lines, with their "Conciliado" mark.
    virtual db::ClientDataSet& Extrato() = 0;
    virtual std::vector<db::Bookmark> LinhasSelecionadas() const = 0;
    // The selected rows of the base module's quCXMov.
    virtual std::vector<db::Bookmark> MovimentosSelecionados() const = 0;
    virtual bool MultiplaSelecao() const = 0;
    // The history option as shown ("1 - ..."); empty when none is chosen.
    virtual QString TextoHistorico() const = 0;
    // The bank chosen, and its cash account (empty when it has none).
    virtual QString Banco() const = 0;
    virtual QString ContaDoBanco() const = 0;
    // The buttons that write, and "S&air": off while an action runs.
    virtual std::vector<ui::Button*> BotoesDeEscrita() const = 0;
    // The movements searched again after an insert.
    virtual void Pesquisar() = 0;

protected:
    ~JanelaConciliacao() = default;
};

class AcoesConciliacao {
public:
    explicit AcoesConciliacao(JanelaConciliacao& janela) : m_janela(janela) {}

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

private:
    // Runs one of the actions: the buttons off meanwhile, its trace pair, and a
    // failure reported with `falha`.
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
    // Each statement line of `linhas` marked reconciled or not.
    void MarcarLinhas(const std::vector<db::Bookmark>& linhas, bool conciliado);

    JanelaConciliacao& m_janela;
};

}  // namespace ctb::ledger
