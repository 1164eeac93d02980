#pragma once
// The instalments of one document, as CarregaParcelasPagar loaded them into
// dmGlobal->quParcelas: a modal, read-only grid that Esc or "&Fechar" closes.

#include "DataSource.h"
#include "Form.h"

namespace ctb::ui {
class Button;
class DbGrid;
}  // namespace ctb::ui

namespace ug {

class TfmReceberMostraParcelamento : public ctb::ui::Form {
public:
    // Captioned "Parcelas a Receber" for receivables, else "Parcelas a Pagar".
    explicit TfmReceberMostraParcelamento(bool receber);
    ~TfmReceberMostraParcelamento() override;

    ctb::ui::DbGrid* dbgdParcelas;
    ctb::ui::Button* bbFechar;
    ctb::db::DataSource dsParcelas;
};

}  // namespace ug
