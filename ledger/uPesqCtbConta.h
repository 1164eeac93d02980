#pragma once
// The account search: the modal search of the active company's chart of accounts
// that every window asking for an account borrows.

#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"
#include "Query.h"

namespace ctb::ledger {

class TfmPesquisaCtbConta : public ui::Form {
public:
    TfmPesquisaCtbConta();

    ui::Edit* edConta;
    ui::Edit* edDescricao;
    ui::ComboBox* cbNivel;
    ui::ComboBox* cbTipo;
    ui::MaskEdit* edOrdenacao;
    ui::Button* bbPesquisa;
    ui::RadioGroup* rgOnde;
    ui::RadioGroup* rgOrdem;
    ui::DbGrid* dbgdPlanoContas;
    ui::StatusBar* stInformacao;
    db::Query quConsulta;
    db::DataSource dsqcon;

    // Searches with the five texts as typed; returns "Registros Encontrados: <n>".
    QString Pesquisar(const QString& conta, const QString& descricao, const QString& nivel, const QString& tipo,
                      const QString& ordenacao);

private:
    void bbPesquisaClick();
    void formatarCampos();
};

extern ui::FormVar<TfmPesquisaCtbConta> fmPesquisaCtbConta;

// Shows the search modal; on confirm writes the chosen account and returns true,
// otherwise leaves both arguments alone and returns false.
bool SelecionaCtbConta(int& codigoConta, QString& descricao);

}  // namespace ctb::ledger
