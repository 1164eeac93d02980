// A grouped register (10,000 rows, or --rows=N): time to the first page in the
// preview and to the whole PDF, against a floor that draws the same texts
// straight to a QPdfWriter with no engine. Both sides read the same rows from
// the same memory table; the first-page floor draws page 1 alone, while the
// preview also builds its window and paints the page on screen.
// Run with QT_QPA_PLATFORM=offscreen.
//
// With --mode=M it does one thing and exits, for timing whole processes:
//   read        the rows only (what every mode pays first)
//   first-page  the preview until page 1 is painted, the rest laid out behind it
//   first-page-whole  the same with every page laid out before page 1 shows
//   floor-first-page  page 1 drawn straight
//   pdf         laid out and written as PDF
//   floor-pdf   every page drawn straight
// and prints to stderr the milliseconds after the rows were read.
#include "RegisterFloor.h"

#include "Output.h"
#include "Preview.h"
#include "Report.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>

using namespace ctb;

namespace {

using bench::data;
using bench::drawStraight;
using bench::pdfPath;

report::Document prepare()
{
    report::Report r(QStringLiteral("rlDiario"));
    sample::buildRegister(r, data(), 1);
    return r.prepare();
}

// Runs until the preview's page has been painted once.
class PaintedOnce : public QObject {
public:
    explicit PaintedOnce(QWidget& sheet) { sheet.installEventFilter(this); }
    void wait() { m_loop.exec(); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            QMetaObject::invokeMethod(&m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        return false;
    }

private:
    QEventLoop m_loop;
};

// Page 1 painted; `progressive` lays out the rest behind it.
void firstPage(bool progressive)
{
    report::Report r(QStringLiteral("rlDiario"));
    sample::buildRegister(r, data(), 1);
    auto w = progressive ? std::make_unique<report::PreviewWindow>(std::make_unique<report::Layout>(r))
                         : std::make_unique<report::PreviewWindow>(r.prepare());
    PaintedOnce painted(*w->findChild<QWidget*>(QStringLiteral("imPagina")));
    w->show();
    painted.wait();
}

void BM_FloorFirstPage(benchmark::State& state)
{
    for (auto _ : state)
        drawStraight(1);
}

void BM_PreviewFirstPage(benchmark::State& state)
{
    for (auto _ : state)
        firstPage(true);
}

void BM_PreviewFirstPageWholeLayout(benchmark::State& state)
{
    for (auto _ : state)
        firstPage(false);
}

void BM_Prepare(benchmark::State& state)
{
    int pages = 0;
    for (auto _ : state)
        pages = prepare().pageCount();
    state.counters["pages"] = pages;
}

void BM_FloorWholePdf(benchmark::State& state)
{
    for (auto _ : state)
        drawStraight(1 << 30);
}

void BM_WholePdf(benchmark::State& state)
{
    for (auto _ : state)
        report::savePdf(prepare(), pdfPath());
}

BENCHMARK(BM_FloorFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewFirstPageWholeLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorWholePdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePdf)->Unit(benchmark::kMillisecond);

int runMode(const QString& mode)
{
    data();
    QElapsedTimer clock;
    clock.start();
    if (mode == u"first-page")
        firstPage(true);
    else if (mode == u"first-page-whole")
        firstPage(false);
    else if (mode == u"floor-first-page")
        drawStraight(1);
    else if (mode == u"pdf")
        report::savePdf(prepare(), pdfPath());
    else if (mode == u"floor-pdf")
        drawStraight(1 << 30);
    else if (mode != u"read") {
        std::fprintf(stderr, "unknown mode %s\n", qPrintable(mode));
        return 2;
    }
    std::fprintf(stderr, "%s %d rows: %.1f ms after the rows were read\n", qPrintable(mode), bench::rows(),
                 clock.nsecsElapsed() / 1e6);
    if (mode.contains(u"pdf"))
        std::fprintf(stderr, "%lld bytes of PDF\n", QFileInfo(pdfPath()).size());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString mode;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) == 0)
            bench::rows() = std::atoi(argv[i] + 7);
        else if (std::strncmp(argv[i], "--mode=", 7) == 0)
            mode = QString::fromLatin1(argv[i] + 7);
    }
    if (!mode.isEmpty())
        return runMode(mode);
    benchmark::AddCustomContext("Floor", "the same pages drawn to a QPdfWriter (same work); its first page is "
                                         "drawn alone (it does less)");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
