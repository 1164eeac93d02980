/*
 * Runs callbacks so that no exception gets past them: guard turns a throw into false and, unless
 * it was a silent abort, into one error box worded by errorText. singleShot sends its handlers
 * back through guard, the postponed box among them.
 */
#include "Guard.h"

#include "Abort.h"
#include "DbError.h"
#include "Messages.h"

#include <QCoreApplication>
#include <QTimer>

namespace ctb::ui {

ErrorText errorText(const std::exception& e)
{
    if (auto* db = dynamic_cast<const db::DbError*>(&e))
        return {db->userText(), db->engineText()};
    return {QString::fromUtf8(e.what()), {}};
}

bool guard(const std::function<void()>& fn, ErrorBox when) noexcept
{
    ErrorText shown;
    try {
        fn();
        return true;
    } catch (const ctb::Abort&) {
        return false;
    } catch (const std::exception& e) {
        // Wording the error can throw as well, and out of a noexcept function that would end the
        // program, so a fixed text takes over.
        try {
            shown = errorText(e);
        } catch (...) {
            shown = {QStringLiteral("Erro inesperado."), {}};
        }
    } catch (...) {
        shown = {QStringLiteral("Erro inesperado."), {}};
    }
    try {
        if (when == ErrorBox::Now)
            msg::errorWithDetail(shown.text, shown.detail);
        else
            singleShot(0, QCoreApplication::instance(), [shown] { msg::errorWithDetail(shown.text, shown.detail); });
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
