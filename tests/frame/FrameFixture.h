#pragma once
// The base fixture (dmGlobal over a copy of the sample database, company 1 active,
// a dialog driver) with the module's data module, and a capture of the trace and
// of the sibling hook.

#include "BaseFixture.h"
#include "TavoCpr70.h"
#include "TavoCtb70.h"
#include "uDataCtb.h"
#include "uLog.h"

class FrameTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        if (IsSkipped())
            return;
        ug::DefinirDestinoLog([this](const ug::LinhaLog& l) { trace.push_back(l); });
        ug::ObservarVerificarEvento(
            [this](ctb::db::DataSet& d, const QString& e) { hooks << d.name() + QStringLiteral(":") + e; });
    }
    void TearDown() override
    {
        DestruirDataCtb();
        ug::DefinirDestinoLog(nullptr);
        ug::ObservarVerificarEvento(nullptr);
        BaseTest::TearDown();
    }

    ctb::frame::TdmCtb& data()
    {
        CriarDataCtb();
        return *ctb::frame::dmCtb;
    }
    qint64 audits(const QString& table)
    {
        return scalar("select count(*) from AUGC04LG where LGTABELA = :t", {{"t", table}}).asInt();
    }

    std::vector<ug::LinhaLog> trace;
    QStringList hooks;
};
