#pragma once
// Reading search results in tests: a column over every row, and the grid's rows.

#include "DbGrid.h"
#include "Query.h"

#include <QAbstractItemModel>
#include <QStringList>

inline QStringList columnOf(ctb::db::Query& q, const char* field)
{
    QStringList out;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldByName(QString::fromLatin1(field)).asString();
    return out;
}

inline int gridRows(ctb::ui::DbGrid& grid)
{
    auto* model = grid.model();
    while (model->canFetchMore({}))
        model->fetchMore({});
    return model->rowCount();
}
