/*
 * Answers modal dialogs from a queue while the code that opened them is still waiting. Each expect
 * call appends the kinds, a text and an answer; modalStarting compares a new dialog with the front
 * of that queue and posts the answer on a zero timer, so that it runs from the dialog's own event
 * loop. The event filter catches modal windows that were never announced to modalStarting. The
 * keyboard walk further down shares no state with the driver: it sends Tab keys and follows the
 * application's focus widget.
 */
#include "UiDriver.h"

#include "DbGrid.h"
#include "ProgressWindow.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QWindow>

namespace ctb::test {

using ui::DialogKind;

namespace {
// Dynamic property that modalStarting sets and eventFilter reads; a modal window without it was
// not announced to the driver.
const char* const Announced = "ctbDriverAnnounced";

// Expected and shown texts both pass through here, so "a\r\nb", "a\rb" and "a\nb" compare equal.
// The pair goes first: replacing the lone CR first would turn CR LF into two line feeds.
QString normalised(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.replace(u'\r', u'\n');
}

// findChildren also descends into child windows, hence the window() test: a button of a nested
// dialog must not be taken for this one's. The caption must be equal in full, with any "&" it
// holds.
QAbstractButton* buttonWithText(QDialog& dialog, const QString& caption)
{
    for (auto* box : dialog.findChildren<QDialogButtonBox*>())
        if (box->window() == &dialog)
            for (QAbstractButton* b : box->buttons())
                if (b->text() == caption)
                    return b;
    return nullptr;
}

// Presses the button of a dialog that offers just one and returns its caption for the record. With
// any other number, or a button outside a button box, it fails the test and rejects the dialog, so
// that its loop still ends.
QString clickOnly(QDialog& dialog)
{
    const QStringList buttons = ui::dialogButtons(dialog);
    if (buttons.size() == 1)
        if (QAbstractButton* b = buttonWithText(dialog, buttons.first())) {
            b->click();
            return buttons.first();
        }
    ADD_FAILURE() << "dialog has not one button but " << buttons.join(u',').toStdString();
    dialog.reject();
    return QString();
}

const char* resultName(ui::ModalResult r)
{
    // Indexed by the enum's value: the names must stay in the order of ui::ModalResult, and a
    // value added there needs its name here.
    static const char* names[] = {"None", "Ok", "Cancel", "Abort", "Retry", "Ignore", "Yes", "No", "Close"};
    return names[int(r)];
}
}  // namespace

// The previous observer is kept and put back by the destructor, so nested drivers must go in the
// reverse order of their making. The filter sits on the application object, which must exist by
// now.
UiDriver::UiDriver() : m_previous(ui::modalObserver())
{
    ui::setModalObserver(this);
    qApp->installEventFilter(this);
}

UiDriver::~UiDriver()
{
    qApp->removeEventFilter(this);
    ui::setModalObserver(m_previous);
    verify();
}

UiDriver& UiDriver::expect(std::vector<DialogKind> kinds, const QString& text, std::function<QString(QDialog&)> answer)
{
    // The text is normalised once here; matches does the same to the shown one.
    m_expected.push_back({std::move(kinds), normalised(text), std::move(answer)});
    return *this;
}

UiDriver& UiDriver::expectWarning(const QString& text) { return expect({DialogKind::Warning}, text, clickOnly); }
UiDriver& UiDriver::expectError(const QString& text) { return expect({DialogKind::Error}, text, clickOnly); }
UiDriver& UiDriver::expectPlain(const QString& text) { return expect({DialogKind::Plain}, text, clickOnly); }
UiDriver& UiDriver::expectLongText(const QString& text) { return expect({DialogKind::LongText}, text, clickOnly); }

UiDriver& UiDriver::expectQuestion(const QString& text, const QString& answer, std::function<void()> meanwhile)
{
    return expect({DialogKind::Question}, text, [answer, meanwhile](QDialog& dialog) {
        // Runs with the dialog still open, so whatever it changes is in place before the button is
        // pressed.
        if (meanwhile)
            meanwhile();
        // close() sends a close event, as the window's own close button does, so the dialog's
        // close handling takes part.
        if (answer.isEmpty()) {
            dialog.close();
            return QString();
        }
        QAbstractButton* b = buttonWithText(dialog, answer);
        if (!b) {
            ADD_FAILURE() << "question has no button " << answer.toStdString();
            dialog.close();
            return QString();
        }
        b->click();
        return answer;
    });
}

UiDriver& UiDriver::expectInput(const QString& prompt, const std::optional<QString>& answer,
                                std::function<void()> meanwhile)
{
    // One expectation serves either kind of box. No answer (nullopt) cancels, while an empty
    // string is typed in and accepted.
    return expect({DialogKind::InputBox, DialogKind::InputQuery}, prompt, [answer, meanwhile](QDialog& dialog) {
        if (meanwhile)
            meanwhile();
        auto* input = dynamic_cast<QInputDialog*>(&dialog);
        if (!input || !answer) {
            dialog.reject();
            return QStringLiteral("(cancelled)");
        }
        input->setTextValue(*answer);
        input->accept();
        return *answer;
    });
}

UiDriver& UiDriver::expectInputDefault(const QString& prompt)
{
    return expect({DialogKind::InputBox, DialogKind::InputQuery}, prompt, [](QDialog& dialog) {
        auto* input = dynamic_cast<QInputDialog*>(&dialog);
        if (!input) {
            dialog.reject();
            return QStringLiteral("(cancelled)");
        }
        // Read before accept, so it is the text as offered.
        const QString offered = input->textValue();
        input->accept();
        return offered;
    });
}

namespace {
// The returned function holds its own copy of the path, since it runs after the expect call has
// returned.
std::function<QString(QDialog&)> chooseFile(const std::optional<QString>& path)
{
    return [path](QDialog& dialog) {
        auto* files = dynamic_cast<QFileDialog*>(&dialog);
        if (!files || !path) {
            dialog.reject();
            return QStringLiteral("(cancelled)");
        }
        files->selectFile(*path);
        dialog.accept();  // QFileDialog::accept through the public QDialog one
        return *path;
    };
}
}  // namespace

UiDriver& UiDriver::expectOpenFile(const std::optional<QString>& path)
{
    return expect({DialogKind::OpenFile}, QString(), chooseFile(path));
}

UiDriver& UiDriver::expectSaveFile(const std::optional<QString>& path)
{
    return expect({DialogKind::SaveFile}, QString(), chooseFile(path));
}

UiDriver& UiDriver::expectPrint(bool accept)
{
    return expect({DialogKind::Print}, QString(), [accept](QDialog& dialog) {
        if (accept)
            dialog.accept();
        else
            dialog.reject();
        return accept ? QStringLiteral("(printed)") : QStringLiteral("(cancelled)");
    });
}

UiDriver& UiDriver::expectPrintToPdf(const QString& pdf, bool accept)
{
    return expect({DialogKind::Print}, QString(), [pdf, accept](QDialog& dialog) {
        // The cast relies on the Print kind being announced with a QPrintDialog. The printer is
        // the one given to that dialog, so what is set here reaches the code that prints with it.
        QPrinter* printer = static_cast<QPrintDialog&>(dialog).printer();
        auto toPdf = [printer, &pdf] {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
        };
        if (!accept) {
            // The printer points at the file all the same: a print after a cancel would write it.
            toPdf();
            dialog.reject();
            return QStringLiteral("(cancelled, printer at ") + pdf + u')';
        }
        dialog.accept();
        // After accept, which copies the dialog's choices into the printer.
        toPdf();
        return QStringLiteral("(printed to ") + pdf + u')';
    });
}

UiDriver& UiDriver::expectForm(const QString& name, std::function<void(ui::Form&)> act, ui::ModalResult result)
{
    return expect({DialogKind::Form}, name, [act = std::move(act), result, name](QDialog& dialog) {
        auto& form = static_cast<ui::Form&>(dialog);
        // act may close the window and even cause its deletion; the QPointer turns null then, and
        // form must not be touched again.
        const QPointer<QDialog> alive(&dialog);
        if (act)
            act(form);
        // Only a window that act left open is closed here; one it closed itself keeps its own
        // result.
        if (alive && form.isShownModal() && form.isVisible()) {
            form.setModalResult(result);
            // Still visible after a result was set: the window refused to close. The qualified
            // call to QDialog::done bypasses any override in the form, so the loop ends and the
            // suite goes on.
            if (form.isVisible()) {
                ADD_FAILURE() << "window " << name.toStdString() << " refused to close";
                form.QDialog::done(0);
            }
        }
        // Records the form's actual result, which may differ from the requested one when act
        // closed it; a deleted form can only be recorded with the requested one.
        return QString::fromLatin1(resultName(alive ? form.modalResult() : result));
    });
}

// Any of the kinds will do. A form's name must be equal in full, while a message needs only
// contain the text, case included: "saved" matches "File saved." but not "Saved".
bool UiDriver::matches(const Expectation& e, const ui::Shown& shown)
{
    if (std::find(e.kinds.begin(), e.kinds.end(), shown.kind) == e.kinds.end())
        return false;
    if (shown.kind == DialogKind::Form)
        return shown.name == e.text;
    return e.text.isEmpty() || normalised(shown.text).contains(e.text);
}

void UiDriver::modalStarting(QDialog& dialog, const ui::Shown& shown)
{
    // Has to be set before the dialog is shown, or eventFilter would report it as unannounced at
    // its Show event.
    dialog.setProperty(Announced, true);
    // The timers keep the index rather than a reference: a dialog opened while this one is being
    // answered appends to m_seen, which may move its elements.
    const std::size_t index = m_seen.size();
    m_seen.push_back({shown, {}, {}, false});

    if ((m_expected.empty() || !matches(m_expected.front(), shown)) && m_collect
        && (shown.kind == DialogKind::Warning || shown.kind == DialogKind::Plain
            || shown.kind == DialogKind::LongText)) {
        *m_collect << normalised(shown.text);
        // The front expectation stays in the queue; a collected message does not use it up.
        m_seen[index].expected = true;
        // The dialog is the timer's context object, so the call is dropped if the dialog is
        // destroyed first.
        QTimer::singleShot(0, &dialog, [this, index, d = &dialog] {
            m_seen[index].buttons = ui::dialogButtons(*d);
            m_seen[index].answer = clickOnly(*d);
        });
        return;
    }
    // The expectation that did not match also stays queued: it can still match a later dialog, and
    // verify reports it otherwise. The entry in m_seen keeps expected false.
    if (m_expected.empty() || !matches(m_expected.front(), shown)) {
        ADD_FAILURE() << "unexpected " << ui::dialogKindName(shown.kind) << " \""
                      << (shown.kind == DialogKind::Form ? shown.name : shown.text).toStdString() << "\""
                      << (m_expected.empty() ? std::string(" (nothing expected)")
                                             : " (expected: \"" + m_expected.front().text.toStdString() + "\")");
        QTimer::singleShot(0, &dialog, [this, index, d = &dialog] {
            m_seen[index].buttons = ui::dialogButtons(*d);
            d->QDialog::done(QDialog::Rejected);  // past any close rules: the test must not hang
        });
        return;
    }
    Expectation e = std::move(m_expected.front());
    // Taken off before the answer runs, so a dialog that the answer itself opens is compared with
    // the next expectation.
    m_expected.pop_front();
    m_seen[index].expected = true;
    QTimer::singleShot(0, &dialog, [this, index, d = &dialog, answer = std::move(e.answer)] {
        m_seen[index].buttons = ui::dialogButtons(*d);
        // The right side of an assignment is evaluated first, so m_seen is indexed only after the
        // answer, with any nested dialogs, has finished.
        m_seen[index].answer = answer(*d);
    });
}

bool UiDriver::eventFilter(QObject* watched, QEvent* event)
{
    // A modal window that opened without going through the message service or
    // ShowModal would wait for a click that never comes.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && w->isModal() && !w->property(Announced).toBool()
            && !dynamic_cast<ui::ProgressWindow*>(w)) {
            ADD_FAILURE() << "unexpected modal window \"" << w->objectName().toStdString() << "\" ("
                          << w->windowTitle().toStdString() << ")";
            // Deferred so that the window finishes showing before it is closed.
            QTimer::singleShot(0, w, [w] {
                if (auto* d = dynamic_cast<QDialog*>(w))
                    d->QDialog::done(QDialog::Rejected);
                else
                    w->close();
            });
        }
    }
    // The filter only watches; the event goes on to its receiver.
    return false;
}

void UiDriver::verify()
{
    for (const Expectation& e : m_expected)
        ADD_FAILURE() << "expected " << ui::dialogKindName(e.kinds.front()) << " \"" << e.text.toStdString()
                      << "\" was never shown";
    // Cleared so that a second call, the destructor's after TearDown, does not report the same
    // expectations again.
    m_expected.clear();
}

void UiTest::TearDown()
{
    driver.verify();
    // Deleting one window may delete others (its popups): hold them weakly.
    QList<QPointer<QWidget>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (dynamic_cast<ui::Form*>(w))
            windows << w;
    for (const auto& w : windows)
        delete w.data();
    // Carries out pending deleteLater calls now, so no leftover object reaches the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool waitFor(const std::function<bool()>& cond, int timeoutMs)
{
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // timeout of 0.
    QDeadlineTimer deadline(timeoutMs);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // processEvents alone leaves deferred deletions pending, and a condition that waits for an
        // object to go would never hold.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

namespace {

// Unnamed controls under one named parent share its name, so it may appear several times in a
// walk, and notReached counts them all as reached once one is.
QString nameOf(QWidget* w)
{
    while (w && w->objectName().isEmpty())
        w = w->parentWidget();
    return w ? w->objectName() : QStringLiteral("?");
}

bool takesTab(QWidget& window, QWidget* w)
{
    // Qt::StrongFocus and WheelFocus include the TabFocus bit, hence the mask. A widget with a
    // focus proxy hands its focus on, so the proxy is counted instead.
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisibleTo(&window) && w->isEnabled() &&
           !w->focusProxy();
}

// A Qt view that takes Tab from cell to cell lets it go from its last one.
void toLastCell(QWidget* w)
{
    auto* view = qobject_cast<QAbstractItemView*>(w);
    if (!view || dynamic_cast<ui::DbGrid*>(w) || !view->tabKeyNavigation() || !view->model()
        || view->model()->rowCount() == 0)
        return;
    const QAbstractItemModel* m = view->model();
    int column = m->columnCount() - 1;
    // Hidden columns at the right are skipped, as the last visible cell is the one Tab leaves
    // from.
    if (auto* table = qobject_cast<QTableView*>(view))
        while (column > 0 && table->isColumnHidden(column))
            --column;
    view->setCurrentIndex(m->index(m->rowCount() - 1, column));
}

// A grid of ours that takes typing on its current row: Tab walks its cells.
ui::DbGrid* typingGrid(QWidget* w)
{
    auto* g = dynamic_cast<ui::DbGrid*>(w);
    if (!g || g->currentRow() < 0)
        return nullptr;
    // One editable cell in the current row is enough; without any, the grid is walked as an
    // ordinary control.
    for (int c = 0; c < g->columnCount(); ++c)
        if (g->model()->flags(g->model()->index(g->currentRow(), c)) & Qt::ItemIsEditable)
            return g;
    return nullptr;
}

// One step of the walk from the focused control: Tab (Shift+Tab going back); in
// a grid that takes typing, Tab through a row of its cells and then Ctrl+Tab out.
void step(QWidget* focus, bool back)
{
    const Qt::Key key = back ? Qt::Key_Backtab : Qt::Key_Tab;
    const Qt::KeyboardModifiers shift = back ? Qt::ShiftModifier : Qt::NoModifier;
    if (ui::DbGrid* g = typingGrid(focus)) {
        // At most one Tab more than there are columns: 5 for a grid of 4. It stops as soon as the
        // focus leaves the grid.
        for (int i = 0; i <= g->columnCount() && QApplication::focusWidget() == g; ++i)
            QTest::keyClick(g, key, shift);
        if (QApplication::focusWidget() == g)
            QTest::keyClick(g, key, shift | Qt::ControlModifier);
        return;
    }
    toLastCell(focus);
    QTest::keyClick(focus, key, shift);
}

}  // namespace

QStringList tabWalk(QWidget& window, int limit, bool back)
{
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window))
        return {QStringLiteral("janela inativa")};
    QWidget* first = QApplication::focusWidget();
    if (!first || first->window() != &window) {
        first = window.nextInFocusChain();
        // The focus chain is a ring, so the search ends at the window itself when nothing in it
        // takes Tab.
        while (first != &window && !takesTab(window, first))
            first = first->nextInFocusChain();
        first->setFocus(Qt::TabFocusReason);
        // Asked again because the focus may have landed elsewhere than on the widget it was set
        // on.
        first = QApplication::focusWidget();
    }
    QStringList reached;
    QWidget* focus = first;
    for (int i = 0; focus && i < limit; ++i) {
        reached << nameOf(focus);
        step(focus, back);
        QWidget* next = QApplication::focusWidget();
        // Tested before the stuck case: a window with a single control comes back to it at once,
        // which is a full round and not a trap.
        if (next == first)
            break;
        if (next == focus) {
            reached << QStringLiteral("preso: ") + nameOf(focus);
            break;
        }
        focus = next;
    }
    return reached;
}

void walkRoundAndClose(ui::Form& window, CloseBy how, int limit)
{
    for (bool back : {false, true}) {
        const QStringList reached = tabWalk(window, limit, back);
        ASSERT_TRUE(window.isVisible()) << reached.join(u',').toStdString();
        // A walk as long as the limit was cut off before it came round, so it counts as a failure
        // too.
        EXPECT_FALSE(reached.isEmpty() || reached.first() == QStringLiteral("janela inativa")
                     || reached.last().startsWith(QStringLiteral("preso")) || reached.size() == limit)
            << reached.join(u',').toStdString();
    }
    if (how == CloseBy::Esc)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // Reached with the window open when WindowSystem was asked for or Esc did not close it.
    if (window.isVisible())
        window.windowHandle()->close();
    EXPECT_FALSE(window.isVisible());
}

QStringList notReached(QWidget& window, const QStringList& reached)
{
    QStringList missing;
    for (QWidget* w : window.findChildren<QWidget*>())
        if (takesTab(window, w) && !reached.contains(nameOf(w)) && !missing.contains(nameOf(w)))
            missing << nameOf(w);
    return missing;
}

}  // namespace ctb::test
