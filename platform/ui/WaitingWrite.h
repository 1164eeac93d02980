#pragma once
// A dataset's save that waits on a row another user holds keeps the program's
// windows painting, and after a moment says which record it waits for.

namespace ctb::ui {

// Makes every dataset write run that way (platform/db/LockWait.h).
void installWaitingWrite();

}  // namespace ctb::ui
