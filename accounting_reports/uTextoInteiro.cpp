/*
 * Parses trimmed text within a two's complement range: with maximo 127, -128 passes and -129 gives
 * 0.
 */
#include "uTextoInteiro.h"

namespace ctb::reports {

qint64 InteiroOuZero(const QString& texto, qint64 maximo)
{
    bool ok = false;
    const qint64 n = texto.trimmed().toLongLong(&ok);
    return ok && n <= maximo && n >= -maximo - 1 ? n : 0;
}

}  // namespace ctb::reports
