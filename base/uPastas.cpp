#include "uPastas.h"

#include <QDir>

namespace ug {

bool CreatePath(const QString& pasta)
{
    const QString caminho = QString(pasta).replace(u'\\', u'/');
    if (caminho.isEmpty())
        return false;
    return QDir().mkpath(caminho);
}

}  // namespace ug
