#pragma once
// SQL scripts as isql reads them: "--" and "/* */" comments, terminators inside
// quotes, SET TERM, COMMIT. DDL is committed as it runs, as isql's autoddl does.
// Schema scripts are applied once each and recorded in a version table.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <stdexcept>

namespace ctb::db {

class Connection;
class DbError;

struct ScriptStatement {
    enum class Kind { Sql, Commit };
    Kind kind = Kind::Sql;
    QString text;   // without its terminator
    int line = 0;   // where it starts, from 1
};

// Splits a script into statements. SET TERM is consumed; isql-only settings
// (SET AUTODDL, SET NAMES, SET SQL DIALECT, SET ECHO, ...) are dropped.
QList<ScriptStatement> splitScript(const QString& text);

class ScriptError : public std::runtime_error {
public:
    // `engine`: the engine's error the statement failed with, when it was one.
    ScriptError(QString script, int statementNumber, int line, QString statement, QString cause,
                const DbError* engine = nullptr);
    const QString& script() const { return m_script; }
    int statementNumber() const { return m_number; }
    int line() const { return m_line; }
    const QString& statement() const { return m_statement; }
    const QString& cause() const { return m_cause; }
    // Its kind, codes and sentence for the user; null for a failure of another kind.
    const DbError* engineError() const { return m_engine.get(); }

private:
    QString m_script, m_statement, m_cause;
    int m_number, m_line;
    std::shared_ptr<const DbError> m_engine;
};

// A DDL statement whose object the database has in another shape than the one
// the statement makes (a column's type and size, an index's table, columns and
// kind): the work is not done, and doing it would fail or do something else, so
// the update stops there. `object` is "TABLE.COLUMN" or the index's name;
// `expected` and `found` are the shapes in SQL words ("varchar(9)", "unique
// index on T (A, B)").
class ShapeDiffers : public ScriptError {
public:
    ShapeDiffers(QString script, int statementNumber, int line, QString statement, bool column, QString object,
                 QString expected, QString found);
    bool column() const { return m_column; }
    const QString& object() const { return m_object; }
    const QString& expected() const { return m_expected; }
    const QString& found() const { return m_found; }

private:
    bool m_column;
    QString m_object, m_expected, m_found;
};

// A script the version table counts as stopped halfway whose statements are no
// longer the ones counted: going on from its count would run another script's
// statements from the middle, so the update stops before anything runs.
class ScriptChanged : public std::runtime_error {
public:
    ScriptChanged(QString script, int statementsDone);
    const QString& script() const { return m_script; }
    int statementsDone() const { return m_done; }

private:
    QString m_script;
    int m_done;
};

// What a script's opening comment says of its past, a line each: the names it
// was shipped under before ("-- Earlier name: 0044_book_line_freight_coding.sql")
// and the checksums of its earlier forms ("-- Earlier form: <checksum>"), each
// of which it resumes over from its first statement. Comments before a
// statement are no part of its checksum, so these lines change none.
struct ScriptPast {
    QStringList names;
    QStringList forms;
};
ScriptPast scriptPast(const QString& text);

// Runs a whole script in a transaction of its own: DDL is commit-retained as it
// runs, COMMIT commits what came before, and the rest commits at the end. A DDL
// statement that would make what the database has (a table, an index, a
// generator, an exception, a column, a constraint) in the shape it makes, or
// drop what it lacks, is passed over, its work found done (DdlTarget.h); one
// whose object has another shape fails with ShapeDiffers. On the first failure
// the work since the last commit is rolled back and ScriptError names the
// script, the statement and its line.
void runScript(Connection& conn, const QString& text, const QString& scriptName);

// The version table: the name of every script applied, with when. A script
// listed done under one of its earlier names (ScriptPast) is done: it is
// recorded under its name too, with the moment of the earliest such record. A script
// whose work commits in steps is recorded at each step, with the number of its
// statements committed (STATEMENTS_DONE) and a checksum of its statements
// (CHECKSUM), in the same commit as that step; the commit of its last step
// records it done (STATEMENTS_DONE null). An update stopped halfway, by a failure
// or a kill, resumes at the next start from the statement after the last step
// committed, when the script's statements are still the ones counted (from its
// first statement when they are an earlier form it names; ScriptChanged
// otherwise). A count without a checksum, made before checksums
// were kept, resumes from the script's first statement: every step of every
// script finds its own work done.
inline constexpr const char* VersionTable = "SCHEMA_SCRIPTS";

// Where an update stands, told before each statement of a script runs.
struct ScriptProgress {
    QString script;
    int statement = 0;   // the statement about to run, from 1, of the script's
    int statements = 0;
    int committed = 0;   // the script's statements committed so far
    int done = 0;        // statements run so far by the whole update, of
    int total = 0;       // every statement the update has to run
};
using ScriptProgressFn = std::function<void(const ScriptProgress&)>;

// Applies, in name order, the *.sql files of `folder` that the version table does
// not list as done, each in its own transaction, from where an earlier update of
// it stopped. Stops at the first failure (ScriptError), or at an exception thrown
// by `progress`, keeping the steps committed before it; refuses a script changed
// since an update stopped in it (ScriptChanged) before running anything. Returns
// the names finished.
QStringList applyScripts(Connection& conn, const QString& folder, const ScriptProgressFn& progress = {});
// The checksum the version table keeps of a script's statements.
QString scriptChecksum(const QList<ScriptStatement>& statements);
// The scripts the version table lists as done.
QStringList appliedScripts(Connection& conn);

}  // namespace ctb::db
