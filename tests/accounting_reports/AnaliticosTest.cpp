// The analytic layouts over the trial balance fixture's chart, with stored
// balances of several years written for each case.
#include "Abort.h"
#include "SaldosGravados.h"
#include "BalanceteFixture.h"
#include "uCTBRelatoriosNovosAnaliticos.h"

namespace {

// Starts from the base fixture's chart with its stored balances removed. A case writes balances
// for a few accounts with saldo(), runs a generator, and reads the resulting layout from cdsTmp as
// strings.
class AnaliticosTest : public BalanceteFixture {
protected:
    void SetUp() override
    {
        BalanceteFixture::SetUp();
        // A skip in the base SetUp() only leaves that function, so this one has to stop by itself
        // before it touches the database.
        if (IsSkipped())
            return;
        // With no balance left, each figure in a layout comes from a saldo() call of the case or
        // is a zero for a missing row.
        dm->Database1.execute("delete from ACBC21SC");
    }
    // A stored closing balance of an account in a month (its other values alike,
    // so that the generator's figures show where they come from).
    void saldo(int conta, int ano, int mes, const char* atual, int empresa = 1)
    {
        // The values are given by position, so this line depends on the table's column order. The
        // period is stored as the first day of the month.
        dm->Database1.execute("insert into ACBC21SC values (:c, :e, '00', :p, :a, :a, 0, 0, null)",
                              {{"c", conta},
                               {"e", empresa},
                               {"p", QDateTime(QDate(ano, mes, 1), QTime(0, 0))},
                               {"a", R(atual)}});
        // The statements read these rows as they are.
        test::SaldosGravadosEmDia(dm->Database1);
    }
    // "CONTA|TIPO|column|column..." of every layout row; "-" for an empty column.
    QStringList layout()
    {
        QStringList out;
        ClientDataSet& t = dados.cdsTmp;
        for (t.first(); !t.eof(); t.next()) {
            QStringList s;
            // The columns are walked by index because their number and names depend on the periods
            // asked for. The first two are text and the rest are amounts.
            for (int i = 0; i < t.fieldCount(); ++i) {
                const Field& f = t.field(i);
                s << (f.isNull() ? QString("-")
                      : i < 2    ? f.asString()
                                 : T(f.asCurrency()));
            }
            out << s.join('|');
        }
        return out;
    }
    // Returns the field names, or with `rotulos` the labels shown to the user, in column order.
    QStringList colunas(bool rotulos = false)
    {
        QStringList out;
        for (int i = 0; i < dados.cdsTmp.fieldCount(); ++i)
            out << (rotulos ? dados.cdsTmp.field(i).displayLabel() : dados.cdsTmp.field(i).fieldName());
        return out;
    }
    void meses(int mes, int n, const QString& ano)
    {
        // The statement has to be generated first, because the horizontal layout is built from it.
        // The two calls take their period arguments in opposite order: first month then count
        // here, count then first month in the next call.
        GerarBalancete(dados, opcoes, 1, mes, n, {}, ano, "Balancete", 0, 0, 0, {}, {}, "Reduzido",
                       "Todos Lançamentos", "Todas as Contas", false);
        GerarBalanceteHorizontal(dados, n, mes, ano);
    }
};

}  // namespace

// Only the lowest accounts get balances, so the parents show the roll-up: ATIVO in February is 150
// + 80 = 230. The change is the second month as a percentage of the first, cut to two decimals,
// less 100: 275 over 350 is 78.57, giving -21.43.
TEST_F(AnaliticosTest, MonthsSideBySideWithTheChangeOfEachPair)
{
    // SERVIÇOS shares its description with VENDAS DE MERCADORIAS: still two rows.
    dm->Database1.execute("update ACBC15PC set PCDESCRICAO = 'VENDAS DE MERCADORIAS' where PCCODIGO = 11");
    for (const auto& [conta, jan, fev, mar] :
         std::vector<std::tuple<int, const char*, const char*, const char*>>{{3, "100", "150", "120"},
                                                                            {4, "0", "80", "80"},
                                                                            {7, "-300", "-330", "-330"},
                                                                            {10, "300", "200", "200"},
                                                                            {11, "50", "75", "75"}}) {
        saldo(conta, 2020, 1, jan);
        saldo(conta, 2020, 2, fev);
        saldo(conta, 2020, 3, mar);
    }
    // A selection on the statement does not narrow the layout, and stays on.
    GerarBalancete(dados, opcoes, 1, 1, 3, {}, "2020", "Balancete", 0, 0, 1, {}, {}, "Reduzido",
                   "Todos Lançamentos", "Todas as Contas", false);
    // Level 1 leaves three accounts in each of three months. The layout below still has all eleven
    // accounts, and the count checked again after it shows that the selection was put back.
    ASSERT_EQ(dados.cdsBalancete.recordCount(), 9);
    GerarBalanceteHorizontal(dados, 3, 1, "2020");
    EXPECT_EQ(dados.cdsBalancete.recordCount(), 9);

    // A change column follows each pair of months, so the third month, which has no partner, ends
    // the layout without one.
    EXPECT_EQ(colunas(), QStringList({"CONTA", "TIPO", "MES01-2020", "MES02-2020", "PERC3", "MES03-2020"}));
    EXPECT_EQ(colunas(true), QStringList({"Conta", "TIPO", "JANEIRO/2020", "FEVEREIRO/2020", "%", "MARÇO/2020"}));
    EXPECT_FALSE(dados.cdsTmp.fieldByName("TIPO").visible());
    EXPECT_EQ(dados.cdsTmp.fieldByName("MES01-2020").displayWidth(), 15);
    EXPECT_EQ(dados.cdsTmp.fieldByName("PERC3").displayWidth(), 8);
    EXPECT_EQ(dados.cdsTmp.fieldByName("PERC3").displayFormat(), "###,###,##0.00");
    // Change truncated: 200 over 300 is 66.66 %, less 100; a zero or credit first month gives -100.
    EXPECT_EQ(layout(), QStringList({"ATIVO|S|100|230|130|200",
                                     "CIRCULANTE|S|100|230|130|200",
                                     "CAIXA|A|100|150|50|120",
                                     "BANCO|A|0|80|-100|80",
                                     "PASSIVO|S|-300|-330|-100|-330",
                                     "FORNECEDORES|S|-300|-330|-100|-330",
                                     "FORNECEDOR X|A|-300|-330|-100|-330",
                                     "RECEITAS|S|350|275|-21.43|275",
                                     "VENDAS|S|350|275|-21.43|275",
                                     "VENDAS DE MERCADORIAS|A|300|200|-33.34|200",
                                     "VENDAS DE MERCADORIAS|A|50|75|50|75"}));
    const QStringList marcas = traceOf("[TfmCTBRelatoriosNovos.GerarBalanceteHorizontal]");
    EXPECT_EQ(marcas, QStringList({"***INICIO", "***FIM"}));
}

TEST_F(AnaliticosTest, MonthsPastDecemberTakeTheirOwnYear)
{
    const char* caixa[] = {"10", "20", "40", "50", "60", "30"};
    // Counts months from January 2020 as 0: k = 0 gives 10, November 2020; k = 2 gives 12, which
    // is year 2021 and month 1; k = 5 gives 15, April 2021.
    for (int k = 0; k < 6; ++k)
        saldo(3, 2020 + (10 + k) / 12, (10 + k) % 12 + 1, caixa[k]);
    meses(11, 6, "2020");
    // The number in a change column's name is the running month after its pair, and it does not
    // wrap at December: November and December are 11 and 12, hence PERC13, then PERC15 and PERC17.
    EXPECT_EQ(colunas(), QStringList({"CONTA", "TIPO", "MES11-2020", "MES12-2020", "PERC13", "MES01-2021",
                                      "MES02-2021", "PERC15", "MES03-2021", "MES04-2021", "PERC17"}));
    EXPECT_EQ(colunas(true).mid(2), QStringList({"NOVEMBRO/2020", "DEZEMBRO/2020", "%", "JANEIRO/2021",
                                                 "FEVEREIRO/2021", "%", "MARÇO/2021", "ABRIL/2021", "%"}));
    const QStringList l = layout();
    ASSERT_EQ(l.size(), 11);
    EXPECT_EQ(l.at(2), "CAIXA|A|10|20|100|40|50|25|60|30|-50");
    // BANCO has no stored balance at all: its months show 0, and a zero first month makes each
    // change -100.
    EXPECT_EQ(l.at(3), "BANCO|A|0|0|-100|0|0|-100|0|0|-100");
}

// Five Decembers form two pairs and a last year alone. Here a zero or credit first year gives a
// change of 0, where the monthly layout gives -100: CAIXA going from 0 to 90 shows 0, and so does
// PASSIVO from -300 to -330.
TEST_F(AnaliticosTest, YearsComparePairsOfDecembersEachYearRolledUpAlone)
{
    const struct {
        int conta;
        const char* anos[5];
    } saldos[] = {
        {3, {"100", "150", "0", "90", "45"}},
        {4, {"50", "0", "25", "10", "5"}},
        {7, {"-300", "-330", "-10", "-20", "-30"}},
        {10, {"10", "20", "300", "200", "100"}},
    };
    // SERVIÇOS is left out of the data on purpose of the last expected row: an account without
    // balances still appears, with zeros.
    for (const auto& s : saldos)
        for (int k = 0; k < 5; ++k)
            saldo(s.conta, 2020 + k, 12, s.anos[k]);
    // Other months are no part of the layout.
    saldo(3, 2021, 6, "999");
    // A statement generated before is replaced.
    meses(1, 3, "2024");

    GerarBalanceteHorizontalAA(dados, 1, {}, "2020");
    // The change column is named after the year that follows its pair, so 2020 and 2021 are
    // compared in PERC2022.
    EXPECT_EQ(colunas(), QStringList({"CONTA", "TIPO", "12-2020", "12-2021", "PERC2022", "12-2022", "12-2023",
                                      "PERC2024", "12-2024"}));
    EXPECT_EQ(colunas(true).mid(2),
              QStringList({"12/2020", "12/2021", "%", "12/2022", "12/2023", "%", "12/2024"}));
    EXPECT_EQ(layout(), QStringList({"ATIVO|S|150|150|0|25|100|300|50",
                                     "CIRCULANTE|S|150|150|0|25|100|300|50",
                                     "CAIXA|A|100|150|50|0|90|0|45",
                                     "BANCO|A|50|0|-100|25|10|-60|5",
                                     "PASSIVO|S|-300|-330|0|-10|-20|0|-30",
                                     "FORNECEDORES|S|-300|-330|0|-10|-20|0|-30",
                                     "FORNECEDOR X|A|-300|-330|0|-10|-20|0|-30",
                                     "RECEITAS|S|10|20|100|300|200|-33.34|100",
                                     "VENDAS|S|10|20|100|300|200|-33.34|100",
                                     "VENDAS DE MERCADORIAS|A|10|20|100|300|200|-33.34|100",
                                     "SERVIÇOS|A|0|0|0|0|0|0|0"}));
    // cdsBalancete holds the five Decembers, as stored.
    ClientDataSet& b = dados.cdsBalancete;
    // Five years of eleven accounts. Account 2 had no balance written, so its 150 for 2021 is the
    // roll-up of CAIXA's 150 and BANCO's 0.
    EXPECT_EQ(b.recordCount(), 55);
    ASSERT_TRUE(b.locate("ANO;PCCODIGO", {"2021", 2}));
    EXPECT_EQ(b.fieldByName("MES").asInteger(), 12);
    EXPECT_EQ(T(b.fieldByName("SLD_ATUAL").asCurrency()), "150");
    EXPECT_EQ(b.fieldByName("ID_SLD_ATUAL").asString(), "D");
}

// The same account holds different amounts in the two companies, so any mixing would show: 100 to
// 120 is a change of 20, and 7 to 14 is one of 100.
TEST_F(AnaliticosTest, YearsOfACompanyListKeepEachCompanysFigures)
{
    saldo(3, 2020, 12, "100");
    saldo(3, 2021, 12, "120");
    saldo(3, 2020, 12, "7", 3);
    saldo(3, 2021, 12, "14", 3);
    dm->GravarConfigEmpresa("RELATORIOS_LISTA_EMPRESAS", "S");
    GerarBalanceteHorizontalAA(dados, 1, "1, 3", "2020");
    const QStringList l = layout();
    // Company 1 fills rows 0 to 10 and company 3 rows 11 to 21, so CAIXA, third in the chart, is
    // at 2 and at 13.
    ASSERT_EQ(l.size(), 22);
    EXPECT_EQ(l.at(0), "ATIVO|S|100|120|20|0|0|0|0");
    EXPECT_EQ(l.at(2), "CAIXA|A|100|120|20|0|0|0|0");
    EXPECT_EQ(l.at(11), "ATIVO|S|7|14|100|0|0|0|0");
    EXPECT_EQ(l.at(13), "CAIXA|A|7|14|100|0|0|0|0");
}

// The change is the difference divided by the half before, which keeps its sign: from -200 to 100
// is 300 over -200, or -150, although the balance rose.
TEST_F(AnaliticosTest, HalvesCompareEachHalfWithTheOneBefore)
{
    const char* caixa[] = {"100", "150", "-200", "100", nullptr, "50"};
    // Even k is June and odd k December, two to a year from 2020. The null entry leaves June 2022
    // without a row for CAIXA, while BANCO has 10 in every half.
    for (int k = 0; k < 6; ++k) {
        if (caixa[k])
            saldo(3, 2020 + k / 2, k % 2 ? 12 : 6, caixa[k]);
        saldo(4, 2020 + k / 2, k % 2 ? 12 : 6, "10");
    }
    GerarBalanceteVertical(dados, 1, {}, "2020");
    // Each change column is named after the earlier of its two halves: PERC2020-2 compares
    // December 2020 with June 2021. Six halves leave five changes.
    EXPECT_EQ(colunas().mid(2), QStringList({"06-2020", "PERC2020-1", "12-2020", "PERC2020-2", "06-2021",
                                             "PERC2021-1", "12-2021", "PERC2021-2", "06-2022", "PERC2022-1",
                                             "12-2022"}));
    EXPECT_EQ(colunas(true).mid(2), QStringList({"06/2020", "%", "12/2020", "%", "06/2021", "%", "12/2021", "%",
                                                 "06/2022", "%", "12/2022"}));
    const QStringList l = layout();
    ASSERT_EQ(l.size(), 11);
    // Untruncated; a negative half before gives a real change, a zero one 0; no row shows 0.
    EXPECT_EQ(l.at(2), "CAIXA|A|100|50|150|-233.3333|-200|-150|100|-100|0|0|50");
    EXPECT_EQ(l.at(3), "BANCO|A|10|0|10|0|10|0|10|0|10|0|10");
    // The parent's change comes from its own summed balances and not from its children's
    // percentages: 110 to 160 is 45.4545, while CAIXA shows 50 and BANCO 0.
    EXPECT_EQ(l.at(1), "CIRCULANTE|S|110|45.4545|160|-218.75|-190|-157.8947|110|-90.9091|10|500|60");
    EXPECT_EQ(l.at(4), "PASSIVO|S|0|0|0|0|0|0|0|0|0|0|0");
    // Six halves of eleven accounts, including the accounts without a balance.
    EXPECT_EQ(dados.cdsBalancete.recordCount(), 66);
}

TEST_F(AnaliticosTest, AFirstYearThatIsNoWholeNumberIsRefused)
{
    // Both generators take the same arguments, so one loop covers them. The expected warning is
    // set again for each call.
    for (auto gerar : {&GerarBalanceteHorizontalAA, &GerarBalanceteVertical}) {
        driver.expectWarning("Erro: Exercício inicial informado é inválido.");
        EXPECT_THROW(gerar(dados, 1, {}, "20x0"), Abort);
    }
}
