#pragma once
// Windows: a Form is one top-level window with the life the windows expect of it.
// Created on demand into a module variable (FormVar), shown modeless (Show) or
// modal (ShowModal), and on close freed, hidden or kept open as OnClose decides.
// Enter in a field presses only a button made the default (setDefault); Enter on
// a focused button presses that one. A close settles the rows still typed in the
// datasets the window's controls edit (PendingRow.h) after OnClose: a row the
// window left pending is saved, or in tests reported, and a refused save keeps
// the window open with its message; a save the lost connection cannot do drops
// the row with a word, and the window closes (saveOnClosing).
// Every window opens wholly on its screen, within the area the desktop leaves
// free, frame included: its size shrunk to it, its place (centred, designed or
// restored) moved into it; a window whose least size is larger shows its
// contents in a scroll area, which scrolls to the control the focus reaches.

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>
#include <utility>

namespace ctb::db {
class DataSet;
}

namespace ctb::ui {

enum class CloseAction { None, Hide, Free };
enum class ModalResult { None, Ok, Cancel, Abort, Retry, Ignore, Yes, No, Close };
enum class FormStyle { Normal, StayOnTop };
enum class BorderStyle {
    Sizeable,    // frame with minimise, maximise and close
    Dialog,      // fixed size; title, close and the icons set by setMinimizeButton
    ToolWindow,  // small tool frame, sizeable
};
enum class Position { Designed, ScreenCenter, DesktopCenter };
enum class WindowState { Normal, Maximized, Minimized };

class Form : public QDialog {
public:
    explicit Form(const QString& name, QWidget* parent = nullptr);
    ~Form() override;

    QString caption() const { return windowTitle(); }
    void setCaption(const QString& caption) { setWindowTitle(caption); }
    FormStyle formStyle() const { return m_formStyle; }
    void setFormStyle(FormStyle style);
    BorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(BorderStyle style);
    void setMinimizeButton(bool on);  // Dialog border: system menu and minimise only
    Position position() const { return m_position; }
    void setPosition(Position position) { m_position = position; }
    WindowState formWindowState() const;
    void setFormWindowState(WindowState state);
    void setClientSize(int width, int height) { resize(width, height); }
    void setClientWidth(int width) { resize(width, height()); }
    void setClientHeight(int height) { resize(width(), height); }

    bool keyPreview() const { return m_keyPreview; }
    void setKeyPreview(bool on) { m_keyPreview = on; }
    // Esc, before any control of the window sees it, closes the window by its
    // closing rules, as its title bar does.
    bool closesOnEscape() const { return m_closesOnEscape; }
    void setClosesOnEscape(bool on) { m_closesOnEscape = on; }

    // Modeless. A second call on a visible window only brings it forward.
    void Show();
    // Runs the window modally and returns its result (Cancel when closed without one).
    ModalResult ShowModal();
    bool isShownModal() const { return m_modal; }
    ModalResult modalResult() const { return m_modalResult; }
    // Inside ShowModal: a result other than None closes the window (OnCloseQuery
    // may refuse, which clears the result again).
    void setModalResult(ModalResult result);
    // As the close box: OnCloseQuery, then OnClose's action.
    void Close() { close(); }
    // True once the window freed itself; FormVar reads it as empty at once.
    bool isReleased() const { return m_released; }

    // What closing does when OnClose leaves the action alone.
    CloseAction defaultCloseAction() const { return m_defaultCloseAction; }
    void setDefaultCloseAction(CloseAction action) { m_defaultCloseAction = action; }

    // Events. OnCreate runs once, from createForm, after the constructor.
    std::function<void()> OnCreate;
    std::function<void()> OnShow;
    std::function<void()> OnActivate;
    std::function<void(CloseAction& action)> OnClose;
    std::function<void(bool& canClose)> OnCloseQuery;
    // With keyPreview on: F1-F12 in any shift state, Ctrl+letter, Esc, Enter and
    // Clear come here before the focused control; setting key to 0 consumes it.
    std::function<void(int& key, Qt::KeyboardModifiers shift)> OnKeyDown;

    // Called by the application's key dispatcher; true when the key was consumed.
    bool previewKey(int key, Qt::KeyboardModifiers shift);
    static bool isPreviewKey(int key, Qt::KeyboardModifiers shift);

    void setVisible(bool visible) override;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void reject() override;

private:
    void applyFlags();
    void placeForShow();
    // The window's frame within the available area of the screen it is on, or
    // centred on the screen it opens on.
    void fitOnScreen(bool centre);
    void scrollContents();
    // OnCloseQuery then OnClose; the action to take, or nothing when refused.
    std::optional<CloseAction> askClose();

    FormStyle m_formStyle = FormStyle::Normal;
    BorderStyle m_borderStyle = BorderStyle::Sizeable;
    bool m_minimizeButton = true;
    Position m_position = Position::Designed;
    WindowState m_state = WindowState::Normal;
    bool m_keyPreview = false;
    bool m_closesOnEscape = false;
    bool m_modal = false;
    bool m_released = false;
    bool m_placed = false;
    bool m_scrolled = false;
    bool m_fitWhenActive = false;  // the frame the window system adds is known once active
    ModalResult m_modalResult = ModalResult::None;
    CloseAction m_defaultCloseAction = CloseAction::Hide;
};

// A module variable holding one window: empty until created, and empty again as
// soon as the window frees itself.
template <class T>
class FormVar {
public:
    T* get() const { return m_form && !m_form->isReleased() ? m_form.data() : nullptr; }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    FormVar& operator=(T* form)
    {
        m_form = form;
        return *this;
    }

private:
    QPointer<T> m_form;
};

// Creates a window into its variable and runs its OnCreate; an exception from
// OnCreate destroys the window, clears the variable and goes on to the caller.
template <class T, class... Args>
T* createForm(FormVar<T>& var, Args&&... args)
{
    auto* form = new T(std::forward<Args>(args)...);
    var = form;
    try {
        if (form->OnCreate)
            form->OnCreate();
    } catch (...) {
        var = nullptr;
        delete form;
        throw;
    }
    return form;
}
template <class T, class... Args>
T* createForm(Args&&... args)
{
    FormVar<T> var;
    return createForm(var, std::forward<Args>(args)...);
}

// The window in its variable, created there on first use.
template <class T>
T* formInstance(FormVar<T>& var)
{
    if (!var)
        createForm(var);
    return var.get();
}

// The active window of ours and its name ("" when none).
Form* activeForm();
QString activeFormName();

// Sees every key press in the application before any window does, while
// installed; the handler returns true when it consumed the key. The latest
// installed filter comes first.
class ApplicationKeyFilter {
public:
    using Handler = std::function<bool(int key, Qt::KeyboardModifiers shift, QWidget* focus)>;
    explicit ApplicationKeyFilter(Handler handler);
    ~ApplicationKeyFilter();
    ApplicationKeyFilter(const ApplicationKeyFilter&) = delete;
    ApplicationKeyFilter& operator=(const ApplicationKeyFilter&) = delete;

    void install();
    void remove();
    bool installed() const { return m_installed; }
    bool handle(int key, Qt::KeyboardModifiers shift, QWidget* focus);

private:
    Handler m_handler;
    bool m_installed = false;
};

// Installs the key dispatcher on the application (done by every Form; safe to repeat).
void installKeyDispatcher();

// The hourglass for the length of a search or a run.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// Lets pending events (painting, timers, a progress window) run during a long
// operation. Input to windows blocked by a modal or progress window stays blocked.
void processMessages();

// A window's save of its typed rows on closing (`save`). With the connection to
// the database lost no save can be done: the rows typed in `dataSets` are
// dropped, the user is told so ("O registro digitado não pode ser salvo e foi
// descartado.") and the closing goes on. Any other failure goes to the caller.
void saveOnClosing(const std::function<void()>& save, const QList<db::DataSet*>& dataSets);

}  // namespace ctb::ui
