/*
 * Finds a currency's rate for a day by reading its newest dated value up to then.
 */
#include "uCotacaoMoeda.h"

#include "Udatamod.h"

namespace ug {

std::optional<ctb::Currency> CotacaoMoeda(const QString& moeda, const QDate& data)
{
    const ctb::db::Value v = dmGlobal->Database1.scalar(
        QStringLiteral("select first 1 CMVALOR from AUGC05CM where MOEDA = :m and CMDATA <= :d order by CMDATA desc"),
        {{QStringLiteral("m"), moeda}, {QStringLiteral("d"), data}});
    // A latest value of 0 gives nothing, even if an older one is not 0: no earlier date is tried.
    if (v.isNull() || v.asCurrency().isZero())
        return std::nullopt;
    return v.asCurrency();
}

}  // namespace ug
