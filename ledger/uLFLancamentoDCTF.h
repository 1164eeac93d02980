#pragma once
// The grid in which DCTF debt records are typed; the journal-entry window opens
// it modal, and a record posted while an entry is current belongs to that entry.

#include "DataSource.h"
#include "Form.h"

namespace ctb::ui {
class DbGrid;
}

namespace ctb::ledger {

class TfmLFLancamentoDCTF : public ui::Form {
public:
    TfmLFLancamentoDCTF();
    ~TfmLFLancamentoDCTF() override;

    ui::DbGrid* dbgdLFLancamentoDCTF;
    db::DataSource dsLancDCFT;

private:
    void dbgdLFLancamentoDCTFEditButtonClick();
};

extern ui::FormVar<TfmLFLancamentoDCTF> fmLFLancamentoDCTF;

}  // namespace ctb::ledger
