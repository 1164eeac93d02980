#include "Floors.h"
#include "TreeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ctb::floors;

namespace {

using ctb::floors::test::write;

// A small tree holding each kind of fault once, beside includes that keep to the order.
void writeFaultyTree(const QTemporaryDir& dir)
{
    write(dir, "platform/core/Currency.h", "#pragma once\n#include <QString>\n#include <cstdint>\n");
    write(dir, "platform/core/Scaled.cpp", "#include <firebird/Interface.h>\n");
    write(dir, "platform/ui/Form.h", "#include \"Currency.h\"\n");
    write(dir, "platform/ui/Form.cpp", "#include \"Form.h\"\n#include \"Messages.h\"\n#include \"Modal.h\"\n");
    write(dir, "platform/ui/Messages.h", "#include \"Currency.h\"\n");
    write(dir, "platform/ui/Messages.cpp", "#include \"Messages.h\"\n#include \"Modal.h\"\n#include \"Form.h\"\n");
    write(dir, "platform/ui/Modal.h", "");
    write(dir, "base/Grade.h", "");
    write(dir, "base/siblings/Hook.h", "#include \"Form.h\"\n");
    write(dir, "base/siblings/Hook.cpp", "#include \"Hook.h\"\n#include \"uDataCtb.h\"\n");
    write(dir, "frame/Grade.h", "");
    write(dir, "frame/Interface.h", "");
    write(dir, "frame/uDataCtb.h", "#include \"Hook.h\"\n#include \"siblings/Hook.h\"\n");
    write(dir, "frame/uPackageCtb.cpp", "#include \"uDataCtb.h\"\n#include \"uJanelasLedger.h\"\n");
    write(dir, "ledger/uJanelasLedger.h", "#include \"Grade.h\"\n");
    write(dir, "ledger/Relativo.cpp",
          "#include \"../accounting_reports/uCTBRelatoriosNovos.h\"\n#include \"uJanelasLedger.h\"\n");
    write(dir, "ledger/uJanelasLedger.cpp",
          "#include \"uJanelasLedger.h\"\n#include \"uCTBRelatoriosNovos.h\"\n#include <uDataCtb.h>\n");
    write(dir, "ledger/Commented.cpp",
          "// #include \"uCTBRelatoriosNovos.h\"\n"
          "#if 0\n#include \"uCTBRelatoriosNovos.h\"\n#if X\n#endif\n#include \"uCTBRelatoriosNovos.h\"\n"
          "#else\n#include \"uDataCtb.h\"\n#endif\n"
          "/*\n#include \"uCTBRelatoriosNovos.h\"\n*/\n"
          "  #  include \"uCTBRelatoriosNovos.h\"\n");
    write(dir, "accounting_reports/uCTBRelatoriosNovos.h", "#include \"uJanelasLedger.h\"\n");
    write(dir, "tests/support/Support.h", "#include \"uCTBRelatoriosNovos.h\"\n");
    write(dir, "tests/frame/FrameFixture.h", "#include \"Support.h\"\n");
    write(dir, "tests/ledger/LedgerTest.cpp",
          "#include \"uJanelasLedger.h\"\n#include \"Support.h\"\n#include \"FrameFixture.h\"\n"
          "#include \"uCTBRelatoriosNovos.h\"\n");
    write(dir, "tests/misc/A.cpp", "");
    write(dir, "bench/Razao.cpp", "#include \"uCTBRelatoriosNovos.h\"\n#include \"FrameFixture.h\"\n");
    write(dir, "tools/Gen.cpp", "");
    write(dir, "main.cpp", "");
    // Not C++, not read.
    write(dir, "schema/0001_base_tables.sql", "#include \"uJanelasLedger.h\"\n");
    // A build tree and a hidden folder are left out, duplicates and all.
    write(dir, "build/CMakeCache.txt", "");
    write(dir, "build/frame/moc_Grade.cpp", "#include \"uJanelasLedger.h\"\n");
    write(dir, "build/frame/Form.h", "");
    write(dir, ".git/hooks/Grade.h", "");
}

const QStringList faultyTreeViolations = {
    "base/siblings/Hook.cpp: #include \"uDataCtb.h\" is in frame, which base may not include",
    "bench/Razao.cpp: #include \"FrameFixture.h\" is in tests/frame, which bench may not include",
    "frame/Grade.h: base/Grade.h has the same name, so an include of Grade.h is ambiguous",
    "frame/uPackageCtb.cpp: #include \"uJanelasLedger.h\" is in ledger, which frame may not include",
    "ledger/Commented.cpp: #include \"uCTBRelatoriosNovos.h\" is in accounting_reports, which ledger may not include",
    "ledger/Relativo.cpp: #include \"../accounting_reports/uCTBRelatoriosNovos.h\" is in accounting_reports, which "
    "ledger may not include",
    "ledger/uJanelasLedger.cpp: #include \"uCTBRelatoriosNovos.h\" is in accounting_reports, which ledger may not "
    "include",
    "main.cpp: the source root has no floor; give the folder its place in the order",
    "platform/ui/Messages.cpp: #include \"Form.h\" is in platform/ui, which platform/ui dialogs may not include",
    "tests/ledger/LedgerTest.cpp: #include \"uCTBRelatoriosNovos.h\" is in accounting_reports, which tests/ledger "
    "may not include",
    "tests/misc/A.cpp: tests/misc has no floor; give the folder its place in the order",
    "tools/Gen.cpp: tools has no floor; give the folder its place in the order",
};

struct Ran {
    int code = -1;
    QString out;
};

Ran runCommand(const QString& root)
{
    QProcess p;
    p.start(FLOORS_COMMAND, {root});
    if (!p.waitForFinished(30000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

}  // namespace

TEST(Floors, IncludePairsFollowTheOrder)
{
    struct Case {
        const char* file;
        const char* header;
        bool allowed;
    } cases[] = {
        // Each floor one step down, and further down through the steps.
        {"platform/db/Query.cpp", "platform/core/Currency.h", true},
        {"platform/ui/Form.cpp", "platform/db/DataSet.h", true},
        {"platform/ui/Form.cpp", "platform/ui/Messages.h", true},
        {"platform/ui/Guard.cpp", "platform/ui/Modal.h", true},
        {"platform/ui/Modal.cpp", "platform/core/PtBr.h", true},
        {"platform/ui/Messages.cpp", "platform/ui/Modal.h", true},
        {"platform/report/Report.cpp", "platform/ui/Form.h", true},
        {"platform/report/Report.cpp", "platform/db/Query.h", true},
        {"base/uGlobal.cpp", "platform/report/Report.h", true},
        {"base/uGlobal.cpp", "platform/ui/Messages.h", true},
        {"base/siblings/TavoCpr70.cpp", "platform/core/Currency.h", true},
        {"frame/uDataCtb.cpp", "base/uGlobal.h", true},
        {"frame/uDataCtb.cpp", "base/siblings/ModulosIrmaos.h", true},
        {"ledger/uCtbLancamento.cpp", "frame/uDataCtb.h", true},
        {"accounting_reports/uCTBRelatoriosNovos.cpp", "ledger/uCtbPesquisa.h", true},
        {"accounting_reports/uCTBRelatoriosNovos.cpp", "frame/uDataCtb.h", true},
        {"fiscal_books/uLivros.cpp", "ledger/uCtbPesquisa.h", true},
        {"fiscal_conversion/uConv.cpp", "fiscal_books/uLivros.h", true},
        {"monthly_routines/uRotinas.cpp", "fiscal_conversion/uConv.h", true},
        {"monthly_routines/uRotinas.cpp", "ledger/uCtbPesquisa.h", true},
        {"fiscal_reports/uRel.cpp", "fiscal_conversion/uConv.h", true},
        {"fiscal_assessment/uApur.cpp", "fiscal_reports/uRel.h", true},
        {"fiscal_assessment/uApur.cpp", "platform/core/Currency.h", true},
        {"package/uPackageCtb.cpp", "accounting_reports/uCTBRelatoriosNovos.h", true},
        {"package/uPackageCtb.cpp", "monthly_routines/uRotinas.h", true},
        {"package/uPackageCtb.cpp", "fiscal_assessment/uApur.h", true},
        {"package/uPackageCtb.cpp", "fiscal_books/uLivros.h", true},
        {"host/main.cpp", "package/TavoCtb70.h", true},
        {"host/main.cpp", "platform/ui/Form.h", true},
        // Upward.
        {"platform/core/Currency.cpp", "platform/db/Query.h", false},
        {"platform/db/Query.cpp", "platform/ui/Form.h", false},
        {"platform/ui/Form.cpp", "platform/report/Report.h", false},
        {"platform/report/Report.cpp", "base/uGlobal.h", false},
        {"base/uGlobal.cpp", "frame/uDataCtb.h", false},
        {"frame/uPackageCtb.cpp", "ledger/uJanelasLedger.h", false},
        {"frame/uPesqGeralCtb.cpp", "ledger/uPesquisaCtb.h", false},
        {"ledger/uJanelasLedger.cpp", "accounting_reports/uCTBRelatoriosNovos.h", false},
        {"fiscal_assessment/uApur.cpp", "package/TavoCtb70.h", false},
        {"package/uPackageCtb.cpp", "host/Modulos.h", false},
        {"frame/uDataCtb.cpp", "tests/support/UiDriver.h", false},
        {"host/main.cpp", "bench/InicioBench.h", false},
        // The dialogs at the bottom of platform/ui.
        {"platform/ui/Messages.cpp", "platform/ui/Form.h", false},
        {"platform/ui/Modal.cpp", "platform/ui/Form.h", false},
        {"platform/ui/Messages.h", "platform/db/DataSet.h", false},
        // The reconciliation's actions under its window.
        {"ledger/uCtbConciliacaoBancaria.h", "ledger/uCtbConciliacaoAcoes.h", true},
        {"ledger/uCtbConciliacaoAcoes.cpp", "ledger/uCtbConciliacaoAcoes.h", true},
        {"ledger/uCtbConciliacaoAcoes.cpp", "frame/uDataCtb.h", true},
        {"ledger/uCtbConciliacaoAcoes.cpp", "ledger/uCtbConciliacaoBancaria.h", false},
        {"ledger/uCtbConciliacaoAcoes.h", "ledger/uCtbLancamento.h", false},
        {"tests/ledger/ConciliacaoAcoesTest.cpp", "ledger/uCtbConciliacaoAcoes.h", true},
        {"accounting_reports/uCTBRelatoriosNovos.cpp", "ledger/uCtbConciliacaoAcoes.h", true},
        // Siblings, as the order says.
        {"accounting_reports/uCTBRelatoriosNovos.cpp", "fiscal_books/uLivros.h", false},
        {"fiscal_books/uLivros.cpp", "accounting_reports/uCTBRelatoriosNovos.h", true},
        {"fiscal_books/uLivros.cpp", "monthly_routines/uRotinas.h", false},
        {"fiscal_books/uLivros.cpp", "fiscal_conversion/uConv.h", false},
        {"monthly_routines/uRotinas.cpp", "fiscal_reports/uRel.h", false},
        {"fiscal_reports/uRel.cpp", "monthly_routines/uRotinas.h", false},
        {"fiscal_assessment/uApur.cpp", "accounting_reports/uCTBRelatoriosNovos.h", true},
        {"fiscal_assessment/uApur.cpp", "monthly_routines/uRotinas.h", false},
        // Tests: their folder, what it may include, the tests of those, the support.
        {"tests/ledger/LancTest.cpp", "ledger/uCtbLancamento.h", true},
        {"tests/ledger/LancTest.cpp", "platform/db/DataSet.h", true},
        {"tests/ledger/LancTest.cpp", "tests/frame/FrameFixture.h", true},
        {"tests/ledger/LancTest.cpp", "tests/platform/report/TextoRelatorio.h", true},
        {"tests/ledger/LancTest.cpp", "tests/support/UiDriver.h", true},
        {"tests/ledger/LancTest.cpp", "accounting_reports/uCTBRelatoriosNovos.h", false},
        {"tests/ledger/LancTest.cpp", "tests/accounting_reports/RelFixture.h", false},
        {"tests/frame/FrameTest.cpp", "ledger/uCtbLancamento.h", false},
        {"tests/ledger/LancTest.cpp", "package/TavoCtb70.h", true},
        {"tests/frame/FrameTest.cpp", "package/TavoCtb70.h", true},
        {"tests/platform/db/QueryTest.cpp", "package/TavoCtb70.h", false},
        {"tests/base/BaseTest.cpp", "package/TavoCtb70.h", false},
        {"tests/schema/SchemaTest.cpp", "tests/support/SampleDatabase.h", true},
        {"tests/schema/SchemaTest.cpp", "base/Udatamod.h", false},
        {"tests/platform/db/QueryTest.cpp", "tests/platform/core/Numbers.h", true},
        {"tests/platform/db/QueryTest.cpp", "platform/ui/Form.h", false},
        {"tests/platform/ui/FormTest.cpp", "platform/ui/Messages.h", true},
        {"tests/package/PackageTest.cpp", "tests/fiscal_books/LivrosFixture.h", true},
        {"tests/package/PackageTest.cpp", "host/Modulos.h", false},
        {"tests/host/HostTest.cpp", "host/Modulos.h", true},
        {"tests/host/HostTest.cpp", "tests/package/PackageFixture.h", true},
        {"tests/support/UiDriver.cpp", "package/TavoCtb70.h", true},
        {"tests/support/UiDriver.cpp", "host/Modulos.h", false},
        {"tests/support/UiDriver.cpp", "tests/frame/FrameFixture.h", false},
        {"tests/fuzz/FuzzPtBr.cpp", "tests/support/SampleDatabase.h", true},
        {"tests/fuzz/FuzzPtBr.cpp", "host/Modulos.h", false},
        {"bench/Razao.cpp", "fiscal_assessment/uApur.h", true},
        {"bench/Razao.cpp", "tests/support/SampleDatabase.h", true},
        {"bench/Razao.cpp", "tests/frame/FrameFixture.h", false},
        {"bench/Razao.cpp", "host/Modulos.h", false},
        {"ledger/uCtbLancamento.cpp", "tests/floors/Floors.h", false},
        {"tests/floors/FloorsTest.cpp", "platform/core/Currency.h", false},
    };
    for (const auto& c : cases) {
        const Floor* from = floorOf(c.file);
        const Floor* to = floorOf(c.header);
        ASSERT_TRUE(from) << c.file;
        ASSERT_TRUE(to) << c.header;
        EXPECT_EQ(mayInclude(*from, *to), c.allowed) << c.file << " -> " << c.header;
    }
}

TEST(Floors, EachFileFindsTheFloorOfItsFolder)
{
    struct Case {
        const char* file;
        const char* floor;  // nullptr: none
    } cases[] = {
        {"platform/ui/Messages.cpp", "platform/ui dialogs"},
        {"platform/ui/Modal.h", "platform/ui dialogs"},
        {"platform/ui/Form.cpp", "platform/ui"},
        {"platform/ui/old/Messages.cpp", "platform/ui"},
        {"base/siblings/TavoOut70.h", "base"},
        {"tests/platform/ui/FormTest.cpp", "tests/platform/ui"},
        {"tests/fiscal_assessment/ApurTest.cpp", "tests/fiscal_assessment"},
        {"tests/package/PackageTest.cpp", "tests/package"},
        {"tests/support/UiDriver.h", "tests/support"},
        {"bench/Razao.cpp", "bench"},
        {"platform/Shared.h", nullptr},
        {"tests/Helper.h", nullptr},
        {"tests/schema/SchemaTest.cpp", "tests/schema"},
        {"tools/Gen.cpp", nullptr},
        {"main.cpp", nullptr},
        {"frameworks/X.h", nullptr},
    };
    for (const auto& c : cases) {
        const Floor* f = floorOf(c.file);
        if (!c.floor) {
            EXPECT_FALSE(f) << c.file << " is in " << (f ? f->name.toStdString() : "");
            continue;
        }
        ASSERT_TRUE(f) << c.file;
        EXPECT_EQ(f->name.toStdString(), c.floor) << c.file;
    }
}

TEST(Floors, ScanNamesEachFileAndIncludeAgainstTheOrder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writeFaultyTree(dir);

    const Result r = check(dir.path());
    EXPECT_EQ(r.violations.join('\n').toStdString(), faultyTreeViolations.join('\n').toStdString());
}

TEST(Floors, CommandExitsOneWithTheViolationsAndZeroOnACleanTree)
{
    QTemporaryDir faulty;
    ASSERT_TRUE(faulty.isValid());
    writeFaultyTree(faulty);
    Ran r = runCommand(faulty.path());
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out.toStdString(), (faultyTreeViolations.join('\n') + '\n').toStdString());

    QTemporaryDir clean;
    ASSERT_TRUE(clean.isValid());
    write(clean, "platform/core/Currency.h", "#include <QString>\n");
    write(clean, "frame/uDataCtb.h", "#include \"Currency.h\"\n");
    write(clean, "ledger/uJanelasLedger.cpp", "#include \"uDataCtb.h\"\n#include \"Currency.h\"\n");
    write(clean, "build/CMakeCache.txt", "");
    write(clean, "build/x/Bad.cpp", "");
    r = runCommand(clean.path());
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out.toStdString(), "");

    // A folder with no C++ in it is a wrong path, not a clean tree.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    write(empty, "schema/0001_base_tables.sql", "");
    EXPECT_EQ(runCommand(empty.path()).code, 2);
}
