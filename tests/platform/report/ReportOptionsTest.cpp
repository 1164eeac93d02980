// Options of a report and its objects: no page for empty data, underlined
// texts, texts cut at their width.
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

TEST(EngineCut, ALongTextIsCutAtItsWidthAndAShortOneKept)
{
    db::ClientDataSet cds(QStringLiteral("cdsLinhas"));
    sample::load(cds, sample::entries(1, 1));
    Report r(QStringLiteral("rlCorte"));
    Band& d = r.addSection("bdLinhas", &cds, 4).detail();
    d.field("rldbCortado", {0, 0, 30, 4}, "HISTORICO").cut();
    d.field("rldbInteiro", {40, 0, 200, 4}, "HISTORICO").cut();
    d.field("rldbLivre", {0, 10, 30, 4}, "HISTORICO");
    const Document doc = r.prepare();
    const Page& p = doc.pages.at(0);
    const QString historico = cds.fieldByName("HISTORICO").asString();
    const QString cortado = p.find("rldbCortado")->text;
    EXPECT_FALSE(cortado.isEmpty());
    EXPECT_LT(cortado.size(), historico.size());
    EXPECT_TRUE(historico.startsWith(cortado)) << cortado.toStdString();
    EXPECT_EQ(p.find("rldbInteiro")->text, historico);
    EXPECT_EQ(p.find("rldbLivre")->text, historico);
    EXPECT_EQ(p.textsOf("rldbCortado").size(), 1);
}
