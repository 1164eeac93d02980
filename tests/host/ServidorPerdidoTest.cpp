// The program's server lost under it (killed with SIGKILL, as a machine that
// goes down): the real program, on a server of the test's own
// (tests/support/ServidorProprio.h), never crashes, whatever it was doing, and
// every unit of work it was writing is whole once the server is back. A user at
// its keyboard (Roteiro.cpp) runs the month-end transfer and closes the program,
// answering every box; a row typed when the server goes is dropped with a word,
// and the program closes.
#include "Abort.h"
#include "Connection.h"
#include "Programa.h"
#include "SaldosGravados.h"
#include "SampleDatabase.h"
#include "ServidorProprio.h"
#include "UiDriver.h"
#include "Udatamod.h"
#include "uCTBRelatoriosNovosSaldos.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <random>

namespace {

constexpr int ContasDeResultado = 200;

// A chart with many result accounts, each with a balance in March: the transfer
// into lot 900 posts a pair for each, one unit of work a pair.
void contasDeResultado(ctb::db::Connection& c)
{
    for (int i = 0; i < ContasDeResultado; ++i) {
        c.execute("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCTIPO, PACODIGO, PCORDENACAO) "
                  "values (:c, :d, 'A', 1, :o)",
                  {{"c", 1000 + i}, {"d", QStringLiteral("Resultado %1").arg(i)},
                   {"o", QStringLiteral("3190%1").arg(i, 4, 10, QChar(u'0'))}});
        c.execute("insert into ACBC21SC (PCCODIGO, PACODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, SCSALDOATUAL, "
                  "SCVALORDEBITO, SCVALORCREDITO) values (:c, 1, '00', '2024-03-01', 0, :s, 0, 0)",
                  {{"c", 1000 + i}, {"s", -(i + 1) * 10}});
    }
    // The transfer reads these balances as they are.
    ctb::test::SaldosGravadosEmDia(c);
}

// The program's data folder, its database on the server.
struct Pasta {
    QTemporaryDir dir;
    QString data = dir.filePath("dados"), machine = machineIn(dir);

    explicit Pasta(const QString& banco)
    {
        write(QDir(data).filePath("ctb.ini"), "[Database]\nPath=" + banco.toUtf8() + "\n");
    }
};

// The program started with the user's `script` on `banco`.
void iniciar(QProcess& programa, const Pasta& p, const ctb::test::ServidorProprio& s, const char* script,
             const QStringList& env = {})
{
    programa.setProcessEnvironment(environment(p.data, p.machine,
                                               QStringList{"QT_PLUGIN_PATH=" CTB_TEST_PLUGINS,
                                                           QStringLiteral("QT_QPA_GENERIC_PLUGINS=ctbroteiro:") + script,
                                                           QStringLiteral("CTB_DB_PASSWORD=") + s.senha()}
                                                   + env));
    programa.start(CTB_PROGRAM, {});
    ASSERT_TRUE(programa.waitForStarted(10000));
}

// Reads the program's lines until one equals `linha` (two minutes at most);
// every line read is added to `lidas`.
bool esperarLinha(QProcess& programa, const QByteArray& linha, QByteArrayList& lidas)
{
    QElapsedTimer relogio;
    relogio.start();
    while (relogio.elapsed() < 120000) {
        while (programa.canReadLine()) {
            lidas << programa.readLine().trimmed();
            if (lidas.last() == linha)
                return true;
        }
        if (programa.state() == QProcess::NotRunning || !programa.waitForReadyRead(1000))
            if (programa.state() == QProcess::NotRunning)
                return false;
    }
    return false;
}

// The program ended by itself, never by a crash, with the status of a close.
void terminou(QProcess& programa, QByteArrayList& lidas)
{
    // Ended already (waitForFinished() would say false then), or within two minutes.
    if (programa.state() != QProcess::NotRunning && !programa.waitForFinished(120000)) {
        programa.kill();
        programa.waitForFinished(10000);
        ADD_FAILURE() << "still running two minutes on\n"
                      << lidas.join('\n').toStdString() << '\n' << programa.readAllStandardError().toStdString();
        return;
    }
    while (programa.canReadLine())
        lidas << programa.readLine().trimmed();
    const QString err = QString::fromUtf8(programa.readAllStandardError());
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(programa.exitCode(), 0) << err.toStdString() << lidas.join('\n').toStdString();
}

ctb::db::ConnectionParams conexao(const ctb::test::ServidorProprio& s, const QString& arquivo)
{
    ctb::db::ConnectionParams p;
    p.database = s.banco(arquivo);
    p.password = s.senha();
    return p;
}

// Each test on a server of its own, started before it and stopped after.
class ServidorPerdido : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!servidor.iniciado()) {
            if (qEnvironmentVariable("CI") == u"true")
                FAIL() << "the test's own server did not start: " << servidor.erro().toStdString();
            GTEST_SKIP() << "NOTICE: no Firebird server could be started: " << servidor.erro().toStdString();
        }
    }

    QTemporaryDir dir;
    ctb::test::ServidorProprio servidor{dir.filePath("fb")};
};

}  // namespace

// The server killed at a random point of the transfer's run, or of the program's
// close after it, ten times: each time the program ends by itself, without a
// crash, and once the server is back every pair of lot 900 is whole (both
// entries, each naming the other) and the lot balances.
TEST_F(ServidorPerdido, KilledAtAnyPointOfARunOrOfTheCloseTheProgramNeverCrashesAndEveryUnitIsWhole)
{
    const QString modelo = dir.filePath("modelo.fdb");
    ASSERT_TRUE(QFile::copy(ctb::test::sampleFile(), modelo));
    QFile(modelo).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        ctb::db::ConnectionParams p;
        p.database = modelo;
        ctb::db::Connection c(p);
        c.open();
        contasDeResultado(c);
        c.shared().commit();
    }
    // Without forced writes the run's time is its statements, most of them inside
    // a pair's unit of work, rather than the disk's at each commit.
    ASSERT_EQ(QProcess::execute(QStringLiteral("gfix"), {"-write", "async", "-user", "SYSDBA", modelo}), 0);
    const unsigned semente = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(semente));
    std::mt19937 sorte(semente);
    qint64 ateFechar = 0;  // from "executando" to "fechando", in the run without a kill
    constexpr int Vezes = 10;
    for (int vez = 0; vez <= Vezes; ++vez) {
        SCOPED_TRACE(vez);
        const QString arquivo = QStringLiteral("r%1.fdb").arg(vez);
        ASSERT_TRUE(QFile::copy(modelo, QDir(servidor.pasta()).filePath(arquivo)));
        Pasta pasta(servidor.banco(arquivo));
        // Odd times the server goes in the run; even ones in the close, which waits for this file.
        const bool naExecucao = vez % 2 == 1;
        const QString gatilho = pasta.dir.filePath("fechar");
        if (vez == 0 || naExecucao)
            write(gatilho, "");
        QProcess programa;
        iniciar(programa, pasta, servidor, "transferir", {QStringLiteral("CTB_ROTEIRO_GATILHO=") + gatilho});
        QByteArrayList lidas;
        ASSERT_TRUE(esperarLinha(programa, "executando", lidas))
            << lidas.join('\n').toStdString() << programa.readAllStandardError().toStdString();
        QElapsedTimer relogio;
        relogio.start();
        if (vez == 0) {
            // The measure of a run, the server left alone.
            ASSERT_TRUE(esperarLinha(programa, "fechando", lidas)) << lidas.join('\n').toStdString();
            ateFechar = relogio.elapsed();
            terminou(programa, lidas);
        } else {
            qint64 morte = std::uniform_int_distribution<qint64>(0, ateFechar)(sorte);
            if (!naExecucao) {
                // The close starts at the script's next look (50 ms at most): the server
                // goes before it or in its first moments.
                ASSERT_TRUE(esperarLinha(programa, "fechando", lidas)) << lidas.join('\n').toStdString();
                write(gatilho, "");
                morte = relogio.elapsed() + std::uniform_int_distribution<qint64>(0, 100)(sorte);
            }
            SCOPED_TRACE(QStringLiteral("the server killed %1 ms after the run started").arg(morte).toStdString());
            if (programa.state() != QProcess::NotRunning)
                programa.waitForFinished(int(std::max<qint64>(0, morte - relogio.elapsed())));
            servidor.matar();
            terminou(programa, lidas);
            ASSERT_TRUE(servidor.reiniciar());
        }
        ctb::db::Connection c(conexao(servidor, arquivo));
        c.open();
        EXPECT_EQ(c.scalar("select count(*) from ACBM19LC P where P.PACODIGO = 1 and P.LCLOTE = 900 and not exists ("
                           "select 1 from ACBM19LC C where C.PACODIGO = 1 and C.LCLOTE = 900 "
                           "and C.LCSEQUENCIA = P.LCCONTRAPARTIDASEQ and C.LCCONTRAPARTIDASEQ = P.LCSEQUENCIA)")
                      .asInt(),
                  0);
        EXPECT_EQ(c.scalar("select coalesce(sum(LCVALORDEBITO - LCVALORCREDITO), 0) from ACBM19LC "
                           "where PACODIGO = 1 and LCLOTE = 900")
                      .asCurrency(),
                  ctb::Currency());
        if (vez == 0)
            EXPECT_EQ(c.scalar("select count(*) from ACBM19LC where PACODIGO = 1 and LCLOTE = 900").asInt(),
                      2 * ContasDeResultado);
    }
}

// A history typed and not saved when the server goes, then the program closed:
// the histories window says the row cannot be saved and was discarded, and the
// program ends; the server back, the history saved before is there and the
// typed one is not.
TEST_F(ServidorPerdido, ARowTypedWhenTheServerGoesIsDroppedWithAWordAndTheProgramCloses)
{
    ASSERT_TRUE(QFile::copy(ctb::test::sampleFile(), QDir(servidor.pasta()).filePath("ctb.fdb")));
    Pasta pasta(servidor.banco("ctb.fdb"));
    const QString gatilho = dir.filePath("sem-servidor");
    QProcess programa;
    iniciar(programa, pasta, servidor, "digitado_sem_servidor", {QStringLiteral("CTB_ROTEIRO_GATILHO=") + gatilho});
    QByteArrayList lidas;
    ASSERT_TRUE(esperarLinha(programa, "digitado", lidas))
        << lidas.join('\n').toStdString() << programa.readAllStandardError().toStdString();
    servidor.matar();
    write(gatilho, "");
    terminou(programa, lidas);
    EXPECT_TRUE(lidas.contains("caixa: A conexão com o banco de dados foi perdida. | O registro digitado não pode ser "
                               "salvo e foi descartado."))
        << lidas.join('\n').toStdString();
    ASSERT_TRUE(servidor.reiniciar());
    ctb::db::Connection c(conexao(servidor, "ctb.fdb"));
    c.open();
    EXPECT_EQ(c.scalar("select HCDESCRICAO from ACBC16HC where HCCODIGO = 901").asString(), "Salvo antes do sinal");
    EXPECT_EQ(c.scalar("select count(*) from ACBC16HC where HCCODIGO = 902").asInt(), 0);
}

namespace {

// Kills the server as the run's progress window shows, once.
class MatarAoMostrar : public QObject {
public:
    MatarAoMostrar(ctb::test::ServidorProprio& s, const QString& janela) : m_servidor(s), m_janela(janela)
    {
        qApp->installEventFilter(this);
    }
    ~MatarAoMostrar() override { qApp->removeEventFilter(this); }
    bool matou() const { return m_matou; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!m_matou && e->type() == QEvent::Show && o->objectName() == m_janela) {
            m_matou = true;
            m_servidor.matar();
        }
        return false;
    }

private:
    ctb::test::ServidorProprio& m_servidor;
    QString m_janela;
    bool m_matou = false;
};

}  // namespace

// The server lost while the balances of another currency are rebuilt account by
// account: the run stops with one message saying how far it got, not one box per
// account; the server back, the same run writes every account's month.
TEST_F(ServidorPerdido, ARebuildInAnotherCurrencyStopsOnceAndARerunFinishes)
{
    ASSERT_TRUE(QFile::copy(ctb::test::sampleFile(), QDir(servidor.pasta()).filePath("saldos.fdb")));
    QFile(QDir(servidor.pasta()).filePath("saldos.fdb")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        QSettings maquina(dir.filePath("maquina.ini"), QSettings::IniFormat);
        maquina.setValue("Sistema/Caminho", dir.filePath("sistema"));
    }
    const QDate marco(2024, 3, 1), fim(2024, 3, 31);
    auto reconstruir = [&] {
        ug::TdmGlobal dm(conexao(servidor, "saldos.fdb"), dir.filePath("maquina.ini"));
        dm.AtivarEmpresa(1);
        ctb::reports::AtualizaSaldoContas({}, "02", marco, fim, marco);
    };
    const qint64 contas = [&] {
        ctb::db::Connection c(conexao(servidor, "saldos.fdb"));
        c.open();
        return c.scalar("select count(*) from ACBC15PC where PACODIGO = 1 and PCTIPO = 'A'").asInt();
    }();
    ASSERT_GT(contas, 1);
    {
        ctb::test::UiDriver driver;
        driver.expectWarning(QStringLiteral("A conexão com o banco de dados foi perdida.\rContas atualizadas: 0 de %1.")
                                 .arg(contas));
        MatarAoMostrar matar(servidor, "SplashForm");
        EXPECT_THROW(reconstruir(), ctb::Abort);
        EXPECT_TRUE(matar.matou());
        driver.verify();
        EXPECT_EQ(driver.seen().size(), 1u);
    }
    ASSERT_TRUE(servidor.reiniciar());
    reconstruir();
    ctb::db::Connection c(conexao(servidor, "saldos.fdb"));
    c.open();
    EXPECT_EQ(c.scalar("select count(*) from ACBC21SC where PACODIGO = 1 and MOMOEDA = '02' and SCPERIODO = :p",
                       {{"p", QDateTime(marco, QTime(0, 0))}})
                  .asInt(),
              contas);
    // Account 9: 8,500 and 6,200 at 5.40 on 06/03 and 12/03, 8,500 back at 5.50 on 15/03.
    EXPECT_EQ(c.scalar("select SCSALDOATUAL from ACBC21SC where PACODIGO = 1 and MOMOEDA = '02' and PCCODIGO = 9 "
                       "and SCPERIODO = :p",
                       {{"p", QDateTime(marco, QTime(0, 0))}})
                  .asCurrency(),
              *ctb::Currency::parse("1176.77"));
}
