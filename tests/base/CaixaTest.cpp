// The cash routines of the base module.
#include "BaseFixture.h"
#include "uCaixa.h"

#include <functional>

TEST_F(BaseTest, VerificaContaCxBancoIsTrueOnlyForBankAccounts)
{
    dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO, CONTA_DE_BANCO) values ('000101', 'Banco', 'S')");
    dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO, CONTA_DE_BANCO) values ('000102', 'Caixa', 'N')");
    dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO) values ('000103', 'Sem marca')");
    const std::pair<const char*, bool> casos[] = {
        {"000101", true}, {" 000101 ", true}, {"000102", false}, {"000103", false}, {"999999", false}, {"", false},
    };
    for (const auto& [conta, banco] : casos)
        EXPECT_EQ(ug::VerificaContaCxBanco(conta), banco) << conta;
}

TEST_F(BaseTest, CarregaCXMovBindsEachConditionGiven)
{
    dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO) values ('000101', 'Banco')");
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
    const QString c = "000101";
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
        ASSERT_TRUE(q.isActive());
        QStringList lidos;
        for (q.first(); !q.eof(); q.next())
            lidos << q.fieldByName("CONTROLE").asString();
        EXPECT_EQ(lidos, k.controles);
    }
}
