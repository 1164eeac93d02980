#pragma once
// Internal to the db layer: the engine's object interface and the status-to-error
// translation.

#include "DbError.h"

#include <firebird/Interface.h>

namespace ctb::db::fb {

Firebird::IMaster* master();
Firebird::IUtil* util();

// A status that throws Firebird::FbException on error and disposes of itself.
class Status : public Firebird::ThrowStatusWrapper {
public:
    Status() : ThrowStatusWrapper(master()->getStatus()) {}
    ~Status() { dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
};

// Raises the typed DbError for an engine status. In a read-committed transaction
// an update conflict can only come from a row another transaction still holds, so
// it is reported as the lock conflict it is.
[[noreturn]] void raise(Firebird::IStatus* status, const QString& context, bool readCommitted = false);

// Runs f(status), translating engine exceptions into DbError.
template <class F>
decltype(auto) call(const QString& context, F&& f, bool readCommitted = false)
{
    Status st;
    try {
        return f(st);
    } catch (const Firebird::FbException& e) {
        raise(e.getStatus(), context, readCommitted);
    }
}

}  // namespace ctb::db::fb
