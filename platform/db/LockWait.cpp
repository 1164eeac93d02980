#include "LockWait.h"

namespace ctb::db {

namespace {
WaitingWrite& runner()
{
    static WaitingWrite r;
    return r;
}
}  // namespace

void setWaitingWrite(WaitingWrite r) { runner() = std::move(r); }

void runWaitingWrite(const std::function<void()>& write, const std::function<QString()>& record)
{
    if (runner())
        runner()(write, record);
    else
        write();
}

}  // namespace ctb::db
