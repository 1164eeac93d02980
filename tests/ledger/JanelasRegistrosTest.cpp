// The register windows: standard histories, book terms and the DLPA.
#include "Controls.h"
#include "DbControls.h"
#include "FrameFixture.h"
#include "ListReport.h"
#include "DbGrid.h"
#include "Preview.h"
#include "uCtbDLPADemonstracao.h"
#include "uCtbDLPAFatContab.h"
#include "uCtbHistorico.h"
#include "uCtbImpTermo.h"
#include "uRegistroJanelas.h"
#include "uPesqCtbConta.h"

#include <QApplication>
#include <QTest>
#include <optional>

using namespace ctb;
using namespace ctb::ledger;
using ctb::ui::Form;

// Fixture for the history, term and DLPA windows. Its helpers open a window and return it, give
// short names to the data module's datasets, and seed tables by SQL. Windows are reached through
// global pointers that become null on closing, so a reference returned by a helper is valid only
// until that window closes.
class JanelasRegistrosTest : public FrameTest {
protected:
    // A test that stops halfway can leave a record in insert or edit. Pending changes are
    // cancelled before the window closes, because leaving the term window saves them and a refused
    // save keeps it open. The base teardown comes last, when the windows have been told to close.
    void TearDown() override
    {
        if (fmCtbHistorico) {
            // isActive is asked first, so a dataset that is not open is left alone.
            if (data().quCtbHistorico.isActive() && data().quCtbHistorico.state() != db::DataSetState::Browse)
                data().quCtbHistorico.cancel();
            fmCtbHistorico->Close();
        }
        // The items come before the statements they belong to, so the detail is dropped before its
        // master.
        for (db::Query* q : {&data().quCtbDLPAFatContab, &data().quCtbDLPADemoIte, &data().quCtbDLPADemonstracoes})
            if (q->isActive() && q->state() != db::DataSetState::Browse)
                q->cancel();
        if (fmCtbDLPAFatContab)
            fmCtbDLPAFatContab->Close();
        if (fmCtbDLPADemonstracao)
            fmCtbDLPADemonstracao->Close();
        if (fmCtbTermo) {
            if (data().quCtbTermo.isActive() && data().quCtbTermo.state() != db::DataSetState::Browse)
                data().quCtbTermo.cancel();
            fmCtbTermo->Close();
        }
        FrameTest::TearDown();
    }

    TfmCtbHistorico& historicos()
    {
        // The window is opened by its name, and Aberta turns the global pointer into the reference
        // that the tests use.
        ShowJanelaCtb("fmCtbHistorico");
        return ctb::test::Aberta(fmCtbHistorico);
    }
    db::Query& quHistorico() { return data().quCtbHistorico; }

    TfmCtbTermo& termos()
    {
        ShowJanelaCtb("fmCtbTermo");
        return ctb::test::Aberta(fmCtbTermo);
    }
    db::Query& quTermo() { return data().quCtbTermo; }

    // Three facts and two statements, one of them of company 2.
    void dlpa()
    {
        ::CriarDataCtb();
        // The facts take sequences 1 to 3, and their generator is set to 3 below, so later codes
        // do not collide with them.
        for (auto [seq, codigo, descricao] : {std::tuple{1, "F1", "Lucro do exercício"},
                                              std::tuple{2, "F2", "Dividendos propostos"},
                                              std::tuple{3, "F3", "Reserva legal"}})
            dm->Database1.execute("insert into ACBC01DLPA (DLPASEQUENCIA, DLPACODHISTFATO, DLPADESCFATO) "
                                  "values (:s, :c, :d)",
                                  {{"s", seq}, {"c", codigo}, {"d", descricao}});
        // Statement 1 belongs to company 1 and statement 2 to company 2, both on account 5. Tests
        // rely on statement 1 being the first one shown.
        dm->Database1.execute("insert into ACBM01DLPA (DLSEQUENCIA, PCCODIGO, DLPERIODO, PACODIGO, DLINDCTAINI) "
                              "values (1, 5, '2024-12-31', 1, 'C')");
        dm->Database1.execute("insert into ACBM01DLPA (DLSEQUENCIA, PCCODIGO, DLPERIODO, PACODIGO, DLINDCTAINI) "
                              "values (2, 5, '2023-12-31', 2, 'D')");
        dm->Database1.execute("alter sequence GENDLSEQUENCIA restart with 2");
        dm->Database1.execute("alter sequence GENDLPASEQUENCIA restart with 3");
    }
    TfmCtbDLPAFatContab& fatos()
    {
        InstanciaCtbDLPAFatContab()->Show();
        return *fmCtbDLPAFatContab;
    }
    TfmCtbDLPADemonstracao& demonstracoes()
    {
        ui::Form* f = InstanciaCtbDLPADemonstracao();
        f->Show();
        // Called directly, so the activation handler has run before the caller gets the window,
        // without waiting for the platform to activate it.
        f->OnActivate();
        return *fmCtbDLPADemonstracao;
    }
    db::Query& quFatos() { return data().quCtbDLPAFatContab; }
    db::Query& quDemonstracoes() { return data().quCtbDLPADemonstracoes; }
    db::Query& quItens() { return data().quCtbDLPADemoIte; }
    // The general lookup answered with the row the typed text finds.
    void escolher(const char* filtro)
    {
        // This only registers the answer, so it must be called before the click that opens the
        // lookup. The lambda keeps the pointer and not the text, which must still exist when the
        // lookup appears; the callers pass literals.
        driver.expectForm("fmPesquisaGeral", [filtro](Form& s) {
            auto* ed = s.findChild<ui::Edit*>("edFiltro");
            ed->setText(filtro);
            ed->OnChange();
        });
    }
    // A stored term, as another program may have left it.
    void termo(int codigo, const char* livro, const char* nome)
    {
        // The book number goes in as text, which lets a test store "12a". The name is kept in
        // CICODIGOCORRECAO, the field that the term tests read and change.
        dm->Database1.execute("insert into AUGC39CI (CICODIGO, CLCODIGO, CIFILIAL, CITIPO, CIDOCUMENTO, CIDATA, "
                              "CICODIGOCORRECAO) values (:c, :l, '0', 'T', '1', '2024-03-31', :n)",
                              {{"c", codigo}, {"l", livro}, {"n", nome}});
    }
};

TEST_F(JanelasRegistrosTest, TheHistoryCodeIsTypedOnlyOnANewHistory)
{
    TfmCtbHistorico& f = historicos();
    EXPECT_EQ(f.caption(), "Pcb05 - Históricos Contábeis");
    EXPECT_EQ(f.formStyle(), ui::FormStyle::StayOnTop);
    EXPECT_TRUE(quHistorico().isActive());
    // The window opens its dataset without loading any history, so a test has to load one by code
    // or by search.
    EXPECT_TRUE(quHistorico().isEmpty());

    // A stored history has its code field locked. Starting a new one unlocks it and sets type "A",
    // and cancelling locks it again.
    data().CarregaCtbHistorico(2);
    EXPECT_EQ(quHistorico().fieldByName("HCCODIGO").asInteger(), 2);
    EXPECT_FALSE(f.dbedCodigo->isEnabled());
    f.bbNovo->click();
    EXPECT_EQ(quHistorico().state(), db::DataSetState::Insert);
    EXPECT_EQ(quHistorico().fieldByName("HCTIPO").asString(), "A");
    EXPECT_TRUE(f.dbedCodigo->isEnabled());
    f.bbCancelar->click();
    EXPECT_FALSE(f.dbedCodigo->isEnabled());
}

TEST_F(JanelasRegistrosTest, TheNextFreeHistoryCodeIsTheHighestPlusOne)
{
    struct Caso {
        const char* nome;
        std::vector<int> codigos;
        int proposto;
    };
    // Gaps are not reused: with 1, 2, 3, 5, 6 and 7 stored the proposal is 8, not 4. The empty
    // table must stay the last case, because the check after the loop needs it to get code 1.
    const Caso casos[] = {
        {"one to seven, four deleted", {1, 2, 3, 5, 6, 7}, 8},
        {"empty table", {}, 1},
    };
    TfmCtbHistorico& f = historicos();
    for (const Caso& c : casos) {
        dm->Database1.execute("delete from ACBC16HC");
        for (int codigo : c.codigos)
            dm->Database1.execute("insert into ACBC16HC (HCCODIGO, HCDESCRICAO, HCTIPO) values (:c, 'H', 'A')",
                                  {{"c", codigo}});
        f.sbProxReg->click();
        EXPECT_EQ(quHistorico().state(), db::DataSetState::Insert) << c.nome;
        EXPECT_EQ(quHistorico().fieldByName("HCCODIGO").asInteger(), c.proposto) << c.nome;
        // Leaves insert state, so the next round's button starts a record of its own.
        quHistorico().cancel();
    }

    // A code another user took meanwhile is refused by the key check, not the database.
    f.sbProxReg->click();
    // The form already holds code 1 when this row takes it behind its back, as a second user would
    // between the proposal and the save.
    dm->Database1.execute("insert into ACBC16HC (HCCODIGO, HCDESCRICAO, HCTIPO) values (1, 'Outro', 'A')");
    quHistorico().fieldByName("HCDESCRICAO").setValue("Meu");
    driver.expectWarning("Já existe um registro com o código 1.");
    f.bbSalvar->click();
    // The refused record stays in insert, so what was typed is not lost.
    EXPECT_EQ(quHistorico().state(), db::DataSetState::Insert);
}

TEST_F(JanelasRegistrosTest, AHistoryStoresTheTypeLetterAndTheChosenAccount)
{
    TfmCtbHistorico& f = historicos();
    data().CarregaCtbHistorico(3);
    f.dbcbTipo->setCurrentIndex(f.dbcbTipo->findText("Crédito"));
    // In Qt, setCurrentIndex does not emit activated, which is reserved for a choice by the user.
    // It is raised by hand so that the choice reaches the field.
    f.dbcbTipo->activated(f.dbcbTipo->currentIndex());
    // The account has its own search window. The double-click on the grid makes the choice, so the
    // driver is given None and not a result to close with.
    driver.expectForm("fmPesquisaCtbConta", [](Form& form) {
        auto& s = static_cast<TfmPesquisaCtbConta&>(form);
        s.Pesquisar("16", "", "", "", "");
        s.dbgdPlanoContas->OnDblClick();
    }, ui::ModalResult::None);
    f.bbPesqHist->click();
    EXPECT_EQ(quHistorico().state(), db::DataSetState::Edit);
    EXPECT_EQ(quHistorico().fieldByName("PCCODIGO").asInteger(), 16);
    f.bbSalvar->click();
    // "Crédito" is stored as its letter C, followed by the chosen account 16.
    EXPECT_EQ(scalar("select HCTIPO || '|' || PCCODIGO from ACBC16HC where HCCODIGO = 3").asString(), "C|16");
}

TEST_F(JanelasRegistrosTest, TheHistoryListShowsEveryHistoryAndThenTheShownOne)
{
    TfmCtbHistorico& f = historicos();
    // The find button loads the chosen history alone.
    driver.expectForm("fmPesquisaGeral", [](Form& s) {
        auto* ed = s.findChild<ui::Edit*>("edFiltro");
        ed->setText("Pagamento");
        ed->OnChange();
    });
    f.bbPesquisar->click();
    EXPECT_EQ(quHistorico().recordCount(), 1);
    EXPECT_EQ(quHistorico().fieldByName("HCCODIGO").asInteger(), 2);

    // The dataset holds a single history here, yet the report must list the whole table.
    const report::ListReport r = f.ConfiguraRelatorio();
    EXPECT_EQ(r.title, "Cadastro de Histórico Contábil");
    EXPECT_EQ(r.area, "Contabilidade");
    EXPECT_EQ(r.screenCode, "Pcb01");
    const report::Document doc = r.prepare();
    // The pages are joined, so the checks do not depend on where the list breaks.
    QString todas;
    for (const report::Page& p : doc.pages)
        todas += p.plainText();
    for (const char* coluna : {"Código", "Descrição", "Tipo"})
        EXPECT_TRUE(todas.contains(coluna)) << coluna;
    // The expected texts are read from the table itself, and the lower bound of 5 after the loop
    // keeps it from passing with few or no rows.
    db::Statement s(dm->Database1, "select HCDESCRICAO from ACBC16HC");
    s.execute();
    int n = 0;
    while (s.fetch()) {
        ++n;
        EXPECT_TRUE(todas.contains(s.value(0).asString().trimmed())) << s.value(0).asString().toStdString();
    }
    EXPECT_GE(n, 5);

    // History 2 is loaded again, so the printing below starts from one known record and must come
    // back to it.
    data().CarregaCtbHistorico(2);
    driver.expectForm("fmVisualizadorRelatorio", {}, ui::ModalResult::Cancel);
    f.bbRelatorio->click();
    EXPECT_EQ(quHistorico().recordCount(), 1);
    EXPECT_EQ(quHistorico().fieldByName("HCCODIGO").asInteger(), 2);

    // Closing frees the window and closes the dataset.
    f.bbSair->click();
    EXPECT_FALSE(fmCtbHistorico);
    EXPECT_FALSE(quHistorico().isActive());
}

TEST_F(JanelasRegistrosTest, PrintingATermAsksForTheOpeningAndThenTheClosingTerm)
{
    struct Caso {
        const char* livro;
        std::optional<int> folhas;  // the answer to each sheet question; nothing: cancelled
        const char* erro;           // each call's message; nullptr: none
        bool imprime;
    };
    // A valid count prints. Zero gives a message, a cancelled question ends quietly, and a book
    // number that is no integer is refused before any sheet count is asked.
    const Caso casos[] = {
        {"3", 2, nullptr, true},
        {"3", 0, "A quantidade de folhas deve ser um número inteiro maior que zero. O termo não foi impresso.", false},
        {"3", std::nullopt, nullptr, false},
        {"12a", 2, "O número do livro \"12a\" não é um número inteiro", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.livro) + "/" + (c.folhas ? std::to_string(*c.folhas) : "cancelada"));
        dm->Database1.execute("delete from AUGC39CI");
        termo(1, c.livro, "Diário Geral");
        TfmCtbTermo& f = termos();
        EXPECT_EQ(f.caption(), "Impressão de Termos");
        EXPECT_EQ(quTermo().fieldByName("CLCODIGO").asString(), c.livro);
        QStringList vistos;
        // One click asks for two terms, opening and then closing, so the expectations are queued
        // twice in the order they appear: sheet question, then message or preview. A refused
        // opening term does not stop the closing one, which is why the error is expected in both
        // rounds.
        for (int i = 0; i < 2; ++i) {
            if (QString(c.livro) == "3")
                driver.expectForm(
                    "fmSelecionaValorInteiro",
                    [&c](Form& q) {
                        // Nothing is typed for a cancelled answer; the Cancel result passed below
                        // ends the dialog.
                        if (!c.folhas)
                            return;
                        auto* w = q.findChild<QWidget*>("seValor");
                        w->setFocus();
                        // Selecting everything first makes the typed digits replace the value
                        // already in the box instead of joining it.
                        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
                        QTest::keyClicks(w, QString::number(*c.folhas));
                        q.findChild<ui::Button*>("btOK")->click();
                    },
                    c.folhas ? ui::ModalResult::Ok : ui::ModalResult::Cancel);
            if (c.erro)
                driver.expectError(c.erro);
            if (c.imprime)
                driver.expectForm("fmVisualizadorRelatorio", [&](Form& p) {
                    // The cast is to a reference, so a window that is not the preview throws
                    // instead of yielding null.
                    for (const report::Page& pagina : dynamic_cast<report::PreviewWindow&>(p).document().pages)
                        vistos << pagina.textsOf("lbTipoTermo");
                });
        }
        f.bbRelatorio->click();
        driver.verify();
        // Comparing the whole list checks the order too. In the cases that print nothing it must
        // stay empty.
        EXPECT_EQ(vistos, c.imprime ? QStringList({"TERMO DE ABERTURA", "TERMO DE ENCERRAMENTO"}) : QStringList());
        // Closing here lets the next case open the window afresh on its newly seeded term.
        f.bbSair->click();
        EXPECT_FALSE(fmCtbTermo);
    }
}

TEST_F(JanelasRegistrosTest, TheTermWindowSavesBeforeMovingAndBeforeClosing)
{
    termo(1, "1", "Antigo");
    termo(2, "2", "Novo");
    TfmCtbTermo& f = termos();
    // Newest first.
    EXPECT_EQ(f.dbgdTermo->column(2).title(), "Últ.Lanc.");
    EXPECT_EQ(quTermo().fieldByName("CICODIGOCORRECAO").asString(), "Novo");
    quTermo().edit();
    quTermo().fieldByName("CICODIGOCORRECAO").setValue("Novo nome");
    // The edit was not posted by the test, so moving on has to save it. The list runs from newest
    // to oldest, and "next" therefore goes from term 2 to term 1.
    f.sbProx->click();
    EXPECT_EQ(quTermo().state(), db::DataSetState::Browse);
    EXPECT_EQ(quTermo().fieldByName("CICODIGOCORRECAO").asString(), "Antigo");
    EXPECT_EQ(scalar("select CICODIGOCORRECAO from AUGC39CI where CICODIGO = 2").asString(), "Novo nome");
    f.sbant->click();
    EXPECT_EQ(quTermo().fieldByName("CICODIGO").asInteger(), 2);

    // A new term typed without a name keeps the window open.
    f.bbNovo->click();
    EXPECT_EQ(quTermo().state(), db::DataSetState::Insert);
    quTermo().fieldByName("CIOBSERVACAO").setValue("Texto sem nome");
    driver.expectError("Nome do termo inválido");
    // Leaving tries to save, and a missing name refuses both the save and the closing. Once the
    // name is filled in, the same button saves and closes.
    f.bbSair->click();
    ASSERT_TRUE(fmCtbTermo);
    EXPECT_EQ(quTermo().state(), db::DataSetState::Insert);
    quTermo().fieldByName("CICODIGOCORRECAO").setValue("Terceiro");
    f.bbSair->click();
    EXPECT_FALSE(fmCtbTermo);
    EXPECT_FALSE(quTermo().isActive());
    EXPECT_EQ(scalar("select count(*) from AUGC39CI where CICODIGOCORRECAO = 'Terceiro'").asInt(), 1);
}

TEST_F(JanelasRegistrosTest, ASearchShowsOnlyTheChosenFactOrStatement)
{
    dlpa();
    TfmCtbDLPAFatContab& f = fatos();
    EXPECT_EQ(f.caption(), "DLPA - Fatos Contábeis");
    EXPECT_EQ(quFatos().recordCount(), 3);
    TfmCtbDLPADemonstracao& d = demonstracoes();
    EXPECT_EQ(d.caption(), "DLPA Demonstração de Lucros ou Prejuízos Acumulados ");
    EXPECT_EQ(quDemonstracoes().recordCount(), 2);  // every company's

    // The rows hold button pointers and dataset references, so both windows must stay open for the
    // whole loop.
    struct Caso {
        const char* nome;
        ui::Button* botao;
        const char* filtro;
        db::Query& dados;
        const char* campo;
        int esperado;
    };
    const Caso casos[] = {
        {"fact", f.bbPesquisar, "Dividendos", quFatos(), "DLPASEQUENCIA", 2},
        {"statement", d.bbPesquisar, "2", quDemonstracoes(), "DLSEQUENCIA", 2},
    };
    for (const Caso& c : casos) {
        escolher(c.filtro);
        c.botao->click();
        // Checks that the lookup did appear before the dataset is read, so a button that opened
        // nothing is reported first.
        driver.verify();
        // The search narrows the dataset itself, from three facts or two statements down to the
        // chosen one.
        EXPECT_EQ(c.dados.recordCount(), 1) << c.nome;
        EXPECT_EQ(c.dados.fieldByName(c.campo).asInteger(), c.esperado) << c.nome;
    }
}

TEST_F(JanelasRegistrosTest, TheFactsListPrintsEveryFactAndThenShowsTheCurrentOne)
{
    dlpa();
    TfmCtbDLPAFatContab& f = fatos();
    // Moves off the first fact, so coming back to fact 2 after printing cannot be mistaken for a
    // plain reset to the top.
    quFatos().next();
    EXPECT_EQ(quFatos().fieldByName("DLPASEQUENCIA").asInteger(), 2);

    const report::ListReport r = f.ConfiguraRelatorio();
    EXPECT_EQ(r.title, "Cadastro de Fatos Contábeis");
    EXPECT_EQ(r.area, "Contabilidade");
    EXPECT_EQ(r.heading, "DLPA");
    ASSERT_EQ(r.columns.size(), 3u);
    for (const auto& c : r.columns)
        EXPECT_EQ(c.width, 100) << c.heading.toStdString();
    QString todas;
    for (const report::Page& p : r.prepare().pages)
        todas += p.plainText();
    // Every fact, by sequence.
    EXPECT_GE(todas.indexOf("F1"), 0);
    // indexOf gives -1 for missing text, which would pass as "before F2". The check that F1 is at
    // 0 or later rules this out, and the rising order then proves that F2 and F3 are present as
    // well.
    EXPECT_LT(todas.indexOf("F1"), todas.indexOf("F2"));
    EXPECT_LT(todas.indexOf("F2"), todas.indexOf("F3"));

    // Puts the cursor on fact 2 again, whatever position preparing the report left it in.
    quFatos().first();
    quFatos().next();
    driver.expectForm("fmVisualizadorRelatorio", {}, ui::ModalResult::Cancel);
    f.bbRelatorio->click();
    // After the preview the dataset holds the fact that was current, not the full list that was
    // printed.
    EXPECT_EQ(quFatos().recordCount(), 1);
    EXPECT_EQ(quFatos().fieldByName("DLPASEQUENCIA").asInteger(), 2);
    f.bbSair->click();
    EXPECT_FALSE(fmCtbDLPAFatContab);
    EXPECT_FALSE(quFatos().isActive());
}

TEST_F(JanelasRegistrosTest, TheStatementsAccountLookupAndSides)
{
    dlpa();
    TfmCtbDLPADemonstracao& d = demonstracoes();
    EXPECT_EQ(quDemonstracoes().fieldByName("DLSEQUENCIA").asInteger(), 1);
    // A cancelled lookup must not even put the statement in edit; the account stays 5. A confirmed
    // one starts the edit by itself.
    driver.expectForm("fmPesquisaGeral", {}, ui::ModalResult::Cancel);
    d.bbPesquisarConta->click();
    EXPECT_EQ(quDemonstracoes().state(), db::DataSetState::Browse);
    EXPECT_EQ(quDemonstracoes().fieldByName("PCCODIGO").asInteger(), 5);

    escolher("16");
    d.bbPesquisarConta->click();
    EXPECT_EQ(quDemonstracoes().state(), db::DataSetState::Edit);
    EXPECT_EQ(quDemonstracoes().fieldByName("PCCODIGO").asInteger(), 16);

    struct Caso {
        ui::DbComboBox* lista;
        const char* texto;
        const char* campo;
        const char* guardado;
    };
    // The lists show a code with its wording, and the field keeps the code. The opening side was
    // seeded as C, so storing D proves a real change.
    const Caso casos[] = {
        {d.dbcbIndSaldoIni, "D - Débito", "DLINDCTAINI", "D"},
        {d.dbcbIndSaldoFinal, "C - Crédito", "DLINDCTAFIN", "C"},
        {d.dbCbTipo, "1 - DMPL", "DLINDDLPADMPL", "1"},
    };
    for (const Caso& c : casos) {
        c.lista->setCurrentIndex(c.lista->findText(c.texto));
        // Raised by hand for the same reason as in the history test: setting the index alone does
        // not count as a user's choice.
        emit c.lista->activated(c.lista->currentIndex());
        EXPECT_EQ(quDemonstracoes().fieldByName(c.campo).asString(), c.guardado) << c.texto;
    }
    d.bbSalvar->click();
    // The four columns joined: account 16, opening side D, closing side C, type 1.
    EXPECT_EQ(scalar("select PCCODIGO || DLINDCTAINI || DLINDCTAFIN || DLINDDLPADMPL from ACBM01DLPA "
                     "where DLSEQUENCIA = 1").asString(),
              "16DC1");
}

TEST_F(JanelasRegistrosTest, TheFirstItemOfANewStatementSavesItAndItemsFollowTheStatement)
{
    dlpa();
    // One item under statement 1 and none under statement 2, so moving between them shows whether
    // the items follow.
    dm->Database1.execute("insert into ACBMITDLPA (DLITSEQUENCIA, DLSEQUENCIA, DLPASEQUENCIA, PACODIGO) "
                          "values (1, 1, 1, 1)");
    dm->Database1.execute("alter sequence GENDLITSEQUENCIA restart with 1");
    TfmCtbDLPADemonstracao& d = demonstracoes();
    EXPECT_EQ(d.dbgdDLPAItensMovimento->column(2).title(), "Seq. Fato Contábil");
    EXPECT_EQ(quItens().recordCount(), 1);
    quDemonstracoes().next();
    EXPECT_TRUE(quItens().isEmpty());

    d.bbNovo->click();
    EXPECT_EQ(quDemonstracoes().state(), db::DataSetState::Insert);
    quDemonstracoes().fieldByName("PCCODIGO").setValue(5);
    // An item needs a stored statement to refer to, so appending one posts the new statement first
    // and takes it from Insert to Browse.
    quItens().append();
    EXPECT_EQ(quDemonstracoes().state(), db::DataSetState::Browse);
    // Read only after the save, so it is the key under which the statement was stored; the item is
    // compared with it below.
    const qint64 nova = quDemonstracoes().fieldByName("DLSEQUENCIA").asInteger();
    EXPECT_EQ(scalar("select count(*) from ACBM01DLPA where DLSEQUENCIA = :s", {{"s", nova}}).asInt(), 1);

    // The ellipsis picks the item's fact; the data module fills its texts.
    escolher("Reserva");
    // The lookup sets the fact's sequence, 3, and its code F3 arrives in the item without the test
    // writing it.
    d.dbgdDLPAItensMovimento->OnEditButtonClick();
    EXPECT_EQ(quItens().fieldByName("DLPASEQUENCIA").asInteger(), 3);
    EXPECT_EQ(quItens().fieldByName("DLPACODHISTFATO").asString(), "F3");
    quItens().post();
    EXPECT_EQ(scalar("select DLSEQUENCIA from ACBMITDLPA where DLPASEQUENCIA = 3").asInt(), nova);
}

// An item typed belongs to the statement shown: it is saved under it before a
// new statement starts or a search shows another one.
TEST_F(JanelasRegistrosTest, ATypedItemIsSavedUnderItsStatementBeforeAnotherIsShown)
{
    dlpa();
    TfmCtbDLPADemonstracao& d = demonstracoes();
    // Two ways of leaving the statement shown. The search has to register its lookup answer before
    // its click, so both steps sit in one function.
    const struct Road {
        const char* name;
        std::function<void()> run;
    } roads[] = {
        {"new statement", [&] { d.bbNovo->click(); }},
        {"search",
         [&] {
             escolher("2");
             d.bbPesquisar->click();
         }},
    };
    int fato = 0;
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Each way uses a fact of its own, 1 and then 2, so the query at the end finds just the
        // item typed in that round.
        ++fato;
        // Reopening brings back the full list with statement 1 current, whatever the previous
        // round left.
        quDemonstracoes().close();
        quDemonstracoes().open();
        ASSERT_EQ(quDemonstracoes().fieldByName("DLSEQUENCIA").asInteger(), 1);
        // The item is left unposted on purpose: saving it is up to the button that the round
        // presses.
        quItens().append();
        quItens().fieldByName("DLPASEQUENCIA").setValue(fato);
        road.run();
        driver.verify();
        // The joined list shows count and owner at once: "1" is one item under statement 1, while
        // a second copy would read "1,1".
        EXPECT_EQ(scalar("select list(DLSEQUENCIA) from ACBMITDLPA where DLPASEQUENCIA = :f", {{"f", fato}}).asString(),
                  "1");
        // Starting a new statement leaves it in insert, and it is dropped before the dataset is
        // closed and reopened.
        if (quDemonstracoes().isEditing())
            quDemonstracoes().cancel();
    }
}

TEST_F(JanelasRegistrosTest, AStatementWithoutCompanyIsRefusedAndStaysInEdit)
{
    dlpa();
    // The company is cleared in the table before the window opens, so the record is loaded without
    // one.
    dm->Database1.execute("update ACBM01DLPA set PACODIGO = null where DLSEQUENCIA = 1");
    TfmCtbDLPADemonstracao& d = demonstracoes();
    quDemonstracoes().edit();
    quDemonstracoes().fieldByName("DLVALORSALDOINICIAL").setText("10,00");
    driver.expectWarning("Empresa Processada não informada.");
    d.bbSalvar->click();
    // The save is refused with a warning and the record stays in edit, so the typed amount is
    // still there.
    EXPECT_EQ(quDemonstracoes().state(), db::DataSetState::Edit);
}

TEST_F(JanelasRegistrosTest, TheMainProgramOpensTheDlpaWindows)
{
    // The test opens the windows by name alone and seeds no DLPA rows. The call has to set the
    // global pointer and show the window.
    CriaJanelaCtb("fmCtbDLPAFatContab");
    ASSERT_TRUE(fmCtbDLPAFatContab);
    EXPECT_TRUE(fmCtbDLPAFatContab->isVisible());
    EXPECT_EQ(fmCtbDLPAFatContab->windowTitle(), "DLPA - Fatos Contábeis");
    CriaJanelaCtb("fmCtbDLPADemonstracao");
    ASSERT_TRUE(fmCtbDLPADemonstracao);
    EXPECT_TRUE(fmCtbDLPADemonstracao->isVisible());
    EXPECT_EQ(fmCtbDLPADemonstracao->windowTitle(), "DLPA Demonstração de Lucros ou Prejuízos Acumulados ");
    fmCtbDLPAFatContab->Close();
    fmCtbDLPADemonstracao->Close();
    // Lets events still queued by the two closes run before the teardown looks at the window
    // pointers.
    QApplication::processEvents();
}
