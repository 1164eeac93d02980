// A logout, a shutdown or Ctrl+C in a terminal signal the program: it ends by
// itself within seconds, what was saved stays, what was being typed does not,
// nobody is asked anything and the next start is as clean as the one before.
// The real program runs offscreen on a copy of the sample database, with a user
// at its keyboard (Roteiro.cpp) who saves a history and leaves another typed.
#include "Connection.h"
#include "Programa.h"
#include "SampleDatabase.h"

#include <QElapsedTimer>
#include <csignal>
#include <sys/types.h>

TEST(Sinais, ASignalEndsTheProgramKeepingWhatWasSavedAndDroppingWhatWasTyped)
{
    const struct Case {
        int signal;
        const char* name;
        const char* script;  // "pergunta": a closing question on the screen too
    } cases[] = {
        {SIGTERM, "SIGTERM", "digitado"},
        {SIGINT, "SIGINT", "digitado"},
        {SIGHUP, "SIGHUP", "digitado"},
        {SIGTERM, "SIGTERM", "pergunta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.script);
        QTemporaryDir dir;
        const QString data = dir.filePath("dados"), machine = machineIn(dir);
        const QString database = QDir(data).filePath("ctb.fdb");
        ASSERT_TRUE(QDir().mkpath(data));
        ASSERT_TRUE(QFile::copy(ctb::test::sampleFile(), database));
        QFile(database).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        const Saida antes = run(data, machine);
        ASSERT_EQ(antes.code, 0) << antes.err.toStdString();

        QProcess programa;
        programa.setProcessEnvironment(environment(
            data, machine,
            {"QT_PLUGIN_PATH=" CTB_TEST_PLUGINS, QStringLiteral("QT_QPA_GENERIC_PLUGINS=ctbroteiro:") + c.script}));
        programa.start(CTB_PROGRAM, {});
        ASSERT_TRUE(programa.waitForStarted(10000));
        QByteArray linha;
        while (!linha.endsWith('\n') && programa.waitForReadyRead(90000))
            linha += programa.readAllStandardOutput();
        if (linha.trimmed() != "pronto") {
            programa.kill();
            programa.waitForFinished(10000);
            FAIL() << linha.toStdString() << programa.readAllStandardError().toStdString();
        }

        QElapsedTimer relogio;
        relogio.start();
        ::kill(pid_t(programa.processId()), c.signal);
        const bool terminou = programa.waitForFinished(5000);
        if (!terminou) {
            programa.kill();
            programa.waitForFinished(10000);
        }
        const QString err = QString::fromUtf8(programa.readAllStandardError());
        if (!terminou) {
            ADD_FAILURE() << "still running 5 s after the signal\n" << err.toStdString();
            continue;
        }
        EXPECT_LT(relogio.elapsed(), 5000);
        EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << err.toStdString();
        EXPECT_EQ(programa.exitCode(), 128 + c.signal) << err.toStdString();
        // The engine was not shut down under the windows: nothing failed on the way out.
        EXPECT_FALSE(err.contains("ctb.db:")) << err.toStdString();

        {
            ctb::db::ConnectionParams p;
            p.database = database;
            ctb::db::Connection conn(p);
            conn.open();
            EXPECT_EQ(conn.scalar("select HCDESCRICAO from ACBC16HC where HCCODIGO = 901").asString(),
                      "Salvo antes do sinal");
            EXPECT_EQ(conn.scalar("select count(*) from ACBC16HC where HCCODIGO = 902").asInt(), 0);
            EXPECT_EQ(conn.scalar("select count(*) from ALFM20AP where APFILIAL = '91'").asInt(), 0);
        }
        // The next start opens the database as the one before did, without a word more.
        const Saida depois = run(data, machine);
        EXPECT_EQ(depois.code, 0);
        EXPECT_EQ(depois.out, antes.out);
        EXPECT_EQ(depois.err, antes.err);
    }
}
