#pragma once
// The SINTEGRA window: the period's fiscal-book lines in a quick list, and the
// declaration file of the active company for the period. The main program creates it.

#include "ControlsFwd.h"
#include "DataSource.h"
#include "Form.h"
#include "Query.h"

namespace ctb::ui {
class DateEdit;
class DbGrid;
}  // namespace ctb::ui

namespace ctb::fiscal_books {

class TfmLFSintegra64 : public ui::Form {
public:
    TfmLFSintegra64();
    ~TfmLFSintegra64() override;

    ui::DateEdit* mdDataInicial;
    ui::DateEdit* mdDataFinal;
    ui::Edit* edFilial;
    ui::Edit* edDocumento;
    ui::RadioGroup* rgMovimento;  // "Entrada", "Saída", "Cupom", "Todos"
    ui::CheckBox* ckReg54e75;
    ui::CheckBox* ckReg74;
    ui::CheckBox* ckReg70;
    ui::CheckBox* ckRegPE;
    ui::Button* btnRegistro88;  // the records 88's settings
    ui::Button* bbPesquisar;
    ui::Button* btnExpTXT;
    ui::Button* bbSair;
    ui::DbGrid* dbgdLFiscalSintegra;
    db::Query quLFiscalSintegra;
    db::DataSource dsLFiscalSintegra;

    // The quick list of the period's lines under the window's filters.
    void PesquisarMovimentoFiscal();
    // The file "SINTEGRA/SINTEGRA.TXT" under the data folder, then shown.
    void GeraArquivoSINTEGRA();
};

extern ui::FormVar<TfmLFSintegra64> fmLFSintegra64;

// The window while it exists, else a new one (the main program shows it).
ui::Form* InstanciaLFSintegra64();

}  // namespace ctb::fiscal_books
