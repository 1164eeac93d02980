#include "Links.h"
#include "TreeFiles.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ctb::floors;

namespace {

using ctb::floors::test::write;

// Pages with each kind of link once: those that hold, and one fault of each kind.
void writePages(const QTemporaryDir& dir)
{
    write(dir, "README.md",
          "# Título do projeto\n\n"
          "See [the ledger](ledger/README.md), [its heading](ledger/README.md#bank-reconciliation),\n"
          "[a folder](ledger/), [the second one](docs/a.md#the-same-2) and [here](#título-do-projeto).\n"
          "[gone](docs/gone.md) and [a web page](https://example.com/x.md) and [mail](mailto:a@b.c)\n"
          "[no heading](docs/a.md#nowhere) [absolute](/etc/passwd) [outside](../elsewhere.md)\n"
          "Code is text: `[x](nothing.md)` and\n"
          "```sh\n[y](nothing.md)\n```\n"
          "[ref]: docs/missing.md\n"
          "[ok]: docs/a.md \"title\"\n");
    write(dir, "ledger/README.md", "# ledger/\n\n## Bank reconciliation\n\nBack [up](../README.md).\n");
    write(dir, "docs/a.md",
          "# The same\n\n# The same\n\n# The same\n\nThe [code](../ledger/uCtb.cpp) and "
          "[`spaced name`](<../ledger/with space.md>).\n");
    write(dir, "ledger/uCtb.cpp", "");
    write(dir, "ledger/with space.md", "");
    // Hidden folders and build trees are not the project's pages.
    write(dir, ".git/x.md", "[broken](nothing.md)\n");
    write(dir, "build/CMakeCache.txt", "");
    write(dir, "build/y.md", "[broken](nothing.md)\n");
}

const QStringList expectedFaults = {
    "README.md:5: link to docs/gone.md names no file",
    "README.md:6: link to docs/a.md#nowhere: docs/a.md has no heading #nowhere",
    "README.md:6: link to /etc/passwd is not relative",
    "README.md:6: link to ../elsewhere.md names no file",
    "README.md:11: link to docs/missing.md names no file",
};

}  // namespace

TEST(Links, AnchorsAreTheHeadingsLowerCasedWithBlanksAsDashes)
{
    struct Case {
        const char* heading;
        const char* anchor;
    } cases[] = {
        {"Bank reconciliation", "bank-reconciliation"},
        {"Posting rows (`bench_post`)", "posting-rows-bench_post"},
        {"Domínio import", "domínio-import"},
        {"platform/db: connection and transactions", "platformdb-connection-and-transactions"},
        {"ICMS/IPI registers", "icmsipi-registers"},
        {"Entry export, layout 7", "entry-export-layout-7"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(anchorOf(QString::fromUtf8(c.heading)), QString::fromUtf8(c.anchor)) << c.heading;
}

TEST(Links, EachLinkThatNamesNoFileOrHeadingIsReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writePages(dir);
    const LinkResult r = checkLinks(dir.path());
    EXPECT_EQ(r.pages, 4);  // README.md, ledger/README.md, docs/a.md, ledger/with space.md
    EXPECT_EQ(r.faults, expectedFaults);
}

TEST(Links, TheCommandFailsOnABrokenLinkAndPassesWhenEveryLinkHolds)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    writePages(dir);
    QProcess p;
    p.start(DOC_LINKS_COMMAND, {dir.path()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts), expectedFaults);

    QTemporaryDir clean;
    ASSERT_TRUE(clean.isValid());
    write(clean, "README.md", "# A\n\nSee [b](docs/b.md#b).\n");
    write(clean, "docs/b.md", "# B\n\nBack to [a](../README.md#a).\n");
    p.start(DOC_LINKS_COMMAND, {clean.path()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardOutput().toStdString();

    // A folder with no README.md is a wrong path, not a clean tree.
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    p.start(DOC_LINKS_COMMAND, {empty.path()});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 2);
}
