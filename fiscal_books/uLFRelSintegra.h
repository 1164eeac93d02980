#pragma once
// "Informações para Sintegra": the state and the records the legacy report
// program is to write in the SINTEGRA file it makes.

#include "ControlsFwd.h"
#include "Form.h"

namespace ctb::fiscal_books {

class TfmLFRelatorioSintegra : public ui::Form {
public:
    explicit TfmLFRelatorioSintegra(QWidget* dono = nullptr);

    ui::ComboBox* cbEstado;
    ui::CheckBox *ck70, *ck77, *ck75, *ck54, *ckGaraItem;
    ui::Button *bbOk, *bbCancelar;
};

extern ui::FormVar<TfmLFRelatorioSintegra> fmLFRelatorioSintegra;

// What the dialog hands to the report program: the state, then "70=", "75=",
// "54=" and "77=" each with "True" or "False".
struct OpcoesSintegra {
    QString uf, r70, r75, r54, r77;
};

// Shows the dialog modally over `dono`. On "OK" fills `opcoes` and returns the
// state of "Gerar Itens das Notas Fiscais"; otherwise false, `opcoes` as it was.
bool MostraJanelaSintegra(QWidget* dono, OpcoesSintegra& opcoes);

}  // namespace ctb::fiscal_books
