#include "Controls.h"
#include "DbGrid.h"
#include "FrameFixture.h"
#include "Query.h"
#include "uLFLancamentoDCTF.h"

#include <QTest>

using namespace ctb;
using ctb::ledger::fmLFLancamentoDCTF;
using ctb::ui::Form;

TEST_F(FrameTest, TheDctfWindowTypesRecordsAndFindsThemByCode)
{
    dm->Database1.execute("insert into ALFM22ED (EDCODIGO, EDNUMREFERENCIA, PACODIGO, LCSEQUENCIA) "
                          "values (1, 'ANTIGA', 1, 9)");
    dm->Database1.execute("alter sequence GEN_EDCODIGO restart with 1");
    db::Query& q = data().quLFLancDCTF;
    ui::createForm(fmLFLancamentoDCTF);
    driver.expectForm("fmLFLancamentoDCTF", [&](Form& f) {
        EXPECT_EQ(f.caption(), "Lançamentos DCTF");
        EXPECT_EQ(f.formStyle(), ui::FormStyle::StayOnTop);
        EXPECT_TRUE(q.isActive());
        auto* grid = fmLFLancamentoDCTF->dbgdLFLancamentoDCTF;
        EXPECT_EQ(grid->column(6).fieldName(), "EDPERIODO");
        EXPECT_TRUE(grid->column(6).pickList().contains("M - Mensal"));
        EXPECT_EQ(grid->column(21).width(), 300);

        q.append();  // code and date before anything is typed
        EXPECT_EQ(q.fieldByName("EDCODIGO").asInteger(), 2);
        EXPECT_EQ(q.fieldByName("EDDATA").asDate(), QDate::currentDate());
        q.fieldByName("EDPERIODO").setText("M - Mensal");
        EXPECT_EQ(q.fieldByName("EDPERIODO").asString(), "M");
        q.fieldByName("EDNUMREFERENCIA").setValue("NOVA");
        q.post();

        // The code column's button finds a record; cancelling leaves the row.
        driver.expectForm("fmPesquisaGeral", [](Form& s) {
            auto* ed = s.findChild<ui::Edit*>("edFiltro");
            ed->setText("ANTIGA");
            ed->OnChange();
        });
        grid->OnEditButtonClick();
        EXPECT_EQ(q.fieldByName("EDCODIGO").asInteger(), 1);
        driver.expectForm("fmPesquisaGeral", [](Form&) {}, ui::ModalResult::Cancel);
        grid->OnEditButtonClick();
        EXPECT_EQ(q.fieldByName("EDCODIGO").asInteger(), 1);
        EXPECT_EQ(q.fieldByName("LCSEQUENCIA").asInteger(), 9);
    });
    fmLFLancamentoDCTF->ShowModal();
    EXPECT_FALSE(fmLFLancamentoDCTF);  // released on close
    EXPECT_FALSE(q.isActive());
    EXPECT_EQ(scalar("select EDPERIODO from ALFM22ED where EDNUMREFERENCIA = 'NOVA'").asString(), "M");
}

TEST_F(FrameTest, CtrlDeleteInTheDctfWindowAsksAndDeletesWithItsAuditLine)
{
    dm->Database1.execute("insert into ALFM22ED (EDCODIGO, EDNUMREFERENCIA, PACODIGO) values (1, 'ANTIGA', 1)");
    db::Query& q = data().quLFLancDCTF;
    ui::createForm(fmLFLancamentoDCTF);
    driver.expectForm("fmLFLancamentoDCTF", [&](Form&) {
        auto* grid = fmLFLancamentoDCTF->dbgdLFLancamentoDCTF;
        grid->setFocus();
        driver.expectQuestion("Deseja excluir o registro corrente ?", "Não");
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(q.recordCount(), 1);
        driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim");
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_TRUE(q.isEmpty());
    });
    fmLFLancamentoDCTF->ShowModal();
    EXPECT_EQ(scalar("select count(*) from ALFM22ED").asInt(), 0);
    EXPECT_EQ(scalar("select LGDETALHE from AUGC04LG where LGTABELA = 'ALFM22ED'").asString(), "Código:1");
}
