// The report as a spreadsheet, read back from the .xlsx file.
#include "SampleReport.h"

#include "Output.h"
#include "PtBr.h"
#include "QtPrinters.h"
#include "ReadOnlyFolder.h"
#include "XlsxSheet.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ctb;
using namespace ctb::report;
using test::XlsxCell;
using test::XlsxSheet;

namespace {

QString serialOf(const QDate& d) { return QString::number(QDate(1899, 12, 30).daysTo(d)); }

// The number a cell holds. A sheet's numbers are binary: an amount is exact
// when the cell holds the double nearest to it, as typing it into the sheet gives.
double numberIn(const XlsxCell* c)
{
    EXPECT_TRUE(c && c->number);
    bool ok = false;
    const double v = c ? c->value.toDouble(&ok) : 0;
    EXPECT_TRUE(ok);
    return v;
}

int columnOf(const XlsxSheet& sheet, int row, const QString& text)
{
    for (const auto& [column, cell] : sheet.rows.at(row))
        if (cell.value == text)
            return column;
    return -1;
}

// Cells of numbers shown after a caption ("Página: " 1).
int captioned(const XlsxSheet& sheet, const QString& caption, const QString& value)
{
    int n = 0;
    for (const auto& [r, cells] : sheet.rows)
        for (const auto& [c, cell] : cells)
            n += cell.number && cell.value == value && cell.numberFormat.startsWith(u'"' + caption + u'"');
    return n;
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(Spreadsheet, TheReportAsOneListOfRowsWithNumbersAndDates)
{
    sample::SmallReport small;
    const Document d = small.report.prepare();
    ASSERT_EQ(d.pageCount(), 2);
    QTemporaryDir dir;
    const QString path = dir.filePath("lancamentos.xlsx");
    ASSERT_TRUE(saveSpreadsheet(d, path));
    const XlsxSheet sheet = XlsxSheet::read(path);

    // The headers of the first page once, on top: page header, title, column header.
    ASSERT_EQ(sheet.rowsWith("Serra Azul Comércio de Alimentos Ltda"), std::vector<int>{0});
    EXPECT_EQ(captioned(sheet, "Página: ", "1"), 1);
    EXPECT_EQ(captioned(sheet, "Página: ", "2"), 0);
    EXPECT_EQ(sheet.rowsWith("Ação de Cobrança - Lançamentos por Conta"), std::vector<int>{1});
    ASSERT_EQ(sheet.rowsWith("Histórico"), std::vector<int>{2});
    EXPECT_TRUE(sheet.cell(2, 0)->bold);
    const int account = columnOf(sheet, 2, "Conta"), date = columnOf(sheet, 2, "Data"),
              history = columnOf(sheet, 2, "Histórico"), amount = columnOf(sheet, 2, "Valor");
    EXPECT_EQ((std::vector<int>{account, date, history}), (std::vector<int>{0, 1, 2}));
    EXPECT_GT(amount, history);

    // A row per printed line: 3 heading rows, per account its header, rows and
    // total, then the two summary lines.
    const auto entries = sample::entries(70, 3);
    EXPECT_EQ(sheet.rows.size(), 3u + 3 + 70 + 3 + 2);
    QStringList printed;  // the amounts as the page model shows them ("1.234,56")
    for (const Page& p : d.pages)
        printed << p.textsOf("dbValor");
    ASSERT_EQ(printed.size(), 70);

    std::size_t next = 0;
    Currency groupSum, total;
    int totals = 0;
    for (const auto& [row, cells] : sheet.rows) {
        if (row <= 2)
            continue;
        const QString label = sheet.text(row, history);
        if (label.startsWith("Pagamento da nota fiscal")) {
            ASSERT_LT(next, entries.size());
            const sample::Entry& e = entries[next];
            EXPECT_EQ(label, e.history);
            EXPECT_EQ(sheet.text(row, account), e.account);
            const XlsxCell* dc = sheet.cell(row, date);
            ASSERT_TRUE(dc && dc->number) << row;
            EXPECT_EQ(dc->value, serialOf(e.date));
            EXPECT_EQ(dc->numberFormat, "dd/mm/yyyy");
            const XlsxCell* vc = sheet.cell(row, amount);
            EXPECT_EQ(numberIn(vc), e.value.toDouble()) << row;
            EXPECT_EQ(numberIn(vc), ptbr::parseNumber(printed[int(next)])->toDouble()) << printed[int(next)].toStdString();
            EXPECT_EQ(vc->numberFormat, "#,##0.00");
            groupSum += e.value;
            total += e.value;
            ++next;
        } else if (label == "Total da conta") {
            // The group's sum in the amount column, as a number.
            const XlsxCell* sc = sheet.cell(row, amount);
            EXPECT_EQ(numberIn(sc), groupSum.toDouble()) << row;
            EXPECT_TRUE(sc->bold);
            EXPECT_EQ(sheet.text(row + 1, account).startsWith("Conta: "), ++totals < 3) << row;
            groupSum = Currency();
        } else if (label == "Total geral") {
            EXPECT_EQ(numberIn(sheet.cell(row, amount)), total.toDouble());
        }
    }
    EXPECT_EQ(next, entries.size());
    EXPECT_EQ(totals, 3);
    EXPECT_EQ(sheet.rowsWith("Conta: 1.1.001").size(), 1u);
    EXPECT_EQ(captioned(sheet, "Lançamentos: ", "70"), 1);  // the count, a number
    EXPECT_GT(sheet.widths.at(history), sheet.widths.at(date));
}

TEST(Spreadsheet, PageFootersAndRepeatedHeadersAreLeftOut)
{
    db::ClientDataSet cds(QStringLiteral("cdsDiario"));
    sample::load(cds, sample::entries(200, 7));
    Report r(QStringLiteral("rlDiario"));
    sample::buildRegister(r, cds, 7);
    const Document d = r.prepare();
    ASSERT_GE(d.pageCount(), 4);
    QTemporaryDir dir;
    const QString path = dir.filePath("diario.xlsx");
    ASSERT_TRUE(saveSpreadsheet(d, path));
    const XlsxSheet sheet = XlsxSheet::read(path);

    int titles = 0, details = 0;
    for (const auto& [row, cells] : sheet.rows)
        for (const auto& [column, cell] : cells) {
            titles += cell.value.contains("DIÁRIO GERAL CONTÁBIL");
            details += cell.value.startsWith("Pagamento da nota fiscal");
            EXPECT_FALSE(cell.value == "Soma da folha" || cell.value == "A transportar") << row;
        }
    EXPECT_EQ(titles, 1);
    EXPECT_EQ(details, 200);
    EXPECT_EQ(sheet.rowsWith("Histórico").size(), 1u);
    EXPECT_EQ(captioned(sheet, "Folha: ", "7"), 1);
    EXPECT_EQ(captioned(sheet, "Folha: ", "8"), 0);
    EXPECT_EQ(sheet.rowsWith("Conta: 1.1.007").size(), 1u);
    // Dates as the register prints them, two-digit years.
    const int row = sheet.rowsWith(sample::entries(200, 7)[0].history).at(0);
    EXPECT_EQ(sheet.cell(row, 0)->numberFormat, "dd/mm/yy");
}

TEST(Spreadsheet, AFailedWriteLeavesTheOldFileAndNothingElse)
{
    sample::SmallReport small;
    const Document d = small.report.prepare();
    QTemporaryDir dir;
    const QString path = dir.filePath("lancamentos.xlsx");
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old file");
    old.close();
    {
        test::ReadOnlyFolder readOnly(dir.path());
        if (!readOnly.holds())
            GTEST_SKIP() << "NOTICE: this file system lets this user write into any folder";
        EXPECT_FALSE(saveSpreadsheet(d, path));
    }
    EXPECT_EQ(bytesOf(path), "old file");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"lancamentos.xlsx"});
    EXPECT_FALSE(saveSpreadsheet(d, dir.filePath("nao/existe/lancamentos.xlsx")));

    // Once it can be written, it replaces the old file.
    ASSERT_TRUE(saveSpreadsheet(d, path));
    EXPECT_TRUE(bytesOf(path).startsWith("PK"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"lancamentos.xlsx"});
}

TEST(Spreadsheet, TextsThatStartInOneColumnKeepACellEach)
{
    // Two texts of a line start within a millimetre of each other (a name and a
    // title centred across the page): the second takes the next column its line
    // leaves free, or, when the line has none before its next text, a cell added
    // beside the first; the other columns stay in line on every row.
    Report r(QStringLiteral("rlColunas"));
    Band& t = r.title(15);
    t.text("lbEmpresa", {0, 0, 60, 4}, QStringLiteral("Serra Azul Comércio de Alimentos Ltda"));
    t.text("lbTitulo", {0.5, 0, 120, 4}, QStringLiteral("DIÁRIO GERAL")).bold();
    t.text("lbConta", {60, 0, 40, 4}, QStringLiteral("Conta: 1.1.001"));
    t.text("lbFolha", {150, 0, 40, 4}, QStringLiteral("Folha"));
    t.text("lbArea", {0, 5, 40, 4}, QStringLiteral("Contabilidade"));
    t.text("lbSubtitulo", {0, 5, 190, 4}, QStringLiteral("Lançamentos por conta")).center();
    t.text("lbEmissao", {150, 5, 40, 4}, QStringLiteral("02/04/2024"));
    t.text("lbData", {0, 10, 20, 4}, QStringLiteral("Data"));
    t.text("lbHistorico", {60, 10, 80, 4}, QStringLiteral("Histórico"));
    t.text("lbValor", {150, 10, 40, 4}, QStringLiteral("Valor"));
    const Document d = r.prepare();
    QTemporaryDir dir;
    const QString path = dir.filePath("colunas.xlsx");
    ASSERT_TRUE(saveSpreadsheet(d, path));
    const XlsxSheet sheet = XlsxSheet::read(path);

    const std::vector<QStringList> esperado = {
        {"Serra Azul Comércio de Alimentos Ltda", "DIÁRIO GERAL", "Conta: 1.1.001", "Folha"},
        {"Contabilidade", "", "Lançamentos por conta", "02/04/2024"},
        {"Data", "", "Histórico", "Valor"},
    };
    ASSERT_EQ(sheet.rows.size(), esperado.size());
    for (std::size_t row = 0; row < esperado.size(); ++row) {
        QStringList linha;
        for (int column = 0; column < 4; ++column)
            linha << sheet.text(int(row), column);
        EXPECT_EQ(linha, esperado[row]) << row;
        EXPECT_EQ(sheet.rows.at(int(row)).size(), std::size_t(esperado[row].size() - esperado[row].count(""))) << row;
    }
    EXPECT_TRUE(sheet.cell(0, 1)->bold);
    EXPECT_FALSE(sheet.cell(0, 0)->bold);
    EXPECT_GT(sheet.widths.at(1), 0);
}

TEST(Spreadsheet, AnAmountPrintedAsTextIsTheNumberItShows)
{
    // Whatever printed it, an amount the page shows is a number in the format it
    // shows; codes, texts with an amount inside and the lines of a wrapped text stay text.
    db::ClientDataSet cds(QStringLiteral("cdsValores"));
    cds.addField(QStringLiteral("VALOR"), db::FieldType::Numeric, 0, 2);
    cds.addField(QStringLiteral("HISTORICO"), db::FieldType::String, 100);
    cds.createDataSet();
    cds.append();
    cds.fieldByName(QStringLiteral("VALOR")).setValue(*Scaled::parse("-1234.56"));
    cds.fieldByName(QStringLiteral("HISTORICO")).setValue(QStringLiteral("PAGO 10,00"));
    cds.post();

    const struct {
        const char* texto;  // a text object's text; nullptr: the case's own object
        bool numero;
        double valor;
        const char* formato;
    } casos[] = {
        {"1.234,56", true, 1234.56, "#,##0.00"},
        {"-0,50", true, -0.5, "#,##0.00"},
        {"  1.234.567,891", true, 1234567.891, "#,##0.000"},
        {"1234,5", true, 1234.5, "0.0"},
        {nullptr, true, 1234.56, "#,##0.00"},  // a field printed unsigned by its callback
        {"000101", false, 0, "General"},
        {"1.234", false, 0, "General"},
        {"1.23,45", false, 0, "General"},
        {"34.567.891/0001-84", false, 0, "General"},
        {"Total R$ 10,00", false, 0, "General"},
        {"10,00 C", false, 0, "General"},
    };
    Report r(QStringLiteral("rlValores"));
    Section& s = r.addSection(QStringLiteral("bdValores"), &cds, 0);
    Band& b = s.detail();
    double y = 0;
    for (const auto& c : casos) {
        const QString nome = QStringLiteral("obj%1").arg(int(y / 5));
        if (c.texto)
            b.text(nome, {0, y, 60, 4}, QString::fromUtf8(c.texto));
        else
            b.field(nome, {0, y, 60, 4}, QStringLiteral("VALOR"), QStringLiteral("###,###,##0.00"))
                .right()
                .onPrint([](ObjectPrint& o) { o.setText(o.text().remove(u'-')); });
        y += 5;
    }
    // A narrow memo: its second line reads "10,00".
    b.memo("meHistorico", {0, y, 11, 4}, QStringLiteral("HISTORICO"));
    const Document d = r.prepare();
    ASSERT_EQ(d.pages.at(0).textsOf("meHistorico"), QStringList({"PAGO", "10,00"}));
    QTemporaryDir dir;
    const QString path = dir.filePath("valores.xlsx");
    ASSERT_TRUE(saveSpreadsheet(d, path));
    const XlsxSheet sheet = XlsxSheet::read(path);

    int linha = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto ? c.texto : "unsigned field");
        const XlsxCell* cell = sheet.cell(linha++, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->number, c.numero);
        EXPECT_EQ(cell->numberFormat, c.formato);
        if (c.numero)
            EXPECT_EQ(numberIn(cell), c.valor);
        else
            EXPECT_EQ(cell->value, QString::fromUtf8(c.texto));
    }
    for (const char* parte : {"PAGO", "10,00"}) {
        const XlsxCell* cell = sheet.cell(linha++, 0);
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->number) << parte;
        EXPECT_EQ(cell->value, parte);
    }
}
