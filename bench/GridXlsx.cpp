// GridToExcelFile over a grid of 100,000 rows and eight columns, shown (on the
// offscreen platform) over a Query on an embedded database built here, against
// a floor: libxlsxwriter writing the same values, in the same formats, straight
// from the query walked with next(). Each run opens the query anew, so both read
// the rows from the database. Run with QT_QPA_PLATFORM=offscreen.
//
//   bench_grid_xlsx --peak=open|floor|grid
// builds the database, then in this process only reads every row (open), or
// runs one export; prints the peak resident set before and after (getrusage).
#include "Connection.h"
#include "DataSource.h"
#include "DbGrid.h"
#include "Form.h"
#include "Query.h"
#include "uExportaGrade.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <xlsxwriter.h>

using namespace ctb;

namespace {

constexpr int Rows = 100000;
const char* const Sql = "select ID, CONTA, DATA, HISTORICO, DEBITO, CREDITO, DOCUMENTO, LOTE from T order by ID";

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

db::Connection& database()
{
    static db::Connection conn([] {
        db::ConnectionParams p;
        p.database = folder().filePath("bench.fdb");
        return p;
    }());
    if (!conn.isOpen()) {
        conn.create();
        conn.execute("create table T (ID integer not null primary key, CONTA integer, DATA date, "
                     "HISTORICO varchar(60), DEBITO numeric(18,4), CREDITO numeric(18,4), DOCUMENTO varchar(10), "
                     "LOTE integer)");
        conn.shared().commit();
        conn.execute("execute block as declare i integer = 1; begin while (i <= 100000) do begin "
                     "insert into T values (:i, mod(:i, 500) + 1, dateadd(mod(:i, 365) day to date '2024-01-01'), "
                     "'Pagamento da nota fiscal ' || :i || ' ao fornecedor', mod(:i * 7919, 250000) * 0.01, "
                     "mod(:i * 104729, 90000) * 0.01, 'NF' || :i, mod(:i, 30)); i = i + 1; end end");
        conn.shared().commit();
    }
    return conn;
}

void formats(db::DataSet& ds)
{
    ds.fieldByName("CONTA").setDisplayFormat("0000000");
    ds.fieldByName("DATA").setDisplayFormat("dd/mm/yyyy");
    ds.fieldByName("DEBITO").setDisplayFormat("###,###,##0.00");
    ds.fieldByName("CREDITO").setDisplayFormat("###,###,##0.00");
}

QString outPath(const char* name) { return folder().filePath(QString::fromLatin1(name)); }

// The floor: the same cells straight from the query, no grid.
void floorExport(const QString& path)
{
    db::Query q(database(), "quFloor");
    q.setSql(Sql);
    q.open();
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(path.toLocal8Bit().constData(), &options);
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Planilha1");
    lxw_format* bold = workbook_add_format(book);
    format_set_bold(bold);
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    lxw_format* day = workbook_add_format(book);
    format_set_num_format(day, "dd/mm/yyyy");
    const char* titles[] = {"ID", "CONTA", "DATA", "HISTORICO", "DEBITO", "CREDITO", "DOCUMENTO", "LOTE"};
    for (int c = 0; c < 8; ++c) {
        worksheet_set_column_pixels(sheet, c, c, 80, nullptr);
        worksheet_write_string(sheet, 0, c, titles[c], bold);
    }
    db::Field* f[8];
    for (int c = 0; c < 8; ++c)
        f[c] = &q.field(c);
    const QDate epoch(1899, 12, 30);
    lxw_row_t row = 1;
    for (q.first(); !q.eof(); q.next(), ++row) {
        worksheet_write_number(sheet, row, 0, double(f[0]->asInteger()), nullptr);
        worksheet_write_string(sheet, row, 1, QStringLiteral("%1").arg(f[1]->asInteger(), 7, 10, QChar(u'0')).toUtf8().constData(),
                               nullptr);
        worksheet_write_number(sheet, row, 2, double(epoch.daysTo(f[2]->asDate())), day);
        worksheet_write_string(sheet, row, 3, f[3]->asString().toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, row, 4, f[4]->asScaled().toDouble(), money);
        worksheet_write_number(sheet, row, 5, f[5]->asScaled().toDouble(), money);
        worksheet_write_string(sheet, row, 6, f[6]->asString().toUtf8().constData(), nullptr);
        worksheet_write_number(sheet, row, 7, double(f[7]->asInteger()), nullptr);
    }
    if (workbook_close(book) != LXW_NO_ERROR || row != Rows + 1)
        std::abort();
}

// A window with the grid over the query, as the user has it.
struct GridWindow {
    db::Query query{database(), "quGrade"};
    db::DataSource source{&query};
    ui::Form* form = new ui::Form(QStringLiteral("fmGrade"));
    ui::DbGrid* grid = new ui::DbGrid(QStringLiteral("dbgdGrade"), form);

    GridWindow()
    {
        query.setSql(Sql);
        query.afterOpen = formats;
        (new QVBoxLayout(form))->addWidget(grid);
        grid->setDataSource(&source);
        for (const char* name : {"ID", "CONTA", "DATA", "HISTORICO", "DEBITO", "CREDITO", "DOCUMENTO", "LOTE"})
            grid->addColumn(QString::fromLatin1(name));
        form->resize(900, 500);
        form->Show();
    }
    ~GridWindow()
    {
        grid->setDataSource(nullptr);
        delete form;
    }
    // Open anew, with the screenful the grid reads.
    void reopen()
    {
        query.close();
        query.open();
        QApplication::processEvents();
    }
};

void BM_Floor(benchmark::State& state)
{
    database();
    for (auto _ : state)
        floorExport(outPath("floor.xlsx"));
    state.SetItemsProcessed(state.iterations() * Rows);
}

void BM_GridToExcelFile(benchmark::State& state)
{
    GridWindow w;
    for (auto _ : state) {
        w.reopen();
        ug::GridToExcelFile(*w.grid, outPath("grade.xlsx"));
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GridToExcelFile)->Unit(benchmark::kMillisecond);

long peakKb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

int peak(const char* mode)
{
    database();
    GridWindow w;
    const long before = peakKb();
    if (std::strcmp(mode, "open") == 0) {
        w.reopen();
        while (w.query.canFetchMore())
            w.query.fetchMore(1000);
    } else if (std::strcmp(mode, "floor") == 0) {
        floorExport(outPath("floor.xlsx"));
    } else if (std::strcmp(mode, "grid") == 0) {
        w.reopen();
        ug::GridToExcelFile(*w.grid, outPath("grade.xlsx"));
    } else {
        std::fprintf(stderr, "--peak=open|floor|grid\n");
        return 2;
    }
    const long after = peakKb();
    std::printf("%s: peak resident %.1f MB before, %.1f MB after (+%.1f MB)\n", mode, before / 1024.0, after / 1024.0,
                (after - before) / 1024.0);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--peak=", 7) == 0) {
            const int rc = peak(argv[i] + 7);
            database().close();
            return rc;
        }
    benchmark::AddCustomContext("Floor", "libxlsxwriter writing the same values and formats from the same query:"
                                         " the same work");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    database().close();
    return 0;
}
