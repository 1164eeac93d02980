// The data-aware grid over the journal entries of the sample database: the
// cursor both ways, refused posts, keyboard editing, column events, pick lists,
// fetching on demand, multi-select, columns and layouts, and a screenshot.
#include "TestDirs.h"
#include "DbGrid.h"

#include "Abort.h"
#include "Controls.h"
#include "DataSet.h"
#include "DbWindowFixture.h"
#include "GridTextFit.h"
#include "QtPrinters.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QSettings>
#include <QTemporaryDir>

using namespace ctb;
using namespace ctb::ui;
using ctb::db::DataSetState;
using ctb::db::DataSource;
using ctb::db::Field;
using ctb::test::waitFor;

namespace {

const char* const entrySql =
    "select Lanc.*, Conta.PCDESCRICAO, Conta.PCSALDO, Part.PCDESCRICAO as LCCONTRAPARTIDADESCRICAO "
    "from ACBM19LC Lanc "
    "left join ACBC15PC Conta on Conta.PCCODIGO = Lanc.PCCODIGO and Conta.PACODIGO = :pEmpresaAtiva "
    "left join ACBC15PC Part on Part.PCCODIGO = Lanc.LCCONTRAPARTIDA and Part.PACODIGO = :pEmpresaAtiva "
    "where Lanc.PACODIGO = :pEmpresaAtiva order by Lanc.LCSEQUENCIA";

const db::UpdateSql entryUpdates{
    "update ACBM19LC set PCCODIGO = :PCCODIGO, LCCONTRAPARTIDA = :LCCONTRAPARTIDA, LCVALORDEBITO = :LCVALORDEBITO, "
    "LCVALORCREDITO = :LCVALORCREDITO, LCHISTORICO = :LCHISTORICO, LCDATALANCAMENTO = :LCDATALANCAMENTO, "
    "LCID = :LCID where LCSEQUENCIA = :OLD_LCSEQUENCIA",
    "insert into ACBM19LC (LCSEQUENCIA, PACODIGO, PCCODIGO, LCCONTRAPARTIDA, LCVALORDEBITO, LCVALORCREDITO, "
    "LCHISTORICO, LCDATALANCAMENTO, LCDATAINCLUSAO, LCID) values (:LCSEQUENCIA, :PACODIGO, :PCCODIGO, "
    ":LCCONTRAPARTIDA, :LCVALORDEBITO, :LCVALORCREDITO, :LCHISTORICO, :LCDATALANCAMENTO, :LCDATAINCLUSAO, :LCID)",
    "delete from ACBM19LC where LCSEQUENCIA = :OLD_LCSEQUENCIA",
    {},
};

// Column indexes of the entry grid below.
enum { cConta, cDescricao, cContra, cContraDescricao, cData, cDebito, cCredito, cHistorico, cId };

class DbGridTest : public DbWindowTest {
protected:
    void SetUp() override
    {
        DbWindowTest::SetUp();
        quCtbLanc = query("quCtbLanc", entrySql);
        quCtbLanc->setParam("pEmpresaAtiva", 1);
        quCtbLanc->setUpdateSql(entryUpdates);
        quCtbLanc->setGeneratorField("LCSEQUENCIA", "GEN_LCSEQUENCIA", db::GeneratorApply::OnNewRecord);
        quCtbLanc->onNewRecord = [](db::DataSet& ds) {
            ds.fieldByName("PACODIGO").setValue(1);
            ds.fieldByName("LCDATAINCLUSAO").setValue(QDate(2024, 3, 31));
            ds.fieldByName("LCID").setValue("N");
        };
        dsLancamento.setDataSet(quCtbLanc.get());
        grid = add(new DbGrid(QStringLiteral("dbgdCtbLancamento")));
    }
    void TearDown() override
    {
        DbWindowTest::TearDown();
        dsLancamento.setDataSet(nullptr);
    }

    // The columns of the entry window, and the field rules the grid relies on.
    void entryColumns()
    {
        auto button = [](GridColumn& c) { c.setButtonStyle(GridColumn::ButtonStyle::Ellipsis); };
        button(grid->addColumn("PCCODIGO"));
        grid->addColumn("PCDESCRICAO").setReadOnly(true);
        button(grid->addColumn("LCCONTRAPARTIDA"));
        grid->addColumn("LCCONTRAPARTIDADESCRICAO").setReadOnly(true);
        grid->addColumn("LCDATALANCAMENTO").setTitle("Data");
        grid->addColumn("LCVALORDEBITO");
        grid->addColumn("LCVALORCREDITO");
        grid->addColumn("LCHISTORICO").setWidth(300);
        grid->addColumn("LCID").setPickList({"Normal", "Encerramento"});
        grid->column(cConta).setTitle("Conta (Cr/Db)");
        grid->column(cDescricao).setTitle(QString::fromUtf8("Descrição"));
        grid->column(cContraDescricao).setTitle(QString::fromUtf8("Descrição"));
        for (auto [column, width] : {std::pair{cConta, 90}, {cDescricao, 173}, {cContraDescricao, 148}, {cData, 68}})
            grid->column(column).setWidth(width);
    }
    void openEntries()
    {
        quCtbLanc->open();
        for (const char* name : {"LCVALORDEBITO", "LCVALORCREDITO"})
            quCtbLanc->fieldByName(name).setDisplayFormat("###,###,##0.00");
        quCtbLanc->fieldByName("LCDATALANCAMENTO").setDisplayFormat("dd/mm/yy");
        quCtbLanc->fieldByName("LCID").onGetText = [](Field& f, QString& text, bool) {
            text = f.asString() == "E" ? QStringLiteral("Encerramento") : QStringLiteral("Normal");
        };
        for (const char* name : {"PCDESCRICAO", "LCCONTRAPARTIDADESCRICAO", "PCSALDO"})
            quCtbLanc->fieldByName(name).setReadOnly(true);
    }
    QString cell(int row, int column) const { return grid->model()->index(row, column).data().toString(); }
    QLineEdit* editor() const { return grid->findChild<QLineEdit*>(QStringLiteral("gridEditor")); }
    QWidget* focused() const { return QApplication::focusWidget() ? QApplication::focusWidget() : grid; }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(focused(), Qt::Key(k), m); }
    // Each key to whatever has focus, as the first one opens the cell editor.
    void type(const QString& text)
    {
        for (QChar c : text)
            QTest::keyClick(focused(), c.toLatin1());
    }
    int rowsOf(const QString& where)
    {
        return int(scalar("select count(*) from ACBM19LC where " + where).asInt());
    }

    std::unique_ptr<db::Query> quCtbLanc;
    DataSource dsLancamento;
    DbGrid* grid = nullptr;
};

}  // namespace

TEST_F(DbGridTest, TheCurrentRowIsTheCursorBothWays)
{
    entryColumns();
    grid->setDataSource(&dsLancamento);
    openEntries();
    form->setClientSize(900, 500);
    show();
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(cell(0, cConta), "6");
    EXPECT_EQ(cell(0, cDescricao), "Banco do Brasil S.A. - C/C 12.345-6");
    EXPECT_EQ(cell(0, cDebito), "50.000,00");
    EXPECT_EQ(cell(0, cData), "01/03/24");
    EXPECT_EQ(cell(0, cId), "Normal");
    EXPECT_EQ(grid->model()->headerData(cConta, Qt::Horizontal).toString(), "Conta (Cr/Db)");
    EXPECT_EQ(grid->model()->headerData(cContra, Qt::Horizontal).toString(), "LCCONTRAPARTIDA");  // the field's label

    quCtbLanc->setRecNo(4);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    const QRect r = grid->visualRect(grid->model()->index(6, cHistorico));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(quCtbLanc->recNo(), 7);
    EXPECT_EQ(grid->selectedIndex(), cHistorico);
    key(Qt::Key_Up);
    EXPECT_EQ(quCtbLanc->recNo(), 6);
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    EXPECT_EQ(quCtbLanc->recNo(), 8);
    EXPECT_EQ(grid->currentIndex(), grid->model()->index(7, cHistorico));
}

TEST_F(DbGridTest, ARefusedPostShowsItsMessageAndKeepsTheGridOnTheRow)
{
    entryColumns();
    grid->setDataSource(&dsLancamento);
    openEntries();
    show();
    struct Case {
        const char* name;
        bool silent;
    };
    for (const Case& c : {Case{"a rule's message", false}, Case{"a silent abort after its own message", true}}) {
        SCOPED_TRACE(c.name);
        form->activateWindow();  // a message box was over it
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        quCtbLanc->beforePost = [&](db::DataSet& ds) {
            if (ds.fieldByName("LCVALORDEBITO").asCurrency() > Currency(100000)) {
                if (c.silent)
                    throw ctb::Abort();
                throw db::DataSetError(QString::fromUtf8("Valor acima do limite do lançamento."));
            }
        };
        quCtbLanc->setRecNo(3);
        grid->setSelectedIndex(cDebito);
        grid->setFocus();
        type("999999");
        key(Qt::Key_Return);  // the cell is written, the row is still being edited
        EXPECT_EQ(grid->selectedIndex(), cCredito);
        EXPECT_EQ(quCtbLanc->fieldByName("LCVALORDEBITO").asCurrency(), Currency(999999));
        if (!c.silent)
            driver.expectError(QString::fromUtf8("Valor acima do limite"));
        key(Qt::Key_Down);
        driver.verify();
        EXPECT_EQ(quCtbLanc->recNo(), 3);
        EXPECT_EQ(grid->currentIndex().row(), 2);
        EXPECT_EQ(quCtbLanc->state(), DataSetState::Edit);
        EXPECT_EQ(cell(2, cDebito), "999.999,00");
        key(Qt::Key_Escape);  // cancels the row
        EXPECT_EQ(quCtbLanc->state(), DataSetState::Browse);
        EXPECT_EQ(cell(2, cDebito), "12.000,00");
        key(Qt::Key_Down);
        EXPECT_EQ(quCtbLanc->recNo(), 4);
    }
}

TEST_F(DbGridTest, CtrlDeleteAsksBeforeDeletingAndAReadOnlyGridIgnoresIt)
{
    entryColumns();
    grid->setDataSource(&dsLancamento);
    openEntries();
    show();
    const int rows = quCtbLanc->recordCount();
    quCtbLanc->setRecNo(3);
    grid->setFocus();
    driver.expectQuestion("Deseja excluir o registro corrente ?", "Não");
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(quCtbLanc->recordCount(), rows);

    // From the cell editor too: "Não" keeps what was typed, "Sim" deletes the row with it.
    grid->setSelectedIndex(cHistorico);
    type("x");
    ASSERT_NE(editor(), nullptr);
    driver.expectQuestion("Deseja excluir o registro corrente ?", "Não");
    key(Qt::Key_Delete, Qt::ControlModifier);
    ASSERT_NE(editor(), nullptr);
    EXPECT_TRUE(editor()->text().endsWith("x"));
    driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim");
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(quCtbLanc->recordCount(), rows - 1);
    EXPECT_EQ(quCtbLanc->state(), DataSetState::Browse);
    EXPECT_EQ(scalar("select count(*) from ACBM19LC where LCSEQUENCIA = 3").asInt(), 0);

    grid->setReadOnly(true);
    key(Qt::Key_Delete, Qt::ControlModifier);  // nothing asked, nothing deleted
    EXPECT_EQ(quCtbLanc->recordCount(), rows - 1);
}

TEST_F(DbGridTest, EnterWalksTheEditableColumnsAndAppendsAtTheEnd)
{
    entryColumns();
    grid->column(cContraDescricao).setVisible(false);
    grid->setDataSource(&dsLancamento);
    openEntries();
    form->setClientSize(900, 500);
    show();
    const int rows = quCtbLanc->recordCount();
    quCtbLanc->last();
    grid->setSelectedIndex(cConta);
    grid->setFocus();
    std::vector<int> walked;
    grid->OnColEnter = [&] { walked.push_back(grid->selectedIndex()); };
    for (int i = 0; i < 6; ++i)
        key(Qt::Key_Return);
    // The read-only description and the hidden column are skipped.
    EXPECT_EQ(walked, (std::vector<int>{cContra, cData, cDebito, cCredito, cHistorico, cId}));
    EXPECT_EQ(quCtbLanc->state(), DataSetState::Browse);  // nothing typed, nothing to post

    // At the last column of the last row Enter appends and goes to the first column.
    key(Qt::Key_Return);
    EXPECT_EQ(quCtbLanc->state(), DataSetState::Insert);
    EXPECT_EQ(grid->currentRow(), rows);
    EXPECT_EQ(grid->selectedIndex(), cConta);
    EXPECT_EQ(grid->model()->rowCount(), rows + 1);
    const std::pair<int, const char*> typed[] = {
        {cConta, "5"}, {cContra, "30"}, {cData, "15/03/2024"}, {cDebito, "1234,5"}, {cCredito, "0"},
        {cHistorico, "Aporte de capital"}};
    for (const auto& [column, text] : typed) {
        EXPECT_EQ(grid->selectedIndex(), column);
        type(QString::fromUtf8(text));
        key(Qt::Key_Return);
    }
    EXPECT_EQ(cell(rows, cDescricao), "");  // joined columns are not looked up by the grid
    EXPECT_EQ(cell(rows, cDebito), "1.234,50");
    EXPECT_EQ(quCtbLanc->state(), DataSetState::Insert);
    // Down on the last row leaves it (posting it) for a new one.
    key(Qt::Key_Down);
    EXPECT_EQ(quCtbLanc->state(), DataSetState::Insert);
    EXPECT_EQ(grid->currentRow(), rows + 1);
    conn->shared().commitRetaining();
    EXPECT_EQ(rowsOf("PCCODIGO = 5 and LCCONTRAPARTIDA = 30 and LCVALORDEBITO = 1234.5 and LCDATALANCAMENTO = "
                     "'2024-03-15' and LCHISTORICO = 'Aporte de capital'"),
              1);
    // An untouched new row is not followed by another; Esc drops it.
    key(Qt::Key_Down);
    EXPECT_EQ(grid->model()->rowCount(), rows + 2);
    key(Qt::Key_Escape);
    EXPECT_EQ(quCtbLanc->state(), DataSetState::Browse);
    EXPECT_EQ(grid->model()->rowCount(), rows + 1);
    EXPECT_EQ(grid->currentRow(), rows);
}

// Tab and Shift+Tab walk the editable cells of a grid that takes typing, across
// to the next or prior row at the row's ends; Ctrl+Tab and Ctrl+Shift+Tab leave
// it for the window's next or prior control, and so do Tab past the last cell of
// the last row and Shift+Tab before the first cell of the first. No row is added
// and nothing is written by walking; what was typed in a cell is kept. A grid
// without rows, or that takes no typing, lets Tab go at once, as any control does.
TEST_F(DbGridTest, TabWalksTheCellsOfAnEditableGridAndCtrlTabLeavesIt)
{
    entryColumns();
    grid->column(cContraDescricao).setVisible(false);
    grid->setDataSource(&dsLancamento);
    auto* edAntes = add(new Edit(QStringLiteral("edAntes")));
    auto* edDepois = add(new Edit(QStringLiteral("edDepois")));
    QWidget::setTabOrder(edAntes, grid);
    QWidget::setTabOrder(grid, edDepois);
    openEntries();
    form->setClientSize(900, 500);
    show();
    const int rows = quCtbLanc->recordCount();
    const int last = rows - 1;

    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
    const struct Caso {
        int row, column;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int rowAfter, columnAfter;
        const char* focus;  // the grid, or the edit before or after it
    } casos[] = {
        {0, cConta, Qt::Key_Tab, none, 0, cContra, "dbgdCtbLancamento"},
        {0, cContra, Qt::Key_Tab, none, 0, cData, "dbgdCtbLancamento"},  // past the read-only description
        {0, cHistorico, Qt::Key_Tab, none, 0, cId, "dbgdCtbLancamento"},
        {0, cId, Qt::Key_Tab, none, 1, cConta, "dbgdCtbLancamento"},
        {1, cConta, Qt::Key_Backtab, shift, 0, cId, "dbgdCtbLancamento"},
        {1, cData, Qt::Key_Backtab, shift, 1, cContra, "dbgdCtbLancamento"},
        {0, cConta, Qt::Key_Backtab, shift, 0, cConta, "edAntes"},
        {last, cId, Qt::Key_Tab, none, last, cId, "edDepois"},
        {2, cData, Qt::Key_Tab, ctrl, 2, cData, "edDepois"},
        {2, cData, Qt::Key_Backtab, ctrl | shift, 2, cData, "edAntes"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString() + " at " + std::to_string(c.row) + ","
                     + std::to_string(c.column));
        quCtbLanc->setRecNo(c.row + 1);
        grid->setSelectedIndex(c.column);
        grid->setFocus();
        QTest::keyClick(grid, c.key, c.mods);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focus);
        EXPECT_EQ(grid->currentRow(), c.rowAfter);
        EXPECT_EQ(grid->selectedIndex(), c.columnAfter);
        EXPECT_EQ(quCtbLanc->state(), DataSetState::Browse);
        EXPECT_EQ(quCtbLanc->recordCount(), rows);
    }

    // In the cell's editor: Tab writes what was typed and moves on; leaving the
    // row posts it; Ctrl+Tab from the editor keeps its text too.
    quCtbLanc->setRecNo(2);
    grid->setSelectedIndex(cHistorico);
    grid->setFocus();
    type("Tabulado");
    ASSERT_TRUE(grid->editorVisible());
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->selectedIndex(), cId);
    EXPECT_EQ(quCtbLanc->fieldByName("LCHISTORICO").asString(), "Tabulado");
    EXPECT_EQ(quCtbLanc->state(), DataSetState::Edit);
    key(Qt::Key_Tab);
    EXPECT_EQ(grid->currentRow(), 2);
    EXPECT_EQ(quCtbLanc->state(), DataSetState::Browse);
    conn->shared().commitRetaining();
    EXPECT_EQ(rowsOf("LCHISTORICO = 'Tabulado'"), 1);
    grid->setSelectedIndex(cHistorico);
    type("Saindo");
    key(Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), edDepois);
    EXPECT_EQ(quCtbLanc->fieldByName("LCHISTORICO").asString(), "Saindo");
    quCtbLanc->cancel();

    // Without a row there is no cell: Tab and Shift+Tab pass on.
    quCtbLanc->setFilter("LCSEQUENCIA = -1");
    quCtbLanc->setFiltered(true);
    ASSERT_EQ(grid->currentRow(), -1);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edDepois);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), edAntes);
    quCtbLanc->setFiltered(false);

    // Taking no typing, the grid passes Tab on.
    grid->setReadOnly(true);
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edDepois);
}

TEST_F(DbGridTest, ColumnEventsRedirectAndMoveOnAndTheEditorCaretIsSet)
{
    entryColumns();
    grid->column(cContra).setVisible(false);
    grid->column(cContraDescricao).setVisible(false);
    grid->setDataSource(&dsLancamento);
    openEntries();
    show();
    // The entry window's typing aids, written as its handlers would.
    grid->OnColExit = [&] {
        auto& ds = *quCtbLanc;
        if (grid->selectedIndex() == cConta && !ds.fieldByName("LCDATALANCAMENTO").isNull())
            grid->setSelectedIndex(cDebito);
        else if (grid->selectedIndex() == cData && ds.fieldByName("PCSALDO").asString() == "C")
            grid->setSelectedIndex(cCredito);
    };
    grid->OnColEnter = [&] {
        if (grid->selectedIndex() == cCredito && quCtbLanc->fieldByName("LCVALORDEBITO").asCurrency() > Currency())
            grid->moveToNextColumn();
        if (grid->selectedIndex() == cHistorico) {
            grid->showEditor();
            const int semicolon = int(grid->editorText().indexOf(u';'));
            if (semicolon >= 0)
                grid->setEditorSelection(semicolon, 1);
        }
    };
    grid->setFocus();
    // Account column with a date filled: straight to the debit.
    quCtbLanc->first();
    grid->setSelectedIndex(cConta);
    key(Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), cDebito);
    // A debit above zero: the credit column moves on at once, to the history.
    key(Qt::Key_Return);
    EXPECT_EQ(grid->selectedIndex(), cHistorico);
    EXPECT_TRUE(grid->editorVisible());

    // Leaving the date of a credit-natured account (30, capital) goes to the credit.
    quCtbLanc->setRecNo(2);
    EXPECT_FALSE(grid->editorVisible());
    grid->setSelectedIndex(cData);
    key(Qt::Key_Right);
    EXPECT_EQ(grid->selectedIndex(), cCredito);

    // The history column selects the ";" of a standard text.
    quCtbLanc->edit();
    quCtbLanc->fieldByName("LCHISTORICO").setValue("Venda conf. NF ; a prazo");
    grid->setSelectedIndex(cHistorico);
    ASSERT_TRUE(grid->editorVisible());
    EXPECT_EQ(grid->editorSelectedText(), ";");
    type("123");
    EXPECT_EQ(grid->editorText(), "Venda conf. NF 123 a prazo");
    // F2 puts the caret at the end; Esc drops what was typed, then the edit.
    key(Qt::Key_Escape);
    EXPECT_FALSE(grid->editorVisible());
    key(Qt::Key_F2);
    ASSERT_TRUE(grid->editorVisible());
    EXPECT_EQ(grid->editorText(), "Venda conf. NF ; a prazo");
    EXPECT_EQ(grid->editorCursorPosition(), grid->editorText().size());
    EXPECT_EQ(grid->editorSelectedText(), "");
    type("!");
    key(Qt::Key_Return);
    EXPECT_EQ(quCtbLanc->fieldByName("LCHISTORICO").asString(), "Venda conf. NF ; a prazo!");
}

TEST_F(DbGridTest, APickListStoresTheCodeAndTheButtonRunsItsHandler)
{
    entryColumns();
    grid->setDataSource(&dsLancamento);
    openEntries();
    show();
    int buttons = 0;
    grid->OnEditButtonClick = [&] {
        ++buttons;
        EXPECT_EQ(grid->selectedIndex(), cConta);
        quCtbLanc->fieldByName("PCCODIGO").setValue(57);  // as an account search would
    };
    quCtbLanc->setRecNo(2);
    grid->setSelectedIndex(cId);
    grid->setFocus();
    type("Enc");  // the list completes the item
    key(Qt::Key_Return);  // the last column: on to the next row
    EXPECT_EQ(quCtbLanc->recNo(), 3);
    EXPECT_EQ(quCtbLanc->rowValue(1, quCtbLanc->fieldByName("LCID")).asString(), "E");
    EXPECT_EQ(cell(1, cId), "Encerramento");
    key(Qt::Key_Up);

    grid->setSelectedIndex(cConta);
    key(Qt::Key_F2);
    auto* button = editor()->findChild<QAction*>(QStringLiteral("gridEditorButton"));
    ASSERT_NE(button, nullptr);
    button->trigger();
    EXPECT_EQ(editor()->text(), "57");  // the editor shows what the handler set
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(buttons, 2);
    key(Qt::Key_Up);
    conn->shared().commitRetaining();
    EXPECT_EQ(rowsOf("LCSEQUENCIA = 2 and LCID = 'E' and PCCODIGO = 57"), 1);
}

TEST_F(DbGridTest, AHundredThousandRowsOpenWithAboutAScreenfulFetched)
{
    conn->execute("execute block as declare i integer = 1000; begin while (i < 101000) do begin "
                  "insert into ACBM19LC (LCSEQUENCIA, PACODIGO, PCCODIGO, LCVALORDEBITO, LCHISTORICO) "
                  "values (:i, 1, 5, :i, 'linha'); i = i + 1; end end");
    conn->shared().commitRetaining();
    grid->setDataSource(&dsLancamento);
    form->setClientSize(700, 400);
    show();
    openEntries();
    waitFor([] { return false; }, 300);  // let the view ask for what it shows
    const int shown = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
    const int fetched = quCtbLanc->fetchedCount();
    EXPECT_GE(fetched, shown);
    EXPECT_LE(fetched, 2 * shown + 2);
    EXPECT_EQ(grid->model()->rowCount(), fetched);
    // Scrolling to the end asks for the next screenful, not for the rest.
    grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
    waitFor([] { return false; }, 200);
    EXPECT_GT(quCtbLanc->fetchedCount(), fetched);
    EXPECT_LT(quCtbLanc->fetchedCount(), 10 * shown);
    // Ctrl+End reads them all and stands on the last.
    grid->setFocus();
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(quCtbLanc->fetchedCount(), 100000 + 34);
    EXPECT_EQ(grid->currentIndex().row(), 100000 + 33);
    EXPECT_EQ(quCtbLanc->fieldByName("LCSEQUENCIA").asInteger(), 100999);
}

TEST_F(DbGridTest, MultiSelectGivesTheTickedRowsAsBookmarks)
{
    grid->setDataSource(&dsLancamento);
    grid->setMultiSelect(true);
    grid->setReadOnly(true);
    openEntries();
    show();
    grid->setFocus();
    for (int recNo : {2, 5, 9}) {
        quCtbLanc->setRecNo(recNo);
        key(Qt::Key_Space);
    }
    quCtbLanc->setRecNo(5);
    key(Qt::Key_Space);  // ticked twice: out again
    EXPECT_EQ(grid->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
    EXPECT_EQ(grid->model()->index(4, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    auto sequences = [&] {
        QStringList out;
        for (const db::Bookmark& b : grid->selectedRows()) {
            quCtbLanc->gotoBookmark(b);
            out << quCtbLanc->fieldByName("LCSEQUENCIA").asString();
        }
        return out.join(u',');
    };
    EXPECT_EQ(sequences(), "2,9");
    grid->selectAllRows();
    EXPECT_EQ(grid->selectedCount(), quCtbLanc->recordCount());
    grid->clearRowSelection();
    EXPECT_EQ(sequences(), "");
    EXPECT_FALSE(grid->isRowSelected(1));
}

TEST_F(DbGridTest, DefaultColumnsTitleAndDoubleClicksCellStylesAndSavedLayouts)
{
    auto quHist = query("quHist", "select HCCODIGO, HCDESCRICAO, HCTIPO from ACBC16HC order by HCCODIGO");
    DataSource dsHist(quHist.get());
    grid->setDataSource(&dsHist);
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    quHist->open();  // one column per field, made on open
    ASSERT_EQ(grid->columnCount(), 3);
    quHist->fieldByName("HCTIPO").setVisible(false);
    grid->clearColumns();  // made anew: the visible fields only
    ASSERT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->column(1).fieldName(), "HCDESCRICAO");
    int titleClicked = -1, doubleClicks = 0;
    grid->OnTitleClick = [&](int column) { titleClicked = column; };
    grid->OnDblClick = [&] { ++doubleClicks; };
    grid->OnCellStyle = [&](int, int, bool selected, CellStyle& style) {
        // The fields read the painted row.
        if (quHist->fieldByName("HCDESCRICAO").asString().startsWith("Pagamento")) {
            style.background = selected ? QColor(255, 179, 179) : QColor(255, 170, 170);
            style.text = Qt::darkBlue;
            style.bold = true;
        }
    };
    form->setClientSize(500, 300);
    show();
    const QRect title(grid->horizontalHeader()->sectionViewportPosition(1), 0, grid->horizontalHeader()->sectionSize(1),
                      grid->horizontalHeader()->height());
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, title.center());
    EXPECT_EQ(titleClicked, 1);
    const QRect third = grid->visualRect(grid->model()->index(2, 1));
    // As the window system sends it: a click, then the double click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, third.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, third.center());
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(quHist->recNo(), 3);
    EXPECT_FALSE(grid->editorVisible());  // read-only

    const QImage image = grid->viewport()->grab().toImage();
    auto colourAt = [&](int row) {
        const QRect r = grid->visualRect(grid->model()->index(row, 1));
        return image.pixelColor(r.right() - 3, r.center().y());
    };
    EXPECT_EQ(colourAt(1), QColor(255, 170, 170));  // "Pagamento a fornecedor"
    EXPECT_EQ(colourAt(4), QColor(255, 170, 170));  // "Pagamento de despesa"
    EXPECT_NE(colourAt(0), QColor(255, 170, 170));

    // Columns re-bind to a new statement; cleared columns follow its fields.
    grid->addColumn("HCDESCRICAO").setTitle("Texto");
    quHist->setSql("select HCDESCRICAO, HCCODIGO from ACBC16HC where HCCODIGO > 4");
    quHist->open();
    ASSERT_EQ(grid->columnCount(), 1);
    EXPECT_NE(grid->column(0).field(), nullptr);
    EXPECT_EQ(grid->model()->index(0, 0).data().toString(), "Pagamento de despesa conf. documento ;");
    grid->clearColumns();
    EXPECT_EQ(grid->columnCount(), 2);
    EXPECT_EQ(grid->column(0).fieldName(), "HCDESCRICAO");

    // A layout saved and restored.
    QTemporaryDir dir;
    QSettings settings(dir.filePath("ctb.ini"), QSettings::IniFormat);
    grid->horizontalHeader()->resizeSection(0, 260);
    grid->horizontalHeader()->moveSection(1, 0);
    grid->saveLayout(settings, "dbgdHist");
    grid->horizontalHeader()->resizeSection(0, 90);
    grid->horizontalHeader()->moveSection(0, 1);
    ASSERT_TRUE(grid->restoreLayout(settings, "dbgdHist"));
    EXPECT_EQ(grid->column(0).shownWidth(), 260);
    EXPECT_EQ(grid->horizontalHeader()->visualIndex(1), 0);
}

// Widths are pixels of the original 8-point design font: the grid scales them to
// its own font and widens a column whose title or date would be cut; what the
// user drags stays as it is.
TEST_F(DbGridTest, ColumnsShowTheirTitlesAndDatesWholeAtAnyFont)
{
    struct Column {
        const char* field;
        const char* title;
        int width;
    };
    const Column columns[] = {
        {"PCCODIGO", "Conta (Cr/Db)", 71},
        {"LCDATALANCAMENTO", "Data", 58},          // "dd/mm/yy"
        {"LCDATAINCLUSAO", "Inclusão", 20},        // no format: "dd/mm/yyyy", wider than its width
        {"LCCONTRAPARTIDA", "Contra Partida", 0},  // from the field
        {"LCHISTORICO", "Histórico", 300},
    };
    for (const auto& c : columns) {
        GridColumn& column = grid->addColumn(c.field);
        column.setTitle(QString::fromUtf8(c.title));
        if (c.width > 0)
            column.setWidth(c.width);
    }
    grid->setDataSource(&dsLancamento);
    openEntries();
    form->setClientSize(1000, 300);
    show();
    ASSERT_GT(grid->model()->rowCount(), 3);

    auto textsFit = [&] {
        for (int i = 0; i < grid->columnCount(); ++i)
            EXPECT_TRUE(ctb::test::titleFits(*grid, i));
        EXPECT_TRUE(ctb::test::cellFits(*grid, 1, "15/03/24"));
        for (int row = 0; row < grid->model()->rowCount(); ++row)
            for (int column : {1, 2})
                EXPECT_TRUE(ctb::test::cellFits(*grid, column, cell(row, column)));
    };
    // The widgets hear of a new application font through posted events.
    auto setAppFont = [](const QFont& font) {
        QApplication::setFont(font);
        QCoreApplication::sendPostedEvents();
    };
    struct AppFont {
        QFont saved = QApplication::font();
        ~AppFont()
        {
            QApplication::setFont(saved);
            QCoreApplication::sendPostedEvents();
        }
    } appFont;
    QFont large = appFont.saved;
    large.setPointSize(12);
    const QString sample = QStringLiteral("Pagamento de despesa conf. documento");

    {
        SCOPED_TRACE("default font");
        textsFit();
    }
    const int history = grid->columnWidth(4);
    setAppFont(large);
    {
        SCOPED_TRACE("12 pt");
        textsFit();
    }
    // A design width holds as much text at any font.
    EXPECT_NEAR(double(grid->columnWidth(4)) / history,
                QFontMetricsF(large).horizontalAdvance(sample) / QFontMetricsF(appFont.saved).horizontalAdvance(sample),
                0.02);
    EXPECT_EQ(grid->column(1).width(), 58);

    // Saved as shown, restored as saved, whatever the font then.
    QTemporaryDir dir;
    QSettings settings(dir.filePath("ctb.ini"), QSettings::IniFormat);
    grid->horizontalHeader()->resizeSection(1, 123);
    grid->saveLayout(settings, "dbgdLanc");
    setAppFont(appFont.saved);
    EXPECT_EQ(grid->columnWidth(1), 123);
    grid->horizontalHeader()->resizeSection(1, 90);
    ASSERT_TRUE(grid->restoreLayout(settings, "dbgdLanc"));
    EXPECT_EQ(grid->columnWidth(1), 123);
    setAppFont(large);
    EXPECT_EQ(grid->columnWidth(1), 123);
    EXPECT_EQ(grid->column(1).shownWidth(), 123);
}

TEST_F(DbGridTest, ScreenshotOfTheEntryGrid)
{
    entryColumns();
    grid->setDataSource(&dsLancamento);
    QFont titles = grid->font();
    titles.setBold(true);
    grid->setTitleFont(titles);
    grid->OnCellStyle = [&](int, int column, bool, CellStyle& style) {
        if (quCtbLanc->fieldByName("LCTIPO").asString() == "C" && column == cCredito)
            style.text = Qt::red;
    };
    openEntries();
    form->setCaption(QString::fromUtf8("Lançamentos Contábeis"));
    form->setClientSize(1180, 520);
    show();
    quCtbLanc->setRecNo(5);
    grid->setSelectedIndex(cDebito);
    grid->setFocus();
    type("8600");
    const QString dirName = QString(CTB_SCREENSHOT_DIR);
    QDir().mkpath(dirName);
    const QString file = dirName + QStringLiteral("/entry_grid.png");
    QFile::remove(file);
    const QImage image = form->grab().toImage();
    ASSERT_TRUE(image.save(file));
    EXPECT_EQ(QImage(file).size(), form->size() * form->devicePixelRatio());
    key(Qt::Key_Escape);
    key(Qt::Key_Escape);
}
