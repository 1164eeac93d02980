// The accumulated trial balance over the trial balance fixture: one block for the
// whole period, the first opening, the months' movements and the last closing,
// the movement choice's PRINT, consolidation and company lists.
#include "Abort.h"
#include "BalanceteFixture.h"
#include "uCTBRelatoriosNovosAcumulado.h"

namespace {

// Runs the accumulated generator for company 1 and turns the rows it leaves in cdsBalancete into
// strings, so that a test can compare a whole statement at once.
class AcumuladoTest : public BalanceteFixture {
protected:
    // `mes` is the first month and `meses` the number of months, which may run into the next year.
    // The movement and account choices are passed as fixed texts, so a test varies the movement
    // choice through `opcoes` instead.
    void acumular(int mes, int meses, const QString& exercicio = "2024", const QString& lista = {}, int nivel = 0)
    {
        GerarBalanceteAcumulativo(dados, opcoes, 1, mes, meses, lista, exercicio, {}, {}, "Reduzido",
                                  "Todos Lançamentos", "Todas as Contas", 0, 0, nivel, "Balancete Acumulativo");
    }
    // "company/code: previous side debits credits current side" of every row shown.
    QStringList linhas()
    {
        QStringList out;
        ClientDataSet& d = dados.cdsBalancete;
        for (d.first(); !d.eof(); d.next()) {
            // A blank side becomes "_", so each row keeps the same number of parts and a missing
            // side shows up in the comparison.
            auto lado = [&](const char* f) {
                const QString s = d.fieldByName(f).asString().trimmed();
                return s.isEmpty() ? QString("_") : s;
            };
            out << d.fieldByName("PACODIGO").asString() + "/" + d.fieldByName("PCCODIGO").asString() + ": " +
                       T(d.fieldByName("SLD_ANTERIOR").asCurrency()) + " " + lado("ID_SLD_ANTERIOR") + " " +
                       T(d.fieldByName("MVTO_DEBITO").asCurrency()) + " " +
                       T(d.fieldByName("MVTO_CREDITO").asCurrency()) + " " +
                       T(d.fieldByName("SLD_ATUAL").asCurrency()) + " " + lado("ID_SLD_ATUAL");
        }
        return out;
    }
    // Every row's value of one field, joined.
    QString todos(const char* campo)
    {
        QStringList out;
        ClientDataSet& d = dados.cdsBalancete;
        for (d.first(); !d.eof(); d.next())
            out << d.fieldByName(campo).asString();
        // Duplicates are dropped, so a field that is the same on every row comes back as one
        // value: "3" means that all rows say 3.
        out.removeDuplicates();
        return out.join(',');
    }
    bool imprime(qint64 conta)
    {
        // A missing account is reported but does not stop the test, and the value returned then
        // belongs to whatever row is current.
        EXPECT_TRUE(dados.cdsBalancete.locate("PCCODIGO", {conta})) << conta;
        return dados.cdsBalancete.fieldByName("PRINT").asBoolean();
    }
};

}  // namespace

// Each row must add up: for account 1 in the first case, 800 + 1990 - 700 = 2090, with credit
// balances negative. Parents carry the sum of their children once: its debits of 1990 are the 1490
// of account 3 plus the 500 of account 4.
TEST_F(AcumuladoTest, OneBlockFromTheFirstOpeningThroughTheMonthsToTheLastClosing)
{
    const struct Caso {
        int mes, meses;
        const char* exercicio;
        // The block takes its month from the last month and its year from the exercise asked for:
        // three months from November 2023 give MES 1 with ANO 2023.
        const char* mesBloco;
        QStringList linhas;
    } casos[] = {
        // January's opening, three months of movements, March's closing; parents rolled up once.
        {1, 3, "2024", "3",
         {"1/1: 800 D 1990 700 2090 D", "1/2: 800 D 1990 700 2090 D", "1/3: 800 D 1490 700 1590 D",
          "1/4: 0 _ 500 0 500 D", "1/5: -800 C 200 0 -600 C", "1/6: -800 C 200 0 -600 C", "1/7: -800 C 200 0 -600 C",
          "1/8: 0 _ 0 1490 -1490 C", "1/9: 0 _ 0 1490 -1490 C", "1/10: 0 _ 0 1190 -1190 C",
          "1/11: 0 _ 0 300 -300 C"}},
        // November, December and January of the next year, every account alike.
        {11, 3, "2023", "1",
         {"1/1: 0 _ 1800 0 1800 D", "1/2: 0 _ 1800 0 1800 D", "1/3: 0 _ 1800 0 1800 D", "1/4: 0 _ 0 0 0 _",
          "1/5: 0 _ 0 800 -800 C", "1/6: 0 _ 0 800 -800 C", "1/7: 0 _ 0 800 -800 C", "1/8: 0 _ 0 1000 -1000 C",
          "1/9: 0 _ 0 1000 -1000 C", "1/10: 0 _ 0 1000 -1000 C", "1/11: 0 _ 0 0 0 _"}},
    };
    for (const Caso& c : casos) {
        acumular(c.mes, c.meses, c.exercicio);
        EXPECT_EQ(linhas(), c.linhas) << c.mes;
        EXPECT_EQ(todos("MES"), c.mesBloco) << c.mes;
        EXPECT_EQ(todos("ANO"), c.exercicio) << c.mes;
        EXPECT_EQ(todos("PRINT"), "True") << c.mes;
    }
    ClientDataSet& d = dados.cdsBalancete;
    ASSERT_TRUE(d.locate("PCCODIGO", {7}));
    EXPECT_EQ(d.fieldByName("CONTA_SUPERIOR").asInteger(), 6);
    EXPECT_EQ(d.fieldByName("PCDESCRICAO").asString(), "FORNECEDOR X");
    const QStringList marcas = traceOf("[TfmCTBRelatoriosNovos.GerarBalanceteAcumulativo]");
    EXPECT_EQ(marcas.front(), "***INICIO");
    EXPECT_EQ(marcas.back(), "***FIM");

    // The selection narrows the finished rows.
    acumular(1, 3, "2024", {}, 2);
    // Level 2 leaves the two upper levels of the chart, six of the eleven accounts, with the same
    // figures as in the full statement.
    EXPECT_EQ(linhas(), QStringList({"1/1: 800 D 1990 700 2090 D", "1/2: 800 D 1990 700 2090 D",
                                     "1/5: -800 C 200 0 -600 C", "1/6: -800 C 200 0 -600 C",
                                     "1/8: 0 _ 0 1490 -1490 C", "1/9: 0 _ 0 1490 -1490 C"}));
}

// Opening, movements and closing are taken from the stored months separately, so a missing month
// empties its own part and nothing is recomputed from the others. That is why the rows expected
// here do not add up.
TEST_F(AcumuladoTest, AMissingFirstOrLastMonthCountsAsZeroWithABlankSide)
{
    // CAIXA loses its February row, FORNECEDOR X its March row.
    for (const auto& [conta, mes] : {std::pair{3, 2}, std::pair{7, 3}})
        dm->Database1.execute("delete from ACBC21SC where PACODIGO = 1 and PCCODIGO = :c and SCPERIODO = :p",
                              {{"c", conta}, {"p", QDateTime(QDate(2024, mes, 1), QTime(0, 0))}});
    // In the first case only March supplies movements, 190 and 200, and the closing is still
    // March's 1590 although the opening is 0. In the second the opening of -800 stays, while the
    // 200 debit goes with the deleted March row and the closing becomes 0.
    const struct Caso {
        int mes, meses;
        const char* linha;
    } casos[] = {
        {2, 2, "1/3: 0 _ 190 200 1590 D"},  // no opening: February is missing
        {1, 3, "1/7: -800 C 0 0 0 _"},      // no closing: March is missing
    };
    for (const Caso& c : casos) {
        acumular(c.mes, c.meses);
        EXPECT_TRUE(linhas().contains(c.linha)) << linhas().join('\n').toStdString();
    }
}

// The extra 300 is a debit on SERVIÇOS: its row goes from 0, 300, -300 to 300, 300, 0. An account
// with movements but a zero closing therefore counts as one without movement.
TEST_F(AcumuladoTest, TheMovementChoiceMarksPrintFromTheClosingBalanceAlone)
{
    // SERVIÇOS moves in February and March and closes March at zero.
    partida(1, 11, 3, QDate(2024, 3, 25), "300");
    reconstruir(1);
    const struct Caso {
        const char* escolha;
        bool servicos, caixa;
    } casos[] = {
        {"Com Movimento", false, true},
        {"Sem Movimento", true, false},
        {"Todos Lançamentos", true, true},
    };
    for (const Caso& c : casos) {
        // Only this option changes between the cases, since acumular() passes the same movement
        // text each time.
        opcoes.cbLancamentos = c.escolha;
        acumular(1, 3);
        // The row is present under all three choices; the choice changes PRINT and removes nothing
        // from the dataset.
        EXPECT_TRUE(linhas().contains("1/11: 0 _ 300 300 0 _")) << c.escolha;
        EXPECT_EQ(imprime(11), c.servicos) << c.escolha;
        EXPECT_EQ(imprime(3), c.caixa) << c.escolha;
    }
}

// Company 3 adds 100 to each side. Consolidated under code 999, CAIXA's debits are 1490 + 100 =
// 1590 and its closing is 1590 + 100 = 1690.
TEST_F(AcumuladoTest, ConsolidationSumsTheCompaniesAndAListKeepsEachCompanysRows)
{
    dm->GravarConfigEmpresa("EMPRESAS_CONSOLIDACAO", "1, 3");
    opcoes.ckEmiteConsolidados = true;
    acumular(1, 3);
    EXPECT_EQ(todos("PACODIGO"), "999");
    EXPECT_TRUE(linhas().contains("999/3: 800 D 1590 700 1690 D")) << linhas().join('\n').toStdString();
    EXPECT_TRUE(linhas().contains("999/9: 0 _ 0 1590 -1590 C"));

    // Consolidation is switched off before the list is used, so the rows come back under their own
    // company codes.
    opcoes.ckEmiteConsolidados = false;
    dm->GravarConfigEmpresa("RELATORIOS_LISTA_EMPRESAS", "S");
    acumular(1, 3, "2024", "1, 3");
    const QStringList l = linhas();
    // Eleven accounts for each of the two companies.
    ASSERT_EQ(l.size(), 22);
    for (const char* e : {"1/3: 800 D 1490 700 1590 D", "3/3: 0 _ 100 0 100 D", "3/1: 0 _ 100 0 100 D",
                          "3/10: 0 _ 0 100 -100 C", "3/8: 0 _ 0 100 -100 C"})
        EXPECT_TRUE(l.contains(e)) << e;
}

TEST_F(AcumuladoTest, ExerciseThatIsNoWholeNumberIsRefused)
{
    // The warning is announced before the call that raises it. The refusal must also come before
    // any row is written, which the record count checks.
    driver.expectWarning("Erro: Exercício informado inválido!");
    EXPECT_THROW(acumular(1, 3, "20x4"), Abort);
    EXPECT_EQ(dados.cdsBalancete.recordCount(), 0);
}
