// Outputs drawn from the page model: PDF read back with pdftotext, printing to
// a PDF through the print dialog, the text for character printers, the web page
// read back as XML, RTF read back with unrtf, the picture.
#include "TestDirs.h"
#include "SampleRegister.h"
#include "SampleReport.h"

#include "Output.h"
#include "TextWidth.h"
#include "PtBr.h"
#include "QtPrinters.h"
#include "Report.h"
#include "UiDriver.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using namespace ctb;
using namespace ctb::report;

namespace {

// Each check is an EXPECT, since a helper that returns a value cannot use ASSERT. A program that
// is missing, fails or takes over 30 seconds is recorded as a failure, and the caller still gets
// whatever output there was.
QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The report and its data set end with this function, so callers work only on the prepared pages.
// The 7 given to buildRegister is the number of the first sheet.
Document sampleRegister(int rows = 200)
{
    db::ClientDataSet cds(QStringLiteral("cdsDiario"));
    sample::load(cds, sample::entries(rows, 7));
    Report r(QStringLiteral("rlDiario"));
    sample::buildRegister(r, cds, 7);
    return r.prepare();
}

// Reads the PDF back through pdftotext and compares it with the page model it was drawn from. It
// needs a register of at least two pages, because the carried sum is looked up on the second.
void expectRegisterPdf(const QString& path, const Document& d)
{
    const QString text = run("pdftotext", {"-layout", path, "-"});
    // pdftotext ends each page with a form feed, the last one too, so the count equals the number
    // of pages.
    EXPECT_EQ(text.count(u'\f'), d.pageCount());
    EXPECT_TRUE(text.contains("DIÁRIO GERAL CONTÁBIL"));
    EXPECT_TRUE(text.contains("Folha: 007"));
    // Sheets are numbered from 7, so the last is 6 plus the page count, padded to three digits: 5
    // pages would end at "011".
    EXPECT_TRUE(text.contains(QStringLiteral("Folha: %1").arg(6 + d.pageCount(), 3, 10, QChar(u'0'))));
    EXPECT_TRUE(text.contains(d.pages[1].textsOf("smTransporte").value(0)));
    EXPECT_TRUE(text.contains(d.pages.back().textsOf("smTotal").value(0)));
    EXPECT_TRUE(text.contains("Pagamento da nota fiscal 1199 ao fornecedor"));
}

// Text that does not parse is recorded as a failure and counts as zero, so the sums of the caller
// can go on.
Currency money(const QString& text)
{
    const auto v = ptbr::parseCurrency(text);
    EXPECT_TRUE(v.has_value()) << text.toStdString();
    return v.value_or(Currency());
}

// The fixture supplies the driver that answers the print dialog. Tests that open no dialog use
// plain TEST.
class Printing : public test::UiTest {};

}  // namespace

TEST(Output, PdfReadBackWithPdftotextInTheLiberationFonts)
{
    const Document d = sampleRegister();
    QTemporaryDir dir;
    const QString path = dir.filePath("diario.pdf");
    // ASSERT, because everything after this reads the written file.
    ASSERT_TRUE(savePdf(d, path));
    expectRegisterPdf(path, d);
    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains("Title:           Diário Geral Contábil")) << info.toStdString();
    // 210 mm is 595.3 points and 280 mm is 793.7. The pattern takes 793 or 794 so that rounding of
    // the page size does not matter.
    EXPECT_TRUE(info.contains(QRegularExpression("595(\\.\\d+)? x 79[34](\\.\\d+)? pts"))) << info.toStdString();  // 210 x 280 mm
    const QString fonts = run("pdffonts", {path});
    EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
    // A missing folder is not created: the writer reports false.
    EXPECT_FALSE(savePdf(d, dir.filePath("nao/existe/diario.pdf")));
}

TEST_F(Printing, ToAPdfThroughThePrintDialog)
{
    const Document d = sampleRegister();
    QTemporaryDir dir;
    const QString path = dir.filePath("impresso.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);

    // The answer is set up before print(), since the dialog opens and closes within that call.
    driver.expectPrint(false);
    EXPECT_FALSE(print(d, printer));
    EXPECT_FALSE(QFile::exists(path));

    // The same printer object is used again after the cancel, so a refused dialog must leave it
    // able to print to the same path.
    driver.expectPrint(true);
    ASSERT_TRUE(print(d, printer));
    expectRegisterPdf(path, d);
    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("595(\\.\\d+)? x 79[34](\\.\\d+)? pts"))) << info.toStdString();
}

// The same bad path is used for both answers. A cancel returns false without touching the path,
// while an accepted print throws a ReportError whose text names it.
TEST_F(Printing, APrintThatCannotBeWrittenRaisesWithItsPathButACancelDoesNot)
{
    const Document d = sampleRegister(10);
    QTemporaryDir dir;
    const QString path = dir.filePath("nao/existe/impresso.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);

    driver.expectPrint(false);
    EXPECT_FALSE(print(d, printer));
    driver.expectPrint(true);
    try {
        print(d, printer);
        // Reached only if print() returns, which would mean that the failure was swallowed.
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.text(), "Não foi possível gravar a impressão em " + path + ".");
    }
    EXPECT_FALSE(QFile::exists(path));
}

// The boxes are placed on a grid of 10 columns and 6 lines to the inch, so that each expected row
// can be worked out by hand from its millimetres.
TEST(Output, TextInFixedColumnsForCharacterPrinters)
{
    Report r(QStringLiteral("rlTexto"));
    r.setPage(PageSetup::a4().margins(10, 10, 10, 10));
    // One text line is 4.23 mm high and one column is 2.54 mm wide.
    const double line = 25.4 / 6;
    Band& b = r.addSection("bdLinhas", nullptr, 30).detail();
    b.text("lbConta", {0, 0, 20, 4}, "Conta");
    // The amount has 8 characters and ends at column 30, so it starts at column 22: "Conta" is
    // followed by 17 blanks.
    b.text("lbValor", {50.8, 0, 25.4, 4}, "1.234,50").right();  // right edge 76.2 mm: column 30
    // The box is 20 columns wide and the word has 6 letters, which leaves 7 blanks before it.
    b.text("lbTitulo", {0, 2 * line, 50.8, 4}, "Título").center();
    // The rule covers 20 columns, so it prints as 20 dashes. The next text falls on its second
    // column and replaces one dash.
    b.line("lnRegua", 0, 3 * line, 50.8, 3 * line);
    b.text("lbSobre", {2.54, 3 * line, 10, 4}, "x");  // texts win over rules
    b.expression("exObs", {0, 4 * line, 20, 4}, [](Context&) {
         return db::Value("um dois três quatro cinco seis sete oito");
     }).wrap();
    Band& second = r.addSection("bdOutra", nullptr, 5).detail();
    second.text("lbSegunda", {5.08, 0, 30, 4}, "Segunda página");
    // The new page is asked for before the band prints, so its text opens the second page, where
    // 5.08 mm gives two blanks.
    second.beforePrint = [](BandPrint& bp) { bp.newPage(); };
    const QString text = toText(r.prepare());

    const QStringList pages = text.split(u'\f');
    ASSERT_EQ(pages.size(), 2);
    const QStringList rows = pages[0].split(u'\n');
    ASSERT_GE(rows.size(), 6);
    EXPECT_EQ(rows[0], "Conta                 1.234,50");
    EXPECT_EQ(rows[1], "");
    EXPECT_EQ(rows[2], "       Título");
    EXPECT_EQ(rows[3], "-x------------------");
    // The lines of a wrapped text take one text line each.
    EXPECT_EQ(rows.mid(4).join(u' ').simplified(), "um dois três quatro cinco seis sete oito");
    EXPECT_GE(rows.size() - 4, 2);
    EXPECT_EQ(pages[1], "  Segunda página");

    QTemporaryDir dir;
    const QString path = dir.filePath("rel.txt");
    // The report is prepared a second time here, so its callbacks run again and must give the same
    // result.
    ASSERT_TRUE(saveText(r.prepare(), path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The file differs from the string of toText: lines end in CR LF and each accented letter is a
    // single byte, í as ED and á as E1.
    EXPECT_TRUE(bytes.startsWith("Conta                 1.234,50\r\n\r\n       T\xEDtulo\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n\f  Segunda p\xE1gina\r\n"));
    // C3 is the byte that opens í, á, ê and ú in UTF-8.
    EXPECT_FALSE(bytes.contains("\xC3"));  // no UTF-8 left
}

// Shows where the text print parts from the graphic page: it wraps and cuts by whole columns, not
// by the measured width of the letters, and a band that needs more lines pushes down the next.
TEST(Output, TextWrapsInItsOwnColumnsCutsToItsBoxAndKeepsRowsApart)
{
    Report r(QStringLiteral("rlTexto"));
    r.setPage(PageSetup::a4().margins(10, 10, 10, 10));
    const double col = 25.4 / 10;
    Band& b = r.addSection("bdLinha", nullptr, 5).detail();
    // In 8 columns "um dois" fits with 7 characters, but adding "três" would need 12. Every later
    // pair of words is also too long, so the text takes five lines.
    b.expression("exHist", {0, 0, 8 * col, 4}, [](Context&) {
         return db::Value("um dois três quatro cinco seis");
     }).wrap();
    b.text("lbLado", {10 * col, 0, col, 4}, "D");
    // The same box holds 4 columns, so the text print keeps "1234" where the graphic page keeps
    // "123456".
    b.text("lbCodigo", {20 * col, 0, 4 * col, 4}, "1234567").cut();  // 6 digits fit the graphic box
    b.text("lbLivre", {30 * col, 0, 2 * col, 4}, "livre");           // not cut: runs on
    r.addSection("bdProxima", nullptr, 5).detail().text("lbProxima", {0, 0, 30, 4}, "próxima");
    const Document d = r.prepare();
    ASSERT_EQ(d.pages[0].textsOf("lbCodigo"), QStringList{"123456"});
    // Without this the test would prove little: the text rows must come from wrapping on the grid,
    // not from the lines already laid out on the page.
    ASSERT_LT(d.pages[0].textsOf("exHist").size(), 5);  // fewer graphic lines than text lines

    const QStringList rows = toText(d).split(u'\n');
    // Texts beside the wrapped one stay on its first line, at columns 10, 20 and 30. The next band
    // starts below its fifth line.
    EXPECT_EQ(rows, QStringList({"um dois   D         1234      livre", "três", "quatro", "cinco", "seis", "próxima"}));
}

// A text holding line breaks or tabs, wrapped or not, keeps the text print's
// lines and columns: each control character is a blank there, so a program
// reading the print by its columns finds every text of a row on the row's line.
TEST(Output, TextsHoldingLineBreaksAndTabsKeepTheTextPrintsLinesAndColumns)
{
    Report r(QStringLiteral("rlTexto"));
    r.setPage(PageSetup::a4().margins(10, 10, 10, 10));
    const double col = 25.4 / 10;
    Band& b = r.addSection("bdLinha", nullptr, 5).detail();
    // CR and LF become one blank each, which is why two stand between "um" and "dois". The 15
    // characters run one past the 14-column box, as the text is neither wrapped nor cut, and the
    // amount still starts at column 20.
    b.expression("exHist", {0, 0, 14 * col, 4}, [](Context&) { return db::Value("um\r\ndois\ttr\u00eas\rq"); });
    b.text("lbValor", {20 * col, 0, 4 * col, 4}, "1,00");
    Band& c = r.addSection("bdMemo", nullptr, 5).detail();
    // The wrapped text becomes "a b c", which fits its 8 columns on one line, so "D" stays on that
    // line at column 10.
    c.expression("exMemo", {0, 0, 8 * col, 4}, [](Context&) { return db::Value("a\tb c"); }).wrap();
    c.text("lbLado", {10 * col, 0, col, 4}, "D");
    const QStringList rows = toText(r.prepare()).split(u'\n');
    EXPECT_EQ(rows, QStringList({QString::fromUtf8("um  dois três q     1,00"), "a b c     D"}));
}

TEST(Output, TextPagesOfLongWrappingTextsNeverRunPastThePaper)
{
    // Histories of one to six sentences: on the character grid a history takes
    // about twice the height it takes on the graphic page.
    db::ClientDataSet cds(QStringLiteral("cdsHistoricos"));
    cds.addField("NUM", db::FieldType::Integer);
    cds.addField("HIST", db::FieldType::Memo);
    cds.addField("VALOR", db::FieldType::Numeric, 0, 2);
    cds.createDataSet();
    const int count = 200;
    QStringList histories;
    for (int i = 0; i < count; ++i) {
        QStringList sentences;
        // 7 leaves 1 when divided by 6, so the histories cycle through one to six sentences: row 0
        // has one, row 5 has six, row 6 has one again.
        for (int n = 0; n <= (i * 7) % 6; ++n)
            sentences << QStringLiteral("Pagamento parcial %1 da nota fiscal %2 conforme contrato de fornecimento.")
                             .arg(n + 1)
                             .arg(1000 + i);
        histories << sentences.join(u' ');
        cds.append();
        cds.fieldByName("NUM").setValue(i + 1);
        cds.fieldByName("HIST").setValue(histories.back());
        // The amounts are spread by a fixed formula, so each run gives the same data. The check at
        // the end repeats this formula, and the two must change together.
        cds.fieldByName("VALOR").setAsCurrency(Currency::fromRaw(std::int64_t((i * 7919) % 250000 + 1) * 100));
        cds.post();
    }
    Report r(QStringLiteral("rlHistoricos"));
    r.setPage(PageSetup::custom(210, 280).margins(10, 8, 8, 6));
    r.setFirstPageNumber(5);
    const double w = r.bandWidth();
    Band& ph = r.pageHeader(10);
    ph.text("lbEmpresa", {0, 0, 100, 4}, QStringLiteral("Serra Azul Comércio de Alimentos"));
    ph.pageNumber("lbFolha", {w - 40, 0, 40, 4}).caption(QStringLiteral("Folha: ")).right();
    Band& ch = r.columnHeader(6);
    ch.text("lbNum", {0, 0.5, 15, 4}, QStringLiteral("Doc"));
    ch.text("lbHist", {17, 0.5, 120, 4}, QStringLiteral("Histórico"));
    ch.text("lbValor", {w - 35, 0.5, 35, 4}, QStringLiteral("Valor")).right();
    ch.line("lnColunas", 0, 4.5, w, 4.5);
    Section& s = r.addSection("bdHistoricos", &cds, 5);
    s.detail().field("dbNum", {0, 0.5, 15, 4}, "NUM");
    s.detail().memo("dbHist", {17, 0.5, 120, 4}, "HIST");
    s.detail().field("dbValor", {w - 35, 0.5, 35, 4}, "VALOR", "###,###,##0.00").right();
    Band& pf = r.pageFooter(10);
    pf.line("lnRodape", 0, 0, w, 0);
    pf.text("lbSoma", {17, 2, 60, 4}, QStringLiteral("Soma da folha"));
    // The footer refers to the sum by name, and the sum itself is declared on the next line. Both
    // must be in place before prepare(). With perPage() it starts again on each graphic page.
    pf.sum("smPagina", {w - 35, 2, 35, 4}, "smPagina").right();
    r.sum("smPagina", s.detail(), "VALOR").perPage();
    const Document d = r.prepare();

    // Splitting on the newline together with the form feed keeps an empty last line out of each
    // page, which would upset the line counts below.
    const QStringList pages = toText(d).split(QStringLiteral("\n\f"));
    ASSERT_GE(d.pageCount(), 2);
    EXPECT_GT(pages.size(), d.pageCount() + 2);  // the rows grew past the paper
    // 272 mm at 4.23 mm a line gives 64 whole lines.
    const int paper = int((280 - 8) / (25.4 / 6));  // lines from the top margin to the paper's foot
    // These follow from the boxes: 17 mm is column 7 and 120 mm is 47 columns. The history ends
    // before column 54, so cutting at 55 takes in the whole amount with blanks that are trimmed
    // off.
    const int historyColumn = 7, historyWidth = 47, amountColumn = 55;
    QStringList numbers, footerSums;
    std::vector<QStringList> rows;  // per row: its history lines, then its amount
    // Declared outside the loop because the rows of one graphic page may fill several text pages
    // before its footer comes. For the same reason a history may go on under the header of the
    // next text page.
    Currency sinceFooter;
    for (int p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p);
        const QStringList lines = pages[p].split(u'\n');
        EXPECT_LE(lines.size(), paper);
        // Every page under its own page header and the column titles.
        ASSERT_GE(lines.size(), 3);
        EXPECT_TRUE(lines[0].startsWith("Serra Azul Comércio de Alimentos")) << lines[0].toStdString();
        // The number follows the text pages, not the graphic ones: the first is 005 and each page
        // added by the overflow takes the next number.
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Folha: %1").arg(5 + p, 3, 10, QChar(u'0')))) << lines[0].toStdString();
        EXPECT_TRUE(lines[2].startsWith("Doc    Histórico")) << lines[2].toStdString();
        int i = 3;
        // Skips to the rule under the column titles. The loop after it steps over that rule and
        // reads rows until the footer's rule or the end of the page.
        while (i < lines.size() && !lines[i].startsWith("-----"))
            ++i;
        for (++i; i < lines.size() && !lines[i].startsWith("-----"); ++i) {
            const QString& l = lines[i];
            static const QRegularExpression start("^(\\d+) ");
            // Only the first line of a row has a number at column 0. Continued history lines start
            // with blanks, so a number inside a history is not taken for a new row.
            if (const auto m = start.match(l); m.hasMatch()) {
                numbers << m.captured(1);
                rows.push_back({l.mid(amountColumn).trimmed()});
                sinceFooter += money(l.mid(amountColumn).trimmed());
            }
            // Guards rows.back() against a page that begins with a continued line before any row
            // was seen.
            ASSERT_FALSE(rows.empty()) << l.toStdString();
            // Inserted just before the last entry, so that the amount stays last: {amount} becomes
            // {first line, amount}, then {first line, second line, amount}.
            rows.back().insert(rows.back().size() - 1, l.mid(historyColumn, historyWidth).trimmed());
        }
        // The graphic page's footer ends its last text page, with the sum of its rows.
        if (i < lines.size()) {
            ASSERT_EQ(i + 2, lines.size());
            EXPECT_TRUE(lines[i + 1].contains("Soma da folha"));
            footerSums << lines[i + 1].mid(amountColumn).trimmed();
            // The printed sum is compared with the amounts read from the text itself, so a row
            // lost or moved across a footer shows up here.
            EXPECT_EQ(footerSums.back(), ptbr::formatNumber(sinceFooter, "###,###,##0.00"));
            sinceFooter = Currency();
        }
    }
    // Every row once, in order, whole.
    QStringList expected;
    for (int i = 1; i <= count; ++i)
        expected << QString::number(i);
    EXPECT_EQ(numbers, expected);
    ASSERT_EQ(rows.size(), std::size_t(count));
    for (int i = 0; i < count; ++i) {
        QStringList history = rows[i];
        // Takes the amount off the end, leaving only the lines of the history.
        const QString amount = history.takeLast();
        EXPECT_EQ(history.join(u' ').simplified(), histories[i]) << i;
        EXPECT_EQ(amount, ptbr::formatNumber(Currency::fromRaw(std::int64_t((i * 7919) % 250000 + 1) * 100),
                                             "###,###,##0.00")) << i;
    }
    QStringList graphicSums;
    for (const Page& page : d.pages)
        graphicSums << page.textsOf("smPagina");
    // One footer for each graphic page, in the same order and with the same sums, however many
    // text pages each one took.
    EXPECT_EQ(footerSums, graphicSums);
}

TEST(Output, PictureOfTheRegistersFirstPage)
{
    const Document d = sampleRegister();
    const QImage image = renderPage(d.pages[0], 110);
    // At 110 dots to the inch 210 mm is 909.4 pixels, and rounding up gives 910. The height of 280
    // mm gives 1213.
    EXPECT_EQ(image.width(), qCeil(210 / 25.4 * 110));
    EXPECT_EQ(image.height(), qCeil(280 / 25.4 * 110));
    // Dark pixels where the title is, none in the right margin.
    auto darkIn = [&](QRectF mm) {
        int dark = 0;
        const double s = 110 / 25.4;
        for (int y = int(mm.top() * s); y < int(mm.bottom() * s); ++y)
            for (int x = int(mm.left() * s); x < int(mm.right() * s); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    EXPECT_GT(darkIn(QRectF(70, 8, 70, 6)), 50);
    EXPECT_EQ(darkIn(QRectF(203, 0, 6, 280)), 0);
    // The picture goes to a fixed folder rather than a temporary one, so it can be looked at after
    // the run.
    const QString dir = QString(CTB_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    ASSERT_TRUE(image.save(dir + "/register_page1.png"));
}

namespace {

// "left:10.00mm;top:2.00mm;..." -> {"left": "10.00mm", ...}
QHash<QString, QString> css(const QString& style)
{
    QHash<QString, QString> out;
    for (const QString& rule : style.split(u';', Qt::SkipEmptyParts)) {
        // Splits at the first colon only, so a value that holds colons stays whole. If a property
        // is repeated, the last one counts.
        const qsizetype colon = rule.indexOf(u':');
        out.insert(rule.left(colon).trimmed(), rule.mid(colon + 1).trimmed());
    }
    return out;
}

// Checks the unit as well as the number: "12.50mm" gives 12.5, and another unit is recorded as a
// failure.
double millimetres(const QString& value)
{
    EXPECT_TRUE(value.endsWith("mm")) << value.toStdString();
    return value.chopped(2).toDouble();
}

// The reader fills this by position, so the order of the fields matters. The text is read only for
// div elements, and src has a value only where the element carries that attribute.
struct HtmlElement {
    QString name, cssClass, text, src;
    QHash<QString, QString> style;
};

// The page blocks of a written web page, each with the elements placed on it.
std::vector<std::vector<HtmlElement>> readHtmlPages(const QString& path)
{
    // Walks the page as XML, so the writer must produce well-formed markup. A div of class "p"
    // opens a page, and only its direct children are recorded, recognised by being one level
    // deeper.
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&f);
    std::vector<std::vector<HtmlElement>> pages;
    int depth = 0, pageDepth = -1;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            const auto a = xml.attributes();
            if (xml.name() == u"div" && a.value("class") == u"p") {
                pages.emplace_back();
                pageDepth = depth;
            } else if (pageDepth > 0 && depth == pageDepth + 1) {
                HtmlElement e{xml.name().toString(), a.value("class").toString(), {}, a.value("src").toString(),
                              css(a.value("style").toString())};
                if (e.name == u"div") {
                    e.text = xml.readElementText();  // up to its end tag
                    // readElementText() has already consumed the end tag, so the end branch below
                    // will not see it and the depth must be lowered here. Without this, later
                    // elements would seem nested too deep and be skipped.
                    --depth;
                }
                pages.back().push_back(e);
            }
        } else if (xml.isEndElement()) {
            // Compared before the decrement: the depth still equals that of the page block when
            // its own end tag arrives.
            if (depth-- == pageDepth)
                pageDepth = -1;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString() << " at line " << xml.lineNumber();
    return pages;
}

Document smallReport()
{
    sample::SmallReport s;
    Document d = s.report.prepare();
    EXPECT_EQ(d.pageCount(), 2);
    return d;
}

}  // namespace

TEST(Output, WebPageHoldsEveryTextOnItsPageAtItsPlace)
{
    Document d = smallReport();
    ASSERT_EQ(d.pageCount(), 2);
    // Markup in a text, and a picture.
    Item markup;
    markup.rect = QRectF(20, 270, 80, 5);
    markup.text = QStringLiteral("Juros & multa <2%> \"à vista\"");
    d.pages[1].items.push_back(markup);
    QImage logo(4, 3, QImage::Format_RGB32);
    logo.fill(Qt::white);
    // One red pixel on white, away from the corner, would reveal a picture that was flipped or
    // lost its colours.
    logo.setPixel(1, 2, qRgb(200, 0, 0));
    Item picture;
    picture.kind = Item::Kind::Image;
    picture.rect = QRectF(150, 270, 20, 15);
    picture.image = std::make_shared<const QImage>(logo);
    d.pages[1].items.push_back(picture);

    QTemporaryDir dir;
    const QString path = dir.filePath("lancamentos.html");
    ASSERT_TRUE(saveHtml(d, path));
    const auto pages = readHtmlPages(path);
    ASSERT_EQ(pages.size(), 2u);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        std::vector<const HtmlElement*> texts;
        int lines = 0, frames = 0, images = 0;
        for (const HtmlElement& e : pages[p]) {
            if (e.cssClass == "t")
                texts.push_back(&e);
            lines += e.cssClass == "l";
            frames += e.cssClass == "f";
            images += e.name == "img";
        }
        const auto expected = d.pages[p].texts();
        // ASSERT, because the loop below uses one index for both lists.
        ASSERT_EQ(texts.size(), expected.size()) << "page " << p + 1;
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const Item& it = *expected[i];
            const HtmlElement& e = *texts[i];
            SCOPED_TRACE(it.text.toStdString());
            EXPECT_EQ(e.text, it.text);
            EXPECT_NEAR(millimetres(e.style["left"]), it.rect.left(), 0.1);
            EXPECT_NEAR(millimetres(e.style["top"]), it.rect.top(), 0.1);
            EXPECT_NEAR(millimetres(e.style["width"]), it.rect.width(), 0.1);
            EXPECT_TRUE(e.style["font-family"].startsWith("'" + it.font.family + "'"));
            EXPECT_TRUE(e.style["font-family"].endsWith("sans-serif"));
            EXPECT_EQ(e.style["font-size"], QString::number(it.font.size) + "pt");
            // Comparing the two truth values checks both directions: a bold text must have the
            // rule and a plain one must not.
            EXPECT_EQ(e.style.value("font-weight") == "bold", it.font.bold);
            EXPECT_EQ(e.style.value("text-align") == "right", it.align == Align::Right);
        }
        auto count = [&](Item::Kind k) {
            return int(std::count_if(d.pages[p].items.begin(), d.pages[p].items.end(),
                                     [k](const Item& it) { return it.kind == k; }));
        };
        EXPECT_EQ(lines, count(Item::Kind::Line));
        EXPECT_EQ(frames, count(Item::Kind::Frame));
        EXPECT_EQ(images, count(Item::Kind::Image));
    }
    EXPECT_TRUE(std::any_of(pages[0].begin(), pages[0].end(), [](const HtmlElement& e) {
        return e.text == QStringLiteral("Ação de Cobrança - Lançamentos por Conta");
    }));
    // The picture was the last item added to the second page, so it must be the last element
    // there.
    const HtmlElement& img = pages[1].back();
    ASSERT_TRUE(img.src.startsWith("data:image/png;base64,"));
    // The prefix "data:image/png;base64," has 22 characters and the picture data follows it. PNG
    // loses nothing, so the pixel can be compared exactly.
    const QImage back = QImage::fromData(QByteArray::fromBase64(img.src.mid(22).toLatin1()), "PNG");
    ASSERT_EQ(back.size(), logo.size());
    EXPECT_EQ(back.pixel(1, 2), logo.pixel(1, 2));
    EXPECT_NEAR(millimetres(img.style["width"]), 20, 0.1);
}

namespace {

// unrtf's text with a form feed at each page break (its own text output marks
// a page break with a blank line only, as it does an empty paragraph).
QStringList rtfPages(const QString& path)
{
    // Makes a changed copy of unrtf's own text settings, in which a page break is written as a
    // form feed, and runs unrtf with that copy. The settings must be installed at this path.
    QFile conf(QStringLiteral("/usr/share/unrtf/text.conf"));
    EXPECT_TRUE(conf.open(QIODevice::ReadOnly));
    QString tags = QString::fromLatin1(conf.readAll());
    const qsizetype at = tags.indexOf("\npage_break\n");
    EXPECT_GE(at, 0);
    // The lines of an entry begin with a tab, so the next line that begins with anything else
    // opens the next entry. The search starts one past the found newline, or it would match
    // page_break itself.
    const qsizetype next = tags.indexOf(QRegularExpression("\n[^\t\n]"), at + 1);
    tags.replace(at, next - at, "\npage_break\n\t\f");
    QTemporaryDir dir;
    QFile mine(dir.filePath("text.conf"));
    EXPECT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write(tags.toLatin1());
    mine.close();

    QProcess p;
    p.start("unrtf", {"-P", dir.path() + "/", "--text", path});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // It writes the characters as the file's code page has them.
    const QString text = QString::fromLatin1(p.readAllStandardOutput());
    // Drops the heading that unrtf prints first: 17 dashes and a newline make the 18 characters to
    // skip.
    const QString body = text.mid(text.indexOf("-----------------\n") + 18);
    QStringList pages;
    for (const QString& page : body.split(u'\f')) {
        QStringList lines;
        for (const QString& line : page.split(u'\n'))
            if (!line.isEmpty() && !line.startsWith("###"))  // comments name the drawings
                lines << line;
        pages << lines.join(u'\n');
    }
    return pages;
}

}  // namespace

TEST(Output, RtfReadBackWithUnrtfHasTheTextsInOrderOnTwoPages)
{
    Document d = smallReport();
    ASSERT_EQ(d.pageCount(), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath("lancamentos.rtf");
    ASSERT_TRUE(saveRtf(d, path));
    const QStringList pages = rtfPages(path);
    ASSERT_EQ(pages.size(), 2);
    for (int p = 0; p < 2; ++p) {
        QStringList expected;
        for (const Item* it : d.pages[p].texts())
            expected << it->text;
        // Empty lines are already gone from the text read back, so each text must stand on a line
        // of its own, in the order of the page model.
        EXPECT_EQ(pages[p], expected.join(u'\n')) << "page " << p + 1;
    }
    EXPECT_TRUE(pages[0].contains(QStringLiteral("\nAção de Cobrança - Lançamentos por Conta\n")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("\nHistórico\n")));

    // Beyond ASCII: Windows-1252 where it has the character, Unicode otherwise;
    // the file itself is plain ASCII. A4 with 10 mm margins, in twips.
    Item euro;
    euro.rect = QRectF(10, 280, 50, 5);
    euro.text = QStringLiteral("€ 5, Łódź {x}");
    d.pages[1].items.push_back(euro);
    ASSERT_TRUE(saveRtf(d, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    // In Windows-1252 € is 80 and ó is F3, both in hexadecimal. Ł and ź are not there, so they are
    // written by their decimal Unicode numbers, 321 and 378, each with a "?" for readers without
    // Unicode. Braces are escaped because they delimit groups.
    EXPECT_TRUE(rtf.contains("\\'80 5, \\u321?\\'f3d\\u378? \\{x\\}")) << rtf.right(600).toStdString();
    // The cast matters: where char is signed, a byte from 0x80 up is negative and would pass the
    // comparison.
    EXPECT_TRUE(std::all_of(rtf.begin(), rtf.end(), [](char c) { return uchar(c) < 0x80; }));
    // There are 1440 twips to the inch: 210 mm is 11905.5, 297 mm is 16837.8 and 10 mm is 566.9,
    // each rounded to the nearest.
    EXPECT_TRUE(rtf.contains("\\paperw11906\\paperh16838\\margl567\\margr567\\margt567\\margb567"));
    EXPECT_TRUE(rtf.contains("\\fcharset0 Arial"));
    // Two pages have one break between them and none after the last.
    EXPECT_EQ(rtf.count("\\page\\par"), 1);
}

// Rich text holds whole half points: a size between two is written as the
// smaller, never rounded up past the frame the line was laid out to fill.
TEST(Output, RtfWritesEachSizeAsTheWholeHalfPointBelowIt)
{
    Document d = smallReport();
    d.pages.resize(1);
    d.pages[0].items.clear();
    // \fs counts half points: 5.25 points are 10.5 of them and give 10, and 9.75 points are 19.5
    // and give 19. Sizes such as 5.5 and 8 are exact and stay as they are.
    const struct {
        double pontos;
        const char* fs;
    } casos[] = {{5.25, "\\fs10 "}, {5.5, "\\fs11 "}, {6.75, "\\fs13 "}, {9.75, "\\fs19 "}, {8, "\\fs16 "}};
    for (const auto& c : casos) {
        Item it;
        it.rect = QRectF(10, 10 + 10 * d.pages[0].items.size(), 100, 5);
        // The text is its own size, so the check below can look for each \fs directly before the
        // text it belongs to.
        it.text = QString::number(c.pontos);
        it.font.size = c.pontos;
        d.pages[0].items.push_back(it);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("tamanhos.rtf");
    ASSERT_TRUE(saveRtf(d, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray rtf = f.readAll();
    for (const auto& c : casos)
        EXPECT_TRUE(rtf.contains(QByteArray(c.fs) + QByteArray::number(c.pontos))) << c.pontos;
}

// A line wider than its box prints whole on the page; its rich text frame takes
// its width, grown on the side its alignment leaves free, so a reader does not
// break it. One that fits keeps its box.
TEST(Output, RtfGivesALineWiderThanItsBoxAFrameThatHoldsIt)
{
    Document d = smallReport();
    d.pages.resize(1);
    d.pages[0].items.clear();
    const QString texto = QStringLiteral("Emissão: 16/12/2026 17:42:25");
    // The same text in three boxes that are too narrow, one for each alignment, and in one that is
    // wide enough.
    const struct {
        Align alinhamento;
        double esquerda, largura;  // the box, mm
    } casos[] = {{Align::Left, 10, 20}, {Align::Right, 100, 20}, {Align::Center, 150, 20}, {Align::Left, 10, 60}};
    for (const auto& c : casos) {
        Item it;
        it.rect = QRectF(c.esquerda, 10 + 10 * d.pages[0].items.size(), c.largura, 5);
        it.text = texto;
        it.align = c.alinhamento;
        d.pages[0].items.push_back(it);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath("larga.rtf");
    ASSERT_TRUE(saveRtf(d, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString rtf = QString::fromLatin1(f.readAll());
    const double largura = textWidthMm(texto, d.pages[0].items[0].font);
    // The cases rest on this: the text must be wider than the 20 mm boxes and narrower than the 60
    // mm one.
    ASSERT_GT(largura, 20);
    ASSERT_LT(largura, 60);
    static const QRegularExpression quadro(QStringLiteral(R"(\\posx(\d+)\\posy\d+\\absw(\d+))"));
    // 567 twips come back as 10.0 mm. One twip is under 0.02 mm, so the tolerance of 0.05 covers
    // the rounding.
    const auto mm = [](const QString& twips) { return twips.toDouble() * 25.4 / 1440; };
    int i = 0;
    for (auto m = quadro.globalMatch(rtf); m.hasNext(); ++i) {
        const auto x = m.next();
        // Frames are matched to cases by position, which relies on the writer keeping the order of
        // the items.
        const auto& c = casos[i];
        const double esquerda = mm(x.captured(1)), larguraQuadro = mm(x.captured(2));
        SCOPED_TRACE(i);
        EXPECT_GE(larguraQuadro, std::max(largura, c.largura) - 0.05);
        // Left-aligned: grows to the right; right-aligned: to the left; centred: both ways.
        const double fim = c.esquerda + c.largura, meio = c.esquerda + c.largura / 2;
        if (c.alinhamento == Align::Left)
            EXPECT_NEAR(esquerda, c.esquerda, 0.05);
        else if (c.alinhamento == Align::Right)
            EXPECT_NEAR(esquerda + larguraQuadro, fim, 0.05);
        else
            EXPECT_NEAR(esquerda + larguraQuadro / 2, meio, 0.05);
        if (c.largura > largura)
            EXPECT_NEAR(larguraQuadro, c.largura, 0.05);
    }
    // Without this count the test would pass even if the pattern found no frame at all.
    EXPECT_EQ(i, 4);
}

// Runs each writer against two failures: a folder that does not exist, and an existing file whose
// temporary copy cannot be created beside it.
TEST(Output, AFailedWriteLeavesNoFileAndKeepsTheOldOne)
{
    const Document d = smallReport();
    using Writer = std::function<bool(const Document&, const QString&)>;
    const std::vector<std::pair<const char*, Writer>> writers = {
        {"pdf", savePdf},
        {"html", saveHtml},
        {"rtf", saveRtf},
        {"txt", [](const Document& doc, const QString& p) { return saveText(doc, p); }},
    };
    QTemporaryDir dir;
    // The temporary copy takes the name plus a suffix: a name near the system's
    // limit fails as a read-only folder does, for root too.
    const QString longName = QString(250, u'r');
    for (const auto& [ext, write] : writers) {
        SCOPED_TRACE(ext);
        const QString missing = dir.filePath(QStringLiteral("nao/existe/rel.") + ext);
        EXPECT_FALSE(write(d, missing));
        EXPECT_FALSE(QFile::exists(missing));

        const QString old = dir.filePath(longName + u'.' + ext);
        QFile f(old);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior");
        f.close();
        EXPECT_FALSE(write(d, old));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "anterior");
        f.close();
        // Only the old file may remain, so a leftover temporary copy would be counted. The old
        // file is removed afterwards to keep the count right for the next writer.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "nothing left beside it";
        f.remove();
    }
}
