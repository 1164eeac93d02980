#include "Form.h"

#include "DbGrid.h"
#include "FieldLink.h"
#include "DbError.h"
#include "Guard.h"
#include "Messages.h"
#include "Modal.h"
#include "PendingRow.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QShowEvent>
#include <QToolButton>
#include <algorithm>
#include <vector>

namespace ctb::ui {

namespace {

std::vector<ApplicationKeyFilter*>& keyFilters()
{
    static std::vector<ApplicationKeyFilter*> filters;
    return filters;
}

// Sees every key press first: the application key filters, then the window's key
// preview, before the focused control and before any shortcut.
class KeyDispatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const auto type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::ShortcutOverride) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        auto* form = dynamic_cast<Form*>(widget->window());
        const bool preview = form && form->keyPreview() && Form::isPreviewKey(key->key(), key->modifiers());
        const bool closes =
            form && form->closesOnEscape() && key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        if (type == QEvent::ShortcutOverride) {
            // Claiming the override keeps a shortcut from taking the key before
            // the window has seen it as a key press.
            if (preview || closes)
                key->accept();
            return preview || closes;
        }
        // Copy: a handler may install or remove filters.
        const auto filters = keyFilters();
        for (auto it = filters.rbegin(); it != filters.rend(); ++it) {
            if ((*it)->handle(key->key(), key->modifiers(), widget)) {
                key->accept();
                return true;
            }
        }
        if (preview && form->previewKey(key->key(), key->modifiers())) {
            key->accept();
            return true;
        }
        if (closes) {
            key->accept();
            form->Close();
            return true;
        }
        if (arrowOnButton(widget, *key)) {
            key->accept();
            return true;
        }
        return false;
    }

private:
    // An arrow key on a button (push, tool or check box) moves the focus to the
    // window's next or prior push button in the Tab order, round the window, and
    // nowhere else: carried into a field, the next arrow would change the row.
    static bool arrowOnButton(QWidget* widget, const QKeyEvent& key)
    {
        const int k = key.key();
        if ((k != Qt::Key_Up && k != Qt::Key_Down && k != Qt::Key_Left && k != Qt::Key_Right)
            || (key.modifiers() & ~Qt::KeypadModifier))
            return false;
        auto* button = qobject_cast<QAbstractButton*>(widget);
        // Radio buttons choose among themselves; a grid's cell buttons are the grid's.
        if (!button || button->autoExclusive() || qobject_cast<QAbstractItemView*>(widget->parentWidget()
                                                                                       ? widget->parentWidget()->parentWidget()
                                                                                       : nullptr))
            return false;
        const bool forward = k == Qt::Key_Down || k == Qt::Key_Right;
        QWidget* window = widget->window();
        for (QWidget* w = forward ? widget->nextInFocusChain() : widget->previousInFocusChain(); w && w != widget;
             w = forward ? w->nextInFocusChain() : w->previousInFocusChain()) {
            const bool isButton = qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w);
            if (isButton && w->window() == window && w->isVisibleTo(window) && w->isEnabled()
                && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus) {
                w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                break;
            }
        }
        return true;
    }
};

// The datasets the window's controls edit, each once.
QList<db::DataSet*> editedDataSets(const QWidget& window)
{
    QList<db::DataSet*> out;
    const auto add = [&out](db::DataSet* d) {
        if (d && !out.contains(d))
            out << d;
    };
    // FieldLink has no meta-object of its own: found by its C++ type.
    for (QObject* child : window.findChildren<QObject*>())
        if (auto* link = dynamic_cast<FieldLink*>(child))
            add(link->dataSet());
    for (const DbGrid* grid : window.findChildren<DbGrid*>())
        if (!grid->isReadOnly() && grid->dataSource())
            add(grid->dataSource()->dataSet());
    return out;
}

// What the window system puts round a window: its own frame once shown, else the
// frame of another window of ours on the screen; none before the first.
QMargins frameOf(const QWidget& window)
{
    auto margins = [](const QWidget& w) {
        const QRect f = w.frameGeometry(), g = w.geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    if (window.isVisible() && !margins(window).isNull())
        return margins(window);
    for (QWidget* other : QApplication::topLevelWidgets())
        if (other != &window && other->isVisible() && dynamic_cast<Form*>(other) && !margins(*other).isNull())
            return margins(*other);
    return {};
}

// The screen holding most of the window, else its own.
QScreen* screenOf(const QWidget& window)
{
    QScreen* best = nullptr;
    qint64 most = 0;
    const QRect r = window.frameGeometry();
    for (QScreen* s : QGuiApplication::screens()) {
        const QRect common = s->geometry().intersected(r);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > most) {
            most = area;
            best = s;
        }
    }
    if (!best)
        best = window.screen();
    return best ? best : QGuiApplication::primaryScreen();
}

// The window's rectangle `client`, `frame` round it, within `area`: shrunk to it
// (never below `least`), centred in `centre` when given, then moved into it.
QRect fitted(QRect client, const QMargins& frame, const QRect& area, const QSize& least, const QRect& centre)
{
    client.setSize(client.size().boundedTo(area.size().shrunkBy(frame)).expandedTo(least));
    QRect outer = client.marginsAdded(frame);
    if (centre.isValid())
        outer.moveCenter(centre.center());
    outer.moveLeft(std::max(area.left(), std::min(outer.left(), area.left() + area.width() - outer.width())));
    outer.moveTop(std::max(area.top(), std::min(outer.top(), area.top() + area.height() - outer.height())));
    return outer.marginsRemoved(frame);
}

}  // namespace

void installKeyDispatcher()
{
    static QPointer<KeyDispatcher> dispatcher;
    if (dispatcher || !qApp)
        return;
    dispatcher = new KeyDispatcher(qApp);
    qApp->installEventFilter(dispatcher);
}

Form::Form(const QString& name, QWidget* parent) : QDialog(parent)
{
    setObjectName(name);
    markOurWindow(*this);
    applyFlags();
    installKeyDispatcher();
}

Form::~Form() = default;

void Form::applyFlags()
{
    Qt::WindowFlags flags;
    switch (m_borderStyle) {
    case BorderStyle::Sizeable:
        flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                | Qt::WindowCloseButtonHint;
        break;
    case BorderStyle::Dialog:
        flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (m_minimizeButton)
            flags |= Qt::WindowMinimizeButtonHint;
        break;
    case BorderStyle::ToolWindow:
        flags = Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
        break;
    }
    flags |= Qt::CustomizeWindowHint;
    if (m_formStyle == FormStyle::StayOnTop)
        flags |= Qt::WindowStaysOnTopHint;
    const bool visible = isVisible();
    setWindowFlags(flags);  // hides a visible window
    if (visible)
        show();
}

void Form::setFormStyle(FormStyle style)
{
    m_formStyle = style;
    applyFlags();
}

void Form::setBorderStyle(BorderStyle style)
{
    m_borderStyle = style;
    applyFlags();
}

void Form::setMinimizeButton(bool on)
{
    m_minimizeButton = on;
    applyFlags();
}

WindowState Form::formWindowState() const
{
    if (isVisible()) {
        if (isMaximized())
            return WindowState::Maximized;
        if (isMinimized())
            return WindowState::Minimized;
        return WindowState::Normal;
    }
    return m_state;
}

void Form::setFormWindowState(WindowState state)
{
    m_state = state;
    if (!isVisible())
        return;
    switch (state) {
    case WindowState::Normal: showNormal(); break;
    case WindowState::Maximized: showMaximized(); break;
    case WindowState::Minimized: showMinimized(); break;
    }
}

void Form::placeForShow()
{
    if (m_borderStyle == BorderStyle::Dialog && !m_scrolled) {
        if (layout())
            layout()->setSizeConstraint(QLayout::SetFixedSize);
        else
            setFixedSize(size());
    }
    bool centre = false;
    if (!m_placed) {
        m_placed = true;
        if (!testAttribute(Qt::WA_Resized))
            adjustSize();
        // The size the layout asks for counts before the window is placed: grown
        // only at show, it would run past the screen's edge.
        if (layout())
            layout()->activate();
        QScreen* screen = testAttribute(Qt::WA_Moved) ? screenOf(*this) : this->screen();
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen && layout()) {
            const QSize room = screen->availableGeometry().size().shrunkBy(frameOf(*this));
            const QSize least = minimumSize().expandedTo(minimumSizeHint());
            if (least.width() > room.width() || least.height() > room.height())
                scrollContents();
        }
        // Centred as asked, or where nothing placed it.
        centre = m_position != Position::Designed || !testAttribute(Qt::WA_Moved);
    }
    fitOnScreen(centre);
    Qt::WindowStates states = windowState() & ~(Qt::WindowMaximized | Qt::WindowMinimized);
    if (m_state == WindowState::Maximized)
        states |= Qt::WindowMaximized;
    else if (m_state == WindowState::Minimized)
        states |= Qt::WindowMinimized;
    setWindowState(states);
}

void Form::fitOnScreen(bool centre)
{
    if (isMaximized() || isMinimized() || isFullScreen())
        return;  // the window system keeps them on the screen
    QScreen* screen = centre ? this->screen() : screenOf(*this);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect middle;
    if (centre)
        middle = m_position == Position::DesktopCenter ? screen->availableVirtualGeometry()
                 : m_position == Position::Designed && parentWidget() ? parentWidget()->window()->frameGeometry()
                                                                      : area;
    const QRect r = fitted(geometry(), frameOf(*this), area, minimumSize(), middle);
    if (r != geometry())
        setGeometry(r);
}

void Form::scrollContents()
{
    auto* area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("saConteudo"));
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("paConteudo"));
    area->setWidget(contents);
    // The layout goes with every control it holds, within the window: the focus order stays.
    contents->setLayout(layout());
    // A fixed size its layout gave the window goes with the layout.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    outer->activate();
    m_scrolled = true;
    // Whatever takes the focus is scrolled into view, by Tab, a click or the code.
    connect(qApp, &QApplication::focusChanged, area, [area](QWidget*, QWidget* now) {
        if (now && area->widget() && area->widget()->isAncestorOf(now))
            area->ensureWidgetVisible(now);
    });
}

void Form::Show()
{
    if (isVisible()) {
        if (isMinimized())
            showNormal();
        raise();
        activateWindow();
        return;
    }
    placeForShow();
    show();
    raise();
    activateWindow();
}

ModalResult Form::ShowModal()
{
    if (isVisible())
        hide();
    QWidget* over = dialogParent();
    if (over == this)
        over = nullptr;
    placeOver(*this, over);
    m_modalResult = ModalResult::None;
    m_modal = true;
    setWindowModality(Qt::ApplicationModal);
    placeForShow();
    runModal(*this, {DialogKind::Form, objectName(), caption(), QString(), {},
                     over ? over->window()->objectName() : QString()});
    m_modal = false;
    setWindowModality(Qt::NonModal);
    if (m_modalResult == ModalResult::None)
        m_modalResult = ModalResult::Cancel;
    if (m_released)
        deleteLater();  // the caller may still read the window until the event loop runs
    return m_modalResult;
}

std::optional<CloseAction> Form::askClose()
{
    bool canClose = true;
    if (OnCloseQuery && !guard([&] { OnCloseQuery(canClose); }))
        return std::nullopt;
    if (!canClose)
        return std::nullopt;
    CloseAction action = m_defaultCloseAction;
    if (OnClose && !guard([&] { OnClose(action); }))
        return std::nullopt;
    if (action == CloseAction::None)
        return std::nullopt;
    // What the window's own close left typed is not lost with it: saved first, or
    // the window stays open with the reason (PendingRow.h). A row another open
    // window edits too stays there, in edit, for that window to decide.
    QList<db::DataSet*> dataSets = editedDataSets(*this);
    for (QWidget* other : QApplication::topLevelWidgets())
        if (auto* f = dynamic_cast<Form*>(other); f && f != this && f->isVisible() && !f->isReleased())
            for (db::DataSet* d : editedDataSets(*f))
                dataSets.removeAll(d);
    if (!guard([&] { saveOnClosing([&] { db::settlePendingRowsOfWindow(dataSets, objectName()); }, dataSets); }))
        return std::nullopt;
    return action;
}

void Form::setModalResult(ModalResult result)
{
    m_modalResult = result;
    if (!m_modal || result == ModalResult::None || !isVisible())
        return;
    const auto action = askClose();
    if (!action) {
        m_modalResult = ModalResult::None;
        return;
    }
    if (*action == CloseAction::Free) {
        // Freed by ShowModal once its loop is over: a deferred delete posted here
        // could run inside the loop, under ShowModal's feet.
        m_released = true;
        markOurWindow(*this, true);
    }
    QDialog::done(int(result));
}

void Form::closeEvent(QCloseEvent* e)
{
    if (m_modal) {
        // The close box of a modal window: Cancel unless a result was set.
        if (!isVisible()) {
            e->accept();
            return;
        }
        const ModalResult result = m_modalResult == ModalResult::None ? ModalResult::Cancel : m_modalResult;
        setModalResult(result);
        if (isVisible())
            e->ignore();
        else
            e->accept();
        return;
    }
    const auto action = askClose();
    if (!action) {
        e->ignore();
        return;
    }
    if (*action == CloseAction::Free) {
        m_released = true;
        markOurWindow(*this, true);
        deleteLater();
    }
    e->accept();
}

void Form::reject()
{
    // Qt's own ways of dismissing a dialog go through the window's close rules.
    close();
}

void Form::keyPressEvent(QKeyEvent* e)
{
    // Esc does not close a window here; Enter still reaches the default button.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        e->ignore();
        return;
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(e->modifiers() & ~Qt::KeypadModifier)) {
        // Enter on a focused button presses that button, not the default one.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()); button && button->isEnabled()) {
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(e);
}

bool Form::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate) {
        if (std::exchange(m_fitWhenActive, false))
            fitOnScreen(false);
        noteActivated(*this);
        fire(OnActivate);
    }
    return QDialog::event(e);
}

void Form::setVisible(bool visible)
{
    // Enter in a field takes only the button the window made its default: neither
    // the first button nor one that merely had the focus once becomes one.
    if (visible)
        for (auto* button : findChildren<QPushButton*>())
            button->setAutoDefault(false);
    QDialog::setVisible(visible);
}

void Form::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    if (!e->spontaneous()) {
        fire(OnShow);
        // A placement restored on show, and the frame where the window system
        // already gives it; the rest once the window is active.
        fitOnScreen(false);
        m_fitWhenActive = true;
    }
}

bool Form::isPreviewKey(int key, Qt::KeyboardModifiers shift)
{
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return true;
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Clear)
        return true;
    return shift.testFlag(Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z;
}

bool Form::previewKey(int key, Qt::KeyboardModifiers shift)
{
    if (!m_keyPreview || !OnKeyDown || !isPreviewKey(key, shift))
        return false;
    int k = key;
    // An aborted handler has dealt with the key.
    const bool finished = guard([&] { OnKeyDown(k, shift); });
    return !finished || k == 0;
}

Form* activeForm()
{
    auto* form = dynamic_cast<Form*>(QApplication::activeWindow());
    return form && !form->isReleased() ? form : nullptr;
}

QString activeFormName()
{
    Form* form = activeForm();
    return form ? form->objectName() : QString();
}

ApplicationKeyFilter::ApplicationKeyFilter(Handler handler) : m_handler(std::move(handler)) {}

ApplicationKeyFilter::~ApplicationKeyFilter() { remove(); }

void ApplicationKeyFilter::install()
{
    installKeyDispatcher();
    if (m_installed)
        return;
    keyFilters().push_back(this);
    m_installed = true;
}

void ApplicationKeyFilter::remove()
{
    if (!m_installed)
        return;
    auto& filters = keyFilters();
    filters.erase(std::remove(filters.begin(), filters.end(), this), filters.end());
    m_installed = false;
}

bool ApplicationKeyFilter::handle(int key, Qt::KeyboardModifiers shift, QWidget* focus)
{
    if (!m_installed || !m_handler)
        return false;
    bool consumed = false;
    if (!guard([&] { consumed = m_handler(key, shift, focus); }))
        return true;
    return consumed;
}

WaitCursor::WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
WaitCursor::~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }

void processMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void saveOnClosing(const std::function<void()>& save, const QList<db::DataSet*>& dataSets)
{
    try {
        save();
    } catch (const db::ConnectionLost& e) {
        for (db::DataSet* d : dataSets)
            if (d->isEditing())
                d->cancel();
        msg::warning(e.userText() + QStringLiteral("\rO registro digitado não pode ser salvo e foi descartado."));
    }
}

}  // namespace ctb::ui
