// What the guard shows when the engine refuses a statement a window runs, each
// error raised by the real engine on a copy of the sample database: the user's
// text in Portuguese, the engine's own words only as the box's detail.
#include "Controls.h"
#include "DbWindowFixture.h"
#include "TestThread.h"

#include <QTest>
#include <thread>

using namespace ctb;
using namespace ctb::ui;

namespace {

class EngineErrors : public DbWindowTest {
protected:
    // Another user's attachment, whose lock wait is short.
    std::unique_ptr<db::Connection> attachment(int lockTimeoutSeconds = 1)
    {
        auto p = params;
        p.lockTimeoutSeconds = lockTimeoutSeconds;
        auto c = std::make_unique<db::Connection>(p);
        c->open();
        return c;
    }
};

}  // namespace

TEST_F(EngineErrors, TheGuardSpeaksPortugueseAndKeepsTheEnginesWordsAsDetail)
{
    // The schema declares no foreign key: a pair of the test's own shows the engine's.
    conn->execute("create table PAI (ID integer not null primary key)");
    conn->execute("create table FILHO (ID integer not null primary key, PAI integer references PAI (ID))");
    // A rule of the database that refuses with a sentence of its own, as the schema's do.
    conn->execute("create exception E_RECUSA 'Filho sem pai não é aceito.'");
    conn->execute("create trigger FILHO_RECUSA for FILHO before insert as begin "
                  "if (new.PAI is null) then exception E_RECUSA; end");
    conn->shared().commitRetaining();
    conn->execute("insert into PAI values (1)");
    conn->execute("insert into FILHO values (1, 1)");
    conn->shared().commitRetaining();

    // This user's attachment, fresh for each case, and another user's.
    std::unique_ptr<db::Connection> usuario;
    auto outro = attachment();
    std::unique_ptr<db::Transaction> dele;  // the other user's work, held until he ends it
    auto* bbSalvar = add(new Button(QStringLiteral("bbSalvar"), QStringLiteral("&Salvar")));
    show();

    const QString historico = QStringLiteral("update ACBC16HC set HCDESCRICAO = :d where HCCODIGO = 1");
    const QString lock = QStringLiteral("O registro está sendo alterado por outro usuário. Aguarde e tente novamente.");
    const struct Case {
        const char* what;
        std::function<void()> before;  // what another user does first
        std::function<void()> save;    // the window's save, run by the button
        QString text;
        const char* engine;  // a piece of the engine's own text
    } cases[] = {
        {"a row another user holds",
         [&] { outro->execute(historico, {{"d", "do outro"}}, dele.get()); },
         [&] { usuario->execute(historico, {{"d", "meu"}}); }, lock, "update conflicts with concurrent update"},
        // The other user saves while this one waits: the engine's "deadlock - update
        // conflicts with concurrent update".
        {"a row another user saves meanwhile",
         [&] { outro->execute(historico, {{"d", "do outro"}}, dele.get()); },
         [&] {
             ctb::test::TestThread salva([&] {
                 std::this_thread::sleep_for(std::chrono::milliseconds(300));
                 dele->commit();
             });
             usuario->execute(historico, {{"d", "meu"}});
             salva.join();
         },
         lock, "update conflicts with concurrent update"},
        {"a lost connection",
         [&] {
             const auto id = usuario->scalar("select current_connection from rdb$database").asInt();
             outro->execute("delete from mon$attachments where mon$attachment_id = :id", {{"id", id}}, dele.get());
             dele->commit();
         },
         [&] { usuario->scalar("select count(*) from ACBC16HC"); },
         QStringLiteral("A conexão com o banco de dados foi perdida."), "shutdown"},
        {"a key already used", {},
         [&] { usuario->execute("insert into ACBC16HC (HCCODIGO, HCDESCRICAO) values (1, 'repetido')"); },
         QStringLiteral("Já existe um registro com esta chave."), "PRIMARY or UNIQUE KEY"},
        {"a row others point to", {}, [&] { usuario->execute("delete from PAI where ID = 1"); },
         QStringLiteral("O registro não pode ser excluído nem ter o código alterado: há registros ligados a ele."),
         "FOREIGN KEY"},
        {"a code nothing holds", {}, [&] { usuario->execute("insert into FILHO values (2, 99)"); },
         QStringLiteral("O registro se refere a um código que não está cadastrado."), "FOREIGN KEY"},
        {"a rule of the database", {}, [&] { usuario->execute("insert into FILHO values (3, null)"); },
         QStringLiteral("Filho sem pai não é aceito."), "E_RECUSA"},
        {"any other refusal", {}, [&] { usuario->execute("insert into ACBC16HC (HCCODIGO) values (null)"); },
         QStringLiteral("Erro no banco de dados."), "validation error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        usuario = attachment();
        dele = outro->beginTransaction();
        if (c.before)
            c.before();
        bbSalvar->OnClick = c.save;
        driver.expectError(c.text);
        const auto shown = driver.seen().size();
        QTest::mouseClick(bbSalvar, Qt::LeftButton);
        ASSERT_EQ(driver.seen().size(), shown + 1);
        const Shown& box = driver.seen().back().shown;
        EXPECT_EQ(box.text, c.text);
        EXPECT_TRUE(box.detail.contains(QString::fromLatin1(c.engine))) << box.detail.toStdString();
        EXPECT_TRUE(form->isVisible());
        // Whatever the other user held is let go before the next case.
        if (dele->isActive())
            dele->rollback();
    }
}
