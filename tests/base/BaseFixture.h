/*
 * Gives a test its own copy of the sample database, named after the running test, and a data
 * module opened on it. SetUp may skip before the module exists, so TearDown has to cope with an
 * empty pointer, which reset() does.
 */
#pragma once
#include "QtPrinters.h"
#include "SampleDatabase.h"
#include "TestDatabase.h"
#include "UiDriver.h"
#include "Udatamod.h"

#include <QSettings>
#include <QTemporaryDir>

// dmGlobal over a copy of the sample database, company 1 active.
class BaseTest : public ctb::test::UiTest {
protected:
    void SetUp() override
    {
        if (!ctb::test::backendAvailable())
            GTEST_SKIP() << "NOTICE: no loopback Firebird server; server-mode test skipped";
        params = ctb::test::sampleDatabase(
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        {
            // The braces matter: QSettings writes its changes out when destroyed, so the machine
            // file is complete before the data module opens the same path.
            QSettings machine(dir.filePath("maquina.ini"), QSettings::IniFormat);
            machine.setValue("Sistema/Caminho", dir.filePath("sistema"));
        }
        dm = std::make_unique<ug::TdmGlobal>(params, dir.filePath("maquina.ini"));
        dm->AtivarEmpresa(1);
    }
    void TearDown() override
    {
        dm.reset();
        UiTest::TearDown();
    }
    ctb::db::Value scalar(const QString& sql, const ctb::db::Params& p = {}) { return dm->Database1.scalar(sql, p); }

    QTemporaryDir dir;
    ctb::db::ConnectionParams params;
    std::unique_ptr<ug::TdmGlobal> dm;
};

