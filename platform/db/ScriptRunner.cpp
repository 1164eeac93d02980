#include "ScriptRunner.h"

#include "Connection.h"
#include "DbError.h"
#include "DdlTarget.h"
#include "Statement.h"
#include "Value.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace ctb::db {

namespace {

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
        const QString bare = bareStatement(current);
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

ScriptError::ScriptError(QString script, int statementNumber, int line, QString statement, QString cause,
                         const DbError* engine)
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
      m_line(line),
      m_engine(engine ? std::make_shared<const DbError>(*engine) : nullptr)
{
}

ShapeDiffers::ShapeDiffers(QString script, int statementNumber, int line, QString statement, bool column,
                           QString object, QString expected, QString found)
    : ScriptError(std::move(script), statementNumber, line, std::move(statement),
                  QStringLiteral("%1 is %2, not %3 as the statement makes it").arg(object, found, expected)),
      m_column(column),
      m_object(std::move(object)),
      m_expected(std::move(expected)),
      m_found(std::move(found))
{
}

ScriptPast scriptPast(const QString& text)
{
    static const QRegularExpression line(QStringLiteral("^--\\s*Earlier (name|form):\\s*(\\S+)\\s*$"),
                                         QRegularExpression::MultilineOption);
    ScriptPast past;
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        (m.captured(1) == u"name" ? past.names : past.forms) << m.captured(2);
    }
    return past;
}

ScriptChanged::ScriptChanged(QString script, int statementsDone)
    : std::runtime_error(QStringLiteral("%1: its statements changed since an update stopped after %2 of them")
                             .arg(script)
                             .arg(statementsDone)
                             .toStdString()),
      m_script(std::move(script)),
      m_done(statementsDone)
{
}

QString scriptChecksum(const QList<ScriptStatement>& statements)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (const ScriptStatement& s : statements) {
        hash.addData(s.kind == ScriptStatement::Kind::Commit ? QByteArrayView("C") : QByteArrayView("S"));
        hash.addData(s.text.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    return QString::fromLatin1(hash.result().toHex());
}

namespace {

// Statements [from, end) of a script in `tx`. A commit point is a COMMIT, or a
// DDL statement, whose change later statements need committed; before each,
// `beforeCommit` is told how many of the script's statements it commits and
// whether it is the script's last (no statement to run after it). The last
// commit is the one at the end: commit points with nothing after them wait for
// it, so that a script's last step and its record commit together.
void runStatements(Connection& conn, Transaction& tx, const QList<ScriptStatement>& statements,
                   const QString& scriptName, int from, const std::function<void(int, bool)>& beforeCommit,
                   const std::function<void(int, int)>& beforeStatement)
{
    int lastSql = -1;
    for (int i = 0; i < statements.size(); ++i)
        if (statements[i].kind == ScriptStatement::Kind::Sql)
            lastSql = i;
    int committed = from;
    auto commitPoint = [&](int through) {
        if (beforeCommit)
            beforeCommit(through, false);
        tx.commitRetaining();
        committed = through;
    };
    for (int i = from; i < statements.size(); ++i) {
        const ScriptStatement& s = statements[i];
        if (beforeStatement)
            beforeStatement(i, committed);
        try {
            if (s.kind == ScriptStatement::Kind::Commit) {
                if (i < lastSql)
                    commitPoint(i + 1);
                continue;
            }
            // Made (or dropped) by a start stopped in the middle of the script, or
            // before the book recorded it; made in another shape, it is not done.
            if (const auto target = ddlTarget(s.text)) {
                const std::optional<QString> found = ddlFound(conn, tx, *target);
                if (found.has_value() == target->makes) {
                    if (target->makes && *found != target->shape)
                        throw ShapeDiffers(scriptName, i + 1, s.line, s.text, target->kind == DdlTarget::Kind::Column,
                                           target->kind == DdlTarget::Kind::Column
                                               ? target->table + u'.' + target->name
                                               : target->name,
                                           target->shape, *found);
                    if (i < lastSql)
                        commitPoint(i + 1);
                    continue;
                }
            }
            Statement stmt(conn, s.text, &tx, false);
            stmt.execute();
            if (stmt.isDdl() && i < lastSql)
                commitPoint(i + 1);
        } catch (const DbError& e) {
            throw ScriptError(scriptName, i + 1, s.line, s.text, e.engineText(), &e);
        } catch (const UsageError& e) {
            throw ScriptError(scriptName, i + 1, s.line, s.text, QString::fromUtf8(e.what()));
        }
    }
    try {
        if (beforeCommit)
            beforeCommit(int(statements.size()), true);
        tx.commit();
    } catch (const DbError& e) {
        // The end's commit applies the last DDL: its failure is that statement's.
        const int n = std::max(lastSql, 0);
        const ScriptStatement last = lastSql >= 0 ? statements[lastSql] : ScriptStatement{};
        throw ScriptError(scriptName, n + 1, last.line, last.text, e.engineText(), &e);
    }
}

QString versionTable() { return QString::fromLatin1(VersionTable); }

bool versionTableExists(Connection& conn)
{
    return !conn.scalar(QStringLiteral("select 1 from rdb$relations where rdb$relation_name = :name"),
                        {{QStringLiteral("name"), versionTable()}})
                .isNull();
}

void runDdl(Connection& conn, const QString& sql)
{
    auto tx = conn.beginTransaction();
    Statement(conn, sql, tx.get(), false).execute();
    tx->commit();
}

// A transaction of the update: while it lasts it alone writes the version table,
// so two programs started at once never run a script together: the second waits
// for the first as it would for a row, and fails as a lock conflict after the
// connection's lock timeout.
TransactionOptions updateOptions()
{
    TransactionOptions o;
    o.writesAlone = versionTable();
    return o;
}

bool hasColumn(Connection& conn, const char* column, Transaction* tx = nullptr)
{
    return !conn.scalar(QStringLiteral("select 1 from rdb$relation_fields where rdb$relation_name = :t "
                                       "and rdb$field_name = :c"),
                        {{QStringLiteral("t"), versionTable()}, {QStringLiteral("c"), QString::fromLatin1(column)}},
                        tx)
                .isNull();
}

void ensureVersionTable(Connection& conn)
{
    if (!versionTableExists(conn)) {
        runDdl(conn, QStringLiteral("create table %1 (NAME varchar(120) not null primary key, "
                                    "APPLIED_AT timestamp default current_timestamp not null, "
                                    "STATEMENTS_DONE integer, CHECKSUM varchar(40))")
                         .arg(versionTable()));
        return;
    }
    // Tables made before updates resumed have no count of the steps committed,
    // and those made before the count was checked no checksum.
    const struct {
        const char* name;
        const char* type;
    } columns[] = {{"STATEMENTS_DONE", "integer"}, {"CHECKSUM", "varchar(40)"}};
    for (const auto& c : columns) {
        if (hasColumn(conn, c.name))
            continue;
        auto tx = conn.beginTransaction(updateOptions());
        tx->start();
        if (!hasColumn(conn, c.name, tx.get()))
            Statement(conn, QStringLiteral("alter table %1 add %2 %3")
                                .arg(versionTable(), QLatin1String(c.name), QLatin1String(c.type)),
                      tx.get(), false)
                .execute();
        tx->commit();
    }
}

struct Recorded {
    int done = 0;  // the statements committed; -1: the script is done
    QString checksum;
    Value at;      // APPLIED_AT
};

Recorded fromRow(Statement& s)
{
    return {s.value(1).isNull() ? -1 : int(s.value(1).asInt()), s.value(2).isNull() ? QString() : s.value(2).asString(),
            s.value(3)};
}

QHash<QString, Recorded> recordedScripts(Connection& conn)
{
    QHash<QString, Recorded> out;
    Statement s(conn, QStringLiteral("select NAME, STATEMENTS_DONE, CHECKSUM, APPLIED_AT from %1").arg(versionTable()));
    s.execute();
    while (s.fetch())
        out.insert(s.value(0).asString(), fromRow(s));
    return out;
}

// What the version table holds of one script as `tx` reads it; nothing: not begun.
Recorded recordOf(Connection& conn, Transaction& tx, const QString& name)
{
    Statement s(conn,
                QStringLiteral("select NAME, STATEMENTS_DONE, CHECKSUM, APPLIED_AT from %1 where NAME = :n")
                    .arg(versionTable()),
                &tx);
    s.setParam(QStringLiteral("n"), name);
    s.execute();
    return s.fetch() ? fromRow(s) : Recorded{};
}

// Where a script not done resumes: after the statements its record counts, when
// they are still the ones counted. A count kept without a checksum may be of
// another text, and one of an earlier form the script names is: the script runs
// again from the start, each step finding its work done.
int resumeAt(const QString& name, const QList<ScriptStatement>& statements, const QString& checksum,
             const QStringList& earlierForms, const Recorded& r)
{
    if (r.checksum.isEmpty() || earlierForms.contains(r.checksum))
        return 0;
    if (r.done > 0 && r.checksum != checksum)
        throw ScriptChanged(name, r.done);
    return std::min(r.done, int(statements.size()));
}

// The moment of the earliest record of a script done under one of its earlier
// names; null when none is.
Value doneUnder(const QHash<QString, Recorded>& recorded, const QStringList& names)
{
    Value earliest;
    for (const QString& n : names) {
        const auto it = recorded.find(n);
        if (it != recorded.end() && it->done < 0 && (earliest.isNull() || it->at.asDateTime() < earliest.asDateTime()))
            earliest = it->at;
    }
    return earliest;
}

}  // namespace

void runScript(Connection& conn, const QString& text, const QString& scriptName)
{
    const auto statements = splitScript(text);
    auto tx = conn.beginTransaction();
    runStatements(conn, *tx, statements, scriptName, 0, {}, {});
}

QStringList appliedScripts(Connection& conn)
{
    QStringList names;
    if (!versionTableExists(conn))
        return names;
    // A table made before updates resumed has no count: every row in it is done.
    const bool counted = hasColumn(conn, "STATEMENTS_DONE");
    Statement s(conn, QStringLiteral("select NAME from %1 %2 order by NAME")
                          .arg(versionTable(), counted ? QStringLiteral("where STATEMENTS_DONE is null") : QString()));
    s.execute();
    while (s.fetch())
        names << s.value(0).asString();
    return names;
}

QStringList applyScripts(Connection& conn, const QString& folder, const ScriptProgressFn& progress)
{
    ensureVersionTable(conn);
    const QHash<QString, Recorded> recorded = recordedScripts(conn);
    struct Pending {
        QString name;
        QList<ScriptStatement> statements;
        int from;
        QString checksum;
        QStringList earlierForms;
        Value doneBefore;  // when it was done under an earlier name; null: not
    };
    std::vector<Pending> pending;
    int total = 0;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        const Recorded r = recorded.value(name);
        if (r.done < 0)
            continue;
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            throw ScriptError(name, 0, 0, QString(), QStringLiteral("cannot read the file"));
        const QString text = QString::fromUtf8(f.readAll());
        const ScriptPast past = scriptPast(text);
        Pending p{name, splitScript(text), 0, QString(), past.forms, doneUnder(recorded, past.names)};
        p.checksum = scriptChecksum(p.statements);
        if (p.doneBefore.isNull()) {
            p.from = resumeAt(name, p.statements, p.checksum, p.earlierForms, r);
            total += int(p.statements.size()) - p.from;
        }
        pending.push_back(std::move(p));
    }

    const QString record = QStringLiteral("update or insert into %1 (NAME, STATEMENTS_DONE, CHECKSUM, APPLIED_AT) "
                                          "values (:name, :done, :checksum, current_timestamp) matching (NAME)")
                               .arg(versionTable());
    const QString recordDone = QStringLiteral("update or insert into %1 (NAME, STATEMENTS_DONE, CHECKSUM, APPLIED_AT) "
                                              "values (:name, null, :checksum, :at) matching (NAME)")
                                   .arg(versionTable());
    QStringList applied;
    int done = 0;
    for (const Pending& p : pending) {
        auto tx = conn.beginTransaction(updateOptions());
        tx->start();
        // Another program may have gone on with the script while this one waited.
        const Recorded now = recordOf(conn, *tx, p.name);
        if (now.done < 0) {
            tx->commit();
            continue;
        }
        // Done under an earlier name: recorded under this one, as of then.
        if (!p.doneBefore.isNull()) {
            conn.execute(recordDone,
                         {{QStringLiteral("name"), p.name},
                          {QStringLiteral("checksum"), p.checksum},
                          {QStringLiteral("at"), p.doneBefore}},
                         tx.get());
            tx->commit();
            continue;
        }
        runStatements(
            conn, *tx, p.statements, p.name, resumeAt(p.name, p.statements, p.checksum, p.earlierForms, now),
            [&](int through, bool last) {
                conn.execute(record,
                             {{QStringLiteral("name"), p.name},
                              {QStringLiteral("done"), last ? Value() : Value(through)},
                              {QStringLiteral("checksum"), p.checksum}},
                             tx.get());
            },
            [&](int i, int committed) {
                if (progress)
                    progress({p.name, i + 1, int(p.statements.size()), committed, done, total});
                ++done;
            });
        applied << p.name;
    }
    return applied;
}

}  // namespace ctb::db
