#pragma once
// Every modal thing the system shows (message boxes, prompts, file and print
// dialogs, modal windows) is announced here just before its modal loop starts, so
// that a test can answer it without a screen.

#include <QString>
#include <QStringList>

class QDialog;
class QWidget;

namespace ctb::ui {

enum class DialogKind {
    Warning,
    Error,
    Question,
    Plain,      // the box with one "OK"
    LongText,
    InputBox,
    InputQuery,
    OpenFile,
    SaveFile,
    Print,
    Form,       // a modal window of ours
};

const char* dialogKindName(DialogKind kind);

struct Shown {
    DialogKind kind = DialogKind::Warning;
    QString name;          // object name (windows)
    QString title;
    QString text;          // message, prompt or long text
    QStringList buttons;   // captions as shown
    QString parentName;    // the window it was opened over
    QString detail;        // what a box shows only on request (an engine's own words)
};

class ModalObserver {
public:
    virtual ~ModalObserver() = default;
    // dialog is set up and about to enter its modal loop; the observer may queue
    // work on it (it runs inside the loop).
    virtual void modalStarting(QDialog& dialog, const Shown& shown) = 0;
};

// At most one observer (the test driver); nullptr removes it.
void setModalObserver(ModalObserver* observer);
ModalObserver* modalObserver();

// Announces the dialog and runs its modal loop; returns QDialog::exec()'s result.
// Once the program is ending with nobody at the screen, shows nothing and returns
// Rejected at once, as a box closed without an answer; its text goes to stderr.
int runModal(QDialog& dialog, const Shown& shown);

// The program is ending on a signal (a logout, a shutdown): nobody is there to
// answer a dialog from now on.
void endWithoutUser();
bool nobodyToAnswer();

// The window a dialog opens over: the active modal window, else the active
// window, else the window of ours that was active last, else the top-most
// visible window of ours.
QWidget* dialogParent();
// A window of ours became active; modal ones (a progress window among them) are
// passed over, so that closing them goes back to where the user was.
void noteActivated(QWidget& window);
// Captions of the buttons of a dialog's button boxes, in order; a button marked
// as answering nothing (a box's toggle of its detail) is left out.
QStringList dialogButtons(const QWidget& dialog);
void markNoAnswer(QWidget& button);

// Windows of ours mark themselves (and once more when they free themselves), so
// that picking a dialog's parent needs nothing above the dialogs.
void markOurWindow(QWidget& window, bool released = false);

// Keeps a dialog above its parent even when the parent stays on top.
void placeOver(QWidget& dialog, QWidget* parent);

}  // namespace ctb::ui
