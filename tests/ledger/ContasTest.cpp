// The chart-of-accounts datasets of the data module: accounts, their links,
// the income-statement list, LALUR entries, stored balances and forecasts.
#include "Abort.h"
#include "DbError.h"
#include "EditMask.h"
#include "EntryWindowFixture.h"
#include "FrameFixture.h"
#include "Statement.h"

#include <algorithm>
#include <functional>

using namespace ctb;
using namespace ctb::db;
using namespace ctb::frame;

namespace {

// The dataset helpers hand back references to the data module's own datasets, not copies. A later
// contas(5) therefore moves the q that a test already holds from contas(), and several tests rely
// on that.
class ContasTest : public FrameTest {
protected:
    // quCtbContas on one account of the sample company (0: none, an empty dataset).
    Query& contas(int codigo = 0)
    {
        data().CarregaCtbConta(codigo, 1);
        return data().quCtbContas;
    }
    // A new account that passes every check, in quCtbContas or the dataset given.
    Query& novaConta(int codigo = 900, Query* conjunto = nullptr)
    {
        // Both routes start from an empty dataset of company 1: contas() loads account 0, and a
        // dataset passed in gets 0 as its codigoconta.
        Query& q = conjunto ? *conjunto : contas();
        if (conjunto) {
            q.close();
            q.setParam("empresaativa", 1);
            q.setParam("codigoconta", 0);
            q.open();
        }
        q.append();
        q.fieldByName("PCCODIGO").setValue(codigo);
        q.fieldByName("PCDESCRICAO").setValue("Conta Teste");
        // The code is part of the classification (900 gives "11301900"), so two new accounts do
        // not meet the check for duplicates unless a test changes the field.
        q.fieldByName("PCORDENACAO").setValue(QString("11301%1").arg(codigo));  // under MERCADORIAS, after its account
        return q;
    }
    // The account given here only chooses the links listed. A new link takes its owner from the
    // current row of quCtbContas, so a test that adds links also has to call contas() with the
    // owner.
    Query& links(Query& q, int conta = 5)
    {
        q.close();
        q.setParam("conta", conta);
        q.setParam("empresa", 1);
        q.open();
        return q;
    }
    // A month is identified by its first day at midnight, the form in which SCPERIODO is stored.
    Query& saldos(QDate periodo = QDate(2024, 5, 1))
    {
        Query& q = data().quCtbSaldo;
        q.close();
        q.setParam("Periodo", QDateTime(periodo, QTime(0, 0)));
        q.setParam("Empresa", 1);
        q.open();
        return q;
    }
    qint64 count(const QString& sql) { return scalar(sql).asInt(); }
};


}  // namespace

// ---------------------------------------------------------------- accounts

TEST_F(ContasTest, ANewAccountOrForecastStartsWithItsDefaults)
{
    struct Default {
        const char* field;
        const char* value;
    };
    const Default conta[] = {{"PCDREEXCLUSIVO", "A"}, {"PCNIVEL", "5"}, {"PCLOCAL", "01"}, {"PCTIPO", "A"},
                             {"PCPULAPAGINA", "N"},   {"PCSALDO", "A"}, {"PCORDENACAO", "0"}, {"MOMOEDA", "00"}};
    Query& q = contas();
    q.append();
    for (const auto& d : conta)
        EXPECT_EQ(q.fieldByName(d.field).asString(), d.value) << d.field;
    // A stored 0 and null are told apart because the end of this test expects null in the same
    // field.
    EXPECT_FALSE(q.fieldByName("CCCODIGO").isNull());  // the sample has no cost centre 0
    EXPECT_EQ(q.fieldByName("CCCODIGO").asInteger(), 0);
    EXPECT_EQ(q.fieldByName("PCDREEXCLUSIVO").displayText(), "Outros (Exceto DRE)");
    q.cancel();

    Query& p = data().quCtbPrevisao;
    p.open();
    p.append();
    EXPECT_FALSE(p.fieldByName("CCCODIGO").isNull());
    EXPECT_EQ(p.fieldByName("CCCODIGO").asInteger(), 0);
    EXPECT_EQ(p.fieldByName("MOMOEDA").asString(), "00");
    EXPECT_EQ(p.fieldByName("FCVALOR").asCurrency(), Currency());
    // Empty because no forecast has been posted yet; after a post a new row starts with that row's
    // period, as ForecastsKeepTheLastPeriodAndTheirChecks shows.
    EXPECT_EQ(p.fieldByName("FCPERIODO").asString(), "");
    p.cancel();

    // With a cost centre 0 in the register the field stays empty.
    dm->Database1.execute("insert into AUGC19CC (CCCODIGO, CCDESCRICAO) values (0, 'Geral')");
    // Neither dataset is reopened after the insert, so the default depends on what the cost centre
    // register holds at the append.
    for (Query* d : {&q, &p}) {
        d->append();
        EXPECT_TRUE(d->fieldByName("CCCODIGO").isNull()) << d->name().toStdString();
        d->cancel();
    }
}

// The field's mask is the company's account mask with ";0;_" added. Under it the stored "11101001"
// is shown as 1.1.1.01.001: the stored value has no dots, as the 0 in the mask's second part asks.
TEST_F(ContasTest, TheClassificationTakesTheCompanyMaskOnEveryOpen)
{
    Query& q = contas(5);
    const QString mask = q.fieldByName("PCORDENACAO").editMask();
    EXPECT_EQ(mask, "9.9.9.99.999;0;_");
    EXPECT_EQ(ui::EditMask(mask).toDisplay(q.fieldByName("PCORDENACAO").asString()), "1.1.1.01.001");
    // An open writes three trace lines: a start mark, the statement and an end mark. The statement
    // is written with the value 5 in place of its parameter.
    const QStringList opened = traceOf("[quCtbContasOpen]");
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], "***INICIO");
    EXPECT_TRUE(opened[1].contains("pc.PCCODIGO = 5")) << opened[1].toStdString();
    EXPECT_EQ(opened[2], "***FIM");
    EXPECT_EQ(q.fieldByName("PCCODIGO").displayText(), "0000005");
    EXPECT_EQ(q.fieldByName("PCCODIGO").editText(), "0000005");

    // q and the second contas(5) are the same dataset, so reopening it is enough for the new mask
    // to reach its field.
    dm->sMascaraConta = "99.999.999";
    contas(5);
    EXPECT_EQ(q.fieldByName("PCORDENACAO").editMask(), "99.999.999;0;_");
}

TEST_F(ContasTest, TheChecksOfAnAccountInTheirOrder)
{
    // Each case starts from an account that would be accepted and spoils it. Where two rules are
    // broken at once, the message shows which is checked first: with code -1 and the
    // classification of account 5, the code's error wins.
    struct Case {
        const char* name;
        std::function<void(Query&)> change;
        bool error;  // shown as an error rather than a warning
        const char* message;
    } cases[] = {
        {"code 0", [](Query& q) { q.fieldByName("PCCODIGO").setValue(0); }, true, "Código da conta inválida"},
        {"negative code, before the classification",
         [](Query& q) {
             q.fieldByName("PCCODIGO").setValue(-1);
             q.fieldByName("PCORDENACAO").setValue("11101001");
         },
         true, "Código da conta inválida"},
        {"an existing code, before the classification",
         [](Query& q) {
             q.fieldByName("PCCODIGO").setValue(5);
             q.fieldByName("PCORDENACAO").setValue("11101001");
         },
         false,
         "Código já cadastrado para Empresa corrente. Gravação abortada, para continuar selecione outro código e tente "
         "novamente."},
        {"another account's classification", [](Query& q) { q.fieldByName("PCORDENACAO").setValue("11101001"); },
         false,
         "Ordenação já cadastrada para Empresa corrente. \rGravação abortada, para continuar selecione outra ordenação "
         "e tente novamente."},
        {"synthetic at the company's last level", [](Query& q) { q.fieldByName("PCTIPO").setValue("S"); }, false,
         "Não é possível inserir conta sintética no último nível do plano."},
        {"synthetic at level 8",
         [](Query& q) {
             // A new account starts at level 5, which the case before refuses as the last one; 8
             // lies beyond it and gets the same answer. Level 4 is accepted further down.
             q.fieldByName("PCTIPO").setValue("S");
             q.fieldByName("PCNIVEL").setValue("8");
         },
         false, "Não é possível inserir conta sintética no último nível do plano."},
    };
    // The chart window's accounts and the LALUR book's keep the same rules.
    for (Query* conjunto : {&data().quCtbContas, &data().quCtbContasLalur})
        for (const auto& c : cases) {
            Query& q = novaConta(900, conjunto);
            c.change(q);
            // The parentheses make " in " join a std::string first; c.name + " in " would add two
            // pointers and not compile.
            expectRefusedPost(q, c.name + (" in " + conjunto->name().toStdString()), c.message, c.error);
        }
    EXPECT_EQ(count("select count(*) from ACBC15PC where PCCODIGO = 900"), 0);
    EXPECT_TRUE(auditLines("ACBC15PC").isEmpty());

    // Accepted: a synthetic account above the last level; two accounts without a
    // classification; an edit that keeps the account's own classification.
    Query& q = novaConta();
    q.fieldByName("PCTIPO").setValue("S");
    q.fieldByName("PCNIVEL").setValue("4");
    q.fieldByName("PCORDENACAO").setValue("11302");  // beside MERCADORIAS, under ESTOQUES
    q.post();
    for (int codigo : {901, 902}) {
        // Empty classifications are outside the duplicate check, so 901 and 902 can both be saved
        // without one. novaConta() returns the dataset q refers to, hence the plain q.post() after
        // it.
        novaConta(codigo).fieldByName("PCORDENACAO").clear();
        q.post();
    }
    contas(5);
    // Account 5 still has its own classification, and the duplicate check must not take the row
    // for its own rival.
    q.edit();
    q.fieldByName("PCDESCRICAO").setValue("Caixa");
    q.post();
    EXPECT_EQ(auditLines("ACBC15PC"), (QStringList{"Alterou Plano de Conta 900|Descrição :Conta Teste",
                                                   "Alterou Plano de Conta 901|Descrição :Conta Teste",
                                                   "Alterou Plano de Conta 902|Descrição :Conta Teste",
                                                   "Alterou Plano de Conta 5|Descrição :Caixa"}));
    EXPECT_EQ(q.fieldByName("PACODIGO").asInteger(), 1);

    // The code check is for new accounts only: an edit onto another account's
    // code gets past the rules, and the database refuses it.
    q.edit();
    q.fieldByName("PCCODIGO").setValue(6);
    q.fieldByName("PCORDENACAO").setValue("11101999");
    EXPECT_THROW(q.post(), KeyViolation);
    q.cancel();
}

// The count in the question takes entries of this company that carry 900 as PCCODIGO: three of the
// five inserted here. Unless the answer is "Sim", the deletion stops before the hook hears of it.
TEST_F(ContasTest, DeletingAnAccountWithEntriesAsksAndOnlySimDeletes)
{
    Query& q = novaConta();
    q.post();
    for (int i = 0; i < 3; ++i)
        dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, PACODIGO) "
                              "values (gen_id(GEN_LCSEQUENCIA, 1), 900, 5, 1)");
    // Entries on it as the contra account, or in another company, do not count.
    dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, PACODIGO) "
                          "values (gen_id(GEN_LCSEQUENCIA, 1), 5, 900, 1)");
    dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, PACODIGO) "
                          "values (gen_id(GEN_LCSEQUENCIA, 1), 900, 2)");
    const QString question = "A conta possui 3 lançamentos. Tem certeza de que deseja excluí-la?";
    struct Case {
        const char* answer;
        bool deleted;
    } cases[] = {{"Não", false}, {"", false}, {"Sim", true}};
    for (const auto& c : cases) {
        hooks.clear();
        driver.expectQuestion(question, c.answer);
        if (c.deleted) {
            q.deleteRecord();
            EXPECT_EQ(hooks, (QStringList{"quCtbContas:BEFOREDELETE", "quCtbContas:AFTERDELETE"}));
        } else {
            // The abort leaves 900 as the current row, so the next answer is tried on the same
            // account.
            EXPECT_THROW(q.deleteRecord(), ctb::Abort) << c.answer;
            EXPECT_TRUE(hooks.isEmpty()) << c.answer;
        }
        EXPECT_EQ(count("select count(*) from ACBC15PC where PCCODIGO = 900"), c.deleted ? 0 : 1) << c.answer;
    }
    // The account is gone but its entries stay: 3, plus 1 with it as contra account, plus 1 in
    // company 2, make 5.
    EXPECT_EQ(count("select count(*) from ACBM19LC where PCCODIGO = 900 or LCCONTRAPARTIDA = 900"), 5);

    // Without entries nothing is asked.
    novaConta(901).post();
    q.deleteRecord();
    EXPECT_EQ(auditLines("ACBC15PC").filter("Deletou"),
              (QStringList{"Deletou Plano de Conta |Cód./Desc.:1/900/Conta Teste",
                           "Deletou Plano de Conta |Cód./Desc.:1/901/Conta Teste"}));
}

// A second connection sees committed rows only, so its counts show that the post and the delete
// each commit on their own, with no commit call from the test.
TEST_F(ContasTest, AnAccountIsCommittedWhenItIsSaved)
{
    novaConta().post();
    Connection other(params);
    other.open();
    const QString sql = "select count(*) from ACBC15PC where PCCODIGO = 900";
    EXPECT_EQ(other.scalar(sql).asInt(), 1);
    data().quCtbContas.deleteRecord();
    EXPECT_EQ(other.scalar(sql).asInt(), 0);
}

TEST_F(ContasTest, CodeTablesBothWays)
{
    // Typed or chosen text, the code stored, the text shown.
    struct Case {
        const char* field;
        const char* text;
        const char* stored;
        const char* shown;
    } cases[] = {
        {"PCDREEXCLUSIVO", "Somente DRE", "S", "Somente DRE"},
        {"PCDREEXCLUSIVO", "Não Imprimir DRE", "N", "Não Imprimir DRE"},
        {"PCDREEXCLUSIVO", "Mensal", "M", "Mensal"},
        {"PCDREEXCLUSIVO", "M", "M", "Mensal"},  // not one of the texts: unchanged
        {"PCDREEXCLUSIVO", "Qualquer", "M", "Mensal"},
        {"PCTIPO", "Sintética", "S", "Sintética"},
        {"PCTIPO", "Analítica", "A", "Analítica"},
        {"PCPULAPAGINA", "Sim", "S", "Sim"},
        {"PCSALDO", "Débito", "D", "Débito"},
        {"PCSALDO", "Ambos", "A", "Ambos"},
        // Lists whose text, cut to the field's width, is the code.
        {"PCCLASSIFICACAO", "Resultado", "R", "Resultado"},
        {"PCCLASSIFICACAO", "Lalur", "L", "Lalur"},
        {"PCRATEIO", "Sim", "S", "Sim"},
        {"PCRATEIO", "Não", "N", "Não"},
        {"PCCCUSTOOBRIG", "Sim", "S", "Sim"},
        {"PCCCUSTOOBRIG", "Não", "N", "Não"},
        {"PCDISPONIVELDFC", "Sim", "S", "Sim"},
        {"PCCODIGONATUREZA", "04-Contas de resultado", "04", "04-Contas de resultado"},
        {"PCCODIGONATUREZA", "09-Outras", "09", "09-Outras"},
    };
    Query& q = contas(5);
    // One record takes the whole table in order, so the rows depend on each other: "M" and
    // "Qualquer" are not among the texts and are checked against the code M that "Mensal" left.
    q.edit();
    for (const auto& c : cases) {
        q.fieldByName(c.field).setText(c.text);
        EXPECT_EQ(q.fieldByName(c.field).asString(), c.stored) << c.field << " " << c.text;
        EXPECT_EQ(q.fieldByName(c.field).displayText(), c.shown) << c.field << " " << c.text;
    }
    q.post();
    // The last code each field received is what is stored: Mensal M, Analítica A, Lalur L and
    // 09-Outras 09, joined to MAL09.
    EXPECT_EQ(scalar("select PCDREEXCLUSIVO || PCTIPO || PCCLASSIFICACAO || PCCODIGONATUREZA from ACBC15PC "
                     "where PACODIGO = 1 and PCCODIGO = 5")
                  .asString(),
              "MAL09");

    // Stored values the tables do not list.
    struct Unknown {
        const char* field;
        const char* value;
        const char* shown;
    } unknown[] = {
        {"PCDREEXCLUSIVO", "X", ""}, {"PCTIPO", "X", ""},          {"PCPULAPAGINA", "X", ""},
        {"PCSALDO", "X", ""},        {"PCCLASSIFICACAO", "X", ""}, {"PCRATEIO", "X", ""},
        {"PCRATEIO", "", ""},        {"PCCCUSTOOBRIG", "X", "Não"}, {"PCCCUSTOOBRIG", "", "Não"},
        {"PCDISPONIVELDFC", "", "Não"}, {"PCCODIGONATUREZA", "07", ""}, {"PCTIPOLALUR", "X", ""},
        {"PCTIPOLALUR", "L", "Lucro/Prejuízo"}, {"PCTIPOLALUR", "C", "Compensação"},
    };
    q.edit();
    // An unlisted code usually shows as blank, but PCCCUSTOOBRIG shows "X" and an empty value as
    // "Não", and PCDISPONIVELDFC does so for an empty one.
    for (const auto& u : unknown) {
        // setValue() stores the code as given, whereas setText() would pass it through the list of
        // texts first.
        q.fieldByName(u.field).setValue(u.value);
        EXPECT_EQ(q.fieldByName(u.field).displayText(), u.shown) << u.field << " " << u.value;
    }
    q.cancel();
    // The LALUR type is never typed.
    q.edit();
    // PCTIPOLALUR is worked out by the statement from the classification, as the next test shows,
    // so setting it as text is an error.
    EXPECT_THROW(q.fieldByName("PCTIPOLALUR").setText("Adição"), DataSetError);
    q.cancel();
}

// The first digit decides in these cases: 2 gives A, 3 gives E, and 4 or no classification gives
// an empty type. The length does not matter, as 2, 21 and 2101 agree.
TEST_F(ContasTest, TheLalurTypeComesFromTheClassificationInEveryStatement)
{
    struct Case {
        const char* ordenacao;  // nullptr: none
        const char* tipo;
        const char* shown;
    } cases[] = {{"2", "A", "Adição"}, {"21", "A", "Adição"}, {"2101", "A", "Adição"},
                 {"31", "E", "Exclusão"}, {"4", "", ""},     {nullptr, "", ""}};
    for (const auto& c : cases) {
        // A direct update skips the checks a post would make, so bare values such as "2" can be
        // stored; contas(5) then reopens the dataset to read them.
        dm->Database1.execute("update ACBC15PC set PCORDENACAO = :o where PACODIGO = 1 and PCCODIGO = 5",
                              {{"o", c.ordenacao ? Value(c.ordenacao) : Value()}});
        Query& q = contas(5);
        EXPECT_EQ(q.fieldByName("PCTIPOLALUR").asString(), c.tipo) << (c.ordenacao ? c.ordenacao : "null");
        EXPECT_EQ(q.fieldByName("PCTIPOLALUR").displayText(), c.shown);
    }
    // Written rows are read back with it, though it is never written.
    Query& q = contas(5);
    q.edit();
    q.fieldByName("PCORDENACAO").setValue("31999");
    // Listed after IMPOSTOS SOBRE VENDAS, it adds into its classification's total.
    driver.expectWarning("A conta 5 - Caixa Geral (classificação 31999) soma no total de 35 - RECEITA OPERACIONAL");
    q.post();
    // refresh() reads the row through the statement again, which is where the type for "31999"
    // comes from.
    q.refresh();
    EXPECT_EQ(q.fieldByName("PCTIPOLALUR").asString(), "E");
}

// The list takes S, T and N. Account 12 has M and stays out, and so do the sample's other
// accounts, whose codes the test leaves alone.
TEST_F(ContasTest, TheIncomeStatementAccounts)
{
    dm->Database1.execute("update ACBC15PC set PCDREEXCLUSIVO = 'S' where PCCODIGO = 5");
    dm->Database1.execute("update ACBC15PC set PCDREEXCLUSIVO = 'T' where PCCODIGO = 6");
    dm->Database1.execute("update ACBC15PC set PCDREEXCLUSIVO = 'N' where PCCODIGO = 9");
    dm->Database1.execute("update ACBC15PC set PCDREEXCLUSIVO = 'M' where PCCODIGO = 12");
    TdmCtb& d = data();
    Query& q = d.quCtbPesqDRE;
    EXPECT_EQ(d.dsCtbPesqDRE.dataSet(), &q);
    q.setParam("Empresa", 1);
    q.open();
    QList<qint64> codes;
    for (q.first(); !q.eof(); q.next())
        codes << q.fieldByName("PCCODIGO").asInteger();
    // The order of the list is not under test, so the codes are sorted before they are compared.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (QList<qint64>{5, 6, 9}));
    EXPECT_EQ(q.fieldByName("PCCODIGO").displayLabel(), "Conta");
    EXPECT_EQ(q.fieldByName("PCDESCRICAO").displayLabel(), "Descrição Conta");
    EXPECT_FALSE(q.canModify());
}

// ---------------------------------------------------------------- links

TEST_F(ContasTest, LinksOfBothKinds)
{
    // Both datasets write to ACBC15DC and keep the linked code in DCCODIGO, an account in one and
    // a cost centre in the other, so the same steps can run on either.
    struct Case {
        const char* dataset;
        int bad;  // a code the lookup does not find
        const char* badMessage;
        int good;
        const char* descriptionField;
        const char* description;
        const char* duplicate;
        const char* postDetail;
        const char* deleteLine;
    } cases[] = {
        {"quCtbCtaDesc", 99999, "Conta Inválida", 6, "DCDESCRICAO", "Banco do Brasil S.A. - C/C 12.345-6",
         "Conta de Descarga já cadastrada. Gravação abortada, para continuar selecione outro código e tente novamente.",
         "Alterou plano de conta 5|Conta Descarga: 6", "Deletou Conta Permitda do Plano de Contas|Conta/Cta.Perm.:5/6"},
        {"quCtbCtaCC", 77, "Centro de Custo Inválido!", 2, "CCDESCRICAO", "Comercial",
         "Centro de Custo já cadastrado. Gravação abortada, para continuar selecione outro código e tente novamente.",
         "Alterou plano de conta 5|Centro de Custo Permitido: 2", "Deletou Centro de Custo do Plano de Contas|Conta/CC:5/2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataset);
        Query& q = *data().queryByName(c.dataset);

        // No current account: nothing to link to.
        contas();
        // contas() has left quCtbContas open without a row, and further down it is closed
        // altogether. Both count as no account: append() warns and aborts, and the links dataset
        // stays in browse.
        links(q);
        driver.expectWarning("Conta Inválida");
        EXPECT_THROW(q.append(), ctb::Abort);
        EXPECT_EQ(q.state(), DataSetState::Browse);
        data().quCtbContas.close();
        driver.expectWarning("Conta Inválida");
        EXPECT_THROW(q.append(), ctb::Abort);

        // A code the lookup refuses stays typed; the checks still apply.
        contas(5);
        q.append();
        driver.expectWarning(c.badMessage);
        // The exception comes after the value has been set, so the bad code is still in the field.
        // The row stays in insert state and the valid code below simply replaces it.
        EXPECT_THROW(q.fieldByName("DCCODIGO").setValue(c.bad), ctb::Abort);
        EXPECT_EQ(q.fieldByName("DCCODIGO").asInteger(), c.bad);
        q.fieldByName("DCCODIGO").setValue(c.good);
        EXPECT_EQ(q.fieldByName(c.descriptionField).asString(), c.description);
        q.post();
        EXPECT_EQ(q.fieldByName("PCCODIGO").asInteger(), 5);
        EXPECT_EQ(q.fieldByName("PACODIGO").asInteger(), 1);
        EXPECT_EQ(q.fieldByName(c.descriptionField).asString(), c.description);
        EXPECT_EQ(auditLines("ACBC15DC").last(), c.postDetail);

        // The same link again, whatever its currency.
        q.append();
        q.fieldByName("DCCODIGO").setValue(c.good);
        q.fieldByName("MOMOEDA").setValue(QString(c.dataset) == "quCtbCtaDesc" ? "00" : "99");
        driver.expectWarning(c.duplicate);
        EXPECT_THROW(q.post(), ctb::Abort);
        q.cancel();

        // The owner is the current account of quCtbContas when the row is posted.
        contas(9);
        q.append();
        q.fieldByName("DCCODIGO").setValue(c.good);
        q.post();
        EXPECT_EQ(count(QString("select count(*) from ACBC15DC where PCCODIGO = 9 and DCCODIGO = %1").arg(c.good)), 1);
        q.deleteRecord();

        // Reopened for account 5: a single row shows that the refused duplicate was not stored.
        links(q);
        ASSERT_EQ(q.recordCount(), 1);
        q.deleteRecord();
        EXPECT_EQ(auditLines("ACBC15DC").last(), c.deleteLine);
    }
}

TEST_F(ContasTest, ADischargeAccountMustBeAnalyticAndBringsItsCurrency)
{
    dm->Database1.execute("insert into AGPC7601 (MOEDA, DESCRICAO) values ('01', 'Dólar')");
    dm->Database1.execute("update ACBC15PC set MOMOEDA = '01' where PCCODIGO = 6");
    contas(5);
    Query& q = links(data().quCtbCtaDesc);
    q.append();
    driver.expectWarning("Conta Descarga deve ser uma conta do tipo Analítica.");
    EXPECT_THROW(q.fieldByName("DCCODIGO").setValue(4), ctb::Abort);
    // The refused code stays in the field here too, but its description is not filled in.
    EXPECT_EQ(q.fieldByName("DCCODIGO").asInteger(), 4);
    EXPECT_TRUE(q.fieldByName("DCDESCRICAO").isNull());

    q.fieldByName("DCCODIGO").setValue(6);
    EXPECT_EQ(q.fieldByName("MOMOEDA").asString(), "01");
    EXPECT_EQ(q.fieldByName("MODESCRICAO").asString(), "Dólar");
    // Every currency is looked up, the company's own too.
    q.fieldByName("MOMOEDA").setValue("00");
    EXPECT_EQ(q.fieldByName("MODESCRICAO").asString(), "Real");
    driver.expectWarning("Moeda Inválida");
    EXPECT_THROW(q.fieldByName("MOMOEDA").setValue("XX"), ctb::Abort);
    EXPECT_EQ(q.fieldByName("MOMOEDA").asString(), "XX");
    q.fieldByName("MOMOEDA").setValue("01");
    // An account without a currency of its own leaves the link's.
    dm->Database1.execute("update ACBC15PC set MOMOEDA = null where PCCODIGO = 9");
    // The "01" was set by hand just above and account 9 has no currency, so nothing replaces it.
    q.fieldByName("DCCODIGO").setValue(9);
    EXPECT_EQ(q.fieldByName("MOMOEDA").asString(), "01");
    q.fieldByName("DCCODIGO").setValue(6);
    q.post();
    // The result reads as D, account 5, company 1, discharge account 6, currency 01.
    EXPECT_EQ(scalar("select DCID || PCCODIGO || PACODIGO || DCCODIGO || MOMOEDA from ACBC15DC").asString(), "D51601");

    // The checks before a post, in order.
    q.append();
    driver.expectWarning("Conta de Descarga Inválida");
    EXPECT_THROW(q.post(), ctb::Abort);
    // The aborted post leaves the row open, so filling in the account lets the next attempt get as
    // far as the currency.
    q.fieldByName("DCCODIGO").setValue(9);  // no currency of its own now
    driver.expectWarning("Moeda Inválida");
    EXPECT_THROW(q.post(), ctb::Abort);
    q.cancel();
}

// TEST_F names the suite after its fixture class, so this empty subclass gives the window test in
// this file a suite of its own on EntryWindowTest's setup.
class ContasEntryWindowTest : public EntryWindowTest {};

TEST_F(ContasEntryWindowTest, F3AsksTheValueForADischargeAccountLinkedHere)
{
    dm->Database1.execute("insert into AGPC7601 (MOEDA, DESCRICAO) values ('01', 'Dólar')");
    dm->Database1.execute("update ACBC15PC set MOMOEDA = '01' where PCCODIGO = 6");
    TdmCtb& d = data();
    // The order matters: the link takes account 5 as its owner from quCtbContas, so that account
    // has to be loaded before the append.
    d.CarregaCtbConta(5, 1);
    d.CarregaContasDescarga(5);
    d.quCtbCtaDesc.append();
    d.quCtbCtaDesc.fieldByName("DCCODIGO").setValue(6);
    d.quCtbCtaDesc.post();

    ShowJanelaCtb("fmCtbLancamento");
    db::Query& q = d.quCtbLanc;
    fmCtbLancamento->CarregaLancamento(1);
    q.edit();
    // With the contra account at 0, account 5 is the one account on the entry, and its link to 6
    // is where the question's currency and account come from.
    q.fieldByName("LCCONTRAPARTIDA").setValue(0);
    q.fieldByName("PCCODIGO").setValue(5);
    q.post();
    // The answer is registered before the key is pressed because the question comes up while F3 is
    // handled. "7,5" is read with a decimal comma and stored as 7.5000.
    driver.expectInput("Informar o valor para moeda Dólar na conta Banco do Brasil S.A. - C/C 12.345-6:", "7,5");
    key(Qt::Key_F3);
    EXPECT_EQ(scalar("select VCVALORDEBITO from ACBM19VC where LCSEQUENCIA = 1 and DCCODIGO = 6 and MOMOEDA = '01'")
                  .asString(),
              "7.5000");
}

// ---------------------------------------------------------------- balances

TEST_F(ContasTest, BalancesAsTypedAndTheirChecks)
{
    Query& q = saldos();
    EXPECT_EQ(traceOf("[quCtbSaldoOpen]").size(), 3);
    // This one row lasts until the balance is saved: each refused value or post leaves it in
    // insert state, and the next step corrects it.
    q.append();
    const QDate hoje = QDate::currentDate();
    EXPECT_EQ(q.fieldByName("SCPERIODO").asDateTime(), QDateTime(QDate(hoje.year(), hoje.month(), 1), QTime(0, 0)));
    EXPECT_EQ(q.fieldByName("SCSALDOATUAL").asCurrency(), Currency());

    Field& periodo = q.fieldByName("SCPERIODO");
    // This mask keeps the slash in the stored text, unlike the forecast's, so "05/24" reaches
    // setText() whole and becomes 1 May 2024.
    EXPECT_EQ(ui::EditMask(periodo.editMask()).toStored("05/24"), "05/24");
    periodo.setText("05/24");
    EXPECT_EQ(periodo.asDate(), QDate(2024, 5, 1));
    EXPECT_EQ(periodo.displayText(), "05/24");
    EXPECT_EQ(periodo.editText(), "05/24");
    driver.expectError("Data informada inválida.");
    // There is no month 13. The value is turned down before it is set, so the field keeps May; a
    // wrong account code below stays in its field instead.
    EXPECT_THROW(periodo.setText("13/24"), ctb::Abort);
    EXPECT_EQ(periodo.asDate(), QDate(2024, 5, 1));

    driver.expectWarning("Conta Inválida");
    EXPECT_THROW(q.fieldByName("PCCODIGO").setValue(99999), ctb::Abort);
    EXPECT_EQ(q.fieldByName("PCCODIGO").asInteger(), 99999);
    q.fieldByName("PCCODIGO").setValue(5);
    EXPECT_EQ(q.fieldByName("PCDESCRICAO").asString(), "Caixa Geral");

    // "00" and an empty currency are not looked up; any other must exist.
    q.fieldByName("MOMOEDA").setValue("00");
    // The description is empty because "00" is not looked up here; once the row is read back from
    // the database it shows "Real".
    EXPECT_TRUE(q.fieldByName("MODESCRICAO").isNull());
    q.fieldByName("MOMOEDA").setText("");
    driver.expectWarning("Moeda Inválida");
    EXPECT_THROW(q.fieldByName("MOMOEDA").setValue("XX"), ctb::Abort);
    q.fieldByName("MOMOEDA").setText("");
    driver.expectWarning("Moeda Inválida");  // empty, at the post
    EXPECT_THROW(q.post(), ctb::Abort);
    q.fieldByName("MOMOEDA").setValue("00");

    // Amounts as typed, the current balance not recomputed.
    q.fieldByName("SCSALDOANTERIOR").setText("1.234,5678");
    q.fieldByName("SCVALORDEBITO").setText("10");
    q.fieldByName("SCSALDOATUAL").setText("7,25");
    EXPECT_EQ(q.fieldByName("SCSALDOANTERIOR").displayText(), "1.234,5678");

    // A locked month: the lock's own message only, and nothing written.
    dm->Database1.execute("insert into AUGC03BP values (1, 'CB', '2024-05-01', '2024-05-31')");
    // Cleared so that the empty list below shows that the refused post never reached the hook. The
    // row stays pending and is saved once the lock is deleted.
    hooks.clear();
    driver.expectWarning("Período bloqueado para alterações: 01/05/2024.");
    EXPECT_THROW(q.post(), ctb::Abort);
    EXPECT_EQ(q.state(), DataSetState::Insert);
    EXPECT_TRUE(hooks.isEmpty());
    dm->Database1.execute("delete from AUGC03BP");

    // Saved, with the word that the entries rebuild it.
    driver.expectWarning("Saldo da conta 5 gravado. O saldo de 05/2024 é refeito a partir dos lançamentos quando um "
                         "lançamento desse mês ou de um mês anterior é incluído, alterado ou excluído.");
    q.post();
    // In order: account, company, currency, month, previous and current balance, debit, credit.
    // The test never sets the credit, which is stored as 0.
    EXPECT_EQ(scalar("select PCCODIGO || '/' || PACODIGO || '/' || MOMOEDA || '/' || SCPERIODO || '/' || SCSALDOANTERIOR "
                     "|| '/' || SCSALDOATUAL || '/' || SCVALORDEBITO || '/' || SCVALORCREDITO from ACBC21SC")
                  .asString(),
              "5/1/00/2024-05-01 00:00:00.0000/1234.5678/7.2500/10.0000/0.0000");
    EXPECT_EQ(auditLines("ACBC21SC"), QStringList{"Alterou Saldo da Conta 5|Saldo Ant./Atual: :1.234,5678/7,2500"});

    q.append();
    // The new row gets the same month, account and currency as the saved one, so its post is
    // refused as a duplicate.
    periodo.setText("05/24");
    q.fieldByName("PCCODIGO").setValue(5);
    q.fieldByName("MOMOEDA").setValue("00");
    driver.expectWarning(
        "Código já cadastrado. Gravação abortada, para continuar selecione outro código e tente novamente.");
    EXPECT_THROW(q.post(), ctb::Abort);
    q.cancel();

    // Committed by the post; the delete commits at once too and writes no audit line.
    Connection other(params);
    other.open();
    const QString rows = "select count(*) from ACBC21SC";
    EXPECT_EQ(other.scalar(rows).asInt(), 1);
    saldos();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("PCDESCRICAO").asString(), "Caixa Geral");
    EXPECT_EQ(q.fieldByName("MODESCRICAO").asString(), "Real");
    q.deleteRecord();
    EXPECT_EQ(other.scalar(rows).asInt(), 0);
    EXPECT_EQ(auditLines("ACBC21SC").size(), 1);
}

// The consolidated balances show the fields of the company's balances and write nothing.
TEST_F(ContasTest, TheConsolidatedBalancesAreReadOnly)
{
    Query& saldo = data().quCtbSaldo;
    Query& q = data().quCtbSaldoConsolidado;
    // ASSERT and not EXPECT: the loop uses one index for both lists and would run past the shorter
    // one. The fields must agree in order as well as in name.
    ASSERT_EQ(q.fields().size(), saldo.fields().size());
    for (qsizetype i = 0; i < q.fields().size(); ++i) {
        const Field& f = *q.fields()[i];
        const Field& g = *saldo.fields()[i];
        EXPECT_EQ(f.fieldName(), g.fieldName());
        EXPECT_EQ(f.displayLabel(), g.displayLabel()) << f.fieldName().toStdString();
        EXPECT_EQ(f.displayFormat(), g.displayFormat()) << f.fieldName().toStdString();
    }
    dm->Database1.execute("insert into ACBC21SC (PCCODIGO, PACODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, SCSALDOATUAL, "
                          "SCVALORDEBITO, SCVALORCREDITO) values (5, 1, '00', '2024-03-01', 10, 15, 7, 2)");
    // The test gives the dataset a plain statement over the stored balances, with the two
    // descriptions added as empty columns beside sc.*.
    q.setSql("select sc.*, '' as PCDESCRICAO, '' as MODESCRICAO from ACBC21SC sc");
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("SCPERIODO").displayText(), "03/24");
    EXPECT_FALSE(q.canModify());
    EXPECT_THROW(q.append(), DataSetError);
    EXPECT_THROW(q.edit(), DataSetError);
    EXPECT_THROW(q.deleteRecord(), DataSetError);
    EXPECT_EQ(count("select count(*) from ACBC21SC"), 1);
}

// Two of the cases clear two fields at once, and the message names the one checked first. Together
// they fix the order account, period, currency.
TEST_F(ContasTest, BalanceChecksInTheirOrder)
{
    struct Case {
        const char* name;
        std::function<void(Field&, Field&, Field&)> change;  // account, period, currency
        const char* message;
    } cases[] = {
        {"no account", [](Field& c, Field&, Field&) { DetachedHandler h(c.onChange); c.clear(); }, "Conta Inválida"},
        {"account before the period", [](Field& c, Field& p, Field&) {
             DetachedHandler h(c.onChange);
             c.clear();
             p.clear();
         },
         "Conta Inválida"},
        {"no period", [](Field&, Field& p, Field&) { p.clear(); }, "Período Inválido"},
        {"period before the currency", [](Field&, Field& p, Field& m) {
             p.clear();
             m.clear();
         },
         "Período Inválido"},
        {"no currency", [](Field&, Field&, Field& m) { m.clear(); }, "Moeda Inválida"},
    };
    Query& q = saldos();
    for (const auto& c : cases) {
        q.append();
        // The period is not set because append() already gives the current month. With these two
        // values the row would be accepted, so what c.change takes away is the reason for the
        // refusal.
        q.fieldByName("PCCODIGO").setValue(5);
        q.fieldByName("MOMOEDA").setValue("00");
        c.change(q.fieldByName("PCCODIGO"), q.fieldByName("SCPERIODO"), q.fieldByName("MOMOEDA"));
        expectRefusedPost(q, c.name, c.message);
    }
    EXPECT_EQ(count("select count(*) from ACBC21SC"), 0);
}

// ---------------------------------------------------------------- forecasts

TEST_F(ContasTest, ForecastsKeepTheLastPeriodAndTheirChecks)
{
    Query& q = data().quCtbPrevisao;
    q.open();
    q.append();
    q.fieldByName("PCCODIGO").setValue(5);
    EXPECT_EQ(q.fieldByName("PCDESCRICAO").asString(), "Caixa Geral");
    // No forecast has been posted in this test yet, so the new row has no period to start from.
    driver.expectWarning("Período Inválido");
    EXPECT_THROW(q.post(), ctb::Abort);

    // Typed MM/YYYY under the mask, stored as six digits.
    const ui::EditMask mask(q.fieldByName("FCPERIODO").editMask());
    // The forecast's mask drops the slash, giving the six digits that FCPERIODO holds. setText()
    // is given that form, so the typed text goes through toStored() first.
    EXPECT_EQ(mask.toStored("05/2024"), "052024");
    EXPECT_EQ(mask.toDisplay("052024"), "05/2024");
    q.fieldByName("FCPERIODO").setText(mask.toStored("05/2024"));
    q.fieldByName("FCVALOR").setText("1.500,1234");
    q.post();
    EXPECT_EQ(data().UltimoPeriodoPrevisao, "052024");
    EXPECT_EQ(auditLines("ACBC22FC"), QStringList{"Alterou Previsão da conta 5|Moeda/Período: 00/052024"});
    // In order: cost centre, currency, account, period, amount, company. The test did not set the
    // first two or the company; the dataset filled them in.
    EXPECT_EQ(scalar("select CCCODIGO || '/' || MOMOEDA || '/' || PCCODIGO || '/' || FCPERIODO || '/' || FCVALOR || '/' "
                     "|| PACODIGO from ACBC22FC")
                  .asString(),
              "0/00/5/052024/1500.1234/1");

    q.append();
    // The period comes from UltimoPeriodoPrevisao, which the post above has just updated.
    EXPECT_EQ(q.fieldByName("FCPERIODO").asString(), "052024");
    // Account 0 raises no warning when it is set and just empties the description; the post is
    // what refuses it.
    q.fieldByName("PCCODIGO").setValue(0);
    EXPECT_TRUE(q.fieldByName("PCDESCRICAO").isNull());
    driver.expectWarning("Conta Inválida");
    EXPECT_THROW(q.post(), ctb::Abort);
    // Now cost centre, currency, account and period equal those of the saved forecast. Changing
    // the cost centre to 2 below is enough to make it a different one.
    q.fieldByName("PCCODIGO").setValue(5);
    driver.expectWarning("Previsão já cadastrada. Gravação abortada!");
    EXPECT_THROW(q.post(), ctb::Abort);
    driver.expectWarning("Centro de Custo Inválido!");
    EXPECT_THROW(q.fieldByName("CCCODIGO").setValue(77), ctb::Abort);
    q.fieldByName("CCCODIGO").setValue(2);
    EXPECT_EQ(q.fieldByName("CCDESCRICAO").asString(), "Comercial");
    q.post();
    EXPECT_EQ(q.fieldByName("CCDESCRICAO").asString(), "Comercial");
    // Another period; no lock applies to forecasts.
    dm->Database1.execute("insert into AUGC03BP values (1, 'CB', '2024-01-01', '2024-12-31')");
    q.append();
    q.fieldByName("PCCODIGO").setValue(6);
    q.fieldByName("FCPERIODO").setValue("062024");
    q.post();
    EXPECT_EQ(data().UltimoPeriodoPrevisao, "062024");

    // Committed by the post and by the delete.
    Connection other(params);
    other.open();
    // Three rows: account 5 with cost centres 0 and 2, and account 6. The delete takes the current
    // one, which is the last posted.
    EXPECT_EQ(other.scalar("select count(*) from ACBC22FC").asInt(), 3);
    q.deleteRecord();
    EXPECT_EQ(other.scalar("select count(*) from ACBC22FC").asInt(), 2);
    EXPECT_EQ(auditLines("ACBC22FC").last(), "Deletou Previsão do Plano de Contas|Moeda/Conta/Período: 00/6/062024");

    // The checks in order.
    struct Case {
        // The first three cases also break the rule that follows, so the message shows the order:
        // currency, period, account, cost centre.
        const char* name;
        std::function<void(Query&)> change;
        const char* message;
    } cases[] = {
        {"no currency, before the period", [](Query& p) {
             p.fieldByName("MOMOEDA").setValue("");
             p.fieldByName("FCPERIODO").setValue("");
         },
         "Moeda Inválida"},
        {"no period, before the account", [](Query& p) {
             p.fieldByName("FCPERIODO").setValue("");
             p.fieldByName("PCCODIGO").clear();
         },
         "Período Inválido"},
        {"no account, before the cost centre", [](Query& p) {
             p.fieldByName("PCCODIGO").clear();
             p.fieldByName("CCCODIGO").clear();
         },
         "Conta Inválida"},
        {"no cost centre", [](Query& p) { p.fieldByName("CCCODIGO").clear(); }, "Centro de Custo Inválido!"},
    };
    for (const auto& c : cases) {
        // append() brings cost centre 0, currency 00 and the remembered period 062024, so with
        // account 9 the row is complete before c.change empties part of it.
        q.append();
        q.fieldByName("PCCODIGO").setValue(9);
        c.change(q);
        expectRefusedPost(q, c.name, c.message);
    }
}

// ---------------------------------------------------------------- LALUR

TEST_F(ContasTest, LalurEntriesAreNumberedOverAllCompaniesAndCommittedAtOnce)
{
    Query& q = data().quCtbLalur;
    q.open();
    driver.expectWarning("Aviso: Empresa Processada não foi Ativada!");
    // append() is refused until AbreEmpProc() has been called, and the dataset is left empty and
    // in browse.
    EXPECT_THROW(q.append(), ctb::Abort);
    EXPECT_EQ(q.state(), DataSetState::Browse);
    EXPECT_TRUE(q.isEmpty());

    dm->AbreEmpProc();
    Connection other(params);
    other.open();
    QList<qint64> codes;
    for (int empresa : {1, 2}) {
        // The active company changes while quCtbLalur stays open; each new row takes the company
        // active at its append.
        dm->iEmpresaAtiva = empresa;
        q.append();
        EXPECT_EQ(q.fieldByName("PACODIGO").asInteger(), empresa);
        EXPECT_EQ(q.fieldByName("LADATA").asDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
        EXPECT_EQ(q.fieldByName("LAVALOR").asCurrency(), Currency());
        EXPECT_EQ(q.fieldByName("LAVALOR").displayText(), "0,00");
        codes << q.fieldByName("LACODIGO").asInteger();
        q.fieldByName("LAHISTORICO").setValue("Adição");
        q.post();
        EXPECT_EQ(other.scalar("select PACODIGO from ACBM30LA where LACODIGO = :c", {{"c", codes.last()}}).asInt(),
                  empresa);
    }
    // Company 2 goes on from company 1's number instead of starting again.
    EXPECT_EQ(codes[1], codes[0] + 1);
    // Unlike accounts and forecasts, these entries reach neither the hook nor the audit.
    EXPECT_TRUE(hooks.isEmpty());
    EXPECT_TRUE(auditLines("ACBM30LA").isEmpty());
}

// ---------------------------------------------------------------- the hook, per dataset

TEST_F(ContasTest, TheHookHearsEachDatasetsEventsAndNothingOfARefusedPost)
{
    // The order is that of one insert and one delete. It is compared as a whole, so a refused post
    // that reached the hook would add an entry and fail the test.
    const QStringList all = {"ONNEWRECORD", "BEFOREPOST", "AFTERPOST", "BEFOREDELETE", "AFTERDELETE"};
    struct Case {
        const char* dataset;
        std::function<void()> open;
        // Null for quCtbLalur, which has no refusal to try. Where the lambda does nothing, the
        // empty row itself fails the check.
        std::function<void(Query&)> refused;  // makes the post fail a check
        const char* message;
        std::function<void(Query&)> fill;
        QStringList events;
    } cases[] = {
        {"quCtbContas", [&] { contas(); }, [](Query&) {}, "Código da conta inválida",
         [](Query& q) {
             q.fieldByName("PCCODIGO").setValue(900);
             q.fieldByName("PCORDENACAO").setValue("11901");
         },
         all},
        {"quCtbCtaDesc", [&] {
             contas(5);
             links(data().quCtbCtaDesc);
         }, [](Query&) {}, "Conta de Descarga Inválida",
         [](Query& q) { q.fieldByName("DCCODIGO").setValue(6); }, all},
        {"quCtbCtaCC", [&] {
             contas(5);
             links(data().quCtbCtaCC);
         }, [](Query&) {}, "Centro de Custo Inválido!",
         [](Query& q) { q.fieldByName("DCCODIGO").setValue(1); }, all},
        {"quCtbSaldo", [&] { saldos(); }, [](Query&) {}, "Conta Inválida",
         [](Query& q) {
             q.fieldByName("PCCODIGO").setValue(5);
             q.fieldByName("MOMOEDA").setValue("00");
         },
         all},
        {"quCtbPrevisao", [&] { data().quCtbPrevisao.open(); }, [](Query& q) { q.fieldByName("PCCODIGO").setValue(5); },
         "Período Inválido", [](Query& q) { q.fieldByName("FCPERIODO").setValue("052024"); }, all},
        {"quCtbLalur",
         [&] {
             dm->AbreEmpProc();
             data().quCtbLalur.open();
         },
         nullptr, nullptr, [](Query&) {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dataset);
        Query& q = *data().queryByName(c.dataset);
        trace.clear();
        c.open();
        EXPECT_EQ(traceOf(QString("[%1Open]").arg(c.dataset)).size(), 3);
        hooks.clear();
        q.append();
        if (c.refused) {
            c.refused(q);
            // The account rules report a bad code as an error; the other datasets tried here use
            // warnings.
            if (QString(c.dataset) == "quCtbContas")
                driver.expectError(c.message);
            else
                driver.expectWarning(c.message);
            EXPECT_THROW(q.post(), ctb::Abort);
        }
        // fill() completes the row that was just refused, so it can lean on refused(): the
        // forecast gets its account there and only its period here.
        c.fill(q);
        // Saving a balance brings a notice, which has to be expected before the post; only its
        // first sentence is given here.
        if (QString(c.dataset) == "quCtbSaldo")
            driver.expectWarning("Saldo da conta 5 gravado.");
        q.post();
        q.deleteRecord();
        QStringList expected;
        for (const QString& e : c.events)
            expected << QString(c.dataset) + ":" + e;
        // For quCtbLalur the expected list is empty: the post and the delete went ahead without an
        // event.
        EXPECT_EQ(hooks, expected);
    }

    // The income-statement list only traces its open.
    Query& dre = data().quCtbPesqDRE;
    EXPECT_EQ(data().queryByName("quCtbPesqDRE"), &dre);
    trace.clear();
    dre.setParam("Empresa", 1);
    dre.open();
    const QStringList opened = traceOf("[quCtbPesqDREOpen]");
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0], "***INICIO");
    EXPECT_TRUE(opened[1].contains("PCDREEXCLUSIVO in ('S', 'T', 'N')")) << opened[1].toStdString();
    EXPECT_EQ(opened[2], "***FIM");
}
