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
void pastaComScript(const QTemporaryDir& pasta, const QByteArray& script, const QString& nome = "9000_lento.sql")
{
    const QDir esquema(ctb::test::schemaFolder());
    for (const QString& n : esquema.entryList({"*.sql"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(esquema.filePath(n), QDir(pasta.path()).filePath(n)));
    QFile f(QDir(pasta.path()).filePath(nome));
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

// A failed update says why in Portuguese, and only its detail has the runner's
// place (script, statement, line) and the engine's words: another program holds
// what it needs (the update goes on at the next start), a script refuses with
// its own sentence, a script changed since an update stopped in it, an object
// of the script's name in another shape (named, with both shapes), or any other
// failure, named by script, statement and line.
TEST_F(BaseTest, AFailedUpdateSaysWhyInPortugueseWithTheEnginesWordsAsDetail)
{
    const struct Caso {
        const char* nome;
        const char* script;
        const char* texto;
        const char* detalhe;  // a part of the detail
        bool outroUsuario = false;
        bool mudouAposParar = false;
    } casos[] = {
        {"9001_em_uso.sql", "update ACBC16HC set HCDESCRICAO = 'Revisado' where HCCODIGO = 1;\n",
         "O banco de dados está em uso por outro programa; a atualização continua na próxima abertura.",
         "9001_em_uso.sql, statement 1 (line 1): ", true},
        {"9002_recusa.sql", "set term ^ ;\nexecute block as\nbegin\n  exception EX_AUGC80SPSLTR_REPETIDO 'Saldos a transportar repetidos "
         "no período 022024, filial 01: deixe uma linha por período e filial antes da atualização.';\nend^\n",
         "Saldos a transportar repetidos no período 022024, filial 01: deixe uma linha por período e filial antes da "
         "atualização.",
         "EX_AUGC80SPSLTR_REPETIDO"},
        {"9003_falha.sql", "commit;\ninsert into TABELA_QUE_NAO_HA values (1);\n",
         "Falha ao atualizar o banco de dados: 9003_falha.sql, instrução 2 (linha 2).", "TABELA_QUE_NAO_HA"},
        {"9004_mudou.sql",
         "create table T9004 (N integer);\ninsert into T9004 values (1);\ncommit;\ninsert into T9004 values (3);\n",
         "O script 9004_mudou.sql mudou desde que a atualização do banco de dados parou nele: termine-a com a versão do "
         "programa que a começou.",
         "9004_mudou.sql", false, true},
        {"9005_coluna.sql", "alter table ACBC16HC add HCDESCRICAO integer;\n",
         "O banco de dados tem a coluna ACBC16HC.HCDESCRICAO como varchar(100), e o script 9005_coluna.sql a faz como "
         "integer: acerte-a; a atualização continua na próxima abertura.",
         "9005_coluna.sql, statement 1 (line 1)"},
        {"9006_indice.sql", "create index IX_AUGC04LG_TABELA on AUGC04LG (LGDATA);\n",
         "O banco de dados tem o índice IX_AUGC04LG_TABELA como index on AUGC04LG (LGTABELA, LGDATA), e o script "
         "9006_indice.sql o faz como index on AUGC04LG (LGDATA): acerte-o; a atualização continua na próxima abertura.",
         "9006_indice.sql, statement 1 (line 1)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto);
        QTemporaryDir pasta;
        ASSERT_NO_FATAL_FAILURE(pastaComScript(pasta, c.script, c.nome));
        ctb::db::Connection outro(params);
        outro.open();
        auto bloqueio = outro.beginTransaction();
        if (c.outroUsuario)
            outro.execute("update ACBC16HC set HCDESCRICAO = 'Em uso' where HCCODIGO = 1", {}, bloqueio.get());
        if (c.mudouAposParar) {
            // Stopped after its first steps, then changed.
            struct Parada {};
            EXPECT_THROW(ctb::db::applyScripts(dm->Database1, pasta.path(),
                                               [](const ctb::db::ScriptProgress& p) {
                                                   if (p.statement == 4)
                                                       throw Parada{};
                                               }),
                         Parada);
            QFile f(QDir(pasta.path()).filePath(c.nome));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("create table T9004 (N integer);\ninsert into T9004 values (1);\ncommit;\ninsert into T9004 values (2);\n");
        }
        try {
            ug::AtualizarBanco(dm->Database1, pasta.path());
            ADD_FAILURE() << "the update did not fail";
        } catch (const std::exception& e) {
            const ctb::ui::ErrorText falha = ug::FalhaAtualizacao(e);
            EXPECT_EQ(falha.text, QString::fromUtf8(c.texto));
            EXPECT_FALSE(falha.text.contains("statement") || falha.text.contains("line")) << falha.text.toStdString();
            EXPECT_TRUE(falha.detail.contains(QString::fromUtf8(c.detalhe))) << falha.detail.toStdString();
        }
        bloqueio->rollback();
    }
}
