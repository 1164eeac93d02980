// The cash routines of the base module.
#include "BaseFixture.h"
#include "uCaixa.h"

#include <algorithm>
#include <functional>

// Three accounts differ only in CONTA_DE_BANCO: 'S', 'N' and left out. Only the first may count as
// a bank account.
TEST_F(BaseTest, VerificaContaCxBancoIsTrueOnlyForBankAccounts)
{
    dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO, CONTA_DE_BANCO) values ('000101', 'Banco', 'S')");
    dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO, CONTA_DE_BANCO) values ('000102', 'Caixa', 'N')");
    dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO) values ('000103', 'Sem marca')");
    // Blanks around the code do not matter: " 000101 " still finds the account. An unknown code
    // and an empty one answer false like an account that is not a bank's.
    const std::pair<const char*, bool> casos[] = {
        {"000101", true}, {" 000101 ", true}, {"000102", false}, {"000103", false}, {"999999", false}, {"", false},
    };
    for (const auto& [conta, banco] : casos)
        EXPECT_EQ(ug::VerificaContaCxBanco(conta), banco) << conta;
}

// Each case loads the movements with one condition beyond the account and reads the CONTROLE
// numbers back from dm->quCXMov. A zero, a null date, false or an empty text leaves its condition
// out, which is why the "account" case gets movements 1, 2 and 3.
TEST_F(BaseTest, CarregaCXMovBindsEachConditionGiven)
{
    dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO) values ('000101', 'Banco')");
    // The rows are laid out so that each condition picks a different set. Movement 4 is on account
    // 000999 and would show up only if the account condition were lost; movement 3 has no history
    // code, cost centre or document; only movement 1 is marked reconciled, and the other rows
    // leave that column out.
    const char* const linhas[] = {
        "insert into ACXM9201 (CONTROLE, CONTA, LOCAL, DATA_MVTO, HCCODIGO, CCCODIGO, NUMERO_DOCUMENTO, HISTORICO, "
        "XMCONCILIADO) values (1, '000101', '01', '2024-03-01', 5, 1, 'D1', 'Tarifa', 'S')",
        "insert into ACXM9201 (CONTROLE, CONTA, LOCAL, DATA_MVTO, HCCODIGO, CCCODIGO, NUMERO_DOCUMENTO, HISTORICO) "
        "values (2, '000101', '02', '2024-03-15', 6, 2, 'D2', 'Deposito')",
        "insert into ACXM9201 (CONTROLE, CONTA, LOCAL, DATA_MVTO, HISTORICO) "
        "values (3, '000101', '01', '2024-04-01', 'Tarifa de abril')",
        "insert into ACXM9201 (CONTROLE, CONTA, LOCAL, DATA_MVTO) values (4, '000999', '01', '2024-03-01')",
    };
    for (const char* l : linhas)
        dm->Database1.execute(l);
    struct Caso {
        const char* nome;
        std::function<void()> carrega;
        QStringList controles;
    };
    // The lambdas below capture this by reference and run later, in the loop, so it must live as
    // long as the table of cases.
    const QString c = "000101";
    // Dates are inclusive: "from" 15 March keeps movement 2, dated that very day. The history
    // condition needs only part of the text, as "Tarifa" also finds movement 3, "Tarifa de abril".
    // The quoted account must load nothing rather than break the statement.
    const Caso casos[] = {
        {"account", [&] { ug::CarregaCXMov(c, 0, {}, {}, false, 0, 0, "", "", ""); }, {"1", "2", "3"}},
        {"one", [&] { ug::CarregaCXMov(c, 2, {}, {}, false, 0, 0, "", "", ""); }, {"2"}},
        {"from", [&] { ug::CarregaCXMov(c, 0, QDate(2024, 3, 15), {}, false, 0, 0, "", "", ""); }, {"2", "3"}},
        {"period",
         [&] { ug::CarregaCXMov(c, 0, QDate(2024, 3, 1), QDate(2024, 3, 31), false, 0, 0, "", "", ""); },
         {"1", "2"}},
        {"not reconciled", [&] { ug::CarregaCXMov(c, 0, {}, {}, true, 0, 0, "", "", ""); }, {"2", "3"}},
        {"history code", [&] { ug::CarregaCXMov(c, 0, {}, {}, false, 6, 0, "", "", ""); }, {"2"}},
        {"cost centre", [&] { ug::CarregaCXMov(c, 0, {}, {}, false, 0, 1, "", "", ""); }, {"1"}},
        {"document", [&] { ug::CarregaCXMov(c, 0, {}, {}, false, 0, 0, "D2", "", ""); }, {"2"}},
        {"history", [&] { ug::CarregaCXMov(c, 0, {}, {}, false, 0, 0, "", "Tarifa", ""); }, {"1", "3"}},
        {"branch", [&] { ug::CarregaCXMov(c, 0, {}, {}, false, 0, 0, "", "", "02"); }, {"2"}},
        {"extra",
         [&] {
             // The extra condition is SQL text with its own bound values. It starts with " and"
             // because it follows conditions already in the statement, and it names the movement
             // table by the alias Cx. Being an equality, it finds movement 3 and not the plain
             // "Tarifa" of movement 1.
             ug::CarregaCXMov(c, 0, {}, {}, false, 0, 0, "", "", "",
                              {" and Cx.HISTORICO = :h", {{"h", "Tarifa de abril"}}});
         },
         {"3"}},
        {"quoted account", [&] { ug::CarregaCXMov("0001'-", 0, {}, {}, false, 0, 0, "", "", ""); }, {}},
    };
    for (const auto& k : casos) {
        SCOPED_TRACE(k.nome);
        k.carrega();
        auto& q = dm->quCXMov;
        // Checked first because the last case expects an empty list, which by itself would not
        // show that the query had been opened.
        ASSERT_TRUE(q.isActive());
        QStringList lidos;
        for (q.first(); !q.eof(); q.next())
            lidos << q.fieldByName("CONTROLE").asString();
        // The lists are compared in order, so the movements must also come out as 1, 2, 3, which
        // here is the order of their dates too.
        EXPECT_EQ(lidos, k.controles);
    }
}

// A movement goes in on the first account towards the destination, and its
// mirror on the destination, each naming the other; which column takes amount A
// depends on both accounts being cash or bank accounts.
TEST_F(BaseTest, InseriCXLancamentoCompletoWritesTheMovementAndItsCounterpart)
{
    // The account has a bank code, '001', yet CODIGO_BANCO of a movement is expected to hold the
    // other account's code; the two values differ so that a mix-up shows.
    dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO, CONTA_DE_BANCO, BCCODIGO) "
                          "values ('000101', 'Banco', 'S', '001')");
    dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO, CONTA_DE_BANCO) values ('000102', 'Aplicação', 'S')");
    dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO, CONTA_DE_BANCO) values ('000103', 'Tarifas', 'N')");
    struct Caso {
        const char* destino;
        const char* saida;  // of amount A 100, amount B 40, on the first account
        const char* entrada;
    };
    // Between two bank accounts amount A, 100, leaves the first account and B, 40, enters it.
    // Towards 000103, which is not a bank account, the columns swap: 40 leaves and 100 enters.
    const Caso casos[] = {{"000102", "100", "40"}, {"000103", "40", "100"}};
    // The highest CONTROLE given so far; the next movement must get a higher one.
    int anterior = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.destino);
        ug::DadosCXLancamento d;
        // The blanks are deliberate: the stored rows are expected to carry the trimmed code,
        // 000101.
        d.conta = " 000101 ";
        d.contaDestino = c.destino;
        d.local = dm->sFilial;
        d.historico = "Tarifa d'água";
        d.data = QDate(2024, 3, 5);
        d.valorA = ctb::Currency(100);
        d.valorB = ctb::Currency(40);
        d.data21 = d.data;
        d.contabiliza = "N";
        const int controle = ug::InseriCXLancamentoCompleto(d);
        EXPECT_GT(controle, anterior);
        // The address difference gives the index of the case, which works because c is a reference
        // into the array. Each call adds two rows, so the count is 2 after the first case and 4
        // after the second.
        EXPECT_EQ(scalar("select count(*) from ACXM9201").asInt(), 2 * (qint64(&c - casos) + 1));
        // LANCAMENTO holds the CONTROLE of the other row of the pair, so the counterpart is
        // reached through it.
        const int contrapartida = scalar("select LANCAMENTO from ACXM9201 where CONTROLE = :k", {{"k", controle}}).asInt();
        EXPECT_NE(contrapartida, controle);
        anterior = std::max(controle, contrapartida);
        // Joins the columns into one text to compare at once. In SQL a null makes the whole
        // concatenation null, so only XMCONTADESTINO, which the counterpart leaves null, goes
        // through coalesce; a null in another column fails the comparison.
        const auto linha = [this](int k) {
            return scalar("select LANCAMENTO || '|' || CONTA || '|' || coalesce(XMCONTADESTINO, '-') || '|' || "
                          "CODIGO_BANCO || '|' || LOCAL || '|' || HISTORICO || '|' || DATA_MVTO || '|' || "
                          "XMCONTABILIZA from ACXM9201 where CONTROLE = :k",
                          {{"k", k}})
                .asString();
        };
        // The column name is put into the text because a parameter can stand only for a value; the
        // names passed are literals of this test.
        const auto valor = [this](const char* coluna, int k) {
            return scalar(QString("select %1 from ACXM9201 where CONTROLE = :k").arg(coluna), {{"k", k}}).asCurrency();
        };
        EXPECT_EQ(linha(controle), QString("%1|000101|%2|%2|%3|Tarifa d'água|2024-03-05|N")
                                       .arg(QString::number(contrapartida), c.destino, dm->sFilial));
        // The counterpart has no XMCONTADESTINO; it names the first account through CODIGO_BANCO
        // alone.
        EXPECT_EQ(linha(contrapartida), QString("%1|%2|-|000101|%3|Tarifa d'água|2024-03-05|N")
                                            .arg(QString::number(controle), c.destino, dm->sFilial));
        EXPECT_EQ(valor("VALOR_SAIDA", controle), *ctb::Currency::parse(c.saida));
        EXPECT_EQ(valor("VALOR_ENTRADA", controle), *ctb::Currency::parse(c.entrada));
        // What leaves one account enters the other, so the two columns are crossed on the
        // counterpart.
        EXPECT_EQ(valor("VALOR_SAIDA", contrapartida), *ctb::Currency::parse(c.entrada));
        EXPECT_EQ(valor("VALOR_ENTRADA", contrapartida), *ctb::Currency::parse(c.saida));
        // The movement list names the other account.
        ug::CarregaCXMov("000101", controle, {}, {}, false, 0, 0, "", "", "");
        // One side has to be a QString for the texts to be compared; two const char pointers would
        // compare addresses.
        EXPECT_EQ(dm->quCXMov.fieldByName("NOMEDESTINO").asString(), c.destino == QString("000102") ? "Aplicação" : "Tarifas");
        EXPECT_EQ(dm->quCXMov.fieldByName("CODIGO_BANCO").asString(), c.destino);
    }
}

// The first two calls differ in bank, 001 and 237, and make two rows. The third repeats the first
// one's account, branch, text and bank, so it replaces the destination and the flow text of that
// row and the count stays 2.
TEST_F(BaseTest, InsereACXC90HSLearnsADestinationPerAccountBankAndText)
{
    ug::InsereACXC90HS("000101", dm->sFilial, "Tarifa d'água", "", "001", "000103");
    ug::InsereACXC90HS("000101", dm->sFilial, "Tarifa d'água", "", "237", "000104");
    ug::InsereACXC90HS("000101", dm->sFilial, "Tarifa d'água", "Tarifas bancárias", "001", "000105");  // learned again
    EXPECT_EQ(scalar("select count(*) from ACXC90HS").asInt(), 2);
    EXPECT_EQ(scalar("select HSCONTADESTINO || '|' || HSHISTFLUXO from ACXC90HS where CODIGO_BANCO = '001'").asString(),
              "000105|Tarifas bancárias");
    // The flow text given empty is read back as null, hence the '-'. The apostrophe is doubled
    // because the text stands inside an SQL literal here.
    EXPECT_EQ(scalar("select HSCONTADESTINO || '|' || coalesce(HSHISTFLUXO, '-') from ACXC90HS "
                     "where CODIGO_BANCO = '237' and HSHISTCONCILIACAO = 'Tarifa d''água'")
                  .asString(),
              "000104|-");
}
