#pragma once
// Every table of the database, each as its rows read as text (LinhasLidas) and
// sorted, to show that a look at the windows wrote nothing anywhere. Generators
// are not tables: a value drawn and given up is no change. Read through the
// connection's own transaction (read committed), so what others committed shows.

#include "Connection.h"
#include "LinhasLidas.h"
#include "Statement.h"

#include <map>

using TabelasLidas = std::map<QString, QStringList>;

inline TabelasLidas LerTabelas(ctb::db::Connection& c)
{
    QStringList nomes;
    {
        ctb::db::Statement s(c, QStringLiteral("select trim(RDB$RELATION_NAME) from RDB$RELATIONS "
                                               "where coalesce(RDB$SYSTEM_FLAG, 0) = 0 and "
                                               "coalesce(RDB$RELATION_TYPE, 0) = 0 order by 1"));
        s.execute();
        while (s.fetch())
            nomes << s.value(0).asString();
    }
    TabelasLidas tabelas;
    for (const QString& nome : nomes) {
        ctb::db::Statement s(c, QStringLiteral("select * from \"%1\"").arg(nome));
        s.execute();
        QStringList linhas = LinhasLidas(s);
        linhas.sort();
        tabelas[nome] = linhas;
    }
    return tabelas;
}

// Each table whose rows differ, with the first rows found only before ("-") and
// only after ("+"); empty when every table reads the same.
inline QStringList DiferencasEntre(const TabelasLidas& antes, const TabelasLidas& depois)
{
    QStringList out;
    auto linhasDe = [](const TabelasLidas& t, const QString& nome) {
        const auto it = t.find(nome);
        return it == t.end() ? QStringList() : it->second;
    };
    QStringList nomes;
    for (const auto& [nome, _] : antes)
        nomes << nome;
    for (const auto& [nome, _] : depois)
        if (!antes.count(nome))
            nomes << nome;
    for (const QString& nome : nomes) {
        const QStringList a = linhasDe(antes, nome), d = linhasDe(depois, nome);
        if (a == d)
            continue;
        QStringList so;
        for (const QString& l : a)
            if (!d.contains(l) && so.size() < 3)
                so << QStringLiteral("  - ") + l;
        for (const QString& l : d)
            if (!a.contains(l) && so.size() < 6)
                so << QStringLiteral("  + ") + l;
        out << nome + u'\n' + so.join(u'\n');
    }
    return out;
}
