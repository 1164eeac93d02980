#pragma once
// The main program's "Retenções" command: the key of a payable or receivable, which
// the base module positions as its current title, and the module's three
// withholding exports over it: the grid of its withholdings ("Retenções", which
// then shows their total) and the titles made from them ("Gerar títulos").

#include "ControlsFwd.h"
#include "Form.h"

class Modulo;

namespace ctb::ui {
class Label;
}

class RetencoesTitulo : public ctb::ui::Form {
public:
    RetencoesTitulo(Modulo& base, Modulo& contabil);

    ctb::ui::ComboBox* cbTipo;  // "Pagar" or "Receber"
    ctb::ui::Edit *edFilial, *edNumero, *edEmitente, *edSequencia;
    ctb::ui::Label* lbTotal;
    ctb::ui::Button *btRetencoes, *btGerar, *btFechar;

    // The typed title as the base module's current title; false, its reason
    // shown, when there is no such title.
    bool posicionar();
    void retencoes();
    void gerar();

private:
    QByteArray tipo() const;
    Modulo& m_base;
    Modulo& m_contabil;
};
