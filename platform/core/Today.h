#pragma once
// The machine's date for stamps written row after row (inclusion dates). Asking
// the C library for the local date reads the time-zone file's status every time;
// a run posting thousands of rows asks once a second instead.

#include <QDate>

namespace ctb {

QDate today();

}  // namespace ctb
