// Data-aware edits, memo, combo box, check box, lookup combo and text label over
// the sample database, acted on as a user would.
#include "DbControls.h"

#include "DataSet.h"
#include "DbWindowFixture.h"
#include "QtPrinters.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

using namespace ctb;
using namespace ctb::ui;
using ctb::db::DataSource;
using ctb::db::Field;

namespace {

// Ties data-aware controls to rows of the sample database, types and clicks in them, and compares
// three places: the control, the dataset's field and the table itself. A typed text waits in its
// control until the focus leaves or the row is posted, then goes through the field into the row;
// post() writes the row with statements like these, and commitRetaining() makes it permanent. The
// statements come in the order update, insert, delete, and the OLD_ parameters hold the key as it
// was before the edit, so a changed key still finds its row.
const db::UpdateSql historyUpdates{
    "update ACBC16HC set HCCODIGO = :HCCODIGO, HCDESCRICAO = :HCDESCRICAO, HCTIPO = :HCTIPO, PCCODIGO = :PCCODIGO "
    "where HCCODIGO = :OLD_HCCODIGO",
    "insert into ACBC16HC (HCCODIGO, HCDESCRICAO, HCTIPO, PCCODIGO) values (:HCCODIGO, :HCDESCRICAO, :HCTIPO, :PCCODIGO)",
    "delete from ACBC16HC where HCCODIGO = :OLD_HCCODIGO",
    {},
};

// Opens nothing itself: quHistorico is prepared for history code 1 and linked to dsHistorico, and
// each test opens it after its controls are bound.
class DbControls : public DbWindowTest {
protected:
    void SetUp() override
    {
        // The base comes first, as the query is made with what it sets up.
        DbWindowTest::SetUp();
        quHistorico = query("quCtbHistorico", "select * from ACBC16HC where HCCODIGO = :c");
        quHistorico->setUpdateSql(historyUpdates);
        quHistorico->setParam("c", 1);
        dsHistorico.setDataSet(quHistorico.get());
    }
    void TearDown() override
    {
        // The base's teardown runs while dsHistorico still has its dataset; the link is cut
        // afterwards, before the members go.
        DbWindowTest::TearDown();
        dsHistorico.setDataSet(nullptr);
    }
    // Sets the source and the field before the control enters the window, so that opening the
    // query is enough to fill it.
    template <class T>
    T* bind(T* control, const QString& field)
    {
        control->setDataSource(&dsHistorico);
        control->setDataField(field);
        return add(control);
    }
    // Reads the table with a query of its own and not through quHistorico, so a test can tell a
    // value that was written from one that only stands in the row being edited.
    QString stored(const QString& column, int code = 1)
    {
        return scalar(QStringLiteral("select %1 from ACBC16HC where HCCODIGO = %2").arg(column).arg(code)).asString();
    }

    // Declared before dsHistorico and so destroyed after it: the query outlives the source that
    // points to it.
    std::unique_ptr<db::Query> quHistorico;
    DataSource dsHistorico;
};

}  // namespace

// The save button does not take the focus, so the memo is not left when it is clicked. post()
// itself has to fetch the text still waiting there and pass it through the field's rule.
TEST_F(DbControls, TypingPostsThroughTheRulesAndSaveWithFocusInTheEditPostsWhatWasTyped)
{
    auto* dbmeDescricao = bind(new DbMemo(QStringLiteral("dbmeDescricao")), QStringLiteral("HCDESCRICAO"));
    auto* dbcbTipo = bind(new DbComboBox(QStringLiteral("dbcbTipo"), ComboStyle::DropDownList), QStringLiteral("HCTIPO"));
    dbcbTipo->setItems({QStringLiteral("Débito"), QStringLiteral("Crédito"), QStringLiteral("Ambos")});
    auto* dbedCodigoConta = bind(new DbEdit(QStringLiteral("dbedCodigoConta")), QStringLiteral("PCCODIGO"));
    auto* bbSalvar = add(new Button(QStringLiteral("bbSalvar"), QStringLiteral("&Salvar")));
    bbSalvar->setFocusPolicy(Qt::NoFocus);  // as a speed button: focus stays in the edit
    bbSalvar->OnClick = [&] {
        quHistorico->post();
        // Commits and keeps the transaction open, so the dataset stays usable.
        conn->shared().commitRetaining();
    };
    quHistorico->open();
    // The rule changes what is typed on its way into the field. It is set after open(), when the
    // fields can be asked for by name.
    quHistorico->fieldByName("HCDESCRICAO").onSetText = [](Field& f, const QString& text) {
        f.setAsString(text.toUpper());
    };
    show();
    EXPECT_EQ(dbmeDescricao->text(), "Recebimento de cliente conf. documento ;");
    EXPECT_EQ(dbcbTipo->currentText(), "Crédito");  // the item that begins with the code "C"

    // A choice is stored at once through the field: "Ambos" keeps "A".
    dbcbTipo->setFocus();
    // Down moves from "Crédito" to "Ambos", and the field gets the first letter, "A". The choice
    // also puts the row in edit without any call to edit().
    QTest::keyClick(dbcbTipo, Qt::Key_Down);
    EXPECT_EQ(quHistorico->state(), db::DataSetState::Edit);
    EXPECT_EQ(quHistorico->fieldByName("HCTIPO").asString(), "A");

    dbedCodigoConta->setFocus();
    dbedCodigoConta->selectAll();
    QTest::keyClicks(dbedCodigoConta, "57");
    // Leaving the account field hands its "57" to the row. The memo, entered last, is left holding
    // its own text.
    dbmeDescricao->setFocus();
    dbmeDescricao->selectAll();
    QTest::keyClicks(dbmeDescricao, "adiantamento de cliente");
    ASSERT_TRUE(dbmeDescricao->hasFocus());
    // The field still has the old text: what is typed in the memo has not been handed over yet.
    EXPECT_EQ(quHistorico->fieldByName("HCDESCRICAO").asString(), "Recebimento de cliente conf. documento ;");
    // Runs OnClick with the focus still in the memo. The post takes the typed text, the rule makes
    // it capitals, and the row is written.
    QTest::mouseClick(bbSalvar, Qt::LeftButton);

    EXPECT_EQ(quHistorico->state(), db::DataSetState::Browse);
    EXPECT_EQ(stored("HCDESCRICAO"), "ADIANTAMENTO DE CLIENTE");
    EXPECT_EQ(stored("HCTIPO"), "A");
    EXPECT_EQ(stored("PCCODIGO"), "57");
    EXPECT_EQ(dbmeDescricao->text(), "ADIANTAMENTO DE CLIENTE");  // the control shows what the rule kept
}

// The first key both starts the edit and changes the text. Starting the edit must not reload the
// control in a way that drops the selection.
TEST_F(DbControls, TypingOverASelectionOfARowNotInEditReplacesIt)
{
    // A one-character field, full: a lost selection would refuse the key.
    auto* dbedTipo = bind(new DbEdit(QStringLiteral("dbedTipo")), QStringLiteral("HCTIPO"));
    quHistorico->open();
    show();
    ASSERT_EQ(quHistorico->state(), db::DataSetState::Browse);
    ASSERT_EQ(dbedTipo->text(), "C");
    dbedTipo->setFocus();
    dbedTipo->selectAll();
    // With "C" still selected, "D" takes its place. Without the selection the field, one character
    // long, would have no room.
    QTest::keyClicks(dbedTipo, "D");
    EXPECT_EQ(quHistorico->state(), db::DataSetState::Edit);
    EXPECT_EQ(dbedTipo->text(), "D");
    // Drops the edit, so nothing is written by this test.
    quHistorico->cancel();
}

// A key gets in when neither the field nor the control is read-only and the row is in edit or may
// go into edit by itself. A key that is refused must not start an edit either.
TEST_F(DbControls, ReadOnlyAndAutoEditOffKeepTypingOut)
{
    auto* dbedDescricao = bind(new DbEdit(QStringLiteral("dbedDescricao")), QStringLiteral("HCDESCRICAO"));
    quHistorico->open();
    show();
    // The flags in order: the source may start an edit, the field is read-only, the control is
    // read-only, the test calls edit() itself, and the key is expected to get in.
    struct Case {
        const char* name;
        bool autoEdit, fieldReadOnly, controlReadOnly, editingByCode, accepted;
    };
    const Case cases[] = {
        {"all allowed", true, false, false, false, true},
        {"AutoEdit off", false, false, false, false, false},
        {"AutoEdit off, edit started by code", false, false, false, true, true},
        {"field read-only", true, true, false, false, false},
        {"control read-only", true, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends an edit that a pass may have left open, so each case starts from a row at rest.
        quHistorico->cancel();
        dsHistorico.autoEdit = c.autoEdit;
        quHistorico->fieldByName("HCDESCRICAO").setReadOnly(c.fieldReadOnly);
        dbedDescricao->setReadOnly(c.controlReadOnly);
        if (c.editingByCode)
            quHistorico->edit();
        dbedDescricao->setFocus();
        // Puts the cursor at the end without selecting, so the key is added and replaces nothing.
        dbedDescricao->end(false);
        // Read anew in each pass, because an accepted "X" is posted and stays: the third case
        // starts with one "X" and ends with two.
        const QString before = dbedDescricao->text();
        QTest::keyClicks(dbedDescricao, "X");
        EXPECT_EQ(dbedDescricao->text(), c.accepted ? before + "X" : before);
        EXPECT_EQ(quHistorico->isEditing(), c.accepted);
        if (c.accepted) {
            quHistorico->post();
            EXPECT_EQ(quHistorico->fieldByName("HCDESCRICAO").asString(), before + "X");
        }
    }
}

// The mask has 1 + 1 + 1 + 2 + 3 = 8 places, and its "0" part leaves the dots out of what is
// stored. "11101001" in the table is shown as "1.1.1.01.001".
TEST_F(DbControls, TheAccountMaskShowsItsDotsAndStoresDigitsOnly)
{
    auto quConta = query("quCtbConta", "select * from ACBC15PC where PACODIGO = 1 and PCCODIGO = 5");
    // Gives the update statement alone, as this test neither inserts nor deletes.
    quConta->setUpdateSql({"update ACBC15PC set PCORDENACAO = :PCORDENACAO where PCCODIGO = :OLD_PCCODIGO "
                           "and PACODIGO = :OLD_PACODIGO",
                           {}, {}, {}});
    DataSource dsConta(quConta.get());
    auto* dbedOrdenacao = add(new DbEdit(QStringLiteral("dbedOrdenacao")));
    dbedOrdenacao->setDataSource(&dsConta);
    dbedOrdenacao->setDataField(QStringLiteral("PCORDENACAO"));
    quConta->open();
    quConta->fieldByName("PCORDENACAO").setEditMask(QStringLiteral("9.9.9.99.999;0;_"));
    quConta->refresh();  // the control takes the mask with the row
    show();
    EXPECT_EQ(dbedOrdenacao->displayText(), "1.1.1.01.001");

    dbedOrdenacao->setFocus();
    dbedOrdenacao->setCursorPosition(0);
    QTest::keyClicks(dbedOrdenacao, "11101002");
    EXPECT_EQ(dbedOrdenacao->displayText(), "1.1.1.01.002");
    // The edit still has the focus, so the post also has to collect the digits just typed.
    quConta->post();
    conn->shared().commitRetaining();
    EXPECT_EQ(scalar("select PCORDENACAO from ACBC15PC where PACODIGO = 1 and PCCODIGO = 5").asString(), "11101002");
}

// The lookup combo works with two sources: dsLanc is the row that receives the key, and dsCCusto
// supplies the list. It shows a description and writes the code that belongs to it.
TEST_F(DbControls, LookupCheckBoxAndLabelFollowTheRowAndDeleteEmptiesTheKey)
{
    auto quLanc = query("quCtbLanc", "select * from ACBM19LC where PACODIGO = 1 order by LCSEQUENCIA");
    quLanc->setUpdateSql({"update ACBM19LC set CCCODIGO = :CCCODIGO, LCTIPO = :LCTIPO where LCSEQUENCIA = "
                          ":OLD_LCSEQUENCIA",
                          {}, {}, {}});
    auto quCCusto = query("quCCusto", "select CCCODIGO, CCDESCRICAO from AUGC19CC order by CCCODIGO");
    DataSource dsLanc(quLanc.get()), dsCCusto(quCCusto.get());
    auto* dblcCCusto = add(new DbLookupCombo(QStringLiteral("dblcCCusto")));
    dblcCCusto->setDataSource(&dsLanc);
    dblcCCusto->setDataField(QStringLiteral("CCCODIGO"));
    dblcCCusto->setListSource(&dsCCusto);
    dblcCCusto->setKeyField(QStringLiteral("CCCODIGO"));
    // Two fields split by a semicolon give two columns. The first is the text shown in the closed
    // combo.
    dblcCCusto->setListField(QStringLiteral("CCDESCRICAO;CCCODIGO"));
    auto* dbckDebito = add(new DbCheckBox(QStringLiteral("dbckDebito"), QStringLiteral("Débito")));
    dbckDebito->setDataSource(&dsLanc);
    dbckDebito->setDataField(QStringLiteral("LCTIPO"));
    dbckDebito->setValueChecked(QStringLiteral("P"));
    dbckDebito->setValueUnchecked(QStringLiteral("C"));
    auto* dbtxHistorico = add(new DbText(QStringLiteral("dbtxHistorico")));
    dbtxHistorico->setDataSource(&dsLanc);
    dbtxHistorico->setDataField(QStringLiteral("LCHISTORICO"));
    // The list is opened first, so the key of the entry can be looked up as soon as its row
    // arrives.
    quCCusto->open();
    quLanc->open();
    show();

    EXPECT_EQ(dblcCCusto->count(), 3);
    EXPECT_EQ(dblcCCusto->model()->columnCount(), 2);  // description and code
    EXPECT_EQ(dblcCCusto->model()->index(2, 0).data().toString(), "Logística e Depósito");
    EXPECT_EQ(dblcCCusto->currentIndex(), -1);  // no cost centre on the first entry
    EXPECT_TRUE(dbckDebito->isChecked());       // the debit leg "P"
    EXPECT_EQ(dbtxHistorico->text(), "Integralização de capital social conf. contrato");
    // Moves to the next entry and back to show that the check box follows the row without being
    // told to.
    quLanc->next();
    EXPECT_FALSE(dbckDebito->isChecked());
    quLanc->prior();

    dblcCCusto->setFocus();
    // From no choice, -1, the first Down goes to item 0 and the second to item 1, whose code is 2.
    QTest::keyClick(dblcCCusto, Qt::Key_Down);
    QTest::keyClick(dblcCCusto, Qt::Key_Down);
    EXPECT_EQ(quLanc->fieldByName("CCCODIGO").asInteger(), 2);
    EXPECT_EQ(dblcCCusto->currentText(), "Comercial");
    dbckDebito->setFocus();
    // Space takes the tick off, and the field gets the unchecked value "C" at once, before the
    // check box is left.
    QTest::keyClick(dbckDebito, Qt::Key_Space);
    EXPECT_EQ(quLanc->fieldByName("LCTIPO").asString(), "C");
    quLanc->post();
    conn->shared().commitRetaining();
    EXPECT_EQ(scalar("select CCCODIGO from ACBM19LC where LCSEQUENCIA = 1").asInt(), 2);
    EXPECT_EQ(scalar("select LCTIPO from ACBM19LC where LCSEQUENCIA = 1").asString(), "C");

    dblcCCusto->setFocus();
    // Delete empties the key: the field becomes null, not 0, and the combo goes back to no choice.
    QTest::keyClick(dblcCCusto, Qt::Key_Delete);
    EXPECT_TRUE(quLanc->fieldByName("CCCODIGO").isNull());
    EXPECT_EQ(dblcCCusto->currentIndex(), -1);
    quLanc->post();
    conn->shared().commitRetaining();
    EXPECT_TRUE(scalar("select CCCODIGO from ACBM19LC where LCSEQUENCIA = 1").isNull());
}

// A memo is walked through with Tab and Shift+Tab like any field. Enter makes a
// line break only in a memo whose field holds lines (a text blob); in one over a
// plain text column it does what Enter in a field does. Control characters,
// pasted or typed, are not stored: a run of them between words is one blank.
TEST_F(DbControls, AMemoLetsTabMoveOnAndBreaksLinesOnlyWhereItsFieldHoldsThem)
{
    // The test needs a row with a text blob and makes its own.
    conn->execute("insert into AUGC39CI (CICODIGO, CLCODIGO, CIOBSERVACAO) values (1, '1', 'Termo')");
    conn->shared().commitRetaining();
    auto quTermo = query("quCtbTermo", "select CICODIGO, CIOBSERVACAO from AUGC39CI where CICODIGO = 1");
    quTermo->setUpdateSql({"update AUGC39CI set CIOBSERVACAO = :CIOBSERVACAO where CICODIGO = :OLD_CICODIGO", {}, {}, {}});
    DataSource dsTermo(quTermo.get());
    auto* dbmeDescricao = bind(new DbMemo(QStringLiteral("dbmeDescricao")), QStringLiteral("HCDESCRICAO"));
    auto* dbedCodigoConta = bind(new DbEdit(QStringLiteral("dbedCodigoConta")), QStringLiteral("PCCODIGO"));
    auto* dbmeTexto = add(new DbMemo(QStringLiteral("dbmeTexto")));
    dbmeTexto->setDataSource(&dsTermo);
    dbmeTexto->setDataField(QStringLiteral("CIOBSERVACAO"));
    auto* bbSalvar = add(new Button(QStringLiteral("bbSalvar"), QStringLiteral("&Salvar")));
    bbSalvar->setDefault(true);
    int salvou = 0;
    // Counts how often Enter reaches the window's default button.
    bbSalvar->OnClick = [&] { ++salvou; };
    quHistorico->open();
    quTermo->open();
    // The rest depends on this: a memo allows line breaks because its field has this type.
    ASSERT_EQ(quTermo->fieldByName("CIOBSERVACAO").dataType(), db::FieldType::Memo);
    show();

    dbmeDescricao->setFocus();
    dbmeDescricao->selectAll();
    QTest::keyClicks(dbmeDescricao, "Pago em dinheiro");
    QTest::keyClick(dbmeDescricao, Qt::Key_Tab);
    EXPECT_TRUE(dbedCodigoConta->hasFocus());
    QTest::keyClick(dbedCodigoConta, Qt::Key_Backtab);
    EXPECT_TRUE(dbmeDescricao->hasFocus());
    // Enter in a one-line memo: the window's default button, no line break.
    QTest::keyClick(dbmeDescricao, Qt::Key_Return);
    EXPECT_EQ(salvou, 1);
    EXPECT_EQ(dbmeDescricao->toPlainText(), "Pago em dinheiro");
    // The text starts with a tab and ends with a line break and a bell character. The tab stands
    // between words and becomes one blank; the run at the end has no word after it and disappears.
    QApplication::clipboard()->setText(QStringLiteral("\tà vista\r\n\u0007"));
    // Moves the cursor to the end, so the pasted text is added to what was typed.
    dbmeDescricao->moveCursor(QTextCursor::End);
    QTest::keyClick(dbmeDescricao, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(dbmeDescricao, Qt::Key_Tab);
    EXPECT_TRUE(dbedCodigoConta->hasFocus());
    EXPECT_EQ(quHistorico->fieldByName("HCDESCRICAO").asString(), "Pago em dinheiro à vista");

    // The term's text takes line breaks; other control characters go the same way.
    dbmeTexto->setFocus();
    dbmeTexto->selectAll();
    QTest::keyClicks(dbmeTexto, "Linha 1");
    QTest::keyClick(dbmeTexto, Qt::Key_Return);
    QTest::keyClicks(dbmeTexto, "Linha");
    // Again a tab before the word and a control character after it: "Linha" followed by this paste
    // gives "Linha 2".
    QApplication::clipboard()->setText(QStringLiteral("\t2\u001b"));
    QTest::keyClick(dbmeTexto, Qt::Key_V, Qt::ControlModifier);
    // Enter broke the line here and did not press the default button, so the count is still 1.
    EXPECT_EQ(salvou, 1);
    // Leaving the memo hands its text to the field, where the line break is stored as a single
    // "\n".
    QTest::keyClick(dbmeTexto, Qt::Key_Backtab);
    EXPECT_FALSE(dbmeTexto->hasFocus());
    EXPECT_EQ(quTermo->fieldByName("CIOBSERVACAO").asString(), "Linha 1\nLinha 2");

    quHistorico->post();
    quTermo->post();
    conn->shared().commitRetaining();
    EXPECT_EQ(stored("HCDESCRICAO"), "Pago em dinheiro à vista");
    EXPECT_EQ(scalar("select CIOBSERVACAO from AUGC39CI where CICODIGO = 1").asString(), "Linha 1\nLinha 2");
    // The source and its query are locals and end before TearDown runs, so the link is cut here.
    dsTermo.setDataSet(nullptr);
}

// Laid out as the register windows are: the code with a "+" beside it, a list of
// codes, a check box, then the row of buttons. Arrow keys on a button move the
// focus among the window's buttons, in the Tab order and round; they never carry
// it into a field, where the next arrow would change the row. Nothing is written.
TEST_F(DbControls, ArrowKeysOnAButtonMoveAmongTheButtonsAndNeverIntoAField)
{
    auto* dbedCodigo = bind(new DbEdit(QStringLiteral("dbedCodigo")), QStringLiteral("HCCODIGO"));
    auto* sbProxReg = add(new Button(QStringLiteral("sbProxReg"), QStringLiteral("+")));
    auto* dbcbTipo = bind(new DbComboBox(QStringLiteral("dbcbTipo"), ComboStyle::DropDownList), QStringLiteral("HCTIPO"));
    dbcbTipo->setItems({QStringLiteral("Débito"), QStringLiteral("Crédito"), QStringLiteral("Ambos")});
    // Shares its field with the combo box, so a stray key in either one would show up as a change
    // of HCTIPO.
    auto* dbckTipo = bind(new DbCheckBox(QStringLiteral("dbckTipo"), QStringLiteral("Ambos")), QStringLiteral("HCTIPO"));
    dbckTipo->setValueChecked(QStringLiteral("A"));
    auto* bbNovo = add(new Button(QStringLiteral("bbNovo"), QStringLiteral("&Novo")));
    auto* bbSair = add(new Button(QStringLiteral("bbSair"), QStringLiteral("S&air")));
    // Follows the last button, so the step from "Sair" back to "+" has a field to jump over.
    bind(new DbEdit(QStringLiteral("dbedDescricao")), QStringLiteral("HCDESCRICAO"));
    quHistorico->open();
    show();
    const QString tipo = stored("HCTIPO");

    // From each button, each key pressed three times: the focus is on a button after each.
    const struct Caso {
        Qt::Key tecla;
        std::vector<QWidget*> caminho;  // from "+"
    } casos[] = {
        {Qt::Key_Down, {bbNovo, bbSair, sbProxReg}},
        {Qt::Key_Right, {bbNovo, bbSair, sbProxReg}},
        {Qt::Key_Up, {bbSair, bbNovo, sbProxReg}},
        {Qt::Key_Left, {bbSair, bbNovo, sbProxReg}},
        {Qt::Key_PageDown, {sbProxReg, sbProxReg, sbProxReg}},
        {Qt::Key_PageUp, {sbProxReg, sbProxReg, sbProxReg}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QKeySequence(c.tecla).toString().toStdString());
        sbProxReg->setFocus();
        for (QWidget* esperado : c.caminho) {
            // Sent to whatever has the focus now, so each press goes on from where the last one
            // ended.
            QTest::keyClick(QApplication::focusWidget(), c.tecla);
            QWidget* foco = QApplication::focusWidget();
            ASSERT_NE(foco, nullptr);
            // Compares names and not pointers, so a failure tells which control got the focus.
            EXPECT_EQ(foco->objectName(), esperado->objectName());
        }
        for (QWidget* inicio : {static_cast<QWidget*>(bbNovo), static_cast<QWidget*>(bbSair)}) {
            inicio->setFocus();
            for (int i = 0; i < 3; ++i) {
                QTest::keyClick(QApplication::focusWidget(), c.tecla);
                // A field or a check box is not a QPushButton, so the cast gives null if the focus
                // has strayed into one.
                EXPECT_NE(qobject_cast<QPushButton*>(QApplication::focusWidget()), nullptr)
                    << QApplication::focusWidget()->objectName().toStdString();
            }
        }
    }
    // The row is not in edit and the stored type is unchanged: no arrow reached the combo box or
    // the check box.
    EXPECT_EQ(quHistorico->state(), db::DataSetState::Browse);
    EXPECT_EQ(stored("HCTIPO"), tipo);
    // A hidden control cannot take the focus, so the fields have to be visible for the checks
    // above to mean something.
    EXPECT_TRUE(dbedCodigo->isVisible() && dbcbTipo->isVisible() && dbckTipo->isVisible());
}
