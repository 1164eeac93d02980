// gtest main for window tests: a QApplication set up as the program sets it up.
// Run with QT_QPA_PLATFORM=offscreen.
#include "Application.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("TavoCtb"));
    ctb::ui::setupApplication(app);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
