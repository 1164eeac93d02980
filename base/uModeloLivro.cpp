#include "uModeloLivro.h"

namespace ug {

QString CodigoModelo(const QString& modelo)
{
    const QString m = modelo.trimmed().toUpper();
    return m.size() == 1 && m.front() >= u'0' && m.front() <= u'9' ? u'0' + m : m;
}

QString CodigoModeloSql(const QString& expressao)
{
    return QStringLiteral("iif(trim(%1) similar to '[0-9]', '0' || trim(%1), upper(trim(%1)))").arg(expressao);
}

}  // namespace ug
