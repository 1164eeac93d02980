#pragma once
// A document's model (ALFM2001.FMMODELO, ALFM20NF.FMNFMODELO, the invoices'
// MEMODELO) as the declaration files code it: two characters. A one-digit model,
// typed or stored before ("1", "4", "6"), is that digit with a zero in front
// ("01", "04", "06"); any other is trimmed and in upper case ("1a" "1A").

#include <QString>

namespace ug {

QString CodigoModelo(const QString& modelo);
// The same over an SQL expression (null stays null), for the statements that
// pick documents by model.
QString CodigoModeloSql(const QString& expressao);

}  // namespace ug
