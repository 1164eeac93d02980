// GridToExcelFile over a grid on screen of 10,000 entries, one screenful read:
// the file read back with unzip, the grid and its dataset watched for moves.
#include "BaseFixture.h"
#include "DataSource.h"
#include "DbGrid.h"
#include "Guard.h"
#include "ProgressWindow.h"
#include "Query.h"
#include "ReadOnlyFolder.h"
#include "XlsxSheet.h"
#include "uExportaGrade.h"
#include "uJanela.h"

#include <QDir>
#include <QHeaderView>
#include <QTest>
#include <QVBoxLayout>

using namespace ctb;
using test::XlsxSheet;

namespace {

// The insert in SetUp has the same 10000 written in its SQL; change both together.
constexpr int Rows = 10000;

// What the rows inserted below hold, entry i from 0.
QString accountCode(int i) { return QStringLiteral("%1").arg(i % 50 + 1, 7, 10, QChar(u'0')); }
// The raw value counts ten-thousandths, so hundredths are multiplied by 100. Entry 1 gives 7919 +
// 1 = 7920 hundredths, that is 79.20, as the SQL in SetUp computes it.
double debit(int i) { return Currency::fromRaw(std::int64_t((i * 7919) % 250000 + 1) * 100).toDouble(); }
// The dates run from 1 to 28 March and start again, so they do not follow the order of the rows.
QDate date(int i) { return QDate(2024, 3, 1).addDays(i % 28); }

// Counts the events of one kind an object receives.
class EventCounter : public QObject {
public:
    // Counting starts here. Qt drops the filter when the counter is destroyed, so the watched
    // object may live longer than its counter.
    EventCounter(QObject* watched, QEvent::Type type) : m_type(type) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        count += e->type() == m_type;
        // False lets the event go on to the watched object, which behaves as if no one were
        // counting.
        return false;
    }

private:
    QEvent::Type m_type;
};

// The grid reads the query through the data source, with six columns in the order of the select.
// The tests then change what the grid shows, export it and compare the file with the values the
// helpers above compute from the entry's number.
class ExportaGradeTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        if (IsSkipped())
            return;
        // One block on the server saves 10,000 round trips. Its formulas must stay equal to
        // accountCode, debit and date: entry 1 is sequence 100002, account 2, debit 79.20, 2 March
        // and document D1. Sequences start at 100001 so the query can tell these rows from those
        // already in the table.
        dm->Database1.execute(
            "execute block as declare i integer = 0; begin while (i < 10000) do begin "
            "insert into ACBM19LC (LCSEQUENCIA, PACODIGO, PCCODIGO, LCVALORDEBITO, LCDOCUMENTO, LCHISTORICO, "
            "LCDATALANCAMENTO) values (:i + 100001, 1, mod(:i, 50) + 1, mod(:i * 7919, 250000) * 0.01 + 0.01, "
            "'D' || :i, 'Lançamento ' || :i, dateadd(mod(:i, 28) day to date '2024-03-01')); i = i + 1; end end");
        query = std::make_unique<db::Query>(dm->Database1, QStringLiteral("quExporta"));
        // The order by sequence puts entry i on row i + 1 of the file, below the titles; the
        // checks rely on it.
        query->setSql("select LCSEQUENCIA, PCCODIGO, LCDATALANCAMENTO, LCHISTORICO, LCVALORDEBITO, LCDOCUMENTO "
                      "from ACBM19LC where PACODIGO = 1 and LCSEQUENCIA > 100000 order by LCSEQUENCIA");
        source = std::make_unique<db::DataSource>(query.get());
        form = new ui::Form(QStringLiteral("fmExporta"));
        grid = new ui::DbGrid(QStringLiteral("dbgdExporta"), form);
        (new QVBoxLayout(form))->addWidget(grid);
        grid->setDataSource(source.get());
        grid->addColumn("LCSEQUENCIA").setTitle("Seq.");
        grid->addColumn("PCCODIGO").setTitle("Conta");
        grid->addColumn("LCDATALANCAMENTO").setTitle("Data");
        grid->addColumn("LCHISTORICO").setTitle("Histórico");
        grid->addColumn("LCVALORDEBITO").setTitle("Débito");
        grid->addColumn("LCDOCUMENTO").setTitle("Documento");
        query->open();
        // This format is why the tests expect the account as seven-digit text, such as "0000007",
        // and not as a number.
        query->fieldByName("PCCODIGO").setDisplayFormat("0000000");
        query->fieldByName("LCVALORDEBITO").setDisplayFormat("###,###,##0.00");
        form->setClientSize(700, 400);
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        // The condition is never true, so the wait lasts its full time while events are handled.
        test::waitFor([] { return false; }, 200);  // the view reads what it shows
    }
    void TearDown() override
    {
        // Users go before what they use: the form with its grid, the source, the query, and last
        // the connection in the base. After a skip these pointers are null and the deletes do
        // nothing.
        delete form;
        source.reset();
        query.reset();
        BaseTest::TearDown();
    }

    std::unique_ptr<db::Query> query;
    std::unique_ptr<db::DataSource> source;
    // A plain pointer deleted in TearDown; the grid is the form's child and goes with it.
    ui::Form* form = nullptr;
    ui::DbGrid* grid = nullptr;
};

}  // namespace

TEST_F(ExportaGradeTest, EveryRowOfTheVisibleColumnsAsShownAndTheGridStaysPut)
{
    grid->column(5).setVisible(false);            // "Documento"
    // Moving a section changes the place on screen and not the column's index, so grid->column(4)
    // is still "Débito".
    grid->horizontalHeader()->moveSection(4, 1);  // "Débito" dragged to second
    // So few rows read shows that the export has to get the rest by itself, which is what makes
    // the checks on movement worth having.
    const int fetched = query->fetchedCount();
    ASSERT_LT(fetched, 100);  // a screenful
    // From the first record this leads to record 4, which is row 3 of the grid, counted from 0.
    // The counters are attached afterwards so that this move is not counted.
    query->moveBy(3);
    const int gridRows = grid->model()->rowCount();
    int scrolls = 0, gridChanges = 0;
    query->afterScroll = [&](db::DataSet&) { ++scrolls; };
    const QAbstractItemModel* model = grid->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, grid, [&] { ++gridChanges; });
    QObject::connect(model, &QAbstractItemModel::modelReset, grid, [&] { ++gridChanges; });
    QObject::connect(model, &QAbstractItemModel::dataChanged, grid, [&] { ++gridChanges; });
    // The window is watched before the export starts, as by the end it is hidden again and its
    // state alone would not show that it had appeared.
    EventCounter shown(&ug::SplashForm(), QEvent::Show);

    const QString path = dir.filePath("grade.xlsx");
    ug::GridToExcelFile(*grid, path);

    // The grid and its dataset did not move; the progress window came and went.
    EXPECT_EQ(query->recNo(), 4);
    EXPECT_EQ(grid->currentRow(), 3);
    EXPECT_EQ(grid->model()->rowCount(), gridRows);
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(gridChanges, 0);
    EXPECT_EQ(shown.count, 1);
    EXPECT_FALSE(ug::SplashForm().isVisible());

    const XlsxSheet sheet = XlsxSheet::read(path);
    ASSERT_EQ(sheet.rows.size(), std::size_t(Rows + 1));
    const QStringList titles{"Seq.", "Débito", "Conta", "Data", "Histórico"};
    // Grid column behind each file column: file column 1 is "Débito", grid column 4. "Documento"
    // is hidden and has no place here.
    const int columnOf[] = {0, 4, 1, 2, 3};
    ASSERT_EQ(sheet.rows.at(0).size(), std::size_t(titles.size()));
    for (int k = 0; k < titles.size(); ++k) {
        EXPECT_EQ(sheet.text(0, k), titles[k]);
        EXPECT_TRUE(sheet.cell(0, k)->bold);
        // Widths as shown: the file counts 7 pixels a character.
        EXPECT_NEAR(sheet.widths.at(k) * 7, grid->column(columnOf[k]).shownWidth(), 1) << k;
    }
    for (int i = 0; i < Rows; ++i) {
        const int row = i + 1;
        ASSERT_EQ(sheet.rows.at(row).size(), 5u) << row;
        EXPECT_EQ(sheet.text(row, 0), QString::number(100001 + i));
        const test::XlsxCell* amount = sheet.cell(row, 1);
        ASSERT_TRUE(amount->number) << row;
        // Exact equality holds because debit also goes through Currency before it becomes a
        // double.
        EXPECT_EQ(amount->value.toDouble(), debit(i)) << row;
        EXPECT_EQ(amount->numberFormat, "#,##0.00");
        const test::XlsxCell* code = sheet.cell(row, 2);
        EXPECT_FALSE(code->number) << row;  // the code as the grid shows it
        EXPECT_EQ(code->value, accountCode(i)) << row;
        const test::XlsxCell* day = sheet.cell(row, 3);
        ASSERT_TRUE(day->number) << row;
        // A spreadsheet date is the number of days since 30 December 1899; 1 March 2024 is 45352.
        EXPECT_EQ(day->value, QString::number(QDate(1899, 12, 30).daysTo(date(i)))) << row;
        EXPECT_EQ(day->numberFormat, "dd/mm/yyyy");
        EXPECT_EQ(sheet.text(row, 4), QStringLiteral("Lançamento %1").arg(i)) << row;
    }
}

TEST_F(ExportaGradeTest, TheRowsTheDatasetsFilterLetsThroughInItsOrder)
{
    // Accounts are i % 50 + 1, so account 7 belongs to entries 6, 56, 106 and so on: 200 rows, and
    // 201 with the titles.
    query->setFilter("PCCODIGO = 7");
    query->setFiltered(true);
    const QString path = dir.filePath("filtrada.xlsx");
    ug::GridToExcelFile(*grid, path);

    const XlsxSheet sheet = XlsxSheet::read(path);
    ASSERT_EQ(sheet.rows.size(), std::size_t(Rows / 50 + 1));
    for (int n = 0; n < Rows / 50; ++n) {
        const int i = 6 + 50 * n;
        EXPECT_EQ(sheet.text(n + 1, 0), QString::number(100001 + i));
        EXPECT_EQ(sheet.text(n + 1, 1), "0000007");
    }
    // No column is hidden or moved in this test, so "Documento" is the sixth, and the first entry
    // let through is D6.
    EXPECT_EQ(sheet.text(0, 5), "Documento");
    EXPECT_EQ(sheet.text(1, 5), "D6");
}

TEST_F(ExportaGradeTest, AFileThatCannotBeWrittenIsLeftAsItWasAndTheErrorIsShown)
{
    const QString folder = dir.filePath("saida");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/grade.xlsx";
    // A file with known content stands at the path first, so that a replaced or emptied one would
    // be noticed.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old file");
    old.close();
    {
        test::ReadOnlyFolder readOnly(folder);
        // Some users and file systems ignore a folder's permissions; there the export would
        // succeed and the test would prove nothing.
        if (!readOnly.holds())
            GTEST_SKIP() << "NOTICE: this file system lets this user write into any folder";
        // The expectation is set before the call because the message comes up while guard is still
        // running.
        driver.expectError(QStringLiteral("Não foi possível gravar o arquivo %1.\nSem permissão para gravar na pasta %2.")
                               .arg(path, folder));
        EXPECT_FALSE(ui::guard([&] { ug::GridToExcelFile(*grid, path); }));
    }
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "old file");
    // Hidden files are listed too, so a temporary file left behind would be found.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"grade.xlsx"});
    EXPECT_FALSE(ug::SplashForm().isVisible());
}
