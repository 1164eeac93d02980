#pragma once
// Drives the modal side of the windows in tests, without a screen. A test queues
// what it expects to be shown, in order, with the answer to give; the driver
// answers each dialog or modal window as it opens, records everything shown, and
// fails the test on anything it did not expect (closing it, so nothing hangs).

#include "Form.h"
#include "Modal.h"

#include <QObject>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ctb::test {

struct SeenDialog {
    ui::Shown shown;
    QStringList buttons;  // as the dialog showed them
    QString answer;       // the caption pressed, text typed, path chosen, result
    bool expected = false;
};

class UiDriver : public QObject, public ui::ModalObserver {
public:
    UiDriver();
    ~UiDriver() override;

    // text: a part of the message or prompt ("\r" allowed); empty matches any.
    UiDriver& expectWarning(const QString& text);
    UiDriver& expectError(const QString& text);
    UiDriver& expectPlain(const QString& text);
    UiDriver& expectLongText(const QString& text);
    // answer "" closes the box without an answer. `meanwhile` runs while the
    // question waits, before it is answered (another program acting then).
    UiDriver& expectQuestion(const QString& text, const QString& answer, std::function<void()> meanwhile = {});
    // An input box or input query; nothing cancels it. `meanwhile` as for a question.
    UiDriver& expectInput(const QString& prompt, const std::optional<QString>& answer,
                          std::function<void()> meanwhile = {});
    // An input box or input query confirmed with the text it offers; its answer
    // in seen() is that text.
    UiDriver& expectInputDefault(const QString& prompt);
    // The path to choose; nothing cancels.
    UiDriver& expectOpenFile(const std::optional<QString>& path);
    UiDriver& expectSaveFile(const std::optional<QString>& path);
    UiDriver& expectPrint(bool accept);
    // Confirms the print dialog with its printer writing to the file `pdf`: a
    // graphic print writes a PDF there, a text print its bytes. Not `accept`:
    // cancels it with the printer pointed there all the same.
    UiDriver& expectPrintToPdf(const QString& pdf, bool accept = true);
    // A modal window by name: act runs on it inside its modal loop, then the
    // window closes with result unless act closed it already.
    UiDriver& expectForm(const QString& name, std::function<void(ui::Form&)> act,
                         ui::ModalResult result = ui::ModalResult::Ok);

    // While `into` is set, a warning, plain message or long text that the next
    // expectation does not match is answered with its one button and its text
    // appended to `into`, instead of failing the test: for runs whose messages a
    // generated month decides, which its test then reads. Errors, questions and
    // windows must still be expected. nullptr stops collecting.
    UiDriver& collectMessages(QStringList* into)
    {
        m_collect = into;
        return *this;
    }

    const std::vector<SeenDialog>& seen() const { return m_seen; }
    std::size_t pending() const { return m_expected.size(); }
    // Fails for each expectation still waiting, and forgets them.
    void verify();

protected:
    void modalStarting(QDialog& dialog, const ui::Shown& shown) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Expectation {
        std::vector<ui::DialogKind> kinds;
        QString text;
        // Acts on the dialog inside its loop; returns the answer to record.
        std::function<QString(QDialog&)> answer;
    };
    UiDriver& expect(std::vector<ui::DialogKind> kinds, const QString& text, std::function<QString(QDialog&)> answer);
    static bool matches(const Expectation& e, const ui::Shown& shown);

    std::deque<Expectation> m_expected;
    std::vector<SeenDialog> m_seen;
    QStringList* m_collect = nullptr;
    ui::ModalObserver* m_previous;
};

// Base of window tests: a driver per test, checked at the end, and every window
// of ours closed and freed between tests.
class UiTest : public ::testing::Test {
protected:
    void TearDown() override;
    UiDriver driver;
};

// Runs pending events until cond holds (at most timeoutMs); returns cond().
bool waitFor(const std::function<bool()>& cond, int timeoutMs = 2000);

// Walks a shown window from the keyboard: from its focused control (its first
// one when none has the focus), Tab until the focus comes back round; a grid
// that takes typing is walked a row of cells by Tab and left by Ctrl+Tab, as a
// user would. `back`: Shift+Tab and Ctrl+Shift+Tab, the other way round.
// Returns the controls reached, by name (the nearest named parent of an unnamed
// one), in order; a control Tab cannot leave ends it with "preso: " and its
// name. Anything a control shows on leaving goes through the driver.
QStringList tabWalk(QWidget& window, int limit = 200, bool back = false);
// How a window is closed after a walk: by the window system (as Alt+F4), or by
// Esc and then, where the window does not take Esc, by the window system.
enum class CloseBy { WindowSystem, Esc };
// Tab round the window and Shift+Tab back (tabWalk), each walk coming round, then
// the close as `how` says; the window must be gone. Anything asked on the way
// goes through the driver.
void walkRoundAndClose(ui::Form& window, CloseBy how, int limit = 300);
// The window's visible, enabled controls Tab should reach and did not.
QStringList notReached(QWidget& window, const QStringList& reached);

// The window a show opened, or the data module a run built. One that could not
// open (its data lost with the server) fails the test by an exception, never by
// a null dereference.
template <class Janela>
auto& Aberta(const Janela& janela)
{
    if (!janela)
        throw std::runtime_error("a janela não abriu");
    return *janela;
}

}  // namespace ctb::test
