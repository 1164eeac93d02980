// The tax assessment window: loading, moving and searching assessments, the
// closed-state rule, the payable a closed assessment generates with its due
// date, the withheld-tax import, the delete, and the DARF and GARE it opens.
#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "FrameFixture.h"
#include "Preview.h"
#include "PtBr.h"
#include "TestDirs.h"
#include "UiDriver.h"
#include "uApuracaoImpostos.h"
#include "uCtbDARF.h"
#include "uDataLFApuracao.h"
#include "udmRelCTB.h"

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace ctb;
using namespace ctb::fiscal_books;

namespace {

Currency valor(const char* texto) { return *ptbr::parseCurrency(QString::fromUtf8(texto)); }

// Taxes of the fixture: code, kind, supplier, due day (0: none), tax code.
struct Imposto {
    int codigo;
    const char* tipo;
    const char* fornecedor;
    int dia;
    const char* codigoImposto;
};
constexpr Imposto Federal{101, "F", "00901", 20, "1"};
constexpr Imposto Estadual{102, "E", "00903", 10, "7"};
constexpr Imposto Municipal{103, "M", "00902", 10, "6"};
constexpr Imposto SemFornecedor{104, "F", "", 20, "1"};
constexpr Imposto SemVencimento{105, "F", "00901", 0, "2"};
constexpr int Fechada = 90, Aberta = 91;

// Saturday 20/09/2025 moves the federal tax back to Friday 19/09/2025.
const QDate Agosto2025(2025, 8, 14);

}  // namespace

class ApuracaoImpostosTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* t : {"ALFM20APIT", "ALFM20AP", "ACPC6001", "ALFM20IT", "ALFM2001"})
            dm->Database1.execute(QStringLiteral("delete from %1").arg(QLatin1String(t)));
        for (const Imposto& i : {Federal, Estadual, Municipal, SemFornecedor, SemVencimento})
            dm->Database1.execute(
                "insert into ALFC30IM (IMCODIGO, IMDESCRICAO, IMTIPOID, FOCODIGO, IMDIAVENCIMENTO, IMCODIGOIMPOSTO, "
                "IMCODIGORECEITA) values (:c, :d, :t, :f, :dia, :ci, '1449')",
                {{"c", i.codigo},
                 {"d", QStringLiteral("Imposto %1").arg(i.codigo)},
                 {"t", i.tipo},
                 {"f", *i.fornecedor ? db::Value(i.fornecedor) : db::Value()},
                 {"dia", i.dia ? db::Value(i.dia) : db::Value()},
                 {"ci", i.codigoImposto}});
        // Two assessment situations, and one of another use that the lists leave out.
        for (const char* situacao : {"90, 'Fechada', 'B', 'F'", "91, 'Em aberto', 'B', 'A'", "92, 'De outro uso', 'X', 'F'"})
            dm->Database1.execute(QStringLiteral("insert into AATC01AS (ASCODIGO, ASDESCRICAO, ASID, ASTIPO) values (%1)")
                                      .arg(QLatin1String(situacao)));
        data();
    }
    void TearDown() override
    {
        if (auto* f = frame::fmApuracaoImpostos.get()) {
            for (db::Query* q : {&frame::dmCtb->quLFLancApuracaoImp, &frame::dmCtb->quLFApuracaoImp})
                if (q->isActive() && q->isEditing())
                    q->cancel();
            f->Close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        FrameTest::TearDown();
    }

    TfmApuracaoImpostos& janela()
    {
        CriaJanelaCtb("fmApuracaoImpostos");
        auto* f = dynamic_cast<TfmApuracaoImpostos*>(frame::fmApuracaoImpostos.get());
        f->relogio = [] { return Agosto2025; };
        QApplication::setActiveWindow(f);
        return *f;
    }
    db::Query& cab() { return frame::dmCtb->quLFApuracaoImp; }
    db::Query& lin() { return frame::dmCtb->quLFLancApuracaoImp; }

    // An assessment of August 2025 with one line of credit and one of debit.
    void apuracao(int codigo, const Imposto& imposto, int situacao, const char* credito = "100",
                  const char* debito = "300")
    {
        dm->Database1.execute("insert into ALFM20AP (APCODIGO, APDATA_INICIO, APDATA_FIM, APFILIAL, IMCODIGO, "
                              "ASCODIGO) values (:c, '2025-08-01', '2025-08-31', '01', :i, :s)",
                              {{"c", codigo}, {"i", imposto.codigo}, {"s", situacao}});
        int seq = 0;
        for (auto [desc, cred, deb] : {std::tuple{"Créditos", credito, "0"}, std::tuple{"Débitos", "0", debito}})
            dm->Database1.execute("insert into ALFM20APIT (APCODIGO, APITSEQUENCIA, APITDESCRICAO, "
                                  "APITVALOR_CREDITO, APITVALOR_DEBITO) values (:c, :s, :d, :cr, :db)",
                                  {{"c", codigo}, {"s", ++seq}, {"d", desc}, {"cr", valor(cred)}, {"db", valor(deb)}});
        dm->IBTransaction1().commitRetaining();
    }
    // Loads an assessment as the search does.
    void carregar(TfmApuracaoImpostos& f, int codigo)
    {
        driver.expectForm("fmPesquisaGeral", [codigo](ui::Form& p) {
            EXPECT_EQ(p.caption(), "Pesquisa de Apurações de Impostos");
            p.findChild<ui::Edit*>("edFiltro")->setText(QString::number(codigo));
            p.findChild<ui::DbGrid*>("dbgdPesquisa")->OnDblClick();
        }, ui::ModalResult::None);
        f.btPesqCodigo->click();
        ASSERT_EQ(cab().fieldByName("APCODIGO").asInteger(), codigo);
    }
    // "number|sequence|supplier|branch|value|issue|due|situation|origin" of every payable.
    QStringList titulos()
    {
        db::Statement s(dm->Database1,
                        "select NUMERO_DOCUMENTO, SEQUENCIA_DOCUMENTO, CODIGO_FORNECEDOR, PGLOCAL, VALOR_DCTO, "
                        "DATA_EMISSAO, DATA_VCTO, SITUACAO, PGORIGEM from ACPC6001 order by NUMERO_DOCUMENTO");
        s.execute();
        QStringList out;
        while (s.fetch())
            out << QStringList{s.value(0).asString(), s.value(1).asString(), s.value(2).asString(),
                               s.value(3).asString(), ptbr::formatNumber(s.value(4).asScaled(), "#,##0.00"),
                               s.value(5).asDate().toString("dd/MM/yyyy"), s.value(6).asDate().toString("dd/MM/yyyy"),
                               "[" + s.value(7).asString() + "]", s.value(8).asString()}
                       .join('|');
        return out;
    }
    QString vinculo(int codigo)
    {
        return scalar("select coalesce(PGLOCAL, '') || '|' || coalesce(CODIGO_FORNECEDOR, '') || '|' || "
                      "coalesce(NUMERO_DOCUMENTO, '') || '|' || coalesce(SEQUENCIA_DOCUMENTO, '') from ALFM20AP "
                      "where APCODIGO = :c",
                      {{"c", codigo}})
            .asString();
    }
};

TEST_F(ApuracaoImpostosTest, TheDueDateIsTheGareRuleWrittenWithoutLeadingZeros)
{
    const struct {
        int dia;
        QDate hoje;
        const char* esperado;
    } casos[] = {
        {20, QDate(2025, 8, 14), "19/9/2025"},  // 20/09 is a Saturday
        {18, QDate(2025, 3, 3), "17/4/2025"},   // 18/04 is Good Friday
        {31, QDate(2025, 3, 31), "30/4/2025"},  // April has 30 days
        {5, QDate(2025, 12, 20), "5/1/2026"},   // across the year
        {0, QDate(2025, 3, 3), ""},             // no due day
    };
    for (const auto& c : casos)
        EXPECT_EQ(VencimentoApuracao(c.dia, c.hoje), c.esperado) << c.dia << " " << c.hoje.toString().toStdString();
}

TEST_F(ApuracaoImpostosTest, TheMainProgramCreatesItOnTopWithItsPanelsAndAnEmptyAssessment)
{
    TfmApuracaoImpostos& f = janela();
    EXPECT_EQ(f.caption(), "Cadastro de Apuração de Impostos");
    EXPECT_EQ(f.formStyle(), ui::FormStyle::StayOnTop);
    EXPECT_EQ(f.position(), ui::Position::ScreenCenter);
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(cab().isActive());
    EXPECT_TRUE(cab().isEmpty());
    ASSERT_EQ(f.stInformacoes->panelCount(), 3);
    EXPECT_FALSE(f.btImportaCred->isVisible());
    // Before the rule first runs both buttons are on and the grid editable.
    EXPECT_TRUE(f.btGerarCP->isEnabled());
    EXPECT_TRUE(f.btVisualizar->isEnabled());
    EXPECT_FALSE(f.dbgdLancApuracaoImp->isReadOnly());
    QStringList colunas;
    for (int i = 0; i < f.dbgdLancApuracaoImp->columnCount(); ++i) {
        const auto& c = f.dbgdLancApuracaoImp->column(i);
        colunas << c.title() + ":" + QString::number(c.width()) + (c.visible() ? "" : ":oculta");
    }
    EXPECT_EQ(colunas, (QStringList{"Cód. Apuração:60:oculta", "Seq. Apuração:60:oculta", "Descrição :300",
                                    "+ Valor Crédito:80", "- Valor Débito:80"}));
    EXPECT_EQ(traceOf("[TfmApuracaoImpostos.FormCreate]"), (QStringList{"***INICIO", "***FIM"}));
    // Only the assessment situations are listed.
    EXPECT_EQ(frame::dmCtb->quSitApuracaoImp.recordCount(), 2);

    // A title click sorts the lines on the server, a second one descending, and keeps the layout.
    apuracao(1, Federal, Aberta);
    carregar(f, 1);
    auto descricoes = [this] {
        QStringList out;
        for (lin().first(); !lin().eof(); lin().next())
            out << lin().fieldByName("APITDESCRICAO").asString();
        return out;
    };
    f.dbgdLancApuracaoImp->OnTitleClick(2);
    EXPECT_EQ(descricoes(), (QStringList{"Créditos", "Débitos"}));
    f.dbgdLancApuracaoImp->OnTitleClick(2);
    EXPECT_EQ(descricoes(), (QStringList{"Débitos", "Créditos"}));
    EXPECT_FALSE(dm->ConfigMaquina().allKeys().filter("dbgdLancApuracaoImp").isEmpty());
}

TEST_F(ApuracaoImpostosTest, GenerationStopsWithItsMessageBeforeAnythingIsWritten)
{
    apuracao(1, SemFornecedor, Fechada);
    apuracao(2, Federal, Fechada, "300", "300");
    apuracao(3, Federal, Fechada, "400", "300");
    apuracao(4, SemVencimento, Fechada);
    TfmApuracaoImpostos& f = janela();
    // A new window has no tax, so no supplier.
    driver.expectWarning("Informe o fornecedor na tabela de Impostos e Taxa. ");
    f.btGerarCP->click();
    const struct {
        int codigo;
        const char* mensagem;
    } casos[] = {
        {1, "Informe o fornecedor na tabela de Impostos e Taxa. "},
        {2, "Não há valor para gerar Contas à Pagar."},
        {3, "Não há valor para gerar Contas à Pagar."},
        {4, "Entre com uma data válida"},
    };
    for (const auto& c : casos) {
        carregar(f, c.codigo);
        driver.expectWarning(c.mensagem);
        f.btGerarCP->click();
        EXPECT_TRUE(f.btGerarCP->isEnabled()) << c.codigo;
    }
    EXPECT_EQ(titulos(), QStringList());

    // A tax without a due day stops before the old payable is deleted: it and the link stay.
    dm->Database1.execute("insert into ACPC6001 (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, SEQUENCIA_DOCUMENTO, "
                          "VALOR_DCTO) values ('01', '0000007', '00901', '01', 50)");
    dm->Database1.execute("update ALFM20AP set PGLOCAL = '01', CODIGO_FORNECEDOR = '00901', "
                          "NUMERO_DOCUMENTO = '0000007', SEQUENCIA_DOCUMENTO = '01' where APCODIGO = 4");
    dm->IBTransaction1().commitRetaining();
    carregar(f, 4);
    driver.expectQuestion("Já existe um Contas à Pagar. Deseja sobrescrevê-lo?", "Sim");
    driver.expectWarning("Entre com uma data válida");
    f.btGerarCP->click();
    EXPECT_EQ(titulos().size(), 1);
    EXPECT_TRUE(titulos().value(0).startsWith("0000007|01|00901|01|50,00"));
    EXPECT_EQ(vinculo(4), "01|00901|0000007|01");
}

TEST_F(ApuracaoImpostosTest, AClosedAssessmentsBalanceBecomesAPayableLinkedToItAndAnotherRunReplacesIt)
{
    apuracao(1, Federal, Fechada);
    TfmApuracaoImpostos& f = janela();
    carregar(f, 1);
    driver.expectWarning("Contas a Pagar 0000001 gerada com sucesso!");
    f.btGerarCP->click();
    EXPECT_EQ(titulos(), QStringList{"0000001|01|00901|01|200,00|14/08/2025|19/09/2025|[ ]|I"});
    EXPECT_EQ(vinculo(1), "01|00901|0000001|01");
    EXPECT_EQ(cab().fieldByName("NUMERO_DOCUMENTO").asString(), "0000001");
    EXPECT_TRUE(f.btGerarCP->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // "Não" changes nothing.
    dm->Database1.execute("update ALFM20APIT set APITVALOR_DEBITO = 350 where APCODIGO = 1 and APITSEQUENCIA = 2");
    dm->IBTransaction1().commitRetaining();
    driver.expectQuestion("Já existe um Contas à Pagar. Deseja sobrescrevê-lo?", "Não");
    f.btGerarCP->click();
    EXPECT_EQ(titulos(), QStringList{"0000001|01|00901|01|200,00|14/08/2025|19/09/2025|[ ]|I"});
    // "Sim" deletes the title and makes a new one with an available number; another
    // supplier's title of that number stays.
    dm->Database1.execute("insert into ACPC6001 (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, SEQUENCIA_DOCUMENTO, "
                          "VALOR_DCTO) values ('01', '0000002', '00003', '01', 10)");
    dm->IBTransaction1().commitRetaining();
    driver.expectQuestion("Já existe um Contas à Pagar. Deseja sobrescrevê-lo?", "Sim");
    driver.expectWarning("Contas a Pagar 0000001 gerada com sucesso!");
    f.btGerarCP->click();
    EXPECT_EQ(titulos(), (QStringList{"0000001|01|00901|01|250,00|14/08/2025|19/09/2025|[ ]|I",
                                      "0000002|01|00003|01|10,00|||[]|"}));
    EXPECT_EQ(vinculo(1), "01|00901|0000001|01");
}

TEST_F(ApuracaoImpostosTest, TheCompanySettingChoosesTheFreeNumbersAndWithNoneFreeTheOldPayableStays)
{
    apuracao(1, Federal, Fechada);
    apuracao(3, Federal, Aberta);
    TfmApuracaoImpostos& f = janela();
    const struct {
        const char* sequencial;  // CODIGO_SEQUENCIAL
        const char* outro;       // another supplier's payable number
        const char* mensagem;
        const char* vinculo;  // the header's payable after the run
        int novaApuracao;
    } casos[] = {
        {"N", "0000002", "Contas a Pagar 0000001 gerada com sucesso!", "01|00901|0000001|01", 2},
        {"S", "0000002", "Contas a Pagar 0000003 gerada com sucesso!", "01|00901|0000003|01", 4},
        // Past the highest allowed: the old title, deleted in the same unit, comes back.
        {"S", "9999999", "Não há número disponível para o Contas a Pagar.", "01|00901|0000005|01", 4},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.sequencial) + " " + c.outro);
        dm->GravarConfigEmpresa("CODIGO_SEQUENCIAL", c.sequencial);
        dm->Database1.execute("delete from ACPC6001");
        for (auto [numero, fornecedor] : {std::pair{"0000005", "00901"}, std::pair{c.outro, "00003"}})
            dm->Database1.execute("insert into ACPC6001 (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, "
                                  "SEQUENCIA_DOCUMENTO, VALOR_DCTO) values ('01', :n, :f, '01', 50)",
                                  {{"n", numero}, {"f", fornecedor}});
        dm->Database1.execute("update ALFM20AP set PGLOCAL = '01', CODIGO_FORNECEDOR = '00901', "
                              "NUMERO_DOCUMENTO = '0000005', SEQUENCIA_DOCUMENTO = '01' where APCODIGO = 1");
        dm->IBTransaction1().commitRetaining();
        carregar(f, 1);
        driver.expectQuestion("Já existe um Contas à Pagar. Deseja sobrescrevê-lo?", "Sim");
        driver.expectWarning(c.mensagem);
        f.btGerarCP->click();
        EXPECT_EQ(vinculo(1), c.vinculo);
        EXPECT_EQ(scalar("select list(NUMERO_DOCUMENTO, ',') from (select NUMERO_DOCUMENTO from ACPC6001 "
                         "where CODIGO_FORNECEDOR = '00901')")
                      .asString(),
                  QString(c.vinculo).section('|', 2, 2));
        // A new assessment's code follows the same setting.
        f.btNovo->click();
        EXPECT_EQ(cab().fieldByName("APCODIGO").asInteger(), c.novaApuracao);
        f.btCancelar->click();
    }
}

TEST_F(ApuracaoImpostosTest, TheSituationClosesTheGridAndOpensThePayableAndThePaymentFormByKind)
{
    apuracao(1, Federal, Fechada);
    apuracao(2, Estadual, Fechada);
    apuracao(3, Municipal, Fechada);
    apuracao(4, Federal, Aberta);
    TfmApuracaoImpostos& f = janela();
    const struct {
        int codigo;
        bool gerar, visualizar, somenteLeitura;
    } casos[] = {
        {1, true, true, true},
        {2, true, true, true},
        {3, true, false, true},  // a closed municipal tax has no payment form
        {4, false, false, false},
    };
    for (const auto& c : casos) {
        carregar(f, c.codigo);
        EXPECT_EQ(f.btGerarCP->isEnabled(), c.gerar) << c.codigo;
        EXPECT_EQ(f.btVisualizar->isEnabled(), c.visualizar) << c.codigo;
        EXPECT_EQ(f.dbgdLancApuracaoImp->isReadOnly(), c.somenteLeitura) << c.codigo;
    }
    // Previous and next follow the codes; past the first or the last the window empties
    // (0: none), and next from an empty window finds the first.
    const struct {
        ui::Button* botao;
        int esperado;
    } passos[] = {{f.btAnterior, 3}, {f.btAnterior, 2}, {f.btAnterior, 1}, {f.btAnterior, 0}, {f.btProximo, 1},
                  {f.btProximo, 2},  {f.btProximo, 3},  {f.btProximo, 4},  {f.btProximo, 0}};
    for (const auto& p : passos) {
        p.botao->click();
        const int mostrada = cab().isEmpty() ? 0 : int(cab().fieldByName("APCODIGO").asInteger());
        EXPECT_EQ(mostrada, p.esperado) << p.botao->objectName().toStdString();
    }
    EXPECT_FALSE(f.btGerarCP->isEnabled());
    carregar(f, 4);
    EXPECT_FALSE(f.btGerarCP->isEnabled());
    f.btAnterior->click();
    EXPECT_TRUE(f.btGerarCP->isEnabled());
}

TEST_F(ApuracaoImpostosTest, ANewAssessmentTakesAFreeCodeAndItsLinesUpdateThePanels)
{
    apuracao(1, Federal, Aberta);
    apuracao(3, Federal, Aberta);
    TfmApuracaoImpostos& f = janela();
    // "&Novo" gives the new header a free code at once, and the code button keeps it new.
    f.btNovo->click();
    EXPECT_EQ(cab().fieldByName("APCODIGO").asInteger(), 2);
    f.btNovoReg->click();
    EXPECT_EQ(cab().state(), db::DataSetState::Insert);
    EXPECT_EQ(cab().fieldByName("APCODIGO").asInteger(), 2);
    EXPECT_EQ(cab().fieldByName("APFILIAL").asString(), dm->sFilial);
    // The tax and the situation through the base lookups; 130 lists the assessment situations only.
    driver.expectForm("fmPesquisaGeral", [](ui::Form& p) {
        EXPECT_EQ(p.caption(), "Pesquisa de Impostos");
        p.findChild<ui::Edit*>("edFiltro")->setText("102");
        p.findChild<ui::DbGrid*>("dbgdPesquisa")->OnDblClick();
    }, ui::ModalResult::None);
    f.btPesqTpImposto->click();
    driver.expectForm("fmPesquisaGeral", [](ui::Form& p) {
        EXPECT_EQ(p.caption(), "Pesquisa de Situações de Apuração");
        auto* grade = p.findChild<ui::DbGrid*>("dbgdPesquisa");
        EXPECT_EQ(grade->model()->rowCount(), 2);
        p.findChild<ui::Edit*>("edFiltro")->setText("91");
        grade->OnDblClick();
    }, ui::ModalResult::None);
    f.btPesqSituacao->click();
    cab().fieldByName("APDATA_INICIO").setAsString("01/08/2025");
    cab().fieldByName("APDATA_FIM").setAsString("31/08/2025");
    driver.expectQuestion("Deseja salvar as alterações ?", "Sim");
    f.btSalvar->click();
    EXPECT_EQ(scalar("select IMCODIGO || '|' || ASCODIGO from ALFM20AP where APCODIGO = 2").asString(), "102|91");
    EXPECT_EQ(traceOf("[TfmApuracaoImpostos.btSalvarClick]"),
              (QStringList{"***INICIO", "Vai salvar as alterações", "Salvou as alterações",
                           "Passou pelo CarregaApuracaoImpostos", "dmCtb.quLFApuracaoImpASTIPO.AsString = A",
                           "***FIM"}));
    // Nothing changed: no question.
    f.btSalvar->click();

    // A line posted: the panels show its totals.
    lin().append();
    lin().fieldByName("APITDESCRICAO").setAsString("Débito do mês");
    lin().fieldByName("APITVALOR_DEBITO").setValue(valor("1234,5"));
    lin().post();
    EXPECT_EQ(f.stInformacoes->panelText(0), "Total Crédito: 0,00");
    EXPECT_EQ(f.stInformacoes->panelText(1), "Total Débito: 1.234,50");
    EXPECT_EQ(f.stInformacoes->panelText(2), "Diferença: 1.234,50");
}

TEST_F(ApuracaoImpostosTest, DeletingRemovesTheLinesAndTheHeaderAndKeepsThePayable)
{
    apuracao(1, Federal, Fechada);
    apuracao(2, Federal, Fechada);
    TfmApuracaoImpostos& f = janela();
    carregar(f, 1);
    driver.expectWarning("gerada com sucesso!");
    f.btGerarCP->click();
    driver.expectQuestion("Deseja excluir o registro corrente ?", "Não");
    f.btExcluir->click();
    EXPECT_EQ(scalar("select count(*) from ALFM20AP").asInt(), 2);
    driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim");
    f.btExcluir->click();
    EXPECT_EQ(scalar("select count(*) from ALFM20AP where APCODIGO = 1").asInt(), 0);
    EXPECT_EQ(scalar("select count(*) from ALFM20APIT where APCODIGO = 1").asInt(), 0);
    EXPECT_EQ(scalar("select count(*) from ALFM20APIT where APCODIGO = 2").asInt(), 2);
    EXPECT_EQ(titulos().size(), 1);
    EXPECT_TRUE(cab().isEmpty());
}

// "&Excluir" on a header still being inserted: confirmed, it drops what was typed;
// refused, the header stays in insert as typed. Nothing stored either way.
TEST_F(ApuracaoImpostosTest, DeletingAHeaderBeingInsertedCancelsItOnceConfirmed)
{
    apuracao(1, Federal, Aberta);
    TfmApuracaoImpostos& f = janela();
    f.btNovo->click();
    ASSERT_EQ(cab().state(), db::DataSetState::Insert);
    cab().fieldByName("APDATA_INICIO").setAsString("01/02/2020");
    driver.expectQuestion("Deseja excluir o registro corrente ?", "Não");
    f.btExcluir->click();
    driver.verify();
    EXPECT_EQ(cab().state(), db::DataSetState::Insert);
    EXPECT_EQ(cab().fieldByName("APDATA_INICIO").asDate(), QDate(2020, 2, 1));
    driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim");
    f.btExcluir->click();
    driver.verify();
    EXPECT_EQ(cab().state(), db::DataSetState::Browse);
    EXPECT_EQ(scalar("select count(*) from ALFM20AP").asInt(), 1);
    EXPECT_EQ(scalar("select count(*) from ALFM20AP where APDATA_INICIO = '2020-02-01'").asInt(), 0);
}

TEST_F(ApuracaoImpostosTest, TheWithheldTaxImportSumsThePeriodsItemsByTheTaxCode)
{
    // Items of documents moved in the period, on its last day late too, and one after it.
    int doc = 0;
    for (auto [data, ir] : {std::pair{"2025-08-01 00:00", "10"}, std::pair{"2025-08-31 18:30", "5,5"},
                            std::pair{"2025-09-01 00:00", "1000"}}) {
        ++doc;
        dm->Database1.execute("insert into ALFM2001 (CODIGO, FMNFCODIGO, DATA_MOV_ENT, IAUX2) values (:c, :d, :m, 1)",
                              {{"c", doc}, {"d", doc}, {"m", QDateTime::fromString(data, "yyyy-MM-dd HH:mm")}});
        dm->Database1.execute("insert into ALFM20IT (FMITCODIGO, FMNFCODIGO, FMITIRVALOR, FMITVALORINSS) "
                              "values (:c, :d, :ir, 1)",
                              {{"c", doc}, {"d", doc}, {"ir", valor(ir)}});
    }
    // A document of two lines in the period: its item counts once.
    for (int linha : {4, 5})
        dm->Database1.execute("insert into ALFM2001 (CODIGO, FMNFCODIGO, DATA_MOV_ENT, IAUX2) values (:c, 4, :m, 1)",
                              {{"c", linha}, {"m", QDateTime(QDate(2025, 8, 10), QTime())}});
    dm->Database1.execute("insert into ALFM20IT (FMITCODIGO, FMNFCODIGO, FMITIRVALOR, FMITVALORINSS) "
                          "values (4, 4, :ir, 1)",
                          {{"ir", valor("7")}});
    apuracao(1, Federal, Aberta);
    apuracao(2, Estadual, Aberta);
    apuracao(4, SemVencimento, Aberta);
    dm->Database1.execute("insert into ALFM20AP (APCODIGO, APDATA_INICIO, APDATA_FIM) values (3, '2025-08-01', "
                          "'2025-08-31')");
    dm->IBTransaction1().commitRetaining();
    TfmApuracaoImpostos& f = janela();
    const struct {
        int codigo;
        const char* descricao;
        const char* credito;
    } casos[] = {
        {1, "Movimento Fiscal - IR", "22,50"},
        {2, "", "0,00"},  // ICMS, code "7": no withheld tax
        {4, "Movimento Fiscal - INSS", "3,00"},
    };
    for (const auto& c : casos) {
        carregar(f, c.codigo);
        f.importarMovimentoFiscal();
        EXPECT_EQ(scalar("select APITDESCRICAO || '|' || APITIMPORTACAO_MOV_FISCAL from ALFM20APIT where "
                         "APCODIGO = :c and APITSEQUENCIA = 3",
                         {{"c", c.codigo}})
                      .asString(),
                  QString(c.descricao) + "|S");
        EXPECT_EQ(ptbr::formatNumber(scalar("select APITVALOR_CREDITO from ALFM20APIT where APCODIGO = :c and "
                                            "APITSEQUENCIA = 3",
                                            {{"c", c.codigo}})
                                         .asScaled(),
                                     "#,##0.00"),
                  c.credito);
    }
    // Again: "Não" keeps the line, "Sim" replaces it.
    carregar(f, 1);
    driver.expectQuestion("Já existe um lançamento automático do Movimento Fiscal. Deseja sobrescrevê-lo?", "Não");
    f.importarMovimentoFiscal();
    driver.expectQuestion("Já existe um lançamento automático do Movimento Fiscal. Deseja sobrescrevê-lo?", "Sim");
    f.importarMovimentoFiscal();
    EXPECT_EQ(scalar("select list(APITSEQUENCIA) from ALFM20APIT where APCODIGO = 1 and "
                     "APITIMPORTACAO_MOV_FISCAL = 'S'")
                  .asString(),
              "3");
    // Without a tax.
    carregar(f, 3);
    driver.expectWarning("Você deve informar o Tipo de Imposto.");
    EXPECT_THROW(f.importarMovimentoFiscal(), ctb::Abort);
    EXPECT_EQ(scalar("select count(*) from ALFM20APIT where APCODIGO = 3").asInt(), 0);
}

TEST_F(ApuracaoImpostosTest, TheImportLeavesOutADeniedOrCancelledDocumentAndAnItemOfACancelledLine)
{
    // Documents moved in August, each its item's IR a power of ten of its own:
    // sound, cancelled, denied, sound with its item's line flagged cancelled,
    // sound with its item's line of the classic movement "C", and sound with the
    // cancelled line in another group than its item's.
    struct Documento {
        const char* cancelado;
        const char* situacao;
        const char* linhaCancelada;
        const char* movimento;
        int grupoDaLinha;
    };
    const Documento documentos[] = {{"N", "00", "N", "E", 1}, {"S", "00", "N", "E", 1}, {"N", "04", "N", "E", 1},
                                    {"N", "00", "S", "E", 1}, {"N", "00", "N", "C", 1}, {"N", "00", "S", "E", 2}};
    int ir = 1, codigo = 0;
    for (const Documento& d : documentos) {
        ++codigo;
        dm->Database1.execute("insert into ALFM20NF (FMNFCODIGO, FMNFCANCELADO, FMNFCODSITUACAO) values (:c, :x, :s)",
                              {{"c", codigo}, {"x", d.cancelado}, {"s", d.situacao}});
        dm->Database1.execute("insert into ALFM2001 (CODIGO, FMNFCODIGO, FMAGRUPA, DATA_MOV_ENT, IAUX2, TIPO_MOVIMENTO_ESC, "
                              "FMCANCELADO) values (:c, :d, :g, '2025-08-10', 1, :m, :x)",
                              {{"c", codigo}, {"d", codigo}, {"g", d.grupoDaLinha}, {"m", d.movimento},
                               {"x", d.linhaCancelada}});
        dm->Database1.execute("insert into ALFM20IT (FMITCODIGO, FMNFCODIGO, FMAGRUPA, FMITIRVALOR) values (:c, :d, 1, :ir)",
                              {{"c", codigo}, {"d", codigo}, {"ir", Currency(ir)}});
        ir *= 10;
    }
    apuracao(1, Federal, Aberta);
    TfmApuracaoImpostos& f = janela();
    carregar(f, 1);
    f.importarMovimentoFiscal();

    // The test's own sum: items of a document neither cancelled nor denied, no
    // line of the item's group flagged cancelled nor of movement "C".
    const QString esperado = ptbr::formatNumber(
        scalar("select sum(it.FMITIRVALOR) from ALFM20IT it join ALFM20NF d on d.FMNFCODIGO = it.FMNFCODIGO "
               "where d.FMNFCANCELADO <> 'S' and d.FMNFCODSITUACAO <> '04' and not exists (select 1 from ALFM2001 l "
               "where l.FMNFCODIGO = it.FMNFCODIGO and l.FMAGRUPA = it.FMAGRUPA and "
               "(l.FMCANCELADO = 'S' or l.TIPO_MOVIMENTO_ESC = 'C'))")
            .asScaled(),
        "#,##0.00");
    EXPECT_EQ(esperado, "100.001,00");
    EXPECT_EQ(ptbr::formatNumber(scalar("select APITVALOR_CREDITO from ALFM20APIT where APCODIGO = 1 and "
                                        "APITIMPORTACAO_MOV_FISCAL = 'S'")
                                     .asScaled(),
                                 "#,##0.00"),
              esperado);
}

TEST_F(ApuracaoImpostosTest, VisualizarShowsTheDarfOfAFederalTaxAndTheGareOfAStateOne)
{
    apuracao(1, Federal, Fechada);
    apuracao(2, Estadual, Fechada);
    apuracao(3, SemVencimento, Fechada);
    TfmApuracaoImpostos& f = janela();
    carregar(f, 1);
    lin().last();
    f.btVisualizar->click();
    ASSERT_TRUE(frame::fmDARF);
    EXPECT_TRUE(frame::fmDARF->isVisible());
    EXPECT_EQ(frame::fmDARF->origem(), frame::TfmDARF::Origem::Apuracao);
    EXPECT_EQ(frame::fmDARF->sMensagem, "Débitos");
    EXPECT_EQ(frame::fmDARF->sDataVencimento, "19/9/2025");
    frame::fmDARF->hide();

    // Without a due day nothing shows.
    carregar(f, 3);
    driver.expectWarning("Entre com uma data válida");
    f.btVisualizar->click();
    EXPECT_FALSE(frame::fmDARF->isVisible());

    // The GARE on a report data module made for it and freed after.
    carregar(f, 2);
    QString texto;
    driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& p) {
        for (const auto& pagina : dynamic_cast<report::PreviewWindow&>(p).document().pages)
            texto += pagina.plainText();
    });
    f.btVisualizar->click();
    EXPECT_TRUE(texto.contains("1449")) << texto.toStdString();
    EXPECT_EQ(frame::dmRelCTB, nullptr);
}

TEST_F(ApuracaoImpostosTest, TheKeyboardReachesEveryControlAndClosingSavesOrSaysWhyNot)
{
    apuracao(1, Federal, Fechada);
    apuracao(2, Federal, Aberta);
    TfmApuracaoImpostos& f = janela();
    carregar(f, 1);
    const QStringList caminho = ctb::test::tabWalk(f);
    EXPECT_EQ(caminho, (QStringList{"btAnterior", "btProximo", "btNovoReg", "btPesqCodigo", "edFilial",
                                    "dbcbTipoImposto", "btPesqTpImposto", "dbdeDataInicio", "dbdeDataFinal",
                                    "dbcbSituacao", "btPesqSituacao", "dbgdLancApuracaoImp", "btNovo", "btSalvar",
                                    "btCancelar", "btExcluir", "btGerarCP", "btVisualizar", "btSair"}));
    EXPECT_EQ(ctb::test::notReached(f, caminho), QStringList{});
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/apuracao_impostos.png"));

    // A header that cannot be saved keeps the window open and says why; closing
    // asks about a typed header first, as moving to another does.
    carregar(f, 2);
    cab().edit();
    cab().fieldByName("APCODIGO").clear();
    driver.expectQuestion("Deseja salvar as alterações ?", "Sim");
    driver.expectError("APCODIGO");
    f.btSair->click();
    EXPECT_TRUE(frame::fmApuracaoImpostos);
    // A typed line is saved on the way out, and the window lets go of its variable.
    cab().fieldByName("APCODIGO").setValue(2);
    cab().fieldByName("APFILIAL").setAsString("02");
    lin().append();
    lin().fieldByName("APITDESCRICAO").setAsString("Digitada");
    // Esc does not close the window, so it drops nothing.
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_TRUE(frame::fmApuracaoImpostos);
    EXPECT_EQ(lin().state(), db::DataSetState::Insert);
    driver.expectQuestion("Deseja salvar as alterações ?", "Sim");
    f.btSair->click();
    QApplication::processEvents();
    EXPECT_FALSE(frame::fmApuracaoImpostos);
    EXPECT_FALSE(cab().isActive());
    EXPECT_EQ(scalar("select APFILIAL from ALFM20AP where APCODIGO = 2").asString(), "02");
    EXPECT_EQ(scalar("select count(*) from ALFM20APIT where APITDESCRICAO = 'Digitada'").asInt(), 1);
    EXPECT_EQ(traceOf("[TfmApuracaoImpostos.FormClose]").mid(0, 2), (QStringList{"***INICIO", "***FIM"}));
}

// "&Novo" pressed with the focus on "Anterior" (the window's first button): the
// focus goes to the new header's first field, so Enter there saves nothing. A new
// header left as it came, with only the free code the window gave it, is no typing:
// leaving it drops it without a question. Leaving a header being typed asks first,
// and only "Sim" stores it. Read from another attachment.
TEST_F(ApuracaoImpostosTest, EnterAfterNovoSavesNothingAndLeavingATypedHeaderAsksFirst)
{
    apuracao(1, Federal, Aberta);
    TfmApuracaoImpostos& f = janela();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    db::Connection outra(params);
    outra.open();
    auto cabecalhos = [&] { return outra.scalar("select count(*) from ALFM20AP").asInt(); };

    f.btAnterior->setFocus();
    f.btNovo->click();  // as its mnemonic does: the focus stays where it was
    ASSERT_EQ(cab().state(), db::DataSetState::Insert);
    EXPECT_EQ(QApplication::focusWidget(), f.edFilial);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(cab().state(), db::DataSetState::Insert);
    EXPECT_EQ(cabecalhos(), 1);
    // Untouched, it goes without a question (the driver fails on any).
    f.btAnterior->setFocus();
    QTest::keyClick(f.btAnterior, Qt::Key_Return);
    EXPECT_EQ(cab().state(), db::DataSetState::Browse);
    EXPECT_EQ(cabecalhos(), 1);

    // Typed, leaving it asks; a question closed unanswered stays on the header as it is.
    f.btNovo->click();
    f.edFilial->selectAll();
    QTest::keyClicks(f.edFilial, "04");
    for (ui::Button* sair : {f.btAnterior, f.btProximo}) {
        SCOPED_TRACE(sair->objectName().toStdString());
        driver.expectQuestion("Deseja salvar as alterações ?", "");
        sair->setFocus();
        QTest::keyClick(sair, Qt::Key_Return);
        driver.verify();
        EXPECT_EQ(cab().state(), db::DataSetState::Insert);
        EXPECT_EQ(cabecalhos(), 1);
    }
    // "Não" drops it and moves on.
    driver.expectQuestion("Deseja salvar as alterações ?", "Não");
    f.btAnterior->setFocus();
    QTest::keyClick(f.btAnterior, Qt::Key_Return);
    driver.verify();
    EXPECT_EQ(cab().state(), db::DataSetState::Browse);
    EXPECT_EQ(cabecalhos(), 1);

    // Typed and left by "&Novo": "Sim" stores it before the next one starts.
    f.btNovo->click();
    f.edFilial->selectAll();
    QTest::keyClicks(f.edFilial, "03");
    driver.expectQuestion("Deseja salvar as alterações ?", "Sim");
    f.btNovo->click();
    driver.verify();
    EXPECT_EQ(cabecalhos(), 2);
    EXPECT_EQ(outra.scalar("select APFILIAL from ALFM20AP where APCODIGO = 2").asString(), "03");
    EXPECT_EQ(cab().state(), db::DataSetState::Insert);
    EXPECT_EQ(f.focusWidget(), f.edFilial);

    // Closing on the new header, untouched: no question, nothing stored.
    f.btSair->click();
    QApplication::processEvents();
    EXPECT_FALSE(frame::fmApuracaoImpostos);
    EXPECT_EQ(cabecalhos(), 2);
}
