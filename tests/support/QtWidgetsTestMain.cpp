// gtest main for window tests: a QApplication set up as the program sets it up.
// Run with QT_QPA_PLATFORM=offscreen. Typed rows left without a decision fail the
// test (PendingRowGuard.h).
#include "Application.h"
#include "BackendCheck.h"
#include "PendingRowGuard.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("TavoCtb"));
    ctb::ui::setupApplication(app);
    testing::InitGoogleTest(&argc, argv);
    ctb::test::checkBackendBeforeTests();
    ctb::test::installPendingRowGuard();
    return ctb::test::withPendingRowsChecked(RUN_ALL_TESTS());
}
