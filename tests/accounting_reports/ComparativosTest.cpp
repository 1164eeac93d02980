// The comparative statements: December of the exercise beside December of the
// year before, for the balance sheet and the income statement, plain and in the
// ITG 1000 datasets; closed years rebuilt from their closing entries.
#include "Abort.h"
#include "SaldosGravados.h"
#include "DREFixture.h"
#include "uCTBRelatoriosNovosComparativos.h"

namespace {

class ComparativosTest : public DREFixture {
protected:
    void SetUp() override
    {
        DREFixture::SetUp();
        if (IsSkipped())
            return;
        // The Decembers are these rows only.
        dm->Database1.execute("delete from ACBC21SC where extract(month from SCPERIODO) = 12");
        saldo(1, 3, 2023, "100");
        saldo(1, 3, 2024, "150");
        saldo(1, 4, 2024, "30.1234");
        saldo(1, 7, 2023, "-100");
        saldo(1, 7, 2024, "-180.1234");
        saldo(1, 10, 2024, "-1190.5678");
        saldo(3, 3, 2023, "10");
        saldo(3, 3, 2024, "20");
        comparativos.rxspExercicio = 2024;
        // The window shows both income statements by their own ordering.
        dados.cdsDREComparativo.setIndexFieldNames("PCORDENACAODRE");
    }

    void saldo(int empresa, int conta, int ano, const char* atual)
    {
        dm->Database1.execute("insert into ACBC21SC values (:c, :e, '00', :p, 0, :v, 0, 0, null)",
                              {{"c", conta},
                               {"e", empresa},
                               {"p", QDateTime(QDate(ano, 12, 1), QTime(0, 0))},
                               {"v", R(atual)}});
        // The statements read these rows as they are.
        test::SaldosGravadosEmDia(dm->Database1);
    }

    void balanco(bool itg, int mes = 1, int meses = 1)
    {
        auto gerar = itg ? GerarBalancoComparativoITG1000 : GerarBalancoComparativo;
        gerar(dados, comparativos, 1, mes, meses, {}, "1999", "Balanço Comparativo", 0, 0, 0, {}, {}, "Reduzido",
              "Todos Lançamentos", "Todas as Contas");
    }
    void dre(bool itg, bool letras = false)
    {
        auto gerar = itg ? GerarDREComparativoITG1000 : GerarDREComparativo;
        gerar(dados, comparativos, 1, 3, 1, {}, "2024", "DRE Comparativo", 0, 0, 0, {}, {}, "Reduzido",
              "Todos Lançamentos", "Todas as Contas", letras);
    }

    // "company/code: year before, exercise" of the rows shown, in order.
    static QStringList anos(ClientDataSet& d)
    {
        QStringList out;
        for (d.first(); !d.eof(); d.next())
            out << d.fieldByName("PACODIGO").asString() + "/" + d.fieldByName("PCCODIGO").asString() + ": " +
                       T(d.fieldByName("SLD_ANTERIOR").asCurrency()) + " " +
                       T(d.fieldByName("SLD_ATUAL").asCurrency());
        return out;
    }

    OpcoesComparativos comparativos;
};

}  // namespace

TEST_F(ComparativosTest, BalanceSheetSetsEachDecemberBesideTheOneBefore)
{
    const QStringList esperadas = {"1/1: 100 180.1234", "1/2: 100 180.1234", "1/3: 100 150",
                                   "1/4: 0 30.1234",    "1/5: -100 -180.1234", "1/6: -100 -180.1234",
                                   "1/7: -100 -180.1234"};
    // The month and length of the window change nothing; the exercise given neither.
    for (const auto& [mes, meses] : std::initializer_list<std::pair<int, int>>{{1, 1}, {3, 1}, {11, 3}, {1, 12}}) {
        balanco(false, mes, meses);
        EXPECT_EQ(anos(dados.cdsBalanco), esperadas) << mes << " " << meses;
    }
    ClientDataSet& d = dados.cdsBalanco;
    ASSERT_TRUE(d.locate("PCCODIGO", {4}));
    EXPECT_EQ(d.fieldByName("ID_SLD_ANTERIOR").asString().trimmed(), "");
    EXPECT_EQ(d.fieldByName("ID_SLD_ATUAL").asString(), "D");
    EXPECT_EQ(d.fieldByName("CONTA_SUPERIOR").asInteger(), 2);
    ASSERT_TRUE(d.locate("PCCODIGO", {7}));
    EXPECT_EQ(d.fieldByName("ID_SLD_ANTERIOR").asString(), "C");

    // The ITG 1000 form: the same figures in its own dataset.
    balanco(true);
    EXPECT_EQ(anos(dados.cdsBalancoComparativo), esperadas);
    EXPECT_EQ(traceOf("[TfmCTBRelatoriosNovos.GerarBalancoComparativoITG1000]").first(), "***INICIO");
    EXPECT_EQ(traceOf("[TfmCTBRelatoriosNovos.GerarBalancoComparativoITG1000]").last(), "***FIM");
}

TEST_F(ComparativosTest, IncomeStatementTakesAClosedYearFromItsClosingEntries)
{
    // 2023 was closed: 3101's closing debits 500 give -500, 3102's closing credits
    // 120 give 120. 2024 is open: 3101's December balance, truncated.
    const QStringList esperadas = {"1/9: -380 -1190.56", "1/10: -500 -1190.56", "1/11: 120 0",
                                   "1/8: -380 -1190.56", "1/12: 0 0",           "1/13: 0 0"};
    // With letters, "A B" and the total built on it carry both years.
    QStringList comLetras = esperadas;
    comLetras[4] = "1/12: -380 -1190.56";
    comLetras[5] = "1/13: -380 -1190.56";
    const struct Caso {
        bool itg, letras;
        const QStringList& linhas;
    } casos[] = {{false, false, esperadas}, {true, false, esperadas}, {false, true, comLetras}, {true, true, comLetras}};
    for (const Caso& c : casos) {
        dre(c.itg, c.letras);
        ClientDataSet& d = c.itg ? dados.cdsDREComparativo : dados.cdsDRE;
        EXPECT_EQ(anos(d), c.linhas) << c.itg << c.letras;
        EXPECT_EQ(d.filter(), "PRINT = True");
        for (d.first(); !d.eof(); d.next())
            EXPECT_TRUE(d.fieldByName("MVTO_DEBITO").isNull() && d.fieldByName("VALORPREVISAO").isNull());
    }
    // The statement's rows stand in cdsBalancete as December of the exercise.
    ClientDataSet& b = dados.cdsBalancete;
    EXPECT_EQ(b.recordCount(), 6);
    ASSERT_TRUE(b.locate("PCCODIGO", {10}));
    EXPECT_EQ(b.fieldByName("ANO").asString(), "2024");
    EXPECT_EQ(b.fieldByName("MES").asInteger(), 12);
}

TEST_F(ComparativosTest, ConsolidatedComparativesTestEachDecemberOverTheListedCompanies)
{
    dm->GravarConfigEmpresa("EMPRESAS_CONSOLIDACAO", "1, 3");
    comparativos.ckEmiteConsolidados = true;
    // Only company 3 closed 2024; company 1 closed 2023.
    partida(3, 10, 7, QDate(2024, 12, 31), "100", 0, "E");
    // The Decembers stay the rows written above.
    test::SaldosGravadosEmDia(dm->Database1);

    balanco(false);
    const QStringList contas = anos(dados.cdsBalanco);
    ASSERT_EQ(contas.size(), 7);
    for (const QString& l : contas)
        EXPECT_TRUE(l.startsWith("999/")) << l.toStdString();
    EXPECT_EQ(contas.at(2), "999/3: 110 170");
    EXPECT_EQ(contas.at(0), "999/1: 110 200.1234");

    dre(false);
    EXPECT_EQ(anos(dados.cdsDRE), QStringList({"999/9: -380 -100", "999/10: -500 -100", "999/11: 120 0",
                                               "999/8: -380 -100", "999/12: 0 0", "999/13: 0 0"}));
}

TEST_F(ComparativosTest, FailureShowsItsMessageAndEndsTheGeneration)
{
    // Two balances whose sum no amount holds.
    saldo(1, 4, 2023, "900000000000000");
    dm->Database1.execute("update ACBC21SC set SCSALDOATUAL = 900000000000000 where PCCODIGO = 3 and PACODIGO = 1 "
                          "and SCPERIODO = :p",
                          {{"p", QDateTime(QDate(2023, 12, 1), QTime(0, 0))}});
    driver.expectError("Erro: ");
    EXPECT_THROW(balanco(false), Abort);
    const QStringList marcas = traceOf("[TfmCTBRelatoriosNovos.GerarBalancoComparativo]");
    ASSERT_GE(marcas.size(), 3);
    EXPECT_TRUE(marcas.at(marcas.size() - 2).startsWith(" EXCEPTION --> ")) << marcas.join('|').toStdString();
    EXPECT_EQ(marcas.last(), "***FIM");
    ASSERT_FALSE(driver.seen().empty());
    const QString mensagem = driver.seen().back().shown.text;
    EXPECT_EQ(mensagem, "Erro: " + marcas.at(marcas.size() - 2).mid(QString(" EXCEPTION --> ").size()));

    // The income statement fails alike, on its own rows.
    saldo(1, 11, 2024, "900000000000000");
    dm->Database1.execute("update ACBC21SC set SCSALDOATUAL = 900000000000000 where PCCODIGO = 10 and PACODIGO = 1 "
                          "and SCPERIODO = :p",
                          {{"p", QDateTime(QDate(2024, 12, 1), QTime(0, 0))}});
    driver.expectError("Erro: ");
    EXPECT_THROW(dre(false), Abort);
    EXPECT_EQ(driver.seen().back().shown.text, mensagem);
}
