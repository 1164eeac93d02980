#pragma once
// Named parameters in SQL text: ":name" becomes "?" for the engine, outside
// quotes, double-quoted names and comments.

#include <QString>
#include <QStringList>

namespace ctb::db {

struct ParsedSql {
    QString sql;        // with "?" in place of each ":name"
    QStringList names;  // one per "?", in order; a name used twice appears twice
};

ParsedSql parseNamedParams(const QString& sql);

}  // namespace ctb::db
