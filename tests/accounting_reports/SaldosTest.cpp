// The stored monthly balances: the period routine, the set-based rebuild of the
// company's currency, the account-by-account rebuild of other currencies with the
// conversion of the entries, and the exercise checks around them.
#include "FrameFixture.h"
#include "ProgressWindow.h"
#include "PtBr.h"
#include "Statement.h"
#include "uCTBRelatoriosNovosBalancete.h"
#include "uCTBRelatoriosNovosSaldos.h"
#include "uJanela.h"

#include <map>

using namespace ctb;
using namespace ctb::reports;

namespace {

// The parsed value is dereferenced unchecked here and in the next helper, so both take only
// literals known to parse: a day/month/year date, and an amount with a decimal point such as
// "1200.50".
QDate dia(const char* ddmmyyyy) { return *ptbr::parseDate(QString::fromLatin1(ddmmyyyy)); }
Currency valor(const char* texto) { return *Currency::parse(texto); }

// One stored balance as the assertions read it. The existe flag tells an absent row from a stored
// row of zeros, since both leave the four amounts at zero.
struct Saldo {
    bool existe = false;
    Currency anterior, atual, debito, credito;
    bool modificado = false;  // UGMODIFICADO set
};

// The helpers read and write the tables with plain SQL, so what a test expects never passes
// through the rebuild it checks. Rows and entries they write belong to company 1.
class SaldosTest : public FrameTest {
protected:
    // Returns a default Saldo when there is no row. An assertion that an amount is zero therefore
    // proves nothing about the row's presence unless existe is checked as well.
    Saldo saldo(int conta, const char* moeda, const QDate& mes)
    {
        db::Statement s(dm->Database1,
                        "select SCSALDOANTERIOR, SCSALDOATUAL, SCVALORDEBITO, SCVALORCREDITO, UGMODIFICADO "
                        "from ACBC21SC where PCCODIGO = :c and PACODIGO = 1 and MOMOEDA = :m and SCPERIODO = :p");
        // SCPERIODO is matched as midnight of the first of the month, the same form gravarSaldo
        // writes. Another time of day would find no row.
        s.setParams({{"c", conta}, {"m", moeda}, {"p", QDateTime(mes, QTime(0, 0))}});
        s.execute();
        Saldo r;
        if (s.fetch()) {
            r = {true, s.value(0).asCurrency(), s.value(1).asCurrency(), s.value(2).asCurrency(),
                 s.value(3).asCurrency(), !s.value(4).isNull()};
        }
        return r;
    }
    // Stores the figures as given, without making them foot: opening 1, closing 2, debit 3 and
    // credit 4 is accepted although 1 + 3 - 4 is 0. Tests use that to recognise a row nobody
    // recalculated.
    void gravarSaldo(int conta, const char* moeda, const QDate& mes, const char* anterior, const char* atual,
                     const char* debito = "0", const char* credito = "0")
    {
        // There is no column list, so the values must stay in the table's own column order. The
        // closing null leaves UGMODIFICADO empty, which lets a later mark be put down to the
        // rebuild.
        dm->Database1.execute("insert into ACBC21SC values (:c, 1, :m, :p, :a, :t, :d, :k, null)",
                              {{"c", conta},
                               {"m", moeda},
                               {"p", QDateTime(mes, QTime(0, 0))},
                               {"a", valor(anterior)},
                               {"t", valor(atual)},
                               {"d", valor(debito)},
                               {"k", valor(credito)}});
    }
    // The condition is pasted into the statement as SQL, and only the values in p are bound. It
    // adds no company or currency of its own, so "1 = 1" counts the whole table.
    qint64 linhas(const QString& condicao, const db::Params& p = {})
    {
        return scalar("select count(*) from ACBC21SC where " + condicao, p).asInt();
    }
    // An entry of company 1; returns its sequence.
    int lancar(int conta, const QDate& data, const char* debito, const char* credito)
    {
        // Takes the highest sequence plus one, or 1 when the table is empty. Each call posts one
        // side only, so a balanced posting needs two calls.
        const int seq = int(scalar("select coalesce(max(LCSEQUENCIA), 0) + 1 from ACBM19LC").asInt());
        dm->Database1.execute(
            "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, PACODIGO) "
            "values (:s, :c, :d, :k, :dt, 1)",
            {{"s", seq}, {"c", conta}, {"d", valor(debito)}, {"k", valor(credito)}, {"dt", data}});
        return seq;
    }
    // Runs DDL in a transaction of its own, so the rebuild meets it at once.
    void ddl(const QStringList& statements)
    {
        auto tx = dm->Database1.beginTransaction();
        for (const auto& s : statements)
            dm->Database1.execute(s, {}, tx.get());
        tx->commit();
    }
    // The months AtualizaSaldoContas was called for, in order.
    QStringList mesesAtualizados() const
    {
        QStringList out;
        // The prefix "Data Inicial: " is 14 characters long, so the ten characters after it are
        // the date as dd/MM/yyyy. Trace order is kept, which lets the tests check the order of the
        // months too.
        for (const auto& t : traceOf("[AtualizaSaldoContas]"))
            if (t.startsWith("Data Inicial: "))
                out << t.mid(14, 10);
        return out;
    }
    // Passes the exact first and last day, because the routine skips an interval that is not one
    // whole month. For February 2024 the end is the 1st plus 29 - 1 days, the 29th.
    void mes(const OpcoesSaldos& o, const char* moeda, const QDate& primeiro)
    {
        AtualizaSaldoContas(o, moeda, primeiro, primeiro.addDays(primeiro.daysInMonth() - 1), primeiro);
    }
    OpcoesSaldos opcoes;
};

// The same month as the processing date, 01/03/2024, that the messages expected further down
// quote.
const QDate Marco(2024, 3, 1);

}  // namespace

TEST_F(SaldosTest, RetornaPeriodoTurnsMonthLengthAndYearIntoDates)
{
    // Both ends are inclusive: 6 months from July end on 31 December, and 3 months from November
    // end on 31 January of the next year. Month 13 stands for January of the next year, and a
    // start in December may run for 12 months.
    const struct Case {
        int mes, meses;
        const char *ano, *inicio, *fim;
    } cases[] = {
        {11, 3, "2024", "01/11/2024", "31/01/2025"}, {13, 1, "2024", "01/01/2025", "31/01/2025"},
        {2, 1, "2024", "01/02/2024", "29/02/2024"},  {12, 12, "2024", "01/12/2024", "30/11/2025"},
        {7, 6, "2023", "01/07/2023", "31/12/2023"},  {3, 4, "2024", "01/03/2024", "30/06/2024"},
    };
    for (const Case& c : cases) {
        QDate inicio, fim;
        RetornaPeriodo(inicio, fim, c.mes, c.meses, c.ano);
        EXPECT_EQ(inicio, dia(c.inicio)) << c.mes << "/" << c.meses;
        EXPECT_EQ(fim, dia(c.fim)) << c.mes << "/" << c.meses;
    }
}

TEST_F(SaldosTest, RetornaPeriodoFailsOnAFreeIntervalPastDecember)
{
    // Both dates start from a value the routine would not produce, so the check after the throw
    // shows that a failing call leaves the start date as it was.
    QDate inicio = dia("01/01/2000"), fim = inicio;
    // Four months from November make 11 + 4 - 1 = 14, which is refused, whereas three months reach
    // 13 and are accepted. The failure is shown twice, first as the error itself and then inside
    // the routine's warning, before Abort is thrown.
    driver.expectError("Data inválida: mês 14 de 2024.");
    driver.expectWarning("Falha ao retornar período.\rData inválida: mês 14 de 2024.");
    EXPECT_THROW(RetornaPeriodo(inicio, fim, 11, 4, "2024"), Abort);
    EXPECT_EQ(inicio, dia("01/01/2000"));
    EXPECT_EQ(traceOf("[RetornaPeriodo]"), QStringList{" EXCEPTION --> Data inválida: mês 14 de 2024."});
}

TEST_F(SaldosTest, OwnCurrencyMonthOpensFromThePreviousMonthAndKeepsAccountsWithoutEntries)
{
    // Only December's closing of 700 is stored. January has to take its opening from there, while
    // account 9, with no December row, opens at zero.
    gravarSaldo(5, "00", dia("01/12/2023"), "0", "700");
    mes(opcoes, "00", dia("01/01/2024"));
    // No entries in January: sums 0, closing = opening; December's closing opens it.
    const Saldo caixa = saldo(5, "00", dia("01/01/2024"));
    // Stops the test here if the row is missing, because the zero debit and credit expected below
    // would also match an absent row.
    ASSERT_TRUE(caixa.existe);
    EXPECT_EQ(caixa.anterior, valor("700"));
    EXPECT_EQ(caixa.atual, valor("700"));
    EXPECT_EQ(caixa.debito, Currency());
    EXPECT_EQ(caixa.credito, Currency());
    EXPECT_TRUE(caixa.modificado);
    const Saldo clientes = saldo(9, "00", dia("01/01/2024"));
    ASSERT_TRUE(clientes.existe);
    EXPECT_EQ(clientes.anterior, Currency());
    EXPECT_EQ(clientes.atual, Currency());
    // One row per analytic account, none for synthetic ones.
    EXPECT_EQ(linhas("SCPERIODO = '2024-01-01'"),
              scalar("select count(*) from ACBC15PC where PACODIGO = 1 and PCTIPO = 'A'").asInt());
    EXPECT_EQ(linhas("SCPERIODO = '2024-01-01' and PCCODIGO = 4"), 0);

    // February is left out on purpose of the sequence of calls, and account 6 opens March at zero:
    // 58,500.00 - 22,585.78 = 35,914.22.
    mes(opcoes, "00", Marco);
    const Saldo banco = saldo(6, "00", Marco);
    EXPECT_EQ(banco.debito, valor("58500"));
    EXPECT_EQ(banco.credito, valor("22585.78"));
    EXPECT_EQ(banco.atual, valor("35914.22"));
    EXPECT_EQ(traceOf("[AtualizaSaldoContas]").filter("efetua atualização").size(), 2);
}

TEST_F(SaldosTest, OwnCurrencyRebuildsItsRowsWithinTheBoundsAndLeavesOtherCurrencies)
{
    // The bounds are inclusive and combine, so the narrower one wins: codes 9 to 50 with
    // classification 21201001 as the end stop at account 24. Blanks around a code are ignored.
    // Comparing codes works for classification bounds because, for the accounts tested, both run
    // in the same order.
    const struct Case {
        const char *codIni, *codFin, *ordIni, *ordFin;
        int primeira, ultima;  // the accounts rebuilt
    } cases[] = {
        {"6", "30", "", "", 6, 30},
        {"", "", "11201001", "", 9, 57},
        {"", "", "999", "", 5, 57},  // no such classification: not applied
        {" 9 ", "50", "", "21201001", 9, 24},
        {"", "", "", "", 5, 57},
    };
    for (const Case& c : cases) {
        dm->Database1.execute("delete from ACBC21SC");
        // The seeded figures do not foot and have no February to open from, so a rebuild must
        // change each row it covers. That matters because unchanged rows are not written and would
        // keep an empty UGMODIFICADO, looking as if they were out of bounds.
        for (int conta : {5, 9, 24, 30, 52})
            for (const char* moeda : {"00", "02"})
                gravarSaldo(conta, moeda, Marco, "1", "2", "3", "4");
        // All four bounds are assigned on every pass, empty ones included, so that none is left
        // over from the previous case.
        opcoes.edCodResumidoIni = c.codIni;
        opcoes.edCodResumidoFin = c.codFin;
        opcoes.edOrdenacaoIni = c.ordIni;
        opcoes.edOrdenacaoFin = c.ordFin;
        mes(opcoes, "00", Marco);
        for (int conta : {5, 9, 24, 30, 52}) {
            const bool dentro = conta >= c.primeira && conta <= c.ultima;
            // A row in another currency is that currency's rebuild's alone.
            const Saldo outra = saldo(conta, "02", Marco);
            EXPECT_TRUE(outra.existe && outra.anterior == valor("1") && outra.atual == valor("2"))
                << c.codIni << c.ordIni << " " << conta;
            EXPECT_EQ(saldo(conta, "00", Marco).modificado, dentro) << c.codIni << c.ordIni << " " << conta;
        }
        // Covers the accounts that were not seeded: a rebuild that inserted new rows outside the
        // bounds would pass the loop above and fail here.
        EXPECT_EQ(linhas("MOMOEDA = '00' and SCPERIODO = '2024-03-01' and UGMODIFICADO is not null "
                         "and (PCCODIGO < :a or PCCODIGO > :b)",
                         {{"a", c.primeira}, {"b", c.ultima}}),
                  0)
            << c.codIni << c.ordIni;
    }
}

TEST_F(SaldosTest, OwnCurrencyOverThreeMonthsKeepsTheInvariantAndContinuity)
{
    // The entries come in balanced pairs, which the zero difference of total debits and credits at
    // the end depends on. The second pair falls on 29 February, so it also shows that the last day
    // of a leap month is included.
    lancar(5, dia("10/01/2024"), "1200.50", "0");
    lancar(30, dia("10/01/2024"), "0", "1200.50");
    lancar(5, dia("29/02/2024"), "0", "300.25");
    lancar(52, dia("29/02/2024"), "300.25", "0");
    opcoes.ckAtualizaSaldos = true;
    driver.expectQuestion("Deseja Realmente Atualizar os Saldos das Contas?", "Sim");
    CtbVerificarSaldosPeriodo(opcoes, 3, "2024", "00");
    // The order is part of the result: each month opens with the closing of the one before, so
    // February rebuilt before January would carry an old balance.
    EXPECT_EQ(mesesAtualizados(), (QStringList{"01/01/2024", "01/02/2024", "01/03/2024"}));

    // The loop needs this order. It keeps the last closing of each account and compares it with
    // the next row's opening, so the rows of an account must come by ascending month.
    db::Statement s(dm->Database1, "select PCCODIGO, SCPERIODO, SCSALDOANTERIOR, SCSALDOATUAL, SCVALORDEBITO, "
                                   "SCVALORCREDITO from ACBC21SC where PACODIGO = 1 order by PCCODIGO, SCPERIODO");
    s.execute();
    std::map<int, Currency> fechamento;
    int n = 0;
    while (s.fetch()) {
        const int conta = int(s.value(0).asInt());
        const Currency anterior = s.value(2).asCurrency();
        EXPECT_EQ(s.value(3).asCurrency(), anterior + s.value(4).asCurrency() - s.value(5).asCurrency()) << conta;
        // An account seen for the first time gets a zero from the map, so this also requires
        // January to open at zero.
        EXPECT_EQ(anterior, fechamento[conta]) << conta << " " << s.value(1).asString().toStdString();
        fechamento[conta] = s.value(3).asCurrency();
        ++n;
    }
    // Three rows for each account met, which shows that no month was skipped for an account
    // without entries.
    EXPECT_EQ(n, 3 * int(fechamento.size()));
    // 1,200.50 - 300.25 leaves 900.25 from the entries posted above. The 1,000 and 380 come from
    // entries already in the test database, giving 1,520.25.
    EXPECT_EQ(fechamento[5], valor("1200.50") - valor("300.25") + valor("1000") - valor("380"));
    EXPECT_EQ(saldo(52, "00", dia("01/02/2024")).atual, valor("300.25"));
    // Every entry of the quarter is counted once.
    EXPECT_EQ(scalar("select sum(SCVALORDEBITO) - sum(SCVALORCREDITO) from ACBC21SC").asCurrency(), Currency());
    // The entries are summed without a date limit, so this equality holds only while all of
    // company 1's entries lie within the three months rebuilt.
    EXPECT_EQ(scalar("select sum(SCVALORDEBITO) from ACBC21SC").asCurrency(),
              scalar("select sum(LCVALORDEBITO) from ACBM19LC where PACODIGO = 1").asCurrency());
}

TEST_F(SaldosTest, ARebuildWritesOnlyTheRowsWhoseFiguresChanged)
{
    lancar(5, dia("10/03/2024"), "100", "0");
    lancar(30, dia("10/03/2024"), "0", "100");
    gravarSaldo(2, "00", Marco, "7", "7");  // a synthetic account's row does not belong
    mes(opcoes, "00", Marco);
    EXPECT_FALSE(saldo(2, "00", Marco).existe);
    const qint64 total = linhas("SCPERIODO = '2024-03-01'");
    // Clearing the marks makes the next rebuild's writes visible: any row it touches gets
    // UGMODIFICADO back.
    dm->Database1.execute("update ACBC21SC set UGMODIFICADO = null");

    mes(opcoes, "00", Marco);  // nothing changed: nothing written
    EXPECT_EQ(linhas("UGMODIFICADO is not null"), 0);
    EXPECT_EQ(linhas("SCPERIODO = '2024-03-01'"), total);

    const Saldo antes = saldo(30, "00", Marco);
    // Only one side is posted, so exactly one account changes. Its debit and its closing both rise
    // by 40, and the count of marked rows below must be 1, not the whole month.
    lancar(30, dia("11/03/2024"), "40", "0");
    mes(opcoes, "00", Marco);
    const Saldo s30 = saldo(30, "00", Marco);
    EXPECT_TRUE(s30.modificado);
    EXPECT_EQ(s30.debito, antes.debito + valor("40"));
    EXPECT_EQ(s30.atual, antes.atual + valor("40"));
    EXPECT_EQ(linhas("UGMODIFICADO is not null"), 1);
    EXPECT_EQ(linhas("SCPERIODO = '2024-03-01'"), total);
}

TEST_F(SaldosTest, AFailedWriteLeavesTheMonthsOldRows)
{
    mes(opcoes, "00", Marco);
    const Saldo antes = saldo(6, "00", Marco);
    const qint64 total = linhas("SCPERIODO = '2024-03-01'");
    // Without a new entry the figures of account 6 would be unchanged, its row would not be
    // written and the trigger would never fire.
    lancar(6, dia("20/03/2024"), "999", "0");
    ddl({"create exception E_SALDO_TESTE 'Saldo recusado pelo teste'",
         "create trigger TR_SALDO_TESTE for ACBC21SC before insert or update as begin "
         "if (new.PCCODIGO = 6) then exception E_SALDO_TESTE; end"});
    // Two messages are expected in turn, the database's own and then the routine's, which names
    // the month. The second is given only up to its line break, as the driver accepts a part of
    // the text.
    driver.expectError("Saldo recusado pelo teste");
    driver.expectError("Falha ao Incluir os Saldos de 01/03/2024\r");
    EXPECT_THROW(mes(opcoes, "00", Marco), Abort);
    // The failure undoes the month as a whole: the number of rows and account 6's closing are
    // those of the first rebuild, without the 999.
    EXPECT_EQ(linhas("SCPERIODO = '2024-03-01'"), total);
    EXPECT_EQ(saldo(6, "00", Marco).atual, antes.atual);
    EXPECT_FALSE(ug::SplashForm().isVisible());
    const QStringList t = traceOf("[AtualizaSaldoContas]");
    // Guards the index below, which reads the last line but one. The end mark must follow the
    // exception line, so the trace is closed on the failing path as well.
    ASSERT_GE(t.size(), 2);
    EXPECT_TRUE(t[t.size() - 2].startsWith(" EXCEPTION --> ")) << t[t.size() - 2].toStdString();
    EXPECT_EQ(t.last(), "***FIM");
}

TEST_F(SaldosTest, APartMonthRebuildsNothing)
{
    // A start one day late, an end one day early and a span of two whole months. Each is skipped
    // without an exception in both currencies, leaving only a trace line, hence 3 x 2 = 6 lines.
    const struct Case {
        const char *primeiro, *ultimo;
    } cases[] = {{"02/03/2024", "31/03/2024"}, {"01/03/2024", "30/03/2024"}, {"01/02/2024", "31/03/2024"}};
    for (const Case& c : cases)
        for (const char* moeda : {"00", "02"})
            AtualizaSaldoContas(opcoes, moeda, dia(c.primeiro), dia(c.ultimo), Marco);
    EXPECT_EQ(linhas("1 = 1"), 0);
    EXPECT_EQ(traceOf("[AtualizaSaldoContas]")
                  .filter("Não vai atualizar o saldo pois a data de processamento não é do mês corrente")
                  .size(),
              6);
}

TEST_F(SaldosTest, ACodeBoundThatIsNoWholeNumberStopsBeforeAnyWrite)
{
    // With one row stored beforehand, the count of 1 and the closing of 2 show that nothing was
    // deleted or rewritten before the bound was checked. The loop runs both ways of rebuilding, as
    // each has to make the check.
    gravarSaldo(5, "00", Marco, "1", "2");
    for (const char* moeda : {"00", "02"}) {
        opcoes.edCodResumidoFin = "12a";
        driver.expectWarning("Código reduzido final inválido: \"12a\" não é um número inteiro.");
        EXPECT_THROW(mes(opcoes, moeda, Marco), Abort);
        EXPECT_EQ(linhas("1 = 1"), 1);
        EXPECT_EQ(saldo(5, "00", Marco).atual, valor("2"));
    }
}

TEST_F(SaldosTest, OtherCurrencyWritesTheMonthRowAndCarriesIt)
{
    // Account 9 in March: 8,500 on 06/03 and 6,200 on 12/03 at 5.40, 8,500 back on
    // 15/03 at 5.50.
    gravarSaldo(12, "02", dia("01/04/2024"), "1", "99", "10", "3");
    // The row is given an opening of 250 and a closing that does not match it, to show below which
    // of the two the rebuild keeps.
    gravarSaldo(21, "02", Marco, "250", "0");
    mes(opcoes, "02", Marco);

    const Saldo clientes = saldo(9, "02", Marco);
    ASSERT_TRUE(clientes.existe);
    EXPECT_EQ(clientes.anterior, Currency());
    // Each entry is converted and rounded before the sum: 8,500 / 5.40 = 1,574.07 and 6,200 / 5.40
    // = 1,148.15 make 2,722.22. The credit is 8,500 / 5.50 = 1,545.45, which leaves 1,176.77.
    EXPECT_EQ(clientes.debito, valor("2722.22"));
    EXPECT_EQ(clientes.credito, valor("1545.45"));
    EXPECT_EQ(clientes.atual, valor("1176.77"));
    // Unlike the rebuild of the company's own currency, this one leaves UGMODIFICADO empty, so
    // that field cannot tell whether a row in another currency was rebuilt.
    EXPECT_FALSE(clientes.modificado);
    // The rebuild also creates next month's row with nothing but the opening. Its closing stays
    // zero until April itself is rebuilt, so it is no balance to read yet.
    const Saldo carregado = saldo(9, "02", dia("01/04/2024"));
    ASSERT_TRUE(carregado.existe);
    EXPECT_EQ(carregado.anterior, valor("1176.77"));
    EXPECT_EQ(carregado.atual, Currency());
    EXPECT_EQ(carregado.debito, Currency());
    EXPECT_EQ(carregado.credito, Currency());

    // An existing next month gets only its opening balance.
    const Saldo abril = saldo(12, "02", dia("01/04/2024"));
    EXPECT_EQ(abril.anterior, saldo(12, "02", Marco).atual);
    EXPECT_EQ(abril.atual, valor("99"));
    EXPECT_EQ(abril.debito, valor("10"));
    EXPECT_EQ(abril.credito, valor("3"));
    // An existing month row keeps its opening.
    const Saldo fornecedores = saldo(21, "02", Marco);
    EXPECT_EQ(fornecedores.anterior, valor("250"));
    // The stored opening stays and only the movement is recalculated: 250 + 2,181.82 - 2,222.22 =
    // 209.60.
    EXPECT_EQ(fornecedores.atual, valor("250") + valor("2181.82") - valor("2222.22"));
    // Accounts without entries still get their row; the company's currency is untouched.
    EXPECT_TRUE(saldo(16, "02", Marco).existe);
    EXPECT_EQ(linhas("MOMOEDA = '00'"), 0);

    // April continues from the carried row.
    lancar(16, dia("10/04/2024"), "550", "0");  // at 5.50, from 15/03
    mes(opcoes, "02", dia("01/04/2024"));
    // Account 9 has no entries in April, so its closing becomes the opening that March carried,
    // replacing the zero the row was created with.
    EXPECT_EQ(saldo(9, "02", dia("01/04/2024")).atual, valor("1176.77"));
    EXPECT_EQ(saldo(16, "02", dia("01/04/2024")).atual, valor("100"));
}

TEST_F(SaldosTest, ResultAccountsAreInvertedOnlyInOtherCurrencies)
{
    dm->Database1.execute("update EA set CBINVERTERESULT = 'S'");
    // Account 38 (class 3) takes 8,500 and 6,200 in credits at 5.40; account 9 (class 1) is not inverted.
    gravarSaldo(38, "02", dia("01/02/2024"), "0", "40");
    // There are no February entries, so the wrong closing of 40 falls to the opening, 0. March
    // then starts from that row's carry.
    mes(opcoes, "02", dia("01/02/2024"));  // an existing row: updated
    mes(opcoes, "02", Marco);              // carried row: updated; April: inserted
    EXPECT_EQ(saldo(38, "02", dia("01/02/2024")).atual, valor("0"));
    // The credits make 1,574.07 + 1,148.15 = 2,722.22. Without the inversion the closing would be
    // -2,722.22.
    EXPECT_EQ(saldo(38, "02", Marco).atual, valor("2722.22"));
    EXPECT_EQ(saldo(9, "02", Marco).atual, valor("1176.77"));
    dm->Database1.execute("delete from ACBC21SC");
    mes(opcoes, "02", Marco);  // no row: inserted
    EXPECT_EQ(saldo(38, "02", Marco).atual, valor("2722.22"));
    // An opening of 100 separates the two parts of the sum. Only the movement changes sign, so the
    // result is 100 + 2,722.22; inverting the whole balance would give 2,622.22.
    dm->Database1.execute("update ACBC21SC set SCSALDOANTERIOR = 100 where PCCODIGO = 38 and SCPERIODO = '2024-03-01'");
    mes(opcoes, "02", Marco);  // present: opening kept, movement reversed
    EXPECT_EQ(saldo(38, "02", Marco).atual, valor("2822.22"));
    EXPECT_EQ(saldo(38, "02", dia("01/04/2024")).anterior, valor("2822.22"));

    // The flag is still set, yet in the company's currency the credits of 8,500 and 6,200 count as
    // negative.
    mes(opcoes, "00", Marco);
    EXPECT_EQ(saldo(38, "00", Marco).atual, valor("-14700"));
}

TEST_F(SaldosTest, ConversionTakesTheDischargeAccountTheTypedValueAndTheRateOfTheEntrysDate)
{
    // Entries of account 9 go to account 16 when currency 02 is rebuilt. The next row names
    // currency 03 for account 12, so it must have no effect here.
    dm->Database1.execute("insert into ACBC15DC (DCID, PCCODIGO, PACODIGO, DCCODIGO, MOMOEDA) values ('D', 9, 1, 16, '02')");
    dm->Database1.execute("insert into ACBC15DC (DCID, PCCODIGO, PACODIGO, DCCODIGO, MOMOEDA) values ('D', 12, 1, 16, '03')");
    const int seq = int(scalar("select LCSEQUENCIA from ACBM19LC where PCCODIGO = 9 and LCDATALANCAMENTO = '2024-03-12'").asInt());
    // Gives the 6,200 entry a typed value of 1,000 in currency 02, which takes the place of the
    // converted 1,148.15.
    dm->Database1.execute("insert into ACBM19VC values (16, :s, '02', 1000, 0)", {{"s", seq}});
    const int typedCredit = int(scalar("select LCSEQUENCIA from ACBM19LC where PCCODIGO = 12 and LCDATALANCAMENTO = '2024-03-06'").asInt());
    dm->Database1.execute("insert into ACBM19VC values (16, :s, '02', 0, 700)", {{"s", typedCredit}});
    // A second typed value for the same entry, in currency 03. If the currency were not part of
    // the lookup, the 5 would show up in account 12's figures.
    dm->Database1.execute("insert into ACBM19VC values (16, :s, '03', 5, 0)", {{"s", typedCredit}});
    mes(opcoes, "02", Marco);

    const Saldo clientes = saldo(9, "02", Marco);
    // Both sides of account 9 are zero because its whole movement, converted or typed, was moved
    // to account 16.
    EXPECT_EQ(clientes.debito, Currency());
    EXPECT_EQ(clientes.credito, Currency());
    const Saldo descarga = saldo(16, "02", Marco);
    EXPECT_EQ(descarga.debito, valor("1574.07") + valor("1000"));
    EXPECT_EQ(descarga.credito, valor("1545.45"));
    // Account 12: 12,000 debit on 04/03 at 5.40, a typed credit of 700, 3,720 on 12/03 at 5.40.
    const Saldo mercadorias = saldo(12, "02", Marco);
    // 12,000 / 5.40 = 2,222.22 and 3,720 / 5.40 = 688.89. The typed 700 applies although its row
    // starts with 16 and account 12 has no discharge account in this currency.
    EXPECT_EQ(mercadorias.debito, valor("2222.22"));
    EXPECT_EQ(mercadorias.credito, valor("700") + valor("688.89"));
}

// A trial balance in another currency over entries converted at rates of four
// places: every row foots, every parent is the sum of its children, and each
// account moves by its entries converted and rounded to the cent one by one, as
// read here from the entries and the rates.
TEST_F(SaldosTest, AStatementInAnotherCurrencyFoots)
{
    dm->Database1.execute("update ACBC15PC set MOMOEDA = '02' where PACODIGO = 1");
    dm->Database1.execute("delete from AUGC05CM where MOEDA = '02'");
    // Each piece closes the quote of its date and adds the rate; the format around it opens the
    // quote and ends the statement.
    for (const char* c : {"2024-02-01', 5.4400", "2024-03-01', 5.4321", "2024-03-08', 5.4567", "2024-03-15', 5.5123",
                          "2024-03-22', 5.4789"})
        dm->Database1.execute(QString("insert into AUGC05CM (MOEDA, CMDATA, CMVALOR) values ('02', '%1)").arg(c));
    // The query further down converts entries by rate alone. A discharge account or a typed value
    // would make it differ from the rebuild, so the test requires that there are none.
    ASSERT_EQ(scalar("select count(*) from ACBC15DC").asInt() + scalar("select count(*) from ACBM19VC").asInt(), 0);
    const QDate fevereiro(2024, 2, 1);
    lancar(5, dia("05/02/2024"), "67.1568", "0");  // 12,345 at 5.44: 12,35
    lancar(21, dia("05/02/2024"), "0", "67.1568");
    lancar(12, dia("20/02/2024"), "1000", "0");
    lancar(21, dia("20/02/2024"), "0", "1000");
    // A statement in another currency reads rows the rebuild in that currency
    // recorded current.
    OpcoesBalancete emEuros;
    emEuros.moeda = "02";
    reports::DadosRelatorio dados;
    // The statement asks for two months from February and both are reported, as nothing has been
    // rebuilt in currency 02 yet. It stops instead of showing zeros.
    driver.expectWarning("Os saldos da moeda 02 da empresa 1 estão desatualizados de 02/2024 a 03/2024.\r"
                         "Atualize os saldos nessa moeda (\"Atualizar Saldos\") antes de emitir o relatório.");
    EXPECT_THROW(GerarBalancete(dados, emEuros, 1, 2, 2, {}, "2024", "Balancete", 0, 0, 0, {}, {}, "Reduzido",
                                "Todos Lançamentos", "Todas as Contas", false),
                 Abort);
    opcoes.ckAtualizaSaldos = true;
    driver.expectQuestion("Deseja Realmente Atualizar os Saldos das Contas?", "Sim");
    // January comes before the first rate, but it has no entries to convert, so the missing rate
    // does not stop the run.
    CtbVerificarSaldosPeriodo(opcoes, 3, "2024", "02");

    // Each entry converted at the rate of its date and rounded to the cent.
    auto convertidos = [&](const QDate& primeiro) {
        // Maps each account to its debit and credit. The rate is the latest one dated on or before
        // the entry: 12 March takes that of 8 March, 5.4567. An entry with a debit counts on the
        // debit side only, and an account without entries is absent from the map.
        std::map<qint64, std::pair<Currency, Currency>> r;
        db::Statement s(dm->Database1,
                        "select lc.PCCODIGO, "
                        "sum(case when lc.LCVALORDEBITO > 0 then round(lc.LCVALORDEBITO / cm.CMVALOR, 2) else 0 end), "
                        "sum(case when lc.LCVALORDEBITO > 0 then 0 else round(lc.LCVALORCREDITO / cm.CMVALOR, 2) end) "
                        "from ACBM19LC lc join AUGC05CM cm on cm.MOEDA = '02' and cm.CMDATA = (select max(x.CMDATA) "
                        "from AUGC05CM x where x.MOEDA = '02' and x.CMDATA <= lc.LCDATALANCAMENTO) "
                        "where lc.PACODIGO = 1 and lc.LCDATALANCAMENTO between :i and :f group by lc.PCCODIGO");
        s.setParams({{"i", primeiro}, {"f", primeiro.addDays(primeiro.daysInMonth() - 1)}});
        s.execute();
        while (s.fetch())
            r[s.value(0).asInt()] = {s.value(1).asCurrency(), s.value(2).asCurrency()};
        return r;
    };
    const auto emFevereiro = convertidos(fevereiro);
    const auto emMarco = convertidos(Marco);
    // 12.345 lies exactly between two cents, so this fixes the rounding as upwards before the
    // result is used to judge the statement.
    ASSERT_EQ(emFevereiro.at(5).first, valor("12.35"));
    ASSERT_GT(emMarco.size(), 5u);

    GerarBalancete(dados, emEuros, 1, 2, 2, {}, "2024", "Balancete", 0, 0, 0, {}, {}, "Reduzido",
                   "Todos Lançamentos", "Todas as Contas", false);
    dados.cdsBalancete.first();
    EXPECT_EQ(dados.cdsBalancete.fieldByName("Periodo").asString(), "01/02/2024 Até 29/02/2024 - Moeda 02");
    auto txt = [](Currency c) { return c.toString(); };
    struct Linha {
        QString tipo;
        qint64 superior;
        Currency anterior, debito, credito, atual;
    };
    // Rows by month and then by account. A row repeated for the same month and account would
    // replace the earlier one.
    std::map<int, std::map<qint64, Linha>> blocos;
    db::ClientDataSet& d = dados.cdsBalancete;
    for (d.first(); !d.eof(); d.next())
        blocos[int(d.fieldByName("MES").asInteger())][d.fieldByName("PCCODIGO").asInteger()] = {
            d.fieldByName("PCTIPO").asString(), d.fieldByName("CONTA_SUPERIOR").asInteger(),
            d.fieldByName("SLD_ANTERIOR").asCurrency(), d.fieldByName("MVTO_DEBITO").asCurrency(),
            d.fieldByName("MVTO_CREDITO").asCurrency(), d.fieldByName("SLD_ATUAL").asCurrency()};
    ASSERT_EQ(blocos.size(), 2u);
    for (const auto& [mes, linhas] : blocos) {
        const auto& movimento = mes == 2 ? emFevereiro : emMarco;
        // Filled during the first pass over the month and compared in a second one, since a
        // parent's total is complete only after all its children have been read.
        std::map<qint64, Linha> filhos;
        int analiticas = 0;
        for (const auto& [conta, l] : linhas) {
            const std::string onde = std::to_string(mes) + "/" + std::to_string(conta);
            EXPECT_EQ(txt(l.anterior + l.debito - l.credito), txt(l.atual)) << onde;
            Linha& f = filhos[l.superior];
            f.anterior += l.anterior;
            f.debito += l.debito;
            f.credito += l.credito;
            f.atual += l.atual;
            if (l.tipo != u"A")
                continue;
            ++analiticas;
            // An account without entries in the month is expected with zero on both sides, not
            // left out of the comparison.
            const auto m = movimento.count(conta) ? movimento.at(conta) : std::pair<Currency, Currency>();
            const auto f2 = emFevereiro.count(conta) ? emFevereiro.at(conta) : std::pair<Currency, Currency>();
            EXPECT_EQ(txt(l.debito), txt(m.first)) << onde;
            EXPECT_EQ(txt(l.credito), txt(m.second)) << onde;
            // February opens at zero because nothing was posted before it. March opens with
            // February's debit minus credit, already rounded entry by entry, so no difference in
            // cents may appear between the months.
            EXPECT_EQ(txt(l.anterior), txt(mes == 2 ? Currency() : f2.first - f2.second)) << onde;
        }
        EXPECT_GT(analiticas, 10) << mes;
        for (const auto& [conta, l] : linhas) {
            // Analytic rows were checked against the entries above, and a parent whose children
            // are not in the statement has no sum to be compared with.
            if (l.tipo == u"A" || !filhos.count(conta))
                continue;
            const Linha& f = filhos.at(conta);
            const std::string onde = std::to_string(mes) + "/" + std::to_string(conta);
            EXPECT_EQ(txt(l.anterior), txt(f.anterior)) << onde;
            EXPECT_EQ(txt(l.debito), txt(f.debito)) << onde;
            EXPECT_EQ(txt(l.credito), txt(f.credito)) << onde;
            EXPECT_EQ(txt(l.atual), txt(f.atual)) << onde;
        }
    }
}

TEST_F(SaldosTest, AMissingRateStopsTheRunAndWritesNothingForTheMonth)
{
    // A rate of zero counts as no rate. It also hides earlier ones: an entry of 12 February finds
    // this row and does not fall back to an older rate.
    dm->Database1.execute("insert into AUGC05CM values ('02', '2024-02-10', 0)");
    const struct Case {
        const char* data;
    } cases[] = {{"01/01/2024"}, {"12/02/2024"}};
    for (const Case& c : cases) {
        const QDate d = dia(c.data);
        const QDate primeiro(d.year(), d.month(), 1);
        // In February this entry falls on the 6th, before the zero rate, and can be converted; the
        // one on the 12th cannot. The month must still end without a single row, so conversion has
        // to finish before balances are written.
        lancar(5, primeiro.addDays(5), "100", "0");
        lancar(6, d, "0", "100");
        driver.expectWarning(QString("Cotação da moeda 02 não encontrada em %1.\rCálculo de Saldos Cancelado.").arg(c.data));
        EXPECT_THROW(mes(opcoes, "02", primeiro), Abort) << c.data;
        // Counts from the month onwards, so a row carried to the following month would be caught
        // too.
        EXPECT_EQ(linhas("SCPERIODO >= :p", {{"p", QDateTime(primeiro, QTime(0, 0))}}), 0) << c.data;
    }
}

TEST_F(SaldosTest, ProcessingYearPlusOneAsksAndRebuildsTheRestOfTheProcessingYearFirst)
{
    opcoes.ckDataProc = true;
    opcoes.cbMes = 2;
    driver.expectQuestion("Deseja Realmente Atualizar os Saldos das Contas?", "Sim");
    driver.expectQuestion("Aviso: Atualização de Saldos das Contas pode distorcer saldo entre exercícios.\r"
                          "Data de Processamento \"01/03/2024\"  difere um ano do exercício \"2025\".\r"
                          "Tem certeza de que deseja continuar?",
                          "Sim");
    CtbVerificarSaldosPeriodo(opcoes, 4, "2025", "00");
    // Ten months from the processing month to December, then the four requested. Rebuilding 2025
    // alone would open January from a December balance that was never brought up to date.
    EXPECT_EQ(mesesAtualizados(),
              (QStringList{"01/03/2024", "01/04/2024", "01/05/2024", "01/06/2024", "01/07/2024", "01/08/2024",
                           "01/09/2024", "01/10/2024", "01/11/2024", "01/12/2024", "01/01/2025", "01/02/2025",
                           "01/03/2025", "01/04/2025"}));
    // Account 6 has no entries after March 2024, so its closing must arrive unchanged through
    // eleven carries, across the turn of the year.
    EXPECT_EQ(saldo(6, "00", dia("01/02/2025")).atual, valor("35914.22"));
    EXPECT_FALSE(ug::SplashForm().isVisible());
}

TEST_F(SaldosTest, TheExerciseChecksStopOrSkip)
{
    // Refusing the consolidated question, a year two ahead and refusing the year-plus-one question
    // all abort. Accepting the consolidated question, refusing the rebuild and a month before the
    // processing month return normally, so the caller goes on with the balances as they are. None
    // of the six rebuilds anything.
    const struct Case {
        const char* nome;
        bool consolidados, dataProc;
        int mes;
        const char* ano;
        std::vector<std::pair<QString, QString>> perguntas;  // text, answer
        QString aviso;
        bool aborta;
    } cases[] = {
        {"consolidated, Não", true, false, 3, "2024",
         {{"AVISO - Emissão Consolidada: \rSaldos não serã atualizados.\rSaldos Individuais estão Atualizados?", "Não"}},
         {}, true},
        {"consolidated, Sim", true, true, 3, "2024", {{"Saldos Individuais estão Atualizados?", "Sim"}}, {}, false},
        {"rebuild, Não", false, true, 3, "2024", {{"Deseja Realmente Atualizar os Saldos das Contas?", "Não"}}, {}, false},
        {"another year", false, true, 3, "2026", {{"Deseja Realmente Atualizar os Saldos das Contas?", "Sim"}},
         "Aviso: atualização de Saldos das Contas abortada.\rData de Processamento: \"01/03/2024\" \r"
         "não corresponde ao Exercício selecionado \"2026\".",
         true},
        {"year plus one, Não", false, true, 3, "2025",
         {{"Deseja Realmente Atualizar os Saldos das Contas?", "Sim"}, {"difere um ano do exercício", "Não"}}, {}, true},
        {"before the processing month", false, true, 2, "2024",
         {{"Deseja Realmente Atualizar os Saldos das Contas?", "Sim"}}, {}, false},
    };
    for (const Case& c : cases) {
        // The trace builds up over the loop, so it is emptied to make the list of months speak for
        // this case alone.
        trace.clear();
        opcoes.ckEmiteConsolidados = c.consolidados;
        opcoes.ckDataProc = c.dataProc;
        opcoes.ckAtualizaSaldos = true;
        opcoes.cbMes = c.mes;
        for (const auto& [texto, resposta] : c.perguntas)
            driver.expectQuestion(texto, resposta);
        if (!c.aviso.isEmpty())
            driver.expectWarning(c.aviso);
        if (c.aborta)
            EXPECT_THROW(CtbVerificarSaldosPeriodo(opcoes, c.mes, c.ano, "00"), Abort) << c.nome;
        else
            CtbVerificarSaldosPeriodo(opcoes, c.mes, c.ano, "00");
        EXPECT_TRUE(mesesAtualizados().isEmpty()) << c.nome;
        EXPECT_EQ(linhas("1 = 1"), 0) << c.nome;
        EXPECT_FALSE(ug::SplashForm().isVisible()) << c.nome;
        // Checked inside the loop, so a question or warning that never appeared is charged to its
        // own case and does not answer for the next.
        driver.verify();
    }
}

TEST_F(SaldosTest, TheProcessingMonthStartsTheYearAndTheSqlSwitchShowsEachMonth)
{
    // With this switch on, a warning is shown after each month, so a run of two months needs two
    // of them expected, in order.
    dm->bDetectarErroSQL = true;
    opcoes.ckDataProc = true;
    driver.expectQuestion("Deseja Realmente Atualizar os Saldos das Contas?", "Sim");
    driver.expectWarning("Calculado: 01/03/2024");
    driver.expectWarning("Calculado: 01/04/2024");
    CtbVerificarSaldosPeriodo(opcoes, 4, "2024", "02");
    EXPECT_EQ(mesesAtualizados(), (QStringList{"01/03/2024", "01/04/2024"}));
    EXPECT_TRUE(saldo(9, "02", dia("01/04/2024")).existe);
}

TEST_F(SaldosTest, AnInvalidMonthStopsBeforeAnyMonthIsRebuilt)
{
    // RetornaPeriodo takes month 13 as January of the next year, but the period routine refuses
    // it. The check comes after the question, which is why the answer is still expected.
    opcoes.ckAtualizaSaldos = true;
    driver.expectQuestion("Deseja Realmente Atualizar os Saldos das Contas?", "Sim");
    driver.expectWarning("Erro: \rData de Atualização Saldo das Contas Inválida!");
    EXPECT_THROW(CtbVerificarSaldosPeriodo(opcoes, 13, "2024", "00"), Abort);
    EXPECT_TRUE(mesesAtualizados().isEmpty());
    EXPECT_EQ(linhas("1 = 1"), 0);
    EXPECT_FALSE(ug::SplashForm().isVisible());
}

TEST_F(SaldosTest, AFailingAccountIsReportedAndLeavesNeitherHalf)
{
    // The trigger refuses only the April row that March's rebuild of account 12 carries forward,
    // so the failure comes in the second of the account's two writes.
    ddl({"create exception E_SALDO_TESTE 'Saldo recusado pelo teste'",
         "create trigger TR_SALDO_TESTE for ACBC21SC before insert or update as begin "
         "if (new.PCCODIGO = 12 and new.SCPERIODO = '2024-04-01') then exception E_SALDO_TESTE; end"});
    driver.expectError("Saldo recusado pelo teste");
    // No Abort here, unlike in the company's currency: each account is written on its own. Account
    // 12 loses its March row together with the refused April one, while accounts 9 and 21 keep
    // theirs.
    mes(opcoes, "02", Marco);
    EXPECT_FALSE(saldo(12, "02", Marco).existe);
    EXPECT_TRUE(saldo(9, "02", Marco).existe);
    EXPECT_TRUE(saldo(21, "02", dia("01/04/2024")).existe);
    EXPECT_EQ(traceOf("[AtualizaSaldoContas]").filter(" EXCEPTION --> ").size(), 1);
}

TEST_F(SaldosTest, TwoAttachmentsFillingTheWorkTableSeeOnlyTheirOwnRows)
{
    db::Connection outra(params);
    outra.open();
    outra.execute("insert into ACBM19TM (LCSEQUENCIA, PCCODIGO, LCVALORDEBITO, LCDATALANCAMENTO, PACODIGO) "
                  "values (900001, 5, 10, '2024-03-10', 1)");
    // Committed before the other side looks, so its row stays unseen because the work table is
    // separate for each attachment, not because a transaction is still open.
    outra.shared().commitRetaining();

    InserirLancamentosEmMoedaTmp(Marco, dia("31/03/2024"), "02");
    dm->IBTransaction1().commitRetaining();
    // The entries are counted without a company filter, so the work table must hold the whole
    // month for every company, with nothing left from the other attachment.
    EXPECT_EQ(scalar("select count(*) from ACBM19TM").asInt(),
              scalar("select count(*) from ACBM19LC where LCDATALANCAMENTO between '2024-03-01' and '2024-03-31'").asInt());
    EXPECT_EQ(scalar("select count(*) from ACBM19TM where LCSEQUENCIA = 900001").asInt(), 0);
    // The entries were converted in this attachment's rows only.
    EXPECT_EQ(scalar("select LCVALORDEBITO from ACBM19TM where LCSEQUENCIA = 1").asCurrency(), valor("9259.26"));
    // The other attachment still has its single row after the commit on this side, with the 10
    // neither converted nor removed.
    EXPECT_EQ(outra.scalar("select count(*) from ACBM19TM").asInt(), 1);
    EXPECT_EQ(outra.scalar("select LCVALORDEBITO from ACBM19TM").asCurrency(), valor("10"));
}
