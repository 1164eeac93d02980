#pragma once
// The base module's dmGlobal over a copy of the sample database (company 1
// active), the module's data module, a driver for dialogs and a capture of the
// trace and of the sibling hook.

#include "QtPrinters.h"
#include "SampleDatabase.h"
#include "TavoCpr70.h"
#include "TavoCtb70.h"
#include "TestDatabase.h"
#include "UiDriver.h"
#include "Udatamod.h"
#include "uDataCtb.h"
#include "uLog.h"

#include <QSettings>
#include <QTemporaryDir>

class FrameTest : public ctb::test::UiTest {
protected:
    void SetUp() override
    {
        if (!ctb::test::backendAvailable())
            GTEST_SKIP() << "NOTICE: no loopback Firebird server; server-mode test skipped";
        params = ctb::test::sampleDatabase(
            QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        {
            QSettings machine(dir.filePath("maquina.ini"), QSettings::IniFormat);
            machine.setValue("Sistema/Caminho", dir.filePath("sistema"));
        }
        dm = std::make_unique<ug::TdmGlobal>(params, dir.filePath("maquina.ini"));
        dm->AtivarEmpresa(1);
        ug::DefinirDestinoLog([this](const ug::LinhaLog& l) { trace.push_back(l); });
        ug::ObservarVerificarEvento(
            [this](ctb::db::DataSet& d, const QString& e) { hooks << d.name() + QStringLiteral(":") + e; });
    }
    void TearDown() override
    {
        DestruirDataCtb();
        ug::DefinirDestinoLog(nullptr);
        ug::ObservarVerificarEvento(nullptr);
        dm.reset();
        UiTest::TearDown();
    }

    ctb::frame::TdmCtb& data()
    {
        CriarDataCtb();
        return *ctb::frame::dmCtb;
    }
    ctb::db::Value scalar(const QString& sql, const ctb::db::Params& p = {}) { return dm->Database1.scalar(sql, p); }
    qint64 audits(const QString& table)
    {
        return scalar("select count(*) from AUGC04LG where LGTABELA = :t", {{"t", table}}).asInt();
    }

    QTemporaryDir dir;
    ctb::db::ConnectionParams params;
    std::unique_ptr<ug::TdmGlobal> dm;
    std::vector<ug::LinhaLog> trace;
    QStringList hooks;
};
