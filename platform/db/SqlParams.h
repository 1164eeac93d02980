#pragma once
// Named parameters in SQL text: ":name" becomes "?" for the engine, outside
// quotes, double-quoted names and comments.

#include <QString>
#include <QStringList>
#include <functional>

namespace ctb::db {

struct ParsedSql {
    QString sql;        // with "?" in place of each ":name"
    QStringList names;  // one per "?", in order; a name used twice appears twice
};

ParsedSql parseNamedParams(const QString& sql);

// The text with each parameter replaced by what `literal` gives for its name (or
// for its position, counted from 0, for a "?"). For trace lines.
QString substituteParams(const QString& sql, const std::function<QString(const QString& name, int position)>& literal);

}  // namespace ctb::db
