// A report that prints nothing for empty data, and underlined texts.
#include "SampleRegister.h"

#include "ClientDataSet.h"
#include "Report.h"

#include <gtest/gtest.h>

using namespace ctb;
using namespace ctb::report;

namespace {

// A page header and one detail band over the rows.
Document run(db::ClientDataSet& cds, bool printEmpty)
{
    Report r(QStringLiteral("rlVazio"));
    r.setPrintEmpty(printEmpty);
    r.pageHeader(10).text("lbTitulo", {0, 0, 100, 5}, "TÍTULO");
    r.addSection("bdLinhas", &cds, 4).detail().field("rldbConta", {0, 0, 30, 4}, "CONTA");
    r.summary(5).text("lbFim", {0, 0, 50, 4}, "Fim").underline().bold();
    return r.prepare();
}

}  // namespace

TEST(EngineEmpty, PrintEmptyOffGivesNoPageOnlyWhenThereAreNoRows)
{
    struct Caso {
        int rows;
        bool printEmpty;
        int pages;
    };
    for (const Caso c : {Caso{0, true, 1}, Caso{0, false, 0}, Caso{3, false, 1}, Caso{3, true, 1}}) {
        db::ClientDataSet cds(QStringLiteral("cdsLinhas"));
        sample::load(cds, sample::entries(c.rows, 1));
        const Document d = run(cds, c.printEmpty);
        EXPECT_EQ(d.pageCount(), c.pages) << c.rows << " " << c.printEmpty;
        if (d.pageCount()) {
            EXPECT_NE(d.pages[0].findText("TÍTULO"), nullptr);
        }
    }
}

TEST(EngineEmpty, FilteredToNothingCountsAsEmpty)
{
    db::ClientDataSet cds(QStringLiteral("cdsLinhas"));
    sample::load(cds, sample::entries(4, 2));
    cds.setFilter(QStringLiteral("CONTA = 'X'"));
    cds.setFiltered(true);
    EXPECT_EQ(run(cds, false).pageCount(), 0);
}

TEST(EngineEmpty, UnderlinedTextKeepsItsOtherSettings)
{
    db::ClientDataSet cds(QStringLiteral("cdsLinhas"));
    sample::load(cds, sample::entries(2, 1));
    const Document d = run(cds, true);
    const Item* fim = d.pages.at(0).findText("Fim");
    ASSERT_NE(fim, nullptr);
    EXPECT_TRUE(fim->font.underline);
    EXPECT_TRUE(fim->font.bold);
    const Item* conta = d.pages.at(0).find("rldbConta");
    ASSERT_NE(conta, nullptr);
    EXPECT_FALSE(conta->font.underline);
}
