#include "BackendCheck.h"

#include "Connection.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>

namespace ctb::test {

namespace {

class BackendEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!backendAvailable())
            GTEST_SKIP() << "NOTICE: no loopback Firebird server; server-mode tests skipped";
        if (!serverRun())
            return;
        try {
            db::Connection check(newDatabase(QStringLiteral("server-check")));
            check.create();
            check.close();
        } catch (const std::exception& e) {
            FAIL() << "the tests' Firebird server refused the run (" << qPrintable(qEnvironmentVariable("CTB_TEST_SERVER"))
                   << "): " << e.what();
        }
    }
};

}  // namespace

void checkBackendBeforeTests() { ::testing::AddGlobalTestEnvironment(new BackendEnvironment); }

}  // namespace ctb::test
