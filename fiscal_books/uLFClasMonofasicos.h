#pragma once
// The monophasic PIS/COFINS codes (ACEC16NCNT), kept through the base module's
// quClasMonofasico, typed or imported from the SPED's table file. Opened from
// the classification window, a new one on every call.

#include "RegisterWindow.h"

#include <QByteArray>

namespace ctb::ui {
class StatusBar;
}

namespace ctb::fiscal_books {

class TfmLFClasMonofasicos : public RegisterWindow {
public:
    TfmLFClasMonofasicos();

    ui::Button* sbImportaSPED;
    ui::DbEdit* dbedCodigoSPED;
    ui::DbEdit* dbedDescricao;
    ui::DbEdit* dbedNCM;
    ui::DbEdit* dbedNumeroCF;
    ui::DbEdit* dbedAliquotaPIS;
    ui::DbEdit* dbedAliquotaCOFINS;
    ui::StatusBar* stAviso;

    // The SPED table import: with rows, "Acrescentar" or "Sobrepor"; then the file,
    // read whole before anything is written; the count shown and the list reopened
    // in every case.
    void ImportaSPED();
};

extern ui::FormVar<TfmLFClasMonofasicos> fmLFClasMonofasicos;
// A new window into fmLFClasMonofasicos on every call, shown modeless.
TfmLFClasMonofasicos& AbreClasMonofasicos();

// The table file's codes into ACEC16NCNT as one unit on the shared transaction,
// commit-retained: every row of the table deleted first when `sobrepor`, the
// codes numbered from the highest one before + 1. A bad line raises
// ug::ErroTabelaSPED and changes nothing. Returns the rows inserted.
int ImportaTabelaSPED(const QByteArray& conteudo, bool sobrepor);

}  // namespace ctb::fiscal_books
