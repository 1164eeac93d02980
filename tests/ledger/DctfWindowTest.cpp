/*
 * Drives the DCTF grid window and checks what reaches table ALFM22ED. The tests seed rows with
 * plain SQL, create the window, register a callback through driver.expectForm and then call
 * ShowModal, so the checks inside the callback run while the window is up. The dataset
 * quLFLancDCTF belongs to the data module and outlives the window, which lets the tests read its
 * state after closing. The last test compares snapshots of other companies' rows taken before and
 * after the window has edited its own.
 */
#include "Controls.h"
#include "DbGrid.h"
#include "FrameFixture.h"
#include "LinhasLidas.h"
#include "Query.h"
#include "uLFLancamentoDCTF.h"

#include <QTest>
#include <algorithm>

using namespace ctb;
using ctb::ledger::fmLFLancamentoDCTF;
using ctb::ui::Form;

TEST_F(FrameTest, TheDctfWindowTypesRecordsAndFindsThemByCode)
{
    dm->Database1.execute("insert into ALFM22ED (EDCODIGO, EDNUMREFERENCIA, PACODIGO, LCSEQUENCIA) "
                          "values (1, 'ANTIGA', 1, 9)");
    // The seeded row took code 1 by hand. With the sequence put at 1 the next code handed out is
    // 2, which the appended record expects.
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
        // The text goes in as the pick list words it, and the field keeps the letter alone: "M -
        // Mensal" becomes "M", which is also what the table holds at the end.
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
        // The grid stands on the new record, code 2, so reading code 1 afterwards proves that the
        // lookup moved it.
        grid->OnEditButtonClick();
        EXPECT_EQ(q.fieldByName("EDCODIGO").asInteger(), 1);
        driver.expectForm("fmPesquisaGeral", [](Form&) {}, ui::ModalResult::Cancel);
        grid->OnEditButtonClick();
        EXPECT_EQ(q.fieldByName("EDCODIGO").asInteger(), 1);
        EXPECT_EQ(q.fieldByName("LCSEQUENCIA").asInteger(), 9);
    });
    // The callback runs inside this call, which returns once the window is closed. The lines below
    // therefore see the released window and the stored rows.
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
        // The answer has to be registered before the key is sent, because the question comes up
        // while the key is handled. "Não" leaves the row, "Sim" removes it.
        driver.expectQuestion("Deseja excluir o registro corrente ?", "Não");
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(q.recordCount(), 1);
        driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim");
        QTest::keyClick(grid, Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_TRUE(q.isEmpty());
    });
    fmLFLancamentoDCTF->ShowModal();
    // Counted in the table, since an empty dataset alone would not show that the delete was
    // stored.
    EXPECT_EQ(scalar("select count(*) from ALFM22ED").asInt(), 0);
    EXPECT_EQ(scalar("select LGDETALHE from AUGC04LG where LGTABELA = 'ALFM22ED'").asString(), "Código:1");
}

namespace {
// Every column of the rows of ALFM22ED outside company `empresa`, as text.
QStringList rowsOutside(db::Connection& c, int empresa)
{
    // "is distinct from" counts a null company as different, where "<>" would drop the row. For
    // company 1 this gives codes 2, 4 and 5.
    db::Statement s(c, "select * from ALFM22ED where PACODIGO is distinct from :e order by EDCODIGO");
    s.setParam("e", empresa);
    s.execute();
    return LinhasLidas(s);
}

// Leaves the cursor past the last row, so a caller must reposition before using the current
// record. Sorting makes the result independent of the grid's order.
QList<qint64> codesIn(db::Query& q)
{
    QList<qint64> out;
    for (q.first(); !q.eof(); q.next())
        out << q.fieldByName("EDCODIGO").asInteger();
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

TEST_F(FrameTest, TheDctfWindowShowsAndWritesOnlyTheActiveCompanysRecords)
{
    dm->Database1.execute("insert into AUGC01PA (PACODIGO, PAEMPRAZAO) values (2, 'Filial Dois')");
    // Codes run across the companies; a row of no company belongs to none.
    for (const char* row : {"1, 'UM-A', 1, 5, 10", "2, 'DOIS-A', 2, 8, 20", "3, 'UM-B', 1, null, 30",
                            "4, 'DOIS-B', 2, 9, 40", "5, 'NENHUMA', null, null, 50"})
        dm->Database1.execute(QStringLiteral("insert into ALFM22ED (EDCODIGO, EDNUMREFERENCIA, PACODIGO, LCSEQUENCIA, "
                                             "EDVALOR) values (%1)")
                                  .arg(QLatin1String(row)));
    // 5 is the highest code over all companies, so the next is 6 even though company 1 itself
    // stops at 3.
    dm->Database1.execute("alter sequence GEN_EDCODIGO restart with 5");
    const QStringList others = rowsOutside(dm->Database1, 1);
    // Rows 2, 4 and 5. Without them the comparison at the end would prove nothing.
    ASSERT_EQ(others.size(), 3);

    db::Query& q = data().quLFLancDCTF;
    ui::createForm(fmLFLancamentoDCTF);  // as F1 of the entry window does
    driver.expectForm("fmLFLancamentoDCTF", [&](Form&) {
        EXPECT_EQ(codesIn(q), (QList<qint64>{1, 3}));
        // Every row the grid offers, edited.
        for (q.first(); !q.eof(); q.next()) {
            q.edit();
            q.fieldByName("EDCIDADE").setValue("EDITADA");
            q.post();
        }
        // The new record's code is past every company's.
        q.append();
        EXPECT_EQ(q.fieldByName("EDCODIGO").asInteger(), 6);
        q.fieldByName("EDNUMREFERENCIA").setValue("UM-C");
        q.post();

        // The code lookup lists the company's records only, and a code of
        // another company typed there finds nothing to move to.
        auto* grid = fmLFLancamentoDCTF->dbgdLFLancamentoDCTF;
        // An empty filter lists 1, 3 and 6 and confirms on 1. "4" and "2" are codes of company 2,
        // so they list nothing and the grid stays on 6.
        struct Case {
            const char* filter;
            int rows;
            qint64 code;  // where the grid stands after confirming
        } cases[] = {{"", 3, 1}, {"DOIS", 0, 6}, {"4", 0, 6}, {"2", 0, 6}, {"NENHUMA", 0, 6}, {"UM-B", 1, 3}};
        for (const auto& c : cases) {
            // Starting from record 6 makes an unmoved grid tell itself apart from one that moved
            // to 1 or 3.
            ASSERT_TRUE(q.locate("EDCODIGO", {6}));
            driver.expectForm("fmPesquisaGeral", [&](Form& s) {
                auto* ed = s.findChild<ui::Edit*>("edFiltro");
                ed->setText(c.filter);
                ed->OnChange();
                EXPECT_EQ(s.findChild<ui::DbGrid*>("dbgdPesquisa")->model()->rowCount(), c.rows) << c.filter;
            });
            grid->OnEditButtonClick();
            EXPECT_EQ(q.fieldByName("EDCODIGO").asInteger(), c.code) << c.filter;
        }
    });
    fmLFLancamentoDCTF->ShowModal();

    EXPECT_EQ(rowsOutside(dm->Database1, 1), others);
    // Codes 1 and 3 keep their entry links, with the null of 3 shown as 0. Record 6 is absent
    // because it was appended after the editing loop and has no EDCIDADE.
    EXPECT_EQ(scalar("select list(EDCODIGO || ':' || coalesce(LCSEQUENCIA, 0), ',') from "
                     "(select EDCODIGO, LCSEQUENCIA from ALFM22ED where PACODIGO = 1 and EDCIDADE = 'EDITADA' "
                     "order by EDCODIGO)")
                  .asString(),
              "1:5,3:0");
    // The test never sets PACODIGO on the new record, so the 1 was filled in for it.
    EXPECT_EQ(scalar("select PACODIGO from ALFM22ED where EDCODIGO = 6").asInt(), 1);

    // In the other company the window opens on that company's records.
    dm->AtivarEmpresa(2);
    // The first window was released on closing, so a new one is created after the company change.
    // Row 5, which has no company, stays out here too.
    ui::createForm(fmLFLancamentoDCTF);
    driver.expectForm("fmLFLancamentoDCTF", [&](Form&) { EXPECT_EQ(codesIn(q), (QList<qint64>{2, 4})); });
    fmLFLancamentoDCTF->ShowModal();
}
