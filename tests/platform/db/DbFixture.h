/*
 * Gives each database test a newly created database named after the running test, with an open
 * connection to it. The parameters are kept so that second() can attach to the same database
 * again. exec() leaves its changes pending in the connection's shared transaction, while ddl()
 * commits them.
 */
#pragma once
#include "Connection.h"
#include "DbError.h"
#include "QtPrinters.h"
#include "Statement.h"
#include "TestDatabase.h"

#include <gtest/gtest.h>
#include <memory>

// A fresh database per test, embedded or on the server as the run says.
class DbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ctb::test::backendAvailable())
            GTEST_SKIP() << "NOTICE: no loopback Firebird server; server-mode test skipped";
        params = ctb::test::newDatabase(QString::fromUtf8(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        conn = std::make_unique<ctb::db::Connection>(params);
        conn->create();
    }

    // A second attachment to the same database, in this process.
    std::unique_ptr<ctb::db::Connection> second(int lockTimeoutSeconds = -1)
    {
        auto p = params;
        // The default of -1 keeps the fixture's own timeout; 0 or more replaces it.
        if (lockTimeoutSeconds >= 0)
            p.lockTimeoutSeconds = lockTimeoutSeconds;
        auto c = std::make_unique<ctb::db::Connection>(p);
        c->open();
        return c;
    }

    void exec(const QString& sql, const ctb::db::Params& p = {}) { conn->execute(sql, p); }
    void ddl(const QString& sql)
    {
        conn->execute(sql);
        // Commits earlier exec() changes as well, and keeps the shared transaction usable
        // afterwards.
        conn->shared().commitRetaining();
    }
    qint64 count(ctb::db::Connection& c, const QString& table)
    {
        return c.scalar(QStringLiteral("select count(*) from ") + table).asInt();
    }

    ctb::db::ConnectionParams params;
    std::unique_ptr<ctb::db::Connection> conn;
};
