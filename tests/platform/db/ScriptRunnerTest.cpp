#include "DbFixture.h"
#include "ScriptRunner.h"

#include <QFile>
#include <QTemporaryDir>

using namespace ctb::db;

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
    auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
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
