#pragma once
// Every row an executed statement reads, each as its columns' texts joined by
// "|" (a null as "<null>"), for comparing rows before and after a routine.

#include "Statement.h"

#include <QStringList>

inline QStringList LinhasLidas(ctb::db::Statement& s)
{
    QStringList linhas;
    while (s.fetch()) {
        QStringList l;
        for (int i = 0; i < s.columnCount(); ++i)
            l << (s.value(i).isNull() ? QStringLiteral("<null>") : s.value(i).asString());
        linhas << l.join(u'|');
    }
    return linhas;
}
