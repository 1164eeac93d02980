#pragma once
// The simplified EPP guide: the ICMS due is a percentage of the month's taxable
// gross revenue less a fixed deduction, both from a simplified range ('S'). It
// keeps the same guides as the full guide, under numbered captions.

#include "uLFGuiaEPP.h"

namespace ctb::fiscal_books {

// Fills the guide being shown (`guia`, put in edit) for the month of `periodo`
// from the book lines of company and branch `empresa` ("01"), after the user
// confirms: every amount set to 0, the carries from the previous month's guide,
// the month's sums, the taxable revenue and its ICMS. Nothing is saved.
void CalculoEPPSimples(db::DataSet& guia, const QDate& periodo, const QString& empresa);

// The ICMS of a taxable revenue: revenue × percentage / 100 − deduction of the
// first simplified range holding the revenue truncated to two places (both
// bounds inclusive), not truncated itself; 0 without a range.
Currency VerificarFaixaDescontoEPPSimples(Currency valor);

// Field 19 from field 18 and field 22 = 20 + 19 + 21, on a guide in edit.
void CalcularICMSEPPSimples(db::DataSet& guia);

// The window's pages and their numbered captions, which its print form follows.
const std::vector<PaginaGuiaEPP>& PaginasGuiaEPPSimples();

class TfmLFGuiaEPPSimples : public TfmLFGuiaEPPComum {
public:
    TfmLFGuiaEPPSimples();

    ui::Button* bbCalcFaixa;  // beside "18."

    // Fields 19 and 22 again from field 18 as it stands.
    void CalcularFaixa();

protected:
    void calcular(db::DataSet& guia, const QDate& periodo, int empresa) override;
    // The simplified form, whatever the key.
    FormularioEPP formulario(bool segundo, bool ocultarMovimento) const override;
};

extern ui::FormVar<TfmLFGuiaEPPSimples> fmLFGuiaEPPSimples;
ui::Form* InstanciaLFGuiaEPPSimples();

}  // namespace ctb::fiscal_books
