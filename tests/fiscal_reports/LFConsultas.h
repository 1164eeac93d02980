#pragma once
// Reading a loader's open query in the fiscal-book report tests: its column
// names, a column's values and its sums by a key.
#include "Query.h"

#include <QStringList>
#include <map>

namespace ctb::test {

enum class Marca { Manter, Tirar };  // the "*" of a marked key

inline QStringList campos(const db::Query& q)
{
    QStringList out;
    for (const db::Field* f : q.fields())
        out << f->fieldName();
    return out;
}
// Each row's value, in the statement's order.
inline QStringList chaves(db::Query& q, const QString& coluna, Marca m = Marca::Manter)
{
    QStringList out;
    for (q.first(); !q.eof(); q.next()) {
        QString v = q.fieldByName(coluna).asString();
        out << (m == Marca::Tirar ? v.remove(u'*') : v);
    }
    return out;
}
inline std::map<QString, Currency> somas(db::Query& q, const QString& chave, const QString& coluna,
                                         Marca m = Marca::Manter)
{
    std::map<QString, Currency> out;
    for (q.first(); !q.eof(); q.next()) {
        QString k = q.fieldByName(chave).asString();
        out[m == Marca::Tirar ? k.remove(u'*') : k] += q.fieldByName(coluna).asCurrency();
    }
    return out;
}

}  // namespace ctb::test
