// Every script of schema/, one at a time, over a book: each run a second time
// changes nothing; each stopped before any of its statements and started again
// ends as an update that never stopped leaves the book. Adding a script needs
// nothing here: the tests walk the folder.
#include "DatabaseChecksum.h"
#include "EarlierRunner.h"
#include "ScriptRunner.h"
#include "SampleDatabase.h"
#include "SemEscritaForcada.h"
#include "Statement.h"
#include "TestDatabase.h"

#include <QDir>
#include <future>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace ctb;
using namespace ctb::db;

namespace {

// Rows the program wrote before the scripts that move stored rows (0042 on):
// carried balances without a company, book lines typed with the book-entry
// window's old freight codes, lines converted from invoices (through their
// items, or by key), one with a book document, and lines of denied invoices.
const char* const OldBook = R"(
insert into AUGC01PA (PACODIGO, PAEMPRAZAO, PAEMPLOCAL) values (3, 'Norte', '05');
insert into AUGC80SPSLTR (SLTRCODIGO, SLTRPERIODO, SLTRLOCAL, SLTRICMSSALDO) values (1, '022024', '01', 120.5);
insert into AUGC80SPSLTR (SLTRCODIGO, SLTRPERIODO, SLTRLOCAL, SLTRICMSSALDO) values (2, '032024', '05', 8);
insert into AUGC80SPSLTR (SLTRCODIGO, SLTRPERIODO, SLTRLOCAL, SLTRICMSSALDO) values (3, '032024', '09', 0);
insert into ALFM2001 (CODIGO, IAUX2, FILIAL, NUMERO_DOCUMENTO, EMITENTE, OPERACAO, FMFRETE, DATA_MOV_ENT, DATA_DOC_FIS)
  values (9001, 1, '01', '000901', '00001', '00501', '0', '2024-02-10', '2024-02-10');
insert into ALFM2001 (CODIGO, IAUX2, FILIAL, NUMERO_DOCUMENTO, EMITENTE, OPERACAO, FMFRETE, DATA_MOV_ENT, DATA_DOC_FIS)
  values (9002, 1, '01', '000902', '00001', '00501', '1', '2024-02-11', '2024-02-11');
insert into ALFM2001 (CODIGO, IAUX2, FILIAL, NUMERO_DOCUMENTO, EMITENTE, OPERACAO, FMFRETE, DATA_MOV_ENT, DATA_DOC_FIS)
  values (9003, 3, '05', '000903', '00001', '00501', '2', '2024-03-05', '2024-03-05');
insert into ALFM2001 (CODIGO, IAUX2, FILIAL, NUMERO_DOCUMENTO, EMITENTE, OPERACAO, FMFRETE, DATA_MOV_ENT, DATA_DOC_FIS)
  values (9004, 3, '05', '000904', '00001', '00501', '9', '2024-03-06', '2024-03-06');
insert into ALFM2001 (CODIGO, FMNFCODIGO, IAUX2, FILIAL, NUMERO_DOCUMENTO, EMITENTE, OPERACAO, FMFRETE)
  values (9005, 70, 1, '01', '000905', '00001', '00501', '1');
insert into ALFM2001 (CODIGO, IAUX2, FILIAL, NUMERO_DOCUMENTO, EMITENTE, OPERACAO, FMFRETE)
  values (9006, 1, '01', '000906', '00001', '00501', '2');
insert into ALFM2001 (CODIGO, IAUX2, FILIAL, NUMERO_DOCUMENTO, EMITENTE, OPERACAO, FMFRETE)
  values (9007, 1, '01', '000907', '00001', '00501', '1');
insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC, MEDENEGADO)
  values ('990906', '00001', '1', '00501', '01', 'S');
insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA, FMCODIGO)
  values ('990906', '00001', '1', '00501', '01', 1, 9006);
insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC, MEDENEGADO)
  values ('000907', '00001', '1', '00501', '01', 's');
)";
const char* const OldBookBefore = "0042_";

QStringList scriptNames()
{
    return QDir(test::schemaFolder()).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
}

QString scriptText(const QString& name)
{
    QFile f(QDir(test::schemaFolder()).filePath(name));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// A book on a new database, brought up to date one script at a time from a
// folder of its own, the old book's rows written when its turn comes.
class Book {
public:
    explicit Book(const QString& name) : m_params(test::newDatabase(name))
    {
        Connection(m_params).create();
        // Every script over two books, stop after stop: the disk's waits would be most of it.
        test::semEscritaForcada(m_params);
        m_conn = std::make_unique<Connection>(m_params);
        m_conn->open();
    }
    Connection& conn() { return *m_conn; }
    QString folder() const { return m_folder.path(); }
    // The script joins the folder; what the program wrote before it, if anything, is written.
    void add(const QString& name)
    {
        if (name.startsWith(QLatin1String(OldBookBefore)))
            runScript(*m_conn, QString::fromUtf8(OldBook), QStringLiteral("old book"));
        ASSERT_TRUE(QFile::copy(QDir(test::schemaFolder()).filePath(name), QDir(m_folder.path()).filePath(name)));
    }
    QStringList update(const ScriptProgressFn& progress = {}) { return applyScripts(*m_conn, folder(), progress); }
private:
    ConnectionParams m_params;
    std::unique_ptr<Connection> m_conn;
    QTemporaryDir m_folder;
};

struct Stopped {
    ScriptProgress where;
};

class ResumableUpdate : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::backendAvailable())
            GTEST_SKIP() << "NOTICE: no loopback Firebird server; server-mode test skipped";
    }
    static QString testName() { return QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()); }

    // Each script stopped before each of its statements in turn, every start
    // after a stop going one statement further than the one before, until a
    // start finishes it; beside it, the same book updated without a stop. After
    // each script both books are the same.
    void stopAtEveryStatement()
    {
        Book stopped(testName() + QStringLiteral("-stopped")), whole(testName() + QStringLiteral("-whole"));
        for (const QString& name : scriptNames()) {
            ASSERT_NO_FATAL_FAILURE(stopped.add(name));
            ASSERT_NO_FATAL_FAILURE(whole.add(name));
            ASSERT_EQ(whole.update(), QStringList{name});
            int reached = 0, stops = 0;
            for (;;) {
                try {
                    const QStringList finished = stopped.update([&](const ScriptProgress& p) {
                        if (p.statement > reached)
                            throw Stopped{p};
                    });
                    EXPECT_EQ(finished, QStringList{name});
                    break;
                } catch (const Stopped& s) {
                    ASSERT_EQ(s.where.script, name);
                    ASSERT_EQ(s.where.statement, reached + 1) << "a start after a stop ran ahead of it";
                    reached = s.where.statement;
                    ++stops;
                    EXPECT_FALSE(appliedScripts(stopped.conn()).contains(name)) << name.toStdString();
                    stopped.conn().shared().commit();
                }
            }
            EXPECT_EQ(stops, splitScript(scriptText(name)).size()) << name.toStdString();
            EXPECT_TRUE(appliedScripts(stopped.conn()).contains(name));
            ASSERT_EQ(test::checksumDifferences(test::databaseChecksum(whole.conn()),
                                                test::databaseChecksum(stopped.conn())),
                      QString())
                << name.toStdString() << " after " << stops << " stops";
        }
    }
};

}  // namespace

// A script run again, as by hand after the program has run it, finds its work
// done: whether it fails (a table that exists) or runs, the book stays as it was.
TEST_F(ResumableUpdate, EveryScriptRunASecondTimeChangesNothing)
{
    Book book(testName());
    for (const QString& name : scriptNames()) {
        ASSERT_NO_FATAL_FAILURE(book.add(name));
        ASSERT_EQ(book.update(), QStringList{name});
        const test::DatabaseChecksum once = test::databaseChecksum(book.conn());
        try {
            runScript(book.conn(), scriptText(name), name);
        } catch (const ScriptError&) {
        }
        EXPECT_EQ(test::checksumDifferences(once, test::databaseChecksum(book.conn())), QString())
            << name.toStdString() << " changed the book when run again";
    }
}

// An update stopped before any statement of any script (a failure at that point,
// or a kill) keeps the steps it committed; the next start goes on from there and
// the book ends exactly as an update never stopped leaves it.
TEST_F(ResumableUpdate, AnUpdateStoppedAnywhereEndsAtTheNextStartAsOneNeverStopped)
{
    stopAtEveryStatement();
}

// Books a program before the step count left half updated: it committed each
// DDL statement and each COMMIT of a script as it ran and recorded the script
// only at its end. For every script and every k, a copy of the book as that
// program left it killed after the script's first k statements (k = 0 to all of
// them, each state that differs from the one before); then a start: the book
// ends as one updated without a stop, and the start after it has nothing to do.
// Embedded only: each case attaches to a copy of its own, and the engine runs the
// scripts the same on the server.
TEST_F(ResumableUpdate, ABookAnEarlierProgramLeftAfterAnyStatementEndsAsOneNeverStopped)
{
    if (test::serverRun())
        GTEST_SKIP() << "NOTICE: the copies of a book this test makes are embedded files";
    ConnectionParams before = test::newDatabase(testName());
    Connection(before).create();
    test::semEscritaForcada(before);
    QTemporaryDir folder;
    // Each case's book is let go on a thread of its own: detaching takes longer than the case.
    std::vector<std::future<void>> dropped;
    auto drop = [&](std::unique_ptr<Connection> conn) {
        dropped.push_back(std::async(std::launch::async, [c = std::move(conn)]() mutable {
            const QString file = test::databaseFile(c->params());
            c.reset();
            QFile::remove(file);
        }));
    };
    for (const QString& name : scriptNames()) {
        ASSERT_TRUE(QFile::copy(QDir(test::schemaFolder()).filePath(name), QDir(folder.path()).filePath(name)));
        if (name.startsWith(QLatin1String(OldBookBefore))) {
            Connection c(before);
            c.open();
            runScript(c, QString::fromUtf8(OldBook), QStringLiteral("old book"));
        }
        const QList<ScriptStatement> statements = splitScript(scriptText(name));
        // The states that differ: nothing done (the update never stopped, which
        // every other case must equal), all done, and each commit between (what
        // ran after the last commit is lost with the kill), told by the case of
        // all done.
        QList<int> kills{0, int(statements.size())};
        test::DatabaseChecksum once;
        std::unique_ptr<Connection> next;
        for (int k = 0; k < kills.size(); ++k) {
            SCOPED_TRACE(QStringLiteral("%1 killed after %2 of %3 statements")
                             .arg(name)
                             .arg(kills[k])
                             .arg(statements.size())
                             .toStdString());
            auto stopped = std::make_unique<Connection>(test::newDatabase(testName()));
            ASSERT_TRUE(QFile::copy(test::databaseFile(before), test::databaseFile(stopped->params())));
            stopped->open();
            try {
                const QList<int> commits = test::runAsTheEarlierProgramKilledAfter(*stopped, statements, kills[k]);
                if (k == 1)
                    kills << commits.mid(0, commits.size() - (commits.value(commits.size() - 1) == kills[1]));
                ASSERT_EQ(applyScripts(*stopped, folder.path()), QStringList{name});
                if (k == 0)
                    once = test::databaseChecksum(*stopped);
                else
                    EXPECT_EQ(test::checksumDifferences(once, test::databaseChecksum(*stopped)), QString());
                EXPECT_EQ(applyScripts(*stopped, folder.path()), QStringList{});
            } catch (const std::exception& e) {
                FAIL() << e.what();
            }
            if (k == 0)
                next = std::move(stopped);
            else
                drop(std::move(stopped));
        }
        // The update that never stopped gives the book the next script starts from.
        next->shared().commit();
        const ConnectionParams after = next->params();
        next.reset();
        drop(std::make_unique<Connection>(before));
        before = after;
    }
}

// The version table of a book updated before the steps were counted: its rows are
// scripts done, and the next update goes on with the scripts it does not list.
TEST_F(ResumableUpdate, AVersionTableWithoutStepsListsEveryScriptDone)
{
    Book book(testName());
    const QStringList names = scriptNames();
    for (const QString& name : names.mid(0, 3))
        ASSERT_NO_FATAL_FAILURE(book.add(name));
    ASSERT_EQ(book.update(), names.mid(0, 3));
    book.conn().shared().commit();
    {
        auto tx = book.conn().beginTransaction();
        book.conn().execute(QStringLiteral("alter table %1 drop STATEMENTS_DONE").arg(VersionTable), {}, tx.get());
        tx->commit();
    }
    EXPECT_EQ(appliedScripts(book.conn()), names.mid(0, 3));
    ASSERT_NO_FATAL_FAILURE(book.add(names[3]));
    EXPECT_EQ(book.update(), QStringList{names[3]});
    EXPECT_EQ(appliedScripts(book.conn()), names.mid(0, 4));
}
