// A window closed with a row still typed in one of its datasets, text still in
// its edit: every way a window closes goes through the pending-row policy, in
// the program (saved first; a refused save keeps the window open with the
// reason; a save the lost connection cannot do drops the row with a word and
// the window closes) and in tests (the error names the window and the dataset).
#include "Abort.h"
#include "Controls.h"
#include "DbControls.h"
#include "DbWindowFixture.h"
#include "PendingRow.h"

#include <QApplication>
#include <QWindow>

using namespace ctb;
using namespace ctb::ui;

namespace {

const db::UpdateSql historyUpdates{
    "update ACBC16HC set HCDESCRICAO = :HCDESCRICAO where HCCODIGO = :OLD_HCCODIGO",
    "insert into ACBC16HC (HCCODIGO, HCDESCRICAO) values (:HCCODIGO, :HCDESCRICAO)",
    "delete from ACBC16HC where HCCODIGO = :OLD_HCCODIGO",
    {},
};

class PolicyFor {
public:
    explicit PolicyFor(db::PendingRowPolicy p) : m_before(db::pendingRowPolicy()) { db::setPendingRowPolicy(p); }
    ~PolicyFor() { db::setPendingRowPolicy(m_before); }

private:
    db::PendingRowPolicy m_before;
};

enum class Way { Sair, Esc, TitleBar, Program, Reopen };

const char* name(Way w)
{
    switch (w) {
    case Way::Sair: return "Sair";
    case Way::Esc: return "Esc";
    case Way::TitleBar: return "title bar";
    case Way::Program: return "program";
    case Way::Reopen: return "reopen";
    }
    return "";
}

class CloseWithTypedRow : public DbWindowTest {
protected:
    void SetUp() override
    {
        DbWindowTest::SetUp();
        quHistorico = query("quCtbHistorico", "select HCCODIGO, HCDESCRICAO from ACBC16HC where HCCODIGO = 1");
        quHistorico->setUpdateSql(historyUpdates);
        dsHistorico.setDataSet(quHistorico.get());
        dbedDescricao = add(new DbEdit(QStringLiteral("dbedDescricao")));
        dbedDescricao->setDataSource(&dsHistorico);
        dbedDescricao->setDataField(QStringLiteral("HCDESCRICAO"));
        bbSair = add(new Button(QStringLiteral("bbSair"), QStringLiteral("&Sair")));
        bbSair->OnClick = [this] { form->close(); };
        // Esc closes it, as the windows that take Esc do.
        form->setKeyPreview(true);
        form->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_Escape) {
                key = 0;
                form->Close();
            }
        };
        // The window only hides, and reopens its dataset when shown again.
        form->OnShow = [this] {
            quHistorico->close();
            quHistorico->open();
        };
        stored0 = stored();
    }
    void TearDown() override
    {
        DbWindowTest::TearDown();
        dsHistorico.setDataSet(nullptr);
    }
    QString stored() { return scalar("select HCDESCRICAO from ACBC16HC where HCCODIGO = 1").asString(); }

    // Types into the edit, leaving the text there and the focus in it.
    void type(const QString& text)
    {
        dbedDescricao->setFocus();
        dbedDescricao->selectAll();
        QTest::keyClicks(dbedDescricao, text);
        ASSERT_EQ(quHistorico->state(), db::DataSetState::Edit);
    }
    // Types, then closes the window one way (after `beforeClose`), then checks.
    void closeBy(Way w, const std::function<void()>& afterClose, const std::function<void()>& beforeClose = {})
    {
        show();
        type(typed);
        if (beforeClose)
            beforeClose();
        if (w == Way::Sair)
            QTest::keyClick(bbSair, Qt::Key_Space);
        else if (w == Way::Esc)
            QTest::keyClick(dbedDescricao, Qt::Key_Escape);
        else if (w == Way::TitleBar)
            form->windowHandle()->close();
        else if (w == Way::Program)
            QApplication::closeAllWindows();
        else {
            form->close();
            if (!form->isVisible())
                show();
        }
        afterClose();
    }

    std::unique_ptr<db::Query> quHistorico;
    db::DataSource dsHistorico;
    DbEdit* dbedDescricao = nullptr;
    Button* bbSair = nullptr;
    QString stored0;
    const QString typed = QStringLiteral("Pago em dinheiro");
};

const Way allWays[] = {Way::Sair, Way::Esc, Way::TitleBar, Way::Program, Way::Reopen};

}  // namespace

TEST_F(CloseWithTypedRow, InTheProgramTheTypedRowIsSavedFirst)
{
    PolicyFor policy(db::PendingRowPolicy::SaveFirst);
    for (Way w : allWays) {
        SCOPED_TRACE(name(w));
        const QString text = typed + QStringLiteral(" ") + QString::fromLatin1(name(w));
        closeBy(w, [&] {
            // Text still in the edit when the window went is in the row, and the row stored.
            EXPECT_EQ(stored(), typed);
            EXPECT_EQ(quHistorico->state(), db::DataSetState::Browse);
            EXPECT_EQ(form->isVisible(), w == Way::Reopen);
            if (w == Way::Reopen)
                EXPECT_EQ(dbedDescricao->text(), typed);
        });
        if (form->isVisible())
            form->close();
        conn->execute(QStringLiteral("update ACBC16HC set HCDESCRICAO = '%1' where HCCODIGO = 1").arg(stored0));
    }
}

TEST_F(CloseWithTypedRow, InTheProgramARefusedSaveKeepsTheWindowOpenWithTheReason)
{
    PolicyFor policy(db::PendingRowPolicy::SaveFirst);
    quHistorico->beforePost = [](db::DataSet& d) {
        if (d.fieldByName("HCDESCRICAO").asString().startsWith(u"Pago"))
            throw db::DataSetError(QStringLiteral("Histórico recusado: pagamentos têm conta própria."));
    };
    for (Way w : allWays) {
        SCOPED_TRACE(name(w));
        driver.expectError("Histórico recusado: pagamentos têm conta própria.");
        closeBy(w, [&] {
            driver.verify();
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(quHistorico->state(), db::DataSetState::Edit);
            EXPECT_EQ(quHistorico->fieldByName("HCDESCRICAO").asString(), typed);
            EXPECT_EQ(stored(), stored0);
        });
        quHistorico->cancel();
        form->close();
        EXPECT_FALSE(form->isVisible());
    }
}

TEST_F(CloseWithTypedRow, InTheProgramARowTheLostConnectionCannotSaveIsDroppedWithAWordAndTheWindowCloses)
{
    PolicyFor policy(db::PendingRowPolicy::SaveFirst);
    db::Connection admin(params);
    admin.open();
    for (Way w : {Way::Sair, Way::Esc, Way::TitleBar, Way::Program}) {
        SCOPED_TRACE(name(w));
        if (!conn->isOpen())
            conn->open();
        const qint64 id = conn->scalar("select current_connection from rdb$database").asInt();
        driver.expectWarning(QStringLiteral("A conexão com o banco de dados foi perdida.\rO registro digitado não pode ser "
                                            "salvo e foi descartado."));
        closeBy(
            w,
            [&] {
                driver.verify();
                EXPECT_FALSE(form->isVisible());
                EXPECT_EQ(quHistorico->state(), db::DataSetState::Browse);
            },
            [&] {
                // A new transaction each time: the monitoring tables are read once a transaction.
                admin.execute("delete from mon$attachments where mon$attachment_id = :id", {{"id", id}});
                admin.shared().commit();
            });
        EXPECT_EQ(admin.scalar("select HCDESCRICAO from ACBC16HC where HCCODIGO = 1").asString(), stored0);
        conn->close();
    }
}

TEST_F(CloseWithTypedRow, InTestsTheErrorNamesTheWindowAndTheDataset)
{
    ASSERT_EQ(db::pendingRowPolicy(), db::PendingRowPolicy::Fail);
    const QString error =
        QStringLiteral("Registro digitado pendente em quCtbHistorico ao fechar a janela fmDados: salve ou cancele antes.");
    for (Way w : allWays) {
        SCOPED_TRACE(name(w));
        driver.expectError(error);
        closeBy(w, [&] {
            driver.verify();
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(quHistorico->state(), db::DataSetState::Edit);
            EXPECT_EQ(db::takePendingRowViolations(), QStringList{error});
        });
        quHistorico->cancel();
        form->close();
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(stored(), stored0);
    }
}
