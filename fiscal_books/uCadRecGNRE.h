#pragma once
// The GNRE agreement of a fiscal classification per state (AFVC12RECGNRE), kept
// through the data module's quClasRecGNRE; opened from the classification window
// on the links of its current classification.

#include "RegisterWindow.h"

namespace ctb::ui {
class DbComboBox;
class DbText;
}  // namespace ctb::ui

namespace ctb::fiscal_books {

class TfmCadRecGNRE : public RegisterWindow {
public:
    TfmCadRecGNRE();

    ui::DbEdit* dbedCodigoCF;
    ui::Button* bbPesquisarCF;  // the classification, chosen in the general lookup
    ui::DbText* dbtxNumeroCF;
    ui::DbComboBox* dbcbEstado;
    ui::DbEdit* dbedConvenio;

    // The classification a new link takes: the opener's current one.
    qint64 codigoClassificacao = 0;

    void PesquisarClassificacao();
};

extern ui::FormVar<TfmCadRecGNRE> fmCadRecGNRE;
ui::Form* InstanciaCadRecGNRE();
// Shows the window, created if needed, on the links of the classification, which
// its "&Novo" then takes.
TfmCadRecGNRE& AbreVinculosGNRE(qint64 classificacao);

}  // namespace ctb::fiscal_books
