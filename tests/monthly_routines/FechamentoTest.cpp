/*
 * Drives the month-end tabs of the monthly-routines window (balance transfer, deletion by lot and
 * dates, expense apportionment) and checks what a run leaves in the tables, the audit and the
 * dialogs. A database test seeds entries or stored balances, commits them, opens the window on a
 * tab and queues the dialogs it expects before clicking, because the click runs the routine to its
 * end; it then calls driver.verify() and reads the tables back. The fixture's dm, driver and trace
 * are shared state. Where two clerks matter, a second connection changes rows from a question's
 * callback or a log line. The apportionment fixture builds on the same helpers and adds a second
 * company as target branch.
 */
#include "ArquivoTextoFixture.h"
#include "Connection.h"
#include "Controls.h"
#include "DbGrid.h"
#include "ImportacaoFixture.h"
#include "LinhasLidas.h"
#include "ProgressWindow.h"
#include "SaldosGravados.h"
#include "PtBr.h"
#include "Statement.h"
#include "TestDirs.h"
#include "UiDriver.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalFechamento.h"
#include "uCTBRelatoriosNovosSaldos.h"
#include "uJanela.h"
#include "uLog.h"

#include <QDir>
#include <QProgressBar>
#include <QTest>
#include <map>

using namespace ctb;
using namespace ctb::monthly_routines;

namespace {

// The deletion tests expect this text both bare and followed by the counts of rows deleted, so a
// change of wording here touches the transfer, the deletion and the apportionment alike.
const QString kSucesso = QStringLiteral("Operação efetuada com sucesso!");

// The parse result is dereferenced unchecked, so the text must be a readable amount. Callers write
// cents after a comma ("-15200,00") or after a point ("100.01"); the apportionment expects 33,33
// from 33.33 % of the latter, so the point there is a decimal one.
Currency valor(const char* texto) { return *ptbr::parseCurrency(texto); }

}  // namespace

// The month-end tabs on the sample company 1: DRE account 33, result accounts
// 38 (class 3), 41 (3), 52 and 53 (class 4), balance-sheet accounts 9 (class 1)
// and 21 (class 2).
class FechamentoTest : public ImportacaoTest {
protected:
    // Takes the tab as a pointer to member, since the window does not exist until it is shown
    // here. The processing date is fixed at 01/03/2024 before the window opens, in step with the
    // March data of the tests. Tests that open the window in a loop close it at the end of each
    // pass, so the next call starts from a fresh one.
    TfmCtbRotinaMensal& abrir(ui::TabSheet* TfmCtbRotinaMensal::*aba)
    {
        dm->dDataProcessamento = QDate(2024, 3, 1);
        ShowJanelaCtb("fmCtbRotinaMensal");
        TfmCtbRotinaMensal& f = ctb::test::Aberta(fmCtbRotinaMensal);
        f.pcRotinas->setActivePage(f.*aba);
        return f;
    }
    // A stored balance the transfer reads as it is.
    void saldo(int conta, const char* atual, const QString& moeda = "00", const QDate& periodo = QDate(2024, 3, 1))
    {
        // Only SCSALDOATUAL carries the amount: previous balance, debit and credit are 0, and no
        // entry is posted to back the figure. A test that wants the entries to decide must post
        // them as well.
        exec("insert into ACBC21SC (PCCODIGO, PACODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, SCSALDOATUAL, "
             "SCVALORDEBITO, SCVALORCREDITO) values (:c, 1, :m, :p, 0, :a, 0, 0)",
             {{"c", conta}, {"m", moeda}, {"p", periodo}, {"a", valor(atual)}});
        test::SaldosGravadosEmDia(dm->Database1);
    }
    // An entry of company `empresa` straight into the table.
    void lancamento(int sequencia, int lote, const QDate& data, std::optional<int> grupo = {}, int conta = 9,
                    int empresa = 1, const QDateTime& inclusao = {})
    {
        // The row is a lone debit of 1,00 with no credit to match, so lots built with this helper
        // do not balance. The inclusion date falls back to the entry date when none is given,
        // which matters to the selection by inclusion days, and a missing group is stored as null.
        exec("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, "
             "LCDATAINCLUSAO, PACODIGO, LCRECODIGO, LCHISTORICO) values (:s, :c, :l, 1, 0, :d, :i, :e, :g, 'H')",
             {{"s", sequencia}, {"c", conta}, {"l", lote}, {"d", data},
              {"i", inclusao.isValid() ? db::Value(inclusao) : db::Value(data)}, {"e", empresa},
              {"g", grupo ? db::Value(*grupo) : db::Value()}});
        // A group is held twice, in the entry's LCRECODIGO and in a link row of ACBM19LCRE. Both
        // are written here so that the tests can check that a deletion takes the two together; an
        // entry without a group has no link row.
        if (grupo)
            exec("insert into ACBM19LCRE (LCRECODIGO, PACODIGO, LCCODIGO) values (:g, :e, :s)",
                 {{"g", *grupo}, {"e", empresa}, {"s", sequencia}});
    }
    qint64 contar(const QString& sql, const db::Params& p = {}) { return scalar(sql, p).asInt(); }
    // Gives one string per row, its columns joined by a space, in the order the query returns
    // them. Callers that expect several rows therefore need an "order by", and a query without
    // rows gives an empty list.
    QStringList linhas(const QString& sql)
    {
        db::Statement s(dm->Database1, sql);
        s.execute();
        QStringList out;
        while (s.fetch()) {
            QStringList l;
            for (int i = 0; i < s.columnCount(); ++i)
                l << s.value(i).asString();
            out << l.join(u' ');
        }
        return out;
    }
    // The transfer's rows of a lot: "side account debit credit contra date id origin".
    QStringList transferidos(int lote)
    {
        // The filter on origin "TS" keeps entries that were already in the lot out of the
        // comparison, and the order by sequence shows each "P" row directly followed by its "C"
        // row. The casts fix two decimals, so the expected strings read "500.00" and "0.00".
        return linhas(QStringLiteral("select LCTIPO, PCCODIGO, cast(LCVALORDEBITO as numeric(18,2)), "
                                     "cast(LCVALORCREDITO as numeric(18,2)), LCCONTRAPARTIDA, "
                                     "cast(LCDATALANCAMENTO as date), LCID, LCMOVIMENTOTIPO from ACBM19LC "
                                     "where LCLOTE = %1 and LCMOVIMENTOTIPO = 'TS' order by LCSEQUENCIA")
                          .arg(lote));
    }
    // The deletion tab on `lote`, each value the bar moves to after a unit kept in `barra`.
    TfmCtbRotinaMensal& abrirExclusao(const QString& lote, QList<int>& barra)
    {
        TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsExclusaoLote);
        f.edExcLote->setText(lote);
        // The slot skips 0, the bar's resting value, and records the other moves. It holds the
        // caller's list by reference, so that list must outlive the bar's movements: the callers
        // declare it before opening the window and close the window before the list goes out of
        // scope.
        QObject::connect(f.PbExclusao, &QProgressBar::valueChanged, [&barra](int v) {
            if (v > 0)
                barra << v;
        });
        return f;
    }
    // The period is fixed at March 2024. Questions, warnings and errors must be queued on the
    // driver before this call, since the click runs the whole transfer and verify() follows at
    // once. An empty history leaves the routine to write its own text, and item 1 of the DRE list
    // narrows the transfer to accounts closed monthly.
    void transferir(TfmCtbRotinaMensal& f, const QString& lote, int dre = 0, const QString& historico = {})
    {
        f.mdTraDataInicio->setStoredText("03/24");
        f.cbTraDRE->setItemIndex(dre);
        f.edTraLote->setText(lote);
        f.edHistorico->setText(historico);
        f.bbExecutar->click();
        driver.verify();
    }
};

// ---- balance transfer

TEST_F(FechamentoTest, EachResultBalanceBecomesAClosingPairOnTheDREAccount)
{
    // Three balances belong in the list: 38, 52 and 53. The other four each fail one condition
    // (class 1, class 2, currency, month), so a condition dropped from the search shows up as an
    // extra line.
    saldo(38, "500");
    saldo(52, "-300");
    saldo(53, "0");
    saldo(9, "700");               // class 1
    saldo(21, "100");              // class 2
    saldo(41, "50", "01");         // another currency
    saldo(41, "80", "00", QDate(2024, 2, 1));  // another month
    commit();
    TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsTransf);
    f.mdTraDataInicio->setStoredText("03/24");
    f.bbPesquisar->click();
    driver.verify();
    QStringList listados;
    for (f.quPesquisa.first(); !f.quPesquisa.eof(); f.quPesquisa.next())
        listados << f.quPesquisa.fieldByName("PCCODIGO").asString() + " " +
                        f.quPesquisa.fieldByName("SCSALDOATUAL").displayText();
    // Account 53 is listed with its zero balance although the transfer below makes no pair of it:
    // the search shows zero balances, the posting skips them.
    EXPECT_EQ(listados, (QStringList{"38 500,00", "52 -300,00", "53 0,00"}));
    EXPECT_EQ(f.dbgdTraContas->dataSource(), &f.dsPesquisa);

    driver.expectWarning(kSucesso);
    transferir(f, "900");
    const QString dre = "DRE Código: 33 Descrição: Lucros ou Prejuízos Acumulados";
    // A balance is debit minus credit, so the "P" row posts the opposite side to bring the account
    // to zero. 38 stands at 500,00 and is credited 500,00 while 33 is debited; 52 stands at
    // -300,00 and is debited 300,00 while 33 is credited. The date is the last day of the typed
    // month.
    EXPECT_EQ(transferidos(900), (QStringList{"P 38 0.00 500.00 33 2024-03-31 E TS",
                                              "C 33 500.00 0.00 38 2024-03-31 E TS",
                                              "P 52 300.00 0.00 33 2024-03-31 E TS",
                                              "C 33 0.00 300.00 52 2024-03-31 E TS"}));
    // Each row names the other's sequence.
    EXPECT_EQ(contar("select count(*) from ACBM19LC P join ACBM19LC C on C.LCSEQUENCIA = P.LCCONTRAPARTIDASEQ "
                     "and P.LCSEQUENCIA = C.LCCONTRAPARTIDASEQ where P.LCTIPO = 'P' and C.LCTIPO = 'C' "
                     "and P.LCLOTE = 900 and C.LCLOTE = 900"),
              2);
    // Without a typed history the two rows differ: the "P" row names the DRE account the balance
    // goes to, the "C" row the account it came from.
    EXPECT_EQ(linhas("select LCHISTORICO from ACBM19LC where LCLOTE = 900 order by LCSEQUENCIA"),
              (QStringList{"Transferido para conta " + dre, "Transferido da conta 38", "Transferido para conta " + dre,
                           "Transferido da conta 52"}));
    EXPECT_TRUE(traceOf("[TfmCtbRotinaMensal.TransferirCtbSaldos]").contains(" código e nome da DRE=" + dre));
    EXPECT_TRUE(traceOf("[TfmCtbRotinaMensal.PesquisarCtbSaldos]").filter("SQL-->").size() >= 1);

    // A typed history goes on both rows.
    driver.expectWarning(kSucesso);
    // This is a second transfer of the same month into another lot. The check reads the histories
    // alone, and "distinct" folds the rows into one line, so a row that kept the default text
    // would appear as a second one.
    transferir(f, "901", 0, "Encerramento de março");
    EXPECT_EQ(linhas("select distinct LCHISTORICO from ACBM19LC where LCLOTE = 901"),
              QStringList{"Encerramento de março"});
}

// The balances rebuilt, then a sale of 500,00 the stored balances do not hold:
// the tab lists what the entries give and the transfer leaves every result
// account of March at zero by the entries.
TEST_F(FechamentoTest, TheTransferClosesWhatTheEntriesHold)
{
    // The order matters: the balances are rebuilt before the sale is posted, so the stored figures
    // lack the 500,00. With the sale posted first, a transfer that trusted the stored balances
    // would pass this test as well.
    reports::OpcoesSaldos o;
    o.ckAtualizaSaldos = true;
    driver.expectQuestion("Deseja Realmente Atualizar os Saldos das Contas?", "Sim");
    reports::CtbVerificarSaldosPeriodo(o, 12, "2024", "00");
    // The helper posts a debit of 1,00, so each row is corrected afterwards: account 9 ends with a
    // debit of 500,00, account 38 with a credit of 500,00.
    lancamento(70001, 5, QDate(2024, 3, 20), {}, 9);
    exec("update ACBM19LC set LCVALORDEBITO = 500 where LCSEQUENCIA = 70001");
    lancamento(70002, 5, QDate(2024, 3, 20), {}, 38);
    exec("update ACBM19LC set LCVALORDEBITO = 0, LCVALORCREDITO = 500 where LCSEQUENCIA = 70002");
    commit();
    // Each result account's balance at the end of March by the entries, when not zero.
    const auto abertas = [this] {
        // Sums from the first entry on, with no lower date, because a balance at the end of March
        // carries the earlier months. Accounts ordered under 1 and 2 are balance-sheet accounts
        // and are left out, as are entries whose account the chart lacks, through the inner join.
        // Zero sums are dropped, so an empty map means that no result account is open.
        db::Statement q(dm->Database1,
                        "select lc.PCCODIGO, sum(coalesce(lc.LCVALORDEBITO, 0) - coalesce(lc.LCVALORCREDITO, 0)) "
                        "from ACBM19LC lc join ACBC15PC pc on pc.PACODIGO = lc.PACODIGO and pc.PCCODIGO = lc.PCCODIGO "
                        "where lc.PACODIGO = 1 and lc.LCDATALANCAMENTO <= '2024-03-31' "
                        "and pc.PCORDENACAO not starting with '1' and pc.PCORDENACAO not starting with '2' "
                        "group by lc.PCCODIGO order by lc.PCCODIGO");
        q.execute();
        std::map<qint64, Currency> r;
        while (q.fetch())
            if (!q.value(1).asCurrency().isZero())
                r[q.value(0).asInt()] = q.value(1).asCurrency();
        return r;
    };
    const auto antes = abertas();
    // The figure includes the sale: without its credit of 500,00 the entries would give
    // -14.700,00. This guards the setup, since a rebuild or an update that went wrong would
    // otherwise make the later comparisons meaningless.
    ASSERT_EQ(antes.at(38), valor("-15200,00"));

    TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsTransf);
    f.mdTraDataInicio->setStoredText("03/24");
    f.bbPesquisar->click();
    driver.verify();
    // The search lists zero balances too, while the map taken from the entries leaves them out, so
    // zeros are skipped here to make the two comparable.
    std::map<qint64, Currency> listados;
    for (f.quPesquisa.first(); !f.quPesquisa.eof(); f.quPesquisa.next())
        if (!f.quPesquisa.fieldByName("SCSALDOATUAL").asCurrency().isZero())
            listados[f.quPesquisa.fieldByName("PCCODIGO").asInteger()] =
                f.quPesquisa.fieldByName("SCSALDOATUAL").asCurrency();
    EXPECT_EQ(listados, antes);

    driver.expectWarning(kSucesso);
    transferir(f, "900");
    // The closing pairs are dated 31 March and so fall inside the query's own limit. That is why
    // the same query, run again, now finds nothing open.
    EXPECT_EQ(abertas(), (std::map<qint64, Currency>{}));
}

TEST_F(FechamentoTest, OnlyMonthlyClosedAccountsWithApenasMensal)
{
    saldo(38, "500");
    saldo(52, "-300");
    // Both accounts hold a balance, but 52 alone is marked "M". With item 1 of the DRE list
    // chosen, 38 must stay out although it would be transferred under item 0.
    exec("update ACBC15PC set PCDREEXCLUSIVO = 'M' where PCCODIGO = 52 and PACODIGO = 1");
    commit();
    TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsTransf);
    driver.expectWarning(kSucesso);
    transferir(f, "900", 1);
    EXPECT_EQ(transferidos(900), (QStringList{"P 52 300.00 0.00 33 2024-03-31 E TS",
                                              "C 33 0.00 300.00 52 2024-03-31 E TS"}));
}

TEST_F(FechamentoTest, ATargetLotWithEntriesIsAskedAbout)
{
    // The pairs close what the entries hold: one for each result account open at
    // the end of March (the lot's entry is on a balance-sheet account).
    const qint64 abertas = contar(
        "select count(*) from (select lc.PCCODIGO from ACBM19LC lc join ACBC15PC pc on pc.PACODIGO = lc.PACODIGO "
        "and pc.PCCODIGO = lc.PCCODIGO where lc.PACODIGO = 1 and lc.LCDATALANCAMENTO <= '2024-03-31' "
        "and pc.PCORDENACAO not starting with '1' and pc.PCORDENACAO not starting with '2' group by lc.PCCODIGO "
        "having sum(coalesce(lc.LCVALORDEBITO, 0) - coalesce(lc.LCVALORCREDITO, 0)) <> 0)");
    // With no open account the expected number of new rows would be 0 in every case, and a
    // transfer that did nothing would pass.
    ASSERT_GT(abertas, 0);
    struct Caso {
        const char* nome;
        QStringList respostas;
        qint64 antigos, novos;
    };
    // The last two figures are how often entry 70001 survives and how many transfer rows the lot
    // gains. A pair is two rows, hence 2 * abertas: with three open accounts, six rows. The second
    // answer decides about the old entry alone; a "Não" there still lets the transfer go on, while
    // a "Não" to the first question ends it.
    const Caso casos[] = {
        {"Não stops", {"Não"}, 1, 0},
        {"Sim then Sim empties the lot", {"Sim", "Sim"}, 0, 2 * abertas},
        {"Sim then Não keeps it", {"Sim", "Não"}, 1, 2 * abertas},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("delete from ACBM19LCRE where LCCODIGO = 70001");
        // Emptying lot 900 also removes the closing pairs of the case before, which reopens the
        // result accounts. Without this the count taken once above the loop would no longer hold
        // for the next case.
        exec("delete from ACBM19LC where LCLOTE = 900");
        lancamento(70001, 900, QDate(2024, 3, 5), 7001);
        commit();
        TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsTransf);
        driver.expectQuestion("Lote já possui lançamentos digitados! Deseja excluir lançamentos do lote?",
                              c.respostas[0]);
        // A single answer means that the run ends at the first question, so neither the
        // confirmation nor the success message is queued; if one appeared, it would be unexpected.
        if (c.respostas.size() > 1) {
            driver.expectQuestion("Tem certeza de que deseja excluir lançamentos do lote 900 ?", c.respostas[1]);
            driver.expectWarning(kSucesso);
        }
        transferir(f, "900");
        EXPECT_EQ(contar("select count(*) from ACBM19LC where LCSEQUENCIA = 70001"), c.antigos);
        EXPECT_EQ(contar("select count(*) from ACBM19LCRE where LCCODIGO = 70001"), c.antigos);
        EXPECT_EQ(contar("select count(*) from ACBM19LC where LCLOTE = 900 and LCMOVIMENTOTIPO = 'TS'"), c.novos);
        f.Close();
    }
}

// Another clerk posts into the lot while the question about it waits: emptying
// the lot takes the entries the user was asked about, never that one.
TEST_F(FechamentoTest, EmptyingTheLotLeavesAnEntryAnotherClerkPostedWhileTheQuestionWaited)
{
    // This stored balance does not decide how many pairs are expected: the count below is taken
    // from the entries, which were changed after it was written.
    saldo(38, "500");
    lancamento(70001, 900, QDate(2024, 3, 5), 7001);
    lancamento(70003, 900, QDate(2024, 3, 5));
    lancamento(70004, 900, QDate(2024, 3, 5));
    commit();
    // A separate connection has its own transaction, so its changes reach the routine only once
    // committed, as another clerk's would. The commit at the end of the log hook is therefore part
    // of the scenario.
    db::Connection b(params);
    b.open();
    // While the question waits, B posts into the lot, moves one of its entries
    // to another lot and puts another on another account.
    ug::DefinirDestinoLog([&](const ug::LinhaLog& l) {
        trace.push_back(l);
        // The routine's own log line serves as the signal for B to act, so the text must match
        // letter for letter, its spelling included. If the routine logged something else, B would
        // post nothing and the check on 70002 below would fail.
        if (l.text == u"Se lote existe, aborta ou exlcui-o") {
            b.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, "
                      "LCDATALANCAMENTO, PACODIGO, LCHISTORICO) values (70002, 9, 900, 5, 0, '2024-03-05', 1, 'De B')");
            b.execute("update ACBM19LC set LCLOTE = 901 where LCSEQUENCIA = 70003");
            b.execute("update ACBM19LC set PCCODIGO = 5 where LCSEQUENCIA = 70004");
            b.shared().commit();
        }
    });
    // The result accounts open at the end of March by the entries the transfer keeps.
    const int abertas = contar(
        "select count(*) from (select lc.PCCODIGO from ACBM19LC lc join ACBC15PC pc "
        "on pc.PACODIGO = lc.PACODIGO and pc.PCCODIGO = lc.PCCODIGO where lc.PACODIGO = 1 "
        "and lc.LCDATALANCAMENTO <= '2024-03-31' and lc.LCSEQUENCIA <> 70001 "
        "and pc.PCORDENACAO not starting with '1' and pc.PCORDENACAO not starting with '2' "
        "group by lc.PCCODIGO having sum(coalesce(lc.LCVALORDEBITO, 0) - coalesce(lc.LCVALORCREDITO, 0)) <> 0)");
    ASSERT_GT(abertas, 0);
    TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsTransf);
    driver.expectQuestion("Lote já possui lançamentos digitados! Deseja excluir lançamentos do lote?", "Sim");
    driver.expectQuestion("Tem certeza de que deseja excluir lançamentos do lote 900 ?", "Sim");
    driver.expectWarning(kSucesso);
    transferir(f, "900");
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCSEQUENCIA = 70001"), 0);
    EXPECT_EQ(contar("select count(*) from ACBM19LCRE where LCCODIGO = 70001"), 0);
    EXPECT_EQ(linhas("select LCHISTORICO from ACBM19LC where LCSEQUENCIA = 70002"), QStringList{"De B"});
    // The entry moved out is another lot's now; the one on another account is still the lot's, emptied.
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCSEQUENCIA = 70003 and LCLOTE = 901"), 1);
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCSEQUENCIA = 70004"), 0);
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCLOTE = 900 and LCMOVIMENTOTIPO = 'TS'"), 2 * abertas);
}

TEST_F(FechamentoTest, TheTransferStopsOnABadLotOrNoDREAccount)
{
    saldo(38, "500");
    commit();
    TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsTransf);
    // An empty lot, one of blanks and one with a letter all get the same refusal. Each pass queues
    // its own warning because an expectation covers one dialog.
    for (const char* lote : {"", "  ", "12a"}) {
        driver.expectWarning("Lote Inválido. Operação Abortada!");
        transferir(f, lote);
    }
    exec("update AUGC01PA set PACODIGOCTARESDRE = null where PACODIGO = 1");
    commit();
    const QString dreInvalida =
        "DRE Inválida. Operação Abortada!\rVerifique a conta DRE informada nos Dados da Empresa Processada.";
    driver.expectWarning(dreInvalida);
    transferir(f, "900");
    // A synthetic account takes no pairs: refused before the lot is asked about,
    // or after, when another clerk makes it synthetic while the question waits.
    const QString sintetica = dreInvalida
                              + "\rConta Inválida. Lançamentos devem ser realizados apenas em contas analíticas.\r"
                                "Conta: 37";
    // Account 37 is synthetic in the sample chart. Entry 70001 is put in the lot on purpose: the
    // lot question would now be due, and as none is queued, its appearance would show that the DRE
    // account had been checked too late.
    exec("update AUGC01PA set PACODIGOCTARESDRE = 37 where PACODIGO = 1");
    lancamento(70001, 900, QDate(2024, 3, 5));
    commit();
    driver.expectWarning(sintetica);
    transferir(f, "900");
    exec("update AUGC01PA set PACODIGOCTARESDRE = 33 where PACODIGO = 1");
    commit();
    db::Connection b(params);
    b.open();
    driver.expectQuestion("Lote já possui lançamentos digitados! Deseja excluir lançamentos do lote?", "Sim");
    // The callback acts while the second question is open, after the first check of account 33 has
    // passed. The transfer must therefore check again after the answers, and before it empties the
    // lot: entry 70001 must still be there although both answers were "Sim".
    driver.expectQuestion("Tem certeza de que deseja excluir lançamentos do lote 900 ?", "Sim", [&] {
        b.execute("update ACBC15PC set PCTIPO = 'S' where PACODIGO = 1 and PCCODIGO = 33");
        b.shared().commit();
    });
    driver.expectWarning(QString(sintetica).replace("Conta: 37", "Conta: 33"));
    transferir(f, "900");
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCSEQUENCIA = 70001"), 1);
    // Month 13 makes the period unreadable, and the search refuses it before listing anything. The
    // final count covers all the attempts of this test: none may have left a transfer row.
    driver.expectWarning("Período informado Inválido.");
    f.mdTraDataInicio->setStoredText("13/24");
    f.bbPesquisar->click();
    driver.verify();
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCMOVIMENTOTIPO = 'TS'"), 0);
}

TEST_F(FechamentoTest, AFailedPairLeavesNeitherRowAndKeepsThePairsBefore)
{
    saldo(38, "500");
    saldo(41, "20");
    saldo(52, "-300");
    commit();
    // The refusal hits the second row of the third pair, when the "P" row of account 52 has
    // already been inserted. That row has to be undone with it, while the pairs of 38 and 41,
    // finished earlier, stay.
    recusarEscrita("ACBM19LC", "before insert", "new.LCTIPO = 'C' and new.LCCONTRAPARTIDA = 52");
    TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsTransf);
    // The stop says what stays posted.
    driver.expectError("falha forçada");
    transferir(f, "900");
    // The message counts pairs, not rows: 38 and 41 were done out of the three balances 38, 41 and
    // 52. It tells the user that a part of the transfer is already in the books.
    EXPECT_TRUE(driver.seen().back().shown.text.contains(
        "Transferências lançadas antes da falha: 2 de 3. Nada mais foi lançado."));
    aceitarEscritas();
    EXPECT_EQ(linhas("select LCTIPO || ' ' || PCCODIGO from ACBM19LC where LCLOTE = 900 order by LCSEQUENCIA"),
              (QStringList{"P 38", "C 33", "P 41", "C 33"}));
}

// Every listed account is checked before the first pair, and again after the
// questions: a balance stored while the account was analytic, the account made
// synthetic since (by another program, or by another clerk while the question
// waits), stops the transfer naming it with nothing posted and the lot as it was.
TEST_F(FechamentoTest, TheTransferChecksEveryAccountBeforeItsFirstPair)
{
    saldo(38, "500");
    saldo(41, "20");
    saldo(52, "-300");
    // The synthetic account is the last of the three in account order. A check made pair by pair
    // would post 38 and 41 before reaching it, so the zero count below proves that the whole list
    // is checked first.
    exec("update ACBC15PC set PCTIPO = 'S' where PACODIGO = 1 and PCCODIGO = 52");
    commit();
    const QString recusa = "Conta Inválida. Lançamentos devem ser realizados apenas em contas analíticas.\r"
                           "Conta: %1\rNenhum saldo foi transferido.";
    TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsTransf);
    driver.expectWarning(recusa.arg(52));
    transferir(f, "900");
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCMOVIMENTOTIPO = 'TS'"), 0);

    exec("update ACBC15PC set PCTIPO = 'A' where PACODIGO = 1 and PCCODIGO = 52");
    lancamento(70001, 900, QDate(2024, 3, 5));
    commit();
    db::Connection b(params);
    b.open();
    driver.expectQuestion("Lote já possui lançamentos digitados! Deseja excluir lançamentos do lote?", "Sim");
    // This time the list has already passed the first check and B spoils account 41 during the
    // confirmation. The second check must come before the lot is emptied, or entry 70001 would be
    // lost for a transfer that never happens.
    driver.expectQuestion("Tem certeza de que deseja excluir lançamentos do lote 900 ?", "Sim", [&] {
        b.execute("update ACBC15PC set PCTIPO = 'S' where PACODIGO = 1 and PCCODIGO = 41");
        b.shared().commit();
    });
    driver.expectWarning(recusa.arg(41));
    transferir(f, "900");
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCMOVIMENTOTIPO = 'TS'"), 0);
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCSEQUENCIA = 70001"), 1);
}

// ---- deletion by lot and dates

TEST_F(FechamentoTest, DeletionCommitsEveryTwentyRowsSeenFromAnotherAttachment)
{
    // Each entry gets a group of its own, so no group straddles a limit and the units come out at
    // exactly twenty rows. The neighbouring lot 701 is there to show that the deletion keeps to
    // its lot.
    for (int i = 1; i <= 45; ++i)
        lancamento(60000 + i, 700, QDate(2024, 3, 10), 6000 + i);
    lancamento(60100, 701, QDate(2024, 3, 10), 6100);
    commit();
    // Another attachment sees committed rows only. Counting through it at each move of the bar
    // proves that the unit was committed before the bar moved, which a count on the window's own
    // connection could not show.
    db::Connection outra(params);
    outra.open();
    TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsExclusaoLote);
    f.edExcLote->setText("700");
    QStringList vistos;
    QObject::connect(f.PbExclusao, &QProgressBar::valueChanged, [&](int v) {
        if (v <= 0)
            return;
        const qint64 restantes = outra.scalar("select count(*) from ACBM19LC where LCLOTE = 700").asInt();
        outra.shared().commitRetaining();
        vistos << QString("%1:%2").arg(v).arg(45 - restantes);
    });
    driver.expectQuestion("Tem certeza que deseja excluir lançamentos?", "Sim");
    driver.expectWarning(kSucesso);
    f.bbExecutar->click();
    driver.verify();
    // Each string is the bar's value and the rows gone as the other attachment sees them. The 45
    // rows go in units of 20, 20 and 5, and the two numbers agree at each step.
    EXPECT_EQ(vistos, (QStringList{"20:20", "40:40", "45:45"}));
    EXPECT_EQ(f.PbExclusao->maximum(), 45);
    // The window must come back to its normal state: bar hidden, controls bound to the query
    // again, and the list searched anew, so that it shows no row that is already deleted.
    EXPECT_FALSE(f.PbExclusao->isVisible());
    EXPECT_FALSE(f.quPesquisa.controlsDisabled());
    EXPECT_EQ(f.quPesquisa.recordCount(), 0);  // searched again
    EXPECT_EQ(contar("select count(*) from ACBM19LCRE where LCCODIGO between 60001 and 60045"), 0);
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCSEQUENCIA = 60100"), 1);
    EXPECT_EQ(contar("select count(*) from ACBM19LCRE where LCCODIGO = 60100"), 1);
    const QStringList auditoria = auditLines("ACBM19LC");
    // The run commits three times but leaves one audit line, since the audit describes the user's
    // selection and not the units.
    ASSERT_EQ(auditoria.size(), 1);
    EXPECT_TRUE(auditoria[0].startsWith("Excluiu Lançamento contabeis por seleção|Lote:700 Data lcto.: ")) << auditoria[0].toStdString();
}

// Lot 700 holds a pair, 60001 and 60002 (one group), and 60003. While the
// question waits, clerk B (another attachment) moves or changes 60002, or
// deletes it: the deletion takes only what it listed as it listed it, keeps
// B's entry with its link row as B left it, names it and counts both.
TEST_F(FechamentoTest, TheDeletionTakesOnlyWhatItListedAsItListedIt)
{
    struct Caso {
        const char* nome;
        const char* deB;  // B's statement over 60002; none: B does nothing
    };
    // The lot is the sole criterion, so after a change of month, amount or account 60002 still
    // matches the selection. It must be kept all the same, because it is no longer the row that
    // the user saw. Searching again by lot before deleting would not be enough to pass these
    // cases.
    const Caso casos[] = {
        {"nothing moved", nullptr},
        {"moved to another lot", "update ACBM19LC set LCLOTE = 701 where LCSEQUENCIA = 60002"},
        {"moved to another month", "update ACBM19LC set LCDATALANCAMENTO = '2024-04-10' where LCSEQUENCIA = 60002"},
        {"another amount", "update ACBM19LC set LCVALORDEBITO = 9000 where LCSEQUENCIA = 60002"},
        {"another account", "update ACBM19LC set PCCODIGO = 5 where LCSEQUENCIA = 60002"},
        {"deleted", "delete from ACBM19LC where LCSEQUENCIA = 60002"},
    };
    db::Connection b(params);
    b.open();
    // 60002 and its link row, column by column.
    auto segunda = [](db::Connection& conexao) {
        // Both selects take all columns, so any change the deletion made to B's row or to its link
        // row would show in the comparison, not just the column that B touched.
        QStringList out;
        for (const char* sql : {"select * from ACBM19LC where LCSEQUENCIA = 60002",
                                "select * from ACBM19LCRE where LCCODIGO = 60002"}) {
            db::Statement s(conexao, QString::fromLatin1(sql));
            s.execute();
            out += LinhasLidas(s);
        }
        return out;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The cleanup goes by sequence and clears the link rows outright, not by lot, because B
        // may have moved 60002 to lot 701 in the case before.
        exec("delete from ACBM19LCRE");
        exec("delete from ACBM19LC where LCSEQUENCIA between 60001 and 60003");
        lancamento(60001, 700, QDate(2024, 3, 10), 6001);
        lancamento(60002, 700, QDate(2024, 3, 10), 6001);
        lancamento(60003, 700, QDate(2024, 3, 11));
        commit();
        QStringList deixadas;  // 60002 and its link row as B left them
        TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsExclusaoLote);
        f.edExcLote->setText("700");
        driver.expectQuestion("Tem certeza que deseja excluir lançamentos?", "Sim", [&] {
            if (c.deB) {
                b.execute(QString::fromUtf8(c.deB));
                b.shared().commit();
            }
            // The picture is taken through B's connection while the question is still open, so it
            // holds the state after B's change and before the deletion. The commit that follows
            // ends B's transaction also in the case where B changed nothing.
            deixadas = segunda(b);
            b.shared().commit();
        });
        if (c.deB) {
            // An entry that B deleted is reported with the same words as one that B changed: in
            // either case it was not found as listed. The count is then 2 of 3, and the plain
            // success message is replaced by the two numbers.
            driver.expectLongText("Lançamentos não excluídos (1):\n"
                                  "Lançamento 60002: alterado por outro usuário; não excluído.");
            driver.expectWarning("Lançamentos excluídos: 2 de 3. Não excluídos: 1.");
        } else
            driver.expectWarning(kSucesso + "\rLançamentos excluídos: 3 de 3.");
        f.bbExecutar->click();
        driver.verify();
        // 60001 goes even though 60002, its partner in group 6001, stays. A row changed by someone
        // else holds back itself, not the rest of its group.
        EXPECT_EQ(contar("select count(*) from ACBM19LC where LCSEQUENCIA in (60001, 60003)"), 0);
        EXPECT_EQ(contar("select count(*) from ACBM19LCRE where LCCODIGO in (60001, 60003)"), 0);
        EXPECT_EQ(segunda(dm->Database1), c.deB ? deixadas : QStringList{});
        f.Close();
    }
}

TEST_F(FechamentoTest, APairAcrossTheTwentiethRowIsDeletedInOneUnit)
{
    struct Caso {
        const char* nome;
        int grupo;           // of the pair's two rows; 0: none, linked by their contra sequences
        int segunda;         // the pair's second row; the first is 60020
        QList<int> barra;
    };
    // A unit closes at twenty rows unless that would split a pair. With 60020 paired to 60021 the
    // first unit takes 21 rows and leaves 4, so the bar shows 21 and 25. Paired to 60022, it still
    // takes 21: the first twenty and 60022, with 60021 left to the second unit. A pair of rows 21
    // and 22 lies wholly behind the limit, so the first unit stays at 20.
    const Caso casos[] = {
        {"a group's two rows", 5020, 60021, {21, 25}},
        {"a contra-entry pair", 0, 60021, {21, 25}},
        {"a contra-entry pair with another entry between their sequences", 0, 60022, {21, 25}},
        {"a contra-entry pair of rows 21 and 22", 0, 0, {20, 25}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("delete from ACBM19LCRE");
        exec("delete from ACBM19LC where LCLOTE = 700");
        for (int i = 1; i <= 25; ++i) {
            const int s = 60000 + i;
            const bool doPar = s == 60020 || s == c.segunda;
            // In the group case the two rows of the pair share 5020 and the others get 5000 + i,
            // so row 60019 is in 5019 and no other row falls into 5020. In the contra-entry cases
            // no row has a group at all, which leaves the contra sequences as the one link.
            lancamento(s, 700, QDate(2024, 3, 10), doPar && c.grupo ? std::optional<int>(c.grupo)
                                                   : c.grupo ? std::optional<int>(5000 + i) : std::nullopt);
        }
        // A second row of 0 stands for the case beyond the limit, where the pair becomes 60021 and
        // 60022. The two updates that follow make each row name the other, as a posted pair does.
        const int primeira = c.segunda ? 60020 : 60021, segunda = c.segunda ? c.segunda : 60022;
        if (!c.grupo) {
            exec("update ACBM19LC set LCCONTRAPARTIDASEQ = :o where LCSEQUENCIA = :s", {{"o", segunda}, {"s", primeira}});
            exec("update ACBM19LC set LCCONTRAPARTIDASEQ = :o where LCSEQUENCIA = :s", {{"o", primeira}, {"s", segunda}});
        }
        commit();
        QList<int> barra;
        TfmCtbRotinaMensal& f = abrirExclusao("700", barra);
        driver.expectQuestion("Tem certeza que deseja excluir lançamentos?", "Sim");
        driver.expectWarning(kSucesso);
        f.bbExecutar->click();
        driver.verify();
        EXPECT_EQ(barra, c.barra);
        EXPECT_EQ(contar("select count(*) from ACBM19LC where LCLOTE = 700"), 0);
        f.Close();
    }
}

// A group of 71 rows across the twentieth makes a first unit of 90 rows, more
// than the deletion sends to the engine at once: it is still one unit, undone
// whole when a row of it fails.
TEST_F(FechamentoTest, AUnitLongerThanOneSendingIsStillOneUnit)
{
    struct Caso {
        const char* nome;
        int recusada;  // 0: none
        QList<int> barra;
        qint64 restantes;
    };
    // The twentieth row opens the long group, so the first unit runs on to row 90 and the second
    // holds the last 10. A refusal at 60088 undoes the whole first unit: the bar does not move and
    // 100 rows remain. A refusal at 60095 falls in the second unit: the first stays deleted and 10
    // rows remain.
    const Caso casos[] = {
        {"no failure", 0, {90, 100}, 0},
        {"a failure in the unit's last rows", 60088, {}, 100},
        {"a failure in the second unit", 60095, {90}, 10},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("delete from ACBM19LCRE");
        exec("delete from ACBM19LC where LCLOTE = 700");
        // Rows 1 to 19 and 91 to 100 have groups of their own, 5001 to 5019 and 5091 to 5100; rows
        // 20 to 90 share 5020. That gives 19 + 71 = 90 rows before the first point where a unit
        // can end.
        for (int i = 1; i <= 100; ++i)
            lancamento(60000 + i, 700, QDate(2024, 3, 10), i >= 20 && i <= 90 ? 5020 : 5000 + i);
        commit();
        if (c.recusada)
            recusarEscrita("ACBM19LC", "before delete", QString("old.LCSEQUENCIA = %1").arg(c.recusada));
        QList<int> barra;
        TfmCtbRotinaMensal& f = abrirExclusao("700", barra);
        driver.expectQuestion("Tem certeza que deseja excluir lançamentos?", "Sim");
        if (c.recusada) {
            driver.expectError("falha forçada");
            driver.expectWarning("Falha ao fazer exclusão de lotes\r");
        } else
            driver.expectWarning(kSucesso);
        f.bbExecutar->click();
        driver.verify();
        if (c.recusada)
            aceitarEscritas();
        EXPECT_EQ(barra, c.barra);
        EXPECT_EQ(contar("select count(*) from ACBM19LC where LCLOTE = 700"), c.restantes);
        // The link rows must match the entries in number after a failure as well: a unit undone
        // for the entries but not for their links would leave entries without their group.
        EXPECT_EQ(contar("select count(*) from ACBM19LCRE where LCCODIGO between 60001 and 60100"), c.restantes);
        f.Close();
    }
}

TEST_F(FechamentoTest, TheSelectionByLotDatesOrNothing)
{
    struct Caso {
        const char* nome;
        const char *lote, *lctoIni, *lctoFim, *incIni, *incFim;
        QStringList restantes;  // of the rows below, by sequence
        QString detalhe;
    };
    // Each case lists the sequences of company 1 that must survive. The lot case spares just
    // 61004, of lot 701; the entry days spare 61002, of June. In the inclusion case both bounds
    // are the same day and 61005, included at noon, is still taken, so the final day counts in
    // full. Criteria left blank appear in the audit as empty date masks.
    const Caso casos[] = {
        {"only a lot: the whole lot, any date", "700", "", "", "", "", {"61004"},
         "Lote:700 Data lcto.:   /  /   até   /  /   Data Inc.:  /  /   até   /  /  "},
        {"entry days, first and last instant", "", "01/03/24", "31/03/24", "", "", {"61002"},
         "Lote: Data lcto.: 01/03/24 até 31/03/24 Data Inc.:  /  /   até   /  /  "},
        {"inclusion days", "", "", "", "02/04/24", "02/04/24", {"61001", "61002", "61003", "61004"},
         "Lote: Data lcto.:   /  /   até   /  /   Data Inc.:02/04/24 até 02/04/24"},
        {"no criterion: every entry of the company", "", "", "", "", "", {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("delete from ACBM19LCRE");
        exec("delete from ACBM19LC");
        // The audit is compared as a list of exactly one line, so what the case before wrote must
        // not be left over.
        exec("delete from AUGC04LG");
        lancamento(61001, 700, QDate(2024, 3, 1));
        lancamento(61002, 700, QDate(2024, 6, 1));
        lancamento(61003, 700, QDate(2024, 3, 31), {}, 9, 1, QDateTime(QDate(2024, 3, 31), QTime(23, 59, 30)));
        lancamento(61004, 701, QDate(2024, 3, 15));
        lancamento(61005, 700, QDate(2024, 3, 15), {}, 9, 1, QDateTime(QDate(2024, 4, 2), QTime(12, 0)));
        lancamento(61006, 700, QDate(2024, 3, 15), {}, 9, 2);  // another company
        commit();
        TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsExclusaoLote);
        f.edExcLote->setText(c.lote);
        f.mdExcLctoDataIni->setStoredText(c.lctoIni);
        f.mdExcLctoDataFim->setStoredText(c.lctoFim);
        f.mdExcIncDataIni->setStoredText(c.incIni);
        f.mdExcIncDataFim->setStoredText(c.incFim);
        driver.expectQuestion("Tem certeza que deseja excluir lançamentos?", "Sim");
        driver.expectWarning(kSucesso);
        f.bbExecutar->click();
        driver.verify();
        EXPECT_EQ(linhas("select LCSEQUENCIA from ACBM19LC where PACODIGO = 1 order by 1"), c.restantes);
        // The row of company 2 has lot 700 and a March date, so it matches the first two
        // selections. It must survive every case, above all the one without criteria, where the
        // company is the one limit left.
        EXPECT_EQ(contar("select count(*) from ACBM19LC where PACODIGO = 2"), 1);
        if (!c.detalhe.isEmpty()) {
            EXPECT_EQ(auditLines("ACBM19LC"), QStringList{"Excluiu Lançamento contabeis por seleção|" + c.detalhe});
        }
        f.Close();
    }
}

// An imported pair whose debit is on an account the chart does not hold: the
// lot goes whole, link rows too, and the list showed the row.
TEST_F(FechamentoTest, AnEntryOnAnAccountOutsideTheChartIsDeletedWithItsLinks)
{
    lancamento(62101, 710, QDate(2024, 3, 10), 88, 99999);
    lancamento(62102, 710, QDate(2024, 3, 10), 88, 9);
    lancamento(62103, 711, QDate(2024, 3, 10), 89, 99999);  // another lot stays
    exec("update ACBM19LC set LCMOVIMENTOTIPO = 'AT' where LCSEQUENCIA in (62101, 62102)");
    commit();
    TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsExclusaoLote);
    f.edExcLote->setText("710");
    f.bbPesquisar->click();
    driver.verify();
    // Both rows must be listed, 62101 included, although account 99999 is not in the chart. A list
    // built on an inner join with the chart would miss it, and since the deletion works from the
    // list, half of the pair would stay behind.
    EXPECT_EQ(f.quPesquisa.recordCount(), 2);
    driver.expectQuestion("Tem certeza que deseja excluir lançamentos?", "Sim");
    driver.expectWarning(kSucesso);
    f.bbExecutar->click();
    driver.verify();
    EXPECT_EQ(linhas("select LCSEQUENCIA from ACBM19LC where LCSEQUENCIA between 62101 and 62103 order by 1"),
              QStringList{"62103"});
    EXPECT_EQ(linhas("select LCCODIGO from ACBM19LCRE where LCCODIGO between 62101 and 62103 order by 1"),
              QStringList{"62103"});
    EXPECT_EQ(contar("select count(*) from ACBM19LC where PACODIGO = 1 and LCLOTE = 710"), 0);
    EXPECT_EQ(f.quPesquisa.recordCount(), 0);
}

TEST_F(FechamentoTest, TheDeletionAsksAndRefusesABadLot)
{
    lancamento(62001, 700, QDate(2024, 3, 10));
    commit();
    TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsExclusaoLote);
    f.edExcLote->setText("700");
    driver.expectQuestion("Tem certeza que deseja excluir lançamentos?", "Não");
    f.bbExecutar->click();
    driver.verify();
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCSEQUENCIA = 62001"), 1);
    // A "Não" leaves no audit line either: the selection is recorded for a deletion that was
    // confirmed, not for one that was merely asked about.
    EXPECT_EQ(auditLines("ACBM19LC"), QStringList{});
    f.edExcLote->setText("7x");
    driver.expectWarning("Lote Inválido");
    f.bbPesquisar->click();
    driver.verify();
}

TEST_F(FechamentoTest, AFailureKeepsTheUnitsBeforeIt)
{
    for (int i = 1; i <= 45; ++i)
        lancamento(60000 + i, 700, QDate(2024, 3, 10), 6000 + i);
    commit();
    recusarEscrita("ACBM19LC", "before delete", "old.LCSEQUENCIA = 60030");
    TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsExclusaoLote);
    f.edExcLote->setText("700");
    driver.expectQuestion("Tem certeza que deseja excluir lançamentos?", "Sim");
    driver.expectError("falha forçada");
    driver.expectWarning("Falha ao fazer exclusão de lotes\r");
    f.bbExecutar->click();
    driver.verify();
    aceitarEscritas();
    // Row 60030 falls in the second unit, rows 21 to 40. The first unit of 20 stays deleted, so 45
    // - 20 = 25 rows remain. The lowest is 60021: the rows deleted ahead of 60030 in the same unit
    // come back with it, and the third unit is not tried.
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCLOTE = 700"), 25);
    EXPECT_EQ(contar("select min(LCSEQUENCIA) from ACBM19LC where LCLOTE = 700"), 60021);
    EXPECT_EQ(contar("select count(*) from ACBM19LCRE where LCCODIGO between 60001 and 60045"), 25);
    // A failure must leave the window as usable as a success does, with the bar hidden and the
    // controls bound again, and it is logged once.
    EXPECT_FALSE(f.PbExclusao->isVisible());
    EXPECT_FALSE(f.quPesquisa.controlsDisabled());
    EXPECT_EQ(traceOf("[TfmCtbRotinaMensal.ExclusaoCtbMovimento]").filter(" EXCEPTION --> ").size(), 1);
}

// ---- expense apportionment

class RateioTest : public FechamentoTest {
protected:
    void SetUp() override
    {
        FechamentoTest::SetUp();
        // A skip raised in the base class returns from the base SetUp only, so this one has to
        // stop by itself before it touches the database.
        if (IsSkipped())
            return;
        exec("insert into AUGC01PA (PACODIGO, PAEMPRAZAO) values (2, 'Filial Dois')");
        // The flag is set in the chart of company 1 alone, and the chart copied for branch 2 below
        // does not carry it. What can be apportioned is thus marked in the source company's chart.
        exec("update ACBC15PC set PCRATEIO = 'S' where PACODIGO = 1 and PCCODIGO in (52, 53)");
        // The target branch keeps the same chart: a copy lands only on an account its chart holds.
        exec("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCTIPO, PACODIGO, PCORDENACAO) "
             "select PCCODIGO, PCDESCRICAO, PCTIPO, 2, PCORDENACAO from ACBC15PC where PACODIGO = 1");
        commit();
    }
    void entrada(int sequencia, int lote, int conta, int contra, const char* debito, const char* credito)
    {
        // Date, source company and document are fixed, and the history carries the sequence, so a
        // copy can be traced to its source row by "Hist n". Group and contra sequence are left
        // unset: a row from this helper is linked to no other until a test links it.
        exec("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, "
             "LCDATALANCAMENTO, LCDATAINCLUSAO, PACODIGO, LCHISTORICO, LCDOCUMENTO) values "
             "(:s, :c, :cp, :l, :d, :cr, '2024-03-10', '2024-03-10', 1, :h, 'DOC1')",
             {{"s", sequencia}, {"c", conta}, {"cp", contra}, {"l", lote}, {"d", valor(debito)},
              {"cr", valor(credito)}, {"h", QString("Hist %1").arg(sequencia)}});
    }
    TfmCtbRotinaMensal& preparar(const QString& percentual, const QString& filial = "2")
    {
        // Sets up a run that would succeed from lot 600 of branch 1 into lot 601 of the target
        // branch, dated 31/03. The tests of refusals then spoil one field each, so the message
        // they get can be traced to that field.
        TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsRateioDespesas);
        f.edRatLoteOrigem->setText("600");
        f.edRatFilialOrigem->setText("1");
        f.edRatLoteDestino->setText("601");
        f.edRatFilialDestino->setText(filial);
        f.edRatPercentual->setValue(valor(percentual.toUtf8().constData()));
        f.edRatData->setDate(QDate(2024, 3, 31));
        return f;
    }
    // "account debit credit contra date company origin side history document" of the copies.
    QStringList copias()
    {
        // The two coalesce calls make an unset contra sequence show as 0 and an unset side as "-",
        // so the expected strings state that the copies carry neither.
        return linhas("select PCCODIGO, cast(LCVALORDEBITO as numeric(18,4)), cast(LCVALORCREDITO as numeric(18,4)), "
                      "LCCONTRAPARTIDA, coalesce(LCCONTRAPARTIDASEQ, 0), cast(LCDATALANCAMENTO as date), PACODIGO, "
                      "LCMOVIMENTOTIPO, coalesce(LCTIPO, '-'), LCHISTORICO, LCDOCUMENTO from ACBM19LC "
                      "where LCLOTE = 601 order by LCSEQUENCIA");
    }
};

TEST_F(RateioTest, ApportionableRowsAreCopiedAtThePercentageInCents)
{
    entrada(63001, 600, 52, 5, "1000", "0");    // apportionable account
    entrada(63002, 600, 5, 53, "0", "100.01");  // apportionable contra account
    entrada(63003, 600, 52, 9999, "50", "0");   // contra account outside the branch's chart
    entrada(63004, 600, 9, 5, "70", "0");       // neither apportionable
    entrada(63005, 602, 52, 5, "80", "0");      // another lot
    commit();
    TfmCtbRotinaMensal& f = preparar("30");
    f.bbPesquisar->click();
    driver.verify();
    QStringList listados;
    for (f.quPesquisa.first(); !f.quPesquisa.eof(); f.quPesquisa.next())
        listados << f.quPesquisa.fieldByName("LCSEQUENCIA").asString() + " " +
                        f.quPesquisa.fieldByName("DESCCTA").asString();
    // 63002 is listed for its contra account, 53, though its own account, 5, is not apportionable.
    // 63003 is left out in spite of its apportionable account, because the chart does not hold its
    // contra account.
    EXPECT_EQ(listados, (QStringList{"63001 Aluguéis", "63002 Caixa Geral"}));
    EXPECT_EQ(f.dbgdRatOrigem->dataSource(), &f.dsPesquisa);

    driver.expectWarning(kSucesso);
    f.bbExecutar->click();
    driver.verify();
    // 30 % of 1000 is 300,00; 30 % of 100,01 is 30,003, stored as 30,00. The copies take the date
    // typed on the tab, not the 10/03 of their source, and keep the side, the history and the
    // document of the source row.
    EXPECT_EQ(copias(), (QStringList{"52 300.0000 0.0000 5 0 2024-03-31 2 RD - Hist 63001 DOC1",
                                     "5 0.0000 30.0000 53 0 2024-03-31 2 RD - Hist 63002 DOC1"}));

    // The first run's copies would otherwise be read together with those of the second, as both go
    // to lot 601.
    exec("delete from ACBM19LC where LCLOTE = 601");
    commit();
    f.edRatPercentual->setValue(valor("33.33"));
    driver.expectWarning(kSucesso);
    f.bbExecutar->click();
    driver.verify();
    // 33.33 % of 100.01 is 33.333333: stored as 33.33.
    EXPECT_EQ(copias(), (QStringList{"52 333.3000 0.0000 5 0 2024-03-31 2 RD - Hist 63001 DOC1",
                                     "5 0.0000 33.3300 53 0 2024-03-31 2 RD - Hist 63002 DOC1"}));
}

TEST_F(RateioTest, ItSearchesAgainAfterAnotherTabsList)
{
    entrada(63001, 600, 52, 5, "1000", "0");
    entrada(63004, 600, 9, 5, "70", "0");
    commit();
    TfmCtbRotinaMensal& f = preparar("10");
    // The deletion tab's list of every entry is on screen.
    f.pcRotinas->setActivePage(f.tsExclusaoLote);
    f.bbPesquisar->click();
    driver.verify();
    // The list on screen must hold more than the two rows seeded here, or the test would not show
    // that the run ignores it. Posting from that list would also copy 63004, which is not
    // apportionable.
    ASSERT_GT(f.quPesquisa.recordCount(), 2);
    f.pcRotinas->setActivePage(f.tsRateioDespesas);
    driver.expectWarning(kSucesso);
    f.bbExecutar->click();
    driver.verify();
    EXPECT_EQ(copias(), QStringList{"52 100.0000 0.0000 5 0 2024-03-31 2 RD - Hist 63001 DOC1"});
}

TEST_F(RateioTest, TheStopsBeforeAnythingIsPosted)
{
    entrada(63001, 600, 52, 5, "1000", "0");
    commit();
    struct Caso {
        const char* nome;
        QString filial, percentual;
        bool data;
        QString mensagem;
    };
    const Caso casos[] = {
        {"no target branch", "  ", "30", true, "Filial Inválida!"},
        {"a branch that is no number", "2x", "30", true, "Filial Inválida!"},
        {"a branch without a company", "7", "30", true, "Filial Inválida!"},
        {"zero percent", "2", "0", true, "Percentual de rateio Inválido!"},
        {"a negative percent", "2", "-5", true, "Percentual de rateio Inválido!"},
        {"no date", "2", "30", false, "Data lançamento Inválida!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        TfmCtbRotinaMensal& f = preparar(c.percentual, c.filial);
        if (!c.data)
            f.edRatData->setStoredText("  /  /  ");
        driver.expectWarning(c.mensagem);
        f.bbExecutar->click();
        driver.verify();
        EXPECT_EQ(copias(), QStringList{});
        f.Close();
    }
    // An account synthetic in the target branch's chart, on the second posting:
    // refused before the first is copied.
    entrada(63002, 600, 53, 5, "200", "0");
    // The account turns synthetic in branch 2 only, so the refusal shows that the target's chart
    // is the one consulted. The posting on 52 comes first and is in order; that it is not copied
    // either shows that the accounts are checked before the first insert.
    exec("update ACBC15PC set PCTIPO = 'S' where PACODIGO = 2 and PCCODIGO = 53");
    commit();
    TfmCtbRotinaMensal& g = preparar("30");
    driver.expectError("Conta Inválida. Lançamentos devem ser realizados apenas em contas analíticas. Filial 2.\r"
                       "Conta: 53");
    g.bbExecutar->click();
    driver.verify();
    EXPECT_EQ(copias(), QStringList{});
    g.Close();
    TfmCtbRotinaMensal& f = preparar("30");
    for (const char* filial : {"", "x"}) {
        f.edRatFilialOrigem->setText(filial);
        driver.expectWarning("Informe a filial origem!");
        f.bbPesquisar->click();
        driver.verify();
    }
}

TEST_F(RateioTest, ValuesAreRoundedToCents)
{
    struct Caso {
        const char *valor, *percentual, *esperado;
    };
    // Exact halves go to the even cent. 50 % of 0,05 is 0,025 and becomes 0,02, while 50 % of 0,15
    // is 0,075 and becomes 0,08. Rounding halves up would give 0,03 in the first case, so this
    // pair of values tells the two rules apart.
    for (const Caso& c : {Caso{"1000", "30", "300"}, Caso{"100.01", "33.33", "33.33"}, Caso{"0.05", "50", "0.02"},
                          Caso{"0.15", "50", "0.08"}, Caso{"0", "30", "0"}})
        EXPECT_EQ(ValorRateado(valor(c.valor), valor(c.percentual)), valor(c.esperado)) << c.valor << " " << c.percentual;
}

// A posting of three legs with odd cents (one group) and a pair naming each other:
// each is copied whole, balanced, or not at all.
TEST_F(RateioTest, EachPostingIsCopiedWholeAndBalancedOrNotAtAll)
{
    // Posts the row first and links it afterwards, as the plain helper knows neither group nor
    // contra sequence. A leg is tied either by a group, with its link row, or by the sequence of
    // its partner; 0 means no partner.
    auto perna = [this](int sequencia, int conta, int contra, const char* debito, const char* credito,
                        std::optional<int> grupo, int contraSequencia) {
        entrada(sequencia, 600, conta, contra, debito, credito);
        exec("update ACBM19LC set LCRECODIGO = :g, LCCONTRAPARTIDASEQ = :cs where LCSEQUENCIA = :s",
             {{"g", grupo ? db::Value(*grupo) : db::Value()}, {"cs", contraSequencia}, {"s", sequencia}});
        if (grupo)
            exec("insert into ACBM19LCRE (LCRECODIGO, PACODIGO, LCCODIGO) values (:g, 1, :s)",
                 {{"g", *grupo}, {"s", sequencia}});
    };
    perna(64001, 52, 5, "100.02", "0", 700, 0);
    perna(64002, 5, 52, "0", "50.01", 700, 0);
    perna(64003, 5, 52, "0", "50.01", 700, 0);
    perna(64004, 53, 5, "300", "0", std::nullopt, 64005);
    perna(64005, 5, 53, "0", "300", std::nullopt, 64004);
    commit();
    // Rows nothing links, posted by the text import in row mode: a "P" row of
    // origin "AT" per line, each in a group of its own.
    {
        TfmCtbRotinaMensal& f = abrir(&TfmCtbRotinaMensal::tsCtbImportarTXT);
        f.pcRotinas->OnChange();
        test::LayoutTexto(f);
        AbaTexto(f).CkLancamentoUmaLinha->setChecked(false);
        // The amounts are digits without a separator, the last two being cents: "10002" is 100,02,
        // which is why its half comes out as 50,01 below.
        auto linha = [](const char* conta, const char* debito, const char* credito, const char* contra) {
            test::LinhaTexto l;
            l.data = "100324";
            l.conta = conta;
            l.debito = debito;
            l.credito = credito;
            l.contra = contra;
            l.lote = "600";
            l.historico = "Sem grupo";
            return l;
        };
        driver.expectWarning("Nº de lançamentos Convertidos: 3");
        ImportarCtbTexto(f,
                         test::ArquivoTexto({linha("52", "10002", "0", "5"), linha("5", "0", "5001", "52"),
                                             linha("5", "0", "5001", "53")},
                                            dir.filePath("linhas.txt")),
                         "", false);
        driver.verify();
        f.Close();
        // The three rows must really have arrived as unlinked "P" rows of origin "AT"; otherwise
        // the case of the loose rows would not be tested and the counts of three postings further
        // down would be wrong.
        ASSERT_EQ(contar("select count(*) from ACBM19LC where LCMOVIMENTOTIPO = 'AT' and LCTIPO = 'P' and LCLOTE = 600"),
                  3);
    }
    // In list order: the imported rows first (the lower sequences), copied
    // together and balanced as a group's legs, then the group and the pair.
    const QStringList soltas{"52 50.0100 0.0000 Sem grupo", "5 0.0000 25.0100 Sem grupo",
                             "5 0.0000 25.0000 Sem grupo"};
    // Half of 100,02 is 50,01, but half of 50,01 is 25,005, which rounds to 25,00 for each credit.
    // The credits then add up to 50,00, one cent short of the debit, and the first of them takes
    // the cent: 25,01 + 25,00 = 50,01.
    const QStringList primeiro{"52 50.0100 0.0000 Hist 64001", "5 0.0000 25.0100 Hist 64002",
                               "5 0.0000 25.0000 Hist 64003"};
    const QStringList segundo{"53 150.0000 0.0000 Hist 64004", "5 0.0000 150.0000 Hist 64005"};
    enum class Acao { Executar, Cancelar, Falhar };
    struct Caso {
        const char* nome;
        QString lote;
        Acao acao;
        QString mensagem;
        QStringList esperado;
    };
    // There are three postings to copy: the loose rows, the group and the pair. A cancellation
    // during the first lets it finish and stops before the second, hence "1 de 3"; a failure in
    // the third keeps the two before it. Either way a posting is there whole or absent.
    const Caso casos[] = {
        {"centavos ímpares", "601", Acao::Executar, kSucesso, soltas + primeiro + segundo},
        {"cancelar após o primeiro lançamento", "601", Acao::Cancelar,
         "Operação cancelada pelo usuário.\rDocumentos lançados: 1 de 3.", soltas},
        {"falha no terceiro lançamento", "601", Acao::Falhar, "falha forçada", soltas + primeiro},
        {"lote destino vazio", "  ", Acao::Executar, "Informe o lote destino!", {}},
        {"lote destino zero", "0", Acao::Executar, "Informe o lote destino!", {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("delete from ACBM19LC where PACODIGO = 2");
        commit();
        TfmCtbRotinaMensal& f = preparar("50");
        f.edRatLoteDestino->setText(c.lote);
        if (c.acao == Acao::Cancelar)
            ug::DefinirDestinoLog([](const ug::LinhaLog& l) {
                // The Escape key is sent from the log line that the run writes for a posting, so
                // the cancellation arrives at a known point and needs no timer. The test on
                // cancelled() keeps later lines from sending it again.
                if (l.mark == "[TfmCtbRotinaMensal.RatearDespesa]" && l.text.startsWith("Lançamento ") &&
                    !ug::SplashForm().cancelled())
                    QTest::keyClick(ug::SplashForm().windowHandle(), Qt::Key_Escape);
            });
        // A credit of 150 in branch 2 occurs in the copy of 64005 alone, the second leg of the
        // pair. The debit copied from 64004 comes before it and must be undone along with it.
        if (c.acao == Acao::Falhar)
            recusarEscrita("ACBM19LC", "before insert", "new.PACODIGO = 2 and new.LCVALORCREDITO = 150");
        if (c.acao == Acao::Falhar)
            driver.expectError(c.mensagem);
        else
            driver.expectWarning(c.mensagem);
        f.bbExecutar->click();
        driver.verify();
        // Removes the hook before the next case; left in place, it would cancel that run too.
        ug::DefinirDestinoLog(nullptr);
        if (c.acao == Acao::Falhar)
            aceitarEscritas();
        // Selects by company and not by lot, because the target lot differs between the cases and
        // a copy that landed in another lot should be seen as well.
        EXPECT_EQ(linhas("select PCCODIGO, cast(LCVALORDEBITO as numeric(18,4)), cast(LCVALORCREDITO as "
                         "numeric(18,4)), trim(LCHISTORICO) from ACBM19LC where PACODIGO = 2 order by LCSEQUENCIA"),
                  c.esperado);
        // Whatever stayed balances, as the source postings did.
        EXPECT_TRUE(scalar("select coalesce(sum(LCVALORDEBITO - LCVALORCREDITO), 0) from ACBM19LC where PACODIGO = 2")
                        .asCurrency()
                        .isZero());
        f.Close();
    }
}

// A copy that carries nothing is not posted: a row of 0,01 at 50 % (half a cent
// rounds to none), and a copy emptied by the leftover cent (three credits of 0,01
// at 60 % round to 0,01 each, their side to 0,02: the first gives its cent back).
TEST_F(RateioTest, ACopyThatCarriesNothingIsNotPosted)
{
    struct Caso {
        const char* nome;
        const char* percentual;
        std::function<void()> lancar;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"um centavo a 50 %", "50", [this] { entrada(65001, 600, 52, 5, "0.01", "0"); }, {}},
        {"o centavo que sobra", "60",
         [this] {
             // At 60 % the debit is 0,018, stored as 0,02, and each credit is 0,006, stored as
             // 0,01, together 0,03. One cent is too many, so the copy of 65012 drops to zero and
             // is left out, which leaves 0,02 against 0,01 + 0,01.
             entrada(65011, 600, 52, 5, "0.03", "0");
             for (int s : {65012, 65013, 65014})
                 entrada(s, 600, 5, 52, "0", "0.01");
             exec("update ACBM19LC set LCRECODIGO = 701 where LCSEQUENCIA between 65011 and 65014");
             exec("insert into ACBM19LCRE (LCRECODIGO, PACODIGO, LCCODIGO) select 701, 1, LCSEQUENCIA from ACBM19LC "
                  "where LCSEQUENCIA between 65011 and 65014");
         },
         {"52 0.0200 0.0000 Hist 65011", "5 0.0000 0.0100 Hist 65013", "5 0.0000 0.0100 Hist 65014"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("delete from ACBM19LC where LCLOTE = 600 or PACODIGO = 2");
        c.lancar();
        commit();
        TfmCtbRotinaMensal& f = preparar(c.percentual);
        // The run reports success in both cases, also in the first, where no copy is posted at
        // all: having nothing to carry over is not an error.
        driver.expectWarning(kSucesso);
        f.bbExecutar->click();
        driver.verify();
        EXPECT_EQ(linhas("select PCCODIGO, cast(LCVALORDEBITO as numeric(18,4)), cast(LCVALORCREDITO as "
                         "numeric(18,4)), trim(LCHISTORICO) from ACBM19LC where PACODIGO = 2 order by LCSEQUENCIA"),
                  c.esperado);
        f.Close();
    }
}

// ---- the three tabs from the keyboard

TEST_F(FechamentoTest, TheThreeTabsWalkFromTheKeyboard)
{
    saldo(38, "500");
    commit();
    struct Caso {
        ui::TabSheet* TfmCtbRotinaMensal::*aba;
        const char* foto;
        QStringList percurso;
    };
    const QStringList botoes{"bbPesquisar", "bbExecutar", "bbRelatorio", "bbSair"};
    const Caso casos[] = {
        {&TfmCtbRotinaMensal::tsTransf, "rotina_mensal_transferencia",
         QStringList{"qt_tabwidget_tabbar", "mdTraDataInicio", "cbTraDRE", "edTraLote", "sbTraPesqLote",
                     "edHistorico", "dbgdTraContas"} + botoes},
        {&TfmCtbRotinaMensal::tsExclusaoLote, "rotina_mensal_exclusao",
         QStringList{"qt_tabwidget_tabbar", "edExcLote", "sbExcPesqLote", "mdExcIncDataIni", "mdExcIncDataFim",
                     "mdExcLctoDataIni", "mdExcLctoDataFim", "dbgdExcRegEnc"} + botoes},
        {&TfmCtbRotinaMensal::tsRateioDespesas, "rotina_mensal_rateio",
         QStringList{"qt_tabwidget_tabbar", "edRatLoteOrigem", "edRatFilialOrigem", "edRatLoteDestino",
                     "edRatFilialDestino", "edRatPercentual", "edRatData", "dbgdRatOrigem"} + botoes},
    };
    for (const Caso& c : casos) {
        TfmCtbRotinaMensal& f = abrir(c.aba);
        f.mdTraDataInicio->setStoredText("03/24");
        f.bbPesquisar->click();
        driver.verify();
        const QStringList percurso = test::tabWalk(f);
        // The tab bar's arrows come and go with the window's width.
        QStringList semSetas = percurso;
        semSetas.removeIf([](const QString& n) { return n.startsWith("Scroll"); });
        EXPECT_EQ(semSetas, c.percurso);
        // The check for unreached controls gets the full path, arrows included, while the
        // comparison above uses the filtered one.
        EXPECT_EQ(test::notReached(f, percurso), QStringList{});
        // Saving an image does not create missing directories, so the path is made first; mkpath
        // also succeeds when it already exists.
        QDir().mkpath(CTB_SCREENSHOT_DIR);
        EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/" + c.foto + ".png"));
        f.Close();
    }
}
