/*
 * Takes two snapshots of the user tables, one at construction and one at the start of typeOver(),
 * and compares them row by row to find which columns to overwrite. The updates let the server
 * compute each new value from the current one, while the second snapshot keeps the values that
 * undo() later writes back. So the object has to be built before the script runs, typeOver()
 * called after it, and undo() last. Both calls commit the connection's shared transaction.
 */
#pragma once
// What a user does to the rows a script wrote: every value the script wrote or
// changed in a row is typed over with another, and every generator hands out a
// thousand codes. Rows are told apart by their primary key; a column of a key or
// of a unique index, and the scripts' own lists, are left as they are.
#include "Connection.h"
#include "ScriptRunner.h"
#include "Statement.h"

#include <QHash>
#include <QStringList>
#include <map>
#include <vector>

namespace ctb::test {

class UserEdits {
public:
    // The book as it is before a script runs.
    explicit UserEdits(db::Connection& conn) : m_conn(conn) { m_before = read(); }

    // Types over what the script wrote since, and moves every generator on.
    void typeOver()
    {
        // Read before any update goes out, because undo() restores from this snapshot.
        m_after = read();
        for (const auto& [table, after] : m_after) {
            const auto before = m_before.find(table);
            for (const auto& [key, row] : after.rows) {
                QStringList changed;
                // Stays null when the row or its whole table is new since the first snapshot;
                // every column that can be typed over then counts as changed.
                const Row* old = nullptr;
                if (before != m_before.end())
                    if (const auto it = before->second.rows.find(key); it != before->second.rows.end())
                        old = &it->second;
                for (int c = 0; c < after.columns.size(); ++c) {
                    // A column the script added was nothing before.
                    const qsizetype was = old ? before->second.columns.indexOf(after.columns[c]) : -1;
                    // Columns are matched by name, since a script that adds or drops one shifts
                    // the positions: was indexes the old row, c the new one.
                    if (!after.fixed[c] && !after.typedOver[c].isEmpty() && (was < 0 || !same((*old)[was], row[c])))
                        changed << QStringLiteral("%1 = %2").arg(after.columns[c], after.typedOver[c]);
                }
                if (!changed.isEmpty())
                    write(table, after, row, changed.join(QStringLiteral(", ")));
            }
        }
        m_generators.clear();
        m_values.clear();
        db::Statement s(m_conn, QStringLiteral("select trim(rdb$generator_name) from rdb$generators "
                                               "where coalesce(rdb$system_flag, 0) = 0"));
        s.execute();
        while (s.fetch())
            m_generators << s.value(0).asString();
        // gen_id moves the generator and returns the new value, so taking 1000 off gives where it
        // stood: one at 40 goes to 1040 and 40 is kept. Generators stand outside transaction
        // control, so a rollback would not bring them back and undo() needs these values.
        for (const QString& g : m_generators)
            m_values.push_back(m_conn.scalar(QStringLiteral("select gen_id(%1, 1000) - 1000 from rdb$database").arg(g)));
        m_conn.shared().commit();
    }

    // Puts back what the script wrote.
    void undo()
    {
        // Goes over every row of the second snapshot, not just those typeOver() changed; an
        // untouched column is set to the value it already has. Without an earlier typeOver() there
        // is nothing to go through.
        for (const auto& [table, after] : m_after)
            for (const auto& [key, row] : after.rows) {
                db::Params params;
                QStringList set;
                for (int c = 0; c < after.columns.size(); ++c)
                    if (!after.fixed[c] && !after.typedOver[c].isEmpty()) {
                        set << QStringLiteral("%1 = :v%2").arg(after.columns[c]).arg(c);
                        params.emplace_back(QStringLiteral("v%1").arg(c), row[c]);
                    }
                if (!set.isEmpty())
                    write(table, after, row, set.join(QStringLiteral(", ")), params);
            }
        for (int i = 0; i < m_generators.size(); ++i)
            m_conn.execute(QStringLiteral("alter sequence %1 restart with %2").arg(m_generators[i]).arg(m_values[i].asInt()));
        m_conn.shared().commit();
    }

private:
    using Row = std::vector<db::Value>;
    // columns, fixed and typedOver run in parallel and each Row follows the same order; key holds
    // positions in them.
    struct Table {
        QStringList columns;
        std::vector<bool> fixed;       // in the primary key or a unique index
        QStringList typedOver;         // the value a user types over it, as SQL; empty: none
        std::vector<int> key;
        std::map<QString, Row> rows;   // by the key's text
    };

    // Nullness is compared first, so a null and an empty text count as different; two nulls are
    // the same.
    static bool same(const db::Value& a, const db::Value& b)
    {
        return a.isNull() == b.isNull() && (a.isNull() || a.asString() == b.asString());
    }

    // Builds an expression whose result differs from the present value, null included: 'Z' becomes
    // 'Y' and any other text 'Z', 5 becomes 6, a null number 1, a null date 2001-01-02, a null
    // time 00:01. A type not listed gives an empty string, which keeps the column out of both
    // typeOver() and undo().
    static QString typedOver(const QString& column, int type)
    {
        switch (type) {
        case 14:
        case 37:
            return QStringLiteral("iif(%1 = 'Z', 'Y', 'Z')").arg(column);
        case 7:
        case 8:
        case 16:
        case 10:
        case 27:
            return QStringLiteral("coalesce(%1, 0) + 1").arg(column);
        case 12:
            return QStringLiteral("coalesce(%1, date '2001-01-01') + 1").arg(column);
        case 35:
            return QStringLiteral("coalesce(%1, timestamp '2001-01-01 00:00') + 1").arg(column);
        case 13:
            return QStringLiteral("coalesce(%1, time '00:00') + 60").arg(column);
        default:
            return QString();
        }
    }

    // The row is found by its key values from the snapshot, which still match after typing over
    // because key columns are fixed. The k prefix keeps these parameters apart from the v ones
    // undo() passes in. The key must not be empty, or the where clause would have no condition;
    // read() sees to that.
    void write(const QString& table, const Table& t, const Row& row, const QString& set, db::Params params = {})
    {
        QStringList where;
        for (int k : t.key) {
            where << QStringLiteral("%1 = :k%2").arg(t.columns[k]).arg(k);
            params.emplace_back(QStringLiteral("k%1").arg(k), row[k]);
        }
        m_conn.execute(QStringLiteral("update %1 set %2 where %3").arg(table, set, where.join(QStringLiteral(" and "))),
                       params);
    }

    std::map<QString, Table> read()
    {
        std::map<QString, Table> out;
        // Lists one line per column of the persistent user tables, leaving out views. The two
        // counts tell whether the column is in the primary key and in a unique index.
        db::Statement cols(m_conn, QStringLiteral(
            "select trim(rf.rdb$relation_name), trim(rf.rdb$field_name), f.rdb$field_type, "
            "(select count(*) from rdb$relation_constraints c join rdb$index_segments s on s.rdb$index_name = c.rdb$index_name "
            " where c.rdb$relation_name = rf.rdb$relation_name and c.rdb$constraint_type = 'PRIMARY KEY' "
            " and s.rdb$field_name = rf.rdb$field_name), "
            "(select count(*) from rdb$indices i join rdb$index_segments s on s.rdb$index_name = i.rdb$index_name "
            " where i.rdb$relation_name = rf.rdb$relation_name and i.rdb$unique_flag = 1 "
            " and s.rdb$field_name = rf.rdb$field_name) "
            "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
            "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
            "where coalesce(r.rdb$system_flag, 0) = 0 and r.rdb$view_blr is null and coalesce(r.rdb$relation_type, 0) = 0 "
            "and rf.rdb$relation_name not in (:versions, 'ALFM2001CORRECAO') "
            "order by rf.rdb$relation_name, rf.rdb$field_position"));
        cols.setParam(QStringLiteral("versions"), QString::fromLatin1(db::VersionTable));
        cols.execute();
        while (cols.fetch()) {
            Table& t = out[cols.value(0).asString()];
            // Taken before the column is appended, so the size is the position it is about to get.
            if (cols.value(3).asInt() > 0)
                t.key.push_back(int(t.columns.size()));
            t.columns << cols.value(1).asString();
            t.fixed.push_back(cols.value(3).asInt() > 0 || cols.value(4).asInt() > 0);
            t.typedOver << typedOver(t.columns.last(), int(cols.value(2).asInt()));
        }
        for (auto it = out.begin(); it != out.end();) {
            Table& t = it->second;
            // Without a primary key the rows can't be matched between snapshots or addressed in an
            // update, so the table is dropped and never typed over.
            if (t.key.empty()) {
                it = out.erase(it);
                continue;
            }
            db::Statement s(m_conn, QStringLiteral("select %1 from %2").arg(t.columns.join(u','), it->first));
            s.execute();
            while (s.fetch()) {
                Row row;
                QStringList key;
                for (int c = 0; c < t.columns.size(); ++c)
                    row.push_back(s.value(c));
                // A key of two columns holding 3 and 7 becomes "3|7", in the order of the table's
                // columns.
                for (int k : t.key)
                    key << row[k].asString();
                t.rows.emplace(key.join(u'|'), std::move(row));
            }
            ++it;
        }
        return out;
    }

    // Held by reference, so the connection has to outlive this object.
    db::Connection& m_conn;
    std::map<QString, Table> m_before, m_after;
    // Runs in parallel with m_values: the value at i is where generator i stood before it was
    // moved on.
    QStringList m_generators;
    std::vector<db::Value> m_values;
};

}  // namespace ctb::test
