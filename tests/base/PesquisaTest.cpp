#include "BaseFixture.h"
#include "Controls.h"
#include "DataSource.h"
#include "Query.h"
#include "uPesquisa.h"
#include "uPesquisaGeral.h"

#include <QApplication>
#include <QTest>

using namespace ctb;
using ctb::ui::Form;
using ctb::ui::ModalResult;

namespace {
ui::DbGrid* grid(Form& f) { return f.findChild<ui::DbGrid*>("dbgdPesquisa"); }

// Types a filter, goes down into the grid, takes the row with Enter.
void searchAndTake(Form& f, const QString& filter, int expectedRows)
{
    QApplication::setActiveWindow(&f);  // focus follows only in the active window
    auto* ed = f.findChild<ui::Edit*>("edFiltro");
    ed->setFocus();
    QTest::keyClicks(ed, filter);
    EXPECT_EQ(grid(f)->model()->rowCount(), expectedRows) << filter.toStdString();
    QTest::keyClick(ed, Qt::Key_Down);
    EXPECT_TRUE(grid(f)->hasFocus());
    QTest::keyClick(grid(f), Qt::Key_Return);
}
}  // namespace

TEST_F(BaseTest, EachLookupKindFindsReturnsAndCancels)
{
    dm->Database1.execute("insert into ALFM22ED (EDCODIGO, EDNUMREFERENCIA, PACODIGO) values (4, 'REF-44', 1)");
    struct Case {
        int kind;
        const char* filter;
        int rows;
        const char* f1;
        const char* f2;
        const char* r1;
        const char* r2;
    } cases[] = {
        {20, "comer", 1, "ccCodigo", "CCDESCRICAO", "2", "Comercial"},
        {33, "5", 1, "hcCodigo", "hcDescricao", "5", "Pagamento de despesa conf. documento ;"},
        {33, "mercadorias", 3, "hcCodigo", "", "3", ""},
        {75, "ref-4", 1, "EdCodigo", "EDNUMREFERENCIA", "4", "REF-44"},
    };
    for (const auto& c : cases) {
        QString r1, r2, r3 = "untouched";
        driver.expectForm("fmPesquisaGeral", [&](Form& f) { searchAndTake(f, c.filter, c.rows); });
        EXPECT_TRUE(ug::SelecionaPesquisaGeral(c.kind, r1, r2, r3, c.f1, c.f2)) << c.kind;
        EXPECT_EQ(r1, c.r1) << c.kind;
        EXPECT_EQ(r2, c.r2) << c.kind;
        EXPECT_EQ(r3, "untouched");
    }
    QString r1 = "a", r2 = "b", r3 = "c";
    driver.expectForm("fmPesquisaGeral", [](Form& f) { QTest::keyClick(&f, Qt::Key_Escape); });
    EXPECT_FALSE(ug::SelecionaPesquisaGeral(20, r1, r2, r3, "CCCODIGO"));
    EXPECT_EQ(r1, "a");
}

TEST_F(BaseTest, AHostileFilterFindsNothingAndRaisesNothing)
{
    for (const QString& hostile : {QString("'; delete from AUGC19CC; --"), QString(100, QChar(u'x')),
                                   QString("99999999999999"), QString("%_%")}) {
        QString r1, r2, r3;
        driver.expectForm("fmPesquisaGeral", [&](Form& f) {
            auto* ed = f.findChild<ui::Edit*>("edFiltro");
            ed->setText(hostile);
            ed->OnChange();
            EXPECT_EQ(grid(f)->model()->rowCount(), hostile == "%_%" ? 3 : 0) << hostile.toStdString();
        }, ModalResult::Cancel);
        EXPECT_FALSE(ug::SelecionaPesquisaGeral(20, r1, r2, r3, "CCCODIGO"));
    }
    EXPECT_EQ(scalar("select count(*) from AUGC19CC").asInt(), 3);
}

TEST_F(BaseTest, TitleClickSortsOnTheServerAndKeepsTheRow)
{
    db::Query q(dm->Database1, "quContas");
    q.setSql("select PCCODIGO, PCDESCRICAO from ACBC15PC where PACODIGO = 1 order by PCCODIGO");
    q.setKeyFields("PCCODIGO");
    db::DataSource ds(&q);
    ug::TfmPesquisa* form = ug::CriarFmPesquisa();
    form->dbgdGeral->setDataSource(&ds);
    form->dbgdGeral->addColumn("PCCODIGO");
    form->dbgdGeral->addColumn("PCDESCRICAO");
    q.open();
    ASSERT_TRUE(q.locate("PCCODIGO", {5}));
    form->dbgdGeralTitleClick(1);
    EXPECT_TRUE(q.sql().endsWith("order by PCDESCRICAO")) << q.sql().toStdString();
    EXPECT_EQ(q.fieldByName("PCCODIGO").asInteger(), 5);  // still on its row
    q.first();
    EXPECT_EQ(q.fieldByName("PCDESCRICAO").asString(),
              scalar("select first 1 PCDESCRICAO from ACBC15PC where PACODIGO = 1 order by PCDESCRICAO").asString());
    form->dbgdGeralTitleClick(1);
    EXPECT_TRUE(q.sql().endsWith("order by PCDESCRICAO desc"));
    form->dbgdGeral->setDataSource(nullptr);
    form->Close();
}
