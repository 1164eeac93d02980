#include "ScriptRunner.h"

#include "Connection.h"
#include "DbError.h"
#include "Statement.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace ctb::db {

namespace {

// Text with its comments removed and blanks trimmed, to recognise commands.
QString bareCommand(const QString& s)
{
    static const QRegularExpression comments(QStringLiteral("--[^\\n]*|/\\*.*?\\*/"),
                                             QRegularExpression::DotMatchesEverythingOption);
    return QString(s).remove(comments).simplified();
}

bool isIsqlSetting(const QString& bare)
{
    static const QRegularExpression re(
        QStringLiteral("^SET\\s+(AUTODDL|NAMES|SQL\\s+DIALECT|ECHO|BAIL|LIST|COUNT|STATS|PLAN|PLANONLY|HEADING|"
                       "WARNINGS|WNG|TIME|BLOBDISPLAY|BLOB|ROWCOUNT|SQLDA_DISPLAY|EXEC_PATH_DISPLAY)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return re.match(bare).hasMatch();
}

}  // namespace

QList<ScriptStatement> splitScript(const QString& text)
{
    static const QRegularExpression setTerm(QStringLiteral("^SET\\s+TERM\\s+(\\S+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression commit(QStringLiteral("^COMMIT(\\s+WORK)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    QList<ScriptStatement> out;
    QString term = QStringLiteral(";");
    QString current;
    int line = 1, startLine = 1;
    bool startSet = false;
    auto finish = [&]() {
        const QString bare = bareCommand(current);
        if (!bare.isEmpty()) {
            if (auto m = setTerm.match(bare); m.hasMatch())
                term = m.captured(1);
            else if (commit.match(bare).hasMatch())
                out.append({ScriptStatement::Kind::Commit, bare, startLine});
            else if (!isIsqlSetting(bare))
                out.append({ScriptStatement::Kind::Sql, current.trimmed(), startLine});
        }
        current.clear();
        startSet = false;
    };

    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = text[i];
        const bool lineComment = c == u'-' && i + 1 < n && text[i + 1] == u'-';
        const bool blockComment = c == u'/' && i + 1 < n && text[i + 1] == u'*';
        // A statement starts at its first character that is neither blank nor comment;
        // the comments before it are left out of its text.
        if (!startSet && !c.isSpace() && !lineComment && !blockComment) {
            startLine = line;
            startSet = true;
        }
        if (!startSet && (lineComment || blockComment)) {
            qsizetype j = lineComment ? text.indexOf(u'\n', i) : text.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : (lineComment ? j : j + 2);
            line += int(QStringView(text).mid(i, j - i).count(u'\n'));
            i = j;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            qsizetype j = i + 1;
            while (j < n && text[j] != c)
                ++j;  // a doubled quote reads as two quoted runs, which is the same text
            j = std::min(j + 1, n);
            const QStringView piece = QStringView(text).mid(i, j - i);
            line += int(piece.count(u'\n'));
            current += piece;
            i = j;
        } else if (lineComment) {
            qsizetype j = text.indexOf(u'\n', i);
            j = j < 0 ? n : j;
            current += QStringView(text).mid(i, j - i);
            i = j;
        } else if (blockComment) {
            qsizetype j = text.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            const QStringView piece = QStringView(text).mid(i, j - i);
            line += int(piece.count(u'\n'));
            current += piece;
            i = j;
        } else if (QStringView(text).mid(i, term.size()) == term) {
            finish();
            i += term.size();
        } else {
            if (c == u'\n')
                ++line;
            current += c;
            ++i;
        }
    }
    finish();
    return out;
}

ScriptError::ScriptError(QString script, int statementNumber, int line, QString statement, QString cause)
    : std::runtime_error(QStringLiteral("%1, statement %2 (line %3): %4")
                             .arg(script)
                             .arg(statementNumber)
                             .arg(line)
                             .arg(cause)
                             .toStdString()),
      m_script(std::move(script)),
      m_statement(std::move(statement)),
      m_cause(std::move(cause)),
      m_number(statementNumber),
      m_line(line)
{
}

namespace {

void runStatements(Connection& conn, Transaction& tx, const QList<ScriptStatement>& statements,
                   const QString& scriptName)
{
    int number = 0;
    for (const auto& s : statements) {
        ++number;
        try {
            if (s.kind == ScriptStatement::Kind::Commit) {
                tx.commitRetaining();
                continue;
            }
            Statement stmt(conn, s.text, &tx, false);
            stmt.execute();
            // New tables and columns must be committed before later statements use them.
            if (stmt.isDdl())
                tx.commitRetaining();
        } catch (const DbError& e) {
            throw ScriptError(scriptName, number, s.line, s.text, e.engineText());
        } catch (const UsageError& e) {
            throw ScriptError(scriptName, number, s.line, s.text, QString::fromUtf8(e.what()));
        }
    }
}

bool versionTableExists(Connection& conn)
{
    return !conn.scalar(QStringLiteral("select 1 from rdb$relations where rdb$relation_name = :name"),
                        {{QStringLiteral("name"), QString::fromLatin1(VersionTable)}})
                .isNull();
}

void ensureVersionTable(Connection& conn)
{
    if (versionTableExists(conn))
        return;
    auto tx = conn.beginTransaction();
    Statement(conn,
              QStringLiteral("create table %1 (NAME varchar(120) not null primary key, "
                             "APPLIED_AT timestamp default current_timestamp not null)")
                  .arg(QString::fromLatin1(VersionTable)),
              tx.get(), false)
        .execute();
    tx->commit();
}

}  // namespace

void runScript(Connection& conn, const QString& text, const QString& scriptName)
{
    const auto statements = splitScript(text);
    auto tx = conn.beginTransaction();
    runStatements(conn, *tx, statements, scriptName);
    tx->commit();
}

QStringList appliedScripts(Connection& conn)
{
    QStringList names;
    if (!versionTableExists(conn))
        return names;
    Statement s(conn, QStringLiteral("select NAME from %1 order by NAME").arg(QString::fromLatin1(VersionTable)));
    s.execute();
    while (s.fetch())
        names << s.value(0).asString();
    return names;
}

QStringList applyScripts(Connection& conn, const QString& folder)
{
    ensureVersionTable(conn);
    const QStringList done = appliedScripts(conn);
    QStringList applied;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        if (done.contains(name))
            continue;
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            throw ScriptError(name, 0, 0, QString(), QStringLiteral("cannot read the file"));
        const auto statements = splitScript(QString::fromUtf8(f.readAll()));
        auto tx = conn.beginTransaction();
        runStatements(conn, *tx, statements, name);
        conn.execute(QStringLiteral("insert into %1 (NAME) values (:name)").arg(QString::fromLatin1(VersionTable)),
                     {{QStringLiteral("name"), name}}, tx.get());
        tx->commit();
        applied << name;
    }
    return applied;
}

}  // namespace ctb::db
