// The conversion window, offscreen: its search, the driver's guards, dispatch
// and stops over a recording converter, its tabs and options, the book list's
// deletions, the keyboard and a picture after a search.
#include "ConversorGravador.h"
#include "FiscalFixture.h"
#include "FrameFixture.h"
#include "GridTextFit.h"
#include "JanelaConversao.h"
#include "TestDirs.h"

#include "Controls.h"
#include "DbGrid.h"
#include "Guard.h"
#include "ProgressWindow.h"
#include "TavoCtb70.h"
#include "uDataCtb.h"
#include "uJanela.h"
#include "uLFConv.h"
#include "uLFConvJanela.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QProgressBar>
#include <QTest>

using namespace ctb;
using namespace ctb::fiscal_conversion;

namespace {

// Expected both after a finished conversion and after a finished deletion in the book list, and as
// a warning, since that is how the window shows it.
const QString Sucesso = "Operação efetuada com sucesso!";

// Fixture of the whole file. Every test starts with four March documents, 000001 to 000004, and
// one of April, 000009. The totals the tests check, such as "Total de Documentos: 4" and "2 de 4",
// follow from these, so adding a document here changes them.
class ConversaoJanelaTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A skip in the base SetUp only leaves that function, so this one has to stop by itself
        // before it uses dm.
        if (IsSkipped())
            return;
        // Built here and not as a plain member because it needs dm->Database1, which is at hand
        // only once the base SetUp has run.
        fx = std::make_unique<ctb::test::FiscalFixture>(dm->Database1);
        for (const char* doc : {"000001", "000002", "000003", "000004"})
            fx->nota({.documento = doc});
        // Another month's invoice the period leaves out.
        fx->nota({.documento = "000009", .data = QDate(2024, 4, 2)});
    }
    void TearDown() override
    {
        // Tests that close the window themselves leave this global null. The others have it closed
        // here, before the rows it shows and the base fixture go.
        if (fmLFConversao)
            fmLFConversao->Close();
        // Dropped before the base TearDown, as it was built on that fixture's connection. After a
        // skipped SetUp it is null and the reset does nothing.
        fx.reset();
        FrameTest::TearDown();
    }

    // The window through the dispatcher, March 2024 typed, a recording converter in it.
    TfmLFConversao& janela()
    {
        // The pointer is kept to look at the recorded calls afterwards. A test that puts another
        // converter in w.conversor must use its own pointer from then on, not this one.
        gravador = new ConversorGravador;
        return JanelaConversaoMarco(gravador);
    }
    // Sets which converter the run picks: "O" is item level, "S" is per CFOP item, and blank is
    // the classic one, split into products and services.
    void modo(const QString& m) { dm->GravarConfigEmpresa("LFOPERACAOITEM", m); }
    // Locks a single day, the same date being both start and end. The tests that use it also set
    // BLOQUEIO_PERIODO to "T".
    void bloquear(QDate dia)
    {
        dm->Database1.execute("insert into AUGC03BP values (1, '', :f, :t)", {{"f", dia}, {"t", dia}});
    }
    // A line of the fiscal book already in March: the run asks about it.
    void linhaDeMarco()
    {
        // The 2nd of March lies within the typed period. The number 000777 also keeps the line out
        // of convertidosVistosDeFora, which reads numbers that start with 00000.
        fx->linhaLivro({.numero = "000777", .dataMovimento = QDate(2024, 3, 2), .serie = "1", .filial = "01"});
    }
    // What a second attachment sees of the book lines of the selected documents.
    QStringList convertidosVistosDeFora()
    {
        // A separate connection does not see what the first one has yet to commit. A document in
        // this list was therefore written and committed by the run, not just left in its open
        // transaction.
        db::Connection second(params);
        second.open();
        db::Query q(second, "q");
        q.setSql("select NUMERO_DOCUMENTO from ALFM2001 where NUMERO_DOCUMENTO starting with '00000' "
                 "order by NUMERO_DOCUMENTO");
        QStringList out;
        for (q.open(); !q.eof(); q.next())
            out << q.fieldByName("NUMERO_DOCUMENTO").asString();
        return out;
    }

    // Owned by the test: made in SetUp after the base part, dropped in TearDown before it.
    std::unique_ptr<ctb::test::FiscalFixture> fx;
    // Set by janela(), null until then. The tests use it to read the recorded calls and to set how
    // the converter behaves.
    ConversorGravador* gravador = nullptr;
};

TEST_F(ConversaoJanelaTest, TheSearchCountsTracesItsOpenAndShowsTheDocuments)
{
    TfmLFConversao& w = janela();
    EXPECT_EQ(w.caption(), "Conversão do Livro Fiscal");
    EXPECT_EQ(w.stInfo->panelText(1), "F5 - Visualizar Opções");
    EXPECT_EQ(w.edFilial->text(), dm->sFilial);
    // The search starts from another tab so that its switch back to tsMovimento can be seen.
    w.pcConversao->setActivePage(w.tsOutros);
    w.bbPesquisar->click();
    EXPECT_EQ(w.pcConversao->activePage(), w.tsMovimento);
    // Five invoices exist; 000009, of 2 April, is outside the period and is not counted.
    EXPECT_EQ(w.stInfo->panelText(0), "Total de Documentos: 4");
    EXPECT_EQ(w.dbgdMovimento->model()->rowCount(), 4);
    // The open is traced in three entries: the start mark, the SQL with its table alias, and the
    // end mark. The button's own trace, checked below, has just the two marks.
    const QStringList abertura = traceOf("[quMovimentoOpen]");
    ASSERT_EQ(abertura.size(), 3);
    EXPECT_EQ(abertura[0], "***INICIO");
    EXPECT_TRUE(abertura[1].contains("acem1401 Doc")) << abertura[1].toStdString();
    EXPECT_EQ(abertura[2], "***FIM");
    EXPECT_EQ(traceOf("[TfmLFConversao.bbPesquisarClick]"), QStringList({"***INICIO", "***FIM"}));

    // The directory is made first, because saving a picture does not create it and the check on
    // save would fail.
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(w.grab().save(QString(CTB_SCREENSHOT_DIR) + "/conversion_window.png"));
}

TEST_F(ConversaoJanelaTest, GuardsBeforeTheLoopConvertNothing)
{
    TfmLFConversao& w = janela();
    // No search has been made yet, so there is no selection to convert. The expected message is
    // set before the click, as the dialog comes up while the click is being handled.
    driver.expectWarning("Efetue Seleção.");
    w.bbConverter->click();
    EXPECT_TRUE(gravador->chamadas.isEmpty());

    // Earlier conversions in the period: "Não", or the question closed, ends the run.
    linhaDeMarco();
    // With the selection open the run gets past the first guard and reaches the question about
    // earlier conversions.
    w.bbPesquisar->click();
    // The empty answer stands for the question closed with no button chosen, which must count as
    // "Não".
    for (const char* resposta : {"Não", ""}) {
        driver.expectQuestion("Já existem registros convertidos nesse período! Tem certeza de que deseja continuar?",
                              resposta);
        w.bbConverter->click();
        EXPECT_TRUE(gravador->chamadas.isEmpty()) << resposta;
        // An empty queue proves that the question did come up; the empty call list alone would
        // also fit a run that stopped earlier.
        EXPECT_EQ(driver.pending(), 0u);
    }
    EXPECT_EQ(driver.seen().back().buttons, QStringList({"Não", "Sim"}));

    // A date changed after the search to one that does not read: the window's message, not the filter's.
    for (const char* data : {"  /  /  ", "31/02/24"}) {
        // The first text is the blank mask, the second a day that does not exist, 31 February. The
        // March book line is still there, yet no question is expected: the dates are checked
        // before it.
        w.mdDataFinal->setText(data);
        driver.expectError("Data informada inválida.");
        w.bbConverter->click();
        EXPECT_TRUE(gravador->chamadas.isEmpty()) << data;
        EXPECT_EQ(driver.pending(), 0u) << data;
    }
    // A valid end date again, so the next refusals come from the lock and not from the date.
    w.mdDataFinal->setDate(QDate(2024, 3, 31));

    // A locked start or end date: the period is refused, named.
    dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", "T");
    // Without the March line the question about earlier conversions does not come up, and the lock
    // is the one thing left to stop the run.
    dm->Database1.execute("delete from ALFM2001");
    // Each end of the period is tried alone. The message names the locked range, not the typed
    // period: for the first day it reads 01/03/2024 a 01/03/2024.
    for (QDate dia : {QDate(2024, 3, 1), QDate(2024, 3, 31)}) {
        // Takes away the lock of the previous turn, so that the last day is refused for its own
        // lock.
        dm->Database1.execute("delete from AUGC03BP");
        bloquear(dia);
        const QString d = dia.toString("dd/MM/yyyy");
        driver.expectWarning("Período bloqueado para alterações: " + d + " a " + d + ". Nada foi lançado nem excluído.");
        w.bbConverter->click();
        EXPECT_TRUE(gravador->chamadas.isEmpty()) << dia.toString().toStdString();
        EXPECT_EQ(driver.pending(), 0u);
    }
    EXPECT_EQ(scalar("select count(*) from ALFM2001").asInt(), 0);
    // The refusal comes before the shared book dataset is opened, so nothing is left open behind
    // it.
    EXPECT_FALSE(dm->quLFMov.isActive());

    // A book line typed elsewhere and refused stops the run, still typed.
    dm->Database1.execute("delete from AUGC03BP");
    dm->quLFMov.open();
    dm->quLFMov.append();
    // One value is filled in and the document is left blank, so the line is changed but cannot be
    // posted. The run has to deal with it before it can use the same dataset.
    dm->quLFMov.fieldByName("VALOR_CONTABIL").setValue(10);
    driver.expectWarning("Documento não informado.");
    w.bbConverter->click();
    EXPECT_TRUE(gravador->chamadas.isEmpty());
    // Still in Insert: the refused line was neither thrown away nor posted, and the user can
    // finish it.
    EXPECT_EQ(dm->quLFMov.state(), db::DataSetState::Insert);
    dm->quLFMov.cancel();
}

TEST_F(ConversaoJanelaTest, EachModeGoesToItsConverter)
{
    // One document is left, so each case below records at most one SPED check and the calls for
    // that document.
    dm->Database1.execute("delete from ACEM1401 where DOCUMENTO <> '000001'");
    // One row of the table. The rows are filled by position, so a new field goes at the end with a
    // default, or each row has to be changed.
    struct Caso {
        const char* nome;
        QString modo;
        int produtos, servicos;
        // The calls expected in order. "SPED " followed by the mode is the check made before the
        // documents; the others name the converter and the document.
        QStringList chamadas;
        // The modes the recording converter says it can handle. The last case leaves out the blank
        // one to get the refusal.
        QStringList modos = {"", "S", "O"};
        bool naoValidaSPED = false;
        QStringList mensagensSPED = {};
        QString aviso = {};  // instead of the success message
    };
    // The two totals matter in the classic mode: 100 and 0 call products, 0 and 50 call services,
    // and 100 and 50 call both, products first, with the services told that there were products.
    // In the last case the SPED check is recorded although the mode is then refused.
    const Caso casos[] = {
        {"item level", "O", 100, 0, {"SPED O", "O 000001 SPED"}},
        {"item level, checks off", "O", 100, 0, {"O 000001 sem SPED"}, {"", "S", "O"}, true},
        {"item level, checks stop", "O", 100, 0, {"SPED O"}, {"", "S", "O"}, false, {"Documento 000001 sem modelo"}},
        {"per CFOP item", "S", 100, 0, {"SPED S", "CFOP 000001"}},
        {"classic, products", "", 100, 0, {"SPED ", "P 000001"}},
        {"classic, services", "", 0, 50, {"SPED ", "S 000001 sem produtos"}},
        {"classic, both", "", 100, 50, {"SPED ", "P 000001", "S 000001 com produtos"}},
        {"no converter", "", 100, 0, {"SPED "}, {"S", "O"}, false, {}, "Modo de conversão ainda não disponível."},
    };
    TfmLFConversao& w = janela();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        modo(c.modo);
        // Written to the table before the search, so that the selection read below carries the
        // totals of this case.
        dm->Database1.execute("update ACEM1401 set TOTAL_PRODUTOS = :p, MEVALORSERVICO = :s",
                              {{"p", c.produtos}, {"s", c.servicos}});
        auto* g = new ConversorGravador;
        g->modos = c.modos;
        g->mensagensSPED = c.mensagensSPED;
        // The window's previous converter is replaced here, so the checks below read g and not the
        // fixture's gravador.
        w.conversor.reset(g);
        w.ckNaoValidaSPED->setChecked(c.naoValidaSPED);
        w.bbPesquisar->click();
        // One message per case: the SPED messages stop the run, a missing converter gives its own
        // notice, and otherwise the run ends with the success text.
        if (!c.mensagensSPED.isEmpty())
            driver.expectLongText(c.mensagensSPED.join("\n"));
        else if (!c.aviso.isEmpty())
            driver.expectWarning(c.aviso);
        else
            driver.expectWarning(Sucesso);
        w.bbConverter->click();
        EXPECT_EQ(g->chamadas, c.chamadas);
        EXPECT_EQ(driver.pending(), 0u);
        if (!c.mensagensSPED.isEmpty()) {
            // The title is looked at on the last dialog seen, which is the long text of this case.
            EXPECT_EQ(driver.seen().back().shown.title, "Validação dos Campos Obrigatórios na Conversão");
        }
    }
}

TEST_F(ConversaoJanelaTest, AConvertedDocumentStopsTheRunAfterTheOnesBeforeIt)
{
    // Document 3 was converted at item level and its book line is still there.
    dm->Database1.execute("insert into ALFM20NF (FMNFCODIGO, MEDOCUMENTO, MEEMITENTE, MESERIE, MEOPERACAO, MELOCAL) "
                          "values (8, '000003', '00001', '1', '501', '01')");
    // Book line and header are tied by code 8. It is this line that makes document 3 count as
    // converted; a header without lines, as in a later test, does not stop the run.
    dm->Database1.execute("insert into ALFM2001 (CODIGO, FMNFCODIGO) values (gen_id(GEN_FMCODIGO, 1), 8)");
    TfmLFConversao& w = janela();
    // The recording converter now writes book lines too, so that what was kept can be read back
    // from the table.
    gravador->gravar = true;
    w.bbPesquisar->click();
    driver.expectError("Documento [000003 - 1] já convertido. Operação Cancelada. ");
    w.bbConverter->click();
    EXPECT_EQ(driver.seen().back().shown.text, "Documento [000003 - 1] já convertido. Operação Cancelada. ");
    // Documents 1 and 2 were converted, 3 is not handed to the converter, and 4 is not reached.
    EXPECT_EQ(gravador->chamadas, QStringList({"SPED ", "P 000001", "P 000002"}));
    // The two documents before the stop are seen from another connection: the error did not roll
    // them back.
    EXPECT_EQ(convertidosVistosDeFora(), QStringList({"000001", "000002"}));
    EXPECT_EQ(w.stInfo->panelText(1), "Documento(s) Processado(s): 2");
    // The earlier line of document 3 is still there, once.
    EXPECT_EQ(scalar("select count(*) from ALFM2001 where FMNFCODIGO = 8").asInt(), 1);
    EXPECT_TRUE(traceOf("[TfmLFConversao.bbConverterClick]").contains("***INICIO"));
    // The error leaves the click handler before its end mark is written, so the trace has a start
    // and no end.
    EXPECT_FALSE(traceOf("[TfmLFConversao.bbConverterClick]").contains("***FIM"));

    // The book-line rules are back and the dataset closed: a blank document is refused again.
    EXPECT_FALSE(dm->quLFMov.isActive());
    // The run takes this rule off while it converts. Finding it set shows that it is put back on
    // the error path too, not just after a finished run.
    EXPECT_TRUE(data().quLFMovISS.fieldByName("BASE_CALCULO").onSetText);
    dm->quLFMov.open();
    dm->quLFMov.append();
    expectRefusedPost(dm->quLFMov, "blank document", "Documento não informado.");
}

// "&Cancelar" of the progress window between documents: the run stops after the
// document it was on, and what it converted stays converted and committed.
TEST_F(ConversaoJanelaTest, CancelStopsTheRunBetweenDocumentsKeepingThoseConverted)
{
    TfmLFConversao& w = janela();
    gravador->gravar = true;
    int feitos = 0;
    // Runs inside the conversion after a document is done, while the progress window is up. It is
    // the one point where the test can act between two documents.
    gravador->depoisDeCadaDocumento = [&] {
        EXPECT_TRUE(ug::SplashForm().isVisible());
        // Pressed during the second document, so that one is finished and the third is not begun.
        if (++feitos == 2)
            ug::SplashForm().findChild<QAbstractButton*>("bbCancelar")->click();
    };
    w.bbPesquisar->click();
    // The count is of documents converted against those selected, here 2 of the 4 of March.
    driver.expectWarning("Operação cancelada pelo usuário.\rDocumentos convertidos: 2 de 4.");
    w.bbConverter->click();
    driver.verify();
    EXPECT_EQ(gravador->chamadas, QStringList({"SPED ", "P 000001", "P 000002"}));
    EXPECT_EQ(convertidosVistosDeFora(), QStringList({"000001", "000002"}));
    EXPECT_EQ(w.stInfo->panelText(1), "Documento(s) Processado(s): 2");
    // A cancel has to clean up as a finished run does: the progress window is hidden and the book
    // dataset closed.
    EXPECT_FALSE(ug::SplashForm().isVisible());
    EXPECT_FALSE(dm->quLFMov.isActive());
}

// A cancel counts the documents converted, not those the run refused: the first
// invoice, typed in the book in April, is refused; the run is cancelled after
// the second.
TEST_F(ConversaoJanelaTest, ACancelCountsTheDocumentsConvertedNotThoseRefused)
{
    // Same number, issuer, operation, series and branch as the first invoice, but moved on 5
    // April. That is outside the typed period, so the invoice is refused without the question
    // about earlier conversions.
    fx->linhaLivro({.movimento = "S", .data = QDate(2024, 4, 5), .numero = "000001", .emitente = "00001",
                    .operacao = "501", .dataMovimento = QDate(2024, 4, 5), .serie = "1", .filial = "01"});
    TfmLFConversao& w = janela();
    gravador->gravar = true;
    int feitos = 0;
    gravador->depoisDeCadaDocumento = [&] {
        // The first document refused does not reach the converter, so the first call of this
        // function is for 000002.
        if (++feitos == 1)
            ug::SplashForm().findChild<QAbstractButton*>("bbCancelar")->click();
    };
    w.bbPesquisar->click();
    // Two messages in this order: the cancel with its count, then the notice about the refused
    // document. The refusal is told even when the run is cancelled.
    driver.expectWarning("Operação cancelada pelo usuário.\rDocumentos convertidos: 1 de 4.");
    driver.expectWarning("Documento(s) não convertido(s), por haver no livro fiscal lançamento(s) do mesmo documento "
                         "fora do período convertido");
    w.bbConverter->click();
    driver.verify();
    EXPECT_EQ(gravador->chamadas, QStringList({"SPED ", "P 000002"}));
    // The status panel counts the documents gone through, the refused one included, hence 2 here
    // against 1 in the message.
    EXPECT_EQ(w.stInfo->panelText(1), "Documento(s) Processado(s): 2");
}

// The rules of the book-line datasets as a converter finds them.
class ConversorObservador : public ConversorGravador {
public:
    // Notes which rules are in place at the moment a document is handed over, then lets the base
    // record and write as usual. The note comes first so that it shows the state before the
    // converter touches the dataset.
    void ConversaoProdutos(const db::DataSet& q, const OpcoesConversao& o) override
    {
        db::Query& lf = ug::dmGlobal->quLFMov;
        auto sn = [](bool b) { return QString(b ? "sim" : "não"); };
        // Gives one string per document: five answers on the handlers, then whether the dataset is
        // open. With the rules off and the dataset open it reads "regras não não não não não
        // aberto sim", the text counted in the test below.
        chamadas << QStringList({"regras", sn(bool(lf.beforePost)), sn(bool(lf.afterPost)), sn(bool(lf.onCalcFields)),
                                 sn(bool(lf.fieldByName("OPERACAO").onChange)),
                                 sn(bool(ctb::frame::dmCtb->quLFMovISS.fieldByName("BASE_CALCULO").onSetText)),
                                 "aberto", sn(lf.isActive())})
                        .join(" ");
        ConversorGravador::ConversaoProdutos(q, o);
    }
};

TEST_F(ConversaoJanelaTest, AnOldDocumentWithoutLinesIsConvertedAgainAndOtherGridsKeepTheirRows)
{
    // Document 2 was converted at item level; its book lines were deleted since.
    dm->Database1.execute("insert into ALFM20NF (FMNFCODIGO, MEDOCUMENTO, MEEMITENTE, MESERIE, MEOPERACAO, MELOCAL) "
                          "values (7, '000002', '00001', '1', '501', '01')");
    // An item row under the same header, so that the test can see both tables cleared of the old
    // conversion.
    dm->Database1.execute("insert into ALFM20IT (FMITCODIGO, FMNFCODIGO) values (71, 7)");
    // Another window's grid, open on the shared transaction.
    db::Query outra(dm->Database1, "quOutraJanela");
    outra.setSql("select DOCUMENTO from ACEM1401 order by DOCUMENTO");
    db::DataSource dsOutra(&outra);
    ui::DbGrid grade("dbgdOutraJanela");
    grade.setDataSource(&dsOutra);
    outra.open();
    // Taken before the run as a lower limit. The grid may not have read all the rows yet, so it is
    // compared with "at least" afterwards.
    const int linhasNaGrade = grade.model()->rowCount();
    ASSERT_GT(linhasNaGrade, 0);

    TfmLFConversao& w = janela();
    // Replaces the converter that janela() put in the window; from here on g is the one to read.
    auto* g = new ConversorObservador;
    g->gravar = true;
    w.conversor.reset(g);
    w.bbPesquisar->click();
    driver.expectWarning(Sucesso);
    w.bbConverter->click();
    EXPECT_EQ(g->chamadas.first(), "SPED ");
    // Four matches, one per document: the rules stay off and the dataset stays open for the whole
    // run, not just for the first document.
    EXPECT_EQ(g->chamadas.count("regras não não não não não aberto sim"), 4);
    EXPECT_TRUE(g->chamadas.contains("P 000002"));
    EXPECT_EQ(convertidosVistosDeFora(), QStringList({"000001", "000002", "000003", "000004"}));
    // The old header is replaced, not added to: the rows under code 7 are gone, while document 2
    // is again in the book.
    EXPECT_EQ(scalar("select count(*) from ALFM20NF where FMNFCODIGO = 7").asInt(), 0);
    EXPECT_EQ(scalar("select count(*) from ALFM20IT where FMNFCODIGO = 7").asInt(), 0);
    EXPECT_TRUE(outra.isActive());
    // Kept, and read further while the run let events through ("&Cancelar").
    EXPECT_GE(grade.model()->rowCount(), linhasNaGrade);
    // All five documents, April's included, as this query has no period. The run's commits neither
    // closed it nor cut it short.
    EXPECT_EQ(outra.recordCount(), 5);

    EXPECT_EQ(w.stInfo->panelText(0), "Total de Documentos: 4");
    EXPECT_EQ(w.stInfo->panelText(1), "Documento(s) Processado(s): 4");
    EXPECT_EQ(w.prProgesso->value(), 4);
    EXPECT_EQ(w.prProgesso->maximum(), 4);
    // The first condition is traced once for the run, the second once for each of the four
    // documents. The end mark is there because the run finished.
    EXPECT_EQ(traceOf("[TfmLFConversao.bbConverterClick]"),
              QStringList({"***INICIO", "LFOPERACAOITEM<>\"O\"", "LFOPERACAOITEM<>\"S\" and LFOPERACAOITEM<>\"O\"",
                           "LFOPERACAOITEM<>\"S\" and LFOPERACAOITEM<>\"O\"",
                           "LFOPERACAOITEM<>\"S\" and LFOPERACAOITEM<>\"O\"",
                           "LFOPERACAOITEM<>\"S\" and LFOPERACAOITEM<>\"O\"", "***FIM"}));
    EXPECT_FALSE(dm->quLFMov.isActive());
    // The posting rule is back after a finished run, so lines typed by hand are checked again.
    EXPECT_TRUE(dm->quLFMov.beforePost);
}

TEST_F(ConversaoJanelaTest, TabsByTheSettingsAndF5)
{
    // Mode "O" hides the options tab; the other two show it. The transport documents tab depends
    // on CONVERTER_CTE alone.
    struct Caso {
        const char* modo;
        const char* cte;
        bool outros, conhecimentos;
    } casos[] = {{"O", "N", false, false}, {"S", "S", true, true}, {"", "N", true, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.modo);
        modo(c.modo);
        dm->GravarConfigEmpresa("CONVERTER_CTE", c.cte);
        // The window is opened after the settings are written, and a new one for each case, so
        // that it is built from them.
        TfmLFConversao& w = janela();
        EXPECT_EQ(w.pcConversao->isTabVisible(w.tsOutros), c.outros);
        EXPECT_EQ(w.pcConversao->isTabVisible(w.tsConhecimento), c.conhecimentos);
        EXPECT_EQ(w.rgMovimento->itemIndex(), 3);
        // F5 brings up the options tab even where the mode hid it, as in the first case. Where it
        // was already visible it stays so.
        QTest::keyClick(&w, Qt::Key_F5);
        EXPECT_TRUE(w.pcConversao->isTabVisible(w.tsOutros));
        w.Close();
        // The global has to be null by now, or the next turn could not start from a new window.
        EXPECT_FALSE(fmLFConversao);
    }
}

TEST_F(ConversaoJanelaTest, TheTransportDocumentsTabSearchesAndConvertsEachThroughTheConverter)
{
    // Written before janela(), since the tab is shown or hidden when the window opens.
    dm->GravarConfigEmpresa("CONVERTER_CTE", "S");
    for (const char* numero : {"000101", "000102", "000103"})
        fx->conhecimento({.numero = numero, .filial = dm->sFilial});
    // Received at midnight on 1 April, the first moment after the period. It must stay out of the
    // count of 3.
    fx->conhecimento({.numero = "000104", .filial = dm->sFilial, .recebimento = QDateTime(QDate(2024, 4, 1), QTime())});
    TfmLFConversao& w = janela();
    w.pcConversao->setActivePage(w.tsConhecimento);
    // This tab needs a search of its own, and its guard is the same as that of the movement tab.
    driver.expectWarning("Efetue Seleção.");
    w.bbConverter->click();
    EXPECT_EQ(gravador->chamadas, QStringList());

    w.bbPesquisar->click();
    EXPECT_EQ(w.stInfo->panelText(0), "Total de Documentos: 3");
    // The search stays on this tab, whereas from the options tab it goes to the movement.
    EXPECT_EQ(w.pcConversao->activePage(), w.tsConhecimento);
    ASSERT_EQ(w.dbgdConhecimentos->model()->columnCount(), 9);
    // The titles as given, the codes' and the date's shown on two lines.
    QStringList titulos, linhas;
    for (int i = 0; i < 9; ++i) {
        // The column keeps the title as given; the model's header gives the text as drawn, which
        // may have a line break.
        titulos << w.dbgdConhecimentos->column(i).title();
        linhas << w.dbgdConhecimentos->model()->headerData(i, Qt::Horizontal).toString();
    }
    EXPECT_EQ(linhas[2], "Código\nDestinatário");
    EXPECT_EQ(linhas[5], "Data\nEmissão");
    EXPECT_EQ(linhas[8], "Valor Documento");
    // With the line breaks turned back into spaces both lists are equal, so wrapping changed no
    // word of any title.
    EXPECT_EQ(linhas.join(u' ').replace(u'\n', u' '), titulos.join(u' '));
    EXPECT_EQ(titulos, QStringList({"Conhecimento", "Código Remetente", "Código Destinatário", "Código Transportadora",
                                    "Placa", "Data Emissão", "Filial", "Valor Frete", "Valor Documento"}));
    EXPECT_EQ(w.dbgdConhecimentos->model()->rowCount(), 3);
    // At the window's opening width both amounts are inside it, titles whole; the
    // columns are no wider than their titles.
    EXPECT_EQ(w.width(), 900);
    // Lets the pending layout and resize events run, so that the widths measured next are the
    // final ones.
    QApplication::processEvents();
    const int visivel = w.dbgdConhecimentos->viewport()->width();
    // Columns 7 and 8 are the freight and the document value. Left edge at zero or more and right
    // edge within the viewport means that no scrolling is needed to read them.
    for (int i : {7, 8}) {
        EXPECT_GE(w.dbgdConhecimentos->columnViewportPosition(i), 0) << i;
        EXPECT_LE(w.dbgdConhecimentos->columnViewportPosition(i) + w.dbgdConhecimentos->columnWidth(i), visivel) << i;
    }
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(test::titleFits(*w.dbgdConhecimentos, i)) << i;
    // Checks the drawn amounts of the three rows, as a title that fits does not prove that the
    // numbers under it do.
    for (int r = 0; r < 3; ++r)
        for (int i : {7, 8})
            EXPECT_TRUE(test::cellFits(*w.dbgdConhecimentos, i,
                                       w.dbgdConhecimentos->model()->index(r, i).data().toString()));
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(w.grab().save(QString(CTB_SCREENSHOT_DIR) + "/conversion_window_cte.png"));

    // The run's own message, none of the window's after it.
    driver.expectWarning(Sucesso);
    w.bbConverter->click();
    EXPECT_EQ(gravador->chamadas, QStringList({"CT-e 000101", "CT-e 000102", "CT-e 000103"}));
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(w.stInfo->panelText(1), "Documento(s) Processado(s): 3");
    EXPECT_EQ(w.prProgesso->value(), 3);
    // The run leaves this window's own datasets open, so the lists stay on screen; the shared book
    // dataset is the one it closes.
    EXPECT_TRUE(w.quLFiscal.isActive());
    EXPECT_TRUE(w.quConhecimentos.isActive());
    EXPECT_FALSE(dm->quLFMov.isActive());
    EXPECT_TRUE(dm->quLFMov.beforePost);
    EXPECT_TRUE(traceOf("[TfmLFConversao.bbConverterClick]").contains("Vai converter CT-e"));

    // A CT-e that leaves a message stops the run there, the window put back.
    gravador->chamadas.clear();
    // The same selection is run again without a new search. The converter was not told to write,
    // so the first run left no book lines that could stop this one.
    gravador->mensagensCTe = {"Campo Modelo não informado."};
    driver.expectWarning("Validação dos Campos Obrigatórios na Conversão\rCampo Modelo não informado.");
    w.bbConverter->click();
    // The first of the three leaves the message, and the other two are not tried.
    EXPECT_EQ(gravador->chamadas, QStringList({"CT-e 000101"}));
    EXPECT_FALSE(dm->quLFMov.isActive());
    EXPECT_TRUE(dm->quLFMov.beforePost);
}

TEST_F(ConversaoJanelaTest, TheTransportDocumentsTabFromTheKeyboard)
{
    dm->GravarConfigEmpresa("CONVERTER_CTE", "S");
    fx->conhecimento({.filial = dm->sFilial});
    TfmLFConversao& w = janela();
    w.pcConversao->setActivePage(w.tsConhecimento);
    w.bbPesquisar->click();
    // Follows the Tab key through the window and gives the names of the controls in the order they
    // take the focus.
    const QStringList caminho = ctb::test::tabWalk(w);
    // The radio group is a single stop, by its first button, and qt_tabwidget_tabbar is the name
    // Qt itself gives the bar of tabs. The order matters here: the grid comes before the three
    // buttons.
    EXPECT_EQ(caminho, (QStringList{"mdDataInicial", "mdDataFinal", "edFilial", "edDocumento", "mdDataDocIni",
                                    "mdDataDocFim", "rgMovimento0", "ckDocNaoConvertidos", "qt_tabwidget_tabbar",
                                    "dbgdConhecimentos", "bbPesquisar", "bbConverter", "bbSair"}));
    // Lists the controls the walk missed, so one added without a place in the Tab order fails here
    // by name.
    EXPECT_EQ(ctb::test::notReached(w, caminho), QStringList{});
}

TEST_F(ConversaoJanelaTest, TheOptionsFillTheFilterAndTheConvertersOptions)
{
    // The two operations have to exist in the table for the lookup further down to find them.
    for (const char* op : {"7949", "3949"})
        dm->Database1.execute("insert into AFVC0901 (COD_OP, DESC_OP_NF, TIPO_OP) values (:o, 'Consignação', 'A')",
                              {{"o", op}});
    TfmLFConversao& w = janela();
    EXPECT_EQ(w.edFiltroSerie->toolTip(), "Entre aspas simples e separado por vírgula, exemplo  '01','1'");
    FiltroConversao f = w.Filtro();
    EXPECT_EQ(f.DataInicial, "01/03/24");
    EXPECT_FALSE(f.ApenasOperacoes);
    EXPECT_FALSE(f.ApenasCFOPs);
    OpcoesConversao o = w.Opcoes();
    // -1 is the combo with nothing chosen. The index is passed on as it is, so the first item
    // gives 0 at the end of this test.
    EXPECT_EQ(o.ICMSOutros, -1);
    EXPECT_FALSE(o.FreteContabil || o.NaoValidaSPED || o.NaoArredondaValorABNT);

    // The toggle labels: their caption is their state.
    w.pcConversao->setActivePage(w.tsOutros);
    QTest::mouseClick(w.Label9, Qt::LeftButton);
    QTest::mouseClick(w.Label10, Qt::LeftButton);
    EXPECT_EQ(w.Label9->text(), "Apenas Operação/Transação");
    EXPECT_EQ(w.Label10->text(), "Importar Apenas CFOP's (Aleatórias)");
    // The filter must follow both labels after the clicks, not just their text on screen.
    EXPECT_TRUE(w.Filtro().ApenasOperacoes && w.Filtro().ApenasCFOPs);
    QTest::mouseClick(w.Label9, Qt::LeftButton);
    EXPECT_EQ(w.Label9->text(), "Exceto Operação/Transação");

    // The operation lookup: the code trimmed and quoted, appended after ", ".
    auto escolher = [&](const char* filtro) {
        // The steps run while the lookup is open, inside the click below. The window is made
        // active first, because the focus the typed keys depend on needs an active window.
        driver.expectForm("fmPesquisaGeral", [filtro](ui::Form& f) {
            QApplication::setActiveWindow(&f);
            auto* ed = f.findChild<ui::Edit*>("edFiltro");
            ed->setFocus();
            QTest::keyClicks(ed, filtro);
            // Down goes from the filter to the list of results, and Return there picks the current
            // row and closes the lookup.
            QTest::keyClick(ed, Qt::Key_Down);
            QTest::keyClick(f.findChild<ui::DbGrid*>("dbgdPesquisa"), Qt::Key_Return);
        });
        w.btPesqLFConversao->click();
    };
    escolher("7949");
    EXPECT_EQ(w.edExcetoOp->text(), "'7949'");
    escolher("3949");
    EXPECT_EQ(w.edExcetoOp->text(), "'7949', '3949'");
    // A cancelled lookup must add nothing, not even the separator, to the two codes already there.
    driver.expectForm("fmPesquisaGeral", [](ui::Form&) {}, ui::ModalResult::Cancel);
    w.btPesqLFConversao->click();
    EXPECT_EQ(w.Filtro().Operacoes, "'7949', '3949'");
    // Typed, a list of quoted codes is kept whole and passes the list check; the
    // link before it is reached from the keyboard and toggles on Space.
    w.edExcetoOp->clear();
    // The lookup took the activation, so this window has to get it back before the focus and the
    // keys can work.
    QApplication::setActiveWindow(&w);
    w.Label9->setFocus();
    QTest::keyClick(w.Label9, Qt::Key_Space);
    EXPECT_EQ(w.Label9->text(), "Apenas Operação/Transação");
    QTest::keyClick(w.Label9, Qt::Key_Tab);
    // An ASSERT, because the typing below would go to another control if Tab had led elsewhere.
    ASSERT_EQ(QApplication::focusWidget(), w.edExcetoOp);
    const QString lista = "'5102', '6102', '5405', '5949', '6949'";
    QTest::keyClicks(w.edExcetoOp, lista);
    EXPECT_EQ(w.edExcetoOp->text(), lista);
    EXPECT_TRUE(w.Filtro().ApenasOperacoes);
    // The check takes off the quotes and blanks and gives the five bare codes, in the order typed.
    EXPECT_EQ(CodigosDaLista(w.Filtro().Operacoes, LegendaOperacoes(true)),
              QStringList({"5102", "6102", "5405", "5949", "6949"}));
    QTest::keyClick(w.Label9, Qt::Key_Return);
    EXPECT_EQ(w.Label9->text(), "Exceto Operação/Transação");

    w.ckFreteContabil->setChecked(true);
    w.CkNaoArredondaValorABNT->setChecked(true);
    w.cbICMSOutros->setItemIndex(0);
    // Read again, since the options are a copy taken at the moment of the call and the earlier one
    // still has the old values.
    o = w.Opcoes();
    EXPECT_TRUE(o.FreteContabil && o.NaoArredondaValorABNT);
    // A box left alone stays false, which shows that the ones ticked above did not land in a
    // neighbouring option.
    EXPECT_FALSE(o.ValidaOperacaoConta);
    EXPECT_EQ(o.ICMSOutros, 0);
}

// The book tab: the list of the period and its deletions.
class LivroJanelaTest : public ConversaoJanelaTest {
protected:
    void SetUp() override
    {
        ConversaoJanelaTest::SetUp();
        // The same skip check as in the parent, whose return ended its own SetUp and not this one.
        if (IsSkipped())
            return;
        // Branch 01: three March lines (the third moved on the 20th), one of April; branch 02 one; company 2 one.
        for (auto [numero, dia, filial, empresa] : std::initializer_list<std::tuple<const char*, QDate, const char*, int>>{
                 {"000101", {2024, 3, 5}, "01", 1},
                 {"000102", {2024, 3, 12}, "01", 1},
                 {"000103", {2024, 3, 20}, "01", 1},
                 {"000104", {2024, 4, 3}, "01", 1},
                 {"000201", {2024, 3, 6}, "02", 1},
                 {"000301", {2024, 3, 7}, "01", 2}})
            fx->linhaLivro({.movimento = "E", .empresa = empresa, .numero = numero, .dataMovimento = dia,
                            .serie = "1", .filial = filial});
    }
    TfmLFConversao& livro(const QString& filial)
    {
        TfmLFConversao& w = janela();
        // The branch goes in before the tab is changed, because changing to the tab is what runs
        // the search of the list.
        w.edFilial->setText(filial);
        w.pcConversao->setCurrentWidget(w.tsFiscal);  // as a click on the tab
        return w;
    }
    // Gives an empty list when the dataset is closed. It walks the window's own dataset to the
    // end, so a test that needs a current line has to place it again afterwards.
    QStringList listados(TfmLFConversao& w)
    {
        QStringList out;
        if (!w.quLFiscal.isActive())
            return out;
        for (w.quLFiscal.first(); !w.quLFiscal.eof(); w.quLFiscal.next())
            out << w.quLFiscal.fieldByName("NUMERO_DOCUMENTO").asString();
        return out;
    }
    // Reads the whole table, across companies, branches and months, so it also shows lines that a
    // deletion should have left alone.
    QStringList restantes()
    {
        QStringList out;
        db::Query q(dm->Database1, "q");
        q.setSql("select NUMERO_DOCUMENTO from ALFM2001 order by NUMERO_DOCUMENTO");
        for (q.open(); !q.eof(); q.next())
            out << q.fieldByName("NUMERO_DOCUMENTO").asString();
        return out;
    }
    // Calls the grid's handler directly, so it needs no row under the mouse and can also be tried
    // on an empty list.
    void duploClique(TfmLFConversao& w) { ui::guard(w.dbgdLFiscal->OnDblClick); }
    // Answers the first question of the double click by the text of the button. "Período" leads to
    // a second question, which the test has to expect itself.
    void perguntar(const QString& escolha)
    {
        driver.expectQuestion("Deseja excluir movimento do livro fiscal: ", escolha);
    }
};

TEST_F(LivroJanelaTest, TheListOfTheActiveCompanyAndABadDate)
{
    TfmLFConversao& w = livro("");
    // A blank branch lists the branches together, so 000201 is in. Out are 000104, of April, and
    // 000301, of company 2.
    EXPECT_EQ(listados(w), QStringList({"000101", "000102", "000103", "000201"}));
    EXPECT_EQ(w.dbgdLFiscal->model()->rowCount(), 4);
    EXPECT_EQ(w.quLFiscal.fieldByName("DATA_MOV_ENT").displayFormat(), "dd/mm/yyyy");
    EXPECT_EQ(traceOf("[quLFiscalOpen]").first(), "***INICIO");

    // Leaves the tab and comes back, as it is the change of tab that searches again.
    w.pcConversao->setCurrentWidget(w.tsMovimento);
    w.mdDataFinal->setDate(std::nullopt);
    driver.expectWarning("Data informada inválida.");
    w.pcConversao->setCurrentWidget(w.tsFiscal);
    // The earlier list is closed, not left on screen as if it belonged to the date now refused.
    EXPECT_FALSE(w.quLFiscal.isActive());
    duploClique(w);  // nothing listed: nothing asked
}

TEST_F(LivroJanelaTest, DeletingThePeriodOfOneBranch)
{
    TfmLFConversao& w = livro("");
    // A blank branch, after both questions.
    perguntar("Período");
    driver.expectQuestion("Efetuando a exclusão do período", "Sim");
    // Listing accepts a blank branch, deleting the period does not. The refusal comes after both
    // questions, so they have to be expected as well.
    driver.expectWarning("Filial inválida!");
    duploClique(w);
    EXPECT_EQ(driver.seen()[0].buttons, QStringList({"Período", "Registro", "Corrente", "Cancelar"}));
    EXPECT_EQ(driver.seen()[1].buttons, QStringList({"Sim", "Não"}));
    // The six lines of the setup are all still there.
    EXPECT_EQ(restantes().size(), 6);

    // "Não" to the second question, then "Cancelar": nothing.
    perguntar("Período");
    driver.expectQuestion("Efetuando a exclusão do período", "Não");
    duploClique(w);
    perguntar("Cancelar");
    duploClique(w);
    EXPECT_EQ(restantes().size(), 6);
    EXPECT_EQ(driver.pending(), 0u);

    // Exits go by their document date: one issued in March and moved in April goes, one
    // issued in February and moved in March stays.
    fx->linhaLivro({.movimento = "S", .data = QDate(2024, 3, 30), .numero = "000106",
                    .dataMovimento = QDate(2024, 4, 1), .serie = "1", .filial = "01"});
    fx->linhaLivro({.movimento = "S", .data = QDate(2024, 2, 28), .numero = "000107",
                    .dataMovimento = QDate(2024, 3, 1), .serie = "1", .filial = "01"});
    // The branch alone is changed, with no new search: the deletion reads the field when it runs,
    // not what the list was made from.
    w.edFilial->setText("01");
    perguntar("Período");
    driver.expectQuestion("Efetuando a exclusão do período", "Sim");
    driver.expectWarning(Sucesso);
    duploClique(w);
    // Branch 01's March lines of company 1 go; April's, February's exit, branch 02's and company 2's stay.
    EXPECT_EQ(restantes(), QStringList({"000104", "000107", "000201", "000301"}));
    // One audit entry for the whole period, however many lines went. It carries the typed dates.
    EXPECT_EQ(auditLines("ALFM2001"), QStringList({"Excluiu período dos livros fiscais|Periodo: 01/03/24 até 31/03/24"}));
    EXPECT_TRUE(listados(w).isEmpty());
}

TEST_F(LivroJanelaTest, DeletingTheCurrentLineAndTheListUpToALockedLine)
{
    TfmLFConversao& w = livro("01");
    ASSERT_EQ(listados(w), QStringList({"000101", "000102", "000103"}));
    // listados() left the dataset at its end. First and then next puts it on the second line,
    // 000102, which is the one that must go.
    w.quLFiscal.first();
    w.quLFiscal.next();
    perguntar("Registro");
    driver.expectWarning(Sucesso);
    duploClique(w);
    EXPECT_EQ(listados(w), QStringList({"000101", "000103"}));
    // Just the start is compared, since what follows describes the deleted record.
    EXPECT_TRUE(auditLines("ALFM2001").first().startsWith("Excluiu registro atual dos livros fiscais|Registro: "));

    // "Corrente" with the list's third line locked: the two before it go, then the lock alone speaks.
    fx->linhaLivro({.movimento = "E", .numero = "000105", .dataMovimento = QDate(2024, 3, 25), .serie = "1",
                    .filial = "01"});
    // Called directly, because the tab is already the current one and the new line would not show
    // without another search.
    w.PesquisarMovimentoFiscal();
    ASSERT_EQ(listados(w), QStringList({"000101", "000103", "000105"}));
    dm->GravarConfigEmpresa("BLOQUEIO_PERIODO", "T");
    // Only 25 March is locked, the day of 000105, so the two lines before it can still be deleted.
    bloquear({2024, 3, 25});
    perguntar("Corrente");
    // The lock names the line's own date here, while the conversion names the locked range. No
    // success message is expected after it.
    driver.expectWarning("Período bloqueado para alterações: 25/03/2024.");
    duploClique(w);
    // What went before the lock stays deleted: 000101 and 000103 are gone, 000105 and the lines
    // outside the list remain.
    EXPECT_EQ(restantes(), QStringList({"000104", "000105", "000201", "000301"}));
    EXPECT_EQ(listados(w), QStringList({"000105"}));
    // This entry gives the period, unlike the one for "Registro", and it is written although the
    // deletion stopped halfway.
    EXPECT_EQ(auditLines("ALFM2001").last(),
              "Excluiu registro atual dos livros fiscais|Periodo: 01/03/24 até 31/03/24");
    EXPECT_EQ(driver.pending(), 0u);
}

// A period that no longer reads, or a blank branch, stops "Período" before anything goes:
// its one message, nothing deleted, and the list as it was.
TEST_F(LivroJanelaTest, ThePeriodRefusedBeforeDeletingSaysSoOnce)
{
    struct Caso {
        const char* nome;
        const char* filial;
        // No value means a blank end date in the window.
        std::optional<QDate> fim;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"blank end date", "01", std::nullopt, "Data informada inválida."},
        {"blank branch", "", QDate(2024, 3, 31), "Filial inválida!"},
    };
    // Opened with a good branch and period, so there is a list to compare with once the fields are
    // spoiled.
    TfmLFConversao& w = livro("01");
    const QStringList antes = listados(w);
    ASSERT_EQ(antes.size(), 3);
    for (const Caso& c : casos) {
        w.edFilial->setText(c.filial);
        // The second case puts the end date right again, so the blank branch is its only fault.
        w.mdDataFinal->setDate(c.fim);
        const std::size_t vistos = driver.seen().size();
        perguntar("Período");
        driver.expectQuestion("Efetuando a exclusão do período", "Sim");
        driver.expectWarning(c.mensagem);
        duploClique(w);
        EXPECT_EQ(driver.pending(), 0u) << c.nome;
        // Two questions and one message make three dialogs. A fourth would mean that the same
        // refusal was told twice, for instance by a new search of the list.
        EXPECT_EQ(driver.seen().size(), vistos + 3) << c.nome;
        EXPECT_EQ(restantes().size(), 6) << c.nome;
        EXPECT_EQ(listados(w), antes) << c.nome;
    }
}

TEST_F(ConversaoJanelaTest, TheKeyboardReachesEveryControlAndSairCloses)
{
    TfmLFConversao& w = janela();
    w.bbPesquisar->click();
    const QStringList caminho = ctb::test::tabWalk(w);
    EXPECT_EQ(caminho, (QStringList{"mdDataInicial", "mdDataFinal", "edFilial", "edDocumento", "mdDataDocIni",
                                    "mdDataDocFim", "rgMovimento0", "ckDocNaoConvertidos", "qt_tabwidget_tabbar",
                                    "dbgdMovimento", "bbPesquisar", "bbConverter", "bbSair"}));
    EXPECT_EQ(ctb::test::notReached(w, caminho), QStringList{});

    w.pcConversao->setActivePage(w.tsOutros);
    // The walk is made once more because the controls of this tab can take the focus only while it
    // is the current one.
    const QStringList opcoes = ctb::test::tabWalk(w);
    EXPECT_EQ(ctb::test::notReached(w, opcoes), QStringList{});
    for (const char* nome : {"edFiltroSerie", "ckFreteContabil", "ckValidaOperacaoConta", "ckSomarDescontoValor",
                             "ckTratarSTForaEstado", "ckAgrupaCFOP", "ckRateioOutrasDesp", "ckCodigoUnicoFiscal",
                             "ckDataMvtoEmissao", "ckDataEmissaoMvto", "edExcetoOp", "btPesqLFConversao",
                             "edFiltroCFOP", "cbICMSOutros", "ckNaoValidaSPED", "CkNaoArredondaValorABNT"})
        EXPECT_TRUE(opcoes.contains(nome)) << nome << " not in " << opcoes.join(",").toStdString();
    w.pcConversao->setActivePage(w.tsMovimento);

    // Typing the period from the keyboard, then Enter presses "&Pesquisar".
    w.mdDataInicial->setDate(std::nullopt);
    w.mdDataInicial->setFocus();
    // Puts the cursor at the start of the mask without selecting, so the six digits fill it from
    // the first position and "010324" reads 01/03/24.
    w.mdDataInicial->home(false);
    QTest::keyClicks(w.mdDataInicial, "010324");
    EXPECT_EQ(w.Filtro().DataInicial, "01/03/24");
    // The total shown is again 4, which proves that the typed date was taken into the search.
    QTest::keyClick(w.mdDataInicial, Qt::Key_Return);
    EXPECT_EQ(w.stInfo->panelText(0), "Total de Documentos: 4");

    // Esc closes no window here; "&Sair" does, and the selection goes with it.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(fmLFConversao);
    EXPECT_TRUE(w.quMovimento.isActive());
    w.bbSair->setFocus();
    QTest::keyClick(w.bbSair, Qt::Key_Space);
    // Waits for the global to become null, since the window may go a little after the key press
    // returns.
    EXPECT_TRUE(ctb::test::waitFor([] { return !fmLFConversao; }));
}

}  // namespace
