// gtest main with a Qt application object, so code that asks Qt for the
// application's pid, paths or event loop works in tests.
// Typed rows left without a decision fail the test (PendingRowGuard.h).
#include "BackendCheck.h"
#include "PendingRowGuard.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    ctb::test::checkBackendBeforeTests();
    ctb::test::installPendingRowGuard();
    return ctb::test::withPendingRowsChecked(RUN_ALL_TESTS());
}
