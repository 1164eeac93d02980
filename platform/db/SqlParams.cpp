/*
 * One left-to-right scan of SQL text finds its parameters, and both public functions are that scan
 * with a different callback. The callback writes the replacement at the end of the output just
 * where the parameter stood, so output order is text order. For "a = :x or b = :x" the parser
 * gives "a = ? or b = ?" and the names x, x.
 */
#include "SqlParams.h"

#include <QRegularExpression>

namespace ctb::db {

namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

// Copies the text to `out`, handing each parameter (its name, empty for "?") to
// `param` in its place.
void scan(const QString& sql, QString& out, const std::function<void(const QString&)>& param)
{
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    // In EXECUTE BLOCK only the header before AS takes parameters; the body's
    // ":name" are its own variables.
    static const QRegularExpression block(QStringLiteral("^\\s*execute\\s+block\\b"),
                                          QRegularExpression::CaseInsensitiveOption);
    const bool executeBlock = block.match(sql).hasMatch();
    int depth = 0;
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        // The first AS standing as a whole word outside brackets ends the header, and the rest is
        // copied untouched. An AS inside brackets, as in a cast, has depth above 0 and doesn't
        // count; brackets in quotes or comments are jumped over and never change the depth.
        if (executeBlock && depth == 0 && (c == u'a' || c == u'A') && i + 1 < n
            && (sql[i + 1] == u's' || sql[i + 1] == u'S') && (i == 0 || !isNameChar(sql[i - 1]))
            && (i + 2 >= n || !isNameChar(sql[i + 2]))) {
            out += QStringView(sql).mid(i);
            return;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        if (c == u'\'' || c == u'"') {
            // Quoted text or name; a doubled quote stays inside.
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Steps past the closing quote; when the quote is never closed j is already n, and the
            // minimum keeps it there.
            j = std::min(j + 1, n);
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            qsizetype j = sql.indexOf(u'\n', i);
            j = j < 0 ? n : j;
            out += QStringView(sql).mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            qsizetype j = sql.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out += QStringView(sql).mid(i, j - i);
            // A colon counts only before a letter or underscore, so the one in "[1:2]" is copied
            // as it is.
            i = j;
        } else if (c == u':' && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j]))
                ++j;
            param(sql.mid(i + 1, j - i - 1));
            i = j;
        } else if (c == u'?') {
            param(QString());
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
}

}  // namespace

ParsedSql parseNamedParams(const QString& sql)
{
    ParsedSql parsed;
    scan(sql, parsed.sql, [&](const QString& name) {
        parsed.names << name;
        parsed.sql += u'?';
    });
    return parsed;
}

QString substituteParams(const QString& sql, const std::function<QString(const QString&, int)>& literal)
{
    QString out;
    int position = 0;
    // Named parameters advance the position too, so it matches the index of the "?" the engine
    // sees.
    scan(sql, out, [&](const QString& name) { out += literal(name, position++); });
    return out;
}

}  // namespace ctb::db
