// The engine on memory tables: where pages break, group, page, carried and
// report sums, page numbers, wrapping memos, empty data, formats, callbacks,
// sub-details, several sections and absolute forms.
#include "SampleReport.h"

#include "ClientDataSet.h"
#include "Output.h"
#include "PtBr.h"
#include "QtPrinters.h"
#include "Report.h"

#include <QImage>
#include <gtest/gtest.h>
#include <map>

using namespace ctb;
using namespace ctb::report;

namespace {

Currency money(const QString& text)
{
    const auto v = ptbr::parseCurrency(text);
    EXPECT_TRUE(v.has_value()) << text.toStdString();
    return v.value_or(Currency());
}

Currency sumOf(const QStringList& texts)
{
    Currency total;
    for (const QString& t : texts)
        total += money(t);
    return total;
}

// Bottom of the area detail rows may use on a page of the sample register.
double contentLimit(const Document& d, const sample::RegisterLayout& h)
{
    return d.setup.pageHeight() - d.setup.bottomMm - h.pageFooter;
}

}  // namespace

TEST(Engine, GroupedRegisterOf200RowsBreaksPagesAndSums)
{
    const auto rows = sample::entries(200, 7);
    db::ClientDataSet cds(QStringLiteral("cdsDiario"));
    sample::load(cds, rows);
    Report r(QStringLiteral("rlDiario"));
    const sample::RegisterLayout h;
    sample::buildRegister(r, cds, 7, h);
    const Document d = r.prepare();

    ASSERT_GE(d.pageCount(), 3);
    const double limit = contentLimit(d, h);
    const std::map<QString, double> heights{{"bdLancamentos", h.detail}, {"grContaCab", h.groupHeader},
                                            {"grContaRod", h.groupFooter}, {"bdSumario", h.summary}};
    // Room each band leaves under its lowest text.
    const std::map<QString, double> below{{"bdLancamentos", 0.5}, {"grContaCab", 0}, {"grContaRod", 1}, {"bdSumario", 1}};
    Currency carried, total;
    int detailRows = 0;
    for (int p = 0; p < d.pageCount(); ++p) {
        const Page& page = d.pages[p];
        SCOPED_TRACE(p);
        EXPECT_EQ(page.textsOf("lbFolha"), QStringList{QStringLiteral("Folha: %1").arg(7 + p, 3, 10, QChar(u'0'))});
        EXPECT_EQ(page.textsOf("lbEmissao"), QStringList{QStringLiteral("Emissão: 02/04/2024 09:30")});
        EXPECT_EQ(page.textsOf("lbData").size(), 1);  // column heading on every page

        // Nothing of the body runs into the page footer; the page broke only
        // because the next band would not have fitted.
        double lastBottom = 0;
        for (const Item& it : page.items)
            if (heights.count(it.band)) {
                EXPECT_LE(it.rect.bottom() + below.at(it.band), limit + 1e-6) << it.name.toStdString();
                lastBottom = std::max(lastBottom, it.rect.bottom() + below.at(it.band));
            }
        if (p + 1 < d.pageCount()) {
            const Page& next = d.pages[p + 1];
            auto first = std::find_if(next.items.begin(), next.items.end(),
                                      [&](const Item& it) { return heights.count(it.band) > 0; });
            ASSERT_NE(first, next.items.end());
            EXPECT_GT(lastBottom + heights.at(first->band), limit + 1e-6) << first->band.toStdString();
            EXPECT_LE(lastBottom, limit + 1e-6);
        }

        const QStringList values = page.textsOf("dbValor");
        detailRows += values.size();
        const Currency pageSum = sumOf(values);
        carried += pageSum;
        EXPECT_EQ(page.textsOf("smPagina"), QStringList{ptbr::formatNumber(pageSum, "###,###,##0.00")});
        EXPECT_EQ(page.textsOf("smTransporte"), QStringList{ptbr::formatNumber(carried, "###,###,##0.00")});
    }
    EXPECT_EQ(detailRows, 200);

    // Page 2 carries page 1 plus page 2.
    const Currency p1 = sumOf(d.pages[0].textsOf("dbValor")), p2 = sumOf(d.pages[1].textsOf("dbValor"));
    EXPECT_EQ(money(d.pages[1].textsOf("smTransporte").value(0)), p1 + p2);

    // Group sums against the rows themselves, in account order.
    std::map<QString, Currency> byAccount;
    for (const auto& e : rows) {
        byAccount[e.account] += e.value;
        total += e.value;
    }
    QStringList groupSums, accounts;
    for (const Page& page : d.pages) {
        groupSums << page.textsOf("smConta");
        accounts << page.textsOf("dbConta");
    }
    ASSERT_EQ(groupSums.size(), 7);
    ASSERT_EQ(accounts.size(), 7);
    int i = 0;
    for (const auto& [account, sum] : byAccount) {
        EXPECT_EQ(accounts[i], QStringLiteral("Conta: ") + account);
        EXPECT_EQ(groupSums[i], ptbr::formatNumber(sum, "###,###,##0.00"));
        ++i;
    }
    const Page& last = d.pages.back();
    EXPECT_EQ(last.textsOf("smTotal"), QStringList{ptbr::formatNumber(total, "###,###,##0.00")});
    EXPECT_EQ(last.textsOf("smQtde"), QStringList{QStringLiteral("Lançamentos: 200")});
    EXPECT_EQ(carried, total);
    // The dataset is left where the report ended, its controls on again.
    EXPECT_FALSE(cds.controlsDisabled());
}

TEST(Engine, GroupFootersReadTheGroupsLastRowAndLookAheadSeesTheNext)
{
    db::ClientDataSet cds(QStringLiteral("cdsRazao"));
    sample::load(cds, sample::entries(9, 3));
    Report r(QStringLiteral("rlRazao"));
    Section& s = r.addSection("bdRazao", &cds, 5);
    s.detail().field("dbHist", {0, 0, 100, 4}, "HISTORICO");
    // Before each row: the next row's account, or "fim" at the last row.
    s.detail().expression("exProxima", {100, 0, 40, 4}, [](Context& c) {
        return c.hasNext() ? c.next("CONTA") : db::Value("fim");
    });
    Group& g = s.addGroup("grConta", "CONTA");
    g.footer(5).field("dbUltimo", {0, 0, 100, 4}, "HISTORICO");
    const Document d = r.prepare();
    const Page& p = d.pages.at(0);
    EXPECT_EQ(p.textsOf("dbUltimo"), (QStringList{"Pagamento da nota fiscal 1002 ao fornecedor",
                                                  "Pagamento da nota fiscal 1005 ao fornecedor",
                                                  "Pagamento da nota fiscal 1008 ao fornecedor"}));
    EXPECT_EQ(p.textsOf("exProxima"),
              (QStringList{"1.1.001", "1.1.001", "1.1.002", "1.1.002", "1.1.002", "1.1.003", "1.1.003", "1.1.003", "fim"}));
    // Looking ahead leaves every row printed once, in order.
    EXPECT_EQ(p.textsOf("dbHist").size(), 9);
}

TEST(Engine, AWrappingMemoStretchesItsRowAndPushesItToTheNextPage)
{
    db::ClientDataSet cds(QStringLiteral("cdsMemo"));
    cds.addField("DOC", db::FieldType::Integer);
    cds.addField("OBS", db::FieldType::Memo);
    cds.createDataSet();
    const QString longText = QStringLiteral(
        "Lançamento de ajuste referente à conciliação bancária do mês de março, conforme extrato e "
        "relatório de pendências anexos, com histórico complementar para conferência do contador.");
    const QStringList texts = {"Curto", "Outro curto", "Ainda curto", longText};
    for (int i = 0; i < texts.size(); ++i) {
        cds.append();
        cds.fieldByName("DOC").setValue(i + 1);
        cds.fieldByName("OBS").setValue(texts[i]);
        cds.post();
    }
    Report r(QStringLiteral("rlMemo"));
    r.setPage(PageSetup::custom(100, 50).margins(5, 5, 5, 5));
    r.pageHeader(10).text("lbTitulo", {0, 0, 90, 5}, "Observações");
    Section& s = r.addSection("bdDoc", &cds, 5);
    s.detail().field("dbDoc", {0, 0, 10, 4}, "DOC");
    s.detail().memo("dbObs", {12, 0, 40, 4}, "OBS");
    const Document d = r.prepare();

    ASSERT_EQ(d.pageCount(), 2);
    EXPECT_EQ(d.pages[0].textsOf("dbDoc"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(d.pages[1].textsOf("dbDoc"), QStringList{"4"});
    const QStringList lines = d.pages[1].textsOf("dbObs");
    ASSERT_GT(lines.size(), 4);
    EXPECT_EQ(lines.join(u' '), longText);  // wrapped at spaces, nothing lost
    // The row starts right under the page header on the new page, lines one under another.
    const Item* doc4 = d.pages[1].find("dbDoc");
    EXPECT_DOUBLE_EQ(doc4->rect.top(), 15);
    double y = 15;
    for (const Item& it : d.pages[1].items)
        if (it.name == "dbObs") {
            EXPECT_NEAR(it.rect.top(), y, 1e-9);
            EXPECT_LE(it.rect.right(), 5 + 12 + 40 + 1e-9);
            y = it.rect.bottom();
        }
    // It would not have fitted under row 3: 3 rows of 5 mm, then less room than the memo needs.
    EXPECT_GT(15 + 15 + (y - 15), 45);
}

TEST(Engine, AMemoTallerThanAPageGoesOnOverTheNextPages)
{
    db::ClientDataSet cds(QStringLiteral("cdsMemo"));
    cds.addField("OBS", db::FieldType::Memo);
    cds.createDataSet();
    QStringList words;
    for (int i = 1; i <= 120; ++i)
        words << QStringLiteral("palavra%1").arg(i);
    cds.append();
    cds.fieldByName("OBS").setValue(words.join(u' '));
    cds.post();
    Report r(QStringLiteral("rlLongo"));
    r.setPage(PageSetup::custom(100, 60).margins(5, 5, 5, 5));
    r.addSection("bdObs", &cds, 5).detail().memo("dbObs", {0, 0, 40, 4}, "OBS");
    const Document d = r.prepare();
    ASSERT_GE(d.pageCount(), 2);
    QStringList all;
    for (const Page& p : d.pages) {
        for (const Item& it : p.items)
            EXPECT_LE(it.rect.bottom(), 55 + 1e-6);
        all << p.textsOf("dbObs");
    }
    EXPECT_EQ(all.join(u' '), words.join(u' '));
    EXPECT_DOUBLE_EQ(d.pages[1].find("dbObs")->rect.top(), 5);
}

TEST(Engine, AnEmptyDatasetPrintsHeadingsAndZeroSums)
{
    db::ClientDataSet cds(QStringLiteral("cdsVazio"));
    sample::load(cds, {});
    Report r(QStringLiteral("rlDiario"));
    sample::buildRegister(r, cds, 1);
    const Document d = r.prepare();
    ASSERT_EQ(d.pageCount(), 1);
    const Page& p = d.pages[0];
    EXPECT_EQ(p.textsOf("lbTitulo"), QStringList{"DIÁRIO GERAL CONTÁBIL"});
    EXPECT_EQ(p.textsOf("lbHistorico"), QStringList{"Histórico"});
    EXPECT_EQ(p.textsOf("lbFolha"), QStringList{"Folha: 001"});
    EXPECT_TRUE(p.textsOf("dbConta").isEmpty());
    EXPECT_EQ(p.textsOf("smPagina"), QStringList{"0,00"});
    EXPECT_EQ(p.textsOf("smTransporte"), QStringList{"0,00"});
    EXPECT_EQ(p.textsOf("smTotal"), QStringList{"0,00"});
    EXPECT_EQ(p.textsOf("smQtde"), QStringList{"Lançamentos: 0"});
}

TEST(Engine, AFieldNamingAMissingColumnNamesReportBandAndField)
{
    db::ClientDataSet cds(QStringLiteral("cdsDiario"));
    sample::load(cds, sample::entries(3, 1));
    struct Case {
        const char* band;
        std::function<void(Report&, Section&)> build;
    } cases[] = {
        {"bdLancamentos", [](Report&, Section& s) { s.detail().field("dbX", {0, 0, 10, 4}, "VLR_DEBITO"); }},
        {"grContaRod", [](Report&, Section& s) { s.addGroup("grConta", "CONTA").footer(5).field("dbX", {0, 0, 10, 4}, "VLR_DEBITO"); }},
        {"bdCabecalho", [](Report& r, Section&) { r.pageHeader(5).field("dbX", {0, 0, 10, 4}, "VLR_DEBITO"); }},
    };
    for (const auto& c : cases) {
        Report r(QStringLiteral("rlDiario"));
        Section& s = r.addSection("bdLancamentos", &cds, 5);
        c.build(r, s);
        try {
            r.prepare();
            ADD_FAILURE() << "no error for " << c.band;
        } catch (const ReportError& e) {
            EXPECT_TRUE(e.text().contains("rlDiario")) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QString::fromLatin1(c.band))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains("VLR_DEBITO")) << e.text().toStdString();
        }
    }
}

TEST(Engine, FormatsOfTheStoredTemplates)
{
    struct Case {
        db::Value value;
        const char* format;
        const char* text;
    } cases[] = {
        {Scaled::fromDouble(1234.5, 2), "%2.2n", "1.234,50"},
        {Scaled::fromDouble(-1234.5, 4), "%2.2n", "-1.234,50"},
        {Scaled::fromInt(0), "%2.2n", "0,00"},
        {1234567.891, "###,###,##0.00", "1.234.567,89"},
        {Currency::fromRaw(-5), "###,###,##0.00", "0,00"},
        {7, "000", "007"},
        {123, "000", "123"},
        {7, "00", "07"},
        {5102, "00000", "05102"},
        {QDate(2024, 3, 7), "dd/mm/yy", "07/03/24"},
        {QDate(2024, 3, 7), "dd/mm/yyyy", "07/03/2024"},
        {QDate(2024, 3, 7), "mm/yyyy", "03/2024"},
        {QDate(2024, 3, 7), "", "07/03/2024"},
        {db::Value(), "%2.2n", ""},
    };
    Report r(QStringLiteral("rlFormatos"));
    Section& s = r.addSection("bdFormatos", nullptr, 5);
    int i = 0;
    for (const auto& c : cases) {
        s.detail().expression(QStringLiteral("ex%1").arg(i), {0, 5.0 * i, 50, 4}, [v = c.value](Context&) { return v; },
                              QString::fromLatin1(c.format));
        ++i;
    }
    const Document d = r.prepare();
    i = 0;
    for (const auto& c : cases) {
        const QStringList got = d.pages[0].textsOf(QStringLiteral("ex%1").arg(i++));
        EXPECT_EQ(got.value(0), QString::fromUtf8(c.text)) << c.format;
    }
}

TEST(Engine, BeforePrintChangesOnePrintOnly)
{
    db::ClientDataSet cds(QStringLiteral("cdsDocs"));
    cds.addField("NUM", db::FieldType::Integer);
    cds.addField("CANCELADO", db::FieldType::String, 1);
    cds.addField("VALOR", db::FieldType::Numeric, 0, 2);
    cds.createDataSet();
    for (auto [num, canc, valor] : {std::tuple{1, "N", -10}, {2, "S", 20}, {3, "N", 30}, {4, "Q", 40}}) {
        cds.append();
        cds.fieldByName("NUM").setValue(num);
        cds.fieldByName("CANCELADO").setValue(canc);
        cds.fieldByName("VALOR").setValue(valor);
        cds.post();
    }
    Report r(QStringLiteral("rlSaidas"));
    r.setPage(PageSetup::a4().margins(10, 10, 10, 10));
    Section& s = r.addSection("bdDocs", &cds, 5);
    Band& b = s.detail();
    b.field("dbNum", {0, 0, 10, 4}, "NUM");
    b.field("dbValor", {20, 0, 30, 4}, "VALOR", "###,###,##0.00").right()
        .onPrint([](ObjectPrint& o) { o.setText(o.text().remove(u'-')); });  // printed unsigned
    b.text("lbCancelada", {20, 0, 60, 4}, "C A N C E L A D A").hidden();
    b.beforePrint = [](BandPrint& bp) {
        const QString flag = bp.value("CANCELADO").asString();
        if (flag == "S") {
            bp.object("dbValor").setVisible(false);
            bp.object("lbCancelada").setVisible(true);
            bp.object("dbNum").setBold(true);
            bp.object("dbNum").moveBy(2, 0);
            bp.setHeight(12);
        }
        if (flag == "Q")
            bp.newPage();
    };
    // The cancelled document is left out of the total.
    r.summary(5).sum("smTotal", {20, 0, 30, 4}, "smTotal").right();
    r.sum("smTotal", b, "VALOR").where([](Context& c) { return c.value("CANCELADO").asString() != "S"; });
    const Document d = r.prepare();

    ASSERT_EQ(d.pageCount(), 2);
    const Page& p = d.pages[0];
    EXPECT_EQ(p.textsOf("dbValor"), (QStringList{"10,00", "30,00"}));
    EXPECT_EQ(p.textsOf("lbCancelada"), QStringList{"C A N C E L A D A"});
    std::vector<const Item*> nums;
    for (const Item& it : p.items)
        if (it.name == "dbNum")
            nums.push_back(&it);
    ASSERT_EQ(nums.size(), 3u);
    EXPECT_FALSE(nums[0]->font.bold);
    EXPECT_TRUE(nums[1]->font.bold);
    EXPECT_FALSE(nums[2]->font.bold);  // back to the design on the next row
    EXPECT_DOUBLE_EQ(nums[0]->rect.left(), 10);
    EXPECT_DOUBLE_EQ(nums[1]->rect.left(), 12);
    EXPECT_DOUBLE_EQ(nums[2]->rect.left(), 10);
    EXPECT_DOUBLE_EQ(nums[1]->rect.top() - nums[0]->rect.top(), 5);
    EXPECT_DOUBLE_EQ(nums[2]->rect.top() - nums[1]->rect.top(), 12);  // the taller band
    EXPECT_EQ(d.pages[1].textsOf("dbNum"), QStringList{"4"});       // forced onto a new page
    EXPECT_EQ(d.pages[1].textsOf("smTotal"), QStringList{"60,00"});  // -10 + 30 + 40
    // A text a callback set is a text, not the value it replaced.
    EXPECT_EQ(p.find("dbValor")->value.kind, Printed::Kind::Text);
    EXPECT_EQ(nums[0]->value.kind, Printed::Kind::Number);
}

TEST(Engine, ItemsRecordTheirBandAndWhatTheyPrinted)
{
    sample::SmallReport small;
    // A section header that repeats on each page, besides the page and column headers.
    small.report.sections()[0]->header(6, true).text("lbSecao", {0, 0, 60, 5}, "Lançamentos");
    const Document d = small.report.prepare();
    ASSERT_EQ(d.pageCount(), 2);
    using K = Printed::Kind;
    struct Case {
        int page;
        const char* name;
        BandType band;
        bool repeated;
        K kind;
        db::Value::Kind value;
        const char* format;
        const char* caption;
    } cases[] = {
        {0, "lbEmpresa", BandType::PageHeader, false, K::Text, db::Value::Kind::Null, "", ""},
        {0, "lbPagina", BandType::PageHeader, false, K::Number, db::Value::Kind::Int, "0", "Página: "},
        {1, "lbPagina", BandType::PageHeader, true, K::Number, db::Value::Kind::Int, "0", "Página: "},
        {0, "lbTitulo", BandType::Title, false, K::Text, db::Value::Kind::Null, "", ""},
        {1, "lbHistorico", BandType::ColumnHeader, true, K::Text, db::Value::Kind::Null, "", ""},
        {0, "lbSecao", BandType::SectionHeader, false, K::Text, db::Value::Kind::Null, "", ""},
        {1, "lbSecao", BandType::SectionHeader, true, K::Text, db::Value::Kind::Null, "", ""},
        {0, "dbGrupoConta", BandType::GroupHeader, false, K::Text, db::Value::Kind::Null, "", "Conta: "},
        {0, "dbConta", BandType::Detail, false, K::Text, db::Value::Kind::Null, "", ""},
        {0, "dbData", BandType::Detail, false, K::Date, db::Value::Kind::Date, "dd/mm/yyyy", ""},
        {0, "dbValor", BandType::Detail, false, K::Number, db::Value::Kind::Scaled, "###,###,##0.00", ""},
        {0, "smConta", BandType::GroupFooter, false, K::Number, db::Value::Kind::Scaled, "###,###,##0.00", ""},
        {1, "smQtde", BandType::Summary, false, K::Number, db::Value::Kind::Int, "", "Lançamentos: "},
    };
    for (const auto& c : cases) {
        const Item* it = d.pages[c.page].find(c.name);
        ASSERT_NE(it, nullptr) << c.name;
        EXPECT_EQ(it->bandType, c.band) << c.name;
        EXPECT_EQ(it->repeated, c.repeated) << c.name << " " << c.page;
        EXPECT_EQ(it->value.kind, c.kind) << c.name;
        if (c.kind == K::Text)
            continue;
        EXPECT_EQ(it->value.value.kind(), c.value) << c.name;
        EXPECT_EQ(it->value.format, c.format) << c.name;
        EXPECT_EQ(it->value.caption, QString::fromUtf8(c.caption)) << c.name;
    }
    // The value is the one printed: the first amount, and the page number of page 2.
    EXPECT_EQ(ptbr::formatNumber(d.pages[0].find("dbValor")->value.value.asScaled(), "###,###,##0.00"),
              d.pages[0].find("dbValor")->text);
    EXPECT_EQ(d.pages[1].find("lbPagina")->value.value.asInt(), 2);
}

TEST(Engine, SectionsInSequenceSubDetailsAndChildBandsChosenPerRow)
{
    db::ClientDataSet ops(QStringLiteral("cdsOper")), items(QStringLiteral("cdsItens"));
    ops.addField("OPERACAO", db::FieldType::String, 5);
    ops.addField("IMPNOME", db::FieldType::String, 1);
    ops.addField("NOME", db::FieldType::String, 30);
    ops.createDataSet();
    for (auto [op, imp, nome] : {std::tuple{"5102", "S", "Mercado Central"}, {"6102", "N", "Atacado Sul"}}) {
        ops.append();
        ops.fieldByName("OPERACAO").setValue(op);
        ops.fieldByName("IMPNOME").setValue(imp);
        ops.fieldByName("NOME").setValue(nome);
        ops.post();
    }
    items.addField("OPERACAO", db::FieldType::String, 5);
    items.addField("PRODUTO", db::FieldType::String, 10);
    items.createDataSet();
    for (auto [op, prod] : {std::pair{"6102", "P-3"}, {"5102", "P-1"}, {"5102", "P-2"}}) {
        items.append();
        items.fieldByName("OPERACAO").setValue(op);
        items.fieldByName("PRODUTO").setValue(prod);
        items.post();
    }
    Report r(QStringLiteral("rlOperacoes"));
    Section& a = r.addSection("bdOper", &ops, 0);  // the row prints through one of its children
    a.header(5).text("lbEntradas", {0, 0, 50, 4}, "ENTRADAS");
    Band& semNome = a.detail().addChild("bdSemNome", 5);
    semNome.field("dbOper1", {0, 0, 20, 4}, "OPERACAO");
    semNome.beforePrint = [](BandPrint& bp) { bp.setVisible(bp.value("IMPNOME").asString() == "N"); };
    Band& comNome = a.detail().addChild("bdComNome", 5);
    comNome.field("dbOper2", {0, 0, 20, 4}, "OPERACAO");
    comNome.field("dbNome", {20, 0, 50, 4}, "NOME");
    comNome.beforePrint = [](BandPrint& bp) { bp.setVisible(bp.value("IMPNOME").asString() != "N"); };
    Band& itens = a.addSubDetail("bdItens", items, 5, "OPERACAO");
    itens.field("dbProduto", {10, 0, 20, 4}, "PRODUTO");
    a.footer(5).sum("smItens", {0, 0, 30, 4}, "smItens").caption("Itens: ");
    r.count("smItens", itens);
    Section& b = r.addSection("bdResumo", nullptr, 5);
    b.detail().text("lbResumo", {0, 0, 50, 4}, "RESUMO");
    const Document d = r.prepare();
    EXPECT_EQ(d.pages[0].plainText(),
              "ENTRADAS\n5102 Mercado Central\nP-1\nP-2\n6102\nP-3\nItens: 3\nRESUMO");
}

TEST(Engine, AbsoluteFormTwoCopiesPlacedInMillimetres)
{
    Report r(QStringLiteral("qrCtbDARF"));
    r.setPage(PageSetup::a4().margins(10, 10, 10, 10));
    Section& s = r.addSection("DetailBand1", nullptr, 215.3);
    Band& b = s.detail();
    for (int copy = 0; copy < 2; ++copy) {
        const double dy = copy * 110;
        const QString suffix = copy ? QStringLiteral("2") : QString();
        b.frame("shMoldura" + suffix, {6.6, 5.6 + dy, 177.9, 94.9});
        b.image("qrimLogo" + suffix, {8.3, 7.3 + dy, 13.9, 13.6}, QImage(20, 20, QImage::Format_RGB32));
        const double tops[] = {5.6, 13.6, 21.5, 29.4, 37.4, 45.3, 53.3, 61.2, 69.1};
        for (int f = 0; f < 9; ++f) {
            b.frame(QStringLiteral("shCampo%1%2").arg(f + 2).arg(suffix), {131.3, tops[f] + dy, 53.3, 8.3});
            b.text(QStringLiteral("lbValor%1%2").arg(f + 2).arg(suffix), {132, tops[f] + dy + 2, 51, 4},
                   QStringLiteral("R$ 1.234,50")).right();
        }
    }
    b.text("lb11", {85.3, 185.9, 6, 5}, "11").font("Arial", 12).bold();
    const Document d = r.prepare();
    ASSERT_EQ(d.pageCount(), 1);
    const Page& p = d.pages[0];
    EXPECT_EQ(p.widthMm, 210);
    EXPECT_EQ(p.heightMm, 297);
    const Item* frame = p.find("shMoldura");
    EXPECT_EQ(frame->rect, QRectF(16.6, 15.6, 177.9, 94.9));
    EXPECT_EQ(p.find("shMoldura2")->rect, QRectF(16.6, 125.6, 177.9, 94.9));
    EXPECT_EQ(p.find("qrimLogo")->kind, Item::Kind::Image);
    EXPECT_NEAR(p.find("shCampo10")->rect.top(), 10 + 69.1, 1e-9);
    EXPECT_NEAR(p.find("shCampo102")->rect.top(), 10 + 69.1 + 110, 1e-9);
    EXPECT_EQ(p.find("lb11")->font, (Font{"Arial", 12, true}));
    EXPECT_NEAR(p.find("lb11")->rect.left(), 95.3, 1e-9);
}

TEST(Engine, UnitsAndPaper)
{
    struct Case {
        Unit unit;
        double value;  // 25.4 mm in the unit
        PageSetup page;
        double width, height;
    } cases[] = {
        {Unit::Millimetre, 25.4, PageSetup::custom(210, 280), 210, 280},
        {Unit::Point, 72, PageSetup::custom(210, 279), 210, 279},
        {Unit::Pixel96, 96, PageSetup::letter(), 215.9, 279.4},
        {Unit::Millimetre, 25.4, PageSetup::a4().landscape(), 297, 210},
        {Unit::Pixel96, 96, PageSetup::custom(toMm(794, Unit::Pixel96), toMm(1123, Unit::Pixel96)), 210.08, 297.13},
    };
    for (const auto& c : cases) {
        Report r(QStringLiteral("rlUnidades"));
        r.setUnit(c.unit);
        r.setPage(PageSetup(c.page).margins(0, 0, 0, 0));
        r.addSection("bdCaixa", nullptr, c.value * 2).detail().frame("shCaixa", {c.value, c.value, c.value, c.value});
        const Document d = r.prepare();
        const Page& p = d.pages.at(0);
        EXPECT_NEAR(p.widthMm, c.width, 0.01);
        EXPECT_NEAR(p.heightMm, c.height, 0.01);
        const QRectF box = p.find("shCaixa")->rect;
        EXPECT_NEAR(box.left(), 25.4, 1e-9);
        EXPECT_NEAR(box.top(), 25.4, 1e-9);
        EXPECT_NEAR(box.width(), 25.4, 1e-9);
        EXPECT_NEAR(r.bandWidth(), fromMm(c.width, c.unit), 0.05);
    }
    EXPECT_EQ(fontFamilyFor("Arial"), "Liberation Sans");
    EXPECT_EQ(fontFamilyFor("Courier New"), "Liberation Mono");
}

namespace {

// 42 rows of one account, 60 of the next, 3 of a third: on the register's pages
// the second account's heading fits under the first's total with room for no row.
std::vector<sample::Entry> headingAtTheFoot()
{
    std::vector<sample::Entry> rows;
    const std::pair<const char*, int> accounts[] = {{"1.1.001", 42}, {"1.1.002", 60}, {"1.1.003", 3}};
    int n = 0;
    for (const auto& [account, count] : accounts)
        for (int i = 0; i < count; ++i, ++n)
            rows.push_back({QString::fromLatin1(account), QDate(2024, 3, 1).addDays(n % 28),
                            QStringLiteral("Histórico %1").arg(n + 1), Currency::fromRaw(std::int64_t((n * 7919) % 250000 + 1) * 100)});
    return rows;
}

// The body bands of a page top to bottom: "H" for an account heading ("Hr"
// printed again), "nD" for n rows, "F" for an account's total.
QString bandsOf(const Page& p)
{
    QString out;
    int rows = 0;
    auto flush = [&] {
        if (rows)
            out += (rows > 1 ? QString::number(rows) : QString()) + "D";
        rows = 0;
    };
    for (const Item& it : p.items) {
        if (it.name == "dbValor") {
            ++rows;
            continue;
        }
        if (it.name == "dbConta") {
            flush();
            out += it.repeated ? "Hr" : "H";
        } else if (it.name == "smConta") {
            flush();
            out += "F";
        }
    }
    flush();
    return out;
}

}  // namespace

TEST(Engine, AGroupHeadingKeepsWithItsFirstRowAndRepeatsWhereTheGroupRunsOn)
{
    const auto rows = headingAtTheFoot();
    struct Case {
        bool keep;
        QStringList pages;  // bandsOf each page, rows counted
    } cases[] = {
        // Without the option the second heading is the last thing on page 1, and
        // page 3 goes on with rows under no heading.
        {false, {"H42DFH", "46D", "14DFH3DF"}},
        {true, {"H42DF", "H44D", "Hr16DFH3DF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keep);
        db::ClientDataSet cds(QStringLiteral("cdsDiario"));
        sample::load(cds, rows);
        Report r(QStringLiteral("rlDiario"));
        const sample::RegisterLayout h;
        sample::buildRegister(r, cds, 1, h);
        r.sections()[0]->groups()[0]->keepHeaderWithRows(c.keep);
        const Document d = r.prepare();
        QStringList pages;
        for (const Page& p : d.pages)
            pages << bandsOf(p);
        EXPECT_EQ(pages, c.pages);
        if (!c.keep)
            continue;

        // The moved heading stands right under the column header, its first row under it.
        const Page& p2 = d.pages[1];
        const Item* heading = p2.find("dbConta");
        ASSERT_NE(heading, nullptr);
        EXPECT_EQ(heading->text, "Conta: 1.1.002");
        EXPECT_FALSE(heading->repeated);
        EXPECT_DOUBLE_EQ(heading->rect.top(), 8 + h.pageHeader + h.columnHeader + 1);
        EXPECT_DOUBLE_EQ(p2.find("dbValor")->rect.top(), 8 + h.pageHeader + h.columnHeader + h.groupHeader + 0.5);
        EXPECT_EQ(p2.find("dbHistorico")->text, "Histórico 43");
        // The heading again on page 3, where the account goes on.
        EXPECT_EQ(d.pages[2].textsOf("dbConta"), (QStringList{"Conta: 1.1.002", "Conta: 1.1.003"}));
        EXPECT_TRUE(d.pages[2].find("dbConta")->repeated);
        // Nothing of the body runs into the page footer.
        for (const Page& p : d.pages)
            for (const Item& it : p.items)
                if (it.bandType == BandType::GroupHeader || it.bandType == BandType::Detail)
                    EXPECT_LE(it.rect.bottom(), 280 - 6 - h.pageFooter + 1e-6) << it.name.toStdString();

        // Every row once, in order; sums per account, page and carried from the rows printed.
        QStringList histories, groupSums;
        Currency carried;
        for (const Page& p : d.pages) {
            histories << p.textsOf("dbHistorico");
            groupSums << p.textsOf("smConta");
            const Currency pageSum = sumOf(p.textsOf("dbValor"));
            carried += pageSum;
            EXPECT_EQ(p.textsOf("smPagina"), QStringList{ptbr::formatNumber(pageSum, "###,###,##0.00")});
            EXPECT_EQ(p.textsOf("smTransporte"), QStringList{ptbr::formatNumber(carried, "###,###,##0.00")});
        }
        QStringList expected;
        std::map<QString, Currency> byAccount;
        for (const auto& e : rows) {
            expected << e.history;
            byAccount[e.account] += e.value;
        }
        EXPECT_EQ(histories, expected);
        QStringList expectedSums;
        for (const auto& [account, sum] : byAccount)
            expectedSums << ptbr::formatNumber(sum, "###,###,##0.00");
        EXPECT_EQ(groupSums, expectedSums);
    }
}

TEST(Engine, HeadingRowsKeptWithTheNextMoveWithItAndThePageSumsFollowThem)
{
    // "T": a heading row that keeps with the row after it; 7 rows to a page.
    const QString kinds = "LLLLLLTLLLLTTLLL";
    db::ClientDataSet cds(QStringLiteral("cdsLinhas"));
    cds.addField("NUM", db::FieldType::Integer);
    cds.addField("TIPO", db::FieldType::String, 1);
    cds.addField("VALOR", db::FieldType::Numeric, 0, 2);
    cds.createDataSet();
    for (int i = 0; i < kinds.size(); ++i) {
        cds.append();
        cds.fieldByName("NUM").setValue(i + 1);
        cds.fieldByName("TIPO").setValue(QString(kinds[i]));
        cds.fieldByName("VALOR").setAsCurrency(Currency(std::int64_t(1) << i));  // each page's rows give their own sum
        cds.post();
    }
    Report r(QStringLiteral("rlTitulos"));
    r.setPage(PageSetup::custom(100, 60).margins(5, 5, 5, 5));
    r.pageHeader(10).text("lbTitulo", {0, 0, 90, 5}, "Linhas");
    Section& s = r.addSection("bdLinha", &cds, 5);
    s.detail().field("dbNum", {0, 0, 10, 4}, "NUM");
    s.detail().field("dbValor", {40, 0, 30, 4}, "VALOR", "###,###,##0.00").right();
    s.detail().beforePrint = [](BandPrint& bp) { bp.keepWithNext(bp.value("TIPO").asString() == "T"); };
    Band& pf = r.pageFooter(5);
    pf.sum("smPagina", {40, 0, 30, 4}, "smPagina").right();
    pf.sum("smTransporte", {70, 0, 20, 4}, "smTransporte").right();
    r.sum("smPagina", s.detail(), "VALOR").perPage();
    r.sum("smTransporte", s.detail(), "VALOR");
    const Document d = r.prepare();

    ASSERT_EQ(d.pageCount(), 3);
    // Row 7 would have ended page 1, rows 12 and 13 page 2.
    EXPECT_EQ(d.pages[0].textsOf("dbNum"), (QStringList{"1", "2", "3", "4", "5", "6"}));
    EXPECT_EQ(d.pages[1].textsOf("dbNum"), (QStringList{"7", "8", "9", "10", "11"}));
    EXPECT_EQ(d.pages[2].textsOf("dbNum"), (QStringList{"12", "13", "14", "15", "16"}));
    EXPECT_DOUBLE_EQ(d.pages[1].find("dbNum")->rect.top(), 15);
    EXPECT_DOUBLE_EQ(d.pages[2].find("dbNum")->rect.top(), 15);
    Currency carried;
    for (const Page& p : d.pages) {
        const Currency pageSum = sumOf(p.textsOf("dbValor"));
        carried += pageSum;
        EXPECT_EQ(p.textsOf("smPagina"), QStringList{ptbr::formatNumber(pageSum, "###,###,##0.00")});
        EXPECT_EQ(p.textsOf("smTransporte"), QStringList{ptbr::formatNumber(carried, "###,###,##0.00")});
    }
    EXPECT_EQ(carried, Currency((std::int64_t(1) << kinds.size()) - 1));
}

// A memo in character cells wraps as the character printer does, its lines a cell
// apart, so that the text pages are the engine's pages, line for line.
TEST(Engine, AMemoInCharacterCellsWrapsAsTheTextPrintAndKeepsItsPages)
{
    const double coluna = 25.4 / 10, linha = 25.4 / 6;
    struct Caso {
        QString texto;
        QStringList linhas;  // in 20 cells
    };
    const std::vector<Caso> casos = {
        {"uma linha curta", {"uma linha curta"}},
        {"palavras que passam da largura de vinte", {"palavras que passam", "da largura de vinte"}},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ fim", {"ABCDEFGHIJKLMNOPQRST", "UVWXYZ fim"}},
        {"primeira\nsegunda  linha", {"primeira", "segunda linha"}},
    };
    db::ClientDataSet cds(QStringLiteral("cdsMemo"));
    cds.addField("OBS", db::FieldType::Memo);
    cds.createDataSet();
    for (int vez = 0; vez < 3; ++vez)
        for (const Caso& c : casos) {
            cds.append();
            cds.fieldByName("OBS").setValue(c.texto);
            cds.post();
        }
    Report r(QStringLiteral("rlCelulas"));
    r.setPage(PageSetup::custom(80, 60).margins(5, 5, 5, 5));
    r.addSection("bdObs", &cds, linha)
        .detail()
        .memo("dbObs", {0, 0, 20 * coluna, linha}, "OBS")
        .characterCells(coluna, linha);
    const Document d = r.prepare();

    QStringList esperadas;
    for (int vez = 0; vez < 3; ++vez)
        for (const Caso& c : casos)
            esperadas << c.linhas;
    QStringList impressas;
    for (const Page& p : d.pages) {
        double y = -1;
        for (const Item& it : p.items) {
            if (it.name != "dbObs")
                continue;
            if (y >= 0)
                EXPECT_NEAR(it.rect.top(), y, 1e-6) << it.text.toStdString();
            y = it.rect.bottom();
            EXPECT_NEAR(it.rect.height(), linha, 1e-6);
        }
        impressas << p.textsOf("dbObs");
    }
    EXPECT_EQ(impressas, esperadas);

    // The text pages are the engine's, each with the same lines.
    ASSERT_GE(d.pageCount(), 2);
    const QStringList paginas = toText(d).split(QStringLiteral("\n\f"));
    ASSERT_EQ(paginas.size(), d.pageCount());
    for (int p = 0; p < d.pageCount(); ++p) {
        QStringList linhas;
        for (const QString& l : paginas[p].split(u'\n'))
            if (!l.trimmed().isEmpty())
                linhas << l.trimmed();
        EXPECT_EQ(linhas, d.pages[p].textsOf("dbObs")) << "page " << p + 1;
    }
}
