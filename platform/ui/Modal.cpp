#include "Modal.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QAbstractButton>
#include <QPointer>
#include <QWindow>
#include <cstdio>

namespace ctb::ui {

namespace {
ModalObserver* g_observer = nullptr;
bool g_ending = false;
QPointer<QWidget> g_lastActive;
constexpr const char* kOurWindow = "ctbOurWindow";
constexpr const char* kReleased = "ctbReleased";
constexpr const char* kNoAnswer = "ctbNoAnswer";
}  // namespace

const char* dialogKindName(DialogKind kind)
{
    switch (kind) {
    case DialogKind::Warning: return "warning";
    case DialogKind::Error: return "error";
    case DialogKind::Question: return "question";
    case DialogKind::Plain: return "plain message";
    case DialogKind::LongText: return "long text";
    case DialogKind::InputBox: return "input box";
    case DialogKind::InputQuery: return "input query";
    case DialogKind::OpenFile: return "open-file dialog";
    case DialogKind::SaveFile: return "save-file dialog";
    case DialogKind::Print: return "print dialog";
    case DialogKind::Form: return "modal window";
    }
    return "dialog";
}

void setModalObserver(ModalObserver* observer) { g_observer = observer; }
ModalObserver* modalObserver() { return g_observer; }

void endWithoutUser() { g_ending = true; }
bool nobodyToAnswer() { return g_ending; }

int runModal(QDialog& dialog, const Shown& shown)
{
    if (g_ending) {
        std::fprintf(stderr, "Não mostrado ao encerrar: %s: %s\n", qUtf8Printable(shown.title),
                     qUtf8Printable(QString(shown.text).replace(u'\n', u' ')));
        return QDialog::Rejected;
    }
    if (g_observer)
        g_observer->modalStarting(dialog, shown);
    return dialog.exec();
}

QWidget* dialogParent()
{
    // A window that freed itself may still be active until its deletion runs; a
    // dialog opened over it would be deleted with it.
    auto usable = [](QWidget* w) { return w && w->isVisible() && !w->property(kReleased).toBool(); };
    if (QWidget* modal = QApplication::activeModalWidget(); usable(modal))
        return modal;
    if (QWidget* active = QApplication::activeWindow(); usable(active))
        return active;
    // No window active (a dialog just closed and the window system has not yet
    // given the focus back): the one the user was in.
    if (QWidget* last = g_lastActive.data(); usable(last))
        return last;
    // An unfocused session: the top-most visible window of ours, a stay-on-top one first.
    QWidget* best = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        QWidget* form = w;
        if (!form->property(kOurWindow).toBool() || !usable(form))
            continue;
        const bool onTop = form->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        if (!best || onTop || !best->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            best = form;
    }
    return best;
}

QStringList dialogButtons(const QWidget& dialog)
{
    QStringList out;
    for (auto* box : dialog.findChildren<QDialogButtonBox*>()) {
        if (box->window() != &dialog)  // a box of a dialog opened over this one
            continue;
        for (QAbstractButton* b : box->buttons())
            if ((b->isVisible() || !dialog.isVisible()) && !b->property(kNoAnswer).toBool())
                out << b->text();
    }
    return out;
}

void markNoAnswer(QWidget& button) { button.setProperty(kNoAnswer, true); }

void noteActivated(QWidget& window)
{
    if (!window.isModal())
        g_lastActive = &window;
}

void markOurWindow(QWidget& window, bool released)
{
    window.setProperty(kOurWindow, true);
    window.setProperty(kReleased, released);
}

void placeOver(QWidget& dialog, QWidget* parent)
{
    if (!parent || parent->window() == dialog.window())
        return;
    QWidget* top = parent->window();
    if (top->windowFlags().testFlag(Qt::WindowStaysOnTopHint)
        && !dialog.windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (!dialog.parentWidget() && top->windowHandle()) {
        dialog.winId();  // the native window must exist to take a transient parent
        if (QWindow* handle = dialog.windowHandle())
            handle->setTransientParent(top->windowHandle());
    }
}

}  // namespace ctb::ui
