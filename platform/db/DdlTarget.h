#pragma once
// The object a script's DDL statement makes or takes away, read from its text:
// a table, an index, a generator, an exception, a column or a constraint. A
// statement that would make what the database has, in the shape it makes, or
// take away what it lacks, finds its work done: a program stopped in the middle
// of a script may have committed it, and the script runs again from its first
// statement.

#include <QString>
#include <optional>

namespace ctb::db {

class Connection;
class Transaction;

struct DdlTarget {
    enum class Kind { Table, Index, Generator, Exception, Column, Constraint };
    Kind kind;
    QString name;   // upper-cased, as the catalogue keeps unquoted names
    QString table;  // a column's table
    bool makes;     // true: CREATE or ADD; false: DROP
    // The shape a column or an index is made in, in SQL words: a column's type
    // ("varchar(9)", "numeric(18,4)"), an index's kind, table and columns
    // ("unique descending index on T (A, B)", "index on T computed by (UPPER(A))").
    // Empty for the other kinds, whose name is all they are told by.
    QString shape = {};
};

// A statement's text without its comments, blanks simplified: what it says.
QString bareStatement(const QString& text);

// The target of CREATE [GLOBAL TEMPORARY] TABLE, CREATE [UNIQUE] [ASC|DESC] INDEX,
// CREATE GENERATOR|SEQUENCE, CREATE EXCEPTION, ALTER TABLE ... ADD [CONSTRAINT],
// and the DROP of each; none for any other statement.
std::optional<DdlTarget> ddlTarget(const QString& statement);

// What the database, as `tx` sees it, has of the target: nothing, or the shape
// it has, in the words of DdlTarget::shape (empty for a kind told by its name).
std::optional<QString> ddlFound(Connection& conn, Transaction& tx, const DdlTarget& target);

}  // namespace ctb::db
