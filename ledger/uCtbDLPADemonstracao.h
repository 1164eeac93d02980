#pragma once
// The DLPA statements window: one statement of an account and period at a time
// over the data module's quCtbDLPADemonstracoes, with its fact items in a grid
// (quCtbDLPADemoIte, which follows the current statement). The main program
// creates it.

#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"

namespace ctb::ui {
class DbComboBox;
class DbEdit;
}  // namespace ctb::ui

namespace ctb::ledger {

class TfmCtbDLPADemonstracao : public ui::Form {
public:
    TfmCtbDLPADemonstracao();
    ~TfmCtbDLPADemonstracao() override;

    ui::DbEdit* dbedCodigo;
    ui::DbEdit* dbedRXPeriodo;
    ui::DbEdit* dbedCodigoConta;
    ui::Button* bbPesquisarConta;
    ui::DbEdit* dbedValorSaldoInicial;
    ui::DbComboBox* dbcbIndSaldoIni;
    ui::DbEdit* dbedValorSaldoFinal;
    ui::DbComboBox* dbcbIndSaldoFinal;
    ui::DbEdit* dbedEmpProcessada;
    ui::DbComboBox* dbCbTipo;
    ui::DbEdit* dbedOrdenacao;  // hidden
    ui::DbEdit* dbedDescricao;  // hidden
    ui::Button* bbPesquisar;
    ui::Button* bbNovo;
    ui::Button* bbSalvar;
    ui::Button* bbCancelar;
    ui::Button* bbExcluir;
    ui::Button* bbSair;
    ui::DbGrid* dbgdDLPAItensMovimento;
    db::DataSource dsDLPADemonstracoes, dsDLPADemoITE;

    void PesquisarConta();  // bbPesquisarConta
    void Pesquisar();       // bbPesquisar
    void FatoDoItem();      // the item grid's ellipsis on "Seq. Fato Contábil"
};

extern ui::FormVar<TfmCtbDLPADemonstracao> fmCtbDLPADemonstracao;

// The window while it exists, else a new one (the main program shows it).
ui::Form* InstanciaCtbDLPADemonstracao();

}  // namespace ctb::ledger
