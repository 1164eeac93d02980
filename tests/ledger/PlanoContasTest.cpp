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
    return [numero](Form& f) {
        f.findChild<ui::CurrencyEdit*>("ceValor")->setValue(*Currency::parse(numero));
        f.findChild<ui::Button*>("btOK")->click();
    };
}

// Every row that names account 5 or the new code 700, table by table.
const char* const Retrato =
    "select 'PC ' || PACODIGO || ' ' || PCCODIGO || ' ' || PCDESCRICAO from ACBC15PC where PCCODIGO in (5, 700) "
    "union all select 'DC ' || DCID || ' ' || PCCODIGO || ' ' || PACODIGO || ' ' || DCCODIGO from ACBC15DC "
    "where PCCODIGO in (5, 6, 700) "
    "union all select 'SC ' || PACODIGO || ' ' || PCCODIGO || ' ' || SCSALDOATUAL from ACBC21SC where PCCODIGO in (5, 700) "
    "union all select 'FC ' || PACODIGO || ' ' || PCCODIGO || ' ' || FCVALOR from ACBC22FC where PCCODIGO in (5, 700) "
    "union all select 'LC ' || LCSEQUENCIA || ' ' || PCCODIGO || ' ' || coalesce(LCCONTRAPARTIDA, 0) from ACBM19LC "
    "where LCSEQUENCIA >= 900 "
    "union all select 'LF ' || CODIGO || ' ' || CODIGO_CONTABIL from ALFM2001 where CODIGO = 900 "
    "union all select 'OP ' || COD_OP || ' ' || CTA_CONTABIL from AFVC0901 where COD_OP = 'T5' "
    "union all select 'CL ' || CODIGO_CLIENTE || ' ' || CONTA_CONTABIL from AUGC0301 where CODIGO_CLIENTE = '00001' "
    "union all select 'CX ' || CONTA || ' ' || CONTA_CONTABIL || ' ' || CONTRA_PARTIDA from ACXC9001 "
    "where CONTA = '000005' "
    "union all select 'FO ' || FCOD || ' ' || FCTACTB from AUGC0501 where FCOD = '00001' "
    "union all select 'LA ' || LACODIGO || ' ' || LAPARTEA from ACBM30LA where LACODIGO = 900";

}  // namespace

class PlanoContasTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        dm->dDataProcessamento = QDate(2024, 3, 20);
    }
    void TearDown() override
    {
        if (fmCtbPlanoContas) {
            for (db::DataSet* d : {static_cast<db::DataSet*>(&data().quCtbContas),
                                   static_cast<db::DataSet*>(&data().quCtbSaldo),
                                   static_cast<db::DataSet*>(&data().quCtbPrevisao)})
                if (d->state() != db::DataSetState::Browse && d->isActive())
                    d->cancel();
            fmCtbPlanoContas->Close();
        }
        FrameTest::TearDown();
    }

    TfmCtbPlanoContas& janela()
    {
        ::CriarDataCtb();
        auto* f = static_cast<TfmCtbPlanoContas*>(InstanciaCtbPlanoContas());
        f->FormActivate();
        return *f;
    }
    db::Query& contas() { return data().quCtbContas; }
    QStringList retrato()
    {
        QStringList out;
        db::Query q(dm->Database1);
        q.setSql(Retrato);
        q.open();
        for (; !q.eof(); q.next())
            out << q.fields().front()->asString();
        out.sort();
        return out;
    }
    // Account 5 of company 1 named in every table that holds account codes, and an
    // account 5 and 700 of company 3.
    void contaEmTodaParte()
    {
        auto& db = dm->Database1;
        db.execute("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCTIPO, PCNIVEL, PACODIGO) values (5, 'Caixa Geral', 'A', '5', 3)");
        db.execute("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCTIPO, PCNIVEL, PACODIGO) values (700, 'Outra', 'A', '5', 3)");
        db.execute("insert into ACBC15DC (DCID, PCCODIGO, PACODIGO, DCCODIGO) values ('C', 5, 1, 1)");
        db.execute("insert into ACBC15DC (DCID, PCCODIGO, PACODIGO, DCCODIGO, MOMOEDA) values ('D', 6, 1, 5, '00')");
        for (int empresa : {1, 3})
            db.execute("insert into ACBC21SC (PCCODIGO, PACODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, SCSALDOATUAL, "
                       "SCVALORDEBITO, SCVALORCREDITO) values (5, :e, '00', '2024-03-01', 10, 15, 7, 2)",
                       {{"e", empresa}});
        db.execute("insert into ACBC22FC (CCCODIGO, MOMOEDA, PCCODIGO, FCPERIODO, FCVALOR, PACODIGO) "
                   "values (1, '00', 5, '032024', 50, 1)");
        db.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCVALORDEBITO, LCVALORCREDITO, "
                   "LCDATALANCAMENTO, PACODIGO) values (900, 5, 6, 1, 0, '2024-03-05', 1)");
        db.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCVALORDEBITO, LCVALORCREDITO, "
                   "LCDATALANCAMENTO, PACODIGO) values (901, 6, 5, 0, 1, '2024-03-05', 1)");
        db.execute("insert into ALFM2001 (CODIGO, CODIGO_CONTABIL) values (900, 5)");
        db.execute("insert into AFVC0901 (COD_OP, CTA_CONTABIL) values ('T5', 5)");
        db.execute("update AUGC0301 set CONTA_CONTABIL = '000005' where CODIGO_CLIENTE = '00001'");
        db.execute("insert into ACXC9001 (CONTA, DESCRICAO, CONTA_CONTABIL, CONTRA_PARTIDA) values ('000005', 'Caixa', '5', '5')");
        db.execute("update AUGC0501 set FCTACTB = '5' where FCOD = '00001'");
        db.execute("insert into ACBM30LA (LACODIGO, PACODIGO, LAPARTEA) values (900, 1, 5)");
    }
    void trocaCodigo(const char* novo)
    {
        driver.expectQuestion("Deseja trocar o Codigo da Conta?", "Sim")
            .expectForm("fmSelecionaValorNumerico", valor(novo), ui::ModalResult::None);
    }
};

TEST_F(PlanoContasTest, OpensOnTheCompanyWithItsCaptionsAndPanelHidden)
{
    for (int cc : {4, 5})
        dm->Database1.execute("insert into AUGC19CC (CCCODIGO, CCDESCRICAO) values (:c, 'Mais um')", {{"c", cc}});
    ShowJanelaCtb("fmCtbPlanoContas");
    ASSERT_TRUE(fmCtbPlanoContas);
    TfmCtbPlanoContas& f = *fmCtbPlanoContas;
    f.FormActivate();
    EXPECT_EQ(f.caption(), "Pcb01 - Plano de Contas da Empresa: " + dm->sEmpresaNome);
    EXPECT_EQ(f.formStyle(), ui::FormStyle::StayOnTop);
    EXPECT_EQ(f.pcPlanoContas->activePage(), f.tsCadastro);
    EXPECT_FALSE(f.paDetalhes->isVisibleTo(&f));
    EXPECT_EQ(f.height(), 375);
    EXPECT_EQ(f.pcPlanoContas->tabText(1), "Saldos do Período ");
    EXPECT_TRUE(contas().isActive());
    EXPECT_TRUE(contas().isEmpty());
    // Three rows into the cost centres on activation, closed on deactivation.
    EXPECT_EQ(dm->quCentroCusto.fieldByName("CCCODIGO").asInteger(), 4);
    f.FormDeactivate();
    EXPECT_FALSE(dm->quCentroCusto.isActive());

    f.CarregaConta(5);
    EXPECT_EQ(f.frCamposConta->dbedDescricao->text(), "Caixa Geral");
    EXPECT_EQ(f.frCamposConta->dbcbTipo->currentText(), "Analítica");
    EXPECT_FALSE(f.frCamposConta->dbedCodigo->isEnabled());
    // Another company's account of the same code is not this company's.
    dm->Database1.execute("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PACODIGO) values (999, 'De outra', 3)");
    f.CarregaConta(999);
    EXPECT_TRUE(contas().isEmpty());
}

TEST_F(PlanoContasTest, WithoutAnActiveCompanyTheWindowSaysSoAndLoadsNothing)
{
    dm->AtivarEmpresa(77);
    ::CriarDataCtb();
    driver.expectWarning("Não foi encontrada nenhuma empresa ativa!");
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
        contas().cancel();
        EXPECT_FALSE(f.frCamposConta->dbedCodigo->isEnabled()) << c.nome;
    }
}

TEST_F(PlanoContasTest, NextAndPreviousWalkTheCompanysCodes)
{
    TfmCtbPlanoContas& f = janela();
    dm->Database1.execute("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PACODIGO) values (58, 'De outra', 3)");
    struct Caso {
        int de;
        bool proximo;
        qint64 vai;
    };
    for (const Caso& c : {Caso{5, true, 6}, Caso{5, false, 4}, Caso{1, false, 0}, Caso{57, true, 0}}) {
        f.CarregaConta(c.de);
        (c.proximo ? f.frCamposConta->sbProx : f.frCamposConta->sbAnt)->click();
        const qint64 shown = contas().isEmpty() ? 0 : contas().fieldByName("PCCODIGO").asInteger();
        EXPECT_EQ(shown, c.vai) << c.de << (c.proximo ? " >" : " <");
    }
    // A typed change is saved before moving.
    f.CarregaConta(5);
    contas().edit();
    contas().fieldByName("PCDESCRICAO").setValue("Caixa Central");
    f.frCamposConta->sbProx->click();
    EXPECT_EQ(scalar("select PCDESCRICAO from ACBC15PC where PACODIGO = 1 and PCCODIGO = 5").asString(), "Caixa Central");
}

TEST_F(PlanoContasTest, NewAccountTakesTheShownAccountsClassification)
{
    TfmCtbPlanoContas& f = janela();
    dm->Database1.execute("update ACBC15PC set PCCLASSIFICACAO = 'R' where PACODIGO = 1 and PCCODIGO = 5");
    f.CarregaConta(5);
    f.bbNovo->click();
    EXPECT_EQ(contas().state(), db::DataSetState::Insert);
    EXPECT_EQ(contas().fieldByName("PCCLASSIFICACAO").asString(), "R");
    EXPECT_EQ(contas().fieldByName("PCDREEXCLUSIVO").asString(), "A");  // the dataset's defaults still apply
    EXPECT_TRUE(f.frCamposConta->dbedCodigo->isEnabled());
    contas().fieldByName("PCCODIGO").setValue(100);
    contas().fieldByName("PCDESCRICAO").setValue("Nova");
    f.bbSalvar->click();
    EXPECT_EQ(scalar("select PCCLASSIFICACAO from ACBC15PC where PACODIGO = 1 and PCCODIGO = 100").asString(), "R");
    EXPECT_FALSE(f.frCamposConta->dbedCodigo->isEnabled());
}

TEST_F(PlanoContasTest, CodeChangeCarriesTheNewCodeAndLeavesContraAccountsAlone)
{
    contaEmTodaParte();
    TfmCtbPlanoContas& f = janela();
    f.CarregaConta(5);
    // What is typed is kept through the reload.
    contas().edit();
    contas().fieldByName("PCDESCRICAO").setValue("Caixa Central");

    // A code the company uses is refused before anything is written; 700 is only company 3's.
    trocaCodigo("6");
    driver.expectError("Código informado já existe. Operação Abortada");
    EXPECT_THROW(f.TrocaCodigoConta(), ctb::Abort);
    EXPECT_EQ(scalar("select PCDESCRICAO from ACBC15PC where PACODIGO = 1 and PCCODIGO = 5").asString(), "Caixa Geral");

    trocaCodigo("700");
    f.frCamposConta->Label1->OnClick();
    driver.verify();
    EXPECT_EQ(contas().state(), db::DataSetState::Browse);
    EXPECT_EQ(contas().fieldByName("PCCODIGO").asInteger(), 700);
    EXPECT_EQ(contas().fieldByName("PCDESCRICAO").asString(), "Caixa Central");
    const QStringList esperado{
        "CL 00001 000700",
        "CX 000005 700 700",
        "DC C 700 1 1",
        "DC D 6 1 5",  // another account's discharge link keeps the old code
        "FC 1 700 50.0000",
        "FO 00001 700",
        "LA 900 5",  // LALUR entries keep it
        "LC 900 700 6",
        "LC 901 6 5",  // the contra-account keeps it
        "LF 900 700",
        "OP T5 700",
        "PC 1 700 Caixa Central",
        "PC 3 5 Caixa Geral",  // company 3 untouched
        "PC 3 700 Outra",
        "SC 1 700 15.0000",
        "SC 3 5 15.0000",
    };
    EXPECT_EQ(retrato(), esperado);
    // Durable at the shared transaction's next commit, not before.
    EXPECT_TRUE(dm->IBTransaction1().hasPendingWork());
}

TEST_F(PlanoContasTest, CodeChangeAnswersThatWriteNothing)
{
    contaEmTodaParte();
    TfmCtbPlanoContas& f = janela();
    f.CarregaConta(5);
    const QStringList antes = retrato();
    struct Caso {
        const char* nome;
        std::function<void()> espera;
        bool aborta;
    };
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
        driver.verify();
        EXPECT_EQ(retrato(), antes) << c.nome;
        EXPECT_EQ(contas().fieldByName("PCCODIGO").asInteger(), 5) << c.nome;
    }
}

TEST_F(PlanoContasTest, CodeChangeThatFailsHalfwayLeavesEveryTableAsItWas)
{
    contaEmTodaParte();
    dm->IBTransaction1().commit();
    // A one-second wait on a row another attachment holds.
    dm.reset();
    params.lockTimeoutSeconds = 1;
    dm = std::make_unique<ug::TdmGlobal>(params, dir.filePath("maquina.ini"));
    dm->AtivarEmpresa(1);
    dm->dDataProcessamento = QDate(2024, 3, 20);
    db::Connection outra(params);
    outra.open();
    auto prende = outra.beginTransaction();
    outra.execute("update AFVC0901 set DESC_OP_NF = 'presa' where COD_OP = 'T5'", {}, prende.get());

    TfmCtbPlanoContas& f = janela();
    f.CarregaConta(5);
    const QStringList antes = retrato();
    trocaCodigo("700");
    driver.expectError("Não foi possível efetuar operação.");
    EXPECT_THROW(f.TrocaCodigoConta(), ctb::Abort);
    EXPECT_EQ(retrato(), antes);
    EXPECT_EQ(contas().fieldByName("PCCODIGO").asInteger(), 5);  // the account as it still is
    prende->rollback();

    // Once the row is free the same change goes through.
    trocaCodigo("700");
    f.TrocaCodigoConta();
    EXPECT_EQ(contas().fieldByName("PCCODIGO").asInteger(), 700);
    EXPECT_EQ(scalar("select CTA_CONTABIL from AFVC0901 where COD_OP = 'T5'").asInt(), 700);
}

TEST_F(PlanoContasTest, BalancesOfTheMonthAlsoConsolidated)
{
    contaEmTodaParte();
    TfmCtbPlanoContas& f = janela();
    db::Query& saldo = data().quCtbSaldo;
    auto linhas = [&] {
        QStringList out;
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
        dm->GravarConfigEmpresa("EMPRESAS_CONSOLIDACAO", c.lista);
        f.edConta->setText(c.conta);
        f.EdDescConta->setText(c.descricao);
        f.ckMostraSaldosConsolidados->setChecked(c.marcado);
        f.BtPesqSaldo->click();
        EXPECT_EQ(f.ckMostraSaldosConsolidados->text(), c.rotulo) << c.nome;
        EXPECT_EQ(linhas(), c.esperado) << c.nome;
    }

    // "Período" asks for another month; an unreadable one is refused.
    driver.expectInput("modificar saldos (formato MM/AA)", QString("02/24"));
    f.Outros();
    EXPECT_EQ(f.pcPlanoContas->tabText(1), "Saldos em 02/2024");
    EXPECT_EQ(linhas(), QStringList{});
    driver.expectInput("modificar saldos (formato MM/AA)", QString("13/24")).expectWarning("Período Inválido");
    EXPECT_THROW(f.Outros(), ctb::Abort);
    EXPECT_EQ(f.pcPlanoContas->tabText(1), "Saldos em 02/2024");

    // With the switch on, the statement shows first.
    dm->bDetectarErroSQL = true;
    dm->GravarConfigEmpresa("EMPRESAS_CONSOLIDACAO", "1, 3");
    f.edConta->clear();
    f.EdDescConta->clear();
    driver.expectLongText("ACBC21SC");
    f.ckMostraSaldosConsolidados->click();
    driver.verify();
    EXPECT_EQ(driver.seen().back().shown.title, "SQL SALDO");
}

TEST_F(PlanoContasTest, CurrencyLabelAndNewForecastRows)
{
    contaEmTodaParte();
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
        f.SaiuDaMoeda();
        EXPECT_EQ(f.laDescricaoMoeda->text(), c.rotulo) << c.moeda;
        EXPECT_TRUE(previsao.isActive()) << c.moeda;
        EXPECT_TRUE(previsao.isEmpty()) << c.moeda;  // period "000000" until one is chosen
    }
    driver.expectWarning("Moeda Inválida");
    EXPECT_THROW(f.bbNovo->OnClick(), ctb::Abort);
    EXPECT_EQ(previsao.state(), db::DataSetState::Browse);
    EXPECT_TRUE(previsao.isEmpty());

    // A known currency takes new rows; the period is chosen through "Período".
    f.edMoeda->setText("00");
    f.SaiuDaMoeda();
    driver.expectInput("visualizar previsão para moeda 00", QString("032024"));
    f.bbOutros->click();
    EXPECT_EQ(previsao.recordCount(), 1);
    f.bbNovo->click();
    EXPECT_EQ(previsao.state(), db::DataSetState::Insert);
    EXPECT_EQ(previsao.fieldByName("MOMOEDA").asString(), "00");
    previsao.cancel();

    // A period the column cannot hold.
    driver.expectWarning("Período Inválido.");
    f.CarregaCtbPrevisao("0320245", "00");
    EXPECT_FALSE(previsao.isActive());
}

TEST_F(PlanoContasTest, CashFlowAccountFromALedgerAccount)
{
    TfmCtbPlanoContas& f = janela();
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
    for (const Caso& c : {Caso{4, nullptr, "000004", "CAIXA E BANCOS|000004|S|4|"},
                          Caso{6, "000004", "000006", "Banco do Brasil S.A. - C/C 12.|000006|A|7|000004"}}) {
        f.CarregaConta(c.conta);
        driver.expectQuestion("criar uma conta no fluxo de caixa", "Sim");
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
    f.frCamposConta->bbCaixa->click();
    driver.verify();
    EXPECT_EQ(scalar("select count(*) from ACXC9001").asInt(), linhas);

    // A later code change finds the row by its ledger account.
    trocaCodigo("800");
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
    f.bbRelatorio->click();
    EXPECT_EQ(contas().recordCount(), 1);
    EXPECT_EQ(contas().fieldByName("PCCODIGO").asInteger(), 5);
}

TEST_F(PlanoContasTest, AbreCtbContasAppendsADescribedAccountInTheOneWindow)
{
    ::CriarDataCtb();
    AbreCtbContas("Caixa Geral");
    ASSERT_TRUE(fmCtbPlanoContas);
    TfmCtbPlanoContas* primeira = fmCtbPlanoContas;
    EXPECT_TRUE(primeira->isVisible());
    EXPECT_EQ(contas().state(), db::DataSetState::Insert);
    EXPECT_EQ(contas().fieldByName("PCDESCRICAO").asString(), "Caixa Geral");
    EXPECT_TRUE(contas().fieldByName("PCCODIGO").isNull());
    EXPECT_TRUE(primeira->frCamposConta->dbedCodigo->isEnabled());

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
    dm->Database1.execute("insert into ACBC15DC (DCID, PCCODIGO, PACODIGO, DCCODIGO, MOMOEDA) values ('D', 5, 1, 7, '00')");
    dm->Database1.execute("insert into ACBC15DC (DCID, PCCODIGO, PACODIGO, DCCODIGO) values ('C', 5, 1, 2)");
    TfmCtbPlanoContas& f = janela();
    f.Show();
    f.CarregaConta(5);
    f.bbOutros->click();
    EXPECT_TRUE(f.paDetalhes->isVisibleTo(&f));
    EXPECT_EQ(f.height(), 520);
    EXPECT_EQ(f.y(), 45);
    EXPECT_EQ(data().quCtbCtaDesc.recordCount(), 1);
    EXPECT_EQ(data().quCtbCtaCC.recordCount(), 2);
    // Moving to another account reloads both grids.
    f.frCamposConta->sbProx->click();
    EXPECT_EQ(data().quCtbCtaDesc.recordCount(), 1);  // account 6's discharge link to 5
    EXPECT_EQ(data().quCtbCtaCC.recordCount(), 0);
    f.frCamposConta->sbAnt->click();
    EXPECT_EQ(data().quCtbCtaCC.recordCount(), 2);

    f.resize(900, f.height());
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/chart_of_accounts.png"));

    f.bbOutros->click();
    EXPECT_FALSE(f.paDetalhes->isVisibleTo(&f));
    EXPECT_EQ(f.height(), 375);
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
        ++centro;
        f.CarregaConta(5);
        if (!f.paDetalhes->isVisibleTo(&f))
            f.bbOutros->click();
        db::Query& cc = data().quCtbCtaCC;
        cc.append();
        cc.fieldByName("DCCODIGO").setValue(centro);
        road.run();
        driver.verify();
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
        contas().cancel();
    }

    // The account column's button of the balances grid.
    f.pcPlanoContas->setActivePage(f.tsSaldos);
    f.MudouAba();
    f.bbNovo->click();
    driver.expectForm("fmPesquisaCtbConta", [](Form& form) {
        auto& s = static_cast<TfmPesquisaCtbConta&>(form);
        s.Pesquisar("16", "", "", "", "");
        s.dbgdPlanoContas->OnDblClick();
    }, ui::ModalResult::None);
    f.dbgdSaldos->OnEditButtonClick();
    EXPECT_EQ(data().quCtbSaldo.fieldByName("PCCODIGO").asInteger(), 16);
    data().quCtbSaldo.cancel();
}
