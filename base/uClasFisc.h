#pragma once
// The fiscal classifications (AFVC1201): the base dataset quClasFisc, the CST
// list their PIS and COFINS codes are chosen from, and the company setting that
// says where the approximate tax rates are kept.

#include <QString>
#include <QStringList>

namespace ctb::db {
class Query;
}

namespace ug {

// dmGlobal's quClasFisc, made on first use among the data module's datasets held
// by name, and freed with them before the connection closes.
ctb::db::Query& quClasFisc();

// Declares the fields, captions, statements and rules of quClasFisc: the code a
// whole number of up to three digits, unique; a saved or deleted row is
// commit-retained.
void DefinirClasFisc(ctb::db::Query& q);

// The published CST codes of PIS and COFINS, each as code + " - " + description.
const QStringList& CSTPisCofins();

// MODO_IBPT, a whole number: 2 keeps the approximate tax rates per branch and
// state (AFVC1201IBPT); anything else (0 by default, or text that is no number)
// as two rates of each classification.
int ModoImpostoAproximado();
inline constexpr int ImpostoAproximadoPorFilial = 2;

}  // namespace ug
