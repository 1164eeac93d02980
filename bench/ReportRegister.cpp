// A 10,000-row grouped register: time to the first page in the preview and to
// the whole PDF, against a floor that draws the same texts straight to a
// QPdfWriter with no engine. Run with QT_QPA_PLATFORM=offscreen.
// Floor: the same pages drawn to a QPdfWriter (same work); its first page is drawn alone (it does less).
#include "RegisterFloor.h"

#include "Output.h"
#include "Preview.h"
#include "Report.h"

#include <QApplication>
#include <benchmark/benchmark.h>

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

void BM_FloorFirstPage(benchmark::State& state)
{
    for (auto _ : state)
        drawStraight(1);
}

void BM_PreviewFirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        report::PreviewWindow w(prepare());
        w.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(w.shownImage().width());
    }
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
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorWholePdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholePdf)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
