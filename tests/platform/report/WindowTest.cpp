// The preview window and the generic list report, on real windows offscreen with
// the driver answering every dialog.
#include "SampleRegister.h"
#include "SampleReport.h"

#include "Controls.h"
#include "ListReport.h"
#include "Output.h"
#include "Preview.h"
#include "QtPrinters.h"
#include "UiDriver.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace ctb;
using namespace ctb::report;
using test::UiTest;

namespace {

// Real windows are run offscreen against a driver that is told beforehand which forms and dialogs
// will come. A form expectation carries a callback that runs while the window is up and clicks its
// buttons, so the dialogs those clicks raise are queued in click order before the preview opens.
// What the callback learns is kept in locals, and the checks after the call read them together
// with the files written. Some tests give the preview a finished document; others give it a
// report, which it lays out while already showing page one. The list report tests start from a
// window button or lay the report out directly.
class Preview : public UiTest {};
class ListReports : public UiTest {};

// Returned by value, so the pages stay usable after the dataset and the report that made them are
// gone.
Document sampleRegister()
{
    db::ClientDataSet cds(QStringLiteral("cdsDiario"));
    sample::load(cds, sample::entries(200, 7));
    Report r(QStringLiteral("rlDiario"));
    sample::buildRegister(r, cds, 1);
    return r.prepare();
}

// Sends a real press and release, so a click passes through the same enabled state and handlers as
// a user's. A disabled button does not react to it.
void click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton); }

}  // namespace

TEST_F(Preview, ModalNavigatesZoomsPrintsSavesAndSaysItClosed)
{
    const Document doc = sampleRegister();
    const int pages = doc.pageCount();
    QTemporaryDir dir;
    // Both outputs go to a temporary directory that must last until the files are read back, after
    // the preview has returned.
    const QString pdf = dir.filePath("impresso.pdf"), txt = dir.filePath("diario.txt");
    int closed = 0;
    driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& f) {
        auto& w = dynamic_cast<PreviewWindow&>(f);
        // The label counts from 1 while pageIndex() counts from 0: after one step forward the
        // index is 1 and the page is the second.
        EXPECT_EQ(w.lbPagina->text(), QStringLiteral("Página 1 de %1").arg(pages));
        EXPECT_FALSE(w.bbAnterior->isEnabled());
        click(w.bbProxima);
        EXPECT_EQ(w.pageIndex(), 1);
        click(w.bbUltima);
        // One arg() fills both places of %1, so with 12 pages the text wanted is "Página 12 de
        // 12".
        EXPECT_EQ(w.lbPagina->text(), QStringLiteral("Página %1 de %1").arg(pages));
        EXPECT_FALSE(w.bbProxima->isEnabled());
        click(w.bbPrimeira);
        EXPECT_EQ(w.pageIndex(), 0);

        w.cbZoom->setItemIndex(6);  // 200%
        EXPECT_DOUBLE_EQ(w.zoom(), 2.0);
        const QImage shown = w.shownImage();
        // An A4 page is 210 mm wide: 210 / 25.4 * 96 gives about 793.7 pixels at 96 per inch,
        // doubled to about 1587.4 at 200%. Dividing by the device pixel ratio makes the check hold
        // on dense screens too, and the 2 allows for rounding.
        EXPECT_NEAR(shown.width() / shown.devicePixelRatio(), 210 / 25.4 * 96 * 2, 2);
        w.cbZoom->setItemIndex(0);  // the whole page fits the window
        EXPECT_LE(w.shownImage().height() / w.shownImage().devicePixelRatio(), f.height());

        // The print dialog is only accepted, not filled in, so the destination has to be set on
        // the window's printer before the click.
        w.printer().setOutputFormat(QPrinter::PdfFormat);
        w.printer().setOutputFileName(pdf);
        click(w.bbImprimir);
        click(w.bbSalvar);
        // Printing and saving leave the preview open: the closing callback must not have run
        // before "Fechar".
        EXPECT_EQ(closed, 0);
        click(w.bbFechar);
    });
    // The order follows the clicks above: the print dialog first, then the save dialog.
    driver.expectPrint(true).expectSaveFile(txt);
    preview(doc, {true, false, QString(), [&] { ++closed; }});
    EXPECT_EQ(closed, 1);

    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    ASSERT_TRUE(p.waitForFinished());
    // pdftotext ends a page with a form feed, so counting them counts the pages that reached the
    // PDF.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).count(u'\f'), pages);
    QFile f(txt);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The text file is Windows-1252, where \xC1 is "Á". The literal is split before "BIL" because
    // B is a hexadecimal digit and would be taken into the escape.
    EXPECT_TRUE(f.readAll().contains("DI\xC1RIO GERAL CONT\xC1" "BIL"));
}

TEST_F(Preview, SaveWritesTheFormatOfTheExtensionChosen)
{
    sample::SmallReport report;
    QTemporaryDir dir;
    struct Case {
        QString name;
        QByteArray start;
    };
    // The first bytes tell the formats apart: an XML declaration for both web extensions, the RTF
    // header, and the ZIP signature that an xlsx file starts with.
    const std::vector<Case> cases = {{"lancamentos.html", "<?xml"}, {"lancamentos.htm", "<?xml"},
                                     {"lancamentos.rtf", "{\\rtf1"}, {"lancamentos.xlsx", "PK"}};
    // The directory does not exist, so opening the file for writing fails whatever the format.
    const QString failing = dir.filePath("nao/existe/lancamentos.rtf");
    driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& f) {
        auto& w = dynamic_cast<PreviewWindow&>(f);
        // One click more than there are cases: four saves that succeed and a fifth for the failing
        // path.
        for (std::size_t i = 0; i <= cases.size(); ++i)
            click(w.bbSalvar);
    });
    for (const Case& c : cases)
        driver.expectSaveFile(dir.filePath(c.name));
    driver.expectSaveFile(failing).expectError(QStringLiteral("Não foi possível gravar o arquivo"));
    preview(report.report.prepare());
    EXPECT_TRUE(driver.seen().back().shown.text.endsWith("/nao/existe/lancamentos.rtf."));

    // Entry 0 is the preview form itself, so entry 1 is the first save dialog.
    const ui::Shown& dialog = driver.seen().at(1).shown;
    EXPECT_EQ(dialog.kind, ui::DialogKind::SaveFile);
    // The filters offer no separate .htm entry, yet a name ending in .htm is still written as a
    // web page.
    EXPECT_EQ(dialog.buttons, QStringList({"Documento PDF (*.pdf)", "Página da Web (*.html)",
                                           "Formato RichText (*.rtf)", "Planilha Excel (*.xlsx)",
                                           "Texto (*.txt)"}));
    for (const Case& c : cases) {
        QFile f(dir.filePath(c.name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.name.toStdString();
        EXPECT_TRUE(f.read(16).startsWith(c.start)) << c.name.toStdString();
    }
}

TEST_F(Preview, ModelessStaysOnTopAndSaysItClosed)
{
    bool closed = false;
    // A modeless preview returns while its window is still open. The QPointer becomes null when
    // the window is destroyed, which is how the end of its life is seen.
    QPointer<PreviewWindow> w = preview(sampleRegister(), {false, true, "Diário", [&] { closed = true; }});
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->isModal());
    EXPECT_TRUE(w->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w->caption(), "Diário");
    w->Close();
    // The callback has run by the time Close() returns, while the window's destruction may come
    // later from the event loop, hence the wait below.
    EXPECT_TRUE(closed);
    EXPECT_TRUE(test::waitFor([&] { return w.isNull(); }));  // it freed itself
}

TEST_F(Preview, EscClosesItAsFecharDoes)
{
    // Modal: Esc ends the preview and says it closed, once, as "Fechar" does.
    int closed = 0;
    // Tells a callback that never ran from one that ran and closed the window.
    bool shown = false;
    driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& f) {
        auto& w = dynamic_cast<PreviewWindow&>(f);
        shown = true;
        // The key goes to a button inside the window, not to the window, so Esc has to work
        // wherever the focus is.
        QTest::keyClick(w.bbProxima, Qt::Key_Escape);
        // If Esc failed, the modal loop would go on; closing by the button lets the test end with
        // a failure instead of hanging.
        if (w.isVisible()) {
            ADD_FAILURE() << "Esc left the preview open";
            click(w.bbFechar);
        }
    });
    preview(sampleRegister(), {true, false, QString(), [&] { ++closed; }});
    EXPECT_TRUE(shown);
    EXPECT_EQ(closed, 1);

    // Modeless: it closes and frees itself.
    bool closedModeless = false;
    QPointer<PreviewWindow> w = preview(sampleRegister(), {false, true, "Diário", [&] { closedModeless = true; }});
    ASSERT_TRUE(w);
    // Sent to the zoom box this time, a control that could have kept the key for itself.
    QTest::keyClick(w->cbZoom, Qt::Key_Escape);
    EXPECT_TRUE(closedModeless);
    EXPECT_TRUE(test::waitFor([&] { return w.isNull(); }));
}

namespace {

// The register over enough rows that its layout outlasts the first paint.
struct LargeRegister {
    // Declared before the report so that it is built first and destroyed last: the report reads
    // its rows during the layout.
    db::ClientDataSet cds{QStringLiteral("cdsDiario")};
    Report report{QStringLiteral("rlDiario")};
    explicit LargeRegister(int rows = 10000)
    {
        sample::load(cds, sample::entries(rows, 40));
        sample::buildRegister(report, cds, 1);
    }
};

// Each item as an output reads it: object, text, place.
QStringList itemsOf(const Page& p)
{
    // Plain strings make two pages comparable in one check and a difference readable in the
    // failure. Numbers are written with six significant digits, so smaller differences in place do
    // not count.
    QStringList out;
    for (const Item& it : p.items)
        out << QStringLiteral("%1|%2|%3,%4,%5,%6")
                   .arg(it.name, it.text)
                   .arg(it.rect.x())
                   .arg(it.rect.y())
                   .arg(it.rect.width())
                   .arg(it.rect.height());
    return out;
}

// What the preview stood at when its page was first painted.
class FirstPaint : public QObject {
public:
    // A filter on the application sees an event before the widget does, so the state is taken
    // before page one is drawn. The object must exist before the preview opens.
    FirstPaint() { qApp->installEventFilter(this); }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    bool seen = false, finished = false;
    QString position;
    Document pages;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only the first paint of the page image counts; once seen is set, later paints leave the
        // snapshot alone.
        if (!seen && e->type() == QEvent::Paint && o->objectName() == u"imPagina")
            if (auto* w = dynamic_cast<PreviewWindow*>(static_cast<QWidget*>(o)->window())) {
                seen = true;
                finished = w->layoutFinished();
                position = w->lbPagina->text();
                // A copy of the pages laid out so far, which later layout does not add to.
                pages = w->laidOut();
            }
        // The event goes on to the widget, so watching does not change the painting.
        return false;
    }
};

}  // namespace

TEST_F(Preview, ShowsPageOneBeforeTheLayoutEndsWithThePagesOfAWholeLayout)
{
    LargeRegister reg;
    // Laid out in one go beforehand, as the reference for the pages the preview makes piece by
    // piece.
    const Document whole = reg.report.prepare();
    const int pages = whole.pageCount();
    ASSERT_GT(pages, 200);
    FirstPaint paint;
    driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& f) {
        auto& w = dynamic_cast<PreviewWindow&>(f);
        // A failed ASSERT leaves only this callback, not the test; the checks after preview()
        // still run.
        ASSERT_TRUE(test::waitFor([&] { return w.layoutFinished(); }, 60000));
        EXPECT_EQ(w.lbPagina->text(), QStringLiteral("Página 1 de %1").arg(pages));
        EXPECT_EQ(w.pageCount(), pages);
        click(w.bbUltima);
        EXPECT_EQ(w.pageIndex(), pages - 1);
        click(w.bbFechar);
    });
    preview(reg.report);
    ASSERT_TRUE(paint.seen);
    EXPECT_FALSE(paint.finished);
    ASSERT_GE(paint.pages.pageCount(), 1);
    // Fewer pages than the whole proves that the window was painted in mid-layout, and the label
    // must give that partial count.
    EXPECT_LT(paint.pages.pageCount(), pages);
    EXPECT_EQ(paint.position, QStringLiteral("Página 1 de %1 (preparando...)").arg(paint.pages.pageCount()));
    // The pages shown while the layout ran are final: sheet numbers, sums per
    // page and carried from the start as a whole layout prints them.
    for (int i = 0; i < paint.pages.pageCount(); ++i)
        EXPECT_EQ(itemsOf(paint.pages.pages[i]), itemsOf(whole.pages[i])) << "page " << i + 1;
    EXPECT_FALSE(reg.cds.controlsDisabled());
}

TEST_F(Preview, OutputsAndTheLastPageWaitForTheWholeLayout)
{
    LargeRegister reg;
    const Document whole = reg.report.prepare();
    QTemporaryDir dir;
    const QString txt = dir.filePath("diario.txt");
    QStringList last;
    driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& f) {
        auto& w = dynamic_cast<PreviewWindow&>(f);
        EXPECT_FALSE(w.layoutFinished());
        // The last page can be asked for before it is known; the click then has to finish the
        // layout first.
        EXPECT_TRUE(w.bbUltima->isEnabled());
        click(w.bbSalvar);
        // Saving completes the layout before the click returns, so the file cannot hold only the
        // pages ready at that moment.
        EXPECT_TRUE(w.layoutFinished());
        click(w.bbUltima);
        last = itemsOf(w.laidOut().pages.at(w.pageIndex()));
        click(w.bbFechar);
    });
    driver.expectSaveFile(txt);
    preview(reg.report);
    EXPECT_EQ(last, itemsOf(whole.pages.back()));
    ASSERT_TRUE(saveText(whole, dir.filePath("inteiro.txt")));
    QFile f(txt), g(dir.filePath("inteiro.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly) && g.open(QIODevice::ReadOnly));
    // Byte for byte the same as the text of the document laid out in one go.
    EXPECT_EQ(f.readAll(), g.readAll());
}

TEST_F(Preview, ClosedBeforeTheLayoutEndsLeavesTheDataAsAWholeLayoutWould)
{
    LargeRegister reg;
    driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& f) {
        auto& w = dynamic_cast<PreviewWindow&>(f);
        EXPECT_FALSE(w.layoutFinished());
        click(w.bbFechar);
    });
    preview(reg.report);
    EXPECT_FALSE(reg.cds.controlsDisabled());
    // The report runs again from its first row.
    EXPECT_EQ(reg.report.prepare().pageCount(), LargeRegister().report.prepare().pageCount());
}

TEST_F(Preview, AnErrorMetAfterPageOneReachesTheCallerOnceTheWindowCloses)
{
    LargeRegister reg;
    int row = 0;
    reg.report.sections().front()->detail().beforePrint = [&](BandPrint& bp) {
        // Row 9000 of 10000 lies far beyond page one, so the window is already up when asking for
        // an object the band lacks raises the error.
        if (++row == 9000)
            bp.object("naoExiste");
    };
    bool shown = false;
    driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& f) {
        auto& w = dynamic_cast<PreviewWindow&>(f);
        shown = true;
        EXPECT_FALSE(w.layoutFinished());
        click(w.bbUltima);  // lays out the rest, which fails
        // The failed move leaves the preview on page one, and the error does not come out of the
        // click: it is kept until preview() ends.
        EXPECT_EQ(w.pageIndex(), 0);
    });
    try {
        preview(reg.report);
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_TRUE(e.text().contains("naoExiste")) << e.text().toStdString();
    }
    EXPECT_TRUE(shown);
    EXPECT_FALSE(reg.cds.controlsDisabled());
}

namespace {

// A window in the manner of the registers: a grid's dataset and a report button.
class TfmCadastro : public ui::Form {
public:
    // Holds the dataset by reference, so the caller's dataset must live as long as the window uses
    // it.
    explicit TfmCadastro(db::DataSet& ds) : Form("fmCadastro"), quPesquisa(ds)
    {
        bbRelatorio = new ui::Button("bbRelatorio", "&Relatório", this);
        (new QVBoxLayout(this))->addWidget(bbRelatorio);
        // A new report is built on each click, so a change to column2 between two clicks takes
        // effect on the second.
        bbRelatorio->OnClick = [this] {
            ListReport r;
            r.dataSet = &quPesquisa;
            r.title = "Cadastro de Fatos Contábeis";
            r.subtitle = "Serra Azul Comércio de Alimentos";
            r.area = "Contabilidade";
            r.heading = "DLPA";
            r.screenCode = "Pcb01";
            r.addColumn("Sequência", "DLPASEQUENCIA", 100);
            r.addColumn("Cód. Fato", column2, 100);
            r.addColumn("Descrição", "DLPADESCFATO");
            r.footer = "Totalizador: 3 fatos";
            r.preview();
        };
    }
    db::DataSet& quPesquisa;
    ui::Button* bbRelatorio;
    QString column2 = "DLPACODHISTFATO";
};

}  // namespace

TEST_F(ListReports, PreviewedFromAWindowButton)
{
    db::ClientDataSet cds("quPesquisa");
    cds.addField("DLPASEQUENCIA", db::FieldType::Integer);
    cds.addField("DLPACODHISTFATO", db::FieldType::String, 10);
    cds.addField("DLPADESCFATO", db::FieldType::String, 80);
    cds.createDataSet();
    // The first tuple is spelled out to fix the element type; the braces after it take the same
    // type.
    for (auto [seq, cod, desc] : {std::tuple{1, "F01", "Lucro líquido do exercício"},
                                  {2, "F02", "Reversão de reservas"}, {3, "F03", "Dividendos propostos"}}) {
        cds.append();
        cds.fieldByName("DLPASEQUENCIA").setValue(seq);
        cds.fieldByName("DLPACODHISTFATO").setValue(cod);
        cds.fieldByName("DLPADESCFATO").setValue(desc);
        cds.post();
    }
    auto* fm = new TfmCadastro(cds);
    fm->Show();

    Document shown;
    // The document is copied out because the checks run after the preview has ended.
    driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& f) { shown = dynamic_cast<PreviewWindow&>(f).document(); });
    click(fm->bbRelatorio);
    ASSERT_EQ(shown.pageCount(), 1);
    const Page& p = shown.pages[0];
    EXPECT_EQ(p.textsOf("lbTitulo"), QStringList{"Cadastro de Fatos Contábeis"});
    EXPECT_EQ(p.textsOf("lbSubtitulo"), QStringList{"Serra Azul Comércio de Alimentos"});
    EXPECT_EQ(p.textsOf("lbArea"), QStringList{"Contabilidade"});
    EXPECT_EQ(p.textsOf("lbCabecalho"), QStringList{"DLPA"});
    EXPECT_EQ(p.textsOf("lbTela"), QStringList{"Pcb01"});
    EXPECT_EQ(p.textsOf("lbPagina"), QStringList{"Página: 001"});
    EXPECT_EQ(p.textsOf("dbColuna1"), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(p.textsOf("dbColuna3"), (QStringList{"Lucro líquido do exercício", "Reversão de reservas", "Dividendos propostos"}));
    EXPECT_EQ(p.textsOf("lbRodape"), QStringList{"Totalizador: 3 fatos"});
    // Widths in screen pixels: 100 is 26.46 mm; numbers align right.
    EXPECT_NEAR(p.find("lbColuna1")->rect.width(), 26.458, 0.001);
    EXPECT_EQ(p.find("dbColuna1")->align, Align::Right);
    // In millimetres: 10 to the first column's left edge, its 26.458 of width and a gap of 2 put
    // the second column at 38.458.
    EXPECT_NEAR(p.find("lbColuna2")->rect.left(), 10 + 26.458 + 2, 0.001);

    // A column naming a field the dataset lacks: the error names it, the window goes on.
    fm->column2 = "DLPAFATO";
    driver.expectError("DLPAFATO");
    click(fm->bbRelatorio);
    EXPECT_TRUE(fm->isVisible());
}

TEST_F(ListReports, WithoutDatasetPrintsTheHeadings)
{
    ListReport r;
    r.title = "Rotinas Contábeis";
    r.area = "Contabilidade";
    r.screenCode = "Pcb51";
    // The issue time is passed in, so the printed "Emissão" line does not depend on the clock.
    const Document d = r.prepare(QDateTime(QDate(2024, 3, 31), QTime(17, 5)));
    ASSERT_EQ(d.pageCount(), 1);
    EXPECT_EQ(d.pages[0].textsOf("lbTitulo"), QStringList{"Rotinas Contábeis"});
    EXPECT_EQ(d.pages[0].textsOf("lbEmissao"), QStringList{"Emissão: 31/03/2024 17:05"});
}
