// The GNRE revenue register and the classification-to-agreement links: the rows
// its rules save or refuse, the official code lists that follow the row's state
// and revenue, the searches, and the close that lets go of the lists.
#include "DbControls.h"
#include "DbGrid.h"
#include "JanelaLivroFiscalTest.h"
#include "TestDirs.h"
#include "UiDriver.h"
#include "uCadRecGNRE.h"
#include "uLFGNREReceitas.h"
#include "uListasCadastro.h"

#include <QApplication>
#include <QDir>

using namespace ctb;
using namespace ctb::fiscal_books;

class GNREReceitasTest : public JanelaLivroFiscalTest {
protected:
    void SetUp() override
    {
        JanelaLivroFiscalTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* t : {"AFVC09IG", "AFVC10GNRE", "AFVC12RECGNRE"})
            dm->Database1.execute(QStringLiteral("delete from %1").arg(t));
        // Revenues of RS and SP; SP's 100102 has two details and a product, 100110 a detail of its own.
        codigo("GNREREC", "100099", "ICMS ST RS", "RS", "1", nullptr);
        codigo("GNREREC", "100102", "ICMS Consumidor Final", "SP", "2", nullptr);
        codigo("GNREREC", "100110", "ICMS Importacao", "SP", "3", nullptr);
        codigo("GNREDET", "000010", "Detalhe dez", "SP", "10", "2");
        codigo("GNREDET", "000011", "Detalhe onze", "SP", "11", "2");
        codigo("GNREDET", "000031", "Detalhe de outra", "SP", "12", "3");
        codigo("GNREPROD", "88", "Produto oitenta e oito", "SP", "20", "2");
        codigo("TABELA5.4", "000", "ICMS a recolher", nullptr, "30", nullptr);
        codigo("TABELA5.4", "001", "ICMS ST a recolher", nullptr, "31", nullptr);
    }
    void fecharJanelas() override
    {
        if (fmLFGNREReceitas)
            fechar(fmLFGNREReceitas.get(), q());
        if (fmCadRecGNRE)
            fechar(fmCadRecGNRE.get(), frame::dmCtb->quClasRecGNRE);
    }

    void codigo(const char* id, const char* tag, const char* descricao, const char* uf, const char* igcodigo,
                const char* pai)
    {
        auto texto = [](const char* s) { return s ? db::Value(QString::fromUtf8(s)) : db::Value(); };
        dm->Database1.execute("insert into AFVC09IG (IGID, IGTAGCODIGO, IGTAGDESCRICAO, IGDESCCOD, IGGRUPOCST, "
                              "IGCODIGO, IGCODIGOPAI) values (:id, :tag, :d, :dc, :uf, :c, :pai)",
                              {{"id", id}, {"tag", tag}, {"d", descricao},
                               {"dc", QString::fromUtf8(tag) + " - " + QString::fromUtf8(descricao)},
                               {"uf", texto(uf)}, {"c", igcodigo}, {"pai", texto(pai)}});
    }
    void receita(int codigo, const char* uf, const char* id, const char* receita, const char* detalhe = nullptr)
    {
        dm->Database1.execute("insert into AFVC10GNRE (RECODIGO, REUFDESTINO, REID, RECODIGORECEITA, "
                              "REDETALHERECEITA) values (:c, :uf, :id, :r, :d)",
                              {{"c", codigo}, {"uf", uf}, {"id", id}, {"r", receita},
                               {"d", detalhe ? db::Value(QString(detalhe)) : db::Value()}});
    }

    TfmLFGNREReceitas& janela()
    {
        data();
        TfmLFGNREReceitas* f = static_cast<TfmLFGNREReceitas*>(InstanciaLFGNREReceitas());
        f->Show();
        QApplication::setActiveWindow(f);
        EXPECT_TRUE(q().isActive());
        return *f;
    }
    db::Query& q() { return frame::dmCtb->quLFReceitaGNRE; }
    QString campo(const char* nome) { return q().fieldByName(nome).asString(); }
    static QStringList itens(const QComboBox* c)
    {
        QStringList out;
        for (int i = 0; i < c->count(); ++i)
            out << c->itemText(i).section(u' ', 0, 0);
        return out;
    }
    static void escolhe(QComboBox* c, const QString& texto)
    {
        QApplication::setActiveWindow(c->window());
        const int i = c->findText(texto, Qt::MatchStartsWith);
        ASSERT_GE(i, 0) << texto.toStdString();
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
};

TEST_F(GNREReceitasTest, ARowIsSavedOnlyWhenItsRulesAllow)
{
    receita(5, "MG", "S", "100099");
    TfmLFGNREReceitas& f = janela();
    EXPECT_EQ(f.caption(), "Cadastro de Receitas da GNRE");
    struct Caso {
        const char* tipo;
        const char* uf;
        const char* receita;  // nullptr: none chosen
        const char* recusa;   // nullptr: saved
    };
    const Caso casos[] = {
        {nullptr, "SP", "100102", "Você deve informar o tipo da receita."},
        {"ST", nullptr, nullptr, "Você deve informar a UF de destino da receita."},
        {"FCP", "SP", nullptr, "Você deve informar o código da receita."},
        {"ST", "MG", nullptr, "Você deve informar o código da receita."},
        {"PartilhaICMS", "RJ", nullptr, nullptr},
        {"FCP", "SP", "100102", nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.recusa ? c.recusa : "gravada");
        f.bbNovo->click();
        EXPECT_EQ(q().fieldByName("RECODIGO").asInteger(), -1);
        if (c.tipo)
            escolhe(f.dbcbTipo, QString::fromUtf8(c.tipo));
        if (c.uf)
            escolhe(f.dbcbUF, c.uf);
        if (c.receita)
            escolhe(f.dblcReceita, c.receita);
        if (c.recusa)
            driver.expectWarning(QString::fromUtf8(c.recusa));
        f.bbSalvar->click();
        driver.verify();
        EXPECT_EQ(q().state(), c.recusa ? db::DataSetState::Insert : db::DataSetState::Browse);
        if (c.recusa)
            f.bbCancelar->click();
    }
    EXPECT_EQ(scalar("select list(REUFDESTINO || REID || coalesce(RECODIGORECEITA, '-') || ':' || "
                     "coalesce(REDESCRICAORECEITA, '-'), ' ') from (select * from AFVC10GNRE order by REUFDESTINO)")
                  .asString(),
              "MGS100099:- RJP-:- SPF100102:ICMS Consumidor Final");

    // A second ST for MG, with a code: refused by its own rule.
    f.bbNovo->click();
    escolhe(f.dbcbTipo, "ST");
    escolhe(f.dbcbUF, "MG");
    codigo("GNREREC", "100137", "ICMS ST MG", "MG", "4", nullptr);
    f.CarregaListagens();
    escolhe(f.dblcReceita, "100137");
    driver.expectWarning("Você já configurou este tipo de receita para este estado.");
    f.bbSalvar->click();
    driver.verify();
    EXPECT_EQ(q().state(), db::DataSetState::Insert);
    f.bbCancelar->click();
    EXPECT_EQ(scalar("select count(*) from AFVC10GNRE where REUFDESTINO = 'MG'").asInt(), 1);
}

TEST_F(GNREReceitasTest, ANewRowNeverTakesACodeStoredWithoutTheGenerator)
{
    // Rows another program wrote with its own codes, the generator left behind them.
    scalar("select gen_id(GEN_GNRERECODIGO, -gen_id(GEN_GNRERECODIGO, 0)) from rdb$database");
    receita(1, "RS", "S", "100099");
    receita(2, "SP", "S", "100102");
    receita(3, "MG", "S", "100099");
    TfmLFGNREReceitas& f = janela();
    for (const char* uf : {"RJ", "PR"}) {
        SCOPED_TRACE(uf);
        f.bbNovo->click();
        escolhe(f.dbcbTipo, "FCP");
        escolhe(f.dbcbUF, uf);
        if (QString(uf) == "PR") {
            codigo("GNREREC", "100129", "ICMS FCP PR", "PR", "6", nullptr);
            f.CarregaListagens();
            escolhe(f.dblcReceita, "100129");
        }
        f.bbSalvar->click();
        EXPECT_EQ(q().state(), db::DataSetState::Browse);
    }
    // Both saved, after the stored rows and in the order typed; the rows read back by the codes shown.
    EXPECT_EQ(scalar("select list(REUFDESTINO, ' ') from (select * from AFVC10GNRE order by RECODIGO)").asString(),
              "RS SP MG RJ PR");
    EXPECT_EQ(scalar("select REUFDESTINO from AFVC10GNRE where RECODIGO = :c", {{"c", q().fieldByName("RECODIGO").value()}})
                  .asString(),
              "PR");
}

TEST_F(GNREReceitasTest, TheListsFollowTheStateAndTheRevenue)
{
    receita(1, "SP", "S", "100102", "000010");
    TfmLFGNREReceitas& f = janela();
    f.CarregaListagens();
    // Only the state's revenues, and only the children of the row's revenue.
    EXPECT_EQ(itens(f.dblcReceita), (QStringList{"100102", "100110"}));
    EXPECT_TRUE(f.dblcDetalhe->isEnabled());
    EXPECT_EQ(itens(f.dblcDetalhe), (QStringList{"000010", "000011"}));
    EXPECT_EQ(itens(f.dblcProduto), QStringList{"88"});
    EXPECT_EQ(itens(f.dblcObrigacao), (QStringList{"000", "001"}));
    EXPECT_EQ(f.dblcDetalhe->currentText(), "000010 - Detalhe dez");

    // A detail and a product chosen take their descriptions.
    escolhe(f.dblcDetalhe, "000011");
    escolhe(f.dblcProduto, "88");
    EXPECT_EQ(campo("REDESCRICAODETALHE"), "Detalhe onze");
    EXPECT_EQ(campo("REDESCRICAOPRODUTO"), "Produto oitenta e oito");
    // Another revenue of the state: its own details, the chosen ones cleared.
    escolhe(f.dblcReceita, "100110");
    EXPECT_EQ(campo("REDESCRICAORECEITA"), "ICMS Importacao");
    EXPECT_EQ(campo("REDETALHERECEITA") + campo("REPRODUTORECEITA"), "");
    EXPECT_EQ(itens(f.dblcDetalhe), QStringList{"000031"});
    EXPECT_EQ(itens(f.dblcProduto), QStringList{});

    // Another state: revenue, detail, product and descriptions cleared, RS's revenues listed.
    escolhe(f.dblcReceita, "100102");
    escolhe(f.dblcDetalhe, "000010");
    escolhe(f.dblcProduto, "88");
    escolhe(f.dbcbUF, "RS");
    for (const char* c : {"RECODIGORECEITA", "REDESCRICAORECEITA", "REDETALHERECEITA", "REDESCRICAODETALHE",
                          "REPRODUTORECEITA", "REDESCRICAOPRODUTO"})
        EXPECT_TRUE(q().fieldByName(c).isNull()) << c;
    EXPECT_EQ(itens(f.dblcReceita), QStringList{"100099"});
    // No revenue: detail and product disabled, keeping what they listed.
    EXPECT_FALSE(f.dblcDetalhe->isEnabled());
    EXPECT_FALSE(f.dblcProduto->isEnabled());
    EXPECT_EQ(itens(f.dblcDetalhe), (QStringList{"000010", "000011"}));
    escolhe(f.dblcReceita, "100099");
    EXPECT_TRUE(f.dblcDetalhe->isEnabled());
    EXPECT_EQ(itens(f.dblcDetalhe), QStringList{});

    // Leaving the state list, or the revenue list, by the keyboard reads the lists again.
    codigo("GNREREC", "100140", "Outra de RS", "RS", "7", nullptr);
    f.dbcbUF->setFocus();
    QTest::keyClick(f.dbcbUF, Qt::Key_Tab);
    EXPECT_EQ(itens(f.dblcReceita), (QStringList{"100099", "100140"}));
    codigo("GNREDET", "000099", "Detalhe RS", "RS", "13", "1");
    f.dblcReceita->setFocus();
    QTest::keyClick(f.dblcReceita, Qt::Key_Tab);
    EXPECT_EQ(itens(f.dblcDetalhe), QStringList{"000099"});
    f.bbCancelar->click();
}

TEST_F(GNREReceitasTest, ARevenueNotAmongTheStatesDisablesDetailAndProduct)
{
    receita(1, "SP", "S", "100099");  // RS's revenue on a SP row
    TfmLFGNREReceitas& f = janela();
    f.CarregaListagens();
    EXPECT_EQ(itens(f.dblcReceita), (QStringList{"100102", "100110"}));
    EXPECT_FALSE(f.dblcDetalhe->isEnabled());
    EXPECT_FALSE(f.dblcProduto->isEnabled());
    // The lists loaded at creation stay as they were.
    EXPECT_EQ(itens(f.dblcDetalhe), (QStringList{"000010", "000011", "000031"}));
}

TEST_F(GNREReceitasTest, AMoveRebuildsTheListsOnlyWhileTheWindowIsActive)
{
    receita(1, "RS", "S", "100099");
    receita(2, "SP", "S", "100102");
    TfmLFGNREReceitas& f = janela();
    ASSERT_EQ(campo("REUFDESTINO"), "RS");
    f.bbProximo->click();
    EXPECT_EQ(itens(f.dblcReceita), (QStringList{"100102", "100110"}));
    EXPECT_EQ(itens(f.dblcDetalhe), (QStringList{"000010", "000011"}));

    ui::Form outra(QStringLiteral("fmOutra"));
    outra.Show();
    QApplication::setActiveWindow(&outra);
    ASSERT_EQ(ui::activeFormName(), "fmOutra");
    q().prior();
    EXPECT_EQ(campo("REUFDESTINO"), "RS");
    EXPECT_EQ(itens(f.dblcReceita), (QStringList{"100102", "100110"}));
    outra.hide();
    QApplication::setActiveWindow(&f);
    q().next();
    q().prior();
    EXPECT_EQ(itens(f.dblcReceita), QStringList{"100099"});
}

TEST_F(GNREReceitasTest, CarregaImpostosGeraisBindsTheConditionsValues)
{
    auto lista = ug::CriarIbQuery();
    struct Caso {
        const char* uf;
        QStringList codigos;
    };
    codigo("GNREREC", "100200", "Sem estado", nullptr, "5", nullptr);
    // Values longer than IGGRUPOCST's 10 characters list nothing, as any other stranger does.
    const Caso casos[] = {{"SP", {"100102", "100110"}},
                          {"RS", {"100099"}},
                          {"", {"100200"}},
                          {"SP' or 1=1", {}},
                          {"SP' or 1=1 or IGID = 'GNREREC' --", {}},
                          {"SPSPSPSPSPS", {}}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.uf);
        ug::CarregaImpostosGerais(*lista, "GNREREC", CondicaoEstadoGNRE(QString::fromUtf8(c.uf)));
        QStringList codigos;
        for (lista->first(); !lista->eof(); lista->next())
            codigos << lista->fieldByName("IGTAGCODIGO").asString();
        EXPECT_EQ(codigos, c.codigos);
    }
    ug::CarregaImpostosGerais(*lista, "TABELA5.4");
    EXPECT_EQ(lista->recordCount(), 2);
}

TEST_F(GNREReceitasTest, TheUpdateButtonAsksForEveryListAndReloadsThem)
{
    TfmLFGNREReceitas& f = janela();
    dm->Database1.execute("insert into AFVC09IG (IGID, IGTAGCODIGO, IGDESCCOD, IGCODIGO) "
                          "values ('TABELA5.4', '002', '002 - Outra', '32')");
    for (int i = 0; i < 4; ++i)
        driver.expectWarning("Atualização das tabelas oficiais não disponível.");
    f.SbAtualizaListagemReceitas->click();
    driver.verify();
    EXPECT_EQ(itens(f.dblcObrigacao), (QStringList{"000", "001", "002"}));
}

TEST_F(GNREReceitasTest, TheKeyboardReachesEveryControlAndTheCloseLetsGoOfTheLists)
{
    receita(1, "SP", "S", "100102");
    TfmLFGNREReceitas& f = janela();
    f.bbNovo->click();
    const QStringList caminho = test::tabWalk(f);
    // The new row's typing starts at its first field: the code is given by the save.
    EXPECT_EQ(caminho, (QStringList{"dbcbTipo", "dbcbUF", "dbedConvenio", "dblcReceita", "dblcObrigacao",
                                    "dbedCampoExtra", "bbAnterior", "bbProximo", "bbNovo", "bbSalvar", "bbCancelar",
                                    "bbExcluir", "bbImprimir", "bbSair", "dbgdRegistros", "SbAtualizaListagemReceitas"}));
    // Detail and product are disabled: a new row has no revenue yet.
    EXPECT_FALSE(f.dblcDetalhe->isEnabled());
    EXPECT_EQ(test::notReached(f, caminho), QStringList{});
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/gnre_revenues.png"));

    // A half-typed row that cannot be saved keeps the window, and its lists, and says why.
    escolhe(f.dbcbTipo, "FCP");
    QTest::keyClick(f.dbcbTipo, Qt::Key_Escape);
    EXPECT_TRUE(fmLFGNREReceitas);
    EXPECT_EQ(q().state(), db::DataSetState::Insert);
    driver.expectWarning("Você deve informar a UF de destino da receita.");
    f.bbSair->click();
    driver.verify();
    ASSERT_TRUE(fmLFGNREReceitas);
    EXPECT_NE(f.quReceitas, nullptr);

    // Saved on the way out; each list query is destroyed, which lets go of a source on it.
    escolhe(f.dbcbUF, "RJ");
    std::vector<std::unique_ptr<db::DataSource>> olhos;
    for (db::Query* l : {f.quReceitas.get(), f.quDetalhes.get(), f.quProdutos.get(), f.quObrigacoes.get()})
        olhos.push_back(std::make_unique<db::DataSource>(l));
    f.bbSair->click();
    QApplication::processEvents();
    EXPECT_FALSE(fmLFGNREReceitas);
    EXPECT_FALSE(q().isActive());
    for (const auto& o : olhos)
        EXPECT_EQ(o->dataSet(), nullptr);
    EXPECT_EQ(traceOf("[TfmLFGNREReceitas.FormClose]"),
              (QStringList{"***INICIO", "***INICIO", "Vai liberar query's dinamicas", "***FIM"}));
    EXPECT_EQ(scalar("select REUFDESTINO || REID from AFVC10GNRE where RECODIGO <> 1").asString(), "RJF");
}

TEST_F(GNREReceitasTest, TheMainProgramOpensTheWindowByName)
{
    data();
    ::CriaJanelaCtb("fmLFGNREReceitas");
    ASSERT_TRUE(fmLFGNREReceitas);
    EXPECT_TRUE(fmLFGNREReceitas->isVisible());
    EXPECT_EQ(fmLFGNREReceitas->lbGrade->text(), "Cadastradas");
    EXPECT_EQ(fmLFGNREReceitas->dbgdRegistros->columnCount(), 9);
}

// ---------------------------------------------------------------- links

class CadRecGNRETest : public GNREReceitasTest {
protected:
    void SetUp() override
    {
        GNREReceitasTest::SetUp();
        if (IsSkipped())
            return;
        dm->Database1.execute("delete from AFVC1201 where CODIGO in (501, 502)");
        dm->Database1.execute("insert into AFVC1201 (CODIGO, NUMERO_CF, DESCRICAO_CF) values (501, '22030000', 'Cervejas')");
        dm->Database1.execute("insert into AFVC1201 (CODIGO, NUMERO_CF, DESCRICAO_CF) values (502, '22021000', 'Aguas Xyzzy')");
        dm->Database1.execute("insert into AFVC12RECGNRE (RECODIGO, RECODIGO_CF, REESTADO, RECONVENIO) "
                              "values (1, 501, 'MG', 'ICMS 52/17')");
        dm->Database1.execute("insert into AFVC12RECGNRE (RECODIGO, RECODIGO_CF, REESTADO, RECONVENIO) "
                              "values (2, 502, 'SP', 'ICMS 142/18')");
    }
    db::Query& l() { return frame::dmCtb->quClasRecGNRE; }
    TfmCadRecGNRE& vinculos(qint64 classificacao)
    {
        data();
        TfmCadRecGNRE& f = AbreVinculosGNRE(classificacao);
        QApplication::setActiveWindow(&f);
        return f;
    }
};

TEST_F(CadRecGNRETest, NovoTakesTheClassificationAndADuplicateIsRefused)
{
    TfmCadRecGNRE& f = vinculos(501);
    EXPECT_EQ(f.caption(), "Vínculo da Classificação Fiscal com o Convênio da GNRE");
    EXPECT_EQ(l().recordCount(), 1);
    EXPECT_FALSE(f.bbImprimir->isVisibleTo(&f));
    struct Caso {
        const char* uf;
        const char* recusa;  // nullptr: saved
    };
    for (const Caso& c : {Caso{"MG", "Já existe este Convênio cadastrado para Classificação Fiscal neste Estado. "
                                     "Gravação abortada."},
                          Caso{"RS", nullptr}}) {
        SCOPED_TRACE(c.uf);
        f.bbNovo->click();
        EXPECT_EQ(l().fieldByName("RECODIGO_CF").asInteger(), 501);
        EXPECT_EQ(l().fieldByName("NUMERO_CF").asString(), "22030000");
        escolhe(f.dbcbEstado, c.uf);
        digita(f.dbedConvenio, "ICMS 52/17");
        if (c.recusa)
            driver.expectWarning(QString::fromUtf8(c.recusa));
        f.bbSalvar->click();
        driver.verify();
        EXPECT_EQ(l().state(), c.recusa ? db::DataSetState::Insert : db::DataSetState::Browse);
        if (c.recusa)
            f.bbCancelar->click();
    }
    EXPECT_EQ(scalar("select list(RECODIGO || ':' || RECODIGO_CF || REESTADO, ' ') from "
                     "(select * from AFVC12RECGNRE order by RECODIGO)")
                  .asString(),
              "1:501MG 2:502SP 3:501RS");
}

TEST_F(CadRecGNRETest, TheSearchesChooseTheClassificationAndMoveToAnyLink)
{
    TfmCadRecGNRE& f = vinculos(501);
    // Beside "Código CF": the row goes into edit and takes the chosen classification.
    driver.expectForm("fmPesquisaGeral", test::escolheNaPesquisa("Xyzzy", "Pesquisa de Classificação Fiscal"));
    f.bbPesquisarCF->click();
    driver.verify();
    EXPECT_EQ(l().state(), db::DataSetState::Edit);
    EXPECT_EQ(l().fieldByName("RECODIGO_CF").asInteger(), 502);
    EXPECT_EQ(l().fieldByName("NUMERO_CF").asString(), "22021000");
    f.bbCancelar->click();

    // Beside "Código": every link reopened, and the chosen one shown though it is another classification's.
    driver.expectForm("fmPesquisaGeral", test::escolheNaPesquisa("142/18"));
    f.bbPesquisar->click();
    driver.verify();
    EXPECT_EQ(l().recordCount(), 2);
    EXPECT_EQ(l().fieldByName("RECODIGO").asInteger(), 2);
    EXPECT_EQ(l().fieldByName("REESTADO").asString(), "SP");
}

TEST_F(CadRecGNRETest, TheKeyboardReachesEveryControlAndClosingSaves)
{
    TfmCadRecGNRE& f = vinculos(501);
    // The window opens on its list of links, and Tab goes round from there.
    const QStringList caminho = test::tabWalk(f);
    EXPECT_EQ(caminho, (QStringList{"dbgdRegistros", "sbProxReg", "bbPesquisar", "dbedCodigoCF", "bbPesquisarCF",
                                    "dbcbEstado", "dbedConvenio", "bbAnterior", "bbProximo", "bbNovo", "bbSalvar",
                                    "bbCancelar", "bbExcluir", "bbSair"}));
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/gnre_links.png"));
    f.bbNovo->click();
    escolhe(f.dbcbEstado, "MG");
    digita(f.dbedConvenio, "ICMS 52/17");
    driver.expectWarning("Já existe este Convênio cadastrado para Classificação Fiscal neste Estado. "
                         "Gravação abortada.");
    f.bbSair->click();
    driver.verify();
    ASSERT_TRUE(fmCadRecGNRE);
    digita(f.dbedConvenio, "ICMS 53/17");
    f.bbSair->click();
    QApplication::processEvents();
    EXPECT_FALSE(fmCadRecGNRE);
    EXPECT_EQ(scalar("select count(*) from AFVC12RECGNRE where RECONVENIO = 'ICMS 53/17'").asInt(), 1);
}
