#pragma once
// The base fixture (dmGlobal over a copy of the sample database, company 1 active,
// a dialog driver) with the module's data module, and a capture of the trace and
// of the sibling hook.

#include "Abort.h"
#include "BaseFixture.h"
#include "TavoCpr70.h"
#include "Statement.h"
#include "TavoCtb70.h"
#include "uDataCtb.h"
#include "uLog.h"

class FrameTest : public BaseTest {
protected:
    // The hooks point into this fixture and the data module into dmGlobal: both go
    // before they do, even when a tear-down stopped halfway (a lost server).
    ~FrameTest() override
    {
        ::DestruirDataCtb();
        ug::DefinirDestinoLog(nullptr);
        ug::ObservarVerificarEvento(nullptr);
    }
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
        ::DestruirDataCtb();
        ug::DefinirDestinoLog(nullptr);
        ug::ObservarVerificarEvento(nullptr);
        BaseTest::TearDown();
    }

    ctb::frame::TdmCtb& data()
    {
        ::CriarDataCtb();
        return *ctb::frame::dmCtb;
    }
    qint64 audits(const QString& table)
    {
        return scalar("select count(*) from AUGC04LG where LGTABELA = :t", {{"t", table}}).asInt();
    }

    // The audit lines of a table, "action|detail", oldest first.
    QStringList auditLines(const QString& table)
    {
        QStringList out;
        ctb::db::Statement s(dm->Database1, "select LGACAO || '|' || LGDETALHE from AUGC04LG where LGTABELA = :t order by LGCODIGO");
        s.setParam("t", table);
        s.execute();
        while (s.fetch())
            out << s.value(0).asString();
        return out;
    }
    // The texts traced under one mark, in order.
    QStringList traceOf(const QString& mark) const
    {
        QStringList out;
        for (const auto& l : trace)
            if (l.mark == mark)
                out << l.text;
        return out;
    }
    // A new row its rules refuse: the message shows (an error box or a warning),
    // the post aborts, the row stays new; then it is cancelled.
    void expectRefusedPost(ctb::db::DataSet& d, const std::string& name, const QString& message, bool error = false)
    {
        if (error)
            driver.expectError(message);
        else
            driver.expectWarning(message);
        EXPECT_THROW(d.post(), ctb::Abort) << name;
        EXPECT_EQ(d.state(), ctb::db::DataSetState::Insert) << name;
        d.cancel();
    }

    std::vector<ug::LinhaLog> trace;
    QStringList hooks;
};
