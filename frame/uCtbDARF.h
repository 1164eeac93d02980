#pragma once
// The DARF dialog: the user checks and completes the ten fields of the federal
// payment document and previews its print. Two openers fill it: ImprimirDARF for
// a tax withholding (modal) and MostrarDARFApuracao for a federal tax assessment
// (modeless, filled from the assessment selected in dmCtb). Created once and
// kept: closing only hides it.

#include "ControlsFwd.h"
#include "Currency.h"
#include "Form.h"

#include <QDate>
#include <optional>

namespace ctb::ui {
class Label;
class Memo;
}  // namespace ctb::ui

namespace ctb::frame {

class TfmDARF : public ui::Form {
public:
    // Who opened it: the message line and the fill on show depend on it.
    enum class Origem { Retencao, Apuracao };

    TfmDARF();

    ui::Label* imgLogo;
    ui::Edit* ed01;
    ui::MaskEdit *ma02, *ma03, *ma04, *ma05, *ma06;
    ui::CurrencyEdit *ce07, *ce08, *ce09, *ce10;
    ui::Memo* Memo1;
    ui::Button* btVisualizar;

    // The withholding's title number, complement and supplier's CNPJ or CPF,
    // printed in the message line of a withholding DARF.
    QString sDocumento, sComplemento, sCNPJ;
    // The message line and due date ("dd/mm/yyyy") of an assessment DARF.
    QString sMensagem, sDataVencimento;

    Origem origem() const { return m_origem; }
    // Every opening starts here: fields 05, 08 and 09 are left for the user and
    // never carry what an earlier document had.
    void PrepararAbertura(Origem origem);

    // Fields 01 and 03 from the active company; for an assessment, fields 02, 04,
    // 06, 07 and 10 too.
    void FormShow();
    // Writes the print form from the fields, previews it and closes the dialog.
    void btVisualizarClick();

private:
    void PreencherApuracao();
    Origem m_origem = Origem::Retencao;
};

extern ui::FormVar<TfmDARF> fmDARF;

// The withholding opener: fields 02 and 06 from the tax's rules, the revenue
// code, the value (also as the total) and the three reference texts; shown modal
// unless it is showing already.
void ImprimirDARF(const QString& CodigoReceita, const QString& Documento, const QString& Complemento, Currency Valor,
                  const QDate& DataVencimento, const QDate& DataApuracao, const QString& CNPJ,
                  const QString& PeriodicidadeApuracao, const QString& PeriodicidadeVencimento);

// The assessment window's opener: its message line and due date (empty: the due
// date of the assessment's payable title); shown modeless over dmCtb's
// quLFApuracaoImp, which the caller leaves on the assessment to print.
void MostrarDARFApuracao(const QString& sMensagem, const QString& sDataVencimento);

}  // namespace ctb::frame
