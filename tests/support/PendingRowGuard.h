#pragma once
// Test builds fail on a typed row that an operation would drop (PendingRow.h),
// and a test during which such an error was raised fails, even when the code
// under test swallowed it. Installed by every test main that links the datasets.
#include "PendingRow.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace ctb::test {

class PendingRowListener : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const QStringList seen = db::takePendingRowViolations();
        if (!seen.isEmpty())
            ADD_FAILURE() << "Registro pendente sem decisão:\n" << seen.join(u'\n').toStdString();
    }
};

inline void installPendingRowGuard()
{
    db::setPendingRowPolicy(db::PendingRowPolicy::Fail);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PendingRowListener);
}

// Violations raised outside any test (a suite's set-up or tear-down) fail the run.
inline int withPendingRowsChecked(int result)
{
    const QStringList seen = db::takePendingRowViolations();
    if (seen.isEmpty())
        return result;
    fprintf(stderr, "Registro pendente sem decisão fora de um teste:\n%s\n", qPrintable(seen.join(u'\n')));
    return 1;
}

}  // namespace ctb::test
