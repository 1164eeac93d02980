// The controls, acted on as a user would, the progress window, and a screenshot
// of a sample window.
#include "TestDirs.h"
#include "Controls.h"
#include "Form.h"
#include "Messages.h"
#include "ProgressWindow.h"

#include "QtPrinters.h"
#include "GridTextFit.h"
#include "UiDriver.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QProgressBar>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace ctb;
using namespace ctb::ui;
using ctb::test::UiTest;
using ctb::test::waitFor;

// Drives the controls with Qt key and mouse events in a fresh Form per test, then reads back
// texts, values, focus and event counts. SetUp makes the window and its column layout, add() puts
// a control into it, and show() waits until the window is active, because typed keys and focus
// changes depend on that. The progress tests take ProgressWindow through start, step and finish.
// File and question dialogs are answered by the driver, which has to be told what to expect before
// the call that opens them.
class Controls : public UiTest {
protected:
    void SetUp() override
    {
        form = new Form(QStringLiteral("fmControles"));
        // Constructed on the form, the layout becomes the form's own layout and is deleted with
        // it.
        layout = new QVBoxLayout(form);
    }
    // Putting the widget in the form's layout makes the form its Qt parent, so the tests create
    // controls with new, give no parent and do not delete them. The widget comes back with its own
    // type, so that one line can create, place and keep it.
    template <class T>
    T* add(T* widget)
    {
        layout->addWidget(widget);
        return widget;
    }
    void show()
    {
        form->Show();
        // Showing a window is asynchronous. Keyboard focus belongs to the active window, so keys
        // or setFocus() used before this wait ends could go nowhere.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
    }
    Form* form = nullptr;
    QVBoxLayout* layout = nullptr;
};

// Checks the Brazilian form of amounts and dates, first for values set by code and then for typed
// ones. The edit writes its thousands points and fills up its decimals when it is left, not while
// the user types.
TEST_F(Controls, PtBrAmountsAndDatesWhateverTheLocale)
{
    auto* edValor = add(new CurrencyEdit(QStringLiteral("edValor")));
    auto* deData = add(new DateEdit(QStringLiteral("deData")));
    show();
    EXPECT_EQ(edValor->text(), QStringLiteral("0,00"));  // zero is shown
    // The raw number counts ten-thousandths: 12345600 / 10000 = 1234.56, shown as "1.234,56".
    edValor->setValue(Currency::fromRaw(12345600));
    EXPECT_EQ(edValor->text(), QStringLiteral("1.234,56"));
    deData->setDate(QDate(2024, 3, 5));
    EXPECT_EQ(deData->displayText(), QStringLiteral("05/03/2024"));
    EXPECT_EQ(deData->storedText(), QStringLiteral("05/03/2024"));

    // Typed by the user.
    int changes = 0;
    // Hung on after the setValue() above, so the count covers the typing alone.
    edValor->OnChange = [&] { ++changes; };
    edValor->selectAll();
    QTest::keyClicks(edValor, "98765,4");
    // Tab leaves the edit, and that is when "98765,4" becomes "98.765,40".
    QTest::keyClick(edValor, Qt::Key_Tab);
    EXPECT_EQ(edValor->value(), Currency::fromRaw(987654000));
    EXPECT_EQ(edValor->text(), QStringLiteral("98.765,40"));
    // Seven keys and one exit give a single event: this edit reports the finished amount, not each
    // key.
    EXPECT_EQ(changes, 1);
    edValor->selectAll();
    QTest::keyClicks(edValor, "12x,5a");  // letters never get in
    // Still in the edit, so the text is as typed, "12,5" and not "12,50", while value() already
    // gives 12.5 (raw 125000).
    EXPECT_EQ(edValor->text(), QStringLiteral("12,5"));
    EXPECT_EQ(edValor->value(), Currency::fromRaw(125000));

    deData->setFocus();
    // A masked edit takes a digit at the cursor's place, so typing has to start at the first one.
    // The slashes belong to the mask and are stepped over: "31122023" fills 31/12/2023.
    deData->setCursorPosition(0);
    QTest::keyClicks(deData, "31122023");
    EXPECT_EQ(deData->date(), QDate(2023, 12, 31));
}

// A blank edit and an edit with a wrong date both give no date; isBlank() tells them apart. The
// stored text keeps the slashes and has a space for each empty place.
TEST_F(Controls, DateEditBlankAndWrongDates)
{
    auto* deData = add(new DateEdit(QStringLiteral("deData")));
    show();
    // Ten characters: two spaces, slash, two spaces, slash, four spaces for the year.
    EXPECT_EQ(deData->storedText(), QStringLiteral("  /  /    "));
    EXPECT_TRUE(deData->isBlank());
    EXPECT_EQ(deData->date(), std::nullopt);

    // Each text is typed into an emptied edit. The last two fill places without making a date, so
    // date() is empty while the edit is not blank.
    struct Case {
        const char* typed;
        std::optional<QDate> date;
    } cases[] = {
        {"05032024", QDate(2024, 3, 5)},
        {"31022024", std::nullopt},  // no such day
        {"0503", std::nullopt},      // no year
    };
    for (const auto& c : cases) {
        // Empties the edit again, or digits of the case before would remain: "0503" typed over
        // 05/03/2024 would still read as a full date.
        deData->setDate(std::nullopt);
        deData->setCursorPosition(0);
        QTest::keyClicks(deData, c.typed);
        EXPECT_EQ(deData->date(), c.date) << c.typed;
        EXPECT_FALSE(deData->isBlank());
    }

    deData->setTwoDigitYear(true);
    deData->setDate(QDate(1999, 12, 1));
    // The year is written with two digits, yet date() below gives back 1999 and not 2099 for "99".
    EXPECT_EQ(deData->storedText(), QStringLiteral("01/12/99"));
    EXPECT_EQ(deData->date(), QDate(1999, 12, 1));
    deData->setDate(std::nullopt);
    // Eight characters now, as the year has two places instead of four.
    EXPECT_EQ(deData->storedText(), QStringLiteral("  /  /  "));

    // The calendar picks a date.
    deData->setTwoDigitYear(false);
    deData->setDate(QDate(2024, 3, 5));
    deData->showCalendar();
    // The calendar is a child of the edit and is found by its object name, the edit's name
    // followed by "_popup".
    auto* popup = deData->findChild<QCalendarWidget*>(QStringLiteral("deData_popup"));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->windowTitle(), QStringLiteral("Selecione a Data"));
    EXPECT_EQ(popup->selectedDate(), QDate(2024, 3, 5));
    // Emitting the calendar's own signal stands for a click on the 20th, with no need to find that
    // day's cell on the screen.
    emit popup->clicked(QDate(2024, 3, 20));
    EXPECT_EQ(deData->date(), QDate(2024, 3, 20));
}

// A date edit whose mask writes two-digit years: a four-digit year typed is kept
// and shown whole; a two-digit one is shown as the mask writes it once the edit
// is left, "25/03/24", with no room left showing.
TEST_F(Controls, ATwoDigitYearDateEditTakesFourDigitsAndShowsTwoAsWritten)
{
    // The text depends on the focus: the edit offers four year places while it has the focus and
    // shrinks to what was typed when it loses it. The second edit gives the focus somewhere to go.
    auto* deData = add(new DateEdit(QStringLiteral("deData")));
    auto* edOutro = add(new Edit(QStringLiteral("edOutro")));
    deData->setTwoDigitYear(true);
    show();
    // The window may open with the focus in its first field, so the focus is moved away before the
    // resting text is read.
    edOutro->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(deData->displayText(), QStringLiteral("__/__/__"));
    deData->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(deData->displayText(), QStringLiteral("__/__/____"));  // room for four digits
    // All three mean 25 March 2024. They differ in whether the slashes are typed and in how many
    // year digits are given; the number of year digits decides what is shown and stored
    // afterwards.
    struct Case {
        const char* typed;
        const char* shown;   // once left
        const char* stored;
    } cases[] = {
        {"25/03/2024", "25/03/2024", "25/03/2024"},
        {"250324", "25/03/24", "25/03/24"},
        {"25/03/24", "25/03/24", "25/03/24"},
    };
    for (const auto& c : cases) {
        deData->setFocus(Qt::TabFocusReason);
        // Entering the edit brings back the four year places. With everything selected, the typed
        // text then replaces the date of the case before.
        deData->selectAll();
        QTest::keyClicks(deData, c.typed);
        // Checked before and after leaving, so that shortening the text on exit cannot change the
        // date: "250324" is 2024 in both states.
        EXPECT_EQ(deData->date(), QDate(2024, 3, 25)) << c.typed;
        edOutro->setFocus(Qt::TabFocusReason);
        EXPECT_EQ(deData->displayText(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(deData->storedText(), QString::fromLatin1(c.stored)) << c.typed;
        EXPECT_EQ(deData->date(), QDate(2024, 3, 25)) << c.typed;
    }
    // Set by code while the focus is elsewhere, so the two-digit form is shown at once.
    deData->setDate(QDate(1999, 12, 1));
    EXPECT_EQ(deData->displayText(), QStringLiteral("01/12/99"));
}

// A mask has three parts split by semicolons: the places, "0" to store the text without its
// separators, and the character shown in an empty place.
TEST_F(Controls, MaskedEditStoresWhatTheMaskSays)
{
    auto* edPeriodo = add(new MaskEdit(QStringLiteral("edPeriodo"), QStringLiteral("99/9999;0;_")));
    auto* edConta = add(new MaskEdit(QStringLiteral("edConta"), QStringLiteral("9.99.99.99.99;0;_")));
    show();
    edPeriodo->setCursorPosition(0);
    // Six digits fill the six places; the slash is shown in "03/2024" but left out of the stored
    // "032024".
    QTest::keyClicks(edPeriodo, "032024");
    EXPECT_EQ(edPeriodo->displayText(), QStringLiteral("03/2024"));
    EXPECT_EQ(edPeriodo->storedText(), QStringLiteral("032024"));
    // Setting stored text works the other way round: the digits are spread over the places from
    // the left, so "10102" becomes 1, 01 and 02 with two groups left open.
    edConta->setStoredText(QStringLiteral("10102"));
    EXPECT_EQ(edConta->displayText(), QStringLiteral("1.01.02.__.__"));
    // The mask has 1 + 4 x 2 = 9 places. Five are filled and the other four are stored as spaces,
    // so a later digit would keep its position.
    EXPECT_EQ(edConta->storedText(), QStringLiteral("10102    "));
}

// Takes the plain controls in turn: case and length limits of an edit, a label used as a link, a
// button's accelerator, a memo's change event, and what counts as leaving an edit.
TEST_F(Controls, EditsButtonsAndLabels)
{
    auto* edNome = add(new Edit(QStringLiteral("edNome")));
    edNome->setCharCase(CharCase::Upper);
    edNome->setMaxLength(5);
    auto* laLink = add(new Label(QStringLiteral("laInclusao"), QStringLiteral("Inclusão")));
    laLink->setLink(true);
    // The caption is switched by the handler, so the text read after the click proves that the
    // click reached it.
    laLink->OnClick = [&] {
        laLink->setText(laLink->text() == QStringLiteral("Inclusão") ? QStringLiteral("Exclusão") : QStringLiteral("Inclusão"));
    };
    int novo = 0;
    auto* bbNovo = add(new Button(QStringLiteral("bbNovo"), QStringLiteral("&Novo")));
    bbNovo->OnClick = [&] { ++novo; };
    bbNovo->setToolTip(QStringLiteral("F2 - Novo"));
    auto* memo = add(new Memo(QStringLiteral("mmHistorico")));
    int memoChanges = 0;
    memo->OnChange = [&] { ++memoChanges; };
    show();

    int changes = 0;
    edNome->OnChange = [&] { ++changes; };
    QTest::keyClicks(edNome, "jose silva");
    // Five characters fit, and the space is the fifth: "jose silva" stops after "JOSE ". Letters
    // are turned to capitals as they come in.
    EXPECT_EQ(edNome->text(), QStringLiteral("JOSE "));
    // At least one event for each of the five characters taken in. The exact number is left open.
    EXPECT_GE(changes, 5);

    QTest::mouseClick(laLink, Qt::LeftButton);
    EXPECT_EQ(laLink->text(), QStringLiteral("Exclusão"));
    EXPECT_EQ(laLink->cursor().shape(), Qt::PointingHandCursor);

    // Sent to the native window and not to the button, so the key has to find the button through
    // its accelerator.
    QTest::keyClick(form->windowHandle(), Qt::Key_N, Qt::AltModifier);  // the "&" accelerator
    EXPECT_TRUE(waitFor([&] { return novo == 1; }));  // Qt animates the click

    QTest::keyClicks(memo, "ab");
    EXPECT_EQ(memo->text(), QStringLiteral("ab"));
    // One event per character, unlike the currency edit, which reports once on leaving.
    EXPECT_EQ(memoChanges, 2);

    // Leaving an edit for another control is an exit; another window taking the
    // focus is not.
    int exits = 0;
    // Hung on here so that the focus changes made by the earlier typing and clicks are not
    // counted.
    edNome->OnExit = [&] { ++exits; };
    edNome->setFocus();
    memo->setFocus();
    EXPECT_EQ(exits, 1);
    // The edit needs the focus again, or the other window would have nothing to take from it and
    // the last check would prove nothing.
    edNome->setFocus();
    Form outra(QStringLiteral("fmOutra"));
    outra.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
    EXPECT_EQ(exits, 1);
}

// The controls differ in whether a change made by code fires the event: the combo box stays
// silent, while the check box, the radio group, the check list and the spin edit report it. Code
// that sets these values while loading has to reckon with that.
TEST_F(Controls, ChoicesFireTheirEvents)
{
    auto* cbTipo = add(new ComboBox(QStringLiteral("cbTipo"), ComboStyle::DropDownList));
    cbTipo->addItems({QStringLiteral("06 - PIS/PASEP"), QStringLiteral("07 - COFINS")});
    auto* ckSintetica = add(new CheckBox(QStringLiteral("ckSintetica"), QStringLiteral("Sintética")));
    auto* rgTipo = add(new RadioGroup(QStringLiteral("rgTipo"), QStringLiteral("Tipo")));
    rgTipo->setItems({QStringLiteral("Normal"), QStringLiteral("Encerramento"), QStringLiteral("Ambos")});
    // Columns change where the buttons stand, not their numbers: button(2) is still the third
    // item.
    rgTipo->setColumns(2);
    auto* ckls = add(new CheckListBox(QStringLiteral("cklsOpcoesRel")));
    auto* seAno = add(new SpinEdit(QStringLiteral("seAno"), 1900, 9999));
    int combo = 0, check = 0, radio = 0, spin = 0;
    QList<int> ticks;
    cbTipo->OnChange = [&] { ++combo; };
    ckSintetica->OnClick = [&] { ++check; };
    rgTipo->OnClick = [&] { ++radio; };
    ckls->OnClickCheck = [&](int i) { ticks << i; };
    seAno->OnChange = [&] { ++spin; };
    show();

    cbTipo->setItemIndex(1);  // by code: no event
    EXPECT_EQ(combo, 0);
    cbTipo->setFocus();
    // Up moves from item 1 to item 0, so the user's change gives the first and only event.
    QTest::keyClick(cbTipo, Qt::Key_Up);
    EXPECT_EQ(combo, 1);
    EXPECT_EQ(cbTipo->text(), QStringLiteral("06 - PIS/PASEP"));

    ckSintetica->setChecked(true);  // the check box's event runs for code too
    // The click goes near the left edge, on the box itself. The layout may stretch the control far
    // beyond its caption, and a click in the empty middle would not tick it.
    QTest::mouseClick(ckSintetica, Qt::LeftButton, {}, QPoint(8, ckSintetica->height() / 2));
    // One event from setChecked(true) and one from the click, which takes the tick off again.
    EXPECT_EQ(check, 2);
    EXPECT_FALSE(ckSintetica->isChecked());
    setFontColor(ckSintetica, Qt::red);
    setFontBold(ckSintetica, true);
    EXPECT_TRUE(ckSintetica->font().bold());
    EXPECT_EQ(ckSintetica->palette().color(QPalette::WindowText), QColor(Qt::red));

    // No choice is made until the user or code makes one, and that is index -1.
    EXPECT_EQ(rgTipo->itemIndex(), -1);
    QTest::mouseClick(rgTipo->button(2), Qt::LeftButton, {}, QPoint(8, rgTipo->button(2)->height() / 2));
    EXPECT_EQ(rgTipo->itemIndex(), 2);
    rgTipo->setItemIndex(0);
    // The click on button 2 and the setItemIndex(0) count one each.
    EXPECT_EQ(radio, 2);
    EXPECT_EQ(rgTipo->button(0)->text(), QStringLiteral("Normal"));

    for (const char* t : {"Balancete", "Razão", "Diário"})
        ckls->addItem(QString::fromUtf8(t));
    // The list becomes Balancete, Balanço, Razão, Diário. Removing index 2 then takes Razão out
    // and moves Diário from 3 to 2. Balanço comes in already ticked, and even that fires no event.
    ckls->insertItem(1, QStringLiteral("Balanço"), true);
    ckls->removeItem(2);
    EXPECT_EQ(ckls->count(), 3);
    EXPECT_EQ(ckls->itemText(2), QStringLiteral("Diário"));
    EXPECT_TRUE(ckls->checked(1));
    EXPECT_TRUE(ticks.isEmpty());  // adding items is no click
    ckls->setChecked(2, true);
    EXPECT_TRUE(ckls->checked(2));
    // The event carries the index of the item ticked, here 2.
    EXPECT_EQ(ticks, QList<int>{2});

    seAno->setValue(2024);
    // Below the minimum of 1900, so the value is pulled up to it and not refused.
    seAno->setValue(1800);
    EXPECT_EQ(seAno->value(), 1900);
    QTest::keyClick(seAno, Qt::Key_Up);
    EXPECT_EQ(seAno->value(), 1901);
    // One for 2024, one for the clamped 1900 and one for the Up key that gives 1901.
    EXPECT_EQ(spin, 3);
}

// OnChange reports tab changes by the user and keeps quiet for setActivePage(). A hidden page
// keeps its place and comes back between its neighbours.
TEST_F(Controls, PagesComeAndGoAndReportTabChanges)
{
    auto* pc = add(new PageControl(QStringLiteral("pcPrincipal")));
    TabSheet* tsGeral = pc->addPage(QStringLiteral("tsGeral"), QStringLiteral("Geral"));
    TabSheet* tsTmp = pc->addPage(QStringLiteral("tsTmp"), QStringLiteral("Tmp"));
    TabSheet* tsOutras = pc->addPage(QStringLiteral("tsOutras"), QStringLiteral("Outras Opções"));
    pc->setTabVisible(tsTmp, false);
    int changes = 0;
    pc->OnChange = [&] { ++changes; };
    show();

    EXPECT_EQ(pc->activePage(), tsGeral);
    EXPECT_FALSE(pc->isTabVisible(tsTmp));
    // Also moves away from the first page, so that the click on its tab below is a real change.
    pc->setActivePage(tsOutras);  // by code: no event
    EXPECT_EQ(changes, 0);
    QTest::mouseClick(pc->tabBar(), Qt::LeftButton, {}, pc->tabBar()->tabRect(0).center());
    EXPECT_EQ(pc->activePage(), tsGeral);
    EXPECT_EQ(changes, 1);
    pc->setTabVisible(tsTmp, true);
    EXPECT_TRUE(pc->isTabVisible(tsTmp));
    // Tab 1 is "Tmp" once it is visible again, in the order in which the pages were added.
    QTest::mouseClick(pc->tabBar(), Qt::LeftButton, {}, pc->tabBar()->tabRect(1).center());
    EXPECT_EQ(pc->activePage(), tsTmp);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(tsTmp->caption(), QStringLiteral("Tmp"));
}

// Builds a small chart of accounts, looks nodes up by id, double-clicks one and removes a branch
// with its children.
TEST_F(Controls, TreeNodesByIdBoldAndExpanded)
{
    auto* tv = add(new TreeView(QStringLiteral("tvPlanoCtas")));
    // Painting is off until endUpdate(), so a large tree can be filled without being redrawn for
    // each node. The two calls have to be paired, or the tree stays frozen.
    tv->beginUpdate();
    EXPECT_FALSE(tv->updatesEnabled());
    QTreeWidgetItem* ativo = tv->addNode(nullptr, QStringLiteral("1 - ATIVO"));
    TreeView::setBold(ativo, true);
    QTreeWidgetItem* circ = tv->addNode(ativo, QStringLiteral("1.1 - CIRCULANTE"));
    TreeView::setBold(circ, true);
    QTreeWidgetItem* caixa = tv->addNode(circ, QStringLiteral("1.1.01 - CAIXA"));
    QTreeWidgetItem* bancos = tv->addNode(circ, QStringLiteral("1.1.02 - BANCOS"));
    tv->endUpdate();
    EXPECT_TRUE(tv->updatesEnabled());
    tv->fullExpand();
    QTreeWidgetItem* dbl = nullptr;
    tv->OnDblClick = [&](QTreeWidgetItem* node) { dbl = node; };
    show();

    // The id is kept as a number, so the search after the removal needs no pointer to a node that
    // is gone from the tree.
    const qint64 idCaixa = TreeView::nodeId(caixa);
    EXPECT_NE(idCaixa, TreeView::nodeId(bancos));
    EXPECT_EQ(tv->findNode(idCaixa), caixa);
    EXPECT_TRUE(ativo->font(0).bold());
    EXPECT_FALSE(caixa->font(0).bold());
    EXPECT_TRUE(ativo->isExpanded() && circ->isExpanded());

    QCoreApplication::processEvents();  // the view lays its items out late
    const QRect r = tv->visualItemRect(bancos);
    ASSERT_TRUE(r.isValid());
    // As the window system sends it: a click, then the double click.
    QTest::mouseClick(tv->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(tv->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(dbl, bancos);

    // Removing "1.1" takes CAIXA and BANCOS with it: the id of CAIXA is no longer found, and ATIVO
    // has no children left.
    tv->removeNode(circ);
    EXPECT_EQ(tv->findNode(idCaixa), nullptr);
    EXPECT_EQ(tv->topLevelItem(0)->childCount(), 0);
}

// Three separate parts: status panels by index, a popup menu that sets its captions as it opens,
// and a file name edit with its dialog.
TEST_F(Controls, StatusBarPopupMenuAndFileName)
{
    auto* sb = add(new StatusBar(QStringLiteral("sbStatus")));
    sb->addPanel(200, QStringLiteral("F2 - Novo"));
    sb->addPanel(50);
    sb->addPanel();
    sb->setPanelText(2, QStringLiteral("Registros Encontrados: 12"));
    auto* tv = add(new TreeView(QStringLiteral("tvContas")));
    auto* menu = new PopupMenu(QStringLiteral("puArvore"), form);
    // The item's handler flips this flag and OnPopup reads it, so a caption follows the state at
    // the moment the menu opens and not at the moment of the choice.
    bool all = false;
    QAction* selecionar = menu->addItem(QStringLiteral("miSelecionar"), QStringLiteral("Selecionar todos"), [&] { all = !all; });
    menu->OnPopup = [&] {
        selecionar->setText(all ? QStringLiteral("Deselecionar todos") : QStringLiteral("Selecionar todos"));
    };
    menu->attachTo(tv);
    auto* edArquivo = add(new FileNameEdit(QStringLiteral("edArquivo"), FileNameEdit::Kind::Open));
    edArquivo->setFilter(QStringLiteral("Arquivos OFX|*.ofx"));
    int fileChanges = 0;
    edArquivo->OnChange = [&] { ++fileChanges; };
    show();

    EXPECT_EQ(sb->panelCount(), 3);
    EXPECT_EQ(sb->panelText(0), QStringLiteral("F2 - Novo"));
    EXPECT_EQ(sb->panelText(2), QStringLiteral("Registros Encontrados: 12"));
    EXPECT_EQ(sb->findChild<QLabel*>(QStringLiteral("sbStatus_panel0"))->width(), 200);

    // The menu opens on a right click, after OnPopup set its captions.
    selecionar->trigger();
    // A context menu event needs the point both in the widget and on the screen. It goes to the
    // viewport, the part of a tree that lies under the mouse.
    QContextMenuEvent right(QContextMenuEvent::Mouse, QPoint(5, 5), tv->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(tv->viewport(), &right);
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }));
    EXPECT_EQ(selecionar->text(), QStringLiteral("Deselecionar todos"));
    // An open popup takes mouse input for itself, so it is closed before the next click.
    menu->close();

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("extrato.ofx"));
    QFile(path).open(QIODevice::WriteOnly);
    // Has to come before the click: the dialog opens inside it, and the file name is already set
    // when the click returns.
    driver.expectOpenFile(path);
    QTest::mouseClick(edArquivo->findChild<QToolButton*>(QStringLiteral("edArquivo_button")), Qt::LeftButton);
    EXPECT_EQ(edArquivo->fileName(), path);
    EXPECT_EQ(fileChanges, 1);
    // The filter is set as "text|pattern" and reaches the dialog in Qt's form, "text (pattern)".
    // The driver records the filters in the buttons list.
    EXPECT_EQ(driver.seen().back().shown.buttons, QStringList{QStringLiteral("Arquivos OFX (*.ofx)")});
    // The same file chosen again is reported again; a cancelled dialog is not.
    driver.expectOpenFile(path);
    edArquivo->browse();
    EXPECT_EQ(fileChanges, 2);
    // No path means that the user cancels: neither the event count nor the file name may change.
    driver.expectOpenFile(std::nullopt);
    edArquivo->browse();
    EXPECT_EQ(fileChanges, 2);
    EXPECT_EQ(edArquivo->fileName(), path);
}

// A panel of a set width grows to show its whole text, as set first or later.
TEST_F(Controls, StatusPanelsShowTheirWholeTexts)
{
    auto* sb = add(new StatusBar(QStringLiteral("sbStatus")));
    sb->addPanel(150, QStringLiteral("F3 - Pesquisa Lançamentos"));
    sb->addPanel(200);
    sb->addPanel(95, QStringLiteral("0"));
    sb->addPanel();
    show();
    // Longer than the first text, which was empty, and set after the window is shown, so the panel
    // has to grow in a bar already laid out.
    sb->setPanelText(1, QStringLiteral("Data de processamento: 01/03/2024"));
    sb->setPanelText(3, QStringLiteral("Registros Encontrados: 12"));
    // The layout takes up new widths when events are handled; measuring before that could read the
    // old ones.
    QApplication::processEvents();
    for (int i = 0; i < 3; ++i)  // the last one takes what the bar has left
        EXPECT_TRUE(ctb::test::panelFits(*sb, i)) << i;
    // A short text keeps the width set.
    EXPECT_EQ(sb->findChild<QLabel*>(QStringLiteral("sbStatus_panel2"))->width(), 95);
}

// position() counts every step up to the maximum, while the gauge is redrawn when the set interval
// has passed or the end is reached. Long runs thus spend little time on drawing.
TEST_F(Controls, ProgressGaugeMovesAFewTimesASecondAndEndsAtTheMaximum)
{
    ProgressWindow splash;
    splash.start(1000, QStringLiteral("Aguarde."));
    for (int i = 0; i < 10; ++i)
        splash.step();
    EXPECT_EQ(splash.position(), 10);
    EXPECT_EQ(splash.gauge()->value(), 0);  // a few milliseconds: not drawn yet
    // Waits a little longer than the interval, so the next step is due for drawing and shows 11,
    // the ten unseen steps included.
    QTest::qWait(ProgressWindow::IntervaloGaugeMs + 20);
    splash.step();
    EXPECT_EQ(splash.gauge()->value(), 11);
    // 11 + 995 = 1006 steps, six more than announced: both the position and the gauge stop at
    // 1000.
    for (int i = 0; i < 995; ++i)
        splash.step();
    EXPECT_EQ(splash.gauge()->value(), 1000);  // the last step always shows
    EXPECT_EQ(splash.position(), 1000);
    // Starting again with another maximum sets the count and the gauge back to 0.
    splash.start(7, QStringLiteral("Aguarde."));
    EXPECT_EQ(splash.gauge()->value(), 0);
    EXPECT_EQ(splash.position(), 0);
    splash.finish();
}

// While the progress window is open, processMessages() lets timers and painting go on, but clicks
// on other windows are lost. They are not kept for later either, as the last count shows.
TEST_F(Controls, ProgressWindowRepaintsWhileOtherWindowsWait)
{
    int clicks = 0;
    auto* bbNovo = add(new Button(QStringLiteral("bbNovo"), QStringLiteral("&Novo")));
    bbNovo->OnClick = [&] { ++clicks; };
    show();

    ProgressWindow splash;
    splash.start(3, QStringLiteral("Aguarde. Consultando Dados do Relatório.. "));
    EXPECT_TRUE(splash.isVisible());
    bool timerRan = false;
    for (int row = 0; row < 3; ++row) {
        // A timer of zero fires as soon as events are handled, which shows that processMessages()
        // does handle them.
        QTimer::singleShot(0, [&] { timerRan = true; });
        // A click on the other window, as the window system would deliver it.
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, bbNovo->mapTo(form, bbNovo->rect().center()));
        // A step with an empty text keeps the line shown before: "Linha 2" is set in the second
        // pass and is still there after the third.
        splash.step(row == 1 ? QStringLiteral("Linha 2") : QString());
        processMessages();
    }
    EXPECT_TRUE(timerRan);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(splash.gauge()->value(), 3);  // the last step shows
    EXPECT_EQ(splash.text(), QStringLiteral("Linha 2"));
    splash.Close();  // not the user's to close
    EXPECT_TRUE(splash.isVisible());
    splash.finish();
    EXPECT_FALSE(splash.isVisible());

    // The same click now arrives. A count of 1, not 4, shows that the three earlier clicks were
    // dropped.
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, bbNovo->mapTo(form, bbNovo->rect().center()));
    EXPECT_EQ(clicks, 1);
}

// When the progress window goes, the keyboard has to return to the window and the field in use
// before. Two rivals could take it instead: a stay-on-top window shown later, and the first field
// of the right window.
TEST_F(Controls, AfterTheProgressWindowTheWindowTheRunStartedFromHasTheKeyboardAgain)
{
    // Another window of ours, stay-on-top and shown later, must not take the keys.
    Form outra(QStringLiteral("fmOutra"));
    auto* edOutra = new Edit(QStringLiteral("edOutra"), &outra);
    (new QVBoxLayout(&outra))->addWidget(edOutra);
    outra.setFormStyle(FormStyle::StayOnTop);
    // Placed first and not the one in use. If the window were activated without its old focus, the
    // keys could land here.
    auto* edConta = add(new Edit(QStringLiteral("edConta")));
    auto* edHistorico = add(new Edit(QStringLiteral("edHistorico")));
    show();
    outra.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));

    const struct {
        const char* caso;
        bool perguntaAntes;  // the run starts as a question box closes, as "Sim" starts a rebuild
    } casos[] = {{"direct", false}, {"after a question", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        // The other window was active last, so the form is brought back to the front for each
        // pass.
        form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form));
        edHistorico->setFocus();
        // Emptied because the pass before typed "PAGTO" here and the check compares the whole
        // text.
        edHistorico->clear();
        ProgressWindow splash;
        auto executar = [&] {
            splash.start(3, QStringLiteral("Aguarde."));
            // The progress window has to become active first, or there would be no activation to
            // give back.
            ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &splash; }));
            for (int i = 0; i < 3; ++i) {
                splash.step();
                processMessages();
            }
            splash.finish();
        };
        if (c.perguntaAntes) {
            // Registered first, as msg::question() returns when the box has been answered.
            driver.expectQuestion(QStringLiteral("Deseja Realmente Atualizar os Saldos das Contas?"),
                                  QStringLiteral("Sim"));
            ASSERT_EQ(msg::question(QStringLiteral("Deseja Realmente Atualizar os Saldos das Contas?"),
                                    {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não"),
                      QStringLiteral("Sim"));
        }
        executar();
        // The window system hands over activation in its own time, so it is waited for. On failure
        // the message names the window that has it.
        EXPECT_TRUE(waitFor([&] { return QApplication::activeWindow() == form; }))
            << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                               : std::string("no window active"));
        EXPECT_EQ(QApplication::focusWidget(), edHistorico);
        // Typing goes on where it was.
        QTest::keyClicks(nullptr, QStringLiteral("PAGTO"));
        EXPECT_EQ(edHistorico->text(), QStringLiteral("PAGTO"));
        EXPECT_TRUE(edOutra->text().isEmpty());
        EXPECT_TRUE(edConta->text().isEmpty());
    }
}

// Lays out a window like the real ones, saves its picture for people to look at, and checks its
// size and that something is drawn on it.
TEST_F(Controls, ScreenshotOfASampleWindow)
{
    form->setCaption(QStringLiteral("Pcb18 - Lançamentos Contábeis"));
    auto* fields = new QFormLayout;
    // Added to the form's layout before it has rows, so the fields put into it become children of
    // the form.
    layout->addLayout(fields);
    auto* deData = new DateEdit(QStringLiteral("deData"));
    deData->setDate(QDate(2024, 3, 5));
    fields->addRow(QStringLiteral("Data"), deData);
    auto* edHistorico = new Edit(QStringLiteral("edHistorico"));
    edHistorico->setText(QStringLiteral("PAGAMENTO DE FORNECEDOR"));
    fields->addRow(QStringLiteral("Histórico"), edHistorico);
    auto* edValor = new CurrencyEdit(QStringLiteral("edValor"));
    edValor->setValue(Currency::fromRaw(12345600));
    fields->addRow(QStringLiteral("Valor"), edValor);
    auto* cbTipo = new ComboBox(QStringLiteral("cbTipo"), ComboStyle::DropDownList);
    cbTipo->addItems({QStringLiteral("Normal"), QStringLiteral("Encerramento")});
    fields->addRow(QStringLiteral("Tipo"), cbTipo);
    auto* pc = add(new PageControl(QStringLiteral("pcLancamento")));
    TabSheet* tsContas = pc->addPage(QStringLiteral("tsContas"), QStringLiteral("Contas"));
    pc->addPage(QStringLiteral("tsLote"), QStringLiteral("Lote"));
    auto* tv = new TreeView(QStringLiteral("tvPlanoCtas"));
    auto* pageLayout = new QVBoxLayout(tsContas);
    pageLayout->addWidget(tv);
    QTreeWidgetItem* ativo = tv->addNode(nullptr, QStringLiteral("1 - ATIVO"));
    TreeView::setBold(ativo, true);
    tv->addNode(ativo, QStringLiteral("1.1.01 - CAIXA"));
    tv->addNode(ativo, QStringLiteral("1.1.02 - BANCOS"));
    tv->fullExpand();
    auto* ck = add(new CheckBox(QStringLiteral("ckLote"), QStringLiteral("Lançamento em lote")));
    ck->setChecked(true);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    // The first pair is written out to fix the element type; the others can then be plain braces.
    for (auto [name, caption] : {std::pair{"bbNovo", "&Novo"}, {"bbGravar", "&Gravar"}, {"bbCancelar", "&Cancelar"}})
        buttons->addWidget(new Button(QString::fromLatin1(name), QString::fromUtf8(caption)));
    auto* sb = add(new StatusBar(QStringLiteral("sbStatus")));
    sb->addPanel(200, QStringLiteral("F8 - Pesquisa  F9 - Contas"));
    sb->addPanel(-1, QStringLiteral("Lançamento(s) Inserido(s): 1"));
    form->setClientSize(520, 460);
    show();

    const QString dir = QString(CTB_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    const QString file = dir + QStringLiteral("/sample_form.png");
    // A picture left by an earlier run is removed, so the one read back below is the one just
    // saved.
    QFile::remove(file);
    const QImage image = form->grab().toImage();
    ASSERT_TRUE(image.save(file));
    // The picture is in device pixels: on a screen with ratio 2 it is twice the window's size both
    // ways.
    EXPECT_EQ(QImage(file).size(), form->size() * form->devicePixelRatio());
    // Something was drawn: more than one colour.
    EXPECT_NE(image.pixelColor(5, 5), image.pixelColor(deData->mapTo(form, QPoint(10, 10))));
}
