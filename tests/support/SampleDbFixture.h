#pragma once
#include "Connection.h"
#include "QtPrinters.h"
#include "SampleDatabase.h"
#include "Statement.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

// A copy of the sample database per test, open on `conn`.
class SampleDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ctb::test::backendAvailable())
            GTEST_SKIP() << "NOTICE: no loopback Firebird server; server-mode test skipped";
        params = ctb::test::sampleDatabase(QString::fromUtf8(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        conn = std::make_unique<ctb::db::Connection>(params);
        conn->open();
    }

    void exec(const QString& sql, const ctb::db::Params& p = {}) { conn->execute(sql, p); }
    ctb::db::Value scalar(const QString& sql, const ctb::db::Params& p = {}) { return conn->scalar(sql, p); }

    ctb::db::ConnectionParams params;
    std::unique_ptr<ctb::db::Connection> conn;
};
