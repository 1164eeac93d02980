#pragma once
// A whole number typed in an edit, read as the runtime reads one: what the
// windows print or bind as a number stops with the runtime's conversion error
// rather than read as 0.

#include <QString>

namespace ug {

// Blanks around it, an optional sign and decimal digits, within the range of an
// int; anything else (empty, a fraction, letters, too many digits) raises
// ctb::db::DataSetError "'<texto>' não é um valor inteiro válido.".
int StrToInt(const QString& texto);

}  // namespace ug
