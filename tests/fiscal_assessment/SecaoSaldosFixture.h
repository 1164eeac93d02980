#pragma once
// What the balance-section tests share: the window's values and report lines a
// section runs with, the report data module freed after each test, and the
// rows of AUGC80SPSLTR read back whole.

#include "FrameFixture.h"
#include "Statement.h"
#include "uLFRelatoriosContexto.h"
#include "udmRelCTB.h"

// Every column of every row of AUGC80SPSLTR, by code, as text.
inline QStringList LinhasSaldosGravados(ctb::db::Connection& banco)
{
    ctb::db::Statement s(banco, "select * from AUGC80SPSLTR order by SLTRCODIGO");
    s.execute();
    QStringList out;
    while (s.fetch()) {
        QStringList r;
        for (int i = 0; i < s.columnCount(); ++i)
            r << s.column(i).name + "=" + (s.value(i).isNull() ? "null" : s.value(i).asString());
        out << r.join("|");
    }
    return out;
}

class SecaoSaldosTest : public FrameTest {
public:
    const ctb::db::ConnectionParams& parametros() const { return params; }

protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        linhas.addField("DESCRICAO", ctb::db::FieldType::String, 999);
        linhas.createDataSet();
        ctx.mesIniSaldo = "01";
        ctx.anoIniSaldo = "2024";
    }
    void TearDown() override
    {
        delete ctb::frame::dmRelCTB;
        FrameTest::TearDown();
    }

    // Stores as the user asked: SPED box and branch.
    void gravando(const QString& filial = "01")
    {
        ctx.gravarSaldosSPED = true;
        ctx.filial = filial;
    }
    void listando() { ctx.opcoes = {false, false, true}; }

    static QStringList de(ctb::db::DataSet& ds)
    {
        QStringList out;
        for (ds.first(); !ds.eof(); ds.next())
            out << ds.field(0).asString();
        return out;
    }
    QStringList relatorio() { return de(linhas); }

    QStringList linhasTabela() { return LinhasSaldosGravados(dm->Database1); }

    ctb::fiscal_reports::ContextoRelatorio ctx;
    ctb::db::ClientDataSet linhas{"cdsVertical"};
};
