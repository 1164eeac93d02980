#pragma once
// "Dados do Registro 88": the company settings the SINTEGRA file's records 88
// write as the state lays them out, each typed at its width.

#include "ControlsFwd.h"
#include "Form.h"

namespace ctb::fiscal_books {

class TfmLFSintegra88 : public ui::Form {
public:
    TfmLFSintegra88();

    ui::Edit* edOutraEmpresa;  // 151: name 35, IE 14, CNPJ 14, telephone 12 twice, 14 (written as zeros), e-mail 50
    ui::Edit* edPessoa;        // 113: name 40, 25 digits, e-mail 48
    ui::Edit* edContador;      // 163: name 50, CPF, registration and the rest 63, e-mail 50
    ui::Edit* edEmail;         // 50: the company's contact e-mail
    ui::Button* bbGravar;
    ui::Button* bbCancelar;

    // Whether a field differs from the stored setting.
    bool Alterado() const;
    void Gravar();
};

// Shows the dialog modally over the active window.
void EditarDadosRegistro88();

}  // namespace ctb::fiscal_books
