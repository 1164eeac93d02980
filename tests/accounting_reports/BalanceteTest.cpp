// The trial balance generator over a small chart and the balances the rebuild
// makes: monthly blocks, the balance sheet and forecast kinds, consolidation,
// company lists, the income-statement order and the cost-centre detail.
#include "Abort.h"
#include "BalanceteFixture.h"

#include <map>

namespace {

// Each test starts from the entries and balances that SetUp stores, calls gerar, and reads the
// rows it leaves in dados.cdsBalancete through bloco and campo. Both helpers move that dataset's
// cursor, so a test must locate its row again before reading single fields.
class BalanceteTest : public BalanceteFixture {};

}  // namespace

TEST_F(BalanceteTest, QuarterFromJanuaryGivesOneRolledUpBlockPerMonth)
{
    gerar("Balancete", 1, 3);
    // CAIXA (1/3) shows the chain between blocks: 800 + 1000 = 1800 closes January and opens
    // February, 1800 + 300 - 500 = 1600 opens March, and 1600 + 190 - 200 = 1590 ends it. Credit
    // balances are negative. Parents sum both sides of their leaves, so the 500 moved from CAIXA
    // to BANCO in February counts in 1/1 as debit and as credit: 1800 + 800 - 500 = 2100.
    const struct Caso {
        int mes;
        const char* periodo;
        QStringList linhas;
    } casos[] = {
        {1, "01/01/2024 Até 31/01/2024",
         {"1/1: 800 1000 0 1800", "1/2: 800 1000 0 1800", "1/3: 800 1000 0 1800", "1/4: 0 0 0 0",
          "1/5: -800 0 0 -800", "1/6: -800 0 0 -800", "1/7: -800 0 0 -800", "1/8: 0 0 1000 -1000",
          "1/9: 0 0 1000 -1000", "1/10: 0 0 1000 -1000", "1/11: 0 0 0 0"}},
        {2, "01/02/2024 Até 29/02/2024",
         {"1/1: 1800 800 500 2100", "1/2: 1800 800 500 2100", "1/3: 1800 300 500 1600", "1/4: 0 500 0 500",
          "1/5: -800 0 0 -800", "1/6: -800 0 0 -800", "1/7: -800 0 0 -800", "1/8: -1000 0 300 -1300",
          "1/9: -1000 0 300 -1300", "1/10: -1000 0 0 -1000", "1/11: 0 0 300 -300"}},
        {3, "01/03/2024 Até 31/03/2024",
         {"1/1: 2100 190 200 2090", "1/2: 2100 190 200 2090", "1/3: 1600 190 200 1590", "1/4: 500 0 0 500",
          "1/5: -800 200 0 -600", "1/6: -800 200 0 -600", "1/7: -800 200 0 -600", "1/8: -1300 0 190 -1490",
          "1/9: -1300 0 190 -1490", "1/10: -1000 0 190 -1190", "1/11: -300 0 0 -300"}},
    };
    // Eleven accounts in three months; an account without balance or movement, such as BANCO in
    // January, still has its row.
    EXPECT_EQ(dados.cdsBalancete.recordCount(), 33);
    for (const Caso& c : casos) {
        EXPECT_EQ(bloco(c.mes), c.linhas) << c.mes;
        EXPECT_EQ(campo(c.mes, "Periodo"), c.periodo);
        EXPECT_EQ(campo(c.mes, "ANO"), "2024");
    }
    // Sides and parents as the statement prints them.
    ClientDataSet& d = dados.cdsBalancete;
    // FORNECEDOR X enters March at -800, so its side is C, and its parent is account 6 (21).
    ASSERT_TRUE(d.locate("MES;PCCODIGO", {3, 7}));
    EXPECT_EQ(d.fieldByName("ID_SLD_ANTERIOR").asString(), "C");
    EXPECT_EQ(d.fieldByName("CONTA_SUPERIOR").asInteger(), 6);
    // A level 1 account has no parent, which is stored as null rather than as zero.
    ASSERT_TRUE(d.locate("MES;PCCODIGO", {3, 1}));
    EXPECT_TRUE(d.fieldByName("CONTA_SUPERIOR").isNull());
    EXPECT_EQ(d.fieldByName("ID_SLD_ATUAL").asString(), "D");
    EXPECT_EQ(traceOf("[TfmCTBRelatoriosNovos.GerarBalancete]").mid(1, 1), QStringList{"sOpcao:Balancete"});
    EXPECT_TRUE(traceOf("[TfmCTBRelatoriosNovos.GerarBalancete]").contains("iMeses:3"));
    EXPECT_TRUE(traceOf("[TfmCTBRelatoriosNovos.GerarBalancete]").contains("cdsBalancete.RecordCount:33"));
}

TEST_F(BalanceteTest, QuarterFromNovemberRollsIntoTheNextYear)
{
    // The exercise is the year of the first month only; the third block, January, must come out as
    // 2024. The closing entry of 31/12 debits CAIXA by 800 in December's block and becomes
    // January's opening balance.
    gerar("Balancete", 11, 3, "2023");
    const struct Caso {
        int mes;
        const char *ano, *periodo, *caixa;
    } casos[] = {
        {11, "2023", "01/11/2023 Até 30/11/2023", "1/3: 0 0 0 0"},
        {12, "2023", "01/12/2023 Até 31/12/2023", "1/3: 0 800 0 800"},
        {1, "2024", "01/01/2024 Até 31/01/2024", "1/3: 800 1000 0 1800"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(campo(c.mes, "ANO"), c.ano) << c.mes;
        EXPECT_EQ(campo(c.mes, "Periodo"), c.periodo);
        // Index 2 is CAIXA because rows follow the classification: 1, 11, 1101.
        EXPECT_EQ(bloco(c.mes).at(2), c.caixa);
    }
}

TEST_F(BalanceteTest, BalanceSheetAndForecastChooseTheirAccounts)
{
    // The forecast row is matched by account code and by month and year written as text, so '10'
    // and '01/2024' reach account 10 in January.
    dm->Database1.execute("insert into ACXC94XP (XPID, XCCODIGO, XPDOCUMENTO, XPVALOR) values "
                          "('C', '10', '01/2024', 1234.5)");
    // Another month's and another kind's rows are not January's forecast.
    dm->Database1.execute("insert into ACXC94XP (XPID, XCCODIGO, XPDOCUMENTO, XPVALOR) values "
                          "('C', '3', '02/2024', 99)");
    dm->Database1.execute("insert into ACXC94XP (XPID, XCCODIGO, XPDOCUMENTO, XPVALOR) values "
                          "('F', '3', '01/2024', 77)");
    gerar("Balanço", 1, 1);
    QStringList codigos;
    for (const QString& l : bloco(1))
        codigos << l.section(':', 0, 0);
    // The balance sheet leaves out class 3, accounts 8 to 11.
    EXPECT_EQ(codigos, QStringList({"1/1", "1/2", "1/3", "1/4", "1/5", "1/6", "1/7"}));

    gerar("Previsão", 1, 1);
    std::map<qint64, QString> previsao;
    ClientDataSet& d = dados.cdsBalancete;
    for (d.first(); !d.eof(); d.next())
        previsao[d.fieldByName("PCCODIGO").asInteger()] = T(d.fieldByName("VALORPREVISAO").asCurrency());
    // Only the accounts flagged "S" in PCDISPONIVELDFC appear. CAIXA has no matching forecast and
    // still gets a row, with zero.
    EXPECT_EQ(previsao, (std::map<qint64, QString>{{3, "0"}, {10, "1234.5"}}));
}

TEST_F(BalanceteTest, ConsolidationMergesTheCompaniesIntoCompany999)
{
    dm->GravarConfigEmpresa("EMPRESAS_CONSOLIDACAO", "1, 3");
    opcoes.ckEmiteConsolidados = true;
    gerar("Balancete", 1, 1);
    const QStringList linhas = bloco(1);
    ASSERT_EQ(linhas.size(), 11);
    for (const QString& l : linhas)
        EXPECT_TRUE(l.startsWith("999/")) << l.toStdString();
    // January's debits are 1000 from company 1 plus 100 from company 3; the opening 800 is company
    // 1's alone.
    EXPECT_EQ(linhas.at(2), "999/3: 800 1100 0 1900");
    EXPECT_EQ(linhas.at(0), "999/1: 800 1100 0 1900");
    EXPECT_EQ(linhas.at(9), "999/10: 0 0 1100 -1100");
}

TEST_F(BalanceteTest, CompanyListKeepsEachCompanysRowsAndTotals)
{
    dm->GravarConfigEmpresa("RELATORIOS_LISTA_EMPRESAS", "S");
    gerar("Balancete", 1, 1, "2024", "1, 3");
    const QStringList linhas = bloco(1);
    ASSERT_EQ(linhas.size(), 22);
    // Rows are grouped by company, eleven each, not interleaved by account.
    for (int i = 0; i < 22; ++i)
        EXPECT_TRUE(linhas.at(i).startsWith(i < 11 ? "1/" : "3/")) << linhas.at(i).toStdString();
    // Parents add up within their own company: 3/1 holds 100 and 1/1 keeps 1800, where a rollup by
    // account code alone would mix them.
    const QStringList esperadas = {"1/1: 800 1000 0 1800", "1/8: 0 0 1000 -1000", "3/1: 0 100 0 100",
                                   "3/2: 0 100 0 100",     "3/3: 0 100 0 100",    "3/8: 0 0 100 -100",
                                   "3/5: 0 0 0 0"};
    for (const QString& e : esperadas)
        EXPECT_TRUE(linhas.contains(e)) << e.toStdString();

    const QString aviso =
        "Aviso: operação abortada.\rInforme os códigos das Empresas separados por vírgula (Ex.: 1, 2).";
    for (const char* lista : {"1; 3", "1, x", ""}) {
        // Each refused list shows the warning once, so it is expected anew in every pass.
        driver.expectWarning(aviso);
        EXPECT_THROW(gerar("Balancete", 1, 1, "2024", lista), Abort) << lista;
        // The 22 rows of the earlier generation must be gone too, not just left unreplaced.
        EXPECT_EQ(dados.cdsBalancete.recordCount(), 0) << lista;
    }
}

TEST_F(BalanceteTest, IncomeStatementOrderAddsNothingIntoAParentThatFollows)
{
    opcoes.ckBalanceteComOrdeDRE = true;
    gerar("Balancete", 1, 1);
    const QStringList linhas = bloco(1);
    QStringList codigos;
    for (const QString& l : linhas)
        codigos << l.section(':', 0, 0);
    EXPECT_EQ(codigos, QStringList({"1/9", "1/10", "1/11", "1/8", "1/1", "1/2", "1/3", "1/4", "1/5", "1/6", "1/7"}));
    EXPECT_EQ(linhas.at(0), "1/9: 0 0 1000 -1000");
    // Account 8 has order 04 and its child 9 has 01. The child's 1000 finds no parent row above it
    // to go into, so 8 stays at zero while 9 still receives the sales of account 10.
    EXPECT_EQ(linhas.at(3), "1/8: 0 0 0 0");
}

TEST_F(BalanceteTest, CostCentreDetailFollowsEachResultAccount)
{
    // A stored row in another currency beside March's own does not double the sums.
    dm->Database1.execute("insert into ACBC21SC values (10, 1, '02', :p, 0, -40, 0, 40, null)",
                          {{"p", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}});
    opcoes.ckDetalharCentroCusto = true;
    gerar("Balancete", 3, 1);
    const QStringList linhas = bloco(3);
    const auto vendas = linhas.indexOf("1/10: -1000 0 190 -1190");
    ASSERT_GE(vendas, 0) << linhas.join('\n').toStdString();
    // March's 190 splits into 150 with centre 9001 and 40 without one. Detail lines show credits
    // as positive, unlike the account's own -1190. Account 11 has no March movement, so no detail
    // follows it.
    EXPECT_EQ(linhas.mid(vendas + 1, 3),
              QStringList({"   9001 - LOJA CENTRO: 0 0 150 150", "Não Especificado: 0 0 40 40", "1/11: -300 0 0 -300"}));
    // partida writes the centre on both legs, so CAIXA's debit of 150 carries 9001 as well and
    // would add a second line here.
    EXPECT_EQ(linhas.filter("LOJA").size(), 1);  // class 1 accounts get no detail

    ClientDataSet& d = dados.cdsBalancete;
    ASSERT_TRUE(d.locate("PCDESCRICAO", {"Não Especificado"}));
    // One level below the analytic accounts, which are at 3.
    EXPECT_EQ(d.fieldByName("PCNIVEL").asString(), "4");
    EXPECT_EQ(d.fieldByName("ANO").asString(), "2024");
    EXPECT_EQ(d.fieldByName("MES").asInteger(), 3);
    for (const char* vazio : {"CONTA_SUPERIOR", "PCORDENACAO", "PCTIPO"})
        EXPECT_TRUE(d.fieldByName(vazio).isNull() || d.fieldByName(vazio).asString().isEmpty()) << vazio;
    // The synthetic parents hold the account alone, not its detail lines.
    EXPECT_TRUE(linhas.contains("1/9: -1300 0 190 -1490"));
}

TEST_F(BalanceteTest, ExerciseThatIsNoWholeNumberIsRefused)
{
    driver.expectWarning("Erro: Exercício informado inválido!");
    // The warning comes first, then Abort leaves gerar with no rows generated.
    EXPECT_THROW(gerar("Balancete", 1, 1, "20x4"), Abort);
    EXPECT_EQ(dados.cdsBalancete.recordCount(), 0);
}

TEST_F(BalanceteTest, StoredRowsOfAnAccountTakeItsOwnCurrency)
{
    dm->Database1.execute("insert into ACBC21SC values (10, 1, '02', :p, 0, -40, 0, 40, null)",
                          {{"p", QDateTime(QDate(2024, 3, 1), QTime(0, 0))}});
    SelecaoEmpresas uma;
    uma.empresas = {1};
    const auto linhas = quSaldos(uma, 1, 10, QDate(2024, 1, 1), QDate(2024, 3, 1));
    // One row per month although March has two stored, in currencies "00" and "02".
    ASSERT_EQ(linhas.size(), 3u);
    EXPECT_EQ(linhas.back().periodo, QDate(2024, 3, 1));
    EXPECT_EQ(linhas.back().moeda, "00");
    // -1000 from January less March's 190; the other row's -40 is not added.
    EXPECT_EQ(linhas.back().atual, R("-1190"));

    SelecaoEmpresas consolidado;
    consolidado.empresas = {1, 3};
    consolidado.consolidado = true;
    const auto somadas = quSaldos(consolidado, 1, 10, QDate(2024, 1, 1), QDate(2024, 1, 1));
    ASSERT_EQ(somadas.size(), 1u);
    EXPECT_EQ(somadas.front().empresa, 999);
    // Both companies' January sales, 1000 + 100, in a single row under 999.
    EXPECT_EQ(somadas.front().credito, R("1100"));
}
