// Options of a report and its objects: no page for empty data, underlined
// texts, texts cut at their width; the measure of a printed text against its box.
#include "SampleRegister.h"

#include "ClientDataSet.h"
#include "Report.h"
#include "TextWidth.h"

#include <gtest/gtest.h>
#include <map>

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
    // Only a cut that left characters out marks its text.
    EXPECT_TRUE(p.find("rldbCortado")->shortened);
    EXPECT_FALSE(p.find("rldbInteiro")->shortened);
    EXPECT_FALSE(p.find("rldbLivre")->shortened);
}

// The engine's measure of a printed text against its box: where the outputs
// draw it (never clipped, so a text wider than its box runs past it on the side
// its alignment leaves open), and, while the band prints, whether the text it
// is about to print is wider than its box.
TEST(EngineMeasure, ATextStandsWhereItsAlignmentPutsItAndAWiderOneRunsPastItsBox)
{
    const QString valor = QStringLiteral("999.999.999.999,99");
    const Font fonte{QStringLiteral("Arial"), 9};
    const double largura = textWidthMm(valor, fonte);
    ASSERT_GT(largura, 20);
    struct Caso {
        const char* nome;
        Align alinhamento;
        double caixa;  // the box's width less the text's
        bool cabe;
    };
    const Caso casos[] = {
        {"esquerda", Align::Left, 5, true},  {"direita", Align::Right, 5, true},  {"centro", Align::Center, 5, true},
        {"esquerdaLarga", Align::Left, -3, false}, {"direitaLarga", Align::Right, -3, false},
        {"exata", Align::Right, 0, true},
    };
    db::ClientDataSet cds(QStringLiteral("cdsLinhas"));
    sample::load(cds, sample::entries(1, 1));
    Report r(QStringLiteral("rlMedida"));
    Band& b = r.addSection("bdLinhas", &cds, 6).detail();
    std::map<QString, bool> largos;
    for (const Caso& c : casos) {
        ReportObject& o = b.text(c.nome, {50, 0, largura + c.caixa, 5}, valor).font("Arial", 9);
        if (c.alinhamento == Align::Right)
            o.right();
        else if (c.alinhamento == Align::Center)
            o.center();
        o.onPrint([&largos](ObjectPrint& p) { largos[p.name()] = p.tooWide(); });
    }
    const Page p = r.prepare().pages.at(0);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Item* it = p.find(c.nome);
        ASSERT_NE(it, nullptr);
        const QRectF desenho = drawnRect(*it);
        EXPECT_NEAR(desenho.width(), largura, 1e-6);
        EXPECT_DOUBLE_EQ(desenho.top(), it->rect.top());
        switch (c.alinhamento) {
        case Align::Left:
            EXPECT_DOUBLE_EQ(desenho.left(), it->rect.left());
            break;
        case Align::Right:
            EXPECT_NEAR(desenho.right(), it->rect.right(), 1e-9);
            break;
        case Align::Center:
            EXPECT_NEAR(desenho.center().x(), it->rect.center().x(), 1e-9);
            break;
        }
        const bool dentro = desenho.left() >= it->rect.left() - 1e-6 && desenho.right() <= it->rect.right() + 1e-6;
        EXPECT_EQ(dentro, c.cabe);
        EXPECT_EQ(largos.at(c.nome), !c.cabe);
    }
}
