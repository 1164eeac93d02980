#pragma once
// What the tax assessment datasets share with the assessment window: the window's
// module variable and the totals its status bar shows.

#include "Form.h"
#include "Value.h"

#include <QStringList>

namespace ctb::frame {

// The tax assessment window while it is open. AtualizaStInformacoes writes the
// totals into the panels of its status bar "stInformacoes"; without the window
// nothing is written.
extern ui::FormVar<ui::Form> fmApuracaoImpostos;

// The three totals of an assessment's stored lines as the status bar shows them:
// "Total Crédito: 150,00", "Total Débito: 30,00", "Diferença: -120,00". The
// difference is debits minus credits (tax to pay when positive); no lines read as 0,00.
QStringList TotaisApuracaoImpostos(const db::Value& apcodigo);

}  // namespace ctb::frame
