#include "ProgressWindow.h"

#include "Abort.h"
#include "Controls.h"
#include "Modal.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace ctb::ui {

ProgressWindow::ProgressWindow(const QString& name)
    : Form(name), m_text(new QLabel(this)), m_gauge(new QProgressBar(this)),
      m_cancel(new Button(QStringLiteral("bbCancelar"), QStringLiteral("&Cancelar"), this))
{
    setCaption(QStringLiteral("Aguarde"));
    setBorderStyle(BorderStyle::Dialog);
    setPosition(Position::ScreenCenter);
    m_text->setObjectName(QStringLiteral("laMensagem"));
    m_text->setMinimumWidth(420);
    m_text->setWordWrap(true);
    m_gauge->setObjectName(QStringLiteral("pbProgresso"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_gauge);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    m_cancel->hide();
    m_cancel->OnClick = [this] {
        m_cancelled = true;
        m_cancel->setEnabled(false);
    };
    // Esc is "&Cancelar" while the run offers it, and nothing otherwise.
    setKeyPreview(true);
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) {
        if (key != Qt::Key_Escape || shift != Qt::NoModifier)
            return;
        key = 0;
        cancelRun();
    };
    m_shown.start();
    // Closing it is not the user's business: the run hides it.
    OnCloseQuery = [](bool& canClose) { canClose = false; };
}

void ProgressWindow::start(int maximum, const QString& text, bool cancellable)
{
    // Once the program is ending no run starts: the operation stops before it
    // shows anything (a run that was going is cancelled by the signal itself).
    if (nobodyToAnswer() && !isVisible())
        throw Abort();
    m_text->setText(text);
    m_cancel->setVisible(cancellable);
    m_gauge->setRange(0, std::max(0, maximum));
    m_gauge->setValue(0);
    m_position = 0;
    m_shown.start();
    if (!isVisible()) {
        // The window the run started from; when a question box just closed, none
        // may be active yet, and it is the one the user was in.
        QWidget* over = dialogParent();
        m_returnWindow = over && over != this ? over->window() : nullptr;
        m_returnFocus = m_returnWindow ? m_returnWindow->focusWidget() : nullptr;
        // Over it for the window manager too, so hiding hands the focus back there.
        placeOver(*this, m_returnWindow);
        // Shown without a modal loop of its own, yet blocking the other windows.
        setWindowModality(Qt::ApplicationModal);
        Show();
    }
    m_text->repaint();
}

void ProgressWindow::step(const QString& text)
{
    if (!text.isEmpty())
        m_text->setText(text);
    const int maximum = m_gauge->maximum();
    if (m_position >= maximum)
        return;
    ++m_position;
    // The gauge repaints at once on each change: it is moved a few times a
    // second and at the last step, so a run of thousands of rows is not spent
    // drawing it.
    if (m_position == maximum || m_shown.elapsed() >= IntervaloGaugeMs) {
        m_gauge->setValue(m_position);
        m_shown.start();
    }
}

void ProgressWindow::moveTo(int position, const QString& text)
{
    if (!text.isEmpty())
        m_text->setText(text);
    m_position = std::clamp(position, 0, m_gauge->maximum());
    m_gauge->setValue(m_position);
    m_shown.start();
}

void ProgressWindow::finish()
{
    const bool wasVisible = isVisible();
    hide();
    setWindowModality(Qt::NonModal);
    // Under a window manager the native window goes with it: an activation of it
    // still on its way, or a window manager that still counts it as the modal
    // child of the window it was over, would otherwise take the focus back to a
    // window no longer shown. Offscreen there is none, and activation is at once.
    const bool gerenciador =
        QGuiApplication::platformName() != u"offscreen" && QGuiApplication::platformName() != u"minimal";
    if (QWindow* handle = windowHandle(); handle && gerenciador)
        handle->destroy();
    m_text->clear();
    m_gauge->setValue(0);
    m_position = 0;
    m_cancel->hide();
    m_cancel->setEnabled(true);
    m_cancelled = false;
    QPointer<QWidget> window = std::exchange(m_returnWindow, nullptr);
    QPointer<QWidget> focus = std::exchange(m_returnFocus, nullptr);
    // A window manager need not activate anything when a window hides: without
    // this, keys could go nowhere until the user picks a window again.
    if (!wasVisible || !window || !window->isVisible())
        return;
    window->raise();
    window->activateWindow();
    // A window manager may meet the request while this window is still going: until
    // the window has stayed active a moment, it is asked again (two seconds at most).
    if (gerenciador) {
        QElapsedTimer espera, firme;
        espera.start();
        firme.start();
        qint64 pedido = 0;
        while (window && espera.elapsed() < 2000) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
            QThread::msleep(5);
            if (!window)
                break;
            if (QApplication::activeWindow() == window) {
                if (firme.elapsed() >= 250)
                    break;
                continue;
            }
            firme.restart();
            if (espera.elapsed() - pedido >= 50) {
                window->raise();
                window->activateWindow();
                pedido = espera.elapsed();
            }
        }
    }
    if (window && focus && focus->window() == window && focus->isVisible() && focus->isEnabled())
        focus->setFocus(Qt::ActiveWindowFocusReason);
}

void ProgressWindow::cancelRun()
{
    if (m_cancel->isVisible() && m_cancel->isEnabled())
        m_cancel->OnClick();
}

QString ProgressWindow::text() const { return m_text->text(); }

}  // namespace ctb::ui
