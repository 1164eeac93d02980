#pragma once
// The DLPA facts window: the catalogue of accounting facts that DLPA statements
// are made of, one at a time over the data module's quCtbDLPAFatContab, and its
// list on paper. The main program creates it.

#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"
#include "ListReport.h"

namespace ctb::ui {
class DbEdit;
class DbMemo;
}  // namespace ctb::ui

namespace ctb::ledger {

class TfmCtbDLPAFatContab : public ui::Form {
public:
    TfmCtbDLPAFatContab();
    ~TfmCtbDLPAFatContab() override;

    ui::DbEdit* dbedCodigo;
    ui::DbMemo* dbmeDescricao;
    ui::DbEdit* dbedCodigoConta;
    ui::Button* bbPesquisar;
    ui::Button* bbNovo;
    ui::Button* bbSalvar;
    ui::Button* bbCancelar;
    ui::Button* bbExcluir;
    ui::Button* bbRelatorio;
    ui::Button* bbSair;
    ui::StatusBar* stStatus;
    db::DataSource dsDLPA;

    void Pesquisar();  // bbPesquisar
    // Every fact by sequence, for the list; the caller loads the current one again.
    report::ListReport ConfiguraRelatorio();
    void Relatorio();  // bbRelatorio
};

extern ui::FormVar<TfmCtbDLPAFatContab> fmCtbDLPAFatContab;

// The window while it exists, else a new one (the main program shows it).
ui::Form* InstanciaCtbDLPAFatContab();

}  // namespace ctb::ledger
