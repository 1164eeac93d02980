// Window life, modal results, key preview and the event guard, on real windows
// offscreen.
#include "Controls.h"
#include "Form.h"
#include "Guard.h"
#include "Messages.h"
#include "Modal.h"
#include "Placement.h"
#include "ProgressWindow.h"

#include "Abort.h"
#include "QtPrinters.h"
#include "UiDriver.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <gtest/gtest-spi.h>

using namespace ctb;
using namespace ctb::ui;
using ctb::test::UiTest;
using ctb::test::waitFor;

namespace {

// A small window in the manner of the module's windows.
class TfmTeste : public Form {
public:
    // The tests find a window by this name: windowsNamed, activeFormName and driver.expectForm all
    // go by it, so a test with several windows open at once gives each its own.
    explicit TfmTeste(const QString& name = QStringLiteral("fmTeste")) : Form(name)
    {
        setCaption(QStringLiteral("Janela de Teste"));
        edCodigo = new Edit(QStringLiteral("edCodigo"), this);
        bbOk = new Button(QStringLiteral("bbOk"), QStringLiteral("&Ok"), this);
        // The button has no click handler; the result set here is what ends ShowModal with Ok when
        // it is clicked.
        bbOk->setModalResult(ModalResult::Ok);
        bbNovo = new Button(QStringLiteral("bbNovo"), QStringLiteral("&Novo"), this);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(edCodigo);
        layout->addWidget(bbNovo);
        layout->addWidget(bbOk);
        // Set in the constructor, yet createForm is expected to leave creates at 1, so OnCreate
        // has to fire after the constructor body has run.
        OnCreate = [this] { ++creates; };
        OnShow = [this] { ++shows; };
    }
    Edit* edCodigo;
    Button* bbOk;
    Button* bbNovo;
    int creates = 0;
    int shows = 0;
};

// Shared by ShowJanela and the tests that reopen a window. It tests false once the window has
// freed itself and goes on pointing at one that is merely hidden, which is how ShowJanela tells
// creating from reusing.
FormVar<TfmTeste> fmTeste;

// As the window dispatcher does: create on demand, show modeless.
void ShowJanela()
{
    if (!fmTeste)
        createForm(fmTeste);
    fmTeste->Show();
}

int windowsNamed(const QString& name)
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<Form*>(w); f && f->objectName() == name && !f->isReleased())
            ++n;
    return n;
}

}  // namespace

// UiTest supplies the driver: a test queues what it expects before the dialog or window opens, and
// seen() then lists what was shown in order of opening.
class FormLife : public UiTest {};

TEST_F(FormLife, ModalWindowAnsweredByTheDriverReturnsItsResult)
{
    struct Case {
        const char* how;
        // Runs on the window while its modal loop is going. With nullptr the driver itself ends
        // the loop, with the result handed to expectForm.
        std::function<void(Form&)> act;
        ModalResult expected;
    } cases[] = {
        {"button with a result", [](Form& f) {
             auto* fm = static_cast<TfmTeste*>(&f);
             QTest::keyClicks(fm->edCodigo, "123");
             QTest::mouseClick(fm->bbOk, Qt::LeftButton);
         }, ModalResult::Ok},
        {"closed", [](Form& f) { f.Close(); }, ModalResult::Cancel},
        {"result set by code", [](Form& f) { f.setModalResult(ModalResult::Yes); }, ModalResult::Yes},
        {"left to the driver", nullptr, ModalResult::No},
    };
    for (const auto& c : cases) {
        // A new window for each case, so no modal result or typed text carries over from the case
        // before.
        TfmTeste fm;
        driver.expectForm(QStringLiteral("fmTeste"), c.act, c.expected);
        EXPECT_EQ(fm.ShowModal(), c.expected) << c.how;
        EXPECT_FALSE(fm.isVisible()) << c.how;
        EXPECT_FALSE(fm.isShownModal()) << c.how;
    }
    EXPECT_EQ(driver.seen().size(), 4u);
    EXPECT_EQ(driver.seen()[0].answer, QStringLiteral("Ok"));
    EXPECT_EQ(driver.seen()[0].shown.title, QStringLiteral("Janela de Teste"));
}

TEST_F(FormLife, NestedModalsAreAnsweredInTurn)
{
    QString typed;
    QString answer;
    TfmTeste outer(QStringLiteral("fmExterna"));
    // Neither this callback nor the expectation names a result, and nothing here closes the outer
    // window: the Ok that its ShowModal returns is the driver's default answer.
    driver.expectForm(QStringLiteral("fmExterna"), [&](Form&) {
        TfmTeste inner(QStringLiteral("fmInterna"));
        inner.edCodigo->setText(QStringLiteral("x"));
        EXPECT_EQ(inner.ShowModal(), ModalResult::Ok);
        // The inner window dies with this callback, so its text is copied out for the checks after
        // the outer loop. "x" set beforehand and "yz" typed by the driver make "xyz".
        typed = inner.edCodigo->text();
        answer = msg::question(QStringLiteral("Confirma?"), {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não");
    });
    driver.expectForm(QStringLiteral("fmInterna"), [](Form& f) {
        QTest::keyClicks(static_cast<TfmTeste&>(f).edCodigo, "yz");
        EXPECT_EQ(msg::inputBox(QStringLiteral("Entrada de Dados"), QStringLiteral("Período"), QStringLiteral("01/2024")),
                  QStringLiteral("02/2024"));
    });
    driver.expectInput(QStringLiteral("Período"), QStringLiteral("02/2024"));
    // Part of the text is enough to match: "Confirma" answers the question "Confirma?". The four
    // expectations stand in the order in which their windows open.
    driver.expectQuestion(QStringLiteral("Confirma"), QStringLiteral("Sim"));

    EXPECT_EQ(outer.ShowModal(), ModalResult::Ok);
    EXPECT_EQ(typed, QStringLiteral("xyz"));
    EXPECT_EQ(answer, QStringLiteral("Sim"));
    ASSERT_EQ(driver.seen().size(), 4u);
    // Each dialog has to open over the innermost modal window: entry 1 is fmInterna over
    // fmExterna, entry 2 the input box over fmInterna. An input box parented to the outer window
    // would lie under the inner one.
    EXPECT_EQ(driver.seen()[1].shown.parentName, QStringLiteral("fmExterna"));
    EXPECT_EQ(driver.seen()[2].shown.parentName, QStringLiteral("fmInterna"));
}

TEST_F(FormLife, ModelessWindowShownTwiceStaysOneWindow)
{
    ShowJanela();
    TfmTeste* first = fmTeste;
    // A marker: a window created anew or reset by the second ShowJanela would lose this text.
    first->edCodigo->setText(QStringLiteral("mantido"));
    ShowJanela();
    EXPECT_EQ(fmTeste.get(), first);
    EXPECT_EQ(windowsNamed(QStringLiteral("fmTeste")), 1);
    EXPECT_EQ(first->creates, 1);
    // Showing a window that is already visible does not fire OnShow again; one that was hidden in
    // between does, and then the count goes to 2.
    EXPECT_EQ(first->shows, 1);
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isModal());
    EXPECT_EQ(first->edCodigo->text(), QStringLiteral("mantido"));  // nothing reset
}

TEST_F(FormLife, WindowThatFreesItselfIsGoneAndItsVariableCleared)
{
    ShowJanela();
    // A QPointer turns null when its object is deleted, so it can be read both while the closed
    // window still exists and after it has gone. A raw pointer would dangle.
    QPointer<TfmTeste> first = fmTeste.get();
    first->OnClose = [](CloseAction& action) { action = CloseAction::Free; };
    first->Close();
    EXPECT_FALSE(fmTeste);  // at once, before the window is deleted
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(waitFor([&] { return first.isNull(); }));

    ShowJanela();
    ASSERT_TRUE(fmTeste);
    // The counter belongs to the window, so 1 here means a new object was created, not that the
    // old one came back.
    EXPECT_EQ(fmTeste->creates, 1);
    EXPECT_TRUE(fmTeste->edCodigo->text().isEmpty());
    EXPECT_EQ(windowsNamed(QStringLiteral("fmTeste")), 1);
}

TEST_F(FormLife, AModalWindowThatFreesItselfOutlivesItsOwnLoop)
{
    // Deferred deletes run inside the loop (as a nested loop may run them): the
    // window is freed only once ShowModal is done with it.
    auto* f = new Form(QStringLiteral("fmLivre"));
    // Free makes the window delete itself, so it lives on the heap and nothing in the test deletes
    // it.
    f->setDefaultCloseAction(CloseAction::Free);
    QPointer<Form> janela = f;
    driver.expectForm(QStringLiteral("fmLivre"), [](Form& w) {
        w.Close();
        // Forces the pending deletes while ShowModal is still on the stack. Had Close already
        // posted the window's own delete, the window would be destroyed here and ShowModal would
        // return into freed memory.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    EXPECT_EQ(f->ShowModal(), ModalResult::Cancel);
    // Still alive straight after ShowModal; the deletion comes with the events that waitFor lets
    // run.
    ASSERT_FALSE(janela.isNull());
    EXPECT_TRUE(waitFor([&] { return janela.isNull(); }));
}

TEST_F(FormLife, HiddenWindowComesBackAsItWas)
{
    ShowJanela();
    TfmTeste* first = fmTeste;
    first->edCodigo->setText(QStringLiteral("última pesquisa"));
    first->Close();  // the default action only hides
    // Runs any deletion that Close may have posted. Without it, a window wrongly released would
    // still look alive in the checks below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first->isVisible());
    ASSERT_EQ(fmTeste.get(), first);
    ShowJanela();
    EXPECT_EQ(fmTeste.get(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->edCodigo->text(), QStringLiteral("última pesquisa"));
    EXPECT_EQ(first->shows, 2);
}

TEST_F(FormLife, CloseQueryAndCloseActionNoneKeepTheWindowOpen)
{
    TfmTeste fm;
    bool allow = false;
    CloseAction action = CloseAction::None;
    int closes = 0;
    // Both handlers read locals by reference, so the test changes the window's answer between
    // calls to Close without setting new handlers.
    fm.OnCloseQuery = [&](bool& canClose) { canClose = allow; };
    fm.OnClose = [&](CloseAction& a) { ++closes; a = action; };
    fm.Show();
    fm.Close();
    EXPECT_TRUE(fm.isVisible());
    EXPECT_EQ(closes, 0);  // refused before OnClose
    allow = true;
    // The query now agrees, so OnClose runs and is counted, but it answers None and the window
    // stays. The third Close answers Hide and is the first to take it off the screen.
    fm.Close();
    EXPECT_TRUE(fm.isVisible());
    EXPECT_EQ(closes, 1);
    action = CloseAction::Hide;
    fm.Close();
    EXPECT_FALSE(fm.isVisible());

    // A modal window that refuses keeps its loop going until it agrees.
    allow = false;
    // Ok is refused by OnCloseQuery and put back to None, so the loop goes on. Once allow is true
    // the driver ends it with Retry; getting Ok from ShowModal would mean that the refused result
    // had been kept.
    driver.expectForm(QStringLiteral("fmTeste"), [&](Form& f) {
        f.setModalResult(ModalResult::Ok);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.modalResult(), ModalResult::None);
        allow = true;
    }, ModalResult::Retry);
    EXPECT_EQ(fm.ShowModal(), ModalResult::Retry);
}

TEST_F(FormLife, StylesPositionAndSize)
{
    TfmTeste fm;
    // Set before the loop because each border style rewrites the window flags, and the hint has to
    // come through every rewrite.
    fm.setFormStyle(FormStyle::StayOnTop);
    EXPECT_TRUE(fm.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

    struct Case {
        BorderStyle border;
        // Has no say for a Sizeable window, which is expected to have the button though the row
        // passes false. A Dialog has it just when this is true, and gets no maximise button either
        // way.
        bool minimize;
        Qt::WindowType type;
        bool minButton, maxButton;
    } cases[] = {
        {BorderStyle::Sizeable, false, Qt::Window, true, true},
        {BorderStyle::Dialog, true, Qt::Dialog, true, false},
        {BorderStyle::Dialog, false, Qt::Dialog, false, false},
        {BorderStyle::ToolWindow, false, Qt::Tool, false, false},
    };
    // One window goes through all the rows, so hints left from the row before must be cleared too:
    // the second Dialog row has to lose the minimise button that the first one gained.
    for (const auto& c : cases) {
        fm.setBorderStyle(c.border);
        fm.setMinimizeButton(c.minimize);
        EXPECT_EQ(fm.windowType(), c.type);
        EXPECT_EQ(fm.windowFlags().testFlag(Qt::WindowMinimizeButtonHint), c.minButton);
        EXPECT_EQ(fm.windowFlags().testFlag(Qt::WindowMaximizeButtonHint), c.maxButton);
        EXPECT_TRUE(fm.windowFlags().testFlag(Qt::WindowStaysOnTopHint));  // kept across border changes
    }

    TfmTeste centred(QStringLiteral("fmCentro"));
    centred.setPosition(Position::ScreenCenter);
    centred.setClientSize(380, 200);
    centred.Show();
    EXPECT_EQ(centred.size(), QSize(380, 200));
    // Centred, give or take the frame.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Read after Show, since the native window and its frame do not exist before.
    const QMargins frame = centred.windowHandle()->frameMargins();
    // The centring may count the frame while geometry() leaves it out, hence the margin. The extra
    // 1 is for rounding: the centre of a window 380 wide is its left edge plus 189, not 189.5.
    EXPECT_LE(std::abs(centred.geometry().center().x() - screen.center().x()), frame.left() + 1);
    EXPECT_LE(std::abs(centred.geometry().center().y() - screen.center().y()), frame.top() + 1);

    TfmTeste big(QStringLiteral("fmGrande"));
    big.setFormWindowState(WindowState::Maximized);
    big.Show();
    // The window system may maximise the window some time after Show returns, so the state is
    // waited for.
    EXPECT_TRUE(waitFor([&] { return big.isMaximized(); }));
    EXPECT_EQ(big.formWindowState(), WindowState::Maximized);
}

TEST_F(FormLife, ActiveWindowByNameAndActivateEvent)
{
    TfmTeste a(QStringLiteral("fmLFGNREReceitas"));
    TfmTeste b(QStringLiteral("fmOutra"));
    int activations = 0;
    a.OnActivate = [&] { ++activations; };
    b.Show();
    a.Show();
    ASSERT_TRUE(waitFor([] { return activeFormName() == QStringLiteral("fmLFGNREReceitas"); }));
    EXPECT_EQ(activeForm(), &a);
    // At least one, not exactly one: the window system decides how often a window is activated
    // while two are being shown.
    EXPECT_GE(activations, 1);
    // b is already visible, so this Show has to bring it forward and activate it, not just make it
    // visible.
    b.Show();
    EXPECT_TRUE(waitFor([] { return activeFormName() == QStringLiteral("fmOutra"); }));
}

TEST_F(FormLife, DialogsOpenOverTheStayOnTopWindow)
{
    TfmTeste top(QStringLiteral("fmTopo"));
    top.setFormStyle(FormStyle::StayOnTop);
    top.Show();
    // The warning takes the active window as its parent, so fmTopo must be active before it is
    // raised.
    ASSERT_TRUE(waitFor([] { return activeFormName() == QStringLiteral("fmTopo"); }));
    driver.expectWarning(QStringLiteral("Aviso: teste"));
    msg::warning(QStringLiteral("Aviso: teste"));
    ASSERT_EQ(driver.seen().size(), 1u);
    EXPECT_EQ(driver.seen()[0].shown.parentName, QStringLiteral("fmTopo"));

    QDialog dialog;
    // A plain QDialog lacks the stay-on-top hint and could open behind a window that has it;
    // placeOver passes the hint on from the window below.
    placeOver(dialog, &top);
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    TfmTeste modal(QStringLiteral("fmModal"));
    driver.expectForm(QStringLiteral("fmModal"), [](Form& f) {
        EXPECT_TRUE(f.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    });
    modal.ShowModal();
    EXPECT_EQ(driver.seen().back().shown.parentName, QStringLiteral("fmTopo"));
}

// --- Keys

namespace {
struct KeySeen {
    int key = 0;
    Qt::KeyboardModifiers shift;
    // Qt can offer one key twice, as a shortcut override and then as a key press. A count of 1 for
    // each click shows that the form hears of it once.
    int count = 0;
};

class TfmTeclas : public TfmTeste {
public:
    TfmTeclas() : TfmTeste(QStringLiteral("fmTeclas"))
    {
        tvContas = new QTreeWidget(this);
        tvContas->setObjectName(QStringLiteral("tvContas"));
        // Ctrl+A selects all the rows only in a view that allows several to be selected; with the
        // three items below, a key let through gives 3 selected rows.
        tvContas->setSelectionMode(QAbstractItemView::ExtendedSelection);
        for (const char* t : {"1", "2", "3"})
            new QTreeWidgetItem(tvContas, {QString::fromLatin1(t)});
        layout()->addWidget(tvContas);
        setKeyPreview(true);
        OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) {
            // The count is read from the old value before the whole struct is replaced, so it goes
            // up by one per call until a test resets seen.
            seen = {key, shift, seen.count + 1};
            // The key is passed by reference, and setting it to 0 tells the form that it has been
            // used. Left as it is, it goes on to the focused control, the default button or a
            // shortcut.
            if (consume)
                key = 0;
        };
    }
    QTreeWidget* tvContas;
    KeySeen seen;
    bool consume = true;
};
}  // namespace

TEST_F(FormLife, FunctionKeysCtrlLettersAndClearReachTheFormFirst)
{
    TfmTeclas fm;
    int shortcutFired = 0;
    auto* shortcut = new QAction(&fm);
    shortcut->setShortcut(QKeySequence(Qt::Key_F5));
    QObject::connect(shortcut, &QAction::triggered, [&] { ++shortcutFired; });
    // The shortcut works only once its action belongs to the window. It is here as a rival for F5,
    // as the default button is for Return.
    fm.addAction(shortcut);
    int novo = 0;
    fm.bbNovo->OnClick = [&] { ++novo; };
    fm.bbNovo->setDefault(true);
    fm.Show();
    // Keys sent to the native window reach the focused control, and shortcuts fire, only while the
    // window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fm));

    struct Case {
        QWidget* focus;
        int key;
        Qt::KeyboardModifiers shift;
    } cases[] = {
        {fm.edCodigo, Qt::Key_F1, Qt::NoModifier},
        {fm.edCodigo, Qt::Key_F5, Qt::NoModifier},  // before the window's own F5 shortcut
        {fm.edCodigo, Qt::Key_F12, Qt::ShiftModifier},
        {fm.tvContas, Qt::Key_F9, Qt::ControlModifier | Qt::AltModifier},
        {fm.edCodigo, Qt::Key_R, Qt::ControlModifier},
        {fm.tvContas, Qt::Key_A, Qt::ControlModifier},  // the view's select-all
        {fm.edCodigo, Qt::Key_Clear, Qt::NoModifier},
        {fm.edCodigo, Qt::Key_Escape, Qt::NoModifier},
        {fm.edCodigo, Qt::Key_Return, Qt::NoModifier},  // not the default button
        {fm.tvContas, Qt::Key_Enter, Qt::KeypadModifier},
    };
    for (const auto& c : cases) {
        c.focus->setFocus();
        fm.seen = {};
        // Through the window, as the keyboard delivers keys, shortcuts included.
        QTest::keyClick(fm.windowHandle(), Qt::Key(c.key), c.shift);
        EXPECT_EQ(fm.seen.count, 1) << c.key;
        EXPECT_EQ(fm.seen.key, c.key);
        EXPECT_EQ(fm.seen.shift, c.shift) << c.key;
    }
    // The loop's consumed keys must have had no other effect: F5 fired no action, Return pressed
    // no button and Ctrl+A selected no row.
    EXPECT_EQ(shortcutFired, 0);
    EXPECT_EQ(novo, 0);
    EXPECT_TRUE(fm.tvContas->selectedItems().isEmpty());
    EXPECT_TRUE(fm.isVisible());

    // Keys the form lets through go on to the control, the default button and shortcuts.
    fm.consume = false;
    fm.tvContas->setFocus();
    QTest::keyClick(fm.windowHandle(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(fm.tvContas->selectedItems().size(), 3);
    fm.edCodigo->setFocus();
    QTest::keyClick(fm.windowHandle(), Qt::Key_Return);
    EXPECT_EQ(novo, 1);
    // Other keys are no business of the preview.
    fm.seen = {};
    QTest::keyClicks(fm.edCodigo, "ab");
    EXPECT_EQ(fm.seen.count, 0);
    EXPECT_EQ(fm.edCodigo->text(), QStringLiteral("ab"));

    fm.setKeyPreview(false);
    fm.seen = {};
    QTest::keyClick(fm.windowHandle(), Qt::Key_F5);
    EXPECT_EQ(fm.seen.count, 0);
    // The first firing in the whole test: with the preview off, the same F5 that the form took in
    // the loop now reaches the action.
    EXPECT_EQ(shortcutFired, 1);
}

TEST_F(FormLife, ApplicationKeyFilterSeesKeysWhileInstalled)
{
    TfmTeste fm;
    fm.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fm));
    QStringList seen;
    // Returning true takes the key, false lets it go on. The name is noted before the choice, so X
    // and Down are both listed. A click is a press and a release, yet two clicks give two entries:
    // one call per click.
    ApplicationKeyFilter filter([&](int key, Qt::KeyboardModifiers, QWidget* focus) {
        seen << focus->objectName();
        return key == Qt::Key_Down;  // the search window moves its grid
    });
    fm.edCodigo->setFocus();
    QTest::keyClick(fm.windowHandle(), Qt::Key_X);
    EXPECT_TRUE(seen.isEmpty());
    filter.install();
    QTest::keyClick(fm.windowHandle(), Qt::Key_X);
    QTest::keyClick(fm.windowHandle(), Qt::Key_Down);
    EXPECT_EQ(seen, QStringList({QStringLiteral("edCodigo"), QStringLiteral("edCodigo")}));
    // One x was typed before the filter was installed and one while it was watching.
    EXPECT_EQ(fm.edCodigo->text(), QStringLiteral("xx"));  // X went on, Down was taken
    filter.remove();
    QTest::keyClick(fm.windowHandle(), Qt::Key_Y);
    EXPECT_EQ(seen.size(), 2);
    EXPECT_EQ(fm.edCodigo->text(), QStringLiteral("xxy"));
}

// --- The guard

TEST_F(FormLife, ExceptionsLeaveTheWindowUsable)
{
    TfmTeclas fm;
    fm.Show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fm));
    int clicks = 0;
    std::function<void()> thrower;
    fm.bbNovo->OnClick = [&] {
        // Counted before anything is thrown, so the three throwing clicks and the quiet one after
        // them make 4; a button left dead by an exception would fall short.
        ++clicks;
        if (thrower)
            thrower();
    };

    struct Case {
        const char* what;
        std::function<void()> thrower;
        const char* message;  // nullptr: nothing shown
    } cases[] = {
        {"silent abort", [] { throw ctb::Abort(); }, nullptr},
        {"error", [] { throw std::runtime_error("Número inválido"); }, "Número inválido"},
        {"anything", [] { throw 42; }, "Erro inesperado."},
    };
    for (const auto& c : cases) {
        thrower = c.thrower;
        // Queued before the click, because the error box opens and is answered inside it. The
        // silent case queues nothing, so a box there would fail the test.
        if (c.message)
            driver.expectError(QString::fromUtf8(c.message));
        const auto before = driver.seen().size();
        QTest::mouseClick(fm.bbNovo, Qt::LeftButton);
        EXPECT_EQ(driver.seen().size(), before + (c.message ? 1 : 0)) << c.what;
        EXPECT_TRUE(fm.isVisible()) << c.what;
    }
    thrower = nullptr;
    QTest::mouseClick(fm.bbNovo, Qt::LeftButton);
    EXPECT_EQ(clicks, 4);

    // Key handlers and timers are guarded the same way.
    fm.OnKeyDown = [](int&, Qt::KeyboardModifiers) { throw std::runtime_error("na tecla"); };
    driver.expectError(QStringLiteral("na tecla"));
    fm.edCodigo->setFocus();
    QTest::keyClick(fm.windowHandle(), Qt::Key_F2);
    // Plain letters do not go through the form's key handler, so they are typed without raising
    // the error a second time.
    QTest::keyClicks(fm.edCodigo, "ok");
    EXPECT_EQ(fm.edCodigo->text(), QStringLiteral("ok"));

    bool later = false;
    driver.expectError(QStringLiteral("no relógio"));
    singleShot(0, &fm, [] { throw std::runtime_error("no relógio"); });
    guard([&] { throw std::runtime_error("depois"); }, ErrorBox::Later);
    // Queued after guard has returned, which works only because ErrorBox::Later puts the box off
    // until events run. Shown at once, it would find no expectation for it.
    driver.expectError(QStringLiteral("depois"));
    QTimer::singleShot(0, &fm, [&] { later = true; });
    // Waits for both the flag and an empty queue: the plain timer may fire while an error box is
    // still to come.
    EXPECT_TRUE(waitFor([&] { return later && driver.pending() == 0; }));
}

TEST_F(FormLife, ProgressWindowCancelIsOfferedOnlyToACancellableRun)
{
    ProgressWindow janela;
    auto* cancelar = janela.findChild<Button*>("bbCancelar");
    ASSERT_TRUE(cancelar);
    // The same window serves both runs, so start has to set the button's visibility each time and
    // not just once.
    for (bool cancelavel : {false, true}) {
        SCOPED_TRACE(cancelavel);
        janela.start(10, QStringLiteral("Lendo"), cancelavel);
        EXPECT_EQ(cancelar->isVisible(), cancelavel);
        EXPECT_FALSE(janela.cancelled());
        janela.finish();
    }
    // Pressed once: the run reads it until the window is hidden; the next run starts afresh.
    janela.start(10, QStringLiteral("Lendo"), true);
    QTest::mouseClick(cancelar, Qt::LeftButton);
    EXPECT_TRUE(janela.cancelled());
    EXPECT_FALSE(cancelar->isEnabled());
    // Started again with no finish in between, so the cancellation stands: a run that goes on to
    // another stage under a new caption does not lose the user's request.
    janela.start(10, QStringLiteral("Carregando"), true);
    EXPECT_TRUE(janela.cancelled());
    janela.finish();
    EXPECT_FALSE(janela.isVisible());
    janela.start(10, QStringLiteral("Outra"), true);
    EXPECT_FALSE(janela.cancelled());
    EXPECT_TRUE(cancelar->isEnabled());
    janela.finish();

    // Esc cancels a cancellable run as the button does, and no other run.
    for (bool cancelavel : {false, true}) {
        SCOPED_TRACE(cancelavel);
        janela.start(10, QStringLiteral("Teclado"), cancelavel);
        QTest::keyClick(janela.windowHandle(), Qt::Key_Escape);
        EXPECT_EQ(janela.cancelled(), cancelavel);
        // Esc asks the run to stop but does not close the window, as it would a plain dialog;
        // finish is what hides it.
        EXPECT_TRUE(janela.isVisible());
        janela.finish();
    }
}

// The keyboard reaches "&Cancelar" of a run that offers it, and Space presses it.
TEST_F(FormLife, TheKeyboardReachesTheProgressWindowsCancelar)
{
    ProgressWindow janela;
    struct Caso {
        bool cancelavel;
        QStringList caminho;
    };
    for (const Caso& c : {Caso{true, {"bbCancelar"}}, Caso{false, {}}}) {
        SCOPED_TRACE(c.cancelavel);
        janela.start(10, QStringLiteral("Lançando"), c.cancelavel);
        const QStringList caminho = ctb::test::tabWalk(janela);
        EXPECT_EQ(caminho, c.caminho);
        // Nothing counts as missed in the run without a cancel either: its button is hidden, so
        // the empty walk is complete.
        EXPECT_EQ(ctb::test::notReached(janela, caminho), QStringList{});
        // The walk leaves the focus on the button. In the other run there is no stop, and
        // focusWidget() may be null.
        if (c.cancelavel)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(janela.cancelled(), c.cancelavel);
        janela.finish();
    }
}

TEST_F(FormLife, WaitCursorLastsForItsScope)
{
    {
        WaitCursor wait;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // A null override cursor means that the scope took back what it had set and left nothing on
    // the application's cursor stack.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// --- Placement

TEST_F(FormLife, PlacementAndGridLayoutSurviveClosingAndReopening)
{
    QTemporaryDir dir;
    // Declared after the directory, so it is destroyed first and its last write still finds the
    // folder.
    QSettings settings(dir.filePath(QStringLiteral("ctb.ini")), QSettings::IniFormat);
    auto open = [&] {
        createForm(fmTeste);
        auto* tree = new QTreeWidget(fmTeste);
        tree->setObjectName(QStringLiteral("tvLctos"));
        tree->setColumnCount(3);
        // A stretched last section would spoil the check of 140. Moving section 2 to the front
        // gives the order 2, 0, 1, and with 1 hidden, section 0 is the last one visible.
        tree->header()->setStretchLastSection(false);
        fmTeste->layout()->addWidget(tree);
        // The tree pointer is captured by value because the local goes away when open returns,
        // while the handlers run later. The settings belong to the test and can be held by
        // reference.
        fmTeste->OnShow = [&, tree] {
            restorePlacement(*fmTeste.get(), settings, QStringLiteral("fmTeste"));
            restoreHeaderLayout(*tree->header(), settings, QStringLiteral("fmTeste.tvLctos"));
        };
        fmTeste->OnClose = [&, tree](CloseAction& action) {
            savePlacement(*fmTeste.get(), settings, QStringLiteral("fmTeste"));
            saveHeaderLayout(*tree->header(), settings, QStringLiteral("fmTeste.tvLctos"));
            // Free makes the second open build a new window and tree, so the layout checked there
            // can have come only from the settings.
            action = CloseAction::Free;
        };
        fmTeste->Show();
        return tree;
    };

    QTreeWidget* tree = open();
    fmTeste->setGeometry(120, 90, 530, 410);
    tree->header()->resizeSection(0, 140);
    tree->header()->moveSection(2, 0);
    tree->header()->setSectionHidden(1, true);
    fmTeste->Close();
    ASSERT_FALSE(fmTeste);
    // The condition never comes true and the result is ignored; the call is there to let pending
    // events run before the next window is built.
    waitFor([] { return false; }, 0);

    tree = open();
    EXPECT_EQ(fmTeste->geometry(), QRect(120, 90, 530, 410));
    EXPECT_EQ(tree->header()->sectionSize(0), 140);
    EXPECT_EQ(tree->header()->logicalIndex(0), 2);
    EXPECT_TRUE(tree->header()->isSectionHidden(1));

    // A placement off every screen comes back onto the screen.
    settings.setValue(QStringLiteral("fmTeste/Left"), 90000);
    // Only the left edge was changed, so a placement is still found and the result is true even
    // though it had to be corrected. A name with nothing saved gives false.
    EXPECT_TRUE(restorePlacement(*fmTeste.get(), settings, QStringLiteral("fmTeste")));
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().intersects(fmTeste->geometry()));
    EXPECT_FALSE(restorePlacement(*fmTeste.get(), settings, QStringLiteral("fmNenhuma")));
}

// A window that closes on Esc takes it before its focused control, which would
// otherwise keep it (an edit's Esc undoes what was typed there); it closes by its
// own rules. Any other window leaves Esc to its controls and stays open.
TEST_F(FormLife, EscClosesOnlyAWindowThatClosesOnEscapeAndByItsRules)
{
    for (bool fecha : {false, true}) {
        SCOPED_TRACE(fecha);
        Form f(QStringLiteral("fmEsc"));
        auto* edit = new Edit(QStringLiteral("edTexto"), &f);
        (new QVBoxLayout(&f))->addWidget(edit);
        f.setClosesOnEscape(fecha);
        int fechamentos = 0;
        f.OnClose = [&](CloseAction& action) {
            ++fechamentos;
            action = CloseAction::Hide;
        };
        f.Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        edit->setFocus();
        QTest::keyClicks(edit, "digitado");
        // Sent to the edit itself, so the window can close only if it takes the key ahead of the
        // control that has the focus.
        QTest::keyClick(edit, Qt::Key_Escape);
        EXPECT_EQ(f.isVisible(), !fecha);
        // Checked beside the visibility because a window that merely hid itself on Esc would pass
        // the check above without ever asking OnClose.
        EXPECT_EQ(fechamentos, fecha ? 1 : 0);
        f.hide();
    }
}
