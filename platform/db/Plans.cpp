#include "Plans.h"

#include "Connection.h"
#include "FbApi.h"
#include "SqlParams.h"

#include <atomic>
#include <mutex>

namespace ctb::db {

namespace {

// Statements are prepared on more than one thread (a search's counts run on
// their own): the watcher is set, cleared and called under one lock.
struct Watch {
    std::mutex lock;
    PlanWatcher watcher;
    std::atomic<bool> on{false};
};

Watch& watch()
{
    static Watch w;
    return w;
}

}  // namespace

QString planOf(Connection& conn, const QString& sql, bool detailed)
{
    if (!conn.isOpen())
        throw UsageError("the connection is not open");
    const QByteArray text = conn.parsed(sql).sql.toUtf8();
    return fb::call(sql, [&](fb::Status& st) {
        Firebird::IStatement* s = conn.handle()->prepare(&st, conn.shared().handle(), 0, text.constData(), 3, 0);
        const char* plan = nullptr;
        try {
            plan = s->getPlan(&st, detailed);
        } catch (...) {
            s->release();
            throw;
        }
        const QString out = plan ? QString::fromUtf8(plan).trimmed() : QString();
        s->free(&st);
        return out;
    });
}

void watchPlans(PlanWatcher w)
{
    Watch& s = watch();
    const std::lock_guard<std::mutex> held(s.lock);
    s.on = bool(w);
    s.watcher = std::move(w);
}

bool watchingPlans() { return watch().on.load(std::memory_order_relaxed); }

void reportPlan(const QString& sql, const QString& plan)
{
    Watch& s = watch();
    const std::lock_guard<std::mutex> held(s.lock);
    if (s.watcher)
        s.watcher(sql, plan);
}

}  // namespace ctb::db
