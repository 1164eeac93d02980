#pragma once
// The invoice datasets of the base module: one invoice header of ACEM1401
// (dmGlobal->quMovimento) and its items of ACEM14IT (dmGlobal->quMovItem), both
// editable, positioned together by CarregarDocumento; the items' field rules.

#include "Currency.h"

#include <QString>

namespace ctb::db {
class DataSet;
class Field;
class Query;
}  // namespace ctb::db

namespace ug {

// The items' formats: amounts, and the unit value's usual one (up to four places shown).
inline constexpr const char* kFormatoValor = "###,###,###,###,##0.00";
inline constexpr const char* kFormatoValorUnitario = "###,###,###,###,##0.00##";

// Declare the fields and statements of the header and of the items and put the
// items' rules in their slots.
void DefinirMovimento(ctb::db::Query& q);
void DefinirMovItem(ctb::db::Query& q);

// A new item: the header's key and SEQUENCIA one above the invoice's highest.
void quMovItemNewRecord(ctb::db::DataSet& d);
// A product code fills the description and unit from the product register.
void quMovItemCODIGOPRODUTOChange(ctb::db::Field& f);
// A quantity or unit value: VALOR_TOTAL_UNIT := R2(quantity × unit value),
// TOTAL_IPI_ITEM := R2(total × IPI_ITEM / 100).
void quMovItemValorChange(ctb::db::Field& f);

// Opens the header and the items of the invoice with that key (values bound);
// an invoice that does not exist leaves both open and empty.
void CarregarDocumento(const QString& numero, const QString& emitente, const QString& serie, const QString& operacao,
                       const QString& filial);

}  // namespace ug
