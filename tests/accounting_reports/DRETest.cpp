// The income statements of GerarBalancete: "DRE Gerencial" of a month, "DRE
// Acumulativo" of a period, both rebuilt from the closing entries of a closed
// year; the income-statement rows with their print choices; the lettered totals.
#include "DREFixture.h"
#include "uCTBRelatoriosNovosDRE.h"

namespace {

class DRETest : public DREFixture {
protected:
    // The rows of cdsBalancete, whatever its filter.
    QStringList resultado()
    {
        dados.cdsBalancete.setFiltered(false);
        return linhas(dados.cdsBalancete);
    }
    void gerarComLetras(const QString& tipo, int mes, int meses, const QString& exercicio)
    {
        GerarBalancete(dados, opcoes, 1, mes, meses, {}, exercicio, tipo, 0, 0, 0, {}, {}, "Reduzido",
                       "Todos Lançamentos", "Todas as Contas", true);
    }
};

}  // namespace

TEST_F(DRETest, GerencialShowsTheMonthsMovementOrItsClosingUndone)
{
    const struct Caso {
        int mes;
        const char* exercicio;
        QStringList linhas;
    } casos[] = {
        // 31/12/2023 carries closing entries: debits and credits swapped, the current
        // value credits minus debits; the stored month would show 0.
        {12, "2023",
         {"1/8: 0 120 500 -380", "1/9: 0 120 500 -380", "1/10: 0 0 500 -500", "1/11: 0 120 0 120",
          "1/12: 0 0 0 0", "1/13: 0 0 0 0"}},
        // An open month: its movements, no opening balance although February opens at -1000.
        {2, "2024",
         {"1/8: 0 0 300 -300", "1/9: 0 0 300 -300", "1/10: 0 0 0 0", "1/11: 0 0 300 -300", "1/12: 0 0 0 0",
          "1/13: 0 0 0 0"}},
    };
    for (const Caso& c : casos) {
        gerar("DRE Gerencial", c.mes, 1, c.exercicio);
        EXPECT_EQ(resultado(), c.linhas) << c.mes;
        EXPECT_EQ(dados.cdsBalancete.recordCount(), 6) << "result accounts only";
        EXPECT_EQ(campo(c.mes, "ANO"), c.exercicio);
        // cdsDRE holds the same rows, by classification, printed.
        EXPECT_EQ(linhas(dados.cdsDRE), c.linhas) << c.mes;
        EXPECT_EQ(dados.cdsDRE.filter(), "PRINT = True");
        EXPECT_TRUE(dados.cdsDRE.filtered());
    }
    // The side of debits minus credits stands in ID_SLD_ANTERIOR.
    ASSERT_TRUE(dados.cdsDRE.locate("PCCODIGO", {11}));
    EXPECT_EQ(dados.cdsDRE.fieldByName("ID_SLD_ANTERIOR").asString(), "C");
    EXPECT_TRUE(traceOf("[TfmCTBRelatoriosNovos.GerarBalancete]").contains("sOpcao <> \"DRE Acumulativo\""));
}

TEST_F(DRETest, CostCentreDetailFollowsEachResultAccountOfTheMonth)
{
    opcoes.ckDetalharCentroCusto = true;
    gerar("DRE Gerencial", 3, 1);
    const QStringList marco = bloco(3);
    const auto vendas = marco.indexOf("1/10: 0 0 190 -190");
    ASSERT_GE(vendas, 0) << marco.join('\n').toStdString();
    EXPECT_EQ(marco.mid(vendas + 1, 2),
              QStringList({"   9001 - LOJA CENTRO: 0 0 150 150", "Não Especificado: 0 0 40 40"}));
    // Detail lines never reach the income statement.
    EXPECT_EQ(linhas(dados.cdsDRE).filter("LOJA").size(), 0);
}

TEST_F(DRETest, AcumulativoIsOneBlockOfThePeriodsLatestMonthOrOfItsClosing)
{
    const QStringList marco = {"1/8: -1300 0 190 -1490", "1/9: -1300 0 190 -1490", "1/10: -1000 0 190 -1190",
                               "1/11: -300 0 0 -300",    "1/12: 0 0 0 0",          "1/13: 0 0 0 0"};
    // The closed year's figures, whatever month the period starts in.
    const QStringList encerrado = {"1/8: 0 120 500 -380", "1/9: 0 120 500 -380", "1/10: 0 0 500 -500",
                                   "1/11: 0 120 0 120",   "1/12: 0 0 0 0",       "1/13: 0 0 0 0"};
    const struct Caso {
        int mes, meses;
        const char* exercicio;
        int bloco;
        const char *ano, *periodo;
        QStringList linhas;
    } casos[] = {
        {1, 3, "2024", 4, "2024", "01/01/2024 Até 31/03/2024", marco},
        {10, 3, "2023", 13, "2023", "01/10/2023 Até 31/12/2023", encerrado},
        {1, 12, "2023", 13, "2023", "01/01/2023 Até 31/12/2023", encerrado},
        {12, 1, "2023", 13, "2023", "01/12/2023 Até 31/12/2023", encerrado},
    };
    for (const Caso& c : casos) {
        gerar("DRE Acumulativo", c.mes, c.meses, c.exercicio);
        const std::string nome = c.periodo;
        EXPECT_EQ(resultado(), c.linhas) << nome;
        EXPECT_EQ(dados.cdsBalancete.recordCount(), 6) << nome;
        EXPECT_EQ(campo(c.bloco, "Periodo"), c.periodo);
        EXPECT_EQ(campo(c.bloco, "ANO"), c.ano);
        EXPECT_EQ(dados.sPeriodoIMPRESSAO_DRE_ACUMULATIVO,
                  "Período: " + QString(c.periodo).replace(" Até ", " a ")) << nome;
        EXPECT_EQ(linhas(dados.cdsDRE), c.linhas) << nome;
    }
    // Another search clears the printed period.
    gerar("Balancete", 1, 1);
    EXPECT_TRUE(dados.sPeriodoIMPRESSAO_DRE_ACUMULATIVO.isEmpty());
}

TEST_F(DRETest, PrintChoicesAndIncomeStatementOrderingNarrowTheRows)
{
    dm->Database1.execute("update ACBC15PC set PCORDENACAODRE = '' where PCCODIGO = 11");
    const struct Caso {
        const char *tipoConta, *lancamentos;
        bool somenteOrdemDRE;
        QStringList codigos;
    } casos[] = {
        {"Todas as Contas", "Todos Lançamentos", false, {"8", "9", "10", "11", "12", "13"}},
        {"Contas Analíticas", "Todos Lançamentos", false, {"10", "11", "13"}},
        {"Contas Sintéticas", "Todos Lançamentos", false, {"8", "9", "12"}},
        {"Todas as Contas", "Com Movimento", false, {"8", "9", "11"}},
        {"Contas Analíticas", "Sem Movimento", false, {"10", "13"}},
        // By income-statement ordering, and 3102 without one hidden.
        {"Todas as Contas", "Todos Lançamentos", true, {"9", "10", "8", "12", "13"}},
    };
    for (const Caso& c : casos) {
        opcoes.cbTipoConta = c.tipoConta;
        opcoes.cbLancamentos = c.lancamentos;
        opcoes.ckComOrdeDRE = c.somenteOrdemDRE;
        gerar("DRE Gerencial", 2, 1);
        QStringList codigos;
        for (const QString& l : linhas(dados.cdsDRE))
            codigos << l.section('/', 1).section(':', 0, 0);
        EXPECT_EQ(codigos, c.codigos) << c.tipoConta << " " << c.lancamentos << " " << c.somenteOrdemDRE;
    }
    EXPECT_EQ(dados.cdsDRE.filter(), "PRINT = True and PCORDENACAODRE <> ''");
    EXPECT_EQ(dados.cdsDRE.indexFieldNames(), "PCORDENACAODRE");
}

TEST_F(DRETest, LettersComposeTotalsFromTheLetteredAccounts)
{
    const struct Caso {
        const char* tipo;
        int mes, meses;
        QStringList linhas;
    } casos[] = {
        // "A B" sums 3101 and 3102 into 39 (letter X); 3901 takes X, composed above
        // it; 3101 (no letters) and 3102 ("- - - ...") keep their own figures.
        {"DRE Acumulativo", 1, 3,
         {"1/8: -1300 0 190 -1490", "1/9: -1300 0 190 -1490", "1/10: -1000 0 190 -1190", "1/11: -300 0 0 -300",
          "1/12: -1300 0 190 -1490", "1/13: -1300 0 190 -1490"}},
        // The month's rule writes the current value and the debits only.
        {"DRE Gerencial", 1, 1,
         {"1/8: 0 0 1000 -1000", "1/9: 0 0 1000 -1000", "1/10: 0 0 1000 -1000", "1/11: 0 0 0 0",
          "1/12: 0 0 0 -1000", "1/13: 0 0 0 -1000"}},
    };
    for (const Caso& c : casos) {
        gerarComLetras(c.tipo, c.mes, c.meses, "2024");
        EXPECT_EQ(linhas(dados.cdsDRE), c.linhas) << c.tipo;
    }
    ASSERT_TRUE(dados.cdsDRE.locate("PCCODIGO", {12}));
    EXPECT_EQ(dados.cdsDRE.fieldByName("ID_SLD_ATUAL").asString(), "C");
}

TEST_F(DRETest, ForecastTotalsSumEveryMonthPresent)
{
    dm->Database1.execute("update ACBC15PC set PCDISPONIVELDFC = 'S', PCLETRA = 'A' where PCCODIGO = 13");
    gerarComLetras("Previsão", 1, 2, "2024");
    // 3101 in January and February; the total of A adds both months, in each.
    EXPECT_EQ(linhas(dados.cdsDRE), QStringList({"1/10: 0 0 1000 -1000", "1/10: -1000 0 0 -1000",
                                                 "1/13: -1000 0 1000 -2000", "1/13: -1000 0 1000 -2000"}));
}

TEST_F(DRETest, CompanyListRebuildsOnlyTheCompaniesThatClosed)
{
    // Company 3 sells in December 2023 and does not close it.
    partida(3, 3, 10, QDate(2023, 12, 15), "70");
    reconstruir(3);
    dm->GravarConfigEmpresa("RELATORIOS_LISTA_EMPRESAS", "S");
    gerar("DRE Gerencial", 12, 1, "2023", "1, 3");
    const QStringList l = linhas(dados.cdsDRE);
    EXPECT_TRUE(l.contains("1/10: 0 0 500 -500")) << l.join('\n').toStdString();
    EXPECT_TRUE(l.contains("3/10: 0 0 70 -70")) << l.join('\n').toStdString();
    EXPECT_TRUE(l.contains("3/8: 0 0 70 -70")) << l.join('\n').toStdString();
}
