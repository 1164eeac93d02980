#pragma once
// Reading a loader's open query in the fiscal-book report tests: its column
// names, a column's values and its sums by a key.
#include "Query.h"
#include "uDados.h"

#include <QStringList>
#include <map>
#include <memory>
#include <vector>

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

// A query of literal rows, in the given order, opened: the columns named in
// `textos` (in any case) as texts, the others as decimals; a row shorter than
// the columns is filled with blanks and zeros.
inline std::unique_ptr<db::Query> literal(const QStringList& textos, const QStringList& colunas,
                                          const std::vector<QStringList>& linhas)
{
    const auto select = [&](int n, const QStringList& valores) {
        QStringList c{QString::number(n) + " as ORDEM_"};
        for (int i = 0; i < colunas.size(); ++i) {
            const bool texto = textos.contains(colunas[i].toUpper());
            const QString v = i < valores.size() ? valores[i] : texto ? "" : "0";
            c << (texto ? QString("cast('%1' as varchar(100))") : QString("cast(%1 as numeric(18,4))")).arg(v)
                     + " as \"" + colunas[i] + "\"";
        }
        return "select " + c.join(", ") + " from RDB$DATABASE";
    };
    QStringList selects;
    for (size_t n = 0; n < linhas.size(); ++n)
        selects << select(int(n), linhas[n]);
    std::unique_ptr<db::Query> q = ug::CriarIbQuery();
    q->setSql(linhas.empty() ? select(0, {}) + " where 1 = 0"
                             : "select * from (" + selects.join(" union all ") + ") order by ORDEM_");
    q->open();
    return q;
}

}  // namespace ctb::test
