#include "ProgressWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace ctb::ui {

ProgressWindow::ProgressWindow(const QString& name)
    : Form(name), m_text(new QLabel(this)), m_gauge(new QProgressBar(this))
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
    m_shown.start();
    // Closing it is not the user's business: the run hides it.
    OnCloseQuery = [](bool& canClose) { canClose = false; };
}

void ProgressWindow::start(int maximum, const QString& text)
{
    m_text->setText(text);
    m_gauge->setRange(0, std::max(0, maximum));
    m_gauge->setValue(0);
    m_position = 0;
    m_shown.start();
    if (!isVisible()) {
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

void ProgressWindow::finish()
{
    hide();
    setWindowModality(Qt::NonModal);
    m_text->clear();
    m_gauge->setValue(0);
    m_position = 0;
}

QString ProgressWindow::text() const { return m_text->text(); }

}  // namespace ctb::ui
