// The debit/credit check a trial balance runs first, over the trial balance
// fixture's balanced entries and April entries each case adds.
#include "BalanceteFixture.h"
#include "uCTBRelatoriosNovosDiferencas.h"

namespace {

class DiferencasTest : public BalanceteFixture {
protected:
    // One leg: an account (null or 0 for none), a debit or a credit.
    void perna(int empresa, const Value& conta, const char* debito, const char* credito, const QDate& data)
    {
        const int seq = int(scalar("select coalesce(max(LCSEQUENCIA), 0) + 1 from ACBM19LC").asInt());
        dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, "
                              "LCDATALANCAMENTO, PACODIGO) values (:s, :c, :d, :k, :dt, :e)",
                              {{"s", seq}, {"c", conta}, {"d", R(debito)}, {"k", R(credito)}, {"dt", data},
                               {"e", empresa}});
    }
    DiferencaDebCred abril(int indice = 0, bool comDiferenca = false)
    {
        return VerificaDiferencasDebCred(QDate(2024, 4, 1), QDate(2024, 4, 30), indice, comDiferenca);
    }
    // The long text shown, its line breaks as the routine wrote them.
    QString mensagem() const
    {
        return QString(driver.seen().back().shown.text).replace('\n', '\r');
    }
};

}  // namespace

TEST_F(DiferencasTest, BalancedEntriesShowNothingAndLetTheReportGoOn)
{
    // The fixture's quarter balances; a difference below a cent counts as none.
    perna(1, 3, "0.004", "0", QDate(2024, 3, 31));
    const DiferencaDebCred r = VerificaDiferencasDebCred(QDate(2024, 1, 1), QDate(2024, 3, 31), 0, false);
    EXPECT_FALSE(r.parar);
    EXPECT_TRUE(r.rotulo.isEmpty());
    EXPECT_TRUE(driver.seen().empty());
}

TEST_F(DiferencasTest, ADifferenceIsShownAndStopsTheTrialBalanceUnlessAllowed)
{
    perna(1, 3, "1234567.5", "0", QDate(2024, 4, 2));
    perna(1, 10, "0", "1234557.5", QDate(2024, 4, 30));
    // Left out: entries without an account, another company's, another month's.
    perna(1, Value(), "50", "0", QDate(2024, 4, 3));
    perna(1, 0, "30", "0", QDate(2024, 4, 3));
    perna(3, 3, "1000", "0", QDate(2024, 4, 3));
    perna(1, 3, "70", "0", QDate(2024, 5, 1));
    const QString rotulo =
        "Total dos Débitos: 1.234.567,50 - Total dos Créditos: 1.234.557,50 - Diferença 10,00";
    const QString totais = "Total dos Débitos: 1.234.567,50\rTotal dos Créditos: 1.234.557,50\rDiferença 10,00";
    const QString fim = "\r \rO Balancete não será gerado.";
    const struct Caso {
        int indice;
        bool comDiferenca, parar;
        QString mensagem;
    } casos[] = {
        {0, false, true, totais + fim},
        {1, false, true, totais + fim},
        {0, true, false, totais},
        {1, true, false, totais},
        {5, false, true, totais},
    };
    for (const Caso& c : casos) {
        driver.expectLongText("Diferença 10,00");
        const DiferencaDebCred r = abril(c.indice, c.comDiferenca);
        EXPECT_EQ(r.parar, c.parar) << c.indice << c.comDiferenca;
        EXPECT_EQ(r.rotulo, rotulo);
        EXPECT_EQ(mensagem(), c.mensagem) << c.indice << c.comDiferenca;
        EXPECT_EQ(driver.seen().back().shown.title, "Diferença:");
        EXPECT_EQ(driver.seen().back().shown.buttons, QStringList{"Confirmação"});
    }
}

TEST_F(DiferencasTest, CreditsAboveDebitsGiveANegativeDifference)
{
    perna(1, 3, "90", "0", QDate(2024, 4, 2));
    perna(1, 10, "0", "100", QDate(2024, 4, 2));
    driver.expectLongText("");
    const DiferencaDebCred r = abril();
    EXPECT_TRUE(r.parar);
    EXPECT_EQ(r.rotulo, "Total dos Débitos: 90,00 - Total dos Créditos: 100,00 - Diferença -10,00");
}

TEST_F(DiferencasTest, AConsolidatedOrListedStatementChecksTheActiveCompanyAlone)
{
    // Company 3 does not balance; the active company 1 does.
    perna(3, 3, "100", "0", QDate(2024, 4, 2));
    dm->GravarConfigEmpresa("EMPRESAS_CONSOLIDACAO", "1, 3");
    dm->GravarConfigEmpresa("RELATORIOS_LISTA_EMPRESAS", "S");
    EXPECT_FALSE(abril().parar);
    EXPECT_TRUE(driver.seen().empty());
    dm->AtivarEmpresa(3);
    driver.expectLongText("Diferença 100,00");
    EXPECT_TRUE(abril().parar);
}
