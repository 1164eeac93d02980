#pragma once
// A dataset's write that may wait on a row another user holds (the shared
// transaction waits up to its lock timeout). The window layer runs it so that its
// windows repaint meanwhile and say which record they wait for; without one it
// simply runs.

#include <QString>
#include <functional>

namespace ctb::db {

// `record` names the row written ("Lançamento: sequência 5, conta 0000009,
// documento 101"); it is asked only when the write is slow.
using WaitingWrite = std::function<void(const std::function<void()>& write, const std::function<QString()>& record)>;
void setWaitingWrite(WaitingWrite runner);
void runWaitingWrite(const std::function<void()>& write, const std::function<QString()>& record);

}  // namespace ctb::db
