#pragma once
// A whole database as text, section by section, to compare a book after one
// update with the same book after another: every user table's rows (as text,
// sorted, then hashed), and its structure: columns with their types, defaults
// and descriptions, indexes, constraints, generators with their values,
// exceptions, procedures and triggers with their source. Names the engine makes
// up (a constraint's "INTEG_nn", an index's "RDB$PRIMARYnn") are left out, as is
// the version table's APPLIED_AT: two runs of one update give them differently.

#include "Connection.h"

#include <QString>
#include <QStringList>
#include <map>

namespace ctb::test {

// Section name ("rows of ACBM19LC", "indexes", ...) to its text: the rows' count
// and hash, or the structure's lines.
using DatabaseChecksum = std::map<QString, QString>;

DatabaseChecksum databaseChecksum(db::Connection& conn);

// The sections that differ or that only one has, each named with both texts
// (cut to a few hundred characters), for a failure's message.
QString checksumDifferences(const DatabaseChecksum& expected, const DatabaseChecksum& actual);

}  // namespace ctb::test
