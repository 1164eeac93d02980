// The LALUR window: its entries by period, the LALUR chart's tree and account
// operations, and the Part A and Part B data it hands to the report form.
#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "uCtbCamposConta.h"
#include "FrameFixture.h"
#include "Scaled.h"
#include "TavoCtb70.h"
#include "uCtbLalur.h"
#include "uCtbLalurRelatorios.h"
#include "uCtbPlanoContas.h"
#include "uPesqCtbConta.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidgetItemIterator>

using namespace ctb;
using namespace ctb::ledger;
using ctb::test::waitFor;

namespace {

// One account row for ACBC15PC. The ordenacao is held as bare digits, so "6101" is what the tree
// shows as 6.1.01. The last two fields default to a LALUR account of company 1; being positional,
// a row for another company must give the classification first, as in {..., "L", 2}.
struct Conta {
    int codigo;
    const char* descricao;
    const char* nivel;
    const char* tipo;
    const char* ordenacao;
    const char* classificacao = "L";
    int empresa = 1;
};

// The parse result is dereferenced unchecked, so pass literals that are valid amounts.
Currency reais(const char* v) { return *Currency::parse(v); }

}  // namespace

// The fixture plants accounts and entries by SQL, then opens the book's window on them. The order
// matters: rows inserted before janela() or plano() are there when the window loads, while later
// ones need a reload. Prompts are answered through the driver, whose expectations must be queued
// before the click or menu action that raises them. Results are read in two ways: campo() gives
// the value in the window's current row, saved or not, and gravado() gives what the table holds.
class LalurTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A skip raised in the base SetUp leaves that function alone, so without this test the
        // code below would run on a fixture that was not set up.
        if (IsSkipped())
            return;
        // A short mask, so that the codes read as the book writes them: 6.1.01.
        dm->Database1.execute("update AUGC01PA set PACONTAMASCARA = '9.9.99' where PACODIGO = 1");
        // The company is activated after the mask update, so that anything read from its row at
        // this point already has the short mask.
        dm->AtivarEmpresa(1);
        data();
    }
    void TearDown() override
    {
        // The global is null when a test never opened the book or has closed it itself, and
        // contaLalur() goes through it, so this test has to come before the loop.
        if (fmCtbLalur) {
            // A failed ASSERT can leave the account or the entry row in Insert or Edit. Both are
            // cancelled before Close, so that the window is closed with nothing pending. The casts
            // give the list one element type.
            for (db::DataSet* d : {static_cast<db::DataSet*>(&contaLalur()), static_cast<db::DataSet*>(&data().quCtbLalur)})
                if (d->isActive() && d->isEditing())
                    d->cancel();
            fmCtbLalur->Close();
        }
        if (fmCtbPlanoContas) {
            if (data().quCtbContas.isActive() && data().quCtbContas.isEditing())
                data().quCtbContas.cancel();
            fmCtbPlanoContas->Close();
        }
        FrameTest::TearDown();
    }

    // Writes straight to the table and so passes by the window's own checks, which lets a test
    // plant a blank description, a level "X" or a row of another company. A tree already loaded
    // does not show the new row until it is reloaded.
    void inserir(const Conta& c)
    {
        dm->Database1.execute("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCNIVEL, PCTIPO, PCORDENACAO, PCCLASSIFICACAO, "
                              "PACODIGO, PCLOCAL) values (:c, :d, :n, :t, :o, :cl, :e, '01')",
                              {{"c", c.codigo}, {"d", QString::fromUtf8(c.descricao)}, {"n", c.nivel}, {"t", c.tipo},
                               {"o", c.ordenacao}, {"cl", c.classificacao}, {"e", c.empresa}});
    }
    // A small LALUR chart, with two accounts the tree must leave out.
    void planoLalur()
    {
        // Five of the seven accounts belong in the tree. 9006 is left out for its blank
        // description and 9007 for a level that is not a digit from 1 to 8. The codes 6, 61, 6101,
        // 62, 6201 give two branches under one first-level account.
        for (const Conta& c : {Conta{9001, "Lucro Líquido", "1", "S", "6"}, Conta{9002, "Adições", "2", "S", "61"},
                               Conta{9003, "Multas", "3", "A", "6101"}, Conta{9004, "Exclusões", "2", "S", "62"},
                               Conta{9005, "Reversões", "3", "A", "6201"}, Conta{9006, "  ", "2", "S", "63"},
                               Conta{9007, "Nível inválido", "X", "A", "64"}})
            inserir(c);
    }
    // Adds an entry of company 1. The arguments parteA, debito and credito are account codes, with
    // 0 for no account, and historicoPadrao is the code of a standard history, with 0 for none.
    // The caller picks the entry code and must keep it distinct within the test.
    void lancar(int codigo, const QDateTime& data, int parteA, const char* valor, const char* historico = "",
                int historicoPadrao = 0, int debito = 0, int credito = 0)
    {
        dm->Database1.execute("insert into ACBM30LA (LACODIGO, PACODIGO, LADATA, LAPARTEA, LAPARTEBDEBITO, "
                              "LAPARTEBCREDITO, HCCODIGO, LAHISTORICO, LAVALOR) values (:c, 1, :d, :a, :bd, :bc, :h, "
                              ":t, :v)",
                              {{"c", codigo}, {"d", data}, {"a", parteA}, {"bd", debito}, {"bc", credito},
                               {"h", historicoPadrao}, {"t", QString::fromUtf8(historico)}, {"v", *Scaled::parse(valor)}});
    }

    // Gets the window and runs its activation handler by hand, which loads the current year's
    // entries without waiting for a window event.
    TfmCtbLalur& janela()
    {
        auto* w = static_cast<TfmCtbLalur*>(InstanciaCtbLalur());
        w->FormActivate();
        return *w;
    }
    TfmCtbLalur& plano()
    {
        TfmCtbLalur& w = janela();
        // Changing the tab is what loads the tree, so accounts meant to appear in it have to be
        // inserted before this call.
        w.pcLalur->setCurrentWidget(w.tsPlanoCtas);  // as the user moves to the tab
        return w;
    }
    // The tree as text: one line per node, two blanks of indent per depth, "*" before a bold node.
    static QStringList arvore(const TfmCtbLalur& w)
    {
        QStringList out;
        // The iterator visits a parent before its children, so the lines come out in the order
        // seen on screen. Depth is the number of ancestors: the root has 0, and a bold node at
        // depth 1 reads "  *1/6 - Lucro Líquido".
        for (QTreeWidgetItemIterator it(w.tvPlanoCtas); *it; ++it) {
            int profundidade = 0;
            for (auto* p = (*it)->parent(); p; p = p->parent())
                ++profundidade;
            out << QString(2 * profundidade, u' ') + ((*it)->font(0).bold() ? "*" : "") + (*it)->text(0);
        }
        return out;
    }
    // Finds the first node, in tree order, whose text starts with the given prefix, or null if
    // there is none. Node texts have the form level/code - description, so "3/6.2.01" is enough to
    // name one. A reload replaces the nodes, so look them up again afterwards and do not keep the
    // pointer.
    static QTreeWidgetItem* no(const TfmCtbLalur& w, const QString& inicio)
    {
        for (QTreeWidgetItemIterator it(w.tvPlanoCtas); *it; ++it)
            if ((*it)->text(0).startsWith(inicio))
                return *it;
        return nullptr;
    }
    static void menu(TfmCtbLalur& w, const char* item)
    {
        auto* acao = w.pmPlanoCtas->findChild<QAction*>(item);
        // ASSERT leaves this helper and not the test that called it, so after a wrong name the
        // test goes on without the action having run.
        ASSERT_TRUE(acao) << item;
        acao->trigger();
    }
    // Answers the code prompt. The text is given as stored, without the dots of the mask: "6201"
    // for 6.2.01. It is captured by value because the driver runs the callback later, when the
    // argument is gone.
    static std::function<void(ui::Form&)> mascara(const QString& texto)
    {
        return [texto](ui::Form& f) {
            auto* e = f.findChild<ui::MaskEdit*>("meValor");
            e->setStoredText(texto);
            f.findChild<ui::Button*>("btOK")->click();
        };
    }
    // Answers the number prompt; like mascara(), it sets the value and then presses the form's own
    // OK button, so the form's handling of OK runs too.
    static std::function<void(ui::Form&)> inteiro(int valor)
    {
        return [valor](ui::Form& f) {
            f.findChild<ui::SpinEdit*>("seValor")->setValue(valor);
            f.findChild<ui::Button*>("btOK")->click();
        };
    }
    static std::function<void(ui::Form&)> dia(const QDate& d)
    {
        return [d](ui::Form& f) {
            f.findChild<ui::DateEdit*>("deData")->setDate(d);
            f.findChild<ui::Button*>("btOK")->click();
        };
    }
    // The account the book's details panel shows.
    static db::DataSet& contaLalur() { return *fmCtbLalur->dsPlanoCtas.dataSet(); }
    // Reads the row in the details panel, including values typed but not posted. The book's window
    // must be open, since contaLalur() dereferences it.
    QString campo(const char* nome) { return contaLalur().fieldByName(nome).asString().trimmed(); }
    // Reads the column from the table itself, for company 1, so comparing it with campo() tells a
    // pending change from a saved one. A column name cannot be a bound parameter and is put into
    // the text; the account code is bound.
    QString gravado(int conta, const char* coluna)
    {
        return scalar(QString("select %1 from ACBC15PC where PACODIGO = 1 and PCCODIGO = :c").arg(coluna), {{"c", conta}})
            .asString()
            .trimmed();
    }
};

// Walking the codes in order, 6.1.01 at level 3 goes under 6.1 at level 2. Then 6.2, also level 2,
// cannot go under either of them and climbs back to 6 at level 1. Synthetic accounts are the bold
// ones.
TEST_F(LalurTest, TreeNestsEachAccountUnderTheNearestLowerLevel)
{
    planoLalur();
    TfmCtbLalur& w = plano();
    EXPECT_EQ(arvore(w), QStringList({"Plano de Contas", "  *1/6 - Lucro Líquido", "    *2/6.1 - Adições",
                                      "      3/6.1.01 - Multas", "    *2/6.2 - Exclusões", "      3/6.2.01 - Reversões"}));
    EXPECT_EQ(w.stInfoPlanoCtas->panelText(0), "Total de Registros: 5");
    EXPECT_EQ(w.cdsPlanoCtas.recordCount(), 5);
    // Every row knows its node; the dataset is back on its first row.
    EXPECT_EQ(w.cdsPlanoCtas.recNo(), 1);
    // PesquisarConta gives the id of the account's node, or -1 when the tree has none for it, as
    // with 9006, which is in the table but was left out for its blank description.
    EXPECT_EQ(w.PesquisarConta(9005), ui::TreeView::nodeId(no(w, "3/6.2.01")));
    EXPECT_EQ(w.PesquisarConta(9006), -1);
    EXPECT_EQ(w.PesquisarConta(1), -1);
    for (QTreeWidgetItemIterator it(w.tvPlanoCtas); *it; ++it)
        EXPECT_TRUE((*it)->childCount() == 0 || (*it)->isExpanded()) << (*it)->text(0).toStdString();
}

TEST_F(LalurTest, SomenteContasLalurChoosesTheAccountsOfTheTree)
{
    planoLalur();
    // The test database has a chart of its own, so the full count is worked out here with the
    // tree's rules: a code, a level from 1 to 8 and a description that is not blank.
    const qint64 daEmpresa = scalar("select count(*) from ACBC15PC where PACODIGO = 1 and coalesce(PCORDENACAO, '') <> '' "
                                    "and PCNIVEL in ('1','2','3','4','5','6','7','8') and trim(PCDESCRICAO) <> ''")
                                 .asInt();
    TfmCtbLalur& w = plano();
    struct Caso {
        bool marcado;
        qint64 contas;
        // The tree starts with LALUR accounts alone, so the unmarked case goes first and each case
        // is a real change. The 5 are those of planoLalur(), which appear in both cases.
        bool mostraAtivo;
    } casos[] = {{false, daEmpresa, true}, {true, 5, false}};
    for (const Caso& c : casos) {
        w.ckCtasLALUR->setChecked(c.marcado);
        // The handler is what reloads the tree, and it reads the state set on the line above, so
        // the two lines must stay in this order.
        w.ckCtasLALUR->OnClick();
        EXPECT_EQ(w.cdsPlanoCtas.recordCount(), c.contas) << c.marcado;
        EXPECT_EQ(w.stInfoPlanoCtas->panelText(0), "Total de Registros: " + QString::number(c.contas));
        EXPECT_EQ(no(w, "1/1 - ATIVO") != nullptr, c.mostraAtivo) << c.marcado;
        EXPECT_NE(no(w, "3/6.1.01 - Multas"), nullptr);
        EXPECT_EQ(no(w, "2/6.3"), nullptr);
        EXPECT_EQ(no(w, "X/"), nullptr);
    }
}

TEST_F(LalurTest, SelectingANodeShowsTheAccountInTheDetails)
{
    planoLalur();
    // The level is a stored value and is not worked out from the code: this account has a
    // three-part code at level 1, so its node is "1/2.2.01".
    inserir({9008, "Multas indedutíveis", "1", "A", "2201"});
    TfmCtbLalur& w = plano();
    struct Caso {
        const char* no;
        const char* codigo;
        const char* tipoLalur;
    } casos[] = {{"3/6.2.01", "9005", ""}, {"1/2.2.01", "9008", "Adição"}};
    for (const Caso& c : casos) {
        w.tvPlanoCtas->setCurrentItem(no(w, c.no));
        EXPECT_EQ(contaLalur().recordCount(), 1) << c.no;
        EXPECT_EQ(campo("PCCODIGO"), c.codigo) << c.no;
        EXPECT_EQ(w.dbteTipoCtaLalur->text(), QString::fromUtf8(c.tipoLalur)) << c.no;
    }
    // Code, ordering, level and type are locked in the panel; ordering and level have menu actions
    // of their own. The description stays open to typing.
    for (QWidget* c : std::initializer_list<QWidget*>{w.frCamposConta->dbedCodigo, w.frCamposConta->dbedOrdenacao,
                                                      w.frCamposConta->dbcbNivel, w.frCamposConta->dbcbTipo})
        EXPECT_FALSE(c->isEnabled()) << c->objectName().toStdString();
    EXPECT_TRUE(w.frCamposConta->dbedDescricao->isEnabled());
}

TEST_F(LalurTest, AddingAnAccountUnderTheRootOrASyntheticOne)
{
    planoLalur();
    // The parent's own code is 2101 and 2102 is taken by its neighbour, so the first code free for
    // a child is 2103.
    inserir({9010, "Ajustes", "3", "S", "2101"});
    inserir({9011, "Ajuste 2", "3", "A", "2102"});
    TfmCtbLalur& w = plano();
    // Read before anything is added: the window is expected to propose the highest code of company
    // 1 plus one.
    const int proximo = int(scalar("select max(PCCODIGO) from ACBC15PC where PACODIGO = 1").asInt()) + 1;

    // Under an analytic account: refused, nothing started.
    w.tvPlanoCtas->setCurrentItem(no(w, "3/6.1.01"));
    driver.expectWarning("Aviso: a Conta Superior deve ser do Tipo \"Sintética\" !");
    menu(w, "miAdicionarConta");
    EXPECT_EQ(contaLalur().state(), db::DataSetState::Browse);

    // Under the root: a synthetic first-level LALUR account with the code typed.
    w.tvPlanoCtas->setCurrentItem(no(w, "Plano de Contas"));
    // Two prompts come in this order: the question whether to add a first-level account, then the
    // code. Under a synthetic account the code is worked out, so that path asks for the type
    // instead.
    driver.expectQuestion("Deseja adicionar uma Nova Conta de Primeiro Nível?", "Sim")
        .expectForm("fmSelecionaMascara", mascara("7"));
    menu(w, "miAdicionarConta");
    ASSERT_EQ(contaLalur().state(), db::DataSetState::Insert);
    EXPECT_EQ(campo("PCCODIGO"), QString::number(proximo));
    EXPECT_EQ(campo("PCNIVEL"), "1");
    EXPECT_EQ(campo("PCTIPO"), "S");
    EXPECT_EQ(campo("PCCLASSIFICACAO"), "L");
    EXPECT_EQ(campo("PCORDENACAO"), "7");
    EXPECT_EQ(campo("PCLOCAL"), dm->sFilial.trimmed());
    // The cancel keeps the new account out of the table, so that the cases below start from the
    // same chart.
    contaLalur().cancel();

    // Under a synthetic account: the next free code from the parent's own, over
    // every company's codes.
    struct Caso {
        const char* nome;
        bool outraEmpresa;
        const char* resposta;
        const char* ordenacao;
        const char* tipo;
    } casos[] = {{"2101 and 2102 taken", false, "Analítica", "2103", "A"},
                 {"2103 taken by company 2", true, "Sintética", "2104", "S"}};
    for (const Caso& c : casos) {
        if (c.outraEmpresa)
            inserir({9100, "De outra empresa", "3", "A", "2103", "L", 2});
        // Rebuilds the tree after the cancelled insert or the row planted by SQL; the parent's
        // node is therefore looked up again on the next line.
        w.ckCtasLALUR->OnClick();
        w.tvPlanoCtas->setCurrentItem(no(w, "3/2.1.01"));
        driver.expectQuestion("Qual o Tipo a ser definido para Nova Conta?", QString::fromUtf8(c.resposta));
        menu(w, "miAdicionarConta");
        ASSERT_EQ(contaLalur().state(), db::DataSetState::Insert) << c.nome;
        EXPECT_EQ(campo("PCORDENACAO"), c.ordenacao) << c.nome;
        EXPECT_EQ(campo("PCNIVEL"), "4") << c.nome;
        EXPECT_EQ(campo("PCTIPO"), c.tipo) << c.nome;
        EXPECT_EQ(campo("PCCLASSIFICACAO"), "L") << c.nome;
        contaLalur().cancel();
    }
    // Takes the code with its dots. At this point 2.1.03 belongs to company 2 alone, so a true
    // result shows that the search covers other companies too.
    EXPECT_TRUE(w.VerificaOrdenacaoExiste("2.1.03"));
    EXPECT_FALSE(w.VerificaOrdenacaoExiste("2.1.05"));
}

TEST_F(LalurTest, AlterarNivelTakesLevelsTwoToEight)
{
    planoLalur();
    TfmCtbLalur& w = plano();
    struct Caso {
        int nivel;
        const char* gravado;
    } casos[] = {{1, "3"}, {9, "3"}, {2, "2"}, {8, "8"}};
    for (const Caso& c : casos) {
        dm->Database1.execute("update ACBC15PC set PCNIVEL = '3' where PCCODIGO = 9003");
        // The update above went past the window, so the account is loaded again to make it the
        // current row, with level 3, for the menu action.
        w.CarregarContaContabil(1, 9003);
        driver.expectForm("fmSelecionaValorInteiro", inteiro(c.nivel));
        if (QString(c.gravado) != QString::number(c.nivel))
            driver.expectWarning("Aviso: o Nível informado é inválido!");
        menu(w, "miAlterarNivel");
        EXPECT_EQ(gravado(9003, "PCNIVEL"), c.gravado) << c.nivel;
        EXPECT_EQ(contaLalur().state(), db::DataSetState::Browse) << c.nivel;
    }
}

TEST_F(LalurTest, SaveLoopChecksDescriptionAndClassificationCode)
{
    planoLalur();
    TfmCtbLalur& w = plano();
    db::DataSet& q = contaLalur();
    // Each step starts from the row as the table has it, put in edit, and ends with a cancel or a
    // save, so no typed value leaks into the next one.
    auto carregar = [&] {
        w.CarregarContaContabil(1, 9003);
        q.edit();
    };

    // A blank description stops before anything else.
    carregar();
    q.fieldByName("PCDESCRICAO").setValue("   ");
    driver.expectWarning("Aviso: operação abortada.\rDescrição da Conta Contábil não definida!");
    w.bbSalvar->click();
    EXPECT_EQ(q.state(), db::DataSetState::Edit);
    EXPECT_EQ(gravado(9003, "PCDESCRICAO"), "Multas");
    q.cancel();

    // An invalid code asks for another; one in use stops with the row kept in edit.
    carregar();
    q.fieldByName("PCORDENACAO").setValue("0");
    // One click on save runs the whole chain: "0" is refused, the prompt returns 6201, and that
    // code is refused in turn because account 9005 has it. The typed 6201 stays in the field while
    // the table keeps 6101.
    driver.expectWarning("Aviso: operação abortada.\rOrdenação Contábil é inválida!")
        .expectForm("fmSelecionaMascara", mascara("6201"))
        .expectWarning("Aviso: operação abortada.\rOrdenação Contábil já Existe no Plano de Contas Contábil!");
    w.bbSalvar->click();
    EXPECT_EQ(q.state(), db::DataSetState::Edit);
    EXPECT_EQ(campo("PCORDENACAO"), "6201");
    EXPECT_EQ(gravado(9003, "PCORDENACAO"), "6101");
    q.cancel();

    // Cancelling the prompt saves nothing.
    carregar();
    q.fieldByName("PCORDENACAO").setValue("");
    driver.expectWarning("Ordenação Contábil é inválida!").expectForm("fmSelecionaMascara", {}, ui::ModalResult::Cancel);
    w.bbSalvar->click();
    EXPECT_EQ(gravado(9003, "PCORDENACAO"), "6101");
    q.cancel();

    // A free code is saved and the tree shows the account at its new place.
    carregar();
    q.fieldByName("PCORDENACAO").setValue("");
    q.fieldByName("PCDESCRICAO").setValue("Multas fiscais");
    driver.expectWarning("Ordenação Contábil é inválida!").expectForm("fmSelecionaMascara", mascara("6202"));
    w.bbSalvar->click();
    EXPECT_EQ(gravado(9003, "PCORDENACAO"), "6202");
    EXPECT_EQ(q.state(), db::DataSetState::Browse);
    // The first three lines, the root, 6 and 6.1, are skipped. Account 9003 has left 6.1 and now
    // follows 6.2.01 under 6.2, still at level 3.
    EXPECT_EQ(arvore(w).mid(3), QStringList({"    *2/6.2 - Exclusões", "      3/6.2.01 - Reversões",
                                             "      3/6.2.02 - Multas fiscais"}));
}

TEST_F(LalurTest, PartADataByClassOfAccount)
{
    struct Caso {
        int conta;
        const char* ordenacao;
        const char* adicao;
        const char* exclusao;
    } casos[] = {{9020, "2101", "100", "0"}, {9021, "3101", "0", "100"}, {9022, "4101", "0", "100"},
                 {9023, "5101", "0", "100"}, {9024, "7101", "0", "0"}};
    int codigo = 0;
    for (const Caso& c : casos) {
        inserir({c.conta, "Conta", "3", "A", c.ordenacao});
        lancar(++codigo, QDateTime(QDate(2024, 3, 5), QTime(0, 0)), c.conta, "100", "Ajuste");
    }
    inserir({9030, "Grupo de adições", "2", "S", "21"});
    // The standard history's text replaces the entry's own when its code is above zero.
    lancar(++codigo, QDateTime(QDate(2024, 3, 6), QTime(0, 0)), 9020, "50", "Texto próprio", 3);
    lancar(++codigo, QDateTime(QDate(2024, 4, 6), QTime(0, 0)), 9020, "70", "Fora do período");

    TfmCtbLalur& w = janela();
    // GerarDadosParteA writes into the dataset of this global form, so the form has to exist
    // before the call.
    fmCtbLalurRelatorios = new TfmCtbLalurRelatorios();
    // Frees the form and clears the global on each way out of the test, including a failed ASSERT.
    struct Liberar {
        ~Liberar()
        {
            delete fmCtbLalurRelatorios;
            fmCtbLalurRelatorios = nullptr;
        }
    } liberar;
    db::ClientDataSet& a = fmCtbLalurRelatorios->cdsParteA;
    w.GerarDadosParteA(1, QDate(2024, 3, 1), QDate(2024, 3, 31), true);
    for (const Caso& c : casos) {
        // The account's first entry line: the one dated 05/03.
        bool achou = false;
        // An account also has a heading row with its code and description, so the search matches
        // on the date as well as the account to reach the entry.
        for (a.first(); !a.eof(); a.next())
            if (a.fieldByName("PCCODIGO").asInteger() == c.conta && a.fieldByName("DATA").asDate() == QDate(2024, 3, 5)) {
                achou = true;
                // The entry's own addition; the account's running sum moves to its newest line.
                EXPECT_EQ(a.fieldByName("VALOR").asCurrency(), reais(c.adicao)) << c.ordenacao;
                EXPECT_EQ(a.fieldByName("EXCLUSOES").asCurrency(), reais(c.exclusao)) << c.ordenacao;
                EXPECT_EQ(a.fieldByName("HISTORICO").asString(), "Ajuste") << c.ordenacao;
            }
        EXPECT_TRUE(achou) << c.ordenacao;
    }
    QStringList historicos, grupos;
    for (a.first(); !a.eof(); a.next()) {
        if (a.fieldByName("PCCODIGO").asInteger() == 9020)
            historicos << a.fieldByName("HISTORICO").asString();
        if (a.fieldByName("TIPO").asString() == "S")
            grupos << a.fieldByName("HISTORICO").asString();
    }
    // The heading row comes first, then the entry's own text. The third line is the text of
    // standard history 3 in place of "Texto próprio", and the April entry is absent.
    EXPECT_EQ(historicos, QStringList({"2.1.01 - Conta", "Ajuste", "Venda de mercadorias conf. NF ;"}));
    EXPECT_EQ(grupos, QStringList({"2.1 - Grupo de adições"}));

    // A period without entries has no synthetic rows either.
    a.emptyDataSet();
    w.GerarDadosParteA(1, QDate(2024, 5, 1), QDate(2024, 5, 31), true);
    EXPECT_EQ(a.recordCount(), 0);
}

TEST_F(LalurTest, PartBRowsAndTheReportsThatStillRunWithoutThem)
{
    inserir({9040, "Prejuízos a compensar", "3", "A", "5101"});
    inserir({9041, "Contrapartida", "3", "A", "5102"});
    inserir({9042, "Multas", "3", "A", "2101"});
    // Three shapes of entry. With both accounts given, the row goes under the debit account; with
    // the credit account alone, under that one; with neither, there is no Part B row. Three
    // entries therefore give two rows.
    lancar(1, QDateTime(QDate(2024, 3, 8), QTime(0, 0)), 9042, "250", "Compensação", 0, 9040, 9041);
    lancar(2, QDateTime(QDate(2024, 3, 9), QTime(0, 0)), 9042, "30", "Só crédito", 0, 0, 9041);
    lancar(3, QDateTime(QDate(2024, 3, 9), QTime(0, 0)), 9042, "10", "Sem parte B");

    TfmCtbLalur& w = janela();
    {
        fmCtbLalurRelatorios = new TfmCtbLalurRelatorios();
        struct Liberar {
            ~Liberar()
            {
                delete fmCtbLalurRelatorios;
                fmCtbLalurRelatorios = nullptr;
            }
        } liberar;
        // Returns whether the period has Part B rows: true for March here, false for April below.
        ASSERT_TRUE(w.GerarDadosParteB(1, QDate(2024, 3, 1), QDate(2024, 3, 31)));
        db::ClientDataSet& b = fmCtbLalurRelatorios->cdsParteB;
        struct Linha {
            const char* conta;
            const char* debito;
            const char* credito;
            const char* historico;
        } linhas[] = {{"9040Prejuízos a compensar", "250", "0", "Compensação"}, {"9041Contrapartida", "0", "30", "Só crédito"}};
        ASSERT_EQ(b.recordCount(), 2);
        b.first();
        for (const Linha& l : linhas) {
            EXPECT_EQ(b.fieldByName("CONTA").asString(), QString::fromUtf8(l.conta));
            EXPECT_EQ(b.fieldByName("DEBITO").asCurrency(), reais(l.debito)) << l.conta;
            EXPECT_EQ(b.fieldByName("CREDITO").asCurrency(), reais(l.credito)) << l.conta;
            EXPECT_EQ(b.fieldByName("HISTORICO").asString(), QString::fromUtf8(l.historico));
            EXPECT_EQ(b.fieldByName("MES").asInteger(), 3);
            EXPECT_EQ(b.fieldByName("SALDO").asCurrency(), Currency());
            b.next();
        }
        EXPECT_FALSE(w.GerarDadosParteB(1, QDate(2024, 4, 1), QDate(2024, 4, 30)));
    }

    // April has no Part B entry: its warning, and the other reports still preview.
    w.pcLalur->setCurrentWidget(w.tsRelatorios);
    w.dePeriodoDe->setDate(QDate(2024, 4, 1));
    w.dePeriodoAte->setDate(QDate(2024, 4, 30));
    w.cklsRelatoriosLalur->setChecked(0, false);
    w.cklsRelatoriosLalur->setChecked(2, false);
    // Two reports stay marked besides Part B. The viewer opens for one before the warning and for
    // the other after it, which shows that the empty Part B does not stop the run.
    driver.expectForm("fmVisualizadorRelatorio", {}, ui::ModalResult::Cancel)
        .expectWarning("Aviso: não existem registros para Visualização da Parte B!")
        .expectForm("fmVisualizadorRelatorio", {}, ui::ModalResult::Cancel);
    w.btVisualizar->click();
    // The window makes its own report form for the preview and must leave the global null
    // afterwards. The block above cleared the test's form for the same reason.
    EXPECT_EQ(fmCtbLalurRelatorios, nullptr);
}

TEST_F(LalurTest, ActivationLoadsTheYearAndF4ThePeriodAsked)
{
    const int ano = QDate::currentDate().year();
    // Dates sit on the edges of both periods. Entries 1 and 2 are the first and last day of the
    // current year; 4 and 5 are the first and last day of March 2024. Entries 2 and 5 carry a time
    // of day, so a period that ended at midnight of its last day would lose them.
    lancar(1, QDateTime(QDate(ano, 1, 1), QTime(0, 0)), 0, "1");
    lancar(2, QDateTime(QDate(ano, 12, 31), QTime(15, 30)), 0, "2");
    lancar(3, QDateTime(QDate(ano - 1, 12, 31), QTime(0, 0)), 0, "3");
    lancar(4, QDateTime(QDate(2024, 3, 1), QTime(0, 0)), 0, "4");
    lancar(5, QDateTime(QDate(2024, 3, 31), QTime(10, 0)), 0, "5");
    lancar(6, QDateTime(QDate(2024, 4, 1), QTime(0, 0)), 0, "6");
    auto codigos = [this] {
        QStringList out;
        db::Query& q = data().quCtbLalur;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName("LACODIGO").asString();
        // Sorted as text, so the checks do not depend on the order of the query; single-digit
        // codes keep that order numeric.
        out.sort();
        return out;
    };

    CriaJanelaCtb("fmCtbLalur");
    ASSERT_TRUE(fmCtbLalur);
    EXPECT_EQ(fmCtbLalur->windowTitle(), "Livro de Apuração do Lucro Real - LALUR");
    TfmCtbLalur& w = janela();
    EXPECT_EQ(w.pcLalur->activePage(), w.tsLctos);
    EXPECT_EQ(codigos(), QStringList({"1", "2"}));

    // F4 over the active window: coming back from its prompts keeps the period.
    w.activateWindow();
    // Activation is a request to the window system and takes effect later, so the key must wait
    // until the window really is the active one.
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == &w; }));
    driver.expectForm("fmSelecionaData", dia(QDate(2024, 3, 1))).expectForm("fmSelecionaData", dia(QDate(2024, 3, 31)));
    QTest::keyClick(w.dbgdLctosLalur, Qt::Key_F4);
    EXPECT_EQ(codigos(), QStringList({"4", "5"}));
    // The window manager gives the focus back once the prompt is gone.
    auto evento = [&](QEvent::Type tipo) {
        QEvent e(tipo);
        QApplication::sendEvent(&w, &e);
    };
    // An activation with no deactivation before it stands for the return from the window's own
    // prompts, and the period asked for must stay.
    evento(QEvent::WindowActivate);
    EXPECT_EQ(codigos(), QStringList({"4", "5"}));

    // A visit from another window reloads the year.
    evento(QEvent::WindowDeactivate);
    evento(QEvent::WindowActivate);
    EXPECT_EQ(codigos(), QStringList({"1", "2"}));
    EXPECT_EQ(w.stInfoLctos->panelText(1), "F4 - Pesquisa Período");
}

TEST_F(LalurTest, AlterarOrdenacaoAndExcluirContaFromTheTreeMenu)
{
    planoLalur();
    // Code 6301 exists in company 2 alone, so its refusal below shows that the check looks at the
    // codes of other companies too.
    inserir({9100, "De outra empresa", "3", "A", "6301", "L", 2});
    TfmCtbLalur& w = plano();
    w.tvPlanoCtas->setCurrentItem(no(w, "3/6.1.01"));
    struct Caso {
        const char* codigo;  // typed; empty cancels
        const char* aviso;
        const char* gravado;
    } casos[] = {{"6201", "Aviso: Ordenação Contábil já existe no Plano de Contas!", "6101"},
                 {"6301", "Aviso: Ordenação Contábil já existe no Plano de Contas!", "6101"},
                 {"", nullptr, "6101"},
                 {"6102", nullptr, "6102"}};
    for (const Caso& c : casos) {
        if (*c.codigo)
            driver.expectForm("fmSelecionaMascara", mascara(c.codigo));
        else
            driver.expectForm("fmSelecionaMascara", {}, ui::ModalResult::Cancel);
        if (c.aviso)
            driver.expectWarning(QString::fromUtf8(c.aviso));
        menu(w, "miAlterarOrdenacao");
        EXPECT_EQ(gravado(9003, "PCORDENACAO"), c.gravado) << c.codigo;
        EXPECT_EQ(contaLalur().state(), db::DataSetState::Browse) << c.codigo;
    }
    // The tree is not rebuilt by the change.
    EXPECT_NE(no(w, "3/6.1.01 - Multas"), nullptr);

    w.tvPlanoCtas->setCurrentItem(no(w, "3/6.2.01"));
    driver.expectQuestion("Deseja excluir o registro corrente ?", "Sim");
    menu(w, "miExcluirConta");
    EXPECT_EQ(scalar("select count(*) from ACBC15PC where PACODIGO = 1 and PCCODIGO = 9005").asInt(), 0);
    EXPECT_EQ(no(w, "3/6.2.01"), nullptr);
    // The deletion does rebuild the tree, so the code changed earlier appears now as 6.1.02, and
    // the total drops from 5 to 4. Company 2's account is not counted.
    EXPECT_NE(no(w, "3/6.1.02 - Multas"), nullptr);
    EXPECT_EQ(w.stInfoPlanoCtas->panelText(0), "Total de Registros: 4");
}

namespace {

// The account search answered with the account of that code.
std::function<void(ui::Form&)> contaEscolhida(const char* codigo)
{
    // Narrows the search to the code and then runs the grid's double-click handler, which does the
    // choosing. The pointer itself is captured, so pass a string literal, which is still there
    // when the driver calls back.
    return [codigo](ui::Form& form) {
        auto& s = static_cast<TfmPesquisaCtbConta&>(form);
        s.Pesquisar(codigo, "", "", "", "");
        s.dbgdPlanoContas->OnDblClick();
    };
}

}  // namespace

TEST_F(LalurTest, GridEllipsesStoreTheChosenAccountOrHistory)
{
    planoLalur();
    // Dated in the current year because activation loads that year alone; the account fields start
    // at 0, so the values checked later can come from nowhere but the searches.
    lancar(1, QDateTime(QDate(QDate::currentDate().year(), 2, 1), QTime(0, 0)), 0, "10");
    TfmCtbLalur& w = janela();
    db::Query& q = data().quCtbLalur;
    ASSERT_EQ(q.recordCount(), 1);
    struct Caso {
        int coluna;
        const char* campo;
        const char* conta;
    } casos[] = {{2, "LAPARTEA", "9003"}, {3, "LAPARTEBDEBITO", "9005"}, {4, "LAPARTEBCREDITO", "9001"}};
    for (const Caso& c : casos) {
        // One button handler serves several columns and goes by the selected one: 2, 3 and 4 open
        // the account search, and 5 opens the history lookup.
        w.dbgdLctosLalur->setSelectedIndex(c.coluna);
        driver.expectForm("fmPesquisaCtbConta", contaEscolhida(c.conta), ui::ModalResult::None);
        w.dbgdLctosLalur->OnEditButtonClick();
        EXPECT_EQ(q.fieldByName(c.campo).asString(), c.conta) << c.campo;
    }
    // Standard histories: the general lookup of kind 33, its first row chosen.
    w.dbgdLctosLalur->setSelectedIndex(5);
    driver.expectForm("fmPesquisaGeral", {});
    w.dbgdLctosLalur->OnEditButtonClick();
    EXPECT_EQ(q.fieldByName("HCCODIGO").asInteger(), 1);
    q.post();
    // The searches fill the row being edited and the post stores it. Joining the four columns
    // checks them in one comparison, and a null in one of them would make the whole text null in
    // standard SQL.
    EXPECT_EQ(scalar("select LAPARTEA || '|' || LAPARTEBDEBITO || '|' || LAPARTEBCREDITO || '|' || HCCODIGO "
                     "from ACBM30LA where LACODIGO = 1")
                  .asString(),
              "9003|9005|9001|1");
}

TEST_F(LalurTest, LocalizarContaSelectsItsNode)
{
    planoLalur();
    TfmCtbLalur& w = plano();
    driver.expectForm("fmPesquisaCtbConta", contaEscolhida("9005"), ui::ModalResult::None);
    menu(w, "miLocalizarConta");
    // The search moves the tree's selection, and the details panel follows it to the same account.
    EXPECT_EQ(w.tvPlanoCtas->currentItem(), no(w, "3/6.2.01"));
    EXPECT_EQ(campo("PCCODIGO"), "9005");
}

TEST_F(LalurTest, ANewAccountWhoseCodeWasTakenMeanwhileIsRefusedAtSave)
{
    planoLalur();
    TfmCtbLalur& w = plano();
    w.tvPlanoCtas->setCurrentItem(no(w, "Plano de Contas"));
    driver.expectQuestion("Deseja adicionar uma Nova Conta de Primeiro Nível?", "Sim")
        .expectForm("fmSelecionaMascara", mascara("8"));
    menu(w, "miAdicionarConta");
    db::DataSet& q = contaLalur();
    ASSERT_EQ(q.state(), db::DataSetState::Insert);
    // The code is proposed when the insert starts and nothing reserves it in the table, which is
    // why the save has to check it again.
    const int codigo = int(q.fieldByName("PCCODIGO").asInteger());
    q.fieldByName("PCDESCRICAO").setValue("Nova conta");
    // Another user takes the same code before the save.
    inserir({codigo, "De outro usuário", "1", "S", "9"});
    driver.expectWarning("Código já cadastrado para Empresa corrente.");
    w.bbSalvar->click();
    // The refused row stays in Insert with its values, so a changed code is enough to save it at
    // the second try.
    EXPECT_EQ(q.state(), db::DataSetState::Insert);
    EXPECT_EQ(gravado(codigo, "PCDESCRICAO"), "De outro usuário");

    // With a free code it saves, and the tree shows it.
    q.fieldByName("PCCODIGO").setValue(codigo + 1);
    w.bbSalvar->click();
    EXPECT_EQ(gravado(codigo + 1, "PCORDENACAO"), "8");
    EXPECT_NE(no(w, "1/8 - Nova conta"), nullptr);
}

// The chart window and the book each show an account of their own: what one
// loads, types or closes leaves the other's account as it was.
TEST_F(LalurTest, TheChartWindowAndTheBookEachKeepTheirAccount)
{
    planoLalur();
    auto& janelaPlano = *static_cast<TfmCtbPlanoContas*>(InstanciaCtbPlanoContas());
    janelaPlano.FormActivate();
    // Account 5 is the database's "Caixa Geral", and the account after it is "Banco"; the steps
    // below move between these two.
    janelaPlano.CarregaConta(5);
    TfmCtbLalur& w = plano();
    // What each window's details panel shows: code and description.
    auto mostra = [](TfrCamposConta* painel) {
        return painel->dbedCodigo->text() + " " + painel->dbedDescricao->text();
    };
    const QString caixa = mostra(janelaPlano.frCamposConta);
    ASSERT_TRUE(caixa.endsWith("Caixa Geral")) << caixa.toStdString();

    // The steps build on one another, so their order matters. An empty livro means that the book's
    // panel is not checked after that step.
    const struct Passo {
        const char* nome;
        std::function<void()> faz;
        const char* plano;  // what the chart window shows after it
        const char* livro;  // and the book
    } passos[] = {
        {"the book's tree loaded", [] {}, "Caixa Geral", ""},
        {"a node selected in the book", [&] { w.tvPlanoCtas->setCurrentItem(no(w, "3/6.1.01")); }, "Caixa Geral",
         "Multas"},
        {"the book's description typed",
         [&] {
             // The edit is left open on purpose: the next two steps move and print in the chart
             // window, and the typed text must survive both until the book is saved.
             contaLalur().edit();
             contaLalur().fieldByName("PCDESCRICAO").setValue("Multas fiscais");
         },
         "Caixa Geral", "Multas fiscais"},
        {"the chart window on its next account", [&] { janelaPlano.frCamposConta->sbProx->click(); }, "Banco",
         "Multas fiscais"},
        {"the chart window's report", [&] {
             driver.expectForm("fmVisualizadorRelatorio", {}, ui::ModalResult::Cancel);
             janelaPlano.bbRelatorio->click();
         },
         "Banco", "Multas fiscais"},
        {"the book saved", [&] { w.bbSalvar->click(); }, "Banco", ""},
        {"the book's tree reloaded", [&] { w.ckCtasLALUR->OnClick(); }, "Banco", ""},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.nome);
        p.faz();
        // Checked after each step, so that a prompt that did not come is reported under the name
        // of the step that should have raised it.
        driver.verify();
        EXPECT_TRUE(mostra(janelaPlano.frCamposConta).contains(p.plano)) << mostra(janelaPlano.frCamposConta).toStdString();
        EXPECT_EQ(janelaPlano.dsPlanoContas.dataSet()->recordCount(), 1);
        if (*p.livro) {
            EXPECT_TRUE(mostra(w.frCamposConta).endsWith(p.livro)) << mostra(w.frCamposConta).toStdString();
        }
    }
    EXPECT_EQ(gravado(9003, "PCDESCRICAO"), "Multas fiscais");
    EXPECT_EQ(janelaPlano.dsPlanoContas.dataSet()->state(), db::DataSetState::Browse);

    // Closing the book leaves the chart window on its account.
    const QString antes = mostra(janelaPlano.frCamposConta);
    // Closing clears the global, which is also why TearDown tests it before closing the book.
    w.Close();
    ASSERT_FALSE(fmCtbLalur);
    EXPECT_TRUE(janelaPlano.dsPlanoContas.dataSet()->isActive());
    EXPECT_EQ(mostra(janelaPlano.frCamposConta), antes);
    // Going back one account from "Banco" shows that the chart window can still move through its
    // accounts with the book closed.
    janelaPlano.frCamposConta->sbAnt->click();
    EXPECT_TRUE(mostra(janelaPlano.frCamposConta).endsWith("Caixa Geral"));
}
