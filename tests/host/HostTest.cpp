#include "Connection.h"
#include "JanelaPrincipal.h"
#include "QtPrinters.h"
#include "UiDriver.h"

#include <QDir>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// Runs the program as a user would start it, without windows.
QString run(const QString& dataDir, const QString& machine, int& exitCode)
{
    QProcess p;
    auto env = QProcessEnvironment::systemEnvironment();
    env.insert("CTB_DATA_DIR", dataDir);
    env.insert("CTB_MACHINE_SETTINGS", machine);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(CTB_PROGRAM, {"--verificar"});
    p.waitForFinished(120000);
    exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

TEST(Host, CreatesTheDatabaseOnFirstRunAndReusesItAfter)
{
    QTemporaryDir dir;
    const QString data = dir.filePath("dados"), machine = dir.filePath("maquina.ini");
    int code = -1;
    const QString first = run(data, machine, code);
    ASSERT_EQ(code, 0) << first.toStdString();
    EXPECT_TRUE(first.contains("fmLFCadastroImposto"));
    const QString db = QDir(data).filePath("ctb.fdb");
    ASSERT_TRUE(QFile::exists(db));
    ctb::db::ConnectionParams p;
    p.database = db;
    {
        ctb::db::Connection c(p);
        c.open();
        EXPECT_EQ(c.scalar("select count(*) from ACBM19LC").asInt(), 34);  // the sample company
        c.execute("insert into AUGC02CF values (1, 'MARCA', 'primeira execução')");
        c.shared().commit();
    }
    const QString second = run(data, machine, code);
    EXPECT_EQ(code, 0) << second.toStdString();
    EXPECT_EQ(first, second);
    ctb::db::Connection c(p);
    c.open();
    EXPECT_EQ(c.scalar("select CFVALOR from AUGC02CF where CFCHAVE = 'MARCA'").asString(), "primeira execução");
}

class HostWindowTest : public ctb::test::UiTest {};

TEST_F(HostWindowTest, LoadsTheModulesAndOpensWindowsByName)
{
    QTemporaryDir dir;
    Modulo base, contabil;
    ASSERT_TRUE(base.carregar(caminhoModulo("libTavoUg70.so"))) << base.erro().toStdString();
    ASSERT_TRUE(contabil.carregar(caminhoModulo("libTavoCtb70.so"))) << contabil.erro().toStdString();
    auto* iniciar = base.simbolo<int(const char*, const char*, const char*)>("UgIniciar");
    ASSERT_NE(iniciar, nullptr);
    EXPECT_EQ(contabil.simbolo<void()>("NaoExiste"), nullptr);
    ASSERT_EQ(iniciar(dir.filePath("dados").toUtf8().constData(), CTB_SCHEMA_DIR,
                      dir.filePath("maquina.ini").toUtf8().constData()),
              0);
    {
        JanelaPrincipal janela(base, contabil);
        EXPECT_EQ(janela.lista()->count(), 20);
        EXPECT_EQ(janela.caption(), "Contabilidade e Livros Fiscais - Empresa 1");
        driver.expectPlain("Janela não encontrada!");
        janela.abrir("fmctblancamento");
        EXPECT_TRUE(janela.ativarEmpresa());
    }
    base.simbolo<void()>("UgFinalizar")();
}
