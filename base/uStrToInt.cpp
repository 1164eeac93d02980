/*
 * Reads typed text strictly as a whole number and throws where a plain conversion would give 0.
 */
#include "uStrToInt.h"

#include "DataSet.h"

namespace ug {

int StrToInt(const QString& texto)
{
    const QString t = texto.trimmed();
    bool digitos = !t.isEmpty();
    // A sign passes only in first place with something after it: -12 is accepted, a lone - and 12-
    // are not.
    for (int i = 0; i < t.size() && digitos; ++i)
        digitos = t[i].isDigit() && t[i].unicode() < 128 ? true : i == 0 && (t[i] == u'+' || t[i] == u'-') && t.size() > 1;
    bool ok = false;
    const int n = digitos ? t.toInt(&ok, 10) : 0;
    if (!ok)
        throw ctb::db::DataSetError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(texto));
    return n;
}

}  // namespace ug
