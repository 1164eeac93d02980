/*
 * Drives the chart of accounts window against a test database and checks both what the screen
 * shows and what the tables hold afterwards. The tests share one pattern: rows are inserted
 * through the data module, the window is opened, the expected dialogs are scripted on the driver,
 * and an action is fired whose result is read back by SQL. Dialogs have to be scripted before the
 * action that raises them. The code change tests compare a sorted text snapshot of the rows naming
 * an account, so a missed table and a wrongly touched row of another company both show up. Other
 * tests cover balances, forecasts, lookups, reports, the details panel and conflicting edits.
 */
#include "SaldosGravados.h"
#include "TestDirs.h"
#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "FrameFixture.h"
#include "ListReport.h"
#include "Preview.h"
#include "uCtbCamposConta.h"
#include "uCtbPlanoContas.h"
#include "uPesqCtbConta.h"

#include <QDir>

using namespace ctb;
using namespace ctb::ledger;
using ctb::ui::Form;

namespace {

// The numeric prompt answered with a number, or cancelled.
std::function<void(Form&)> valor(const char* numero)
{
    // The pointer is captured, not the text, and the script runs later, when the prompt opens;
    // pass a string literal or something that lives as long. The text must be one Currency::parse
    // accepts, as the result is dereferenced. A decimal comma is fine: the refused code "12,5"
    // gets through here and is turned down by the window.
    return [numero](Form& f) {
        f.findChild<ui::CurrencyEdit*>("ceValor")->setValue(*Currency::parse(numero));
        f.findChild<ui::Button*>("btOK")->click();
    };
}

// Every row of the fixture that names account 5 or the new code 700, table by
// table: the company's own rows and those of the registers the companies share.
const char* const Retrato[] = {
    "select 'PC ' || PACODIGO || ' ' || PCCODIGO || ' ' || PCDESCRICAO from ACBC15PC where PCCODIGO in (5, 700)",
    "select 'DC ' || DCID || ' ' || PCCODIGO || ' ' || PACODIGO || ' ' || DCCODIGO from ACBC15DC "
    "where PCCODIGO in (5, 6, 700)",
    "select 'HC ' || HCCODIGO || ' ' || PCCODIGO from ACBC16HC where HCCODIGO = 900",
    "select 'SC ' || PACODIGO || ' ' || PCCODIGO || ' ' || SCSALDOATUAL from ACBC21SC where PCCODIGO in (5, 700)",
    "select 'FC ' || PACODIGO || ' ' || PCCODIGO || ' ' || FCVALOR from ACBC22FC where PCCODIGO in (5, 700)",
    "select 'LC ' || LCSEQUENCIA || ' ' || PACODIGO || ' ' || PCCODIGO || ' ' || coalesce(LCCONTRAPARTIDA, 0) "
    "from ACBM19LC where LCSEQUENCIA >= 900",
    "select 'VC ' || LCSEQUENCIA || ' ' || DCCODIGO from ACBM19VC where LCSEQUENCIA >= 900",
    "select 'LA ' || LACODIGO || ' ' || PACODIGO || ' ' || LAPARTEA || ' ' || LAPARTEBDEBITO || ' ' || LAPARTEBCREDITO "
    "from ACBM30LA where LACODIGO >= 900",
    "select 'DL ' || DLSEQUENCIA || ' ' || PACODIGO || ' ' || PCCODIGO from ACBM01DLPA where DLSEQUENCIA >= 900",
    "select 'PA ' || PACODIGO || ' ' || PACODIGOCTARESDRE from AUGC01PA where PACODIGO in (1, 3)",
    "select 'LF ' || CODIGO || ' ' || IAUX2 || ' ' || CODIGO_CONTABIL from ALFM2001 where CODIGO in (900, 901)",
    "select 'IT ' || FMITCODIGO || ' ' || FMITCONTACONTABIL from ALFM20IT where FMITCODIGO in (900, 901)",
    "select 'OP ' || COD_OP || ' ' || CTA_CONTABIL || ' ' || PCCODIGOCONTRAPARTIDA from AFVC0901 where COD_OP = 'T5'",
    "select 'CP ' || NUMERO_DOCUMENTO || ' ' || PCCODIGODEBITO || ' ' || PCCODIGOCREDITO from ACPC6001 "
    "where NUMERO_DOCUMENTO = '0000900'",
    "select 'CR ' || NUMERO_DOCUMENTO || ' ' || PCCODIGODEBITO || ' ' || PCCODIGOCREDITO from ACRC5001 "
    "where NUMERO_DOCUMENTO = '0000900'",
    "select 'CX ' || CONTA || ' ' || CONTA_CONTABIL || ' ' || CONTRA_PARTIDA || ' ' || PCCODIGODEBITO from ACXC9001 "
    "where CONTA = '000005'",
    "select 'XP ' || XPID || ' ' || coalesce(XCCODIGO, OFCODIGO) || ' ' || coalesce(PCCODIGODEBITO, 0) || ' ' || "
    "coalesce(PCCODIGOCREDITO, 0) || ' ' || coalesce(PCCODIGODEBITODESPGERAL, 0) from ACXC94XP where XPLOCAL = '90'",
    "select 'PX ' || PXCODIGO || ' ' || PXCONTACONTABIL from AUGM10PX where PXCODIGO = 900",
    "select 'CL ' || CODIGO_CLIENTE || ' ' || CONTA_CONTABIL from AUGC0301 where CODIGO_CLIENTE = '00001'",
    "select 'FO ' || FCOD || ' ' || FCTACTB from AUGC0501 where FCOD = '00001'",
};

}  // namespace

// Fixture for the window's tests. It fixes the processing date, opens the window, seeds the
// references to account 5 and takes the snapshot that the code change tests compare.
class PlanoContasTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so this one has to ask
        // before it touches dm.
        if (IsSkipped())
            return;
        // The balances and forecast tabs open on this date's month, so the seeded rows are dated
        // March 2024 to match: '2024-03-01' for balances and '032024' for forecasts. Change the
        // date and those rows drop out of view.
        dm->dDataProcessamento = QDate(2024, 3, 20);
    }
    void TearDown() override
    {
        // Some tests end without a window, so the pointer is checked first.
        if (fmCtbPlanoContas) {
            // A test that stopped halfway can leave a row in edit or insert. It is cancelled here
            // so that closing the window has no half-typed account, balance or forecast to deal
            // with.
            for (db::DataSet* d : {static_cast<db::DataSet*>(&data().quCtbContas),
                                   static_cast<db::DataSet*>(&data().quCtbSaldo),
                                   static_cast<db::DataSet*>(&data().quCtbPrevisao)})
                if (d->state() != db::DataSetState::Browse && d->isActive())
                    d->cancel();
            fmCtbPlanoContas->Close();
        }
        // The base goes last: the window and its datasets work on the data module that the base
        // fixture provides.
        FrameTest::TearDown();
    }

    // Opens the window without showing it: the ledger data module is created first, then the
    // window, and the activation handler is called by hand. Tests that depend on the window's
    // position or visibility call Show themselves.
    TfmCtbPlanoContas& janela()
    {
        ::CriarDataCtb();
        auto* f = static_cast<TfmCtbPlanoContas*>(InstanciaCtbPlanoContas());
        f->FormActivate();
        return *f;
    }
    db::Query& contas() { return data().quCtbContas; }
    // Takes the snapshot: one text line per row, tagged with a table prefix such as "LC". In SQL a
    // null in a concatenation makes the whole text null, which is why columns left unset by some
    // seeded rows are wrapped in coalesce; the forecast row 'C', for example, prints its three
    // account columns as 0.
    QStringList retrato()
    {
        QStringList out;
        db::Query q(dm->Database1);
        // One statement reads all the tables together, and "union all" keeps duplicates, so a row
        // written twice would not be hidden. Amounts are turned into text by the database and keep
        // their four decimals: 15 comes out as 15.0000.
        q.setSql(QStringList(std::begin(Retrato), std::end(Retrato)).join(" union all "));
        q.open();
        for (; !q.eof(); q.next())
            out << q.fields().front()->asString();
        // The union promises no order, so the lines are sorted here and the tests sort their
        // expected lists the same way before comparing.
        out.sort();
        return out;
    }
    // Account 5 of company 1 named in every column that holds an account code: its
    // own rows, other accounts' and entries' references to it, its book lines and
    // items, the LALUR and DLPA rows, the company's result account and the shared
    // registers; and company 3's rows naming its own account 5 (it has accounts 5
    // and 700 too), which are not company 1's to change.
    void contaEmTodaParte()
    {
        auto& db = dm->Database1;
        // Codes from 900 up keep these rows inside the snapshot's filters. Where a table has a
        // company column, a company 3 twin often stands beside company 1's row: entry 901 names
        // account 5 as contra-account for company 1, and 902 does the same for company 3, so only
        // the first may change. The updates rely on company 1, customer 00001 and supplier 00001
        // being in the fixture already.
        const char* const linhas[] = {
            "insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCTIPO, PCNIVEL, PACODIGO) values (5, 'Caixa Geral', 'A', '5', 3)",
            "insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCTIPO, PCNIVEL, PACODIGO) values (700, 'Outra', 'A', '5', 3)",
            "insert into ACBC15DC (DCID, PCCODIGO, PACODIGO, DCCODIGO) values ('C', 5, 1, 1)",
            "insert into ACBC15DC (DCID, PCCODIGO, PACODIGO, DCCODIGO, MOMOEDA) values ('D', 6, 1, 5, '00')",
            // Cost centre 5 is no account.
            "insert into ACBC15DC (DCID, PCCODIGO, PACODIGO, DCCODIGO) values ('C', 6, 1, 5)",
            "insert into ACBC15DC (DCID, PCCODIGO, PACODIGO, DCCODIGO, MOMOEDA) values ('D', 6, 3, 5, '00')",
            "insert into ACBC16HC (HCCODIGO, HCDESCRICAO, PCCODIGO) values (900, 'Suprimento de caixa', 5)",
            "insert into ACBC21SC (PCCODIGO, PACODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, SCSALDOATUAL, SCVALORDEBITO, "
            "SCVALORCREDITO) values (5, 1, '00', '2024-03-01', 10, 15, 7, 2)",
            "insert into ACBC21SC (PCCODIGO, PACODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, SCSALDOATUAL, SCVALORDEBITO, "
            "SCVALORCREDITO) values (5, 3, '00', '2024-03-01', 10, 15, 7, 2)",
            "insert into ACBC22FC (CCCODIGO, MOMOEDA, PCCODIGO, FCPERIODO, FCVALOR, PACODIGO) "
            "values (1, '00', 5, '032024', 50, 1)",
            "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCVALORDEBITO, LCVALORCREDITO, "
            "LCDATALANCAMENTO, PACODIGO) values (900, 5, 6, 1, 0, '2024-03-05', 1)",
            "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCVALORDEBITO, LCVALORCREDITO, "
            "LCDATALANCAMENTO, PACODIGO) values (901, 6, 5, 0, 1, '2024-03-05', 1)",
            "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCVALORDEBITO, LCVALORCREDITO, "
            "LCDATALANCAMENTO, PACODIGO) values (902, 6, 5, 0, 1, '2024-03-05', 3)",
            "insert into ACBM19VC (DCCODIGO, LCSEQUENCIA, MOMOEDA, VCVALORDEBITO) values (5, 901, '02', 1)",
            "insert into ACBM19VC (DCCODIGO, LCSEQUENCIA, MOMOEDA, VCVALORDEBITO) values (5, 902, '02', 1)",
            "insert into ACBM30LA (LACODIGO, PACODIGO, LAPARTEA, LAPARTEBDEBITO, LAPARTEBCREDITO) values (900, 1, 5, 5, 6)",
            "insert into ACBM30LA (LACODIGO, PACODIGO, LAPARTEA, LAPARTEBDEBITO, LAPARTEBCREDITO) values (901, 3, 5, 6, 5)",
            "insert into ACBM01DLPA (DLSEQUENCIA, PCCODIGO, PACODIGO) values (900, 5, 1)",
            "insert into ACBM01DLPA (DLSEQUENCIA, PCCODIGO, PACODIGO) values (901, 5, 3)",
            "update AUGC01PA set PACODIGOCTARESDRE = 5 where PACODIGO = 1",
            "insert into AUGC01PA (PACODIGO, PAEMPRAZAO, PACODIGOCTARESDRE) values (3, 'Filial Norte', 5)",
            // Book lines carry their company; an item is its document's lines'.
            "insert into ALFM2001 (CODIGO, FMNFCODIGO, IAUX2, CODIGO_CONTABIL) values (900, 900, 1, 5)",
            "insert into ALFM2001 (CODIGO, FMNFCODIGO, IAUX2, CODIGO_CONTABIL) values (901, 901, 3, 5)",
            "insert into ALFM20IT (FMITCODIGO, FMNFCODIGO, FMITCONTACONTABIL) values (900, 900, 5)",
            "insert into ALFM20IT (FMITCODIGO, FMNFCODIGO, FMITCONTACONTABIL) values (901, 901, 5)",
            "insert into AFVC0901 (COD_OP, CTA_CONTABIL, PCCODIGOCONTRAPARTIDA) values ('T5', 5, 5)",
            "insert into ACPC6001 (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, SEQUENCIA_DOCUMENTO, PCCODIGODEBITO, "
            "PCCODIGOCREDITO) values ('01', '0000900', '00001', '01', 5, 6)",
            "insert into ACRC5001 (CODIGO_FILIAL, NUMERO_DOCUMENTO, CODIGO_CLIENTE, SEQUENCIA, PCCODIGODEBITO, "
            "PCCODIGOCREDITO) values ('01', '0000900', '00001', 1, 6, 5)",
            "insert into ACXC9001 (CONTA, DESCRICAO, CONTA_CONTABIL, CONTRA_PARTIDA, PCCODIGODEBITO) "
            "values ('000005', 'Caixa', '5', '5', 5)",
            "insert into ACXC94XP (XPID, XPLOCAL, OFCODIGO, PCCODIGODEBITO, PCCODIGOCREDITO, PCCODIGODEBITODESPGERAL) "
            "values ('T', '90', 'T5', 5, 6, 5)",
            // A forecast names the account by its code as text; a cash account's link ("F") names a cash account.
            "insert into ACXC94XP (XPID, XPLOCAL, XCCODIGO, XPDOCUMENTO, XPVALOR) values ('C', '90', '5', '03/2024', 9)",
            "insert into ACXC94XP (XPID, XPLOCAL, XCCODIGO, PCCODIGODEBITO) values ('F', '90', '000005', 6)",
            "insert into AUGM10PX (PXCODIGO, PXCONTACONTABIL) values (900, '000005')",
            "update AUGC0301 set CONTA_CONTABIL = '000005' where CODIGO_CLIENTE = '00001'",
            "update AUGC0501 set FCTACTB = '5' where FCOD = '00001'",
        };
        // Statements run one at a time in the order listed.
        for (const char* sql : linhas)
            db.execute(sql);
        // The balances typed here are what the month's rows read.
        test::SaldosGravadosEmDia(db);
    }
    // Scripts the confirmation and the code prompt but does not start the change; the caller does
    // that afterwards. Tests that expect a refusal or a warning add it after this call, since it
    // comes up after the prompt.
    void trocaCodigo(const char* novo)
    {
        // The result is None because the script itself ends the prompt by clicking btOK. A
        // cancelled prompt is scripted the other way round, with an empty script and a Cancel
        // result.
        driver.expectQuestion("Deseja trocar o Codigo da Conta?", "Sim")
            .expectForm("fmSelecionaValorNumerico", valor(novo), ui::ModalResult::None);
    }
};

TEST_F(PlanoContasTest, OpensOnTheCompanyWithItsCaptionsAndPanelHidden)
{
    // The activation check further down expects the cursor three rows past the first, on centre 4,
    // so the list must be long enough not to run out before that.
    for (int cc : {4, 5})
        dm->Database1.execute("insert into AUGC19CC (CCCODIGO, CCDESCRICAO) values (:c, 'Mais um')", {{"c", cc}});
    // Opens the window by its name, the route the other tests bypass through janela().
    ShowJanelaCtb("fmCtbPlanoContas");
    ASSERT_TRUE(fmCtbPlanoContas);
    TfmCtbPlanoContas& f = *fmCtbPlanoContas;
    f.FormActivate();
    EXPECT_EQ(f.caption(), "Pcb01 - Plano de Contas da Empresa: " + dm->sEmpresaNome);
    EXPECT_EQ(f.formStyle(), ui::FormStyle::StayOnTop);
    EXPECT_EQ(f.pcPlanoContas->activePage(), f.tsCadastro);
    // isVisibleTo asks whether the panel would show if the window did, so the check does not
    // depend on the window being on screen.
    EXPECT_FALSE(f.paDetalhes->isVisibleTo(&f));
    EXPECT_EQ(f.height(), 375);
    EXPECT_EQ(f.pcPlanoContas->tabText(1), "Saldos do Período ");
    EXPECT_TRUE(contas().isActive());
    // The accounts query is open but holds no row until an account is asked for, which is what
    // sets it apart from the closed query seen when there is no active company.
    EXPECT_TRUE(contas().isEmpty());
    // Three rows into the cost centres on activation, closed on deactivation.
    EXPECT_EQ(dm->quCentroCusto.fieldByName("CCCODIGO").asInteger(), 4);
    f.FormDeactivate();
    EXPECT_FALSE(dm->quCentroCusto.isActive());

    f.CarregaConta(5);
    EXPECT_EQ(f.frCamposConta->dbedDescricao->text(), "Caixa Geral");
    EXPECT_EQ(f.frCamposConta->dbcbTipo->currentText(), "Analítica");
    // The code of a stored account is locked in the form. It opens for typing only while a new row
    // is being inserted; an existing code goes through TrocaCodigoConta, which also updates the
    // references to it.
    EXPECT_FALSE(f.frCamposConta->dbedCodigo->isEnabled());
    // Another company's account of the same code is not this company's.
    dm->Database1.execute("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PACODIGO) values (999, 'De outra', 3)");
    // Code 999 exists for company 3 alone, so a lookup by code without the company would find it
    // and fail here.
    f.CarregaConta(999);
    EXPECT_TRUE(contas().isEmpty());
}

TEST_F(PlanoContasTest, WithoutAnActiveCompanyTheWindowSaysSoAndLoadsNothing)
{
    // No company 77 is seeded, so the window is built with no company to work for.
    dm->AtivarEmpresa(77);
    ::CriarDataCtb();
    // Scripted before the instance is created because the warning comes up while the window is
    // being built, before any activation.
    driver.expectWarning("Não foi encontrada nenhuma empresa ativa!");
    // The window is still created; what is missing is its data, as the accounts query stays
    // closed.
    ASSERT_TRUE(InstanciaCtbPlanoContas());
    EXPECT_FALSE(contas().isActive());
}

TEST_F(PlanoContasTest, NextFreeCodeIsTheHighestPlusOne)
{
    TfmCtbPlanoContas& f = janela();
    struct Caso {
        const char* nome;
        const char* apaga;
        qint64 esperado;
    };
    // The cases build on each other in the same database. The first leaves 1, 2, 3, 5, 6 and 7 and
    // expects 8, which shows that the gap at 4 is not reused; the second deletes what is left and
    // expects numbering to start at 1.
    for (const Caso& c : {Caso{"1 to 7 with 4 deleted", "PCCODIGO > 7 or PCCODIGO = 4", 8},
                          Caso{"no accounts", "1 = 1", 1}}) {
        dm->Database1.execute(QStringLiteral("delete from ACBC15PC where PACODIGO = 1 and (%1)").arg(c.apaga));
        f.frCamposConta->sbProxReg->click();
        EXPECT_EQ(contas().state(), db::DataSetState::Insert) << c.nome;
        EXPECT_EQ(contas().fieldByName("PCCODIGO").asInteger(), c.esperado) << c.nome;
        EXPECT_TRUE(f.frCamposConta->dbedCodigo->isEnabled()) << c.nome;
        // A second click keeps the row and recomputes.
        f.frCamposConta->sbProxReg->click();
        EXPECT_EQ(contas().fieldByName("PCCODIGO").asInteger(), c.esperado) << c.nome;
        // Cancelling drops the unsaved row, so the second case starts from browse state, and it
        // has to lock the code field again.
        contas().cancel();
        EXPECT_FALSE(f.frCamposConta->dbedCodigo->isEnabled()) << c.nome;
    }
}

TEST_F(PlanoContasTest, NextAndPreviousWalkTheCompanysCodes)
{
    TfmCtbPlanoContas& f = janela();
    // Account 57 is company 1's last code. With a 58 in company 3, stepping forward from 57 finds
    // nothing only if the search stays within the company.
    dm->Database1.execute("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PACODIGO) values (58, 'De outra', 3)");
    struct Caso {
        int de;
        bool proximo;
        qint64 vai;
    };
    // A destination of 0 means that there is no account in that direction and the form ends up
    // empty, as when stepping back from 1 or forward from 57.
    for (const Caso& c : {Caso{5, true, 6}, Caso{5, false, 4}, Caso{1, false, 0}, Caso{57, true, 0}}) {
        f.CarregaConta(c.de);
        (c.proximo ? f.frCamposConta->sbProx : f.frCamposConta->sbAnt)->click();
        // An empty dataset has no row to read a code from, so emptiness is mapped to 0 first.
        const qint64 shown = contas().isEmpty() ? 0 : contas().fieldByName("PCCODIGO").asInteger();
        EXPECT_EQ(shown, c.vai) << c.de << (c.proximo ? " >" : " <");
    }
    // A typed change is saved before moving.
    f.CarregaConta(5);
    contas().edit();
    contas().fieldByName("PCDESCRICAO").setValue("Caixa Central");
    f.frCamposConta->sbProx->click();
    // Read from the table, not from the dataset, which by now shows account 6.
    EXPECT_EQ(scalar("select PCDESCRICAO from ACBC15PC where PACODIGO = 1 and PCCODIGO = 5").asString(), "Caixa Central");
}

TEST_F(PlanoContasTest, NewAccountTakesTheShownAccountsClassification)
{
    TfmCtbPlanoContas& f = janela();
    // Gives account 5 a known classification, so the value found in the new row can be traced back
    // to the account that was on screen.
    dm->Database1.execute("update ACBC15PC set PCCLASSIFICACAO = 'R' where PACODIGO = 1 and PCCODIGO = 5");
    f.CarregaConta(5);
    // The new row copies its classification from the account shown at this moment, so account 5
    // has to be loaded before the button is pressed.
    f.bbNovo->click();
    EXPECT_EQ(contas().state(), db::DataSetState::Insert);
    EXPECT_EQ(contas().fieldByName("PCCLASSIFICACAO").asString(), "R");
    EXPECT_EQ(contas().fieldByName("PCDREEXCLUSIVO").asString(), "A");  // the dataset's defaults still apply
    EXPECT_TRUE(f.frCamposConta->dbedCodigo->isEnabled());
    contas().fieldByName("PCCODIGO").setValue(100);
    contas().fieldByName("PCDESCRICAO").setValue("Nova");
    f.bbSalvar->click();
    EXPECT_EQ(scalar("select PCCLASSIFICACAO from ACBC15PC where PACODIGO = 1 and PCCODIGO = 100").asString(), "R");
    // Saving turns the new row into a stored account, and its code is locked again.
    EXPECT_FALSE(f.frCamposConta->dbedCodigo->isEnabled());
}

// The rows of company 1 that name account 5, after its change to 700.
const QStringList MovidasDaEmpresa{
    "DC C 6 1 5",                // cost centre 5 is no account
    "DC C 700 1 1",
    "DC D 6 1 700",              // another account's discharge account
    "DC D 6 3 5",                // company 3's
    "DL 900 1 700",
    "DL 901 3 5",
    "FC 1 700 50.0000",
    "IT 900 700",                // an item of company 1's document
    "IT 901 5",                  // of company 3's
    "LA 900 1 700 700 6",        // Part A and Part B accounts
    "LA 901 3 5 6 5",
    "LC 900 1 700 6",
    "LC 901 1 6 700",            // the contra-account of another entry
    "LC 902 3 6 5",
    "LF 900 1 700",
    "LF 901 3 5",                // company 3's book line
    "PA 1 700",                  // the company's result account
    "PA 3 5",
    "PC 1 700 Caixa Central",
    "SC 1 700 15.0000",
    "SC 3 5 15.0000",
    "VC 901 700",                // values of an entry of the company in the discharge account's currency
    "VC 902 5",
};
// The registers the companies share, each naming the code `c`.
QStringList compartilhadas(const QString& c)
{
    // Some registers hold the code as six-character text: "5" becomes "000005" and "700" becomes
    // "000700". Others hold it as plain text or as a number and use the code as it is, so the
    // seeded width decides which form is expected.
    const QString pad = c.rightJustified(6, u'0');
    // The XP lines print the cash account or, when that is null, the operation, followed by three
    // account columns. That is why row T reads "T5" and then its accounts, while row F reads the
    // same whichever code is passed in.
    return {
        "CL 00001 " + pad,       // a code held as text keeps its width
        "CP 0000900 " + c + " 6",     // payable: debit account
        "CR 0000900 6 " + c,          // receivable: credit account
        "CX 000005 " + c + " " + c + " " + c,  // cash account: ledger account, contra-account, debit account
        "FO 00001 " + c,
        "HC 900 " + c,
        "OP T5 " + c + " " + c,
        "PX 900 " + pad,
        "XP C " + c + " 0 0 0",       // a forecast by account
        "XP F 000005 6 0 0",          // a cash account's link names a cash account
        "XP T T5 " + c + " 6 " + c,
    };
}

TEST_F(PlanoContasTest, CodeChangeCarriesTheNewCodeEverywhereTheCompanyNamesIt)
{
    contaEmTodaParte();
    // The seeding has just set the company's result account to 5 in the table. Reopening the
    // company record loads that 5, so the later check for 700 proves that the record in memory was
    // refreshed too.
    dm->AbreEmpresa();
    TfmCtbPlanoContas& f = janela();
    f.CarregaConta(5);
    // What is typed is kept through the reload.
    contas().edit();
    // Typed but not posted on purpose: the refused change must leave it unsaved, and the accepted
    // one must save it.
    contas().fieldByName("PCDESCRICAO").setValue("Caixa Central");

    // A code the company uses is refused before anything is written; 700 is only company 3's.
    trocaCodigo("6");
    // Code 6 belongs to company 1 itself. Code 700 is taken as well, but by company 3, and codes
    // need to be unique only within a company.
    driver.expectError("Código informado já existe. Operação Abortada");
    EXPECT_THROW(f.TrocaCodigoConta(), ctb::Abort);
    // The table still has the old description, so the duplicate check runs before the pending edit
    // is posted.
    EXPECT_EQ(scalar("select PCDESCRICAO from ACBC15PC where PACODIGO = 1 and PCCODIGO = 5").asString(), "Caixa Geral");

    // Company 3 has accounts 5 and 700: a shared register's 5 may be its account,
    // so those registers keep their code, and the user is told.
    trocaCodigo("700");
    driver.expectWarning("Os cadastros comuns às empresas (históricos, operações, títulos, fluxo de caixa, clientes e "
                         "fornecedores) continuam com o código 5: outra empresa tem conta de código 5 ou 700.");
    // Started from the code's label, as a user would do it; the refused attempt above called the
    // method directly so that its Abort could be caught.
    f.frCamposConta->Label1->OnClick();
    driver.verify();
    EXPECT_EQ(contas().state(), db::DataSetState::Browse);
    EXPECT_EQ(contas().fieldByName("PCCODIGO").asInteger(), 700);
    EXPECT_EQ(contas().fieldByName("PCDESCRICAO").asString(), "Caixa Central");
    // Company 1's own rows move to 700 while the shared registers stay at 5. Company 3's accounts
    // 5 and 700 are then added to the expected list unchanged, since the snapshot covers both
    // codes for all companies.
    QStringList esperado = MovidasDaEmpresa + compartilhadas("5");
    esperado << "PC 3 5 Caixa Geral" << "PC 3 700 Outra";
    esperado.sort();
    EXPECT_EQ(retrato(), esperado);
    // The company's record shows the new result account, so its next save keeps it.
    EXPECT_EQ(dm->quEmpresa.fieldByName("PACODIGOCTARESDRE").asInteger(), 700);
    // Committed as it is done: another attachment sees the new code at once.
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
    // A second connection sees only committed work, so it tells a real commit from changes that
    // are visible just inside the window's own transaction.
    db::Connection outra(params);
    outra.open();
    // A count of one means that the account was renumbered, not copied: 5 and 700 do not both
    // remain.
    EXPECT_EQ(outra.scalar("select count(*) from ACBC15PC where PACODIGO = 1 and PCCODIGO in (5, 700)").asInt(), 1);
    EXPECT_EQ(outra.scalar("select PCCODIGO from ACBC15PC where PACODIGO = 1 and PCDESCRICAO = 'Caixa Central'").asInt(),
              700);
}

// When no other company has an account of the old or the new code, the shared
// registers' code can only be this company's account, and it moves with it.
TEST_F(PlanoContasTest, CodeChangeOfACodeNoOtherCompanyHasMovesTheSharedRegisters)
{
    contaEmTodaParte();
    // Only company 3's accounts go. Its balances, entries and other rows still name code 5 and
    // must stay that way, because the choice about shared registers depends on the accounts that
    // exist and not on leftover references.
    dm->Database1.execute("delete from ACBC15PC where PACODIGO = 3");
    TfmCtbPlanoContas& f = janela();
    f.CarregaConta(5);
    contas().edit();
    contas().fieldByName("PCDESCRICAO").setValue("Caixa Central");
    trocaCodigo("700");
    f.TrocaCodigoConta();
    driver.verify();
    QStringList esperado = MovidasDaEmpresa + compartilhadas("700");
    esperado.sort();
    EXPECT_EQ(retrato(), esperado);
}

TEST_F(PlanoContasTest, CodeChangeAnswersThatWriteNothing)
{
    contaEmTodaParte();
    TfmCtbPlanoContas& f = janela();
    f.CarregaConta(5);
    // Taken after the seeding and before the first attempt, and each case is compared with this
    // same snapshot, so a write by one case cannot pass as the starting point of the next.
    const QStringList antes = retrato();
    struct Caso {
        const char* nome;
        std::function<void()> espera;
        bool aborta;
    };
    // Declining the question or cancelling the prompt is a normal way out and returns quietly. A
    // code that is zero, negative or fractional is an error: a message is shown and Abort is
    // thrown, so that callers stop as well.
    const Caso casos[] = {
        {"Não", [&] { driver.expectQuestion("Deseja trocar o Codigo da Conta?", "Não"); }, false},
        {"prompt cancelled",
         [&] {
             driver.expectQuestion("Deseja trocar o Codigo da Conta?", "Sim")
                 .expectForm("fmSelecionaValorNumerico", {}, ui::ModalResult::Cancel);
         },
         false},
        {"code 0", [&] { trocaCodigo("0"); driver.expectError("Código da conta inválida"); }, true},
        {"negative", [&] { trocaCodigo("-3"); driver.expectError("Código da conta inválida"); }, true},
        {"not whole", [&] { trocaCodigo("12,5"); driver.expectError("Código da conta inválida"); }, true},
    };
    for (const Caso& c : casos) {
        c.espera();
        if (c.aborta)
            EXPECT_THROW(f.TrocaCodigoConta(), ctb::Abort) << c.nome;
        else
            f.TrocaCodigoConta();
        // Verified inside the loop, so that a dialog that was scripted but not shown is reported
        // in its own case and does not leak into the next one.
        driver.verify();
        EXPECT_EQ(retrato(), antes) << c.nome;
        EXPECT_EQ(contas().fieldByName("PCCODIGO").asInteger(), 5) << c.nome;
    }
}

TEST_F(PlanoContasTest, CodeChangeThatFailsLeavesEveryTableAsItWas)
{
    contaEmTodaParte();
    // No other company's account 5 or 700: the shared registers change too.
    dm->Database1.execute("delete from ACBC15PC where PACODIGO = 3");
    // The data module is about to be replaced and a second connection will lock these rows, so the
    // seeded data has to be committed first or neither would see it.
    dm->IBTransaction1().commit();
    // A one-second wait on a row another attachment holds.
    dm.reset();
    // The wait is part of the connection parameters, so it is set before the data module that
    // connects with them is built. It lets a blocked update fail after about a second.
    params.lockTimeoutSeconds = 1;
    dm = std::make_unique<ug::TdmGlobal>(params, dir.filePath("maquina.ini"));
    // The new data module starts without the state of the old one: the company and the processing
    // date have to be set again.
    dm->AtivarEmpresa(1);
    dm->dDataProcessamento = QDate(2024, 3, 20);
    db::Connection outra(params);
    outra.open();

    TfmCtbPlanoContas& f = janela();
    f.CarregaConta(5);
    const QStringList antes = retrato();
    struct Caso {
        const char* nome;
        const char* prende;
    };
    // The two locks stop the change at different depths. In both cases statements that already
    // went through have to be undone; the supplier lock sits at the very end, where there is the
    // most to undo.
    const Caso casos[] = {
        {"an operation, halfway", "update AFVC0901 set DESC_OP_NF = 'presa' where COD_OP = 'T5'"},
        {"a supplier, the last statement", "update AUGC0501 set FNOME = 'presa' where FCOD = '00001'"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The lock lives as long as this transaction stays open, so it is held across the attempt
        // and the checks after it.
        auto prende = outra.beginTransaction();
        // The update itself does not matter; leaving it uncommitted is what keeps the row locked.
        outra.execute(c.prende, {}, prende.get());
        trocaCodigo("700");
        driver.expectError("Não foi possível efetuar operação.");
        EXPECT_THROW(f.TrocaCodigoConta(), ctb::Abort);
        driver.verify();
        // Beyond the failed statement, the rows changed before it must also be back at 5, in the
        // company's tables and the shared ones alike.
        EXPECT_EQ(retrato(), antes);
        EXPECT_EQ(contas().fieldByName("PCCODIGO").asInteger(), 5);  // the account as it still is
        // Frees the row for the next case and discards the marker text, so nothing of it reaches
        // the table.
        prende->rollback();
    }

    // Once the rows are free the same change goes through, to the last statement.
    trocaCodigo("700");
    // Shows that the failed attempts left no lock or half-open state behind, and that the lock was
    // what stopped them.
    f.TrocaCodigoConta();
    EXPECT_EQ(contas().fieldByName("PCCODIGO").asInteger(), 700);
    const QStringList depois = retrato();
    EXPECT_TRUE(depois.contains("OP T5 700 700"));
    EXPECT_TRUE(depois.contains("FO 00001 700"));
}

TEST_F(PlanoContasTest, BalancesOfTheMonthAlsoConsolidated)
{
    contaEmTodaParte();
    TfmCtbPlanoContas& f = janela();
    // The data source is asked for its dataset on each call, because the company view and the
    // consolidated view may not be served by the same one. A closed dataset gives "closed" and an
    // open one without rows gives an empty list: no valid companies is a different outcome from no
    // matching balance.
    auto linhas = [&] {
        QStringList out;
        db::DataSet& saldo = *f.dsSaldo.dataSet();
        if (!saldo.isActive())
            return QStringList{"closed"};
        for (saldo.first(); !saldo.eof(); saldo.next())
            out << QStringLiteral("%1 %2 %3 %4 %5").arg(saldo.fieldByName("PACODIGO").asString(),
                                                        saldo.fieldByName("PCCODIGO").asString(),
                                                        saldo.fieldByName("SCSALDOANTERIOR").asString(),
                                                        saldo.fieldByName("SCSALDOATUAL").asString(),
                                                        saldo.fieldByName("PCDESCRICAO").asString());
        return out;
    };

    // The tab loads the processing date's month, though the date is the 20th.
    f.pcPlanoContas->setActivePage(f.tsSaldos);
    // The tab change handler is called by hand after the page is switched; this is the call that
    // loads the month.
    f.MudouAba();
    EXPECT_EQ(f.pcPlanoContas->tabText(1), "Saldos em 03/2024");
    EXPECT_EQ(f.bbOutros->text(), "Período");
    EXPECT_EQ(linhas(), QStringList{"1 5 10 15 Caixa Geral"});

    struct Caso {
        const char* nome;
        const char* lista;
        bool marcado;
        const char* conta;
        const char* descricao;
        const char* rotulo;
        QStringList esperado;
    };
    // Covers both the filters and the list of companies. The typed account " 5 " must be trimmed
    // and "caixa" must match "Caixa Geral" whatever the case. An empty list and one with a
    // semicolon both count as no companies: the label says so and the grid stays closed instead of
    // falling back to the company's own rows.
    const Caso casos[] = {
        {"not ticked", "1, 3", false, "", "", "Mostrar Saldos Consolidados", {"1 5 10 15 Caixa Geral"}},
        // 10 + 10 brought forward, 7 + 7 debits, 2 + 2 credits: 20 + 14 - 4.
        {"1 and 3", "1, 3", true, "", "", "Mostrar Saldos Consolidados (Empresas: 1, 3)", {"3 5 20 30 Caixa Geral"}},
        {"account typed", "1,3", true, " 5 ", "", "Mostrar Saldos Consolidados (Empresas: 1,3)", {"3 5 20 30 Caixa Geral"}},
        {"other account", "1,3", true, "6", "", "Mostrar Saldos Consolidados (Empresas: 1,3)", {}},
        {"description typed", "1, 3", true, "", "caixa", "Mostrar Saldos Consolidados (Empresas: 1, 3)",
         {"3 5 20 30 Caixa Geral"}},
        {"empty list", "", true, "", "", "Mostrar Saldos Consolidados (Empresas: Não há empresas para consolidação)",
         {"closed"}},
        {"not a list", "1; 3", true, "", "", "Mostrar Saldos Consolidados (Empresas: Não há empresas para consolidação)",
         {"closed"}},
    };
    for (const Caso& c : casos) {
        // The list is stored in the company's settings and read again at search time, so it has to
        // be written before the button is pressed.
        dm->GravarConfigEmpresa("EMPRESAS_CONSOLIDACAO", c.lista);
        f.edConta->setText(c.conta);
        f.EdDescConta->setText(c.descricao);
        // This only sets the box. The search button on the next line does the loading.
        f.ckMostraSaldosConsolidados->setChecked(c.marcado);
        f.BtPesqSaldo->click();
        EXPECT_EQ(f.ckMostraSaldosConsolidados->text(), c.rotulo) << c.nome;
        EXPECT_EQ(linhas(), c.esperado) << c.nome;
    }

    // "Período" asks for another month; an unreadable one is refused.
    driver.expectInput("modificar saldos (formato MM/AA)", QString("02/24"));
    f.Outros();
    EXPECT_EQ(f.pcPlanoContas->tabText(1), "Saldos em 02/2024");
    // February has no seeded balances, so the view is open and empty, not "closed".
    EXPECT_EQ(linhas(), QStringList{});
    // Month 13 does not exist. The refusal leaves the earlier period in force, which the tab title
    // still shows as 02/2024.
    driver.expectInput("modificar saldos (formato MM/AA)", QString("13/24")).expectWarning("Período Inválido");
    EXPECT_THROW(f.Outros(), ctb::Abort);
    EXPECT_EQ(f.pcPlanoContas->tabText(1), "Saldos em 02/2024");

    // With the switch on, the statement shows first.
    dm->bDetectarErroSQL = true;
    dm->GravarConfigEmpresa("EMPRESAS_CONSOLIDACAO", "1, 3");
    f.edConta->clear();
    f.EdDescConta->clear();
    // The text is searched for the balances table's name, so the test does not depend on the exact
    // wording of the statement.
    driver.expectLongText("ACBC21SC");
    f.ckMostraSaldosConsolidados->click();
    driver.verify();
    EXPECT_EQ(driver.seen().back().shown.title, "SQL SALDO");
}

// The consolidated view sums several companies' rows into one line: no row of it
// is any company's to change.
TEST_F(PlanoContasTest, TheConsolidatedViewIsReadOnly)
{
    contaEmTodaParte();
    dm->GravarConfigEmpresa("EMPRESAS_CONSOLIDACAO", "1, 3");
    TfmCtbPlanoContas& f = janela();
    f.pcPlanoContas->setActivePage(f.tsSaldos);
    f.MudouAba();
    // Packs the stored balances of account 5 into one string, such as "1:10.0000:15.0000
    // 3:10.0000:15.0000", so that a single comparison covers both companies. The inner query sorts
    // by company so that the list comes out in a steady order.
    const QString saldos = "select list(PACODIGO || ':' || SCSALDOANTERIOR || ':' || SCSALDOATUAL, ' ') from "
                           "(select * from ACBC21SC where PCCODIGO = 5 order by PACODIGO)";
    const QString gravados = scalar(saldos).asString();
    // What can change the rows shown: the grid, the dataset and the record buttons.
    auto editores = [&] {
        // Returns the names of whatever still allows a change. An empty list is the read-only
        // state, and a failure names the control that was left open.
        QStringList out;
        if (!f.dbgdSaldos->isReadOnly())
            out << "grade";
        if (f.dsSaldo.dataSet()->canModify())
            out << "dados";
        for (ui::Button* b : {f.bbNovo, f.bbSalvar, f.bbCancelar, f.bbExcluir})
            if (b->isEnabled())
                out << b->objectName();
        return out;
    };
    const QStringList todos{"grade", "dados", "bbNovo", "bbSalvar", "bbCancelar", "bbExcluir"};
    // The starting point: with the company's own rows on screen everything is editable. Without
    // this check, the empty list expected later could pass for the wrong reason.
    EXPECT_EQ(editores(), todos);

    f.ckMostraSaldosConsolidados->setChecked(true);
    f.BtPesqSaldo->click();
    ASSERT_EQ(f.dsSaldo.dataSet()->recordCount(), 1);
    EXPECT_EQ(f.dsSaldo.dataSet()->fieldByName("SCSALDOATUAL").asString(), "30");
    EXPECT_EQ(editores(), QStringList{});
    // Buttons pressed anyway ask nothing and write nothing; the grid's editor stays shut.
    f.bbExcluir->click();
    f.bbNovo->click();
    // Blocking the buttons is not enough, since code can reach the dataset directly; the dataset
    // has to refuse the edit itself.
    EXPECT_THROW(f.dsSaldo.dataSet()->edit(), db::DataSetError);
    driver.verify();
    EXPECT_EQ(scalar(saldos).asString(), gravados);
    // Its list report is of the rows shown.
    EXPECT_EQ(f.ConfiguraRelatorioSaldos().dataSet, f.dsSaldo.dataSet());
    // The other tabs keep their buttons.
    f.pcPlanoContas->setActivePage(f.tsCadastro);
    // The record buttons are shared by the tabs, so the read-only state of the balances must be
    // lifted when another tab is shown.
    f.MudouAba();
    EXPECT_TRUE(f.bbExcluir->isEnabled());
    EXPECT_TRUE(f.bbNovo->isEnabled());

    // The company's own rows again, by each road that loads them.
    const struct Caso {
        const char* nome;
        std::function<void()> carrega;
    } casos[] = {
        {"box unticked", [&] {
             f.ckMostraSaldosConsolidados->setChecked(false);
             f.BtPesqSaldo->click();
         }},
        {"tab shown again", [&] { f.MudouAba(); }},
        {"period asked", [&] {
             driver.expectInput("modificar saldos (formato MM/AA)", QString("03/24"));
             f.Outros();
         }},
    };
    // Each road starts from the consolidated view, rebuilt here, so that it is the road itself
    // that has to restore editing. A closing balance of 15 instead of 30 confirms that the rows
    // are company 1's again.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        f.pcPlanoContas->setActivePage(f.tsSaldos);
        f.MudouAba();
        f.ckMostraSaldosConsolidados->setChecked(true);
        f.BtPesqSaldo->click();
        EXPECT_EQ(editores(), QStringList{});
        c.carrega();
        driver.verify();
        EXPECT_EQ(editores(), todos);
        ASSERT_EQ(f.dsSaldo.dataSet()->recordCount(), 1);
        EXPECT_EQ(f.dsSaldo.dataSet()->fieldByName("SCSALDOATUAL").asString(), "15");
    }
    // A company row takes a hand edit, saved before the consolidated view is read.
    db::DataSet& saldo = *f.dsSaldo.dataSet();
    // Left unposted on purpose, so that loading the consolidated view has to save it first.
    saldo.edit();
    saldo.fieldByName("SCSALDOANTERIOR").setValue(11);
    driver.expectWarning("Saldo da conta 5 gravado.");
    f.ckMostraSaldosConsolidados->setChecked(true);
    f.BtPesqSaldo->click();
    // In the stored text only company 1's opening balance goes from 10 to 11; both closing
    // balances and company 3's row stay as they were.
    EXPECT_EQ(scalar(saldos).asString(), QString(gravados).replace("1:10.0000", "1:11.0000"));
    // The sum already includes the edit: 11 from company 1 plus 10 from company 3. Had the view
    // been read before the save, it would show 20.
    EXPECT_EQ(f.dsSaldo.dataSet()->fieldByName("SCSALDOANTERIOR").asString(), "21");
}

TEST_F(PlanoContasTest, CurrencyLabelAndNewForecastRows)
{
    contaEmTodaParte();
    // Registers a currency with an upper case code, so that typing "us" shows the lookup does not
    // depend on case.
    dm->Database1.execute("insert into AGPC7601 (MOEDA, DESCRICAO) values ('US', 'Dólar')");
    TfmCtbPlanoContas& f = janela();
    db::Query& previsao = data().quCtbPrevisao;
    f.pcPlanoContas->setActivePage(f.tsPrevisao);
    f.MudouAba();
    EXPECT_EQ(f.edMoeda->text(), "00");
    EXPECT_EQ(previsao.recordCount(), 1);  // March 2024, company 1
    EXPECT_EQ(previsao.fieldByName("PCDESCRICAO").asString(), "Caixa Geral");

    struct Caso {
        const char* moeda;
        const char* rotulo;
    };
    for (const Caso& c : {Caso{"00", "Moeda Padrão"}, Caso{"us", "Dólar"}, Caso{"ZZ", "Moeda Não Cadastrada"}}) {
        f.edMoeda->setText(c.moeda);
        // The handler for leaving the field is called by hand, as setting the text does not move
        // the focus. Besides the label, it reloads the forecast for the new currency with no
        // period chosen.
        f.SaiuDaMoeda();
        EXPECT_EQ(f.laDescricaoMoeda->text(), c.rotulo) << c.moeda;
        EXPECT_TRUE(previsao.isActive()) << c.moeda;
        EXPECT_TRUE(previsao.isEmpty()) << c.moeda;  // period "000000" until one is chosen
    }
    driver.expectWarning("Moeda Inválida");
    // The field still holds "ZZ" from the last case, so a new row would carry an unregistered
    // currency. The handler is called directly and its Abort reaches the assertion.
    EXPECT_THROW(f.bbNovo->OnClick(), ctb::Abort);
    EXPECT_EQ(previsao.state(), db::DataSetState::Browse);
    EXPECT_TRUE(previsao.isEmpty());

    // A known currency takes new rows; the period is chosen through "Período".
    f.edMoeda->setText("00");
    f.SaiuDaMoeda();
    // This prompt takes the period as six digits, month and then year, unlike the MM/AA format of
    // the balances tab.
    driver.expectInput("visualizar previsão para moeda 00", QString("032024"));
    f.bbOutros->click();
    EXPECT_EQ(previsao.recordCount(), 1);
    f.bbNovo->click();
    EXPECT_EQ(previsao.state(), db::DataSetState::Insert);
    EXPECT_EQ(previsao.fieldByName("MOMOEDA").asString(), "00");
    previsao.cancel();

    // A period the column cannot hold.
    driver.expectWarning("Período Inválido.");
    // Seven characters, where a period such as "032024" has six. The forecast is left closed, so
    // rows of the earlier period do not stay on screen under a refused one.
    f.CarregaCtbPrevisao("0320245", "00");
    EXPECT_FALSE(previsao.isActive());
}

TEST_F(PlanoContasTest, CashFlowAccountFromALedgerAccount)
{
    TfmCtbPlanoContas& f = janela();
    // Joins the columns with bars and turns nulls into empty text, so an account without a
    // superior ends in a bare "|" instead of making the whole line null.
    auto linha = [&](const char* conta) {
        return scalar("select coalesce(DESCRICAO, '') || '|' || coalesce(CONTA_CONTABIL, '') || '|' || "
                      "coalesce(TIPO_CONTA, '') || '|' || coalesce(XCNIVEL, '') || '|' || coalesce(XCCONTASUPERIOR, '') "
                      "from ACXC9001 where CONTA = :c",
                      {{"c", QString(conta)}})
            .asString();
    };
    struct Caso {
        int conta;
        const char* superior;  // chosen in the lookup; null: cancelled
        const char* cx;
        const char* esperado;
    };
    // Order matters: the first case creates cash account 000004, which the second then picks as
    // its superior. The new cash account takes the ledger code padded to six digits, so account 6
    // gives 000006.
    for (const Caso& c : {Caso{4, nullptr, "000004", "CAIXA E BANCOS|000004|S|4|"},
                          Caso{6, "000004", "000006", "Banco do Brasil S.A. - C/C 12.|000006|A|7|000004"}}) {
        f.CarregaConta(c.conta);
        driver.expectQuestion("criar uma conta no fluxo de caixa", "Sim");
        // Cancelling this lookup does not cancel the creation; the cash account is still written,
        // only without a superior.
        if (c.superior)
            driver.expectForm("fmPesquisaGeral", [&](Form& s) {
                auto* ed = s.findChild<ui::Edit*>("edFiltro");
                ed->setText(c.superior);
                ed->OnChange();
            });
        else
            driver.expectForm("fmPesquisaGeral", {}, ui::ModalResult::Cancel);
        driver.expectWarning("Operação efetuada com sucesso!");
        f.frCamposConta->bbCaixa->click();
        driver.verify();
        EXPECT_EQ(linha(c.cx), c.esperado) << c.conta;
        EXPECT_FALSE(dm->quCXContas.isActive()) << c.conta;
    }

    // Already linked: "Não" stops without a word.
    const qint64 linhas = scalar("select count(*) from ACXC9001").asInt();
    driver.expectQuestion("criar uma conta no fluxo de caixa", "Sim")
        .expectQuestion("Conta contábil já cadastrada no fluxo de caixa. Deseja continuar?", "Não");
    // Account 6 is still the one shown and got its cash account in the last case, so the second
    // question comes up. The row count taken just before shows that declining adds nothing.
    f.frCamposConta->bbCaixa->click();
    driver.verify();
    EXPECT_EQ(scalar("select count(*) from ACXC9001").asInt(), linhas);

    // A later code change finds the row by its ledger account.
    trocaCodigo("800");
    // Only the ledger reference follows the change, becoming 000800 with its width kept. The cash
    // account keeps its own code, 000006, although that code came from the ledger account.
    f.TrocaCodigoConta();
    EXPECT_EQ(linha("000006"), "Banco do Brasil S.A. - C/C 12.|000800|A|7|000004");
}

TEST_F(PlanoContasTest, TheThreeListReports)
{
    contaEmTodaParte();
    TfmCtbPlanoContas& f = janela();
    f.CarregaConta(5);
    f.pcPlanoContas->setActivePage(f.tsSaldos);
    f.MudouAba();
    // Configured while its own tab is loaded; the forecast report is built only after switching
    // tabs, so each takes its title and period from the right view.
    const report::ListReport saldos = f.ConfiguraRelatorioSaldos();
    f.pcPlanoContas->setActivePage(f.tsPrevisao);
    f.MudouAba();
    const report::ListReport previsao = f.ConfiguraRelatorioPrevisao();
    struct Caso {
        const char* nome;
        report::ListReport relatorio;
        const char* titulo;
        QString segunda;
        QStringList colunas;
        const char* linha;
    };
    // The register report comes last because building it replaces the single loaded account with
    // the full list.
    const Caso casos[] = {
        {"balances", saldos, "Saldos em 03/2024", dm->sEmpresaNome,
         {"Código", "Descrição", "Moeda", "Saldo Anterior", "Saldo Atual"}, "Caixa Geral"},
        {"forecast", previsao, "Previsão do Plano de Contas", dm->sEmpresaNome + " Moeda: 00",
         {"Conta", "Descrição", "C.Custo", "Período", "Valor"}, "032024"},
        {"register", f.ConfiguraRelatorioContas(), "Cadastro do Plano de Contas", dm->sEmpresaNome,
         {"Código", "Descrição", "Nível", "Tipo", "Ordenação", "Saldo"}, "Fretes sobre Vendas"},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(c.relatorio.area, "Contabilidade") << c.nome;
        EXPECT_EQ(c.relatorio.screenCode, "Pcb01") << c.nome;
        const report::Document doc = c.relatorio.prepare();
        ASSERT_GE(doc.pageCount(), 1) << c.nome;
        // Titles and column headings are looked for on the first page, while the sample row is
        // searched across all pages, since a long list may place it further on.
        const report::Page& p = doc.pages.front();
        EXPECT_TRUE(p.findText(c.titulo)) << c.nome;
        EXPECT_TRUE(p.findText(c.segunda)) << c.nome;
        for (const QString& coluna : c.colunas)
            EXPECT_TRUE(p.findText(coluna)) << c.nome << " " << coluna.toStdString();
        QString todas;
        for (const report::Page& pagina : doc.pages)
            todas += pagina.plainText();
        EXPECT_TRUE(todas.contains(c.linha)) << c.nome;
    }
    // The register's report reloads every account; the button loads the shown one again.
    EXPECT_GT(contas().recordCount(), 50);
    f.CarregaConta(5);
    f.pcPlanoContas->setActivePage(f.tsCadastro);
    driver.expectForm("fmVisualizadorRelatorio", {}, ui::ModalResult::Cancel);
    // Printing from the button needs the full list too, so the account on screen has to be put
    // back afterwards: one row, code 5.
    f.bbRelatorio->click();
    EXPECT_EQ(contas().recordCount(), 1);
    EXPECT_EQ(contas().fieldByName("PCCODIGO").asInteger(), 5);
}

TEST_F(PlanoContasTest, AbreCtbContasAppendsADescribedAccountInTheOneWindow)
{
    ::CriarDataCtb();
    // An account with this description is already in the fixture. The call does not look for it
    // but appends a new row, leaving the code empty for the user to fill in.
    AbreCtbContas("Caixa Geral");
    ASSERT_TRUE(fmCtbPlanoContas);
    // Kept to compare identities after the second call, which must reuse this window and not open
    // another.
    TfmCtbPlanoContas* primeira = fmCtbPlanoContas;
    EXPECT_TRUE(primeira->isVisible());
    EXPECT_EQ(contas().state(), db::DataSetState::Insert);
    EXPECT_EQ(contas().fieldByName("PCDESCRICAO").asString(), "Caixa Geral");
    EXPECT_TRUE(contas().fieldByName("PCCODIGO").isNull());
    EXPECT_TRUE(primeira->frCamposConta->dbedCodigo->isEnabled());

    // Without a code the pending row could not be found in the table afterwards. The second call
    // has to save it as account 120 before it appends the next one.
    contas().fieldByName("PCCODIGO").setValue(120);
    AbreCtbContas("Caixa Filial");
    EXPECT_EQ(fmCtbPlanoContas.get(), primeira);
    EXPECT_EQ(scalar("select PCDESCRICAO from ACBC15PC where PACODIGO = 1 and PCCODIGO = 120").asString(), "Caixa Geral");
    EXPECT_EQ(contas().state(), db::DataSetState::Insert);
    EXPECT_EQ(contas().fieldByName("PCDESCRICAO").asString(), "Caixa Filial");
}

TEST_F(PlanoContasTest, DetailsPanelFollowsTheAccount)
{
    contaEmTodaParte();
    // With the seeded link to centre 1, these two rows give account 5 one discharge account and
    // two cost centres. Differing counts make it plain which grid holds what.
    dm->Database1.execute("insert into ACBC15DC (DCID, PCCODIGO, PACODIGO, DCCODIGO, MOMOEDA) values ('D', 5, 1, 7, '00')");
    dm->Database1.execute("insert into ACBC15DC (DCID, PCCODIGO, PACODIGO, DCCODIGO) values ('C', 5, 1, 2)");
    TfmCtbPlanoContas& f = janela();
    // The window has to be on screen here because its position is checked and a picture of it is
    // taken.
    f.Show();
    f.CarregaConta(5);
    // On the register tab this button opens and closes the details panel; on the balances and
    // forecast tabs the same button asks for a period.
    f.bbOutros->click();
    EXPECT_TRUE(f.paDetalhes->isVisibleTo(&f));
    EXPECT_EQ(f.height(), 520);
    EXPECT_EQ(f.y(), 45);
    EXPECT_EQ(data().quCtbCtaDesc.recordCount(), 1);
    EXPECT_EQ(data().quCtbCtaCC.recordCount(), 2);
    // Moving to another account reloads both grids.
    f.frCamposConta->sbProx->click();
    // Company 3 also links its account 6 to 5, so a count of one shows that the details are
    // filtered by company as well as by account.
    EXPECT_EQ(data().quCtbCtaDesc.recordCount(), 1);  // account 6's discharge link to 5
    EXPECT_EQ(data().quCtbCtaCC.recordCount(), 1);    // and its cost centre 5
    f.frCamposConta->sbAnt->click();
    EXPECT_EQ(data().quCtbCtaCC.recordCount(), 2);

    f.resize(900, f.height());
    // Saving an image does not create missing folders, so the folder is made first.
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/chart_of_accounts.png"));

    f.bbOutros->click();
    EXPECT_FALSE(f.paDetalhes->isVisibleTo(&f));
    EXPECT_EQ(f.height(), 375);
    // Hiding the panel also closes its two queries, so they are not reloaded while nobody sees
    // them.
    EXPECT_FALSE(data().quCtbCtaDesc.isActive());
    EXPECT_FALSE(data().quCtbCtaCC.isActive());
}

// A cost centre typed in the details grid belongs to the account shown when it
// was typed: it is saved for that account before another account is shown, the
// panel is hidden or the window closes.
TEST_F(PlanoContasTest, ATypedDetailRowIsSavedForItsAccountFirst)
{
    TfmCtbPlanoContas& f = janela();
    f.Show();
    // Closing the window comes last because it ends with the window hidden, while the other roads
    // need it on screen.
    const struct Road {
        const char* name;
        std::function<void()> run;
    } roads[] = {
        {"next account", [&] { f.frCamposConta->sbProx->click(); }},
        {"panel hidden", [&] { f.bbOutros->click(); }},
        {"window closed",
         [&] {
             f.bbSair->click();
             EXPECT_FALSE(f.isVisible());
         }},
    };
    int centro = 0;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Each road types a different cost centre, so the query at the end finds just the row of
        // that road.
        ++centro;
        f.CarregaConta(5);
        // The road that hides the panel leaves it hidden for the next one, while moving to another
        // account leaves it open, so it is opened only when needed; a blind click would close it.
        if (!f.paDetalhes->isVisibleTo(&f))
            f.bbOutros->click();
        db::Query& cc = data().quCtbCtaCC;
        // The row is not posted here: saving it is the job of the road under test.
        cc.append();
        cc.fieldByName("DCCODIGO").setValue(centro);
        road.run();
        driver.verify();
        // Lists all accounts that hold this centre, not just account 5. Exactly "5" means that the
        // row was saved once and for the right account; a row saved after the move would show 6.
        EXPECT_EQ(scalar("select list(PCCODIGO) from ACBC15DC where DCID = 'C' and DCCODIGO = :c", {{"c", centro}})
                      .asString(),
                  "5");
    }
}

TEST_F(PlanoContasTest, LookupsFillTheAccountAndTheBalanceRow)
{
    TfmCtbPlanoContas& f = janela();
    struct Caso {
        const char* nome;
        ui::Button* botao;
        const char* filtro;
        const char* campo;
        qint64 esperado;
    };
    // Each filter text narrows the search to the row whose code is expected, so a lookup wired to
    // the wrong field or table gives a different number.
    const Caso casos[] = {
        {"cost centre", f.frCamposConta->bbPesqCCusto, "Comercial", "CCCODIGO", 2},
        {"history", f.frCamposConta->bbPesqHist, "Venda de mercadorias", "HCCODIGO", 3},
        {"debit history", f.frCamposConta->bbPesqHistDeb, "Pagamento", "HCCODIGODEBITO", 2},
    };
    for (const Caso& c : casos) {
        f.CarregaConta(5);
        driver.expectForm("fmPesquisaGeral", [&](Form& s) {
            auto* ed = s.findChild<ui::Edit*>("edFiltro");
            ed->setText(c.filtro);
            ed->OnChange();
        });
        c.botao->click();
        driver.verify();
        EXPECT_EQ(contas().state(), db::DataSetState::Edit) << c.nome;
        EXPECT_EQ(contas().fieldByName(c.campo).asInteger(), c.esperado) << c.nome;
        // Drops the chosen value, since loading an account saves pending changes and would
        // otherwise write it to account 5.
        contas().cancel();
    }

    // The account column's button of the balances grid.
    f.pcPlanoContas->setActivePage(f.tsSaldos);
    f.MudouAba();
    f.bbNovo->click();
    // The grid opens the account search form, not the general one used above. The script runs the
    // search for code 16 and picks the row by double click, which also ends the form, hence the
    // None result.
    driver.expectForm("fmPesquisaCtbConta", [](Form& form) {
        auto& s = static_cast<TfmPesquisaCtbConta&>(form);
        s.Pesquisar("16", "", "", "", "");
        s.dbgdPlanoContas->OnDblClick();
    }, ui::ModalResult::None);
    f.dbgdSaldos->OnEditButtonClick();
    EXPECT_EQ(data().quCtbSaldo.fieldByName("PCCODIGO").asInteger(), 16);
    // The balance row has an account but no amounts; it was needed only to receive the chosen
    // code.
    data().quCtbSaldo.cancel();
}

// The month's view shows the closing balance recomputed from the other three, so
// an inverted row (closing = opening - movement) reads otherwise than it is stored:
// a hand edit of it is saved, while another clerk's change of a column read as
// stored still refuses the save.
TEST_F(PlanoContasTest, AnInvertedBalanceTakesAHandEditAndAnotherClerksChangeIsStillRefused)
{
    contaEmTodaParte();
    // Stores an inverted closing balance: 10 - (7 - 2) = 5, where the view computes 10 + 7 - 2 =
    // 15. The value shown and the value stored now differ although nobody else has touched the
    // row.
    dm->Database1.execute("update ACBC21SC set SCSALDOATUAL = 5 where PCCODIGO = 5 and PACODIGO = 1");
    // Makes the seeded rows visible to the second connection that edits them later.
    dm->IBTransaction1().commitRetaining();
    TfmCtbPlanoContas& f = janela();
    f.pcPlanoContas->setActivePage(f.tsSaldos);
    f.MudouAba();
    db::DataSet& saldo = *f.dsSaldo.dataSet();
    ASSERT_EQ(saldo.recordCount(), 1);
    EXPECT_EQ(saldo.fieldByName("SCSALDOATUAL").asString(), "15");
    const QString gravado = "select SCSALDOANTERIOR || ':' || SCVALORDEBITO from ACBC21SC where PCCODIGO = 5 and PACODIGO = 1";

    saldo.edit();
    saldo.fieldByName("SCSALDOANTERIOR").setValue(11);
    driver.expectWarning("Saldo da conta 5 gravado.");
    f.bbSalvar->click();
    driver.verify();
    // The save went through even though the closing balance on screen did not match the table, so
    // that computed column is not taken as a sign of another user's change.
    EXPECT_EQ(scalar(gravado).asString(), "11.0000:7.0000");

    db::Connection outra(params);
    outra.open();
    // The debit is shown as it is stored, so changing it from 7 to 8 behind the window's back is a
    // real conflict: the window still holds 7.
    outra.execute("update ACBC21SC set SCVALORDEBITO = 8 where PCCODIGO = 5 and PACODIGO = 1");
    outra.shared().commit();
    saldo.edit();
    saldo.fieldByName("SCSALDOANTERIOR").setValue(12);
    driver.expectError("O registro foi alterado ou excluído por outro usuário. Atualize a consulta e tente novamente.");
    f.bbSalvar->click();
    driver.verify();
    // The refused save wrote nothing: the opening balance is still 11, not 12, and the other
    // clerk's debit of 8 is kept.
    EXPECT_EQ(scalar(gravado).asString(), "11.0000:8.0000");
}

// The balances tab shows the figures every statement reads: an entry posted
// after January was rebuilt reaches January's rows. A hand edit is saved with the
// word that the entries rebuild it when one of its month or an earlier one
// changes: a February entry leaves it, a January one rebuilds it.
TEST_F(PlanoContasTest, TheBalancesTabShowsTheEntriesAndTellsWhenAHandEditIsRebuilt)
{
    // Replaces the date from SetUp before the window opens, so that the balances tab starts on
    // January.
    dm->dDataProcessamento = QDate(2024, 1, 20);
    // Posts a balanced pair: the debit of account 5 against 30 takes the given sequence and the
    // matching credit takes the next one. Callers must therefore step by two, as in 900, 902 and
    // 904.
    auto lancar = [&](int sequencia, const char* data, const char* valor) {
        dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCVALORDEBITO, "
                              "LCVALORCREDITO, LCDATALANCAMENTO, PACODIGO) values (:s, 5, 30, :v, 0, :d, 1)",
                              {{"s", sequencia}, {"v", *Currency::parse(valor)}, {"d", QDate::fromString(data, Qt::ISODate)}});
        dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCVALORDEBITO, "
                              "LCVALORCREDITO, LCDATALANCAMENTO, PACODIGO) values (:s, 30, 5, 0, :v, :d, 1)",
                              {{"s", sequencia + 1}, {"v", *Currency::parse(valor)}, {"d", QDate::fromString(data, Qt::ISODate)}});
        dm->IBTransaction1().commitRetaining();
    };
    TfmCtbPlanoContas& f = janela();
    f.pcPlanoContas->setActivePage(f.tsSaldos);
    f.MudouAba();
    // Posted after the tab has already loaded January, so the figure checked next cannot come from
    // that first load.
    lancar(900, "2024-01-15", "10");
    // January's debits of Caixa as the tab shows them, loaded anew.
    auto debitosCaixa = [&]() -> QString {
        // Loads the month again on each call, so the result reflects the entries posted since the
        // last one. A missing row gives "-", which cannot be taken for an amount.
        f.CarregaSaldoPeriodo(QDate(2024, 1, 1));
        db::DataSet& d = *f.dsSaldo.dataSet();
        for (d.first(); !d.eof(); d.next())
            if (d.fieldByName("PCCODIGO").asInteger() == 5 && d.fieldByName("MOMOEDA").asString() == "00")
                return d.fieldByName("SCVALORDEBITO").asString();
        return "-";
    };
    EXPECT_EQ(debitosCaixa(), "10");

    db::DataSet& d = *f.dsSaldo.dataSet();
    // The search above stopped on account 5's row in currency 00 and left the cursor there, so
    // this edits that row. Calling the search first is what makes the edit land in the right
    // place.
    d.edit();
    d.fieldByName("SCVALORDEBITO").setValue(25);
    driver.expectWarning("Saldo da conta 5 gravado. O saldo de 01/2024 é refeito a partir dos lançamentos quando um "
                         "lançamento desse mês ou de um mês anterior é incluído, alterado ou excluído.");
    f.bbSalvar->click();
    driver.verify();
    lancar(902, "2024-02-10", "7");
    // The February entry leaves January's typed 25 alone, since an entry affects its own month and
    // later ones.
    EXPECT_EQ(debitosCaixa(), "25");
    lancar(904, "2024-01-16", "3");
    // The January entry triggers the rebuild: 10 + 3 = 13. The typed 25 is gone, and February's 7
    // is not counted in this month.
    EXPECT_EQ(debitosCaixa(), "13");
}
