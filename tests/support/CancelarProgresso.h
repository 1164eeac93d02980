#pragma once
// The user at the progress window of a long run: "&Cancelar" pressed once, as
// soon as the window shows it and `quando` holds (the step reached, the text
// shown). The run reads it at its next step.

#include "Controls.h"
#include "ProgressWindow.h"
#include "uJanela.h"

#include <QTimer>
#include <functional>

namespace ctb::test {

class CancelarProgresso {
public:
    explicit CancelarProgresso(std::function<bool(ui::ProgressWindow&)> quando)
    {
        QObject::connect(&m_usuario, &QTimer::timeout, [this, quando = std::move(quando)] {
            ui::ProgressWindow& p = ug::SplashForm();
            auto* cancelar = p.findChild<ui::Button*>(QStringLiteral("bbCancelar"));
            if (m_cancelou || !p.isVisible() || !cancelar || !cancelar->isVisible() || !quando(p))
                return;
            m_texto = p.text();
            m_cancelou = true;
            cancelar->click();
        });
        m_usuario.start(0);
    }
    bool cancelou() const { return m_cancelou; }
    // The window's text when it was pressed.
    const QString& texto() const { return m_texto; }

private:
    QTimer m_usuario;
    bool m_cancelou = false;
    QString m_texto;
};

}  // namespace ctb::test
