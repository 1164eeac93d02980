#pragma once
// The sub-tab "Geral" of "Importar Arquivo Texto": where each field of another
// system's entry file sits, kept in a layout file of 23 lines in the system
// folder, and the import of such a file as entries of origin "AT", one row per
// line or a balanced pair per line. Good lines post, bad ones are counted.

#include "ControlsFwd.h"

#include <QList>
#include <QObject>
#include <QString>

namespace ctb::monthly_routines {

class TfmCtbRotinaMensal;
struct LayoutTexto;

// The sub-tab's controls, a child of the window named "abaImportarTexto".
class AbaImportarTexto : public QObject {
public:
    explicit AbaImportarTexto(TfmCtbRotinaMensal& j);

    ui::CurrencyEdit *edTxtDataCol, *edTxtDataTam, *edTxtContaCol, *edTxtContaTam, *edTxtDebCol, *edTxtDebTam,
        *edTxtCredCol, *edTxtCredTam, *edTxtHisCol, *edTxtHisTam, *edTxtCCCol, *edTxtCCTam, *edTxtDocCol,
        *edTxtDocTam, *edTxtContraCol, *edTxtContraTam, *edTxtLoteCol, *edTxtLoteTam, *edTxtCodHistCol,
        *edTxtCodHistTam, *EdCasasDebitos, *EdCasasCredito;
    ui::ComboBox* EdFormatoData;
    ui::Edit* edTxtCodEmpProc;
    ui::CheckBox* CkLancamentoUmaLinha;
    ui::Button* sbTxtSalvar;

    // The 22 number edits in the layout file's order.
    QList<ui::CurrencyEdit*> numeros() const;
    LayoutTexto layout() const;
};

AbaImportarTexto& AbaTexto(TfmCtbRotinaMensal& j);

// The layout file: the system folder + "fmCtbRotinaMensal_tsCtbImportarTXT.ini".
QString ArquivoLayoutTexto();
// Lines 1 to 22 into the number edits, line 23 selects the date format (an
// unknown one selects none; a missing line leaves it); the processed company
// is the active one, "000".
void CarregarLayoutTexto(TfmCtbRotinaMensal& j);
// The 23 values, replacing the file.
void SalvarLayoutTexto(TfmCtbRotinaMensal& j);

// Imports the file into the lot (trimmed text; empty: each line's own), each
// line one unit: posted whole or counted as an error. Pair mode (the tab's check
// box) posts through LancamentoContabil with `validarContas`.
void ImportarCtbTexto(TfmCtbRotinaMensal& j, const QString& arquivo, const QString& lote, bool validarContas);

// Builds the sub-tab and hooks its load, save and import to the window.
void LigarImportacaoTexto(TfmCtbRotinaMensal& j);

}  // namespace ctb::monthly_routines
