#include "BaseFixture.h"
#include "ProgressWindow.h"
#include "ScriptRunner.h"
#include "SampleDatabase.h"
#include "uAtualizaBanco.h"
#include "uJanela.h"
#include "uLog.h"

#include <QAbstractButton>
#include <QTest>
#include <QTimer>

namespace {

// The folder of the program's scripts, every one applied to the sample already,
// and a script that writes a row.
void pastaComScript(const QTemporaryDir& pasta, const QByteArray& script)
{
    const QDir esquema(ctb::test::schemaFolder());
    for (const QString& nome : esquema.entryList({"*.sql"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(esquema.filePath(nome), QDir(pasta.path()).filePath(nome)));
    QFile f(QDir(pasta.path()).filePath("9000_lento.sql"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(script);
}

}  // namespace

// An update that takes more than a moment (here it waits on a row another user
// holds): the progress window shows its script and statement and says it cannot
// be cancelled; it offers no "&Cancelar", and neither Esc nor closing it stops
// the update; it goes when the update ends; the trace has where the update stood.
TEST_F(BaseTest, AnUpdateThatTakesAMomentShowsItsScriptAndCannotBeCancelled)
{
    QTemporaryDir pasta;
    ASSERT_NO_FATAL_FAILURE(
        pastaComScript(pasta, "update ACBC16HC set HCDESCRICAO = 'Revisado' where HCCODIGO = 1;\ncommit;\n"));
    ctb::db::Connection outro(params);
    outro.open();
    auto bloqueio = outro.beginTransaction();
    outro.execute("update ACBC16HC set HCDESCRICAO = 'Em uso' where HCCODIGO = 1", {}, bloqueio.get());

    QStringList rastro;
    ug::DefinirDestinoLog([&](const ug::LinhaLog& l) { rastro << l.text; });
    struct {
        bool visivel = false, cancelar = true, depois = false;
        QString texto;
    } visto;
    QTimer::singleShot(ug::MomentoAtualizacaoMs + 500, [&] {
        ctb::ui::ProgressWindow& janela = ug::SplashForm();
        visto.visivel = janela.isVisible();
        visto.texto = janela.text();
        const auto* cancelar = janela.findChild<QAbstractButton*>("bbCancelar");
        visto.cancelar = cancelar && cancelar->isVisible();
        QTest::keyClick(&janela, Qt::Key_Escape);
        janela.close();
        visto.depois = janela.isVisible();
        bloqueio->rollback();
    });
    const QStringList aplicados = ug::AtualizarBanco(dm->Database1, pasta.path());
    ug::DefinirDestinoLog(nullptr);

    EXPECT_EQ(aplicados, QStringList{"9000_lento.sql"});
    EXPECT_TRUE(visto.visivel);
    EXPECT_EQ(visto.texto, "Atualizando o banco de dados: 9000_lento.sql (instrução 1 de 2).\n"
                           "A atualização não pode ser cancelada: aguarde o fim, sem fechar o programa.");
    EXPECT_FALSE(visto.cancelar);
    EXPECT_TRUE(visto.depois) << "Esc or closing the window took it away";
    EXPECT_FALSE(ug::SplashForm().isVisible());
    EXPECT_EQ(outro.scalar("select HCDESCRICAO from ACBC16HC where HCCODIGO = 1").asString(), "Revisado");
    EXPECT_TRUE(rastro.contains("Atualizando o banco de dados: 9000_lento.sql (instrução 1 de 2).")) << rastro.join('\n').toStdString();
    EXPECT_TRUE(rastro.contains("Script aplicado: 9000_lento.sql")) << rastro.join('\n').toStdString();
}

// A failing update: the window goes, and the error reaches the caller naming the
// script and its statement, with the steps before it kept.
TEST_F(BaseTest, AFailingUpdateHidesTheWindowAndRaisesItsError)
{
    QTemporaryDir pasta;
    ASSERT_NO_FATAL_FAILURE(pastaComScript(pasta, "update ACBC16HC set HCDESCRICAO = 'Revisado' where HCCODIGO = 1;\n"
                                                  "commit;\n"
                                                  "update ACBC16HC set HCTIPO = 'XX' where HCCODIGO = 1;\n"));
    try {
        ug::AtualizarBanco(dm->Database1, pasta.path());
        ADD_FAILURE() << "the update did not fail";
    } catch (const ctb::db::ScriptError& e) {
        EXPECT_EQ(e.script(), "9000_lento.sql");
        EXPECT_EQ(e.statementNumber(), 3);
    }
    EXPECT_FALSE(ug::SplashForm().isVisible());
    ctb::db::Connection outro(params);
    outro.open();
    EXPECT_EQ(outro.scalar("select HCDESCRICAO from ACBC16HC where HCCODIGO = 1").asString(), "Revisado");
    EXPECT_EQ(outro.scalar("select STATEMENTS_DONE from SCHEMA_SCRIPTS where NAME = '9000_lento.sql'").asInt(), 2);
}
