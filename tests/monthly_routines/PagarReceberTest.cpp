#include "Controls.h"
#include "DbGrid.h"
#include "FiscalFixture.h"
#include "PtBr.h"
#include "ImportacaoFixture.h"
#include "TestDirs.h"
#include "UiDriver.h"
#include "uCtbRotinaMensal.h"
#include "uTitulos.h"

#include <QDir>

using namespace ctb;
using namespace ctb::monthly_routines;


// Titles of the fixture's partners (titulosComParceiros).
class PagarReceberTest : public ImportacaoTest {
protected:
    void SetUp() override
    {
        ImportacaoTest::SetUp();
        if (IsSkipped())
            return;
        titulosComParceiros();
    }

    // The rows posted, "account D|C value local", in the order written.
    QStringList linhas()
    {
        db::Statement s(dm->Database1,
                        "select PCCODIGO, iif(LCVALORDEBITO > 0, 'D', 'C'), cast(LCVALORDEBITO + LCVALORCREDITO as "
                        "integer), coalesce(LCLOCAL, '') from ACBM19LC where LCLOTE = 900 order by LCSEQUENCIA");
        s.execute();
        QStringList out;
        while (s.fetch())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(s.value(0).asString(), s.value(1).asString(), s.value(2).asString(), s.value(3).asString())
                       .trimmed();
        return out;
    }
    // Payables 0000001 and 0000002, each gross 1,000.00 with 150.00 withheld, flagged "S".
    void doisTitulosComRetencao()
    {
        Titulo t;
        t.liquido = "850,00";
        titulo(t);
        t.numero = "0000002";
        titulo(t);
        retencao(false, 1, "150,00", "S");
        retencao(false, 2, "150,00", "S", "0000002");
    }
    QString flag(int codigo)
    {
        return scalar("select coalesce(ICCONTABILIZAR, '') from ALFM40IC where ICCODIGO = :k", {{"k", codigo}})
            .asString();
    }
};

// Each kind of title as its first run posts it, then a second run that finds
// every row already there.
TEST_F(PagarReceberTest, EachTitlePostsItsRowsOnceAndARerunNothing)
{
    struct Caso {
        const char* nome;
        bool receber, semRetencao;
        const char* liquido;
        const char* flag;  // nullptr: no withholding
        int contador;
        QStringList linhas;
        const char* flagDepois;
        QString situacao = " ";
    } casos[] = {
        {"a pagar sem retenção", false, true, "1.000,00", nullptr, 1, {"12 D 1000 01", "21 C 1000 01"}, nullptr},
        {"a pagar, retenção 'S'", false, false, "850,00", "S", 3, {"12 D 1000 01", "24 C 150 01", "21 C 850 01"}, "S"},
        {"a pagar, retenção 'N', título em aberto", false, false, "850,00", "N", 2, {"12 D 1000 01", "21 C 1000 01"},
         "N"},
        {"a pagar, retenção vazia conta como 'N'", false, false, "850,00", "", 2, {"12 D 1000 01", "21 C 1000 01"}, ""},
        // Settled before its first run: the correction finds no partner row yet
        // and leaves the withholding's row as posted.
        {"a pagar quitado, retenção 'N'", false, false, "850,00", "N", 3, {"12 D 1000 01", "24 C 150 01", "21 C 850 01"},
         "S", "*"},
        {"a receber sem retenção", true, true, "1.000,00", nullptr, 1, {"36 C 1000 01", "9 D 1000 01"}, nullptr},
        {"a receber, retenção 'S'", true, false, "850,00", "S", 3, {"36 C 1000 01", "26 D 150 01", "9 D 850 01"}, "S"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("delete from ACBM19LC");
        exec("delete from ALFM40IC");
        exec("delete from ACPC6001");
        exec("delete from ACRC5001");
        Titulo t;
        t.receber = c.receber;
        t.liquido = c.liquido;
        t.situacao = c.situacao;
        titulo(t);
        if (c.flag)
            retencao(c.receber, 1, "150,00", c.flag);
        TfmCtbRotinaMensal& f = abrirTitulos(c.receber, c.semRetencao);
        importarTitulos(f, c.contador);
        EXPECT_EQ(linhas(), c.linhas);
        if (c.flagDepois) {
            EXPECT_EQ(flag(1), c.flagDepois);
        }
        importarTitulos(f, 0);
        EXPECT_EQ(linhas(), c.linhas);
        f.Close();
    }
}

// Without withholdings the pair names each other's account and sequence, for
// both kinds of title.
TEST_F(PagarReceberTest, ThePairWithoutWithholdingsIsLinkedBothWays)
{
    struct Caso {
        bool receber;
        int primeiraConta, segundaConta;
        const char *sequencia, *emitente;
    } casos[] = {{false, 12, 21, "01", "F0001"}, {true, 36, 9, "1", "C0001"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.receber ? "a receber" : "a pagar");
        exec("delete from ACBM19LC");
        Titulo t;
        t.receber = c.receber;
        titulo(t);
        TfmCtbRotinaMensal& f = abrirTitulos(c.receber, true);
        importarTitulos(f, 1);
        db::Statement s(dm->Database1,
                        QStringLiteral("select LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCCONTRAPARTIDASEQ, "
                                       "coalesce(LCMOVIMENTOTIPO, '') || coalesce(LCTIPO, ''), %1, LCEMITENTE from "
                                       "ACBM19LC where LCLOTE = 900 order by LCSEQUENCIA")
                            .arg(c.receber ? "CRSEQUENCIA" : "PGSEQUENCIA"));
        s.execute();
        ASSERT_TRUE(s.fetch());
        const qint64 primeiro = s.value(0).asInt();
        EXPECT_EQ(s.value(1).asInt(), c.primeiraConta);
        EXPECT_EQ(s.value(2).asInt(), c.segundaConta);
        const qint64 apontaSegundo = s.value(3).asInt();
        EXPECT_EQ(s.value(4).asString(), "");
        EXPECT_EQ(s.value(5).asString(), c.sequencia);
        EXPECT_EQ(s.value(6).asString(), c.emitente);
        ASSERT_TRUE(s.fetch());
        EXPECT_EQ(s.value(0).asInt(), apontaSegundo);
        EXPECT_EQ(s.value(1).asInt(), c.segundaConta);
        EXPECT_EQ(s.value(2).asInt(), c.primeiraConta);
        EXPECT_EQ(s.value(3).asInt(), primeiro);
        EXPECT_FALSE(s.fetch());
        // Both on the issue date, in the lot, under the title's number and local.
        EXPECT_EQ(scalar("select list(distinct LCDATALANCAMENTO || ' ' || LCLOTE || ' ' || LCDOCUMENTO || ' ' || "
                         "LCLOCAL || ' ' || PACODIGO) from ACBM19LC")
                      .asString(),
                  "2024-03-10 900 0000001 01 1");
        f.Close();
    }
}

// A withholding left "N" while the title was open is posted once the title is
// settled ("*"): flagged, and the partner row already posted corrected to the net.
TEST_F(PagarReceberTest, ASettledTitlePostsItsWithholdingAndCorrectsThePartnerRow)
{
    for (bool receber : {false, true}) {
        SCOPED_TRACE(receber ? "a receber" : "a pagar");
        exec("delete from ACBM19LC");
        exec("delete from ALFM40IC");
        Titulo t;
        t.receber = receber;
        t.numero = receber ? "0000002" : "0000001";
        t.liquido = "850,00";
        titulo(t);
        retencao(receber, 1, "150,00", "N", t.numero);
        TfmCtbRotinaMensal& f = abrirTitulos(receber, false);
        importarTitulos(f, 2);
        exec(receber ? "update ACRC5001 set SITUACAO_DOCUMENTO = '*'" : "update ACPC6001 set SITUACAO = '*'");
        commit();
        importarTitulos(f, 1);
        EXPECT_EQ(linhas(), receber ? QStringList({"36 C 1000 01", "9 D 850 01", "26 D 150 01"})
                                    : QStringList({"12 D 1000 01", "21 C 850 01", "24 C 150 01"}));
        // A receivable's withholding keeps its flag.
        EXPECT_EQ(flag(1), receber ? "N" : "S");
        importarTitulos(f, 0);
        f.Close();
    }
}

// No local typed: titles of every local, their withholdings found by the
// title's own local, the rows balanced and written without a local; a rerun
// finds them all.
TEST_F(PagarReceberTest, WithNoLocalTypedTheWithholdingsAreFoundAndTheRowsBalance)
{
    Titulo t;
    t.local = "03";
    t.liquido = "850,00";
    titulo(t);
    retencao(false, 1, "150,00", "S", "0000001", "01", "03");
    TfmCtbRotinaMensal& f = abrirTitulos(false, false, "");
    importarTitulos(f, 3);
    EXPECT_EQ(linhas(), (QStringList{"12 D 1000", "24 C 150", "21 C 850"}));
    importarTitulos(f, 0);
    f.edDctoLocal->setText("01");
    driver.expectWarning("Nenhum Registro Encontrado.");
    importarTitulos(f, 0);
    EXPECT_EQ(linhas().size(), 3);
}

// Two instalments of one title are two titles, posted apart.
TEST_F(PagarReceberTest, TwoInstalmentsArePostedApart)
{
    Titulo t;
    titulo(t);
    t.sequencia = "02";
    t.bruto = t.liquido = "500,00";
    titulo(t);
    TfmCtbRotinaMensal& f = abrirTitulos(false, true);
    importarTitulos(f, 2);
    EXPECT_EQ(linhas(), (QStringList{"12 D 1000 01", "21 C 1000 01", "12 D 500 01", "21 C 500 01"}));
    EXPECT_EQ(scalar("select list(distinct PGSEQUENCIA) from ACBM19LC").asString(), "01,02");
}

// The stops, each after the titles before it, with the count of what stayed.
TEST_F(PagarReceberTest, TheStopsShowTheirReasonAndTheCount)
{
    struct Caso {
        const char* nome;
        QStringList preparar;  // statements that make the second title stop
        QString mensagem;
        bool erro;
    } casos[] = {
        {"sem conta", {"update ACPC6001 set PCCODIGOCREDITO = 0 where NUMERO_DOCUMENTO = '0000002'"},
         "Verifique as Contas Contábeis no Cadastro do Contas à Pagar!", false},
        {"sem histórico", {"update ACPC6001 set OBSERVACAO = '  ' where NUMERO_DOCUMENTO = '0000002'"},
         "Operação Abortada: Histórico não preenchido!", false},
        {"imposto sem conta",
         {"insert into ALFC30IM (IMCODIGO, IMDESCRICAO, FOCODIGO) values (51, 'ISS', 'F0001')",
          "update ALFM40IC set IMCODIGO = 51 where ICCODIGO = 2"},
         "Conta Contábil inválida.", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        exec("delete from ACBM19LC");
        exec("delete from ALFM40IC");
        exec("delete from ACPC6001");
        exec("delete from ALFC30IM where IMCODIGO = 51");
        doisTitulosComRetencao();
        for (const QString& sql : c.preparar)
            exec(sql);
        commit();
        TfmCtbRotinaMensal& f = abrirTitulos(false, false);
        if (c.erro)
            driver.expectError(c.mensagem);
        else
            driver.expectWarning(c.mensagem);
        importarTitulos(f, 3);
        EXPECT_EQ(linhas(), (QStringList{"12 D 1000 01", "24 C 150 01", "21 C 850 01"}));
        f.Close();
    }
}

// A failure in the third row of a title leaves none of that title.
TEST_F(PagarReceberTest, AFailureInATitlesThirdRowLeavesNoneOfIt)
{
    doisTitulosComRetencao();
    recusarEscrita("ACBM19LC", "before insert", "new.LCDOCUMENTO = '0000002' and new.PCCODIGO = 21");
    TfmCtbRotinaMensal& f = abrirTitulos(false, false);
    driver.expectError("falha forçada");
    importarTitulos(f, 3);
    EXPECT_EQ(linhas(), (QStringList{"12 D 1000 01", "24 C 150 01", "21 C 850 01"}));
    aceitarEscritas();
    importarTitulos(f, 3);
    EXPECT_EQ(linhas().size(), 6);
}

// Statements the database refuses: a search that cannot open says so and leaves
// the grid empty; withholdings that cannot be read stop the run with the
// database's reason, undo the title and show the count.
TEST_F(PagarReceberTest, StatementsTheDatabaseRefusesStopWithTheirMessage)
{
    doisTitulosComRetencao();
    auto renomear = [this](const QString& tabela, const QString& de, const QString& para) {
        auto tx = dm->Database1.beginTransaction();
        dm->Database1.execute("alter table " + tabela + " alter column " + de + " to " + para, {}, tx.get());
        tx->commit();
    };
    renomear("ACPC6001", "PGVALORORIGINAL", "PGVALORBRUTO");
    TfmCtbRotinaMensal& f = abrirTitulos(false, false);
    for (ui::Button* botao : {f.bbPesquisar, f.bbExecutar}) {
        SCOPED_TRACE(botao->objectName().toStdString());
        driver.expectWarning("Erro ao carregar consulta.");
        botao->click();
        driver.verify();
        EXPECT_FALSE(f.quPesquisa.isActive());
    }
    renomear("ACPC6001", "PGVALORBRUTO", "PGVALORORIGINAL");
    renomear("ALFC30IM", "IMDESCRICAO", "IMTEXTO");
    driver.expectError("Erro ao abrir consulta retenção impostos!\r");
    importarTitulos(f, 0);
    ASSERT_GE(driver.seen().size(), 2u);
    EXPECT_TRUE(driver.seen()[driver.seen().size() - 2].shown.text.contains("IMDESCRICAO"));
    EXPECT_EQ(linhas(), QStringList{});
}

// The search: titles made from a withholding are never listed; the grid's columns.
TEST_F(PagarReceberTest, TheSearchListsTitlesByNumberWithTheirColumns)
{
    Titulo t;
    t.numero = "0000009";
    titulo(t);
    t.numero = "0000003";
    titulo(t);
    t.numero = "0000005";
    titulo(t);
    exec("update ACPC6001 set ICCODIGO = 7 where NUMERO_DOCUMENTO = '0000005'");
    retencao(false, 1, "150,00", "S", "0000009");
    commit();
    TfmCtbRotinaMensal& f = abrirTitulos(false, true);
    f.bbPesquisar->click();
    driver.verify();
    QStringList numeros;
    for (f.quPesquisa.first(); !f.quPesquisa.eof(); f.quPesquisa.next())
        numeros << f.quPesquisa.fieldByName("NUMERO_DOCUMENTO").asString();
    EXPECT_EQ(numeros, QStringList{"0000003"});
    QStringList titulos;
    for (int i = 0; i < f.dbgdCtbImpCPCR->columnCount(); ++i)
        titulos << f.dbgdCtbImpCPCR->column(i).title();
    EXPECT_EQ(titulos, (QStringList{"Documento", "Seq.", "Emissão", "Valor Liq. Dcto.", "Valor Brut. Dcto.", "Local",
                                    "Vencimento"}));
    EXPECT_EQ(f.quPesquisa.fieldByName("VALOR_BRUTO").displayText(), "1.000,00");

    f.ckSelDctos->setChecked(false);
    dm->bDetectarErroSQL = true;
    driver.expectLongText("from ACPC6001 t");
    f.bbPesquisar->click();
    driver.verify();
    dm->bDetectarErroSQL = false;
    EXPECT_EQ(f.quPesquisa.fieldByName("NUMERO_DOCUMENTO").asString(), "0000009");
    f.mddCTOFinal->setStoredText("31/13/24");
    driver.expectWarning("Data informada inválida.");
    f.bbPesquisar->click();
    driver.verify();
}

// The tab from the keyboard, in reading order, and its picture.
TEST_F(PagarReceberTest, TheTabWalksFromTheKeyboard)
{
    titulo({});
    TfmCtbRotinaMensal& f = abrirTitulos(false, true);
    f.bbPesquisar->click();
    const QStringList percurso = test::tabWalk(f);
    EXPECT_EQ(percurso, QStringList({"qt_tabwidget_tabbar", "ScrollLeftButton", "mddCTOInicial", "mddCTOFinal", "edDctoLocal",
                                     "edDctoLote", "SpeedButton2", "rgDctoTipo0", "ckSelDctos", "dbgdCtbImpCPCR",
                                     "bbPesquisar", "bbExecutar", "bbRelatorio", "bbSair"}));
    EXPECT_EQ(test::notReached(f, percurso), QStringList{});
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/rotina_mensal_pagar_receber.png"));
}
