// A grid printed as a list report from its popup menu.
#include "BaseFixture.h"
#include "DataSource.h"
#include "ListReport.h"
#include "Preview.h"
#include "Query.h"
#include "uDialogoSalvar.h"
#include "uPesquisa.h"

#include <QAction>
#include <QHeaderView>
#include <QTemporaryDir>

using namespace ctb;
using ctb::ui::Form;

namespace {

// The search form's grid shows a query through the data source, and the tests act on it through
// its popup menu's items. What is printed is read from the preview window.
class GradeTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        if (IsSkipped())
            return;
        q = std::make_unique<db::Query>(dm->Database1, "quLancamentos");
        q->setSql("select LCSEQUENCIA, PCCODIGO, LCDATALANCAMENTO, LCVALORDEBITO, LCHISTORICO from ACBM19LC "
                  "order by LCSEQUENCIA");
        source.setDataSet(q.get());
        form = ug::CriarFmPesquisa();
        form->setCaption("Lançamentos do Mês");
        form->dbgdGeral->setDataSource(&source);
        // Puts the popup menu on the grid; trigger looks for its items among the grid's children.
        ug::AnexarPuGeral(*form->dbgdGeral);
        for (const char* f : {"LCSEQUENCIA", "PCCODIGO", "LCDATALANCAMENTO", "LCVALORDEBITO", "LCHISTORICO"})
            form->dbgdGeral->addColumn(f);
        q->open();
        form->Show();
    }
    void TearDown() override
    {
        // The global tells whether the form still exists; the fixture's own pointer would not.
        if (ug::fmPesquisa)
            form->dbgdGeral->setDataSource(nullptr);
        // The source is a member and outlives the query, so it has to let go of it before the
        // reset.
        source.setDataSet(nullptr);
        q.reset();  // before the connection closes
        BaseTest::TearDown();
    }
    ui::DbGrid& grid() { return *form->dbgdGeral; }
    // The item is found by its object name, which must match exactly; an unknown name gives a null
    // pointer here.
    void trigger(const char* item) { grid().findChild<QAction*>(item)->trigger(); }
    // The report "Imprimir Grade" previews, as the preview window holds it.
    report::Document printed()
    {
        report::Document doc;
        // The expectation comes before the trigger because the preview opens during it. The
        // document is copied out while the window is there, and verify then confirms that the
        // window did come up.
        driver.expectForm("fmVisualizadorRelatorio",
                          [&](Form& f) { doc = static_cast<report::PreviewWindow&>(f).document(); });
        trigger("miImprimirGrade");
        driver.verify();
        return doc;
    }

    std::unique_ptr<db::Query> q;
    db::DataSource source;
    // Not deleted by this fixture.
    ug::TfmPesquisa* form = nullptr;
};

}  // namespace

TEST_F(GradeTest, ImprimirGradePrintsWhatTheGridShows)
{
    grid().column(1).setVisible(false);           // the account is hidden
    // On screen the order is now history, sequence, date, debit, with the hidden account left out.
    // The indexes stay as they were, so column(0) below is still the sequence.
    grid().horizontalHeader()->moveSection(4, 0);  // the history dragged to the front
    grid().column(0).setTitle("Seq.");
    q->setRecNo(5);

    const report::Document doc = printed();
    ASSERT_GE(doc.pageCount(), 1);
    EXPECT_EQ(doc.title, "Lançamentos do Mês");
    EXPECT_EQ(doc.setup.orientation, report::Orientation::Portrait);
    const report::Page& p = doc.pages[0];
    QStringList headings;
    // The labels are numbered from 1 by printed place, not by the grid's index. A missing label
    // gives an empty text and fails the comparison.
    for (int i = 1; i <= 4; ++i)
        headings << p.textsOf(QString("lbColuna%1").arg(i)).value(0);
    EXPECT_EQ(headings, (QStringList{"LCHISTORICO", "Seq.", "LCDATALANCAMENTO", "LCVALORDEBITO"}));
    EXPECT_TRUE(p.textsOf("dbColuna1").contains("Integralização de capital social conf. contrato"));
    EXPECT_EQ(q->recNo(), 5);  // the grid is back on its row

    // Columns wider than A4 portrait print landscape.
    grid().column(4).setWidth(900);
    // Index 4 is still the history column, though it was dragged to the front. This prints again
    // with the same query and form.
    EXPECT_EQ(printed().setup.orientation, report::Orientation::Landscape);
}

// Needs no grid or query, so it uses the base fixture directly.
TEST_F(BaseTest, TheSharedSaveDialogTakesTheFiltersExtensionOnlyWhenNoneIsTyped)
{
    QTemporaryDir dir;
    ug::TDialogoSalvar& d = dm->sdGeral;
    d.Filter = ug::FiltroPlanilha;
    // typed is what the user enters, and no value stands for a cancelled dialog.
    struct Case {
        std::optional<QString> typed;
        bool chosen;
        QString name;
    } cases[] = {
        {dir.filePath("balancete"), true, dir.filePath("balancete.xlsx")},
        {dir.filePath("balancete.xls"), true, dir.filePath("balancete.xls")},
        {std::nullopt, false, dir.filePath("balancete.xls")},  // cancelled: nothing changes
    };
    // The cases share one dialog and depend on their order: the cancelled third one expects the
    // name the second left behind.
    for (const Case& c : cases) {
        // The answer is prepared first, because Execute does not return until the dialog has been
        // answered.
        driver.expectSaveFile(c.typed);
        EXPECT_EQ(d.Execute(), c.chosen);
        EXPECT_EQ(d.FileName, c.name);
    }
}
