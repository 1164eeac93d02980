#pragma once
// The main program's "DARF" command: asks the arguments of the module's export
// ImprimirDARF, shows the two dates the module computes from them (the period of
// assessment and the due date) as they are typed, and "Imprimir" calls the export.

#include "ControlsFwd.h"
#include "Form.h"

class Modulo;

namespace ctb::ui {
class Label;
}

class ArgumentosDARF : public ctb::ui::Form {
public:
    explicit ArgumentosDARF(Modulo& contabil);

    ctb::ui::Edit *edCodigoReceita, *edDocumento, *edComplemento, *edCNPJ;
    ctb::ui::CurrencyEdit* ceValor;
    ctb::ui::DateEdit *deDataApuracao, *deDataVencimento;
    ctb::ui::Edit *edPeriodicidadeApuracao, *edPeriodicidadeVencimento;
    ctb::ui::Label *lbPeriodoApuracao, *lbVencimento;
    ctb::ui::Button *btImprimir, *btFechar;

    // The two dates, as the module computes them, into their labels.
    void calcularDatas();
    // Hands the arguments to the module's ImprimirDARF.
    void imprimir();

private:
    Modulo& m_contabil;
};
