#pragma once
// The CFOP register: the fiscal operation codes (ALFC2101) the book lines, the
// conversion and the reports read, kept through the data module's quLFOperacao.

#include "ListReport.h"
#include "RegisterWindow.h"

namespace ctb::ui {
class DbComboBox;
}

namespace ctb::fiscal_books {

class TfmLFNaturezaOperacao : public RegisterWindow {
public:
    TfmLFNaturezaOperacao();

    ui::DbComboBox* dbcbMovimento;
    ui::Button* bbAtualizar;  // the suite's official CFOP list
    ui::DbEdit* dbedDescricao;
    ui::DbEdit* dbedIPI;
    ui::DbEdit* dbedICMS;
    ui::DbComboBox* dbcbEnquadramentoIPI;
    ui::DbComboBox* dbcbOutrasSomasICMS;
    ui::DbComboBox* dbcbValorContabil;

    // Every CFOP as a list report.
    report::ListReport ConfiguraRelatorio();
};

extern ui::FormVar<TfmLFNaturezaOperacao> fmLFNaturezaOperacao;
ui::Form* InstanciaLFNaturezaOperacao();

}  // namespace ctb::fiscal_books
