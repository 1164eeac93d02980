#pragma once
// A text that holds what could move a field or split a line of a file the
// program writes (line breaks: CR LF, a lone CR and a lone LF; tabs; a quote;
// every separator the files use), and a column set to it as far as its room goes.

#include "Connection.h"

#include <QString>
#include <initializer_list>
#include <gtest/gtest.h>

namespace ctb::test {

inline const QString kTextoHostil = QStringLiteral("\r\n\t\"a;b,c|d\re\nf\tg h\r\ni");

// A column of the rows a condition names.
struct ColunaHostil {
    const char *tabela, *coluna, *onde;
};

// The column of the rows named set to kTextoHostil cut to the column's characters.
inline void GravarTextoHostil(db::Connection& c, const char* tabela, const char* coluna, const QString& onde)
{
    const int largura = c.scalar(QStringLiteral("select f.RDB$CHARACTER_LENGTH from RDB$RELATION_FIELDS r join "
                                                "RDB$FIELDS f on f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE where "
                                                "r.RDB$RELATION_NAME = :t and r.RDB$FIELD_NAME = :c"),
                                 {{QStringLiteral("t"), QString::fromLatin1(tabela)},
                                  {QStringLiteral("c"), QString::fromLatin1(coluna)}})
                            .asInt();
    ASSERT_GT(largura, 0) << tabela << "." << coluna;
    c.execute(QStringLiteral("update %1 set %2 = :h where %3").arg(QString::fromLatin1(tabela),
                                                                  QString::fromLatin1(coluna), onde),
              {{QStringLiteral("h"), kTextoHostil.left(largura)}});
}

inline void GravarTextoHostil(db::Connection& c, std::initializer_list<ColunaHostil> colunas)
{
    for (const ColunaHostil& h : colunas)
        GravarTextoHostil(c, h.tabela, h.coluna, QString::fromLatin1(h.onde));
}

}  // namespace ctb::test
