/*
 * Returns the local date from a per-thread cache, read again after a second has passed.
 */
#include "Today.h"

#include <QElapsedTimer>

namespace ctb {

QDate today()
{
    thread_local QDate cached;
    thread_local QElapsedTimer since;
    if (!since.isValid() || since.elapsed() >= 1000) {
        cached = QDate::currentDate();
        since.start();
    }
    return cached;
}

}  // namespace ctb
