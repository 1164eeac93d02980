#pragma once
// dmGlobal over a copy of the sample database with the fiscal fixture on its
// connection, and the invoice selection run as the conversion window runs it.
#include "BaseFixture.h"
#include "FiscalFixture.h"
#include "uLFConv.h"

#include <memory>

class ConversaoTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        if (IsSkipped())
            return;
        fx = std::make_unique<ctb::test::FiscalFixture>(dm->Database1);
        movimento = std::make_unique<ctb::db::Query>(dm->Database1, "quMovimento");
    }

    // March 2024, every kind, no list.
    static ctb::fiscal_conversion::FiltroConversao marco()
    {
        ctb::fiscal_conversion::FiltroConversao f;
        f.DataInicial = "01/03/24";
        f.DataFinal = "31/03/24";
        return f;
    }

    // The documents selected ("number/series", in the selection's order); the
    // count the search returns must be theirs.
    QStringList selecionar(const ctb::fiscal_conversion::FiltroConversao& f)
    {
        auto& quMovimento = *movimento;
        const int contagem = ctb::fiscal_conversion::PesquisarMovimentoNotas(quMovimento, f);
        QStringList docs;
        for (quMovimento.first(); !quMovimento.eof(); quMovimento.next())
            docs << quMovimento.fieldByName("DOCUMENTO").asString() + "/" + quMovimento.fieldByName("SERIE_DOC").asString();
        EXPECT_EQ(contagem, docs.size());
        return docs;
    }
    // One column of the selected document.
    QString coluna(const QString& documento, const QString& nome)
    {
        auto& quMovimento = *movimento;
        for (quMovimento.first(); !quMovimento.eof(); quMovimento.next())
            if (quMovimento.fieldByName("DOCUMENTO").asString() == documento)
                return quMovimento.fieldByName(nome).value().asString();
        ADD_FAILURE() << "not selected: " << documento.toStdString();
        return {};
    }

    void TearDown() override
    {
        movimento.reset();
        BaseTest::TearDown();
    }

    std::unique_ptr<ctb::test::FiscalFixture> fx;
    std::unique_ptr<ctb::db::Query> movimento;
};
