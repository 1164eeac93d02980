// SIGTERM, SIGINT and SIGHUP to a process of the window layer (EndingChild.cpp):
// the run under way is cancelled as its "&Cancelar" would, a question asked after
// the signal is not shown and gets no answer, a typed row is dropped, and the
// event loops end with 128 + the signal, within seconds.
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>

TEST(Ending, ASignalCancelsTheRunAsksNothingAndDropsTheTypedRow)
{
    for (int sinal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sinal);
        QProcess filho;
        filho.start(ENDING_CHILD, {});
        ASSERT_TRUE(filho.waitForStarted(10000));
        ASSERT_TRUE(filho.waitForReadyRead(30000)) << filho.readAllStandardError().toStdString();
        ASSERT_EQ(filho.readLine().trimmed(), "pronto");
        ::kill(pid_t(filho.processId()), sinal);
        const bool terminou = filho.waitForFinished(5000);
        if (!terminou) {
            filho.kill();
            filho.waitForFinished(10000);
        }
        const QString err = QString::fromUtf8(filho.readAllStandardError());
        ASSERT_TRUE(terminou) << err.toStdString();
        EXPECT_EQ(filho.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(filho.exitCode(), 128 + sinal);
        EXPECT_EQ(QString::fromUtf8(filho.readAllStandardOutput()), "cancelada\nresposta: []\nlinhas: 0\n");
        EXPECT_TRUE(err.contains("Não mostrado ao encerrar: Confirmação: Continuar?")) << err.toStdString();
    }
}
