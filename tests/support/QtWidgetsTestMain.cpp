// gtest main for window tests: a QApplication set up as the program sets it up.
// Run with QT_QPA_PLATFORM=offscreen. Typed rows left without a decision fail the
// test (PendingRowGuard.h). Every window is fitted to its screen, and the
// offscreen platform's own (800x800) is smaller than any the windows are made
// for: unless the run names one, the screen is 1280x1024, the window-manager runs'
// (given to this application only, not to the programs a test starts).
#include "Application.h"
#include "BackendCheck.h"
#include "PendingRowGuard.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

int main(int argc, char** argv)
{
    QTemporaryDir pasta;
    QByteArray tela;
    std::vector<char*> args(argv, argv + argc);
    if (qgetenv("QT_QPA_PLATFORM") == "offscreen" && pasta.isValid()) {
        QFile f(pasta.filePath(QStringLiteral("tela.json")));
        if (f.open(QIODevice::WriteOnly)
            && f.write(R"({"screens": [{"name": "tela", "x": 0, "y": 0, "width": 1280, "height": 1024,)"
                       R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") > 0) {
            f.close();
            tela = "offscreen:configfile=" + QFile::encodeName(f.fileName());
            args.push_back(const_cast<char*>("-platform"));
            args.push_back(tela.data());
        }
    }
    int n = int(args.size());
    args.push_back(nullptr);
    QApplication app(n, args.data());
    QApplication::setApplicationDisplayName(QStringLiteral("TavoCtb"));
    ctb::ui::setupApplication(app);
    testing::InitGoogleTest(&argc, argv);
    ctb::test::checkBackendBeforeTests();
    ctb::test::installPendingRowGuard();
    return ctb::test::withPendingRowsChecked(RUN_ALL_TESTS());
}
