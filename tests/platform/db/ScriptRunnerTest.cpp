#include "DbFixture.h"
#include "DdlTarget.h"
#include "EarlierRunner.h"
#include "ScriptRunner.h"

#include <QFile>
#include <QTemporaryDir>
#include <optional>

using namespace ctb::db;

namespace {

void writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
}

}  // namespace

TEST(ScriptSplit, ReadsWhatIsqlReads)
{
    const QString script = QStringLiteral(
        "SET SQL DIALECT 3;\n"
        "SET NAMES UTF8;\n"
        "-- a comment; with a terminator\n"
        "create table A (S varchar(20)); /* block; comment\n spanning lines */\n"
        "insert into A values ('x;y' /* ; */ -- ;\n);\n"
        "insert into A values ('it''s; fine');\n"
        "COMMIT WORK;\n"
        "SET TERM ^ ;\n"
        "create procedure P returns (N integer) as\n"
        "begin\n"
        "  N = 1; suspend;\n"
        "end^\n"
        "SET TERM ; ^\n"
        "commit;\n"
        "insert into A values ('\"')\n");  // the last statement needs no terminator
    const auto st = splitScript(script);
    ASSERT_EQ(st.size(), 7);
    EXPECT_EQ(st[0].text, "create table A (S varchar(20))");
    EXPECT_EQ(st[0].line, 4);
    EXPECT_EQ(st[1].text, "insert into A values ('x;y' /* ; */ -- ;\n)");
    EXPECT_EQ(st[1].line, 6);
    EXPECT_EQ(st[2].text, "insert into A values ('it''s; fine')");
    EXPECT_EQ(st[3].kind, ScriptStatement::Kind::Commit);
    EXPECT_TRUE(st[4].text.startsWith("create procedure P"));
    EXPECT_TRUE(st[4].text.endsWith("N = 1; suspend;\nend"));
    EXPECT_EQ(st[4].line, 11);
    EXPECT_EQ(st[5].kind, ScriptStatement::Kind::Commit);
    EXPECT_EQ(st[6].text, "insert into A values ('\"')");
    EXPECT_EQ(st[6].line, 17);
}

TEST_F(DbTest, AScriptRunsDdlAndProceduresAndStopsAtTheFirstFailure)
{
    runScript(*conn,
              "create table A (ID integer not null primary key, S varchar(20));\n"
              "insert into A values (1, 'um');\n"
              "set term ^ ;\n"
              "create procedure TWICE (X integer) returns (Y integer) as begin Y = :X * 2; suspend; end^\n"
              "set term ; ^\n",
              "001.sql");
    EXPECT_EQ(conn->scalar("select Y from TWICE(21)").asInt(), 42);

    try {
        runScript(*conn,
                  "insert into A values (2, 'dois');\n"
                  "alter table A add N integer;\n"
                  "insert into A values (3, 'três', 3);\n"
                  "\n"
                  "insert into A values (1, 'duplicada', 0);\n"
                  "insert into A values (4, 'quatro', 4);\n",
                  "002.sql");
        FAIL() << "the script did not fail";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.script(), "002.sql");
        EXPECT_EQ(e.statementNumber(), 4);
        EXPECT_EQ(e.line(), 5);
        EXPECT_EQ(e.statement(), "insert into A values (1, 'duplicada', 0)");
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("002.sql, statement 4 (line 5): "));
    }
    // The DDL and what it committed stay, as with isql; the rest is rolled back.
    EXPECT_EQ(conn->scalar("select list(ID) from (select ID from A order by ID)").asString(), "1,2");
    EXPECT_EQ(conn->scalar("select count(N) from A").asInt(), 0);
}

TEST_F(DbTest, TheVersionTableAppliesOnlyNewScripts)
{
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& text) { writeFile(dir, name, text); };
    write("002_rows.sql", "insert into A values (1);\n");
    write("001_table.sql", "create table A (ID integer not null primary key);\n");
    write("readme.txt", "not a script");
    EXPECT_EQ(applyScripts(*conn, dir.path()), (QStringList{"001_table.sql", "002_rows.sql"}));
    EXPECT_EQ(applyScripts(*conn, dir.path()), QStringList{});

    write("003_more.sql", "insert into A values (2);\n");
    write("004_bad.sql", "insert into A values (3);\ninsert into A values (1);\n");
    write("005_never.sql", "insert into A values (5);\n");
    EXPECT_THROW(applyScripts(*conn, dir.path()), ScriptError);
    EXPECT_EQ(appliedScripts(*conn), (QStringList{"001_table.sql", "002_rows.sql", "003_more.sql"}));
    EXPECT_EQ(conn->scalar("select list(ID) from (select ID from A order by ID)").asString(), "1,2");

    write("004_bad.sql", "insert into A values (4);\n");
    EXPECT_EQ(applyScripts(*conn, dir.path()), (QStringList{"004_bad.sql", "005_never.sql"}));
}

// An update stopped before any statement of a script keeps the steps it committed
// (a DDL statement or a COMMIT ends one) and drops the rest; the next update goes
// on from there, never running a committed statement again, and records the
// script done in the commit of its last step.
TEST_F(DbTest, AnUpdateStoppedBeforeAnyStatementGoesOnFromItsLastCommittedStep)
{
    const QByteArray script = "create table A (ID integer not null primary key, N integer);\n"  // 1
                              "insert into A (ID) values (1);\n"                                 // 2
                              "commit;\n"                                                       // 3
                              "insert into A (ID) values (2);\n"                                 // 4
                              "alter table A add M integer;\n"                                   // 5
                              "update A set N = ID * 10;\n"                                      // 6
                              "commit;\n";                                                      // 7
    struct Case {
        int stopBefore;
        const char* kept;  // A's rows once stopped
    };
    const Case cases[] = {{2, ""}, {3, ""}, {4, "1:"}, {5, "1:"}, {6, "1:,2:"}, {7, "1:,2:"}};
    const QString rows =
        "select coalesce(list(ID || ':' || coalesce(cast(N as varchar(10)), '')), '') from (select ID, N from A order by ID)";
    for (const Case& c : cases) {
        QTemporaryDir dir;
        QFile f(dir.filePath("001_steps.sql"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script);
        f.close();
        auto db = std::make_unique<Connection>(ctb::test::newDatabase("steps"));
        db->create();
        struct Stop {};
        EXPECT_THROW(applyScripts(*db, dir.path(),
                                  [&](const ScriptProgress& p) {
                                      if (p.statement == c.stopBefore)
                                          throw Stop{};
                                  }),
                     Stop);
        EXPECT_EQ(db->scalar(rows).asString(), c.kept) << "stopped before " << c.stopBefore;
        EXPECT_TRUE(appliedScripts(*db).isEmpty());

        QStringList ran;
        EXPECT_EQ(applyScripts(*db, dir.path(), [&](const ScriptProgress& p) { ran << QString::number(p.statement); }),
                  QStringList{"001_steps.sql"});
        EXPECT_EQ(db->scalar(rows).asString(), "1:10,2:20") << "stopped before " << c.stopBefore;
        EXPECT_EQ(appliedScripts(*db), QStringList{"001_steps.sql"});
        EXPECT_TRUE(db->scalar("select STATEMENTS_DONE from SCHEMA_SCRIPTS").isNull());
        EXPECT_FALSE(ran.contains("1")) << "stopped before " << c.stopBefore << ", ran " << ran.join(' ').toStdString();
    }
}

// What a script's DDL statement makes or drops, by its text: the runner passes
// over one whose work is found done.
TEST(DdlTargets, AStatementNamesWhatItMakesOrDrops)
{
    using K = DdlTarget::Kind;
    const struct Case {
        const char* statement;
        std::optional<DdlTarget> target;
    } cases[] = {
        {"create table ACBC99XX (A integer)", DdlTarget{K::Table, "ACBC99XX", "", true}},
        {"create global temporary table acbm19tm (a integer) on commit preserve rows", DdlTarget{K::Table, "ACBM19TM", "", true}},
        {"CREATE TABLE T(A integer)", DdlTarget{K::Table, "T", "", true}},
        {"create /* first */ index IX_A on T (A)", DdlTarget{K::Index, "IX_A", "", true}},
        {"create unique descending index UX_A on T (A)", DdlTarget{K::Index, "UX_A", "", true}},
        {"create asc index IX_B on T computed by (upper(B))", DdlTarget{K::Index, "IX_B", "", true}},
        {"create generator GEN_A", DdlTarget{K::Generator, "GEN_A", "", true}},
        {"create sequence GEN_B", DdlTarget{K::Generator, "GEN_B", "", true}},
        {"create exception EX_A 'Não'", DdlTarget{K::Exception, "EX_A", "", true}},
        {"alter table T add N varchar(10)", DdlTarget{K::Column, "N", "T", true}},
        {"alter table T\n  add constraint CK_T check (N is not null)", DdlTarget{K::Constraint, "CK_T", "T", true}},
        {"drop table ACBM19TM", DdlTarget{K::Table, "ACBM19TM", "", false}},
        {"drop index IX_AUGC80SPSLTR_PERIODO", DdlTarget{K::Index, "IX_AUGC80SPSLTR_PERIODO", "", false}},
        {"drop sequence GEN_A", DdlTarget{K::Generator, "GEN_A", "", false}},
        {"alter table T drop constraint CK_T", DdlTarget{K::Constraint, "CK_T", "T", false}},
        {"alter table T drop N", DdlTarget{K::Column, "N", "T", false}},
        // Statements that hold by themselves, or that no start can have half done.
        {"create or alter exception EX_A 'Não'", std::nullopt},
        {"recreate table T (A integer)", std::nullopt},
        {"alter table T add primary key (A)", std::nullopt},
        {"alter table T alter N type varchar(20)", std::nullopt},
        {"comment on column T.N is 'x'", std::nullopt},
        {"set generator GEN_A to 3", std::nullopt},
        {"insert into TABLES (A) values (1)", std::nullopt},
        {"execute block as begin execute statement 'create table X (A integer)'; end", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<DdlTarget> t = ddlTarget(QString::fromUtf8(c.statement));
        ASSERT_EQ(t.has_value(), c.target.has_value()) << c.statement;
        if (!t)
            continue;
        EXPECT_EQ(int(t->kind), int(c.target->kind)) << c.statement;
        EXPECT_EQ(t->name, c.target->name) << c.statement;
        EXPECT_EQ(t->table, c.target->table) << c.statement;
        EXPECT_EQ(t->makes, c.target->makes) << c.statement;
    }
}

// A start that stopped in the middle of a script, recording nothing, committed
// some of its DDL: run again from its first statement, the script passes over
// each object it would make that is there and each it would drop that is gone,
// and the database ends as one run once.
TEST_F(DbTest, AScriptRunAgainOverItsCommittedDdlPassesOverWhatItFindsDone)
{
    // Each case's objects carry its number.
    const QString script = QStringLiteral(
        "create table A% (ID integer not null, N integer, constraint PK_A% primary key (ID));\n"
        "create index IX_A% on A% (N);\n"
        "create generator GEN_A%;\n"
        "create exception EX_A% 'Nunca';\n"
        "alter table A% add M integer;\n"
        "alter table A% add constraint CK_A% check (ID > 0);\n"
        "create table B% (ID integer);\n"
        "drop table B%;\n"
        "create table C% (ID integer, V integer);\n"
        "alter table C% drop V;\n"
        "insert into A% (ID, N) select 1, 10 from rdb$database where not exists (select 1 from A% where ID = 1);\n");
    const QString objects = QStringLiteral(
        "select (select count(*) from rdb$relations where rdb$relation_name in ('A%', 'B%', 'C%')) || '/' || "
        "(select count(*) from rdb$relation_fields where rdb$relation_name in ('A%', 'C%')) || '/' || "
        "(select count(*) from rdb$indices where rdb$index_name = 'IX_A%') || '/' || "
        "(select count(*) from rdb$generators where rdb$generator_name = 'GEN_A%') || '/' || "
        "(select count(*) from rdb$exceptions where rdb$exception_name = 'EX_A%') || '/' || "
        "(select count(*) from rdb$relation_constraints where rdb$constraint_name = 'CK_A%') || '/' || "
        "(select list(ID || ':' || N) from A%) from rdb$database");
    for (int k = 0; k <= splitScript(script).size(); ++k) {
        const QString text = QString(script).replace(u'%', QString::number(k));
        // As a start killed after k statements left it: its DDL committed, nothing recorded.
        ctb::test::runAsTheEarlierProgramKilledAfter(*conn, splitScript(text), k);
        ASSERT_NO_THROW(runScript(*conn, text, "001_again.sql")) << "after " << k << " statements";
        EXPECT_EQ(conn->scalar(QString(objects).replace(u'%', QString::number(k))).asString(), "2/4/1/1/1/1/1:10")
            << "after " << k << " statements";
    }
}

// The version table keeps with a script's steps a checksum of its statements: a
// script whose statements changed after a stop is refused, naming it, before
// anything runs; a comment between its statements is no change. A count kept
// before checksums were (a start of the program before them stopped there) runs
// the script again from its first statement.
TEST_F(DbTest, AScriptChangedAfterAStopIsRefusedAndACountWithoutChecksumStartsOver)
{
    // Each step checks before it acts, as every script's do.
    auto insert = [](int id) {
        return QByteArray("insert into A (ID) select ") + QByteArray::number(id) +
               " from rdb$database where not exists (select 1 from A);\n";
    };
    const QByteArray steps = "create table A (ID integer not null primary key);\n" + insert(1) + "commit;\n" +
                             "update A set ID = 2 where ID = 1;\ncommit;\n";
    const QByteArray changed = "create table A (ID integer not null primary key);\n" + insert(1) + "commit;\n" +
                               "update A set ID = 3 where ID = 1;\ncommit;\n";
    const QByteArray commented = "create table A (ID integer not null primary key);\n-- the first row\n" + insert(1) +
                                 "commit;\nupdate A set ID = 2 where ID = 1;\ncommit;\n";
    // Changed, naming the form counted as one it had: every step finds its work done.
    const QByteArray mended = "-- Earlier form: " + scriptChecksum(splitScript(QString::fromUtf8(steps))).toLatin1() +
                              "\n" + changed;
    const struct Case {
        QByteArray then;  // the script at the next start
        bool checksumKept;
        const char* ran;  // the statements the next start ran, or "refused"
    } cases[] = {
        {changed, true, "refused"},
        {commented, true, "4 5"},
        {mended, true, "1 2 3 4 5"},
        {steps, false, "1 2 3 4 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ran);
        QTemporaryDir dir;
        auto write = [&](const QByteArray& text) { writeFile(dir, "001_steps.sql", text); };
        ASSERT_NO_FATAL_FAILURE(write(steps));
        auto db = std::make_unique<Connection>(ctb::test::newDatabase("changed"));
        db->create();
        struct Stop {};
        EXPECT_THROW(applyScripts(*db, dir.path(),
                                  [](const ScriptProgress& p) {
                                      if (p.statement == 4)
                                          throw Stop{};
                                  }),
                     Stop);
        EXPECT_FALSE(db->scalar("select CHECKSUM from SCHEMA_SCRIPTS").isNull());
        if (!c.checksumKept)
            db->execute("update SCHEMA_SCRIPTS set CHECKSUM = null");
        db->shared().commit();
        ASSERT_NO_FATAL_FAILURE(write(c.then));

        QStringList ran;
        auto progress = [&](const ScriptProgress& p) { ran << QString::number(p.statement); };
        if (QString::fromUtf8(c.ran) == u"refused") {
            try {
                applyScripts(*db, dir.path(), progress);
                ADD_FAILURE() << "a changed script was resumed";
            } catch (const ScriptChanged& e) {
                EXPECT_EQ(e.script(), "001_steps.sql");
                EXPECT_EQ(e.statementsDone(), 3);
            }
            EXPECT_TRUE(ran.isEmpty());
            EXPECT_EQ(db->scalar("select list(ID) from A").asString(), "1");
            continue;
        }
        EXPECT_EQ(applyScripts(*db, dir.path(), progress), QStringList{"001_steps.sql"});
        EXPECT_EQ(ran.join(' '), c.ran);
        EXPECT_EQ(db->scalar("select list(ID) from A").asString(), c.then == mended ? "3" : "2");
    }
}

// A script renamed names its earlier names in its opening comment: a version
// table that lists it done under one of them has it done. It does not run again,
// and is recorded under its name with the moment of the earliest such record,
// which a script that reads when it ran reads. A row of an earlier name not done
// is no record of it.
TEST_F(DbTest, AScriptDoneUnderAnEarlierNameIsNotRunAgain)
{
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& text) { writeFile(dir, name, text); };
    write("001_table.sql", "create table A (ID integer not null primary key);\n");
    ASSERT_EQ(applyScripts(*conn, dir.path()), QStringList{"001_table.sql"});
    conn->execute("insert into SCHEMA_SCRIPTS (NAME, APPLIED_AT) values ('009_rows.sql', '2024-02-03 10:00')");
    conn->execute("insert into SCHEMA_SCRIPTS (NAME, APPLIED_AT) values ('005_rows.sql', '2024-01-02 09:30')");
    conn->execute("insert into SCHEMA_SCRIPTS (NAME, APPLIED_AT, STATEMENTS_DONE) values ('004_more.sql', '2024-01-02 09:30', 1)");
    conn->shared().commit();
    write("002_rows.sql", "-- Rows.\n-- Earlier name: 005_rows.sql\n-- Earlier name: 009_rows.sql\ninsert into A values (2);\n");
    write("003_more.sql", "-- Earlier name: 004_more.sql\ninsert into A values (3);\n");

    EXPECT_EQ(applyScripts(*conn, dir.path()), QStringList{"003_more.sql"});
    EXPECT_EQ(conn->scalar("select list(ID) from A").asString(), "3");
    EXPECT_EQ(conn->scalar("select cast(APPLIED_AT as varchar(24)) from SCHEMA_SCRIPTS where NAME = '002_rows.sql' "
                           "and STATEMENTS_DONE is null")
                  .asString(),
              "2024-01-02 09:30:00.0000");
    EXPECT_EQ(applyScripts(*conn, dir.path()), QStringList{});
}

// A DDL statement whose object the database has in another shape (a column of
// another type or size, an index on other columns or of another kind) finds no
// work done: the script stops there, naming the object, the shape the statement
// makes and the one found, and nothing after it runs. The same shape, however
// written, is passed over.
TEST_F(DbTest, ADdlStatementWhoseObjectHasAnotherShapeStopsTheScriptNamingIt)
{
    runScript(*conn,
              "create table T (ID integer not null primary key, A integer, B varchar(5), C numeric(18,4), D varchar(9));\n"
              "create index IX_T on T (A);\n"
              "create unique descending index UX_T on T (A, B);\n"
              "create index IX_TB on T computed by (upper(B));\n",
              "000_table.sql");
    const struct Case {
        const char* statement;
        const char* object;  // null: passed over
        const char* expected;
        const char* found;
    } cases[] = {
        {"alter table T add A varchar(9)", "T.A", "varchar(9)", "integer"},
        {"alter table T add B varchar(9)", "T.B", "varchar(9)", "varchar(5)"},
        {"alter table T add C numeric(18,2)", "T.C", "numeric(18,2)", "numeric(18,4)"},
        {"create index IX_T on T (B)", "IX_T", "index on T (B)", "index on T (A)"},
        {"create index UX_T on T (A, B)", "UX_T", "index on T (A, B)", "unique descending index on T (A, B)"},
        {"create index IX_TB on T computed by (upper(A))", "IX_TB", "index on T computed by (UPPER(A))",
         "index on T computed by (UPPER(B))"},
        {"alter table T add D varchar(9) character set UTF8", nullptr, nullptr, nullptr},
        {"alter table T add ID int not null", nullptr, nullptr, nullptr},
        {"alter table T add C numeric(18, 4)", nullptr, nullptr, nullptr},
        {"create unique desc index UX_T on T (a,b)", nullptr, nullptr, nullptr},
        {"create index IX_TB on T computed by ( UPPER(B) )", nullptr, nullptr, nullptr},
    };
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement);
        const QString script = QStringLiteral("%1;\ninsert into T (ID) values (%2);\n").arg(c.statement).arg(++id);
        if (!c.object) {
            EXPECT_NO_THROW(runScript(*conn, script, "001_shape.sql"));
            EXPECT_EQ(conn->scalar(QStringLiteral("select count(*) from T where ID = %1").arg(id)).asInt(), 1);
            continue;
        }
        try {
            runScript(*conn, script, "001_shape.sql");
            ADD_FAILURE() << "passed over";
        } catch (const ShapeDiffers& e) {
            EXPECT_EQ(e.script(), "001_shape.sql");
            EXPECT_EQ(e.statementNumber(), 1);
            EXPECT_EQ(e.object(), c.object);
            EXPECT_EQ(e.expected(), c.expected);
            EXPECT_EQ(e.found(), c.found);
        }
        EXPECT_EQ(conn->scalar(QStringLiteral("select count(*) from T where ID = %1").arg(id)).asInt(), 0);
    }
}

// Two programs bringing one database up to date at once never run a script
// together: while one is in a script the other's update waits for it as for a
// row, and gives up as a lock conflict after its lock timeout, having run nothing;
// its next start finds the script done.
TEST_F(DbTest, AnUpdateBesideAnotherUpdateWaitsForItAndRunsNothingOfItsScript)
{
    QTemporaryDir dir;
    QFile f(dir.filePath("001_steps.sql"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("create table A (ID integer not null primary key);\n"
            "insert into A (ID) select 1 from rdb$database where not exists (select 1 from A);\n"
            "commit;\n");
    f.close();
    auto outro = second(1);
    QStringList doOutro;
    bool esperou = false;
    EXPECT_EQ(applyScripts(*conn, dir.path(),
                           [&](const ScriptProgress& p) {
                               if (p.statement != 2 || esperou)
                                   return;
                               esperou = true;
                               try {
                                   applyScripts(*outro, dir.path(),
                                                [&](const ScriptProgress& q) { doOutro << QString::number(q.statement); });
                                   ADD_FAILURE() << "the second update ran beside the first";
                               } catch (const LockConflict&) {
                               }
                           }),
              QStringList{"001_steps.sql"});
    EXPECT_TRUE(esperou);
    EXPECT_TRUE(doOutro.isEmpty()) << doOutro.join(' ').toStdString();
    outro->shared().commit();
    EXPECT_EQ(applyScripts(*outro, dir.path()), QStringList{});
    EXPECT_EQ(conn->scalar("select count(*) from A").asInt(), 1);
}
