#pragma once
// The one guard around every entry from Qt into our code: slots, event handlers,
// timers and model calls. A silent abort (ctb::Abort) ends the operation quietly;
// any other exception is shown as an error message. Either way the window keeps
// working and nothing unwinds through Qt's event loop.

#include <QString>
#include <exception>
#include <functional>

class QObject;

namespace ctb::ui {

enum class ErrorBox {
    Now,    // show the message at once (clicks, keys, timers)
    Later,  // queue it: inside paint or model calls a modal box must not open
};

// What the user is told of an exception: a database error in the platform's
// Portuguese (a lock, a lost connection, a key ...), the engine's own words only
// as the detail; any other error by its own text.
struct ErrorText {
    QString text;
    QString detail;
};
ErrorText errorText(const std::exception& e);

// Runs fn; true when it finished without an exception.
bool guard(const std::function<void()>& fn, ErrorBox when = ErrorBox::Now) noexcept;

// Fires an event handler when one is assigned.
inline void fire(const std::function<void()>& handler)
{
    if (handler)
        guard(handler);
}

// A timer whose handler runs under the guard; it dies with context.
void singleShot(int msec, QObject* context, std::function<void()> handler);

}  // namespace ctb::ui
