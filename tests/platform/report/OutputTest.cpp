// Outputs drawn from the page model: PDF read back with pdftotext, printing to
// a PDF through the print dialog, the text for character printers, the picture.
#include "SampleRegister.h"

#include "Output.h"
#include "QtPrinters.h"
#include "Report.h"
#include "UiDriver.h"

#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ctb;
using namespace ctb::report;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(30000)) << program.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

Document sampleRegister(int rows = 200)
{
    db::ClientDataSet cds(QStringLiteral("cdsDiario"));
    sample::load(cds, sample::entries(rows, 7));
    Report r(QStringLiteral("rlDiario"));
    sample::buildRegister(r, cds, 7);
    return r.prepare();
}

void expectRegisterPdf(const QString& path, const Document& d)
{
    const QString text = run("pdftotext", {"-layout", path, "-"});
    EXPECT_EQ(text.count(u'\f'), d.pageCount());
    EXPECT_TRUE(text.contains("DIÁRIO GERAL CONTÁBIL"));
    EXPECT_TRUE(text.contains("Folha: 007"));
    EXPECT_TRUE(text.contains(QStringLiteral("Folha: %1").arg(6 + d.pageCount(), 3, 10, QChar(u'0'))));
    EXPECT_TRUE(text.contains(d.pages[1].textsOf("smTransporte").value(0)));
    EXPECT_TRUE(text.contains(d.pages.back().textsOf("smTotal").value(0)));
    EXPECT_TRUE(text.contains("Pagamento da nota fiscal 1199 ao fornecedor"));
}

class Printing : public test::UiTest {};

}  // namespace

TEST(Output, PdfReadBackWithPdftotextInTheLiberationFonts)
{
    const Document d = sampleRegister();
    QTemporaryDir dir;
    const QString path = dir.filePath("diario.pdf");
    ASSERT_TRUE(savePdf(d, path));
    expectRegisterPdf(path, d);
    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains("Title:           Diário Geral Contábil")) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("595(\\.\\d+)? x 79[34](\\.\\d+)? pts"))) << info.toStdString();  // 210 x 280 mm
    const QString fonts = run("pdffonts", {path});
    EXPECT_TRUE(fonts.contains("LiberationSans")) << fonts.toStdString();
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

    driver.expectPrint(false);
    EXPECT_FALSE(print(d, printer));
    EXPECT_FALSE(QFile::exists(path));

    driver.expectPrint(true);
    ASSERT_TRUE(print(d, printer));
    expectRegisterPdf(path, d);
    const QString info = run("pdfinfo", {path});
    EXPECT_TRUE(info.contains(QRegularExpression("595(\\.\\d+)? x 79[34](\\.\\d+)? pts"))) << info.toStdString();
}

TEST(Output, TextInFixedColumnsForCharacterPrinters)
{
    Report r(QStringLiteral("rlTexto"));
    r.setPage(PageSetup::a4().margins(10, 10, 10, 10));
    const double line = 25.4 / 6;
    Band& b = r.addSection("bdLinhas", nullptr, 30).detail();
    b.text("lbConta", {0, 0, 20, 4}, "Conta");
    b.text("lbValor", {50.8, 0, 25.4, 4}, "1.234,50").right();  // right edge 76.2 mm: column 30
    b.text("lbTitulo", {0, 2 * line, 50.8, 4}, "Título").center();
    b.line("lnRegua", 0, 3 * line, 50.8, 3 * line);
    b.text("lbSobre", {2.54, 3 * line, 10, 4}, "x");  // texts win over rules
    b.expression("exObs", {0, 4 * line, 20, 4}, [](Context&) {
         return db::Value("um dois três quatro cinco seis sete oito");
     }).wrap();
    Band& second = r.addSection("bdOutra", nullptr, 5).detail();
    second.text("lbSegunda", {5.08, 0, 30, 4}, "Segunda página");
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
    ASSERT_TRUE(saveText(r.prepare(), path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("Conta                 1.234,50\r\n\r\n       T\xEDtulo\r\n"));
    EXPECT_TRUE(bytes.contains("\r\n\f  Segunda p\xE1gina\r\n"));
    EXPECT_FALSE(bytes.contains("\xC3"));  // no UTF-8 left
}

TEST(Output, PictureOfTheRegistersFirstPage)
{
    const Document d = sampleRegister();
    const QImage image = renderPage(d.pages[0], 110);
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
    const QString dir = QStringLiteral(CTB_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    ASSERT_TRUE(image.save(dir + "/register_page1.png"));
}
