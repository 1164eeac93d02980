#pragma once
// The standard histories window: one history text at a time, through the data
// module's quCtbHistorico and its rules. Entries pick these texts with F7.

#include "ControlsFwd.h"
#include "Form.h"
#include "ListReport.h"

namespace ctb::ui {
class DbComboBox;
class DbEdit;
class DbMemo;
}  // namespace ctb::ui

namespace ctb::ledger {

class TfmCtbHistorico : public ui::Form {
public:
    TfmCtbHistorico();
    ~TfmCtbHistorico() override;

    ui::DbEdit* dbedCodigo;
    ui::Button* sbProxReg;
    ui::Button* bbPesquisar;
    ui::DbMemo* dbmeDescricao;
    ui::DbComboBox* dbcbTipo;
    ui::DbEdit* dbedCodigoConta;
    ui::Button* bbPesqHist;
    ui::StatusBar* stStatus;
    ui::Button* bbNovo;
    ui::Button* bbExcluir;
    ui::Button* bbSair;
    ui::Button* bbCancelar;
    ui::Button* bbSalvar;
    ui::Button* bbRelatorio;

    void ProximoCodigoDisponivel();  // sbProxReg
    void Pesquisar();                // bbPesquisar
    void PesquisarConta();           // bbPesqHist
    // Every history, for the list report; the caller loads the shown one again.
    report::ListReport ConfiguraRelatorio();
    void Relatorio();                // bbRelatorio
};

extern ui::FormVar<TfmCtbHistorico> fmCtbHistorico;

// The dispatcher's row: the window while it exists, else a new one.
ui::Form* InstanciaCtbHistorico();

}  // namespace ctb::ledger
