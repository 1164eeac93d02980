#include "Guard.h"

#include "Abort.h"
#include "Messages.h"

#include <QCoreApplication>
#include <QTimer>

namespace ctb::ui {

bool guard(const std::function<void()>& fn, ErrorBox when) noexcept
{
    QString text;
    try {
        fn();
        return true;
    } catch (const ctb::Abort&) {
        return false;
    } catch (const std::exception& e) {
        text = QString::fromUtf8(e.what());
    } catch (...) {
        text = QStringLiteral("Erro inesperado.");
    }
    try {
        if (when == ErrorBox::Now)
            msg::error(text);
        else
            singleShot(0, QCoreApplication::instance(), [text] { msg::error(text); });
    } catch (...) {
        // Nothing may leave the guard, not even a failure to show the message.
    }
    return false;
}

void singleShot(int msec, QObject* context, std::function<void()> handler)
{
    QTimer::singleShot(msec, context, [handler = std::move(handler)] { guard(handler); });
}

}  // namespace ctb::ui
