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
#include "UserEdits.h"

#include <QDir>
#include <QProcess>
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
// items, or by key), one with a book document, and lines of denied invoices,
// their codes drawn from the generator.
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
set generator GEN_FMCODIGO to 9007;
)";
const char* const OldBookBefore = "0042_";

// A user's day once the book took the freight coding and more (the scripts ran
// two days before, the lines were typed the day before): a CT-e and a goods line typed in the book-entry window in the
// book's coding ("1" the issuer, "2" the recipient), each with the header the
// items dialog made (no FRETE1_2) and its audit line; the sample's first
// supplier back to kind "J"; Florianópolis's official code typed over; and codes
// handed out of every generator the scripts seed.
const char* const UsersDay = R"(
update SCHEMA_SCRIPTS set APPLIED_AT = APPLIED_AT - 2;
insert into ALFM2001 (CODIGO, IAUX2, FILIAL, NUMERO_DOCUMENTO, EMITENTE, OPERACAO, SERIE, FMMODELO, FMFRETE, DATA_MOV_ENT, DATA_DOC_FIS)
  values (301, 1, '01', '000301', '00002', '01353', 'U', '57', '1', '2024-03-20', '2024-03-20');
insert into ALFM2001 (CODIGO, IAUX2, FILIAL, NUMERO_DOCUMENTO, EMITENTE, OPERACAO, SERIE, FMMODELO, FMFRETE, DATA_MOV_ENT, DATA_DOC_FIS)
  values (302, 1, '01', '000302', '00001', '01102', '1', '01', '2', '2024-03-21', '2024-03-21');
insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC, DATA) values ('000301', '00002', 'U', '01353', '01', '2024-03-20');
insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC, DATA) values ('000302', '00001', '1', '01102', '01', '2024-03-21');
insert into AUGC04LG (LGCODIGO, LGUSUARIO, LGACAO, LGTABELA, LGDATA, LGHORA)
  values (gen_id(GEN_LGCODIGO, 1), 'ANA', 'Alterou Movimento do LF:301', 'ALFM2001', current_date - 1, '12:00');
insert into AUGC04LG (LGCODIGO, LGUSUARIO, LGACAO, LGTABELA, LGDATA, LGHORA)
  values (gen_id(GEN_LGCODIGO, 1), 'ANA', 'Alterou Movimento do LF:302', 'ALFM2001', current_date - 1, '12:01');
update AUGC0501 set FTIPO = 'J' where FCOD = '00001';
update AUGC1601 set CODIGO_IBGE = 4205408 where CODIGO = '0001';
set generator GEN_EDCODIGO to 50000;
set generator GEN_LACODIGO to 50000;
set generator GEN_GNRERECODIGO to 50000;
set generator GEN_EGCODIGO to 50000;
set generator GEN_ICCODIGO to 50000;
set generator GEN_LCRECODIGO to 50000;
set generator GEN_XMCONTROLE to 50000;
set generator GEN_SLTRCODIGO to 50000;
set generator GEN_IBPTCODIGO to 50000;
)";

// The names scripts were shipped under before they took today's.
const struct {
    const char* today;
    const char* earlier;
} EarlierNames[] = {
    {"0017_withholding_titles.sql", "0025_withholding_titles.sql"},
    {"0021_correlated_group_codes.sql", "0040_correlated_group_codes.sql"},
    {"0029_invoice_header_time.sql", "0028_invoice_header_time.sql"},
    {"0030_sample_supplier_kinds.sql", "0028_sample_supplier_kinds.sql"},
    {"0041_ibpt_rate_codes.sql", "0040_ibpt_rate_codes.sql"},
    {"0043_book_line_freight_coding.sql", "0044_book_line_freight_coding.sql"},
    {"0044_book_line_situation.sql", "0045_book_line_situation.sql"},
};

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
    // The scripts through `last` the folder lacks join it, a start each.
    void updateThrough(const QString& last)
    {
        const QStringList names = scriptNames();
        for (qsizetype i = 0; i <= names.indexOf(last); ++i)
            if (!QFile::exists(QDir(folder()).filePath(names[i]))) {
                ASSERT_NO_FATAL_FAILURE(add(names[i]));
                update();
            }
        m_conn->shared().commit();
    }
    void run(const char* sql)
    {
        runScript(*m_conn, QString::fromUtf8(sql), QStringLiteral("test"));
        m_conn->shared().commit();
    }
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

// A script run again, as by hand after the program has run it or by a start over
// a book whose version table lacks it, over a book where a user has since typed
// over every value it wrote and handed out codes of every generator: it fails in
// nothing and changes nothing.
TEST_F(ResumableUpdate, EveryScriptRunASecondTimeChangesNothing)
{
    Book book(testName());
    for (const QString& name : scriptNames()) {
        ASSERT_NO_FATAL_FAILURE(book.add(name));
        test::UserEdits user(book.conn());
        ASSERT_EQ(book.update(), QStringList{name});
        const test::DatabaseChecksum once = test::databaseChecksum(book.conn());
        user.typeOver();
        const test::DatabaseChecksum typed = test::databaseChecksum(book.conn());
        try {
            runScript(book.conn(), scriptText(name), name);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(test::checksumDifferences(typed, test::databaseChecksum(book.conn())), QString())
            << name.toStdString() << " changed the book when run again";
        user.undo();
        ASSERT_EQ(test::checksumDifferences(once, test::databaseChecksum(book.conn())), QString()) << name.toStdString();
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

namespace {

// Two books' every table, structure and generator, but the sections named.
QString differences(Connection& expected, Connection& actual, const QStringList& apart = {})
{
    test::DatabaseChecksum e = test::databaseChecksum(expected), a = test::databaseChecksum(actual);
    for (const QString& section : apart) {
        e.erase(section);
        a.erase(section);
    }
    return test::checksumDifferences(e, a);
}

QString freight(Connection& conn)
{
    return conn.scalar(QStringLiteral("select list(CODIGO || ':' || FMFRETE) from "
                                      "(select CODIGO, FMFRETE from ALFM2001 where CODIGO in (301, 302) order by CODIGO)"))
        .asString();
}

}  // namespace

// A book whose version table lists scripts under the names they were shipped
// under before (each names them in its opening comment): one start runs none of
// them again and leaves the book as a book that listed today's names, the user's
// work of the day after the freight coding kept (its lines' payers, the
// supplier's kind, the city's code, the generators).
TEST_F(ResumableUpdate, ABookListingScriptsUnderEarlierNamesEndsAsOneUnderTodaysNames)
{
    Book today(testName() + QStringLiteral("-today")), earlier(testName() + QStringLiteral("-earlier"));
    const QString last = QStringLiteral("0044_book_line_situation.sql");
    ASSERT_NO_FATAL_FAILURE(today.updateThrough(last));
    ASSERT_NO_FATAL_FAILURE(earlier.updateThrough(last));
    for (const auto& n : EarlierNames) {
        EXPECT_TRUE(scriptPast(scriptText(QString::fromUtf8(n.today))).names.contains(QString::fromUtf8(n.earlier)))
            << n.today << " does not name " << n.earlier;
        earlier.conn().execute(QStringLiteral("update SCHEMA_SCRIPTS set NAME = :e where NAME = :t"),
                               {{QStringLiteral("e"), QString::fromUtf8(n.earlier)},
                                {QStringLiteral("t"), QString::fromUtf8(n.today)}});
    }
    earlier.conn().shared().commit();
    today.run(UsersDay);
    earlier.run(UsersDay);
    const QString end = scriptNames().last();
    ASSERT_NO_FATAL_FAILURE(today.updateThrough(end));
    ASSERT_NO_FATAL_FAILURE(earlier.updateThrough(end));
    EXPECT_EQ(freight(earlier.conn()), "301:1,302:2");
    EXPECT_EQ(differences(today.conn(), earlier.conn(), {QStringLiteral("rows of SCHEMA_SCRIPTS")}), QString());
    EXPECT_EQ(appliedScripts(earlier.conn()).size(), scriptNames().size() + int(std::size(EarlierNames)));
}

// A book the first form of 0045 updated: it also moved the lines typed after the
// freight coding (301 "1" -> "2", 302 "2" -> "3"), listing them. One start gives
// them back, listing each line it gives back, and the book ends as one that
// took today's 0045.
TEST_F(ResumableUpdate, ABookAfterTheFirstFormOf0045GetsBackTheLinesTypedAfterTheFreightCoding)
{
    Book today(testName() + QStringLiteral("-today")), first(testName() + QStringLiteral("-first"));
    const QString before = QStringLiteral("0044_book_line_situation.sql"), typed = QStringLiteral("0045_typed_book_lines.sql");
    for (Book* b : {&today, &first}) {
        ASSERT_NO_FATAL_FAILURE(b->updateThrough(before));
        b->run(UsersDay);
        ASSERT_NO_FATAL_FAILURE(b->updateThrough(typed));
    }
    EXPECT_EQ(freight(today.conn()), "301:1,302:2");
    first.run(R"(
update ALFM2001 set FMFRETE = '2' where CODIGO = 301;
update ALFM2001 set FMFRETE = '3' where CODIGO = 302;
insert into ALFM2001CORRECAO (SCRIPT, CODIGO, COLUNA, ANTES, DEPOIS) values ('0045_typed_book_lines.sql', 301, 'FMFRETE', '1', '2');
insert into ALFM2001CORRECAO (SCRIPT, CODIGO, COLUNA, ANTES, DEPOIS) values ('0045_typed_book_lines.sql', 302, 'FMFRETE', '2', '3');
)");
    const QString end = scriptNames().last();
    ASSERT_NO_FATAL_FAILURE(today.updateThrough(end));
    ASSERT_NO_FATAL_FAILURE(first.updateThrough(end));
    EXPECT_EQ(freight(first.conn()), "301:1,302:2");
    EXPECT_EQ(first.conn()
                  .scalar(QStringLiteral("select list(CODIGO || ' ' || COLUNA || ' ' || ANTES || '>' || DEPOIS, '; ') from "
                                         "(select * from ALFM2001CORRECAO where SCRIPT = '0047_lines_typed_after_freight_coding.sql' "
                                         "order by CODIGO)"))
                  .asString(),
              "301 FMFRETE 2>1; 302 FMFRETE 3>2");
    EXPECT_EQ(differences(today.conn(), first.conn(), {QStringLiteral("rows of ALFM2001CORRECAO")}), QString());
}

// A book built by hand, every script run by isql-fb as docs/schema.md says, then
// a user's day, then the program: one start runs every script over it (its
// version table lists none), and the book ends as the same book updated by the
// program before the same day.
TEST_F(ResumableUpdate, ABookBuiltByHandAndChangedByAUserEndsAsOneTheProgramUpdated)
{
    if (test::serverRun())
        GTEST_SKIP() << "NOTICE: isql-fb builds the book on an embedded file";
    Book program(testName() + QStringLiteral("-program"));
    ASSERT_NO_FATAL_FAILURE(program.updateThrough(scriptNames().last()));
    program.run(UsersDay);

    const ConnectionParams params = test::newDatabase(testName() + QStringLiteral("-hand"));
    Connection(params).create();
    for (const QString& name : scriptNames()) {
        if (name.startsWith(QLatin1String(OldBookBefore))) {
            Connection c(params);
            c.open();
            runScript(c, QString::fromUtf8(OldBook), QStringLiteral("old book"));
            c.shared().commit();
        }
        QProcess isql;
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"),
                                               QStringLiteral("UTF8"), QStringLiteral("-user"), QStringLiteral("SYSDBA"),
                                               QStringLiteral("-i"), QDir(test::schemaFolder()).filePath(name),
                                               test::databaseFile(params)});
        ASSERT_TRUE(isql.waitForFinished(120000)) << name.toStdString();
        ASSERT_EQ(isql.exitCode(), 0) << name.toStdString() << isql.readAllStandardError().toStdString();
    }
    Connection hand(params);
    hand.open();
    runScript(hand, QString::fromUtf8(UsersDay).remove(QStringLiteral("update SCHEMA_SCRIPTS set APPLIED_AT = APPLIED_AT - 2;")),
              QStringLiteral("user"));
    hand.shared().commit();
    EXPECT_EQ(applyScripts(hand, test::schemaFolder()), scriptNames());
    EXPECT_EQ(freight(hand), "301:1,302:2");
    EXPECT_EQ(differences(program.conn(), hand), QString());
}

// An object of a script's name already in the book in another shape (an index
// on other columns, a column of another type, made by hand or by another
// program): the start stops at its statement naming it, records nothing of its
// script, and goes on once the object is mended.
TEST_F(ResumableUpdate, AnObjectOfAnotherShapeBeforeItsScriptStopsTheStartNamingIt)
{
    Book book(testName());
    ASSERT_NO_FATAL_FAILURE(book.updateThrough(QStringLiteral("0035_entry_document_index.sql")));
    book.run("create index IX_ACBM19LC_LCLOTE on ACBM19LC (LCDATALANCAMENTO);\n"
             "alter table EA add CEP integer;\n");
    const struct {
        const char* script;
        const char* object;
        const char* expected;
        const char* found;
        const char* mend;
    } stops[] = {
        {"0036_entry_book_link_index.sql", "IX_ACBM19LC_LCLOTE", "index on ACBM19LC (LCLOTE)",
         "index on ACBM19LC (LCDATALANCAMENTO)", "drop index IX_ACBM19LC_LCLOTE;"},
        {"0037_branch_postal_code.sql", "EA.CEP", "varchar(9)", "integer", "alter table EA drop CEP;"},
    };
    for (const auto& stop : stops) {
        try {
            book.updateThrough(scriptNames().last());
            book.update();
            ADD_FAILURE() << "the start passed over " << stop.object;
        } catch (const ShapeDiffers& e) {
            EXPECT_EQ(e.script(), stop.script);
            EXPECT_EQ(e.object(), stop.object);
            EXPECT_EQ(e.expected(), stop.expected);
            EXPECT_EQ(e.found(), stop.found);
        }
        book.conn().shared().commit();
        EXPECT_FALSE(appliedScripts(book.conn()).contains(QString::fromUtf8(stop.script)));
        book.run(stop.mend);
    }
    ASSERT_NO_FATAL_FAILURE(book.updateThrough(scriptNames().last()));
    EXPECT_EQ(appliedScripts(book.conn()), scriptNames());
}
