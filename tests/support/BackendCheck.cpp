#include "BackendCheck.h"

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
    }
};

}  // namespace

void skipEveryTestWithoutBackend() { ::testing::AddGlobalTestEnvironment(new BackendEnvironment); }

}  // namespace ctb::test
