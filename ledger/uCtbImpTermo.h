#pragma once
// The book-term window: the opening and closing terms of the accounting books,
// one at a time over the data module's quCtbTermo (every term, newest first),
// printed through the term page of the report data module.

#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"

namespace ctb::ui {
class DbEdit;
class DbMemo;
}  // namespace ctb::ui

namespace ctb::ledger {

class TfmCtbTermo : public ui::Form {
public:
    TfmCtbTermo();
    ~TfmCtbTermo() override;

    ui::DbEdit* dbedNome;
    ui::DbMemo* dbmeTexto;
    ui::DbEdit* dbedUltLanc;
    ui::DbEdit* dbedNLivro;
    ui::DbEdit* dbedPinicial;
    ui::Button* sbant;
    ui::Button* sbProx;
    ui::Button* bbNovo;
    ui::Button* bbExcluir;
    ui::Button* bbCancelar;
    ui::Button* bbSalvar;
    ui::Button* bbRelatorio;
    ui::Button* bbSair;
    ui::DbGrid* dbgdTermo;
    db::DataSource dsTermo;

    // sbant, sbProx: the term typed is saved before the move.
    void TermoVizinho(bool proximo);
    // bbRelatorio: the opening term, then the closing term.
    void ImprimirTermos();
};

extern ui::FormVar<TfmCtbTermo> fmCtbTermo;

// The dispatcher's row: the window while it exists, else a new one.
ui::Form* InstanciaCtbTermo();

}  // namespace ctb::ledger
