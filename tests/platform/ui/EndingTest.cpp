// SIGTERM, SIGINT and SIGHUP to a process of the window layer (EndingChild.cpp):
// the run under way is cancelled as its "&Cancelar" would; afterwards nobody
// answers: a question gets the answer its caller gave for that (one whose every
// answer writes stops the operation), an input is cancelled, a prompt asked
// until answered stops, no run starts; a typed row is dropped, and the event
// loops end with 128 + the signal, within seconds. Another signal meanwhile (a
// logout's SIGHUP after its SIGTERM) changes nothing; the same signal again ends
// a program that did not end by itself, at once.
#include <QProcess>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/types.h>

namespace {

// The child started and its run going; false (and the test failed) otherwise.
bool started(QProcess& filho, const QStringList& args)
{
    filho.start(ENDING_CHILD, args);
    if (!filho.waitForStarted(10000) || !filho.waitForReadyRead(30000)) {
        ADD_FAILURE() << "the child did not start: " << filho.readAllStandardError().toStdString();
        return false;
    }
    const QByteArray linha = filho.readLine().trimmed();
    EXPECT_EQ(linha, "pronto");
    return linha == "pronto";
}

// Waits for the end, killing a child still running after `ms`.
bool ended(QProcess& filho, int ms)
{
    if (filho.waitForFinished(ms))
        return true;
    filho.kill();
    filho.waitForFinished(10000);
    return false;
}

}  // namespace

TEST(Ending, ASignalCancelsTheRunAndNothingIsAnsweredForTheUser)
{
    const struct Case {
        std::vector<int> sinais;  // sent one right after the other
    } cases[] = {{{SIGTERM}}, {{SIGINT}}, {{SIGHUP}}, {{SIGTERM, SIGHUP}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sinais.size() > 1 ? "SIGTERM then SIGHUP" : strsignal(c.sinais[0]));
        QProcess filho;
        if (!started(filho, {}))
            continue;
        // The next signal once the first is taken (its run cancelled): two
        // pending at once are delivered lowest number first, whatever the order sent.
        for (int sinal : c.sinais) {
            if (sinal != c.sinais.front())
                ASSERT_TRUE(filho.waitForReadyRead(5000));
            ::kill(pid_t(filho.processId()), sinal);
        }
        const bool terminou = ended(filho, 5000);
        const QString err = QString::fromUtf8(filho.readAllStandardError());
        ASSERT_TRUE(terminou) << err.toStdString();
        EXPECT_EQ(filho.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(filho.exitCode(), 128 + c.sinais[0]);
        EXPECT_EQ(QString::fromUtf8(filho.readAllStandardOutput()),
                  "cancelada\nresposta: [Não]\nsem resposta que pare: abortada\nentrada: cancelada [digitado]\n"
                  "até responder: abortada\nnova execução: abortada\nlinhas: 0\n");
        EXPECT_TRUE(err.contains("Não mostrado ao encerrar: Confirmação: Continuar?")) << err.toStdString();
    }
}

TEST(Ending, TheSameSignalAgainEndsAProgramThatDidNotEndByItself)
{
    for (int sinal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(sinal));
        QProcess filho;
        if (!started(filho, {QStringLiteral("preso")}))
            continue;
        ::kill(pid_t(filho.processId()), sinal);
        // Stuck after the run's cancel, as a loop that never ends would be.
        ASSERT_TRUE(filho.waitForReadyRead(5000));
        EXPECT_EQ(filho.readLine().trimmed(), "cancelada");
        EXPECT_FALSE(filho.waitForFinished(300));
        ::kill(pid_t(filho.processId()), sinal);
        ASSERT_TRUE(ended(filho, 5000)) << filho.readAllStandardError().toStdString();
        EXPECT_EQ(filho.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(filho.exitCode(), sinal);
    }
}
