#include "DbFixture.h"

#include <QProcess>

using namespace ctb::db;

// A program killed outright keeps what it committed and loses only what it had not.
TEST_F(DbTest, AKilledProgramKeepsItsCommittedRowsOnly)
{
    ddl("create table T (ID integer not null primary key)");
    conn->shared().commit();
    conn->close();  // embedded: one process at a time may hold the file

    QProcess child;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("CTB_DB_USER", params.user);
    env.insert("CTB_DB_PASSWORD", params.password);
    child.setProcessEnvironment(env);
    child.start(DURABILITY_CHILD, {params.database});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForReadyRead(30000)) << child.readAllStandardError().toStdString();
    ASSERT_EQ(child.readLine().trimmed(), "ready");

    if (!ctb::test::serverRun()) {
        // While the child holds the file, another process cannot attach.
        Connection blocked(params);
        EXPECT_THROW(blocked.open(), DatabaseInUse);
    }

    child.kill();  // SIGKILL
    ASSERT_TRUE(child.waitForFinished(10000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    conn->open();
    EXPECT_EQ(conn->scalar("select list(ID) from T").asString(), "1");
}
