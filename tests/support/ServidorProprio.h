#pragma once
// A Firebird server of one test's own (scripts/fbserver.sh, as the test runs
// start theirs: its own root, a free port of 127.0.0.1, a password made for it),
// which the test may kill (SIGKILL) and start again on the same root, port and
// password, to see what a lost server does to the program. A shell keeps it and
// takes the test's orders on its standard input; when the test ends, however it
// ends, the shell's input closes and it stops the server.
#include <QDir>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

namespace ctb::test {

class ServidorProprio {
public:
    // Starts it under `raiz`; iniciado() says whether it answers, erro() why not.
    explicit ServidorProprio(const QString& raiz) : m_raiz(raiz)
    {
        m_guarda.setProgram(QStringLiteral("bash"));
        m_guarda.setArguments({QStringLiteral("-c"), QString::fromLatin1(Guarda), QStringLiteral("guarda"),
                               QStringLiteral(CTB_FBSERVER), raiz});
        m_guarda.setProcessChannelMode(QProcess::SeparateChannels);
        m_guarda.start();
        const QStringList r = resposta().split(u' ');
        if (r.value(0) != u"iniciado" || r.size() < 3) {
            m_erro = r.join(u' ') + QString::fromUtf8(m_guarda.readAllStandardError());
            return;
        }
        m_porta = r[1].toInt();
        m_senha = r[2];
    }
    ~ServidorProprio()
    {
        m_guarda.closeWriteChannel();
        if (!m_guarda.waitForFinished(60000))
            m_guarda.kill();
    }
    ServidorProprio(const ServidorProprio&) = delete;
    ServidorProprio& operator=(const ServidorProprio&) = delete;

    bool iniciado() const { return m_porta > 0; }
    QString erro() const { return m_erro; }
    QString senha() const { return m_senha; }
    // Where its databases live, and a database there as a client names it.
    QString pasta() const { return QDir(m_raiz).filePath(QStringLiteral("data")); }
    QString banco(const QString& arquivo) const
    {
        return QStringLiteral("127.0.0.1/%1:%2").arg(m_porta).arg(QDir(pasta()).filePath(arquivo));
    }

    // SIGKILL, as a machine that loses its server; back once it is gone.
    void matar() { EXPECT_EQ(ordem("matar"), "morto"); }
    // The same server again; false when it does not answer within a minute.
    bool reiniciar() { return ordem("iniciar") == u"iniciado"; }

private:
    static constexpr const char* Guarda = R"sh(
source "$1" || exit 1
fb_server_start "$2" 2>"$2.err" || { echo "falhou $(tr '\n' ' ' < "$2.err")"; exit 1; }
echo "iniciado $FB_SERVER_PORT $FB_SERVER_PASSWORD"
while read -r ordem; do
  case $ordem in
    matar) kill -9 "$FB_SERVER_PID"; wait "$FB_SERVER_PID" 2>/dev/null; echo morto ;;
    iniciar) fb_server_launch; if fb_server_wait; then echo iniciado; else echo falhou; fi ;;
  esac
done
fb_server_stop
)sh";

    QString ordem(const char* o)
    {
        m_guarda.write(QByteArray(o) + '\n');
        m_guarda.waitForBytesWritten(10000);
        return resposta();
    }
    // The shell's next line; "" when it ended or said nothing within two minutes.
    QString resposta()
    {
        while (!m_guarda.canReadLine() && m_guarda.state() != QProcess::NotRunning)
            if (!m_guarda.waitForReadyRead(120000))
                break;
        return QString::fromUtf8(m_guarda.readLine()).trimmed();
    }

    QString m_raiz;
    QProcess m_guarda;
    int m_porta = 0;
    QString m_senha, m_erro;
};

}  // namespace ctb::test
