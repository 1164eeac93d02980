// The listings over the statements' fixture: the general ledger with its opening
// and running balances, groupings and the line of an account without entries;
// the journal; the movement by cost centre and account; the chart of accounts;
// consolidation and company lists.
#include "ListagensFixture.h"

#include <map>

using namespace ctb;
using namespace ctb::db;
using namespace ctb::reports;

using ListagensTest = ListagensFixture;

// ---------------------------------------------------------------- ledger

TEST_F(ListagensTest, LedgerFromThe15thOpensWithTheMonthsStoredOpeningAndItsFirstDays)
{
    // This pair falls before the start date, so it must show in the opening, 1600 - 200 + 70 =
    // 1470, and not as a line.
    par(1, 3, 4, QDate(2024, 3, 14), "70");
    par(1, 4, 3, QDate(2024, 3, 15), "25.55", {"NF1", 5, 9001, "PAGTO BANCO"});
    // The third decimal stays in the debit column, but the balance after it reads 1644.45: 1634.45
    // + 10.009 is 1644.459, and the thousandths are dropped, not rounded up.
    par(1, 3, 4, QDate(2024, 3, 22), "10.009");
    razao(3, QDate(2024, 3, 15), QDate(2024, 3, 31));
    // March opens with 1600; the 5th (-200) and the 14th (+70) come before the start.
    // The fixture's own entries carry no contra-account and no lot.
    EXPECT_EQ(linhasRazao(), QStringList({"3 4(BANCO) 15/03 NF1 5 9001 PAGTO BANCO: 0 25.55 1470 1444.45",
                                          "3 () 20/03   9001 : 150 0 1444.45 1594.45",
                                          "3 () 21/03    : 40 0 1594.45 1634.45",
                                          "3 4(BANCO) 22/03  0  : 10.009 0 1634.45 1644.45"}));
    ClientDataSet& d = dados.cdsRazao;
    // Building the lines left the cursor past the last row, so the field checks need it moved
    // back.
    d.first();
    EXPECT_EQ(d.fieldByName("PCDESCRICAO").asString(), "CAIXA");
    EXPECT_EQ(d.fieldByName("PCORDENACAO").asString(), "1101");
    EXPECT_EQ(d.fieldByName("PCTIPO").asString(), "A");
    // The classification is held as bare digits, "1101"; the punctuation comes from the company's
    // mask, which the field receives trimmed and with the ";0;_" suffix.
    EXPECT_EQ(d.fieldByName("PCORDENACAO").editMask(), dm->sMascaraConta.trimmed() + ";0;_");
}

TEST_F(ListagensTest, AnAccountWithABalanceAndNoEntriesKeepsItsLineWhateverTheStartDay)
{
    // APLICAÇÕES takes 60 on the 5th and gives it back on the 25th: March closes at 0.
    contaNova(14, "1103", "A", "3", "APLICAÇÕES");
    // Both legs of the round trip lie in March, so the month's own opening and closing of account
    // 14 are 0 and only the start day decides whether it has a balance to show.
    par(1, 14, 3, QDate(2024, 3, 5), "60");
    par(1, 3, 14, QDate(2024, 3, 25), "60");
    reconstruir(1);
    // The leading blank stands for the empty document; it is followed by lot 0 and cost centre 0.
    // Each case puts its own start date in front.
    const QString banco = " 0 0 " + SemLancamentos + ": 0 0 500 500";  // BANCO: 500 since February
    // The range decides what account 14 shows. From the 1st it opens at 0 and both entries print;
    // from the 15th the 60 of the 5th has moved into the opening and just the return prints, 60 -
    // 60 = 0. With movement "C" BANCO's line goes, since it has a balance but no entry.
    const struct Caso {
        const char* nome;
        const char* movimento;
        QDate ini, fim;
        QStringList linhas;
    } casos[] = {
        {"dia 1", "", QDate(2024, 3, 1), QDate(2024, 3, 31),
         {"4 0() 01/03 " + banco, "14 3(CAIXA) 05/03  0  : 60 0 0 60", "14 3(CAIXA) 25/03  0  : 0 60 60 0"}},
        {"dia 2", "", QDate(2024, 3, 2), QDate(2024, 3, 31),
         {"4 0() 02/03 " + banco, "14 3(CAIXA) 05/03  0  : 60 0 0 60", "14 3(CAIXA) 25/03  0  : 0 60 60 0"}},
        {"dia 15", "", QDate(2024, 3, 15), QDate(2024, 3, 31),
         {"4 0() 15/03 " + banco, "14 3(CAIXA) 25/03  0  : 0 60 60 0"}},
        // Between the two entries: a balance at the start, a month that closes at 0.
        {"10 a 20", "", QDate(2024, 3, 10), QDate(2024, 3, 20),
         {"4 0() 10/03 " + banco, "14 0() 10/03  0 0 " + SemLancamentos + ": 0 0 60 60"}},
        // After them: no balance and no entry.
        {"26 a 31", "", QDate(2024, 3, 26), QDate(2024, 3, 31), {"4 0() 26/03 " + banco}},
        {"com movimento", "C", QDate(2024, 3, 15), QDate(2024, 3, 31), {"14 3(CAIXA) 25/03  0  : 0 60 60 0"}},
    };
    for (const Caso& c : casos) {
        QStringList linhas;
        // Each account is listed by a run of its own, because a run refills cdsRazao; the lines
        // are joined in the order 4, 14 that the expected lists follow.
        for (int conta : {4, 14}) {
            razao(conta, c.ini, c.fim, c.movimento);
            linhas << linhasRazao();
        }
        EXPECT_EQ(linhas, c.linhas) << c.nome;
    }
}

TEST_F(ListagensTest, CompanyListLedgerCarriesEachRowsCompanyAndKeepsEachCompanysAccountsTogether)
{
    // "company/code dd/mm: previous current".
    const auto linhas = [this] {
        // linhasRazao leaves the company out, so this test reads the rows with its own format.
        QStringList out;
        ClientDataSet& d = dados.cdsRazao;
        for (d.first(); !d.eof(); d.next())
            out << d.fieldByName("PACODIGO").asString() + "/" + d.fieldByName("PCCODIGO").asString() + " " +
                       d.fieldByName("DATA").asDate().toString("dd/MM") + ": " +
                       T(d.fieldByName("SLD_ANTERIOR").asCurrency()) + " " +
                       T(d.fieldByName("SLD_ATUAL").asCurrency());
        return out;
    };
    // Run for one company first: the company column exists but is hidden. The balances run 1600 -
    // 200 = 1400, + 150 = 1550, + 40 = 1590.
    razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}, 4);
    EXPECT_FALSE(dados.cdsRazao.fieldByName("PACODIGO").visible()) << "one company";
    EXPECT_EQ(linhas(), QStringList({"1/3 05/03: 1600 1400", "1/3 20/03: 1400 1550", "1/3 21/03: 1550 1590",
                                     "1/4 01/03: 500 500"}));

    // Company 3's CAIXA carries January's 100 into March without an entry.
    dm->GravarConfigEmpresa("RELATORIOS_LISTA_EMPRESAS", "S");
    // The list names 3 before 1, yet the expected rows put company 1 first: the blocks follow the
    // company code, not the order typed. Company 3's account 4 has no line, having neither entry
    // nor balance.
    razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31), {}, "3, 1", 4);
    EXPECT_TRUE(dados.cdsRazao.fieldByName("PACODIGO").visible());
    EXPECT_EQ(dados.cdsRazao.fieldByName("PACODIGO").displayLabel(), "Empresa");
    EXPECT_EQ(linhas(), QStringList({"1/3 05/03: 1600 1400", "1/3 20/03: 1400 1550", "1/3 21/03: 1550 1590",
                                     "1/4 01/03: 500 500", "3/3 01/03: 100 100"}));
}

TEST_F(ListagensTest, AccountWithoutEntriesShowsOnceOnlyWhenAStoredMonthClosesOtherThanZero)
{
    // The line of an account without entries depends on two things: the movement filter, where "C"
    // removes it while "S" and blank keep it, and a stored closing other than zero. BANCO in March
    // passes the second test with 500, BANCO in January fails it with 0.
    const struct Caso {
        const char* nome;
        const char* movimento;
        QDate ini, fim;
        QStringList linhas;
    } casos[] = {
        // BANCO: March's stored row closes at 500, no entry in March.
        {"todos", "", QDate(2024, 3, 1), QDate(2024, 3, 31),
         {"4 0() 01/03  0 0 " + SemLancamentos + ": 0 0 500 500"}},
        {"sem movimento", "S", QDate(2024, 3, 1), QDate(2024, 3, 31),
         {"4 0() 01/03  0 0 " + SemLancamentos + ": 0 0 500 500"}},
        {"com movimento", "C", QDate(2024, 3, 1), QDate(2024, 3, 31), {}},
        // January's stored row of BANCO is all zeros.
        {"saldos zerados", "", QDate(2024, 1, 1), QDate(2024, 1, 31), {}},
    };
    for (const Caso& c : casos) {
        razao(4, c.ini, c.fim, c.movimento);
        EXPECT_EQ(linhasRazao(), c.linhas) << c.nome;
    }
    // "C" over every account: only accounts that moved in March.
    razao(1, QDate(2024, 3, 1), QDate(2024, 3, 31), "C", {}, 11);
    // The first word of a line is the account code and a code repeats once per entry, so the list
    // checks the number of entries too: three for account 3, one for 7, two for 10. Accounts 4 and
    // 11 had no movement in March and are absent.
    QStringList contas;
    for (const QString& l : linhasRazao())
        contas << l.section(' ', 0, 0);
    EXPECT_EQ(contas, QStringList({"3", "3", "3", "7", "10", "10"}));
}

TEST_F(ListagensTest, LedgerGroupsSumEntriesOfADayAccountAndContraAccount)
{
    // Four debits of one day on account 3, chosen so that the keys disagree: document A occurs
    // with contra-accounts 4 and 11, and contra-account 4 occurs with documents A and B.
    par(1, 3, 4, QDate(2024, 3, 25), "10", {"A", 1, 9001, "UM"});
    par(1, 3, 4, QDate(2024, 3, 25), "5", {"A", 2, 0, "DOIS"});
    par(1, 3, 4, QDate(2024, 3, 25), "2", {"B", 3, 0, "TRES"});
    par(1, 3, 11, QDate(2024, 3, 25), "7", {"A", 4, 0, "QUATRO"});
    // The contra-account stays part of the key in both groupings. By day and account, 10 + 5 + 2 =
    // 17 falls on contra-account 4 and 7 on 11; adding the document splits the 17 into 15 for A
    // and 2 for B. A grouped row has no lot, cost centre or history of its own and shows 0, 0 and
    // blank.
    const struct Caso {
        Agrupamento agrupamento;
        QStringList linhas;
    } casos[] = {
        // Opening: 1600 - 200 + 150 + 40 of March before the 25th.
        {Agrupamento::DataConta,
         {"3 4(BANCO) 25/03  0 0 : 17 0 1590 1607", "3 11(SERVIÇOS) 25/03  0 0 : 7 0 1607 1614"}},
        {Agrupamento::DataContaDocumento,
         {"3 4(BANCO) 25/03 A 0 0 : 15 0 1590 1605", "3 4(BANCO) 25/03 B 0 0 : 2 0 1605 1607",
          "3 11(SERVIÇOS) 25/03 A 0 0 : 7 0 1607 1614"}},
        {Agrupamento::NaoAgrupar,
         {"3 4(BANCO) 25/03 A 1 9001 UM: 10 0 1590 1600", "3 4(BANCO) 25/03 A 2  DOIS: 5 0 1600 1605",
          "3 4(BANCO) 25/03 B 3  TRES: 2 0 1605 1607", "3 11(SERVIÇOS) 25/03 A 4  QUATRO: 7 0 1607 1614"}},
    };
    for (const Caso& c : casos) {
        // The option outlives the run, so it is set anew for each case.
        opcoes.razao = c.agrupamento;
        razao(3, QDate(2024, 3, 25), QDate(2024, 3, 25));
        EXPECT_EQ(linhasRazao(), c.linhas) << int(c.agrupamento);
    }
}

TEST_F(ListagensTest, ConsolidatedLedgerReadsTheListedCompanies)
{
    // The setting only names the companies; the ledger keeps to company 1 until
    // ckEmiteConsolidados is switched on below.
    dm->GravarConfigEmpresa("EMPRESAS_CONSOLIDACAO", "1, 3");
    // Company 3 alone holds a balance on BANCO in January.
    dm->Database1.execute("update ACBC21SC set SCSALDOANTERIOR = 5, SCSALDOATUAL = 5 where PCCODIGO = 4 "
                          "and PACODIGO = 3 and SCPERIODO = '2024-01-01'");
    // Guards the case: company 1 has a stored row for the month and it closes at 0, so the 5 found
    // later can come from company 3 alone.
    ASSERT_EQ(scalar("select count(*) from ACBC21SC where PCCODIGO = 4 and PACODIGO = 1 and SCPERIODO = "
                     "'2024-01-01' and SCSALDOATUAL = 0").asInt(), 1);
    // With company 1 by itself the balance is 0 and there is no entry, so no line at all is
    // expected.
    razao(4, QDate(2024, 1, 1), QDate(2024, 1, 31));
    EXPECT_EQ(linhasRazao(), QStringList()) << "company 1 alone";

    opcoes.ckEmiteConsolidados = true;
    // One running balance crosses both companies: 800 + 1000 = 1800, then company 3's 100 makes
    // 1900.
    razao(3, QDate(2024, 1, 1), QDate(2024, 1, 31), {}, {}, 4);
    EXPECT_EQ(linhasRazao(), QStringList({"3 () 10/01    : 1000 0 800 1800", "3 () 10/01    : 100 0 1800 1900",
                                          "4 0() 01/01  0 0 " + SemLancamentos + ": 0 0 5 5"}));
    // Grouped, the two companies' entries of a day on one contra-account are one row.
    opcoes.razao = Agrupamento::DataConta;
    razao(3, QDate(2024, 1, 1), QDate(2024, 1, 31));
    EXPECT_EQ(linhasRazao(), QStringList({"3 () 10/01  0 0 : 1100 0 800 1900"}));
    opcoes.razao = Agrupamento::NaoAgrupar;
    // From the 11th: both companies' first ten days join the stored opening.
    razao(10, QDate(2024, 1, 11), QDate(2024, 1, 31));
    // The two credits of the 10th, 1000 and 100, precede the start and make the opening -1100.
    // With no later entry the account still gets its line.
    EXPECT_EQ(linhasRazao(), QStringList({"10 0() 11/01  0 0 " + SemLancamentos + ": 0 0 -1100 -1100"}));
    // An entry of company 3 alone is enough to replace the line without entries by a real one:
    // -1100 - 1 = -1101.
    par(3, 11, 10, QDate(2024, 1, 20), "1");
    razao(10, QDate(2024, 1, 11), QDate(2024, 1, 31));
    EXPECT_EQ(linhasRazao(), QStringList({"10 11(SERVIÇOS) 20/01  0  : 0 1 -1100 -1101"}));
}

TEST_F(ListagensTest, CompanyListGivesEachBlockItsOwnCompanysEntries)
{
    dm->GravarConfigEmpresa("RELATORIOS_LISTA_EMPRESAS", "S");
    // Here the companies are listed, not consolidated, so the balance starts again with the second
    // block: company 3 goes from 0 to 100, where the consolidated run went from 1800 to 1900.
    razao(3, QDate(2024, 1, 1), QDate(2024, 1, 31), {}, "1, 3");
    EXPECT_EQ(linhasRazao(), QStringList({"3 () 10/01    : 1000 0 800 1800", "3 () 10/01    : 100 0 0 100"}));

    // The separator must be a comma. The expected warning is announced before the call, because it
    // is raised during it and the call then leaves by Abort.
    driver.expectWarning("Aviso: operação abortada.");
    EXPECT_THROW(razao(3, QDate(2024, 1, 1), QDate(2024, 1, 31), {}, "1; 3"), Abort);
}

TEST_F(ListagensTest, ClassificationBoundsAreBoundAsData)
{
    // The odd bounds are judged as plain text. "1' or '1'='1" sorts before "1101", so as a lower
    // bound it lets accounts 3 and 4 in; "1102' or 1=1 --" sorts just after "1102" and still ends
    // the range at account 4. Had either run as SQL, accounts 7, 10 and 11 would appear.
    const struct Caso {
        const char *ini, *fim;
        QStringList contas;
    } casos[] = {
        {"1101", "1102", {"3", "4"}},
        {"1' or '1'='1", "1102", {"3", "4"}},
        {"0", "1102' or 1=1 --", {"3", "4"}},
        {"  ", "9", {"3", "4", "7", "10", "11"}},  // a blank bound adds no condition
    };
    for (const Caso& c : casos) {
        // Calls the generator directly, as razao fixes the range type to "Reduzido": the code
        // bounds stay 0 and the texts act as bounds under "Ordenação".
        GerarRazao(dados, opcoes, 1, 0, 0, 0, 0, 0, 0, 0, {}, c.ini, c.fim, "Ordenação", {}, QDate(2024, 3, 1),
                   QDate(2024, 3, 31));
        QStringList contas;
        // An account prints one line per entry, so repeats are skipped and the order of first
        // appearance is kept.
        for (const QString& l : linhasRazao())
            if (!contas.contains(l.section(' ', 0, 0)))
                contas << l.section(' ', 0, 0);
        EXPECT_EQ(contas, c.contas) << c.ini;
    }
    // The accounts table still holds its 22 rows after the odd bounds have been used.
    EXPECT_EQ(scalar("select count(*) from ACBC15PC").asInt(), 22);
}

TEST_F(ListagensTest, SqlSwitchShowsEachListingsStatementFirst)
{
    // With the switch on, a listing shows its SQL in a dialog before the rows come, so each run
    // below needs its expectation registered first.
    dm->bDetectarErroSQL = true;
    driver.expectWarning("Contas: \r");
    razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_TRUE(driver.seen().back().shown.text.contains("ACBC15PC"));
    driver.expectWarning("Movimento: \r");
    diario(QDate(2024, 3, 1), QDate(2024, 3, 31));
    // The sums' statement shows once; the openings' only for account 15.
    driver.expectWarning("Contas do Mvto. Centro de Custo: \r").expectWarning("Lançamentos: \r");
    centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31));
    // The statements were shown and the listing still ran to its end, with its five rows.
    EXPECT_EQ(dados.cdsMvtoCCus.recordCount(), 5);
    // The chart shows its statement in the long-text window instead of a warning, hence the
    // different expectation and the check on the title.
    driver.expectLongText("ACBC15PC");
    GerarPlanoContas(dados, opcoes, 1, {}, OrdemPlanoOrdenacao);
    EXPECT_EQ(driver.seen().back().shown.title, "SQL Plano de Contas");
}

// ---------------------------------------------------------------- journal

TEST_F(ListagensTest, JournalListsEntriesOrSumsPerDayAndAccount)
{
    // Document A is used by two pairs with different contra-accounts, so grouping by document has
    // something to add up on account 3.
    par(1, 3, 4, QDate(2024, 3, 25), "10", {"A", 1, 9001, "UM"});
    par(1, 3, 4, QDate(2024, 3, 25), "5", {"B", 2, 0, "DOIS"});
    par(1, 3, 11, QDate(2024, 3, 25), "7", {"A", 4, 0, "QUATRO"});
    // Nothing else in the data falls on the 25th, so the lowest number is the first leg of the
    // first pair and s(0) to s(5) name the six legs in order.
    const int seq = int(scalar("select min(LCSEQUENCIA) from ACBM19LC where LCDATALANCAMENTO = '2024-03-25'").asInt());
    const auto s = [&](int n) { return QString::number(seq + n); };
    // Unlike the ledger, the grouped journal drops the contra-account from its key and shows 0 for
    // it. Account 3 therefore gets 10 + 5 + 7 = 22 on one row, and by document 10 + 7 = 17 for A
    // and 5 for B. Ungrouped, the two legs of a pair stand together and name each other's number.
    const struct Caso {
        Agrupamento agrupamento;
        QStringList linhas;
    } casos[] = {
        {Agrupamento::DataConta,
         {"25/03 3 0 - 0 0 - 0 0: 22 0", "25/03 4 0 - 0 0 - 0 0: 0 15", "25/03 11 0 - 0 0 - 0 0: 0 7"}},
        {Agrupamento::DataContaDocumento,
         {"25/03 3 0 A 0 0 - 0 0: 17 0", "25/03 3 0 B 0 0 - 0 0: 5 0", "25/03 4 0 A 0 0 - 0 0: 0 10",
          "25/03 4 0 B 0 0 - 0 0: 0 5", "25/03 11 0 A 0 0 - 0 0: 0 7"}},
        {Agrupamento::NaoAgrupar,
         {"25/03 3 4 A 1 9001 UM " + s(0) + " " + s(1) + ": 10 0",
          "25/03 4 3 A 1 9001 UM " + s(1) + " " + s(0) + ": 0 10",
          "25/03 3 4 B 2 - DOIS " + s(2) + " " + s(3) + ": 5 0", "25/03 4 3 B 2 - DOIS " + s(3) + " " + s(2) + ": 0 5",
          "25/03 3 11 A 4 - QUATRO " + s(4) + " " + s(5) + ": 7 0",
          "25/03 11 3 A 4 - QUATRO " + s(5) + " " + s(4) + ": 0 7"}},
    };
    for (const Caso& c : casos) {
        opcoes.diario = c.agrupamento;
        diario(QDate(2024, 3, 25), QDate(2024, 3, 25));
        EXPECT_EQ(linhasDiario(), c.linhas) << int(c.agrupamento);
    }
    // The whole month in date order, the account's type beside it.
    opcoes.diario = Agrupamento::NaoAgrupar;
    diario(QDate(2024, 3, 1), QDate(2024, 3, 31));
    ClientDataSet& d = dados.cdsDiario;
    // Six legs from the three pairs above and six entries the fixture already had in March.
    EXPECT_EQ(d.recordCount(), 12);
    // A default QDate is null and sorts before a valid date, so the first comparison holds without
    // a special case.
    QDate anterior;
    for (d.first(); !d.eof(); d.next()) {
        EXPECT_LE(anterior, d.fieldByName("DATA").asDate());
        anterior = d.fieldByName("DATA").asDate();
        EXPECT_EQ(d.fieldByName("PCTIPO").asString(), "A");
    }
}

// ---------------------------------------------------------------- cost centre

TEST_F(ListagensTest, CostCentreOpeningRunsFromJanuaryToTheDayBeforeTheStart)
{
    // February's 60 separates the two cases: it is movement when the range starts in January and
    // opening when it starts in March. June's 999 lies after both ranges and must show in neither.
    par(1, 3, 10, QDate(2024, 2, 10), "60", {nullptr, 0, 9001, nullptr});
    par(1, 3, 10, QDate(2024, 6, 5), "999", {nullptr, 0, 9001, nullptr});
    // The opening counts entries from January on, not the stored balance: account 3 opens January
    // at 0 here though the ledger opens it at 800. In March its opening is 1340 - 40 debited less
    // 700 - 200 credited, 800. Accounts 4 and 11 leave the second case because a row needs
    // movement in the range, whatever its opening.
    const struct Caso {
        const char* nome;
        QDate ini, fim;
        QStringList linhas;
    } casos[] = {
        // Entries without a cost centre are one row per account, no code, with their movement.
        {"janeiro", QDate(2024, 1, 1), QDate(2024, 3, 31),
         {"/3: 0 1340 700 640 640", "/4: 0 500 0 500 500", "/7: 0 200 0 200 200", "/10: 0 0 1040 -1040 -1040",
          "/11: 0 0 300 -300 -300", "9001/3: 0 210 0 210 210", "9001/10: 0 0 210 -210 -210"}},
        {"março a maio", QDate(2024, 3, 1), QDate(2024, 5, 31),
         {"/3: 800 40 200 -160 640", "/7: 0 200 0 200 200", "/10: -1000 0 40 -40 -1040", "9001/3: 60 150 0 150 210",
          "9001/10: -60 0 150 -150 -210"}},
    };
    for (const Caso& c : casos) {
        centrosCusto(c.ini, c.fim);
        EXPECT_EQ(linhasCentroCusto(), c.linhas) << c.nome;
    }
    ClientDataSet& d = dados.cdsMvtoCCus;
    // The dataset still holds the second case, March to May, which the values below belong to. The
    // key gives the two field names in one string and their values in the same order.
    ASSERT_TRUE(d.locate("CCCODIGO;PCCODIGO", {9001, 10}));
    EXPECT_EQ(d.fieldByName("CCDESCRICAO").asString(), "LOJA CENTRO");
    EXPECT_EQ(d.fieldByName("PCDESCRICAO").asString(), "VENDAS DE MERCADORIAS");
    EXPECT_EQ(d.fieldByName("PCTIPO").asString(), "S");
    // The three indicators follow the signs of this row's balances, -60, -150 and -210: credit in
    // all three.
    EXPECT_EQ(d.fieldByName("ID_SLD_ANTERIOR").asString(), "C");
    EXPECT_EQ(d.fieldByName("ID_SLD_MVTO").asString(), "C");
    EXPECT_EQ(d.fieldByName("ID_SLD_ATUAL").asString(), "C");
    // A range of several months is labelled with the month and year it starts in.
    EXPECT_EQ(d.fieldByName("MES").asInteger(), 3);
    EXPECT_EQ(d.fieldByName("ANO").asString(), "2024");
    EXPECT_EQ(d.fieldByName("PACODIGO").asInteger(), 1);
    QList<qint64> sequencias;
    // The numbers are compared after sorting: the check is that 1 to 5 are each given once,
    // without tying them to the order of the rows.
    for (d.first(); !d.eof(); d.next())
        sequencias << d.fieldByName("SEQUENCIA").asInteger();
    std::sort(sequencias.begin(), sequencias.end());
    EXPECT_EQ(sequencias, QList<qint64>({1, 2, 3, 4, 5}));
}

// The entries without a cost centre, and those whose cost centre the register
// lacks, are one row "Não Especificado" with their movement: the listing's
// debits and credits are the period's entries', and each result account's rows
// are the trial balance's cost-centre detail lines.
TEST_F(ListagensTest, EntriesWithoutACostCentreAreOneRowAgreeingWithTheTrialBalancesDetail)
{
    par(1, 3, 11, QDate(2024, 3, 8), "70", {nullptr, 0, 777, nullptr});  // a cost centre the register lacks
    // A second registered cost centre on account 10, so that this account has three detail lines
    // to match.
    par(1, 3, 10, QDate(2024, 3, 9), "35", {nullptr, 0, 9002, nullptr});
    reconstruir(1);
    centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31));
    ClientDataSet& d = dados.cdsMvtoCCus;
    Currency debitos, creditos;
    // Keyed by account and cost-centre label as the trial balance writes it, so that its detail
    // rows can be looked up directly.
    std::map<std::pair<qint64, QString>, QString> listagem;
    for (d.first(); !d.eof(); d.next()) {
        debitos += d.fieldByName("VLR_DEBITO").asCurrency();
        creditos += d.fieldByName("VLR_CREDITO").asCurrency();
        // A registered centre is written as three blanks, code, " - " and name; a row with no code
        // has just its description. A change in the trial balance's label format must be repeated
        // here.
        const QString centro = d.fieldByName("CCCODIGO").isNull()
                                   ? d.fieldByName("CCDESCRICAO").asString()
                                   : "   " + d.fieldByName("CCCODIGO").asString() + " - " +
                                         d.fieldByName("CCDESCRICAO").asString();
        listagem[{d.fieldByName("PCCODIGO").asInteger(), centro}] =
            T(d.fieldByName("VLR_DEBITO").asCurrency()) + " " + T(d.fieldByName("VLR_CREDITO").asCurrency());
    }
    const QString marco = "where PACODIGO = 1 and LCDATALANCAMENTO between '2024-03-01' and '2024-03-31'";
    // The totals are taken from the entries themselves, so a row lost or counted twice in the
    // listing shows up even if both reports agree.
    EXPECT_EQ(T(debitos), T(scalar("select sum(LCVALORDEBITO) from ACBM19LC " + marco).asCurrency()));
    EXPECT_EQ(T(creditos), T(scalar("select sum(LCVALORCREDITO) from ACBM19LC " + marco).asCurrency()));
    // The 70 sent to centre 777 appears under no centre: the missing register entry moves it there
    // instead of dropping it. Account 3's 110 is the other leg of that 70 plus the 40 it already
    // had.
    EXPECT_EQ(listagem.at({11, "Não Especificado"}), "0 70");
    EXPECT_EQ(listagem.at({3, "Não Especificado"}), "110 200");

    // The trial balance's own options and datasets.
    BalanceteFixture::opcoes.ckDetalharCentroCusto = true;
    gerar("Balancete", 3, 1);
    ClientDataSet& b = BalanceteFixture::dados.cdsBalancete;
    int detalhes = 0;
    qint64 conta = 0;
    for (b.first(); !b.eof(); b.next()) {
        // Detail rows carry no account code and follow the row of their account, so the last code
        // seen is remembered and joined to the label.
        if (!b.fieldByName("PCCODIGO").isNull()) {
            conta = b.fieldByName("PCCODIGO").asInteger();
            continue;
        }
        const std::pair<qint64, QString> chave{conta, b.fieldByName("PCDESCRICAO").asString()};
        // Stops the test with the missing key named; the at call below would throw on it.
        ASSERT_TRUE(listagem.count(chave)) << conta << " " << chave.second.toStdString();
        EXPECT_EQ(listagem.at(chave), T(b.fieldByName("MVTO_DEBITO").asCurrency()) + " " +
                                          T(b.fieldByName("MVTO_CREDITO").asCurrency()))
            << conta << " " << chave.second.toStdString();
        ++detalhes;
    }
    // Accounts 10 and 11: no cost centre, 9001, 9002; no cost centre.
    EXPECT_EQ(detalhes, 4);
}

TEST_F(ListagensTest, LotRangeNarrowsBothTheListAndTheSums)
{
    // Lots 5 and 6 fall inside the range 5 to 7. The two lots 9 lie outside, one on the same cost
    // centre and one on 9001, so a filter missing from either the rows or the sums would change
    // the result.
    par(1, 4, 3, QDate(2024, 3, 10), "11", {nullptr, 5, 9002, nullptr});
    par(1, 4, 3, QDate(2024, 3, 11), "22", {nullptr, 6, 9002, nullptr});
    par(1, 4, 3, QDate(2024, 3, 12), "44", {nullptr, 9, 9002, nullptr});
    par(1, 10, 11, QDate(2024, 3, 12), "88", {nullptr, 9, 9001, nullptr});
    centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31), 5, 7);
    // 11 + 22 = 33, with account 3 on the credit side and account 4 on the debit side. The entries
    // without a lot are left out as well.
    EXPECT_EQ(linhasCentroCusto(), QStringList({"9002/3: 0 0 33 -33 -33", "9002/4: 0 33 0 33 33"}));
    // Both lot bounds at 0 mean no lot filter: the 44 of lot 9 joins in, 11 + 22 + 44 = 77.
    centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31));
    EXPECT_TRUE(linhasCentroCusto().contains("9002/4: 0 77 0 77 77"));
}

TEST_F(ListagensTest, CostCentreListThatCannotOpenStopsWithItsMessage)
{
    // A lot bound past the column's range fails in the database.
    driver.expectWarning("Erro: operação abortada.\rAo abrir consulta Contas do Movimento Centro Custo!");
    EXPECT_THROW(centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31), 1, 99999999999LL), Abort);
    // The failure is written once to the trace under the generator's name, with the exception
    // text, besides the message shown to the user.
    EXPECT_EQ(traceOf("[TfmCTBRelatoriosNovos.GerarMvtoCentroCustoConta]").size(), 1);
    EXPECT_TRUE(traceOf("[TfmCTBRelatoriosNovos.GerarMvtoCentroCustoConta]").value(0).startsWith(" EXCEPTION --> "));
}

// ---------------------------------------------------------------- chart

TEST_F(ListagensTest, ChartLeavesOutTheChildrenOfTheListedAccounts)
{
    // Accounts 12 and 13 sit under account 10 by classification. The first has a cost centre and
    // the second a name with trailing blanks, both checked further down.
    dm->Database1.execute("insert into ACBC15PC (PACODIGO, PCCODIGO, PCORDENACAO, PCTIPO, PCNIVEL, PCDESCRICAO, "
                          "CCCODIGO) values (1, 12, '310101', 'A', '4', 'VAREJO', 9001)");
    dm->Database1.execute("insert into ACBC15PC (PACODIGO, PCCODIGO, PCORDENACAO, PCTIPO, PCNIVEL, PCDESCRICAO) "
                          "values (1, 13, '310102', 'A', '4', 'ATACADO  ')");
    // Only direct children go, and the named account stays: "x;1" removes account 2 but keeps 3
    // and 4 beneath it, which "10; 2" removes. Entries are split at semicolons, blanks around them
    // do not matter, and "x", which is no code, is passed over.
    const struct Caso {
        const char* excluir;
        QStringList codigos;
    } casos[] = {
        {"", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "12", "13", "11"}},
        {"10", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}},
        {"10; 2", {"1", "2", "5", "6", "7", "8", "9", "10", "11"}},
        {"x;1", {"1", "3", "4", "5", "6", "7", "8", "9", "10", "12", "13", "11"}},
    };
    for (const Caso& c : casos) {
        opcoes.EdExFilhosDe = c.excluir;
        GerarPlanoContas(dados, opcoes, 1, {}, OrdemPlanoOrdenacao);
        EXPECT_EQ(codigosPlano(), c.codigos) << c.excluir;
    }
    ClientDataSet& d = dados.cdsPlanoCtas;
    // Reads the chart of the last case, so that case must go on listing accounts 12, 13 and 9.
    ASSERT_TRUE(d.locate("PCCODIGO", {12}));
    EXPECT_EQ(d.fieldByName("CCODIGO").asInteger(), 9001);
    // The field keeps the stored letter and spells it out only in its display text.
    EXPECT_EQ(d.fieldByName("PCTIPO").displayText(), "Analítico");
    EXPECT_EQ(d.fieldByName("PCNIVEL").asString(), "4");
    EXPECT_EQ(d.fieldByName("PCORDENACAO").asString(), "310101");
    ASSERT_TRUE(d.locate("PCCODIGO", {13}));
    EXPECT_EQ(d.fieldByName("PCDESCRICAO").asString(), "ATACADO");
    ASSERT_TRUE(d.locate("PCCODIGO", {9}));
    EXPECT_EQ(d.fieldByName("PCTIPO").displayText(), "Sintético");
}

TEST_F(ListagensTest, ChartOrdersAndRanges)
{
    // Bounds are used in pairs, by code as numbers or by classification as text. The quoted bound
    // sorts after the plain "2", so account 5, which the bound "2" lets in, drops out while 6 and
    // 7 stay.
    const struct Caso {
        const char* nome;
        QString ordem;
        const char *codIni, *codFin, *ordIni, *ordFin;
        QStringList codigos;
    } casos[] = {
        {"alfabética", OrdemPlanoAlfabetica, "", "", "", "",
         {"1", "4", "3", "2", "7", "6", "5", "8", "11", "9", "10"}},
        {"sem resposta", "", "", "", "", "", {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}},
        {"códigos", OrdemPlanoOrdenacao, "3", "7", "", "", {"3", "4", "5", "6", "7"}},
        {"ordenação", OrdemPlanoOrdenacao, "", "", "2", "2999", {"5", "6", "7"}},
        {"ordenação hostil", OrdemPlanoOrdenacao, "", "", "2' or '1'='1", "2999", {"6", "7"}},
    };
    for (const Caso& c : casos) {
        // All four bounds are assigned in each case, blanks included, since a bound left from the
        // case before would narrow the next chart.
        opcoes.edCodResumidoIni = c.codIni;
        opcoes.edCodResumidoFin = c.codFin;
        opcoes.edOrdenacaoIni = c.ordIni;
        opcoes.edOrdenacaoFin = c.ordFin;
        GerarPlanoContas(dados, opcoes, 1, {}, c.ordem);
        EXPECT_EQ(codigosPlano(), c.codigos) << c.nome;
    }
}

TEST_F(ListagensTest, ChartCodeBoundThatIsNoWholeNumberEndsWithTheError)
{
    // Two blank bounds mean no range, but once the first is filled the second is converted too, so
    // "3" with a blank end fails on the empty text.
    const struct Caso {
        const char *ini, *fim, *mensagem;
    } casos[] = {
        {"1a", "7", "Erro: \"1a\" não é um número inteiro válido."},
        {"3", "", "Erro: \"\" não é um número inteiro válido."},
    };
    for (const Caso& c : casos) {
        opcoes.edCodResumidoIni = c.ini;
        opcoes.edCodResumidoFin = c.fim;
        driver.expectError(c.mensagem);
        EXPECT_THROW(GerarPlanoContas(dados, opcoes, 1, {}, OrdemPlanoOrdenacao), Abort) << c.ini;
        // The trace holds the message without the "Erro: " of the dialog; mid(6) cuts those six
        // characters.
        EXPECT_EQ(traceOf("[TfmCTBRelatoriosNovos.GerarPlanoContas]").back(),
                  QString(" EXCEPTION --> ") + QString(c.mensagem).mid(6));
    }
}

TEST_F(ListagensTest, ChartTakesTheCompanyList)
{
    dm->GravarConfigEmpresa("RELATORIOS_LISTA_EMPRESAS", "S");
    // The code range applies within each listed company, so codes 1 and 2 come back once per
    // company instead of being merged.
    opcoes.edCodResumidoIni = "1";
    opcoes.edCodResumidoFin = "2";
    GerarPlanoContas(dados, opcoes, 1, "3, 1", OrdemPlanoOrdenacao);
    EXPECT_EQ(codigosPlano(), QStringList({"1", "2", "1", "2"}));
}
