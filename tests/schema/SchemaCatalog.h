/*
 * Queries Firebird's rdb$ system tables over the caller's connection and returns plain lists that
 * tests compare with expected ones. Column queries go through one function that yields full
 * definitions, from which the name list is derived; table and generator lists share a helper that
 * runs a query and keeps its first column. Nothing is cached, so a call after a schema change
 * reads the catalogue again.
 */
#pragma once
// Reading the database's own catalogue in schema tests.
#include "Connection.h"
#include "Statement.h"

#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

namespace ctb::test {

// Equality covers every member, so two columns differing only in nullability are unequal. Position
// is not stored: the order of the vector carries it.
struct ColumnDef {
    QString name;
    int type = 0, subType = 0, length = 0, precision = 0, scale = 0, charLength = 0;
    bool notNull = false;
    bool operator==(const ColumnDef&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in ColumnDef's namespace.
// Firebird stores scale as a negative exponent, hence the sign change: precision 18 with scale -4
// prints as (18,4).
inline void PrintTo(const ColumnDef& c, std::ostream* os)
{
    *os << c.name.toStdString() << " type " << c.type << "." << c.subType << " length " << c.length << " ("
        << c.precision << "," << -c.scale << ") chars " << c.charLength << (c.notNull ? " not null" : "");
}

// The columns of a table in their physical order.
inline std::vector<ColumnDef> columnsOf(db::Connection& conn, const QString& table)
{
    // A column's own not-null flag is tried first, then its domain's, then 0, so a constraint
    // inherited from a domain counts too.
    db::Statement s(conn, QStringLiteral(
        "select trim(rf.rdb$field_name), f.rdb$field_type, coalesce(f.rdb$field_sub_type, 0), f.rdb$field_length, "
        "coalesce(f.rdb$field_precision, 0), coalesce(f.rdb$field_scale, 0), coalesce(f.rdb$character_length, 0), "
        "coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0) "
        "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
        "where rf.rdb$relation_name = :t order by rf.rdb$field_position"));
    s.setParam(QStringLiteral("t"), table);
    s.execute();
    std::vector<ColumnDef> out;
    // The braces fill ColumnDef by position, so the select list and the struct's members must keep
    // the same order. A table name that matches nothing gives an empty vector, not an error.
    while (s.fetch())
        out.push_back({s.value(0).asString(), int(s.value(1).asInt()), int(s.value(2).asInt()),
                       int(s.value(3).asInt()), int(s.value(4).asInt()), int(s.value(5).asInt()),
                       int(s.value(6).asInt()), s.value(7).asInt() != 0});
    return out;
}

inline QStringList columnNames(db::Connection& conn, const QString& table)
{
    QStringList names;
    for (const auto& c : columnsOf(conn, table))
        names << c.name;
    return names;
}

// Catalogue names can come back padded with blanks, so each is trimmed to compare equal to a
// literal.
inline QStringList namesFrom(db::Connection& conn, const QString& sql)
{
    db::Statement s(conn, sql);
    s.execute();
    QStringList names;
    while (s.fetch())
        names << s.value(0).asString().trimmed();
    return names;
}

inline QStringList userTables(db::Connection& conn)
{
    // Views also have rows in rdb$relations; a null rdb$view_blr leaves only tables.
    return namesFrom(conn, QStringLiteral("select rdb$relation_name from rdb$relations "
                                          "where coalesce(rdb$system_flag, 0) = 0 and rdb$view_blr is null "
                                          "order by 1"));
}

inline QStringList userGenerators(db::Connection& conn)
{
    return namesFrom(conn, QStringLiteral("select rdb$generator_name from rdb$generators "
                                          "where coalesce(rdb$system_flag, 0) = 0 order by 1"));
}

}  // namespace ctb::test
