/*
 * Drives the cash-flow import of the monthly-routines window end to end and checks what it writes.
 * Tests seed ACXM9201 with paired movements, commit, set the options of the tab, register the
 * expected dialogs with the driver and click the run button. They then read the entries posted in
 * ACBM19LC under lot 50, the links written back to the movements, the trace lines and the progress
 * window. Dialogs must be registered before the click that raises them. Options stay on the form
 * between runs, so a test with several runs builds on the settings and entries of the earlier
 * ones.
 */
#include "Controls.h"
#include "FluxoCaixaFixture.h"
#include "Preview.h"
#include "ProgressWindow.h"
#include "SemEscritaForcada.h"
#include "Statement.h"
#include "UiDriver.h"
#include "uCtbLancamento.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalFluxoCaixaLancamento.h"
#include "uDataCtb.h"
#include "uJanela.h"

#include <QProgressBar>
#include <QTest>

using namespace ctb;
using namespace ctb::monthly_routines;

namespace {

// Mark under which the run writes its trace. The tests expect its first line to be "***INICIO" and
// its last "***FIM", even when a check stops the run.
const QString kMarca = QStringLiteral("[ImportarCxMovimento]");
// Text typed as the destination lot. The queries in this class write 50 literally, so the two must
// change together.
const QString kLote = QStringLiteral("50");


}  // namespace

// The fixture's cash accounts (contasDoFluxo) and movements in pairs, each side
// pointing at the other.
class FluxoCaixaLancamentoTest : public FluxoCaixaFixture {
protected:
    void SetUp() override
    {
        // The base goes first because contasDoFluxo needs the database it prepares.
        FluxoCaixaFixture::SetUp();
        // A skip raised in the base only returns from the base's SetUp, so without this test the
        // inserts below would still run.
        if (IsSkipped())
            return;
        contasDoFluxo();
    }
    void TearDown() override
    {
        // The entry window is open only after some tests, hence the null check. It is closed
        // before the base takes down what it prepared.
        if (ledger::fmCtbLancamento)
            ledger::fmCtbLancamento->Close();
        FluxoCaixaFixture::TearDown();
    }
    // Movements of branch "01" in cost centre 7, each history naming its document.
    void movimento(int controle, int lancamento, const QString& conta, const QString& contra, const QString& documento,
                   const QString& saida, const QString& entrada, const QDate& data = QDate(2024, 3, 10))
    {
        // The qualified name is needed, since this overload hides the one in the base. The empty
        // cheque is stored as null, and 7 is the cost centre.
        FluxoCaixaFixture::movimento(controle, lancamento, conta, contra, "01", data, documento, saida, entrada, {},
                                     "Hist " + documento, 7);
    }
    // Fills keys k and k + 1, with k on the paying side, so callers must step k by 2. Here odd
    // keys pay and even keys receive.
    void par(int k, const QString& conta, const QString& contra, const QString& documento, const QString& valor,
             const QDate& data = QDate(2024, 3, 10))
    {
        FluxoCaixaFixture::par(k, conta, contra, "01", data, documento, valor, {}, "Hist " + documento, 7);
    }
    TfmCtbRotinaMensal& abrir()
    {
        // The base sets the period to March 2024, which contains the default movement date of 10
        // March.
        TfmCtbRotinaMensal& f = FluxoCaixaFixture::abrir();
        f.edImpLocalDest->setText(kLote);
        return f;
    }
    // One text per entry of the lot: account|debit|credit|contra|side|origin|history, by movement.
    QStringList lancamentos(const QString& onde = "1 = 1")
    {
        // `onde` is pasted into the SQL as it stands, so it must be a complete condition. The
        // casts fix two decimals, and coalesce keeps one null column from turning the whole
        // concatenated text null. Sorting by LCSEQUENCIA within a movement puts the first pass's
        // entry before the doubled one. A bank payment of 150 reads
        // "1|9120|0.00|150.00|9130|P|FC|Hist D1".
        QStringList out;
        db::Statement s(dm->Database1,
                        "select XMCODIGO || '|' || PCCODIGO || '|' || cast(LCVALORDEBITO as numeric(18,2)) || '|' || "
                        "cast(LCVALORCREDITO as numeric(18,2)) || '|' || LCCONTRAPARTIDA || '|' || "
                        "coalesce(LCTIPO, '') || '|' || coalesce(LCMOVIMENTOTIPO, '') || '|' || coalesce(LCHISTORICO, '') "
                        "from ACBM19LC where LCLOTE = 50 and " + onde + " order by XMCODIGO, LCSEQUENCIA");
        s.execute();
        while (s.fetch())
            out << s.value(0).asString();
        return out;
    }
    // Also used to read a single key, such as a movement's LCSEQUENCIA, not just counts.
    int contar(const QString& sql, const db::Params& p = {}) { return int(scalar(sql, p).asInt()); }
    // Counts across companies, which the test with a destination company relies on.
    int noLote() { return contar("select count(*) from ACBM19LC where LCLOTE = 50"); }
};

// The bank's payment of 150.00 alone, with the default options.
TEST_F(FluxoCaixaLancamentoTest, ABankPaymentPostsItsCreditOnTheBanksAccount)
{
    // Creates movement 1, the bank paying 150, and movement 2, the suppliers receiving it.
    par(1, "000020", "000030", "D1", "150");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    // Limits the run to bank accounts, so one entry is expected although the pair has two
    // movements.
    f.cbContaBanco->setText("Sim");
    executar(f, 1);
    db::Statement s(dm->Database1,
                    "select PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, LCCONTRAPARTIDA, LCCONTRAPARTIDASEQ, LCTIPO, "
                    "LCMOVIMENTOTIPO, LCDATALANCAMENTO, LCDOCUMENTO, XMCODIGO, XMCONTRAPARTIDA, CCCODIGO, HCCODIGO, "
                    "PACODIGO, LCHISTORICO, LCSEQUENCIA, LCRECODIGO from ACBM19LC where LCLOTE = 50");
    s.execute();
    ASSERT_TRUE(s.fetch());
    EXPECT_EQ(s.value(0).asInt(), 9120);
    EXPECT_EQ(s.value(1).asCurrency(), Currency());
    EXPECT_EQ(s.value(2).asCurrency(), *Currency::parse("150"));
    EXPECT_EQ(s.value(3).asInt(), 9130);
    // Movement 2 is left out by the bank filter, so there is no contra entry to point to. The
    // value is below zero and is therefore not counted by queries that look for links with "> 0".
    EXPECT_EQ(s.value(4).asInt(), -123);
    // The bank's movement gives "P", while the other accounts' movements in these tests give "C".
    // The type follows the movement: a doubled entry of a bank movement on 9130 is "P" too.
    EXPECT_EQ(s.value(5).asString(), "P");
    EXPECT_EQ(s.value(6).asString(), "FC");
    EXPECT_EQ(s.value(7).asDate(), QDate(2024, 3, 10));
    EXPECT_EQ(s.value(8).asString(), "D1");
    EXPECT_EQ(s.value(9).asInt(), 1);
    // The counterpart movement is recorded even though it was not posted itself.
    EXPECT_EQ(s.value(10).asInt(), 2);
    EXPECT_EQ(s.value(11).asInt(), 7);
    // The movement carries no standard history code, so the entry has none either.
    EXPECT_TRUE(s.value(12).isNull());
    EXPECT_EQ(s.value(13).asInt(), 1);
    EXPECT_EQ(s.value(14).asString(), "Hist D1");
    const int seq = int(s.value(15).asInt()), grupo = int(s.value(16).asInt());
    EXPECT_FALSE(s.fetch());
    // The run writes the entry's sequence back to the movement it posted. Movement 2 was not
    // posted and must stay null.
    EXPECT_EQ(contar("select LCSEQUENCIA from ACXM9201 where CONTROLE = 1"), seq);
    EXPECT_TRUE(scalar("select LCSEQUENCIA from ACXM9201 where CONTROLE = 2").isNull());
    // The entry must also be listed once in its group, under the group number stored on the entry
    // itself.
    EXPECT_EQ(contar("select count(*) from ACBM19LCRE where LCRECODIGO = :g and LCCODIGO = :s", {{"g", grupo}, {"s", seq}}),
              1);
    EXPECT_EQ(auditLines("ACBM19LC").value(0), "Importou fluxo de caixa para contabilidade|Data: 01/03/24 até 31/03/24");
    EXPECT_EQ(traceOf(kMarca).first(), "***INICIO");
    EXPECT_EQ(traceOf(kMarca).last(), "***FIM");
    // The run must have committed its own work by the time the closing message has been answered.
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
    EXPECT_FALSE(ug::SplashForm().isVisible());
}

// The amount rules, each on the side of a pair it concerns.
TEST_F(FluxoCaixaLancamentoTest, TheAmountRules)
{
    // Movement 1 is cash paying, 2 suppliers receiving, 3 the bank paying and 6 the bank
    // receiving. These four cover both directions for a bank and a non-bank account.
    par(1, "000010", "000030", "D1", "100");  // cash pays: cash S, suppliers E
    par(3, "000020", "000030", "D2", "100");  // bank pays: bank S
    par(5, "000030", "000020", "D3", "100");  // bank receives: bank E
    // The balance sides are chosen against the default result for movements 2 and 3. Suppliers
    // would normally be debited but are marked C, and the bank would be credited but is marked D,
    // so ckCXSaldoConta has something to move. Movements 1 and 6 already agree with their
    // accounts.
    exec("update ACBC15PC set PCSALDO = 'C' where PCCODIGO in (9110, 9130) and PACODIGO = 1");
    exec("update ACBC15PC set PCSALDO = 'D' where PCCODIGO = 9120 and PACODIGO = 1");
    commit();
    // `semConta` drives ckSemCP, `saldo` drives ckCXSaldoConta and `item` is the index in
    // cbCxConta. In the last case movement 1 stays at "100.00|0.00", the same as with either
    // option alone, so the two rules must not swap it twice.
    struct Caso {
        const char* nome;
        bool semConta, saldo;
        int item;
        // movement -> debit|credit
        std::vector<std::pair<int, QString>> valores;
    } casos[] = {
        {"default", false, false, 0, {{1, "0.00|100.00"}, {2, "100.00|0.00"}, {3, "0.00|100.00"}}},
        {"ckSemCP swaps a non-bank account only", true, false, 0,
         {{1, "100.00|0.00"}, {2, "0.00|100.00"}, {3, "0.00|100.00"}, {6, "100.00|0.00"}}},
        {"ckCXSaldoConta C on the credit side, D on the debit side", false, true, 0,
         {{1, "0.00|100.00"}, {2, "0.00|100.00"}, {3, "100.00|0.00"}, {6, "100.00|0.00"}}},
        {"item 4: bank in, other in, bank out, other out", false, false, 4,
         {{6, "100.00|0.00"}, {2, "0.00|100.00"}, {3, "0.00|100.00"}, {1, "100.00|0.00"}}},
        {"item 4 after ckSemCP", true, false, 4, {{6, "100.00|0.00"}, {1, "100.00|0.00"}}},
    };
    TfmCtbRotinaMensal& f = abrir();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // All three options are set for each case because the form keeps those of the case before.
        f.ckSemCP->setChecked(c.semConta);
        f.ckCXSaldoConta->setChecked(c.saldo);
        f.cbCxConta->setItemIndex(c.item);
        executar(f, 6);
        // The total stays at 6 through five runs, since each run removes what the previous one
        // posted for the same movements.
        EXPECT_EQ(noLote(), 6) << "a rerun replaces the entries";
        // One pass per run leaves one entry per movement, so XMCODIGO alone identifies the row to
        // compare.
        for (const auto& [controle, valores] : c.valores)
            EXPECT_EQ(scalar("select cast(LCVALORDEBITO as numeric(18,2)) || '|' || cast(LCVALORCREDITO as "
                             "numeric(18,2)) from ACBM19LC where XMCODIGO = :k",
                             {{"k", controle}})
                          .asString(),
                      valores)
                << controle;
    }
}

// Item 1 takes the debit accounts of a paying row; item 3 the standard history's
// account, on the contra side of a bank row and the own side of any other.
TEST_F(FluxoCaixaLancamentoTest, ItemsOneAndThree)
{
    // Movements 1 and 3 pay, from cash and from the bank; 2 and 4 receive.
    par(1, "000010", "000030", "D1", "10");
    par(3, "000020", "000040", "D2", "20");
    // Just 000010 and 000030 get a debit account. Under item 1, movement 1 therefore goes to 9161
    // against 9162, while movement 3 falls back to the ledger accounts 9120 and 9140. Receiving
    // movements 2 and 4 keep their ledger accounts.
    exec("update ACXC9001 set PCCODIGODEBITO = 9161 where CONTA = '000010'");
    exec("update ACXC9001 set PCCODIGODEBITO = 9162 where CONTA = '000030'");
    // Account 9171 hangs on history 901, which is given to all four movements. It must not show
    // under item 1, and must show under item 3.
    exec("insert into ACBC16HC (HCCODIGO, HCDESCRICAO, PCCODIGO) values (901, 'Tarifa', 9171)");
    exec("update ACXM9201 set HCCODIGO = 901");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    f.cbCxConta->setItemIndex(1);
    executar(f, 4);
    EXPECT_EQ(lancamentos().mid(0, 4), (QStringList{"1|9161|0.00|10.00|9162|C|FC|Hist D1",
                                                   "2|9130|10.00|0.00|9110|C|FC|Hist D1",
                                                   "3|9120|0.00|20.00|9140|P|FC|Hist D2",
                                                   "4|9140|20.00|0.00|9120|C|FC|Hist D2"}));
    f.cbCxConta->setItemIndex(3);
    executar(f, 4);
    // Movement 3 is the bank's, so 9171 replaces its contra 9140 and 9120 stays as its own
    // account. On the three others 9171 replaces the own account and the contra remains the
    // partner's ledger account.
    EXPECT_EQ(lancamentos(), (QStringList{"1|9171|0.00|10.00|9130|C|FC|Hist D1",
                                         "2|9171|10.00|0.00|9110|C|FC|Hist D1",
                                         "3|9120|0.00|20.00|9171|P|FC|Hist D2",
                                         "4|9171|20.00|0.00|9120|C|FC|Hist D2"}));
}

// Item 2: the branch's links; a payment that settles no payable title, or a
// title without invoice, goes to the general-expense accounts; an eight-digit
// account comes through whole.
TEST_F(FluxoCaixaLancamentoTest, ItemTwoTakesTheBranchLinksAndTheGeneralExpenseAccounts)
{
    par(1, "000010", "000030", "D1", "10");
    par(3, "000010", "000030", "D2", "20");
    par(5, "000010", "000030", "D3", "30");
    // Gives the movements the supplier and sequence that, with the document number, match the
    // titles inserted below.
    exec("update ACXM9201 set CLFOCODIGO = 'F01', CPSEQUENCIA = '01'");
    // Only the paying account 000010 has general-expense accounts. The credit one, 9172, is
    // expected in none of the entries.
    exec("update ACXC94XP set PCCODIGODEBITODESPGERAL = 9171, PCCODIGOCREDITODESPGERAL = 9172 where XCCODIGO = '000010'");
    exec("update ACXC94XP set PCCODIGODEBITO = 12345678 where XCCODIGO = '000030'");
    // D2 settles a title with its invoice, D3 a title without one; D1 none.
    for (const char* doc : {"D2", "D3"})
        exec("insert into ACPC6001 (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, SEQUENCIA_DOCUMENTO, SERIE_DCTO) "
             "values ('01', :d, 'F01', '01', '1')",
             {{"d", doc}});
    // COD_CLI holds the supplier's code here, and series and branch repeat those of the title.
    // With this row D2 counts as invoiced and keeps the ordinary link 9151; D1 and D3 go to 9171.
    exec("insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC) values ('D2', 'F01', '1', '1', '01')");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    f.cbCxConta->setItemIndex(2);
    // Set explicitly so that no swap of debit and credit disturbs the amounts compared below.
    f.ckSemCP->setChecked(false);
    executar(f, 6);
    // Paying rows: own D1 (general expense unless D2's invoice), contra the suppliers' debit link.
    // Receiving rows: own credit link, contra the cash account's credit link.
    EXPECT_EQ(lancamentos(), (QStringList{"1|9171|0.00|10.00|12345678|C|FC|Hist D1",
                                         "2|9152|10.00|0.00|9152|C|FC|Hist D1",
                                         "3|9151|0.00|20.00|12345678|C|FC|Hist D2",
                                         "4|9152|20.00|0.00|9152|C|FC|Hist D2",
                                         "5|9171|0.00|30.00|12345678|C|FC|Hist D3",
                                         "6|9152|30.00|0.00|9152|C|FC|Hist D3"}));
    EXPECT_TRUE(traceOf("[RotinaCTBFluxoContasDespGeral]")
                    .contains("Não Localizou Documento Fiscal (acem1401)....vai lançar na conta de despesas gerais"));
    // The trace joins the contra's debit and credit accounts with no separator: 12345678 followed
    // by 9152 padded to "0009152". Cutting the first one to seven digits would change this text.
    EXPECT_TRUE(traceOf("[SetarCampoContaLancamento]").contains("Debito/credito contraP 123456780009152"));
}

// The history options, the deposit without a history of its own, and the template.
TEST_F(FluxoCaixaLancamentoTest, TheHistories)
{
    // Movement 1 is the bank paying a supplier; movement 2 is the receiving side, which is given a
    // customer below.
    par(1, "000020", "000030", "123", "10");
    // Only movement 1 gets a standard history and an additional text, so that the two movements
    // show each option with and without those parts.
    exec("update ACXM9201 set CLFOCODIGO = 'F01', CPSEQUENCIA = '01', HCCODIGO = 902, "
         "XMHISTORICOADICIONAL = 'adicional' where CONTROLE = 1");
    exec("update ACXM9201 set CLFOCODIGO = 'C01', CRSEQUENCIA = '1', XMHISTORICOADICIONAL = null where CONTROLE = 2");
    exec("insert into ACBC16HC (HCCODIGO, HCDESCRICAO) values (902, 'Pagamento')");
    commit();
    // The paying side gets the "PG - " prefix and the receiving side does not. "Conta Contábil"
    // gives the same text as the option before it while the ledger accounts have no history of
    // their own. In the last option movement 2 has no standard history, which leaves the leading
    // space.
    struct Caso {
        const char* opcao;
        QString banco, outro;  // histories of movement 1 (bank) and 2
    } casos[] = {
        {"Movimento", "Hist 123", "Hist 123"},
        {"Complementar", "Hist 123", ""},
        {"Documento, Data e Nome", "PG - NF:123 - Fornecedor Um", "NF:123 - Cliente Um"},
        {"Conta Contábil", "PG - NF:123 - Fornecedor Um", "NF:123 - Cliente Um"},
        {"Hist.Padrão, Documento, Nome e Hist.Complementar", "Pagamento NF:123 - Fornecedor Um,adicional",
         " NF:123 - Cliente Um"},
    };
    TfmCtbRotinaMensal& f = abrir();
    // A rerun replaces the entries, so there is one row per movement to read. The coalesce turns a
    // null history into the empty text that the table expects.
    auto historico = [&](int k) {
        return scalar("select coalesce(LCHISTORICO, '') from ACBM19LC where XMCODIGO = :k", {{"k", k}}).asString();
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.opcao);
        // The option names contain accents and are held as char pointers, so they are converted
        // from UTF-8 explicitly.
        f.cbCxHistorico->setText(QString::fromUtf8(c.opcao));
        executar(f, 2);
        EXPECT_EQ(historico(1), c.banco);
        EXPECT_EQ(historico(2), c.outro);
    }
    // "Conta Contábil": the account's own debit history when it debits, its general one otherwise.
    exec("insert into ACBC16HC (HCCODIGO, HCDESCRICAO) values (903, 'Debito proprio')");
    exec("insert into ACBC16HC (HCCODIGO, HCDESCRICAO) values (904, 'Geral proprio')");
    // Both accounts get both histories, so the difference in the results can come only from the
    // side posted. Movement 1 credits 9120 and takes 904; movement 2 debits 9130 and takes 903.
    exec("update ACBC15PC set HCCODIGODEBITO = 903, HCCODIGO = 904 where PCCODIGO in (9120, 9130)");
    commit();
    f.cbCxHistorico->setText("Conta Contábil");
    executar(f, 2);
    EXPECT_EQ(historico(1), "Geral proprio");
    EXPECT_EQ(historico(2), "Debito proprio");

    // A single deposit without a history of its own: "Aviso de Lançamento".
    exec("update ACBC15PC set HCCODIGODEBITO = null, HCCODIGO = null where PCCODIGO in (9120, 9130)");
    // The accounts' histories are cleared just above, because the deposit text is for an entry
    // whose account offers none. "Conta Contábil" is still the selected option.
    exec("update ACXM9201 set XMDEPOSITO = 'S' where CONTROLE = 1");
    commit();
    executar(f, 2);
    EXPECT_EQ(historico(1), "Aviso de Lançamento");

    // The cash account's template wins over every option, with the partner's name.
    exec("update ACXC9001 set CXCTBHISTORICOPADRAO = 'Doc #NRONOTA# de #NOMECLIENTE/FORNECEDOR# parc #SEQPARC#'");
    commit();
    executar(f, 2);
    // Movement 1 is still marked as a deposit, and the template must win over that too. It has a
    // CPSEQUENCIA but no CRSEQUENCIA, so the instalment stays empty and the text ends in a space.
    // Movement 2 has CRSEQUENCIA 1 and shows it.
    EXPECT_EQ(historico(1), "Doc 123 de Fornecedor Um parc ");
    EXPECT_EQ(historico(2), "Doc 123 de Cliente Um parc 1");
}

// The checks before anything is read, in their order, each with its text.
TEST_F(FluxoCaixaLancamentoTest, TheChecksStopTheRunBeforeAnythingIsPosted)
{
    // The test removes one obstacle at a time, so each click gets one check further than the last.
    // The order of the steps is the order of the checks.
    par(1, "000010", "000030", "D1", "10");
    // Names counterpart 999, which does not exist, and thus causes the divergence reported in the
    // second step.
    movimento(3, 999, "000010", "000030", "D2", "10", "0");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    // The day before the tab's opening on 1 March 2024.
    f.mdImDataIni->setStoredText("29/02/24");
    driver.expectWarning("Você não pode fazer lançamento com data anterior a data de processamento.");
    f.bbExecutar->click();
    driver.verify();

    // A valid date lets the run reach the check on divergences. The report must appear before the
    // warning, but its content is not examined here.
    f.mdImDataIni->setStoredText("01/03/24");
    driver.expectForm("fmVisualizadorRelatorio", [](ui::Form&) {});
    driver.expectWarning("Não é possível fazer os lançamentos na contabilidade, pois há divergências no movimento de "
                         "fluxo de caixa.");
    f.bbExecutar->click();
    driver.verify();

    exec("delete from ACXM9201 where CONTROLE = 3");
    // Without its branch link, 000030 is incomplete for item 2, which takes its accounts from
    // those links.
    exec("delete from ACXC94XP where XCCODIGO = '000030'");
    commit();
    f.cbCxConta->setItemIndex(2);
    driver.expectForm("fmVisualizadorRelatorio", [](ui::Form&) {});
    driver.expectWarning("Não é possível fazer os lançamentos na contabilidade, pois há irregularidades no cadastro "
                         "das contas do fluxo de caixa.");
    f.bbExecutar->click();
    driver.verify();

    // Item 0 does not use the branch links, so the link still missing no longer stops the run and
    // the lot is checked next.
    f.cbCxConta->setItemIndex(0);
    // Empty, blank, fractional, non-numeric and zero lots must give the same error.
    for (const char* lote : {"", " ", "1,5", "abc", "0"}) {
        SCOPED_TRACE(lote);
        f.edImpLocalDest->setText(lote);
        driver.expectError("Lote Inválido");
        f.bbExecutar->click();
        driver.verify();
    }
    // Counts cash-flow entries in any lot, since the lots tried were not 50 and noLote() would
    // miss an entry posted elsewhere.
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCMOVIMENTOTIPO = 'FC'"), 0);
    EXPECT_EQ(traceOf(kMarca).last(), "***FIM");
}

// 2,500 rows are posted; 2,501 stop before any post.
TEST_F(FluxoCaixaLancamentoTest, TheLimitOfRowsInOneRun)
{
    // Thousands of rows, each made durable on its own.
    test::semEscritaForcada(params);
    // The block's k takes the values 1, 3, ... 2499, which makes 1,250 turns of two rows each:
    // 2,500 movements. The ":k" inside the text is the block's own variable.
    db::Statement s(dm->Database1,
                    "execute block as declare k integer = 1; begin while (k < 2500) do begin "
                    "insert into ACXM9201 (CONTROLE, LANCAMENTO, CONTA, CODIGO_BANCO, LOCAL, DATA_MVTO, NUMERO_DOCUMENTO, "
                    "VALOR_SAIDA, VALOR_ENTRADA, HISTORICO) values (:k, :k + 1, '000010', '000030', '01', '2024-03-10', "
                    "'D' || :k, 1, 0, 'H'); "
                    "insert into ACXM9201 (CONTROLE, LANCAMENTO, CONTA, CODIGO_BANCO, LOCAL, DATA_MVTO, NUMERO_DOCUMENTO, "
                    "VALOR_SAIDA, VALOR_ENTRADA, HISTORICO) values (:k + 1, :k, '000030', '000010', '01', '2024-03-10', "
                    "'D' || :k, 0, 1, 'H'); k = k + 2; end end",
                    &dm->IBTransaction1(), false);
    s.execute();
    par(2501, "000010", "000030", "E1", "1");
    // Movement 2502 is kept out of the accounting, which leaves 2501 as the single row over the
    // limit.
    exec("update ACXM9201 set XMCONTABILIZA = 'N' where CONTROLE = 2502");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    driver.expectWarning("Por motivo de segurança não é possível realizar de conversão de mais de 2500 lançamentos em "
                         "apenas uma vez. Restrinja a seleção por data e execute novamente a seleção!");
    f.bbExecutar->click();
    driver.verify();
    // The limit must be applied to the whole selection before the first entry is written, so not
    // even the first 2,500 rows are posted.
    EXPECT_EQ(noLote(), 0);
    EXPECT_FALSE(ug::SplashForm().isVisible());

    // Excluding 2501 as well brings the selection to exactly 2,500, the largest number accepted.
    exec("update ACXM9201 set XMCONTABILIZA = 'N' where CONTROLE = 2501");
    commit();
    executar(f, 2500);
    EXPECT_EQ(noLote(), 2500);
    // The two excluded movements must not receive a link, so the count is that of the posted rows.
    EXPECT_EQ(contar("select count(*) from ACXM9201 where LCSEQUENCIA > 0"), 2500);
}

// A row without ledger account stops the run; the rows before it stay posted.
TEST_F(FluxoCaixaLancamentoTest, ARowWithoutLedgerAccountStopsTheRun)
{
    // A complete pair comes first, so that there is something already posted when the run meets
    // account 000060.
    par(1, "000010", "000030", "A1", "10");
    par(3, "000060", "000030", "B1", "10");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    f.edCxFilialOrigem->setText("01");  // the own account is not required then
    driver.expectWarning("Conta do Fluxo de Caixa não possui conta contábil vinculada: 000060");
    f.bbExecutar->click();
    driver.verify();
    // Movements 1 and 2 were posted before movement 3 stopped the run. Movement 4 has both its
    // accounts in the same pair but is not posted either.
    EXPECT_EQ(lancamentos(), (QStringList{"1|9110|0.00|10.00|9130|C|FC|Hist A1", "2|9130|10.00|0.00|9110|C|FC|Hist A1"}));
    // The posted movements must keep their links, since the run ended early without taking its
    // entries back.
    EXPECT_EQ(contar("select count(*) from ACXM9201 where LCSEQUENCIA > 0"), 2);
    EXPECT_FALSE(ug::SplashForm().isVisible());
    // The early exit must also restore the window: the progress window hidden and the button
    // usable again.
    EXPECT_EQ(f.bbExecutar->isEnabled(), true);
}

// A row without contra account: "Não" ends silently; "Sim" lists it and ends.
TEST_F(FluxoCaixaLancamentoTest, ARowWithoutContraAccountAsks)
{
    par(1, "000010", "000030", "A1", "10");
    // This pair is written by hand because its sides need different documents, B1 and C1. Movement
    // 3 has its own ledger account but no contra account, and it comes before movement 4, whose
    // own account is the one missing, so the question is raised rather than the plain warning.
    movimento(3, 4, "000030", "000060", "B1", "0", "5");
    movimento(4, 3, "000060", "000030", "C1", "5", "0");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    f.ckSemCP->setChecked(true);
    const QString pergunta =
        "Conta do Fluxo de Caixa não possui conta contábil (Contra-Partida) vinculada: 000060\rTem certeza de que "
        "deseja continuar?";
    driver.expectQuestion(pergunta, "Não");
    f.bbExecutar->click();
    driver.verify();
    // "Não" leaves in place the two entries of A1, posted before the question.
    EXPECT_EQ(noLote(), 2);

    QStringList linhas;
    driver.expectQuestion(pergunta, "Sim");
    driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& w) {
        // The cast is to a reference, so a form of another type raises an exception instead of
        // giving a null pointer.
        for (const auto& p : dynamic_cast<report::PreviewWindow&>(w).document().pages)
            linhas << p.textsOf("dbItem");
    });
    f.bbExecutar->click();
    driver.verify();
    // A single line is listed: movement 3 with its date and history. Movement 4, which also
    // involves 000060, is not in the report.
    EXPECT_EQ(linhas, QStringList{"Conta Contrapartida (Fluxo) Data Mov.: 10/03/2024:  - Hist B1"});
    EXPECT_TRUE(traceOf(kMarca).contains("Vai sair pois caiu no relatório de validação de vinculos"));
    // The second run replaced the entries of A1 instead of adding to them, and added nothing for
    // B1 or C1.
    EXPECT_EQ(noLote(), 2);
    EXPECT_EQ(contar("select count(*) from ACXM9201 where CONTROLE = 3 and LCSEQUENCIA > 0"), 0);
}

// Reruns replace the first pass's entries; the doubled pass adds its own each time.
TEST_F(FluxoCaixaLancamentoTest, RerunsReplaceAndTheDoubledPassAdds)
{
    par(1, "000020", "000030", "D1", "150");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    executar(f, 2);
    // Kept so that the next run can be shown to have removed this very entry, which an unchanged
    // total of 2 would not prove.
    const int primeira = contar("select LCSEQUENCIA from ACXM9201 where CONTROLE = 1");
    executar(f, 2);
    EXPECT_EQ(noLote(), 2);
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCSEQUENCIA = :s", {{"s", primeira}}), 0);
    // The group rows must go together with the entry, or they would point to a sequence that no
    // longer exists.
    EXPECT_EQ(contar("select count(*) from ACBM19LCRE where LCCODIGO = :s", {{"s", primeira}}), 0);

    f.ckCxDobra->setChecked(true);
    executar(f, 4);
    // Each movement has its normal entry first and then a mirrored one on the contra account with
    // the sides exchanged. The doubled entry keeps the movement's number and type.
    EXPECT_EQ(lancamentos(), (QStringList{"1|9120|0.00|150.00|9130|P|FC|Hist D1", "1|9130|150.00|0.00|9120|P|FC|Hist D1",
                                         "2|9130|150.00|0.00|9120|C|FC|Hist D1", "2|9120|0.00|150.00|9130|C|FC|Hist D1"}));
    // The message again says 4, the entries posted by this run, while the lot grows by 2: the two
    // first-pass entries are replaced, the two older doubled ones stay and two doubled ones are
    // added, which gives 6.
    executar(f, 4);
    EXPECT_EQ(noLote(), 6) << "the first pass replaced, a second doubled pair added";
    // The doubled entry of movement 1 on 9130 is now there twice, once from each doubled run.
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCLOTE = 50 and XMCODIGO = 1 and PCCODIGO = 9130"), 2);
}

// A destination company other than the active one; the rerun replaces its entry there.
TEST_F(FluxoCaixaLancamentoTest, ADestinationCompany)
{
    exec("insert into AUGC01PA (PACODIGO, PAEMPRAZAO, PAEMPRESAATIVA) values (2, 'Filial 2', 'S')");
    // The branch's chart holds the cash-flow ledger accounts: entries land only on those.
    exec("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCTIPO, PACODIGO) "
         "select PCCODIGO, PCDESCRICAO, PCTIPO, 2 from ACBC15PC where PACODIGO = 1 and PCCODIGO between 9110 and 9172");
    par(1, "000020", "000030", "D1", "150");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    // The first run posts in the active company, so that the second has entries in another company
    // to replace.
    executar(f, 2);
    f.edCxFilialDestino->setText("2");
    executar(f, 2);
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCLOTE = 50 and PACODIGO = 2"), 2);
    // noLote() does not filter by company, so 2 here means that nothing was left behind in company
    // 1.
    EXPECT_EQ(noLote(), 2) << "the active company's entries went with the rerun";
    f.edCxFilialDestino->setText("9");
    driver.expectError("Filial Destino Inválida: 9");
    f.bbExecutar->click();
    driver.verify();
    // An unknown destination must be refused before the existing entries are removed.
    EXPECT_EQ(noLote(), 2);
}

// A run cancelled after ten rows and run again gives the entries of one clean run.
TEST_F(FluxoCaixaLancamentoTest, ACancelledRunRunAgainEqualsACleanRun)
{
    // Fifteen pairs, 30 movements, alternating bank and cash as the payer: k = 1, 5, 9 pay from
    // the bank and 3, 7, 11 from cash. The document numbers are padded to two digits so that their
    // order as text is also their numeric order.
    for (int k = 1; k < 30; k += 2)
        par(k, k % 4 == 1 ? "000020" : "000010", "000030", QStringLiteral("D%1").arg(k, 2, 10, QChar('0')), "10");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    // Takes the entries and the number of linked ones. Sequence numbers are left out, since they
    // differ from run to run even when the result is the same.
    auto foto = [&] {
        return lancamentos() << QString::number(contar("select count(*) from ACBM19LC where LCLOTE = 50 and "
                                                       "LCCONTRAPARTIDASEQ > 0"));
    };
    executar(f, 30);
    const QStringList limpa = foto();
    // Clears both the entries and the movements' links, so that the cancelled run starts as if
    // nothing had been posted.
    exec("delete from ACBM19LC where LCLOTE = 50");
    exec("update ACXM9201 set LCSEQUENCIA = null");
    commit();

    int contas = 0;
    ug::DefinirDestinoLog([&](const ug::LinhaLog& l) {
        // The counter comes last in the condition, so it advances only on the closing line of an
        // account step and Escape is sent once, at the tenth. That row is still completed, which
        // is why the message says 10 of 30.
        if (l.mark == "[SetarCampoContaLancamento]" && l.text == "***FIM" && ++contas == 10)
            QTest::keyClick(ug::SplashForm().windowHandle(), Qt::Key_Escape);
    });
    driver.expectWarning("Operação cancelada pelo usuário.\rDocumentos lançados: 10 de 30.");
    f.bbExecutar->click();
    driver.verify();
    // The handler holds a reference to the local counter, so it must be removed before the test
    // returns.
    ug::DefinirDestinoLog(nullptr);
    EXPECT_EQ(noLote(), 10);
    // The ten entries already there are replaced and the remaining rows posted, so the message
    // counts 30 and not 20.
    executar(f, 30);
    EXPECT_EQ(foto(), limpa);
}

// With the contra-link setting "C" each transfer's two entries share one group and
// only one names the other; an entry whose partner was not posted is warned about.
TEST_F(FluxoCaixaLancamentoTest, LinkingWithSettingC)
{
    // The setting is saved before the window is opened.
    dm->GravarConfigEmpresa("VINCULO_CONTRAPARTIDA", "C");
    par(1, "000020", "000030", "D1", "150");
    par(3, "000010", "000030", "D2", "50");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    executar(f, 4);
    for (int k : {1, 3}) {
        SCOPED_TRACE(k);
        // Two of the queries put "l." directly before this text, so it must begin with a column
        // name.
        const QString par = "XMCODIGO in (:a, :b) and LCLOTE = 50";
        const db::Params p{{"a", k}, {"b", k + 1}};
        EXPECT_EQ(contar("select count(distinct LCRECODIGO) from ACBM19LC where " + par, p), 1);
        // Exactly one side may hold the link. Both sides filled, or neither, would be wrong under
        // this setting.
        EXPECT_EQ(contar("select count(*) from ACBM19LC where LCCONTRAPARTIDASEQ <> 0 and " + par, p), 1);
        EXPECT_EQ(contar("select count(distinct r.LCRECODIGO) from ACBM19LCRE r join ACBM19LC l on "
                         "l.LCSEQUENCIA = r.LCCODIGO where l." + par, p), 1);
        // Both entries must be listed under the same group number that they hold themselves, hence
        // the extra join condition on LCRECODIGO.
        EXPECT_EQ(contar("select count(*) from ACBM19LCRE r join ACBM19LC l on l.LCSEQUENCIA = r.LCCODIGO and "
                         "l.LCRECODIGO = r.LCRECODIGO where l." + par, p), 2);
    }
    // The one that names its partner names the right one.
    EXPECT_EQ(contar("select count(*) from ACBM19LC a join ACBM19LC b on b.LCSEQUENCIA = a.LCCONTRAPARTIDASEQ "
                     "where a.LCLOTE = 50 and b.XMCONTRAPARTIDA = a.XMCODIGO"),
              2);

    // The bank's side alone: its partner was never posted.
    par(5, "000020", "000030", "D3", "5");
    commit();
    // The bank filter and the document filter together leave movement 5 alone. Its counterpart,
    // movement 6, exists but has no entry, and 6 is the number the warning gives.
    f.cbContaBanco->setText("Sim");
    f.EdDocFluxo->setText("D3");
    driver.expectWarning("Não foi localizada a contrapartida no Fluxo de Caixa para o Lançamento Nro: 6.\r1 - "
                         "Verifique o lançamento no movimento simples do fluxo de caixa pesquisando pelo campo Código "
                         "Lcto.\r2 - Caso não apareça pressione F8.\r3 - Identifique qual o lançamento de contrapartida e "
                         "repita o passo 1.\r4 - Após verifique se o lançamento das contas de partida e contrapartida "
                         "dos lançamentos estão nas mesmas contas.");
    executar(f, 1);
}

// "Sim" to the last question opens the entry window on the active company's entries of the lot.
TEST_F(FluxoCaixaLancamentoTest, SimOpensTheEntryWindowOnTheLot)
{
    par(1, "000020", "000030", "D1", "150");
    // A second date shows that the window must list the whole lot and not just one day of it.
    par(3, "000010", "000030", "D2", "50", QDate(2024, 3, 20));
    // An entry in lot 51, with an account, company and date that also occur in lot 50, so that
    // only a filter by lot can keep it out. Its key comes from the generator and so cannot collide
    // with the keys the run draws from it.
    exec("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, PACODIGO, LCDATALANCAMENTO) values "
         "(gen_id(GEN_LCSEQUENCIA, 1), 9110, 51, 1, '2024-03-10')");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    // The helper executar() answers "Não" to the last question, so the dialogs are registered here
    // by hand.
    driver.expectWarning(sucesso(4));
    driver.expectQuestion("Deseja abrir lançamentos gerados?", "Sim");
    f.bbExecutar->click();
    driver.verify();
    // An assertion that ends the test, because the next lines use the pointer.
    ASSERT_TRUE(ledger::fmCtbLancamento);
    EXPECT_TRUE(ledger::fmCtbLancamento->isVisible());
    db::DataSet& lanc = data().quCtbLanc;
    ASSERT_TRUE(lanc.isActive());
    QList<qint64> lotes;
    for (lanc.first(); !lanc.eof(); lanc.next())
        lotes << lanc.fieldByName("LCLOTE").asInteger();
    EXPECT_EQ(lotes, (QList<qint64>{50, 50, 50, 50}));
}

// A row being typed in the entry window when the lot opens there is saved first;
// one its rules refuse says why and stays typed, the grid as it was.
TEST_F(FluxoCaixaLancamentoTest, ARowTypedInTheEntryWindowIsSavedBeforeTheLotOpens)
{
    par(1, "000020", "000030", "D1", "150");
    commit();
    ShowJanelaCtb("fmCtbLancamento");
    db::DataSet& lanc = data().quCtbLanc;
    // Leaves the new row in insert state: nothing here posts it, which is the situation the run
    // has to deal with.
    auto digitar = [&](int contra) {
        lanc.append();
        lanc.fieldByName("PCCODIGO").setAsInteger(9110);
        lanc.fieldByName("LCCONTRAPARTIDA").setAsInteger(contra);
        lanc.fieldByName("LCDATALANCAMENTO").setValue(db::Value(QDate(2024, 3, 15)));
        lanc.fieldByName("LCVALORDEBITO").setAsCurrency(*Currency::parse("12.34"));
        lanc.fieldByName("LCLOTE").setAsInteger(50);
        lanc.fieldByName("LCHISTORICO").setAsString("Digitado");
    };
    digitar(9140);
    TfmCtbRotinaMensal& f = abrir();
    driver.expectWarning(sucesso(2));
    driver.expectQuestion("Deseja abrir lançamentos gerados?", "Sim");
    f.bbExecutar->click();
    driver.verify();
    // Back in browse state, the typed row was saved and not discarded when the lot was opened.
    EXPECT_EQ(lanc.state(), db::DataSetState::Browse);
    // The typed row with the mirror the window posts on its contra account.
    EXPECT_EQ(scalar("select list(PCCODIGO || '/' || LCCONTRAPARTIDA, ' ') from (select PCCODIGO, LCCONTRAPARTIDA "
                     "from ACBM19LC where LCHISTORICO = 'Digitado' and LCLOTE = 50 order by PCCODIGO)")
                  .asString(),
              "9110/9140 9140/9110");
    QStringList historicos;
    for (lanc.first(); !lanc.eof(); lanc.next())
        historicos << lanc.fieldByName("LCHISTORICO").asString();
    // Sorted because the order of the rows in the window is not what is being tested.
    historicos.sort();
    EXPECT_EQ(historicos, (QStringList{"Digitado", "Digitado", "Hist D1", "Hist D1"}));

    // The contra account equals the row's own 9110, which the window's rules refuse.
    digitar(9110);
    // The import itself still succeeds with 2 entries. The refusal comes only after "Sim", when
    // the window tries to save the typed row.
    driver.expectWarning(sucesso(2));
    driver.expectQuestion("Deseja abrir lançamentos gerados?", "Sim");
    driver.expectWarning("Contra partida deve ser diferente da conta do lançamento.");
    f.bbExecutar->click();
    driver.verify();
    EXPECT_EQ(lanc.state(), db::DataSetState::Insert);
    EXPECT_EQ(lanc.fieldByName("LCCONTRAPARTIDA").asInteger(), 9110);
    // Drops the refused row so that it is not still pending when TearDown closes the window.
    lanc.cancel();
}

// The progress window: its first text and a maximum of two steps a row when
// doubled, then the rows converted so far.
TEST_F(FluxoCaixaLancamentoTest, TheProgressWindowCountsBothPasses)
{
    par(1, "000020", "000030", "D1", "150");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    // Two movements in two passes give a maximum of 4.
    f.ckCxDobra->setChecked(true);
    QStringList vistos;
    // Samples the progress window at the start of each account step, so each sample shows the
    // state before that step is counted.
    ug::DefinirDestinoLog([&](const ug::LinhaLog& l) {
        if (l.mark == "[SetarCampoContaLancamento]" && l.text == "***INICIO")
            vistos << QStringLiteral("%1|%2|%3")
                          .arg(ug::SplashForm().text())
                          .arg(ug::SplashForm().gauge()->maximum())
                          .arg(ug::SplashForm().position());
    });
    executar(f, 4);
    ug::DefinirDestinoLog(nullptr);
    // The position runs from 0 to 3 over the four steps, while the number in the text stops at 2,
    // the number of movements.
    EXPECT_EQ(vistos, (QStringList{"Aguarde. Convertendo 2 lançamento(s)... |4|0",
                                   "Aguarde. 1 registros convertidos de 2|4|1",
                                   "Aguarde. 2 registros convertidos de 2|4|2",
                                   "Aguarde. 2 registros convertidos de 2|4|3"}));
    EXPECT_FALSE(ug::SplashForm().isVisible());
}

// A cheque group: the first pass posts the group's sums with the values of its
// greatest movement; the doubled pass that movement's own amounts, without the template.
TEST_F(FluxoCaixaLancamentoTest, ACheckGroupPostsItsSumsAndTheDoubledPassItsGreatestMovement)
{
    // The two payments share date and cheque but differ in document, amount and cost centre, so
    // each value found in an entry shows which payment it came from.
    FluxoCaixaFixture::par(1, "000020", "000030", "01", QDate(2024, 3, 12), "P1", "30", "CH9", "Hist P1", 7);
    FluxoCaixaFixture::par(3, "000020", "000030", "01", QDate(2024, 3, 12), "P3", "70", "CH9", "Hist P3", 8);
    // Only the bank's account has a template, so the grouped entry of movement 4 keeps the plain
    // history "Hist P3".
    exec("update ACXC9001 set CXCTBHISTORICOPADRAO = 'Cheque #NRONOTA#' where CONTA = '000020'");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    f.ckCXAgrupaDoc->setChecked(true);
    f.ckCxDobra->setChecked(true);
    executar(f, 4);
    // The first pass posts 30 + 70 = 100 on each side under the numbers of movements 3 and 4. The
    // doubled pass posts the 70 of the greatest movement alone. In the grouped entry #NRONOTA#
    // becomes the cheque number CH9 and not a document number.
    EXPECT_EQ(lancamentos(), (QStringList{"3|9120|0.00|100.00|9130|P|FC|Cheque CH9",
                                         "3|9130|70.00|0.00|9120|P|FC|Hist P3",
                                         "4|9130|100.00|0.00|9120|C|FC|Hist P3",
                                         "4|9120|0.00|70.00|9130|C|FC|Hist P3"}));
    // The expression 7 - XMCODIGO pairs 3 with 4 and 4 with 3, so one condition checks the
    // counterpart on both sides.
    EXPECT_EQ(contar("select count(*) from ACBM19LC where LCLOTE = 50 and LCDOCUMENTO = 'P3' and CCCODIGO = 8 and "
                     "XMCONTRAPARTIDA = 7 - XMCODIGO"),
              4);
    // Every movement of a group points to the group's entry, so a rerun finds them all.
    EXPECT_EQ(contar("select count(*) from ACXM9201 where LCSEQUENCIA > 0"), 4);
    EXPECT_EQ(contar("select count(distinct LCSEQUENCIA) from ACXM9201 where CONTROLE in (1, 3)"), 1);
    EXPECT_EQ(contar("select count(distinct LCSEQUENCIA) from ACXM9201 where CONTROLE in (2, 4)"), 1);
    // Movements 1 and 3 both reach the first-pass entry on 9120. The condition on the account
    // rules out the doubled entry on 9130, which has the same XMCODIGO and type.
    EXPECT_EQ(contar("select count(*) from ACXM9201 m join ACBM19LC l on l.LCSEQUENCIA = m.LCSEQUENCIA where "
                     "l.XMCODIGO = 3 and l.LCTIPO = 'P' and l.PCCODIGO = 9120"),
              2);
}

// With the SQL switch on, the linking statement shows under its title, its values in place.
TEST_F(FluxoCaixaLancamentoTest, TheSqlSwitchShowsTheLinkingStatement)
{
    par(1, "000020", "000030", "D1", "150");
    commit();
    TfmCtbRotinaMensal& f = abrir();
    dm->bDetectarErroSQL = true;
    driver.expectLongText("ACXM9201");
    // The company and the sequences must appear as values in the text, not as parameter names.
    driver.expectLongText("from ACBM19LC where PACODIGO = 1 and LCCONTRAPARTIDA > 0 and (LCSEQUENCIA in (");
    executar(f, 2);
    QStringList titulos;
    for (const auto& s : driver.seen())
        titulos << s.shown.title;
    // On failure the titles seen are printed, which shows what was displayed instead.
    EXPECT_TRUE(titulos.contains("Sql Lanc. Contra Part.")) << titulos.join('|').toStdString();
}

// Amounts of four places reach the entries in cents, half a cent to the even
// one, in both passes.
TEST_F(FluxoCaixaLancamentoTest, AmountsAreRoundedToCents)
{
    // The two ties go in different directions: 10.0050 falls to 10.00 because 0 is even, and
    // 10.0150 rises to 10.02 because 1 is odd. The neighbours 10.0049 and 10.0051 show that other
    // amounts go to the nearest cent.
    struct Caso {
        const char *valor, *centavos;
    } casos[] = {{"10.0049", "10.00"}, {"10.0050", "10.00"}, {"10.0051", "10.01"}, {"10.0150", "10.02"}};
    int k = 1;
    for (const Caso& c : casos) {
        par(k, "000010", "000030", QStringLiteral("R%1").arg(k), c.valor);
        k += 2;
    }
    commit();
    TfmCtbRotinaMensal& f = abrir();
    f.ckCxDobra->setChecked(true);
    // Four pairs are eight movements, and two passes make 16 entries.
    executar(f, 16);
    k = 1;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor);
        const QString v = c.centavos, h = QStringLiteral("Hist R%1").arg(k);
        // The doubled entry must hold the same rounded amount as the first one, on the opposite
        // side, so that each movement's two entries balance to the cent.
        EXPECT_EQ(lancamentos(QStringLiteral("XMCODIGO in (%1, %2)").arg(k).arg(k + 1)),
                  (QStringList{QStringLiteral("%1|9110|0.00|%2|9130|C|FC|%3").arg(k).arg(v, h),
                               QStringLiteral("%1|9130|%2|0.00|9110|C|FC|%3").arg(k).arg(v, h),
                               QStringLiteral("%1|9130|%2|0.00|9110|C|FC|%3").arg(k + 1).arg(v, h),
                               QStringLiteral("%1|9110|0.00|%2|9130|C|FC|%3").arg(k + 1).arg(v, h)}));
        k += 2;
    }
}

// Three payments of one cheque run grouped and not, in turns: whatever shape the
// earlier run had, a rerun leaves what one run of its own shape posts.
TEST_F(FluxoCaixaLancamentoTest, AGroupedRerunReplacesTheEntriesOfEveryMovementOfItsGroup)
{
    FluxoCaixaFixture::par(1, "000020", "000030", "01", QDate(2024, 3, 12), "P1", "10", "CH9", "Hist P1", 7);
    FluxoCaixaFixture::par(3, "000020", "000030", "01", QDate(2024, 3, 12), "P3", "20", "CH9", "Hist P3", 7);
    FluxoCaixaFixture::par(5, "000020", "000030", "01", QDate(2024, 3, 12), "P5", "30", "CH9", "Hist P5", 7);
    commit();
    TfmCtbRotinaMensal& f = abrir();
    // A column name cannot be bound as a parameter, so it is placed in the text, while the account
    // is bound. The result is compared as text with the column's four decimals.
    auto soma = [this](const char* coluna, int conta) {
        return scalar(QStringLiteral("select coalesce(sum(%1), 0) from ACBM19LC where LCLOTE = 50 and PCCODIGO = :c")
                          .arg(QLatin1String(coluna)),
                      {{"c", conta}})
            .asString();
    };
    // The order covers the four changes of shape: single to grouped, grouped to grouped, grouped
    // to single, and single to grouped again after that.
    for (const bool agrupar : {false, true, true, false, true}) {
        SCOPED_TRACE(agrupar ? "agrupado" : "um por movimento");
        f.ckCXAgrupaDoc->setChecked(agrupar);
        executar(f, agrupar ? 2 : 6);
        // Grouped, the three payments give one entry per side. An entry left over from a run of
        // the other shape would raise this count.
        EXPECT_EQ(noLote(), agrupar ? 2 : 6);
        // 10 + 20 + 30 = 60 in both shapes, so a duplicated or lost movement shows in the sum even
        // if the number of entries happens to be right.
        EXPECT_EQ(soma("LCVALORCREDITO", 9120), "60.0000");
        EXPECT_EQ(soma("LCVALORDEBITO", 9130), "60.0000");
        // Every movement points to an entry that exists.
        EXPECT_EQ(contar("select count(*) from ACXM9201 m where not exists (select 1 from ACBM19LC l where "
                         "l.LCSEQUENCIA = m.LCSEQUENCIA)"),
                  0);
    }
}
