// The fiscal registers of the data module: CFOP.
#include "Abort.h"
#include "DbError.h"
#include "FrameFixture.h"
#include "Statement.h"

#include <QRegularExpression>

using namespace ctb;
using namespace ctb::db;
using namespace ctb::frame;

namespace {

class RegistrosFiscaisTest : public FrameTest {
protected:
    // "action|detail" of the audit lines of a table, oldest first, as another
    // attachment sees them: only committed lines.
    QStringList committedAudit(const QString& table)
    {
        Connection other(params);
        other.open();
        QStringList out;
        Statement s(other, "select LGACAO || '|' || coalesce(LGDETALHE, '') from AUGC04LG where LGTABELA = :t "
                           "order by LGCODIGO");
        s.setParam("t", table);
        s.execute();
        while (s.fetch())
            out << s.value(0).asString();
        return out;
    }
    Value committed(const QString& sql, const Params& p = {})
    {
        Connection other(params);
        other.open();
        return other.scalar(sql, p);
    }
    void exec(const QString& sql) { dm->Database1.execute(sql); }
    QStringList hooksOf(const QString& dataset) const { return hooks.filter(QRegularExpression("^" + dataset + ":")); }
    QStringList textsOf(const QString& mark) const
    {
        QStringList out;
        for (const auto& l : trace)
            if (l.mark == mark)
                out << l.text;
        return out;
    }
};

// ---------------------------------------------------------------- CFOP

class CfopTest : public RegistrosFiscaisTest {
protected:
    Query& cfop()
    {
        Query& q = data().quLFOperacao;
        q.open();
        return q;
    }
    // A new, complete CFOP 05933.
    void fill(Query& q)
    {
        q.append();
        q.fieldByName("CODIGO_OPERACAO").setText("5933");
        q.fieldByName("ENTRADA_SAIDA").setText("s - Saída Estadual");
        q.fieldByName("DESCRICAO").setValue("Prestação de serviço");
    }
};

TEST_F(CfopTest, ACodeIsTypedAsFiveDigitsOrRefusedKeepingTheOldOne)
{
    Query& q = cfop();
    q.append();
    Field& code = q.fieldByName("CODIGO_OPERACAO");
    code.setText("5102");
    EXPECT_EQ(code.asString(), "05102");
    code.setText(" 1 ");
    EXPECT_EQ(code.asString(), "00001");
    // The pt-BR parser would read "6.102" as 6102, and six digits would be cut to five.
    for (const char* typed : {"6.102", "-5", "+5", "123456", "51O2", "5,1", ""}) {
        driver.expectWarning("Código de ser um nº inteiro!");
        EXPECT_NO_THROW(code.setText(typed)) << typed;
        EXPECT_EQ(code.asString(), "00001") << typed;
    }
    EXPECT_EQ(driver.seen().size(), 7u);
}

TEST_F(CfopTest, CodeTablesShowTheirTextsAndTheCaseOfTheDirectionMatters)
{
    Query& q = cfop();
    hooks.clear();
    q.append();
    EXPECT_EQ(q.fieldByName("IPI").asCurrency(), Currency());
    EXPECT_EQ(q.fieldByName("ICMS").displayText(), "0,00");
    EXPECT_EQ(q.fieldByName("ECVALORCONTABIL").asString(), "N");
    EXPECT_TRUE(hooks.isEmpty());  // no hook at a new record

    const struct Case {
        const char* field;
        Value value;
        const char* text;
    } cases[] = {
        {"ENTRADA_SAIDA", "e", "e - Entrada Estadual"},
        {"ENTRADA_SAIDA", "E", "E - Entrada Interestadual"},
        {"ENTRADA_SAIDA", "s", "s - Saída Estadual"},
        {"ENTRADA_SAIDA", "S", "S - Saída Interestadual"},
        {"ENTRADA_SAIDA", "x", ""},
        {"ENQUADRAMENTO_IPI", "A", "A - Assume Digitação"},
        {"ENQUADRAMENTO_IPI", "U", ""},
        {"OUTRA_SOMAS_ICMS", "U", "U - Isento Subtrai IPI"},
        {"OUTRA_SOMAS_ICMS", "T", "T - Outras Subtrai IPI"},
        {"ECVALORCONTABIL", "S", "Sem Valor Contábil"},
        {"ECVALORCONTABIL", "A", "Apenas Valor Contábil"},
        {"ECVALORCONTABIL", "N", "Normal"},
        {"ECVALORCONTABIL", "x", "Normal"},
        {"ECVALORCONTABIL", Value(), "Normal"},
    };
    for (const auto& c : cases) {
        Field& f = q.fieldByName(c.field);
        f.setValue(c.value);
        EXPECT_EQ(f.displayText(), c.text) << c.field << " " << c.value.asString().toStdString();
    }
    // A list item stores its code, in its own case.
    q.fieldByName("ENTRADA_SAIDA").setText("s - Saída Estadual");
    EXPECT_EQ(q.fieldByName("ENTRADA_SAIDA").asString(), "s");
    q.fieldByName("ECVALORCONTABIL").setText("Apenas Valor Contábil");
    EXPECT_EQ(q.fieldByName("ECVALORCONTABIL").asString(), "A");
    q.cancel();
}

TEST_F(CfopTest, TheChecksBeforeAPostInTheirOrder)
{
    const struct Case {
        const char* name;
        std::function<void(Query&)> setup;
        const char* message;
    } cases[] = {
        {"no description before no code", [](Query& q) {
             q.fieldByName("DESCRICAO").setValue("  ");
             q.fieldByName("CODIGO_OPERACAO").clear();
         },
         "Descrição não informada. Gravação abortada"},
        {"no code before no direction", [](Query& q) {
             q.fieldByName("CODIGO_OPERACAO").clear();
             q.fieldByName("ENTRADA_SAIDA").clear();
         },
         "Código não informado. Gravação abortada"},
        {"no direction", [](Query& q) { q.fieldByName("ENTRADA_SAIDA").clear(); },
         "Movimento não informado. Gravação abortada"},
        {"a code that exists", [](Query& q) { q.fieldByName("CODIGO_OPERACAO").setText("5102"); },
         "Código da Natureza já cadastrado. Gravação abortada, para continuar selecione outro código e tente "
         "novamente."},
    };
    Query& q = cfop();
    hooks.clear();
    for (const auto& c : cases) {
        fill(q);
        c.setup(q);
        driver.expectWarning(c.message);
        EXPECT_THROW(q.post(), ctb::Abort) << c.name;
        EXPECT_EQ(q.state(), DataSetState::Insert) << c.name;
        q.cancel();
    }
    EXPECT_TRUE(hooks.isEmpty());
    EXPECT_TRUE(committedAudit("ALFC2101").isEmpty());

    // An edit of a stored code is no duplicate.
    ASSERT_TRUE(q.locate("CODIGO_OPERACAO", {"05102"}));
    q.edit();
    q.fieldByName("DESCRICAO").setValue("Venda de mercadoria");
    q.post();
    EXPECT_EQ(committed("select DESCRICAO from ALFC2101 where CODIGO_OPERACAO = '05102'").asString(),
              "Venda de mercadoria");
}

TEST_F(CfopTest, PostAndDeleteAreCommittedWithTheirAuditLinesAndOnlyTheBeforePostHook)
{
    Query& q = cfop();
    EXPECT_EQ(textsOf("[quLFOperacaoOpen]").size(), 3);
    hooks.clear();
    fill(q);
    q.post();
    EXPECT_EQ(committed("select ENTRADA_SAIDA || '/' || DESCRICAO from ALFC2101 where CODIGO_OPERACAO = '05933'")
                  .asString(),
              "s/Prestação de serviço");
    EXPECT_EQ(committedAudit("ALFC2101"), QStringList{"Alterou Natureza Op. LF:05933|Mov/Desc: s/Prestação de serviço"});

    q.deleteRecord();
    EXPECT_EQ(committed("select count(*) from ALFC2101 where CODIGO_OPERACAO = '05933'").asInt(), 0);
    EXPECT_EQ(committedAudit("ALFC2101").value(1),
              "Deletou Natureza Op. Livro Fiscal |05933-s - Saída Estadual-Prestação de serviço");
    EXPECT_EQ(hooks, QStringList{"quLFOperacao:BEFOREPOST"});
}

}  // namespace
