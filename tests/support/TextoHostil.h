#pragma once
// A text that holds what could move a field or split a line of a file the
// program writes (line breaks: CR LF, a lone CR and a lone LF; tabs; a quote;
// every separator the files use) and what people paste (look-alikes of those
// separators, an accent typed as a letter and a combining mark, an emoji, CJK,
// a zero-width space), and a column set to it as far as its room goes.

#include "Connection.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <gtest/gtest.h>

namespace ctb::test {

// The look-alikes: the fullwidth comma (U+FF0C), the fullwidth semicolon
// (U+FF1B), the small semicolon (U+FE54), the Greek question mark (U+037E, a
// semicolon by its composed form), the fullwidth bar (U+FF5C) and the divides
// sign (U+2223); "e" and a combining acute (U+0301); an emoji (U+1F600, two
// UTF-16 units); two CJK characters; a zero-width space (U+200B).
inline const QString kTextoHostil = QStringLiteral("\uFF0C\r\n\uFF1B\t\"a;b,c|d\u037E\uFE54e\u0301\re\nf\uFF5C\u2223"
                                                   "\tg \U0001F600h\r\n\u4E2D\u6587x\u200Byi");

// kTextoHostil as a field of a Windows-1252 file holds it, a byte for each
// character of its composed form: "é" for the "e" and its accent, ";" for the
// Greek question mark, "?" for every character the code page lacks, no
// separator made of a look-alike. Each control character a blank:
inline const QByteArray kHostilComBrancos = QByteArrayLiteral("?  ? \"a;b,c|d;?\xE9 e f?? g ?h  ??x?yi");
// where the file drops line breaks (the entry exports, the Domínio file), CR
// and LF left out and a tab a blank:
inline const QByteArray kHostilSemQuebras = QByteArrayLiteral("?? \"a;b,c|d;?\xE9" "ef?? g ?h??x?yi");

// kTextoHostil's first `caracteres` characters, as a column of that many counts
// them (an emoji one character, never cut in half).
inline QString TextoHostilAte(int caracteres)
{
    QString out;
    int n = 0;
    for (qsizetype i = 0; i < kTextoHostil.size() && n < caracteres; ++i, ++n) {
        out += kTextoHostil[i];
        if (kTextoHostil[i].isHighSurrogate())
            out += kTextoHostil[++i];
    }
    return out;
}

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
              {{QStringLiteral("h"), TextoHostilAte(largura)}});
}

inline void GravarTextoHostil(db::Connection& c, std::initializer_list<ColunaHostil> colunas)
{
    for (const ColunaHostil& h : colunas)
        GravarTextoHostil(c, h.tabela, h.coluna, QString::fromLatin1(h.onde));
}

}  // namespace ctb::test
