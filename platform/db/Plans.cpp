#include "Plans.h"

#include "Connection.h"
#include "FbApi.h"
#include "SqlParams.h"

namespace ctb::db {

namespace {

PlanWatcher& watcher()
{
    static PlanWatcher w;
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

void watchPlans(PlanWatcher w) { watcher() = std::move(w); }
const PlanWatcher& planWatcher() { return watcher(); }

}  // namespace ctb::db
