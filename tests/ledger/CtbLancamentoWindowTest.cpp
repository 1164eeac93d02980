#include "TestDirs.h"
#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "EntryWindowFixture.h"
#include "GridTextFit.h"
#include "Preview.h"
#include "XlsxSheet.h"
#include "Query.h"
#include "TavoCpr70.h"
#include "PtBr.h"
#include "uCtbLancamento.h"
#include "uCtbLancamentoLote.h"
#include "uPesqCtbConta.h"

#include <QAction>
#include <QDir>
#include <QTemporaryDir>

#include <QApplication>
#include <QClipboard>
#include <QTest>

using namespace ctb;
using ctb::ledger::fmCtbLancamento;
using ctb::ui::Form;


TEST_F(EntryWindowTest, TheMainRoadByKeyboard)
{
    ShowJanelaCtb("fmCtbLancamento");
    ASSERT_TRUE(fmCtbLancamento);
    QApplication::setActiveWindow(fmCtbLancamento.get());
    const QStringList open = traceOf("[quCtbLancOpen]");
    ASSERT_EQ(open.size(), 3);
    EXPECT_EQ(open[0], "***INICIO");
    EXPECT_TRUE(open[1].contains("and lanc.pccodigo is null")) << open[1].toStdString();
    EXPECT_EQ(open[2], "***FIM");
    db::Query& q = data().quCtbLanc;
    EXPECT_TRUE(q.isEmpty());

    hooks.clear();
    grid().setFocus();
    key(Qt::Key_Down);  // a new row in the empty grid
    ASSERT_EQ(q.state(), db::DataSetState::Insert);
    EXPECT_EQ(q.fieldByName("LCDATALANCAMENTO").asDate(), QDate(2024, 3, 1));
    EXPECT_EQ(grid().selectedIndex(), 0);
    typeCell("5");
    EXPECT_EQ(q.fieldByName("PCDESCRICAO").asString(), "Caixa Geral");
    EXPECT_EQ(grid().selectedIndex(), 2);  // the description is read-only
    typeCell("6");
    EXPECT_EQ(grid().selectedIndex(), 5);  // date filled: on to the debit
    typeCell("100");
    EXPECT_EQ(q.fieldByName("LCVALORDEBITO").asCurrency(), Currency(100));
    EXPECT_GT(grid().selectedIndex(), 6);  // the credit is skipped with a debit
    // On to the end of the row, the history typed on the way: Enter in the last
    // column saves the row and appends a new one.
    for (int i = 0; i < 10 && grid().selectedIndex() != 13; ++i) {
        if (grid().selectedIndex() == 12)
            typeCell("Deposito");
        else
            key(Qt::Key_Return);
    }
    ASSERT_EQ(grid().selectedIndex(), 13);
    key(Qt::Key_Return);
    EXPECT_EQ(q.state(), db::DataSetState::Insert);
    EXPECT_EQ(q.recordCount(), 2);  // the saved row, re-read, and the new one
    const qint64 seq = q.rowValue(0, q.fieldByName("LCSEQUENCIA")).asInt();
    EXPECT_EQ(q.rowText(0, q.fieldByName("LCCONTRAPARTIDADESCRICAO")), "Banco do Brasil S.A. - C/C 12.345-6");
    db::Connection other(params);
    other.open();
    EXPECT_EQ(other.scalar("select count(*) from ACBM19LC where LCSEQUENCIA in (:a, :b)", {{"a", seq}, {"b", seq + 1}}).asInt(), 2);
    EXPECT_EQ(other.scalar("select LCHISTORICO from ACBM19LC where LCSEQUENCIA = :a", {{"a", seq}}).asString(), "Deposito");
    EXPECT_EQ(other.scalar("select LGACAO from AUGC04LG").asString(), QString("Lançamento Incluído:%1").arg(seq));
    EXPECT_EQ(hooks, (QStringList{"quCtbLanc:ONNEWRECORD", "quCtbLanc:BEFOREPOST", "quCtbLanc:AFTERPOST",
                                  "quCtbLanc:ONNEWRECORD"}));

    // Closing right after the save drops the blank row the grid appended, and closes.
    fmCtbLancamento->Close();
    EXPECT_FALSE(fmCtbLancamento);
    EXPECT_EQ(other.scalar("select count(*) from ACBM19LC").asInt(), 36);

    // F11 starts a row with the last account pair.
    ShowJanelaCtb("fmCtbLancamento");
    QApplication::setActiveWindow(fmCtbLancamento.get());
    CarregaCtbLancamento(int(seq));
    grid().setFocus();
    key(Qt::Key_F11);
    EXPECT_EQ(q.state(), db::DataSetState::Insert);
    EXPECT_EQ(q.fieldByName("PCCODIGO").asInteger(), 5);
    EXPECT_EQ(q.fieldByName("LCCONTRAPARTIDA").asInteger(), 6);
    q.cancel();

    // One window for two calls; a new one after it closes.
    Form* first = fmCtbLancamento.get();
    ShowJanelaCtb("fmCtbLancamento");
    EXPECT_EQ(fmCtbLancamento.get(), first);
    first->Close();
    EXPECT_FALSE(fmCtbLancamento);
    EXPECT_FALSE(q.isActive());
    ShowJanelaCtb("fmCtbLancamento");
    EXPECT_TRUE(fmCtbLancamento);
    CarregaCtbLancamento(int(seq));
    EXPECT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName("LCSEQUENCIA").asInteger(), seq);
}

TEST_F(EntryWindowTest, KeysAndSwitches)
{
    ShowJanelaCtb("fmCtbLancamento");
    db::Query& q = data().quCtbLanc;
    driver.expectWarning("Selecione um lançamento válido!");
    key(Qt::Key_F1);
    // A blank row the grid added is dropped by the save, and still there is no entry.
    QApplication::setActiveWindow(fmCtbLancamento.get());
    grid().setFocus();
    key(Qt::Key_Down);
    ASSERT_EQ(q.state(), db::DataSetState::Insert);
    driver.expectWarning("Selecione um lançamento válido!");
    key(Qt::Key_F5);
    EXPECT_EQ(q.state(), db::DataSetState::Browse);
    EXPECT_TRUE(q.isEmpty());

    key(Qt::Key_F12);
    EXPECT_EQ(fmCtbLancamento->sbTeclas2->panelText(3), "F12 - Ativar Lote e Documento");
    key(Qt::Key_F12, Qt::ShiftModifier);
    EXPECT_EQ(fmCtbLancamento->sbTeclas2->panelText(3), "F12 - Desativar Lote e Documento");
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_TRUE(fmCtbLancamento->bParaNaData);

    fmCtbLancamento->CarregaLancamento(3);
    key(Qt::Key_R, Qt::ControlModifier);
    EXPECT_EQ(data().ContaRepetida, int(q.fieldByName("PCCODIGO").asInteger()));
    EXPECT_EQ(data().ContraPartidaRepetida, int(q.fieldByName("LCCONTRAPARTIDA").asInteger()));

    // With the date stop on, leaving the contra account goes to the next column.
    data().ContaRepetida = 0;
    data().ContraPartidaRepetida = 0;
    grid().setFocus();
    q.append();
    grid().setSelectedIndex(2);
    typeCell("6");
    EXPECT_EQ(grid().selectedIndex(), 4);
    q.cancel();
}

TEST_F(EntryWindowTest, TheGridShowsItsTitlesDatesAndCodesWhole)
{
    ShowJanelaCtb("fmCtbLancamento");
    ASSERT_TRUE(fmCtbLancamento);
    ASSERT_EQ(grid().column(0).title(), "Conta (Cr/Db)");
    for (int i = 0; i < grid().columnCount(); ++i) {
        if (grid().isColumnHidden(i))
            continue;
        EXPECT_TRUE(test::titleFits(grid(), i));
    }
    ASSERT_EQ(grid().column(4).fieldName(), "LCDATALANCAMENTO");
    EXPECT_TRUE(test::cellFits(grid(), 4, "15/03/24"));
    // Codes padded by their format show every digit.
    ASSERT_EQ(grid().column(8).fieldName(), "CCCODIGO");
    EXPECT_TRUE(test::cellFits(grid(), 8, "00000001"));
    EXPECT_TRUE(test::cellFits(grid(), 0, "0000006"));
}

TEST_F(EntryWindowTest, CurrencyValuesOverTheDischargeAccounts)
{
    dm->Database1.execute("insert into AGPC7601 (MOEDA, DESCRICAO) values ('01', 'Dólar')");
    dm->Database1.execute("insert into ACBC15DC values ('D', 5, 1, 6, '01')");
    ShowJanelaCtb("fmCtbLancamento");
    db::Query& q = data().quCtbLanc;
    fmCtbLancamento->CarregaLancamento(1);  // account 6 with contra 30
    driver.expectWarning("Lançamento possui contra partida");
    key(Qt::Key_F3);

    q.edit();
    q.fieldByName("LCCONTRAPARTIDA").setValue(0);
    q.fieldByName("PCCODIGO").setValue(5);
    q.post();
    driver.expectInput("Informar o valor para moeda Dólar na conta Banco do Brasil S.A. - C/C 12.345-6:", "5,4321");
    key(Qt::Key_F3);
    EXPECT_EQ(scalar("select VCVALORDEBITO from ACBM19VC where LCSEQUENCIA = 1 and DCCODIGO = 6").asString(), "5.4321");
    EXPECT_FALSE(data().quCtbCtaDesc.isActive());
    EXPECT_FALSE(data().quCtbLancVar.isActive());

    // A value its rules refuse: the message, the stored value kept, and the
    // window goes on with both lists closed.
    ug::ObservarVerificarEvento([](db::DataSet& d, const QString& e) {
        if (d.name() == "quCtbLancVar" && e == "BEFOREPOST")
            throw db::DataSetError("Cotação recusada.");
    });
    driver.expectInput("Informar o valor para moeda Dólar", "6,5").expectError("Cotação recusada.");
    key(Qt::Key_F3);
    driver.verify();
    EXPECT_EQ(scalar("select VCVALORDEBITO from ACBM19VC where LCSEQUENCIA = 1 and DCCODIGO = 6").asString(), "5.4321");
    EXPECT_FALSE(data().quCtbCtaDesc.isActive());
    EXPECT_FALSE(data().quCtbLancVar.isActive());
}

// The chart window types discharge accounts in the same list: F3 saves one first,
// and one its rules refuse stays typed while the entry window goes on.
TEST_F(EntryWindowTest, F3SavesADischargeAccountTypedInTheChartFirst)
{
    dm->Database1.execute("insert into AGPC7601 (MOEDA, DESCRICAO) values ('01', 'Dólar')");
    ShowJanelaCtb("fmCtbLancamento");
    db::Query& q = data().quCtbLanc;
    fmCtbLancamento->CarregaLancamento(1);
    q.edit();
    q.fieldByName("LCCONTRAPARTIDA").setValue(0);
    q.fieldByName("PCCODIGO").setValue(5);
    q.post();

    data().CarregaCtbConta(5, 1);
    db::Query& desc = data().quCtbCtaDesc;
    data().CarregaContasDescarga(5);
    desc.append();
    desc.fieldByName("DCCODIGO").setValue(6);
    desc.fieldByName("MOMOEDA").setValue("01");
    ug::ObservarVerificarEvento([](db::DataSet& d, const QString& e) {
        if (d.name() == "quCtbCtaDesc" && e == "BEFOREPOST")
            throw db::DataSetError("Conta recusada.");
    });
    driver.expectError("Conta recusada.");
    key(Qt::Key_F3);
    driver.verify();
    EXPECT_EQ(desc.state(), db::DataSetState::Insert);
    EXPECT_EQ(desc.fieldByName("DCCODIGO").asInteger(), 6);
    EXPECT_EQ(scalar("select count(*) from ACBC15DC where PCCODIGO = 5").asInt(), 0);

    ug::ObservarVerificarEvento(nullptr);
    driver.expectInput("Informar o valor para moeda Dólar", "1");
    key(Qt::Key_F3);
    driver.verify();
    EXPECT_EQ(scalar("select count(*) from ACBC15DC where PCCODIGO = 5 and DCCODIGO = 6").asInt(), 1);
    EXPECT_FALSE(desc.isActive());
}

TEST_F(EntryWindowTest, F4LoadsAPeriodWithLotZeroMeaningEveryLot)
{
    ShowJanelaCtb("fmCtbLancamento");
    auto answerDate = [](const char* date) {
        return [date](Form& f) {
            auto* edit = f.findChild<ui::DateEdit*>("deData");
            edit->setDate(*ptbr::parseDate(date));
            f.findChild<ui::Button*>("btOK")->click();
        };
    };
    auto answerLot = [](const char* lot) {
        return [lot](Form& f) {
            f.findChild<ui::CurrencyEdit*>("ceValor")->setValue(*Currency::parse(lot));
            f.findChild<ui::Button*>("btOK")->click();
        };
    };
    driver.expectForm("fmSelecionaData", answerDate("01/03/2024"))
        .expectForm("fmSelecionaData", answerDate("31/03/2024"))
        .expectForm("fmSelecionaValorNumerico", answerLot("0"));
    key(Qt::Key_F4);
    db::Query& q = data().quCtbLanc;
    EXPECT_EQ(q.recordCount(), 34);

    driver.expectForm("fmSelecionaData", answerDate("01/03/2024"))
        .expectForm("fmSelecionaData", answerDate("31/03/2024"))
        .expectForm("fmSelecionaValorNumerico", answerLot("1"));
    key(Qt::Key_F4);
    EXPECT_EQ(q.recordCount(), 2);

    driver.expectForm("fmSelecionaData", answerDate("01/03/2024"))
        .expectForm("fmSelecionaData", answerDate("31/03/2024"))
        .expectForm("fmSelecionaValorNumerico", answerLot("0"));
    key(Qt::Key_F4);
    fmCtbLancamento->resize(1280, 560);
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(fmCtbLancamento->grab().save(QString(CTB_SCREENSHOT_DIR) + "/entry_window.png"));
}

TEST_F(EntryWindowTest, F9F8AndF6ReachTheSearchesAndTheLotWindow)
{
    ShowJanelaCtb("fmCtbLancamento");
    db::Query& q = data().quCtbLanc;
    fmCtbLancamento->CarregaLancamento(5);
    driver.expectForm("fmPesquisaCtbConta", [](Form& form) {
        auto& f = static_cast<ledger::TfmPesquisaCtbConta&>(form);
        f.Pesquisar("16", "", "", "", "");
        f.dbgdPlanoContas->OnDblClick();
    }, ui::ModalResult::None);
    key(Qt::Key_F9);
    EXPECT_EQ(q.state(), db::DataSetState::Edit);
    EXPECT_EQ(q.fieldByName("PCCODIGO").asInteger(), 16);
    q.cancel();

    driver.expectForm("fmPesquisaCtbLancamento", {}, ui::ModalResult::Cancel);
    key(Qt::Key_F8);
    EXPECT_EQ(q.fieldByName("LCSEQUENCIA").asInteger(), 5);

    driver.expectForm("fmCtbLancamentoLote", {}, ui::ModalResult::Cancel);
    key(Qt::Key_F6);
    EXPECT_TRUE(ledger::fmCtbLancamentoLote);  // the dispatcher's window, hidden again
}

TEST_F(EntryWindowTest, TypingAidsFollowTheSettings)
{
    ShowJanelaCtb("fmCtbLancamento");
    db::Query& q = data().quCtbLanc;
    QApplication::setActiveWindow(fmCtbLancamento.get());
    grid().setFocus();
    // An account of nature "C": leaving the date goes to the credit.
    q.append();
    q.fieldByName("PCCODIGO").setValue(21);
    grid().setSelectedIndex(4);
    key(Qt::Key_Return);
    EXPECT_EQ(grid().selectedIndex(), 6);
    // With lot and document off, their columns are passed by.
    key(Qt::Key_F12);
    grid().setSelectedIndex(6);
    typeCell("50");
    EXPECT_EQ(grid().selectedIndex(), 8);
    q.cancel();

    // No skip: no column move is redirected and nothing is sent.
    dm->GravarConfigEmpresa("SEM_SALTO", "S");
    q.append();
    q.fieldByName("PCCODIGO").setValue(21);
    grid().setSelectedIndex(4);
    key(Qt::Key_Return);
    EXPECT_EQ(grid().selectedIndex(), 5);
    q.cancel();

    // Entering the history selects its first ";"; the Clear key puts the caret before it.
    fmCtbLancamento->CarregaLancamento(5);
    q.edit();
    q.fieldByName("LCHISTORICO").setValue("Venda conf. NF ; cliente");
    grid().setSelectedIndex(12);
    EXPECT_EQ(grid().editorSelectedText(), ";");
    key(Qt::Key_Clear);
    EXPECT_EQ(grid().editorCursorPosition(), 15);
    q.cancel();
}

TEST_F(EntryWindowTest, ClosingSavesAPendingRowAndStaysOpenWhenItIsRefused)
{
    ShowJanelaCtb("fmCtbLancamento");
    db::Query& q = data().quCtbLanc;
    fmCtbLancamento->CarregaLancamento(5);
    q.edit();
    q.fieldByName("LCVALORDEBITO").setValue(0);
    q.fieldByName("LCVALORCREDITO").setValue(0);
    driver.expectWarning("Valor de débito e/ou crédito inválidos.");
    fmCtbLancamento->Close();
    EXPECT_TRUE(fmCtbLancamento);
    EXPECT_EQ(q.state(), db::DataSetState::Edit);

    q.fieldByName("LCHISTORICO").setValue("Corrigido");
    q.fieldByName("LCVALORDEBITO").setValue(12);
    driver.expectQuestion("Deseja atualizar", "Não");
    fmCtbLancamento->Close();
    EXPECT_FALSE(fmCtbLancamento);
    EXPECT_EQ(scalar("select LCHISTORICO from ACBM19LC where LCSEQUENCIA = 5").asString(), "Corrigido");
}

TEST_F(EntryWindowTest, F5OpensTheHistoryMemoWindow)
{
    ShowJanelaCtb("fmCtbLancamento");
    db::Query& q = data().quCtbLanc;
    driver.expectWarning("Selecione um lançamento válido!");
    key(Qt::Key_F5);
    fmCtbLancamento->CarregaLancamento(5);
    driver
        .expectForm("fmCtbLancamentoHist",
                    [&](Form& f) {
                        EXPECT_EQ(f.caption(), "Histórico do Lançamento");
                        ledger::fmCtbLancamentoHist->bbPesqhist->click();  // the lookup, cancelled; saved
                        EXPECT_EQ(q.state(), db::DataSetState::Browse);
                        q.edit();
                        q.fieldByName("LCHISTORICO").setValue("Histórico longo");
                    },
                    ui::ModalResult::Ok)
        .expectForm("fmPesquisaGeral", {}, ui::ModalResult::Cancel)  // untouched: nothing saved, nothing asked
        .expectQuestion("Deseja atualizar", "Não");
    key(Qt::Key_F5);
    EXPECT_FALSE(ledger::fmCtbLancamentoHist);
    EXPECT_EQ(scalar("select LCHISTORICO from ACBM19LC where LCSEQUENCIA = 5").asString(), "Histórico longo");
}

// The history memo is a field like any other: Tab and Shift+Tab move on, Enter
// makes no line break in a history of one line, and what is pasted is stored
// without its control characters, as another attachment reads it.
TEST_F(EntryWindowTest, TheHistoryMemoTakesTabEnterAndAPasteAsAField)
{
    ShowJanelaCtb("fmCtbLancamento");
    db::Query& q = data().quCtbLanc;
    fmCtbLancamento->CarregaLancamento(5);
    driver
        .expectForm("fmCtbLancamentoHist",
                    [&](Form& f) {
                        QApplication::setActiveWindow(&f);
                        auto* memo = ledger::fmCtbLancamentoHist->dbmeHistorico;
                        memo->setFocus();
                        memo->selectAll();
                        QTest::keyClicks(memo, "Pago");
                        QTest::keyClick(memo, Qt::Key_Return);
                        QApplication::clipboard()->setText(QStringLiteral("\tem\r\ndinheiro\t"));
                        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
                        QTest::keyClick(memo, Qt::Key_Tab);
                        EXPECT_EQ(f.focusWidget(), ledger::fmCtbLancamentoHist->bbPesqhist);
                        QTest::keyClick(f.focusWidget(), Qt::Key_Backtab);
                        EXPECT_EQ(f.focusWidget(), memo);
                        EXPECT_EQ(q.fieldByName("LCHISTORICO").asString(), "Pago em dinheiro");
                        f.Close();
                    },
                    ui::ModalResult::None)
        .expectQuestion("Deseja atualizar", "Não");
    key(Qt::Key_F5);
    EXPECT_FALSE(ledger::fmCtbLancamentoHist);
    db::Connection outra(params);
    outra.open();
    EXPECT_EQ(outra.scalar("select LCHISTORICO from ACBM19LC where LCSEQUENCIA = 5").asString(), "Pago em dinheiro");
}

TEST_F(EntryWindowTest, TheHistoryMemoWindowNeverTrapsTheUser)
{
    ShowJanelaCtb("fmCtbLancamento");
    QApplication::setActiveWindow(fmCtbLancamento.get());
    db::Query& q = data().quCtbLanc;
    fmCtbLancamento->CarregaLancamento(5);  // posted on 06/03/2024
    dm->dDataProcessamento = QDate(2024, 3, 10);
    const QString stored = q.fieldByName("LCHISTORICO").asString();
    auto typeInMemo = [](Form&) {
        auto* memo = ledger::fmCtbLancamentoHist->dbmeHistorico;
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(memo, " extra");
    };

    // Entering the history column puts the row in edit; with nothing typed, F1
    // saves nothing and asks nothing about the mirror.
    grid().setFocus();
    grid().setSelectedIndex(12);
    EXPECT_EQ(q.state(), db::DataSetState::Edit);
    driver.expectForm("fmLFLancamentoDCTF", {}, ui::ModalResult::Cancel);
    key(Qt::Key_F1);
    EXPECT_EQ(q.state(), db::DataSetState::Browse);

    // A refused save shows its message and the window still closes; the row
    // waits in edit in the grid with what was typed.
    QApplication::setActiveWindow(fmCtbLancamento.get());
    grid().setFocus();
    driver
        .expectForm("fmCtbLancamentoHist",
                    [&](Form& f) {
                        typeInMemo(f);
                        f.Close();
                    })
        .expectWarning("Você não pode fazer lançamento com data anterior a data de processamento.");
    key(Qt::Key_F5);
    EXPECT_FALSE(ledger::fmCtbLancamentoHist);
    EXPECT_EQ(q.state(), db::DataSetState::Edit);
    EXPECT_EQ(q.fieldByName("LCHISTORICO").asString(), stored + " extra");
    q.cancel();

    // Esc drops what was typed and closes without saving.
    driver.expectForm("fmCtbLancamentoHist", [&](Form& f) {
        typeInMemo(f);
        QTest::keyClick(ledger::fmCtbLancamentoHist->dbmeHistorico, Qt::Key_Escape);
        EXPECT_FALSE(f.isVisible());
    });
    key(Qt::Key_F5);
    EXPECT_FALSE(ledger::fmCtbLancamentoHist);
    EXPECT_EQ(q.state(), db::DataSetState::Browse);
    EXPECT_EQ(q.fieldByName("LCHISTORICO").asString(), stored);
    EXPECT_EQ(audits("ACBM19LC"), 0);
}

TEST_F(EntryWindowTest, CtrlDeleteAsksFirstAndTheMirrorQuestionFollows)
{
    ShowJanelaCtb("fmCtbLancamento");
    QApplication::setActiveWindow(fmCtbLancamento.get());
    db::Query& q = data().quCtbLanc;
    fmCtbLancamento->AbrirPeriodo(QDate(2024, 3, 1), QDate(2024, 3, 31), 3);  // entry 5 and its mirror 6 among them
    const int shown = q.recordCount();
    ASSERT_TRUE(q.locate("LCSEQUENCIA", {5}));
    grid().setFocus();
    driver.expectQuestion("Deseja excluir o registro corrente ?", "Não");
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(entryCount(), 34);

    driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim")
        .expectQuestion("Deseja excluir contra partida?", "Sim");
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(entryCount(), 32);
    EXPECT_EQ(audits("ACBM19LC"), 1);
    EXPECT_EQ(q.recordCount(), shown - 2);  // the mirror is hidden from the grid too
    EXPECT_FALSE(q.locate("LCSEQUENCIA", {6}));
}

TEST_F(EntryWindowTest, ARowAnotherUserDeletedCannotBeSavedOrDeleted)
{
    ShowJanelaCtb("fmCtbLancamento");
    QApplication::setActiveWindow(fmCtbLancamento.get());
    db::Query& q = data().quCtbLanc;
    fmCtbLancamento->AbrirPeriodo(QDate(2024, 3, 1), QDate(2024, 3, 31), 0);
    ASSERT_TRUE(q.locate("LCSEQUENCIA", {5}));
    db::Connection other(params);
    other.open();
    other.execute("delete from ACBM19LC where LCSEQUENCIA = 5");
    other.shared().commit();
    const QString gone = "O registro foi alterado ou excluído por outro usuário. Atualize a consulta e tente novamente.";

    q.edit();
    q.fieldByName("LCHISTORICO").setValue("minha versão");
    driver.expectQuestion("Deseja atualizar o lançamento de contra partida?", "Sim").expectError(gone);
    fmCtbLancamento->Close();  // the save fails: the window stays, the row read again is gone from it
    EXPECT_TRUE(fmCtbLancamento);
    EXPECT_EQ(q.state(), db::DataSetState::Browse);
    EXPECT_FALSE(q.locate("LCSEQUENCIA", {5}));
    // The save left no trace: the mirror keeps its history.
    EXPECT_EQ(scalar("select LCHISTORICO from ACBM19LC where LCSEQUENCIA = 6").asString(),
              "Venda de mercadorias conf. NF 101 - Mercado Bom Preço");

    // The delete of a row another user deleted is refused the same way.
    ASSERT_TRUE(q.locate("LCSEQUENCIA", {6}));
    other.execute("delete from ACBM19LC where LCSEQUENCIA = 6");
    other.shared().commit();
    grid().setFocus();
    driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim").expectError(gone);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_FALSE(q.locate("LCSEQUENCIA", {6}));
    EXPECT_EQ(audits("ACBM19LC"), 0);
}

TEST_F(EntryWindowTest, TheGridPopupExportsASpreadsheetAndPrintsTheGrid)
{
    ShowJanelaCtb("fmCtbLancamento");
    db::Query& q = data().quCtbLanc;
    fmCtbLancamento->AbrirPeriodo(QDate(2024, 3, 1), QDate(2024, 3, 31), 0);
    q.setRecNo(3);
    auto trigger = [&](const char* item) { grid().findChild<QAction*>(item)->trigger(); };
    QTemporaryDir dir;

    // Cancelled: no file and no message.
    driver.expectSaveFile(std::nullopt);
    trigger("miExportarPlanilha");
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());

    // A name typed without extension becomes a .xlsx with every entry.
    driver.expectSaveFile(dir.filePath("marco"));
    trigger("miExportarPlanilha");
    EXPECT_TRUE(dm->sdGeral.Filter.isEmpty());  // the shared dialog's filter is cleared
    const test::XlsxSheet sheet = test::XlsxSheet::read(dir.filePath("marco.xlsx"));
    EXPECT_EQ(sheet.rows.size(), std::size_t(1 + 34));
    EXPECT_EQ(sheet.text(0, 0), "Conta (Cr/Db)");
    EXPECT_EQ(sheet.text(1, 0), "0000006");  // the code as the grid shows it
    EXPECT_EQ(q.recNo(), 3);

    // "Imprimir Grade": the grid's columns as a list, landscape for this wide grid.
    driver.expectForm("fmVisualizadorRelatorio", [](Form& f) {
        const report::Document& doc = static_cast<report::PreviewWindow&>(f).document();
        EXPECT_EQ(doc.pages[0].textsOf("lbColuna1").value(0), "Conta (Cr/Db)");
        EXPECT_EQ(doc.setup.orientation, report::Orientation::Landscape);
    });
    trigger("miImprimirGrade");
    EXPECT_EQ(q.recNo(), 3);
}
