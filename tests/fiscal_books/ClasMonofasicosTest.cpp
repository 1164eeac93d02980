// The monophasic register: the SPED table import under both answers, with a bad
// line, a cancelled dialog and both encodings; the code typed only on a new row,
// the delete question, the search through a classification, the keyboard and
// closing, and a new window on every call.
#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "GridTextFit.h"
#include "JanelaLivroFiscalTest.h"
#include "ProgressWindow.h"
#include "TestDirs.h"
#include "uClasMonofasico.h"
#include "uJanela.h"
#include "uLFClasMonofasicos.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>

#include <chrono>
#include <thread>

using namespace ctb;
using namespace ctb::fiscal_books;

namespace {

// The name goes through fromLatin1, so fixture file names must stay within Latin-1. The folder
// macro has to expand to a string literal, because it is joined to "/" at compile time.
QString fixture(const char* nome) { return QStringLiteral(CTB_SPED_FIXTURES "/") + QString::fromLatin1(nome); }

}  // namespace

// These tests drive the real window and then read ACEC16NCNT back with SQL, so they check what was
// stored as well as what is shown. The window works on the shared query behind q(), which is why a
// test can look at the window's row and state through it.
class ClasMonofasicosTest : public JanelaLivroFiscalTest {
protected:
    void SetUp() override
    {
        JanelaLivroFiscalTest::SetUp();
        // A skip raised in the base SetUp merely returns from that function. Without this check
        // the code below would go on to use dm in a test already marked as skipped.
        if (IsSkipped())
            return;
        dm->Database1.execute("delete from ACEC16NCNT");
    }
    void fecharJanelas() override
    {
        // topLevelWidgets returns a list of its own, so closing a window does not disturb the
        // loop. A window already released may still be listed until its deletion is processed, and
        // must not be closed twice.
        for (auto* w : QApplication::topLevelWidgets())
            if (auto* f = dynamic_cast<TfmLFClasMonofasicos*>(w); f && !f->isReleased())
                fechar(f, q());
    }
    db::Query& q() { return ug::quClasMonofasico(); }
    // Rows kept before the import, each "antigo<code>".
    void codigos(std::initializer_list<int> lista)
    {
        // No commit is issued here. A test that needs these rows to be committed before its next
        // step calls commitRetaining itself.
        for (int c : lista)
            dm->Database1.execute("insert into ACEC16NCNT (NCNTCODIGO, NCNTCODIGOSPED, NCNTDESCRICAO) values (:c, :s, 'x')",
                                  {{"c", c}, {"s", QStringLiteral("antigo%1").arg(c)}});
    }
    // "code:SPED code" of every row, by code.
    QString tabela()
    {
        // The coalesce keeps rows without a SPED code in the result: a null would make the whole
        // concatenation null, and list leaves nulls out. Code 5 with no SPED code therefore reads
        // "5:". The inner select gives the order, which list has no clause for.
        return scalar("select list(NCNTCODIGO || ':' || coalesce(NCNTCODIGOSPED, ''), ' ') from "
                      "(select * from ACEC16NCNT order by NCNTCODIGO)")
            .asString();
    }
    // The window is made active because the tests that type into it depend on focus, which Qt
    // gives to a control in the active window.
    TfmLFClasMonofasicos& janela()
    {
        TfmLFClasMonofasicos& f = AbreClasMonofasicos();
        QApplication::setActiveWindow(&f);
        EXPECT_TRUE(q().isActive());
        return f;
    }
};

TEST_F(ClasMonofasicosTest, TheImportAddsOrReplacesOnlyAWholeFile)
{
    struct Caso {
        const char* nome;
        std::vector<int> antes;
        const char* resposta;  // nullptr: no question (an empty table); "": the question closed
        const char* arquivo;   // nullptr: the dialog cancelled (when it is shown)
        const char* recusa;    // the bad line's message, or nullptr
        int importados;
        const char* depois;
    };
    // Shared by the cases that must leave the table exactly as it was, whether the user gave up,
    // the file had no rows or a line was refused.
    const char* antes13 = "1:antigo1 2:antigo2 3:antigo3";
    // New codes follow the highest one present before the import, even when the old rows are
    // replaced: with 1 to 7 in the table, four imported rows become 8 to 11, not 1 to 4. From 998
    // the import goes on to 999, 1000 and 1001, so the three-digit limit on typed codes does not
    // hold for it.
    const Caso casos[] = {
        {"empty table", {}, nullptr, "monofasicos.txt", nullptr, 4, "1:101 2:102 3:103 4:104"},
        {"append after 1-3", {1, 2, 3}, "Acrescentar", "monofasicos.txt", nullptr, 4,
         "1:antigo1 2:antigo2 3:antigo3 4:101 5:102 6:103 7:104"},
        {"replace 1-7", {1, 2, 3, 4, 5, 6, 7}, "Sobrepor", "monofasicos.txt", nullptr, 4, "8:101 9:102 10:103 11:104"},
        {"append past 999", {998}, "Acrescentar", "tres_linhas.txt", nullptr, 3,
         "998:antigo998 999:101 1000:102 1001:103"},
        {"header only, replace", {1, 2, 3}, "Sobrepor", "cabecalho.txt", nullptr, 0, antes13},
        {"dialog cancelled, replace", {1, 2, 3}, "Sobrepor", nullptr, nullptr, 0, antes13},
        {"question closed", {1, 2, 3}, "", nullptr, nullptr, 0, antes13},
        {"bad rate, append", {1, 2, 3}, "Acrescentar", "aliquota_invalida.txt",
         "Linha 3 inválida: alíquota de PIS \"abc\" inválida. Nada foi importado.", 0, antes13},
        {"bad rate, replace", {1, 2, 3}, "Sobrepor", "aliquota_invalida.txt",
         "Linha 3 inválida: alíquota de PIS \"abc\" inválida. Nada foi importado.", 0, antes13},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dm->Database1.execute("delete from ACEC16NCNT");
        for (int codigo : c.antes)
            codigos({codigo});
        // Committing the starting rows separates them from the import's work: undoing a refused
        // file must bring back these rows, and the pending-work check further down then speaks for
        // the import alone.
        dm->IBTransaction1().commitRetaining();
        TfmLFClasMonofasicos& f = janela();
        if (c.resposta)
            driver.expectQuestion("Já existem registros cadastros?", QString::fromUtf8(c.resposta));
        // The null test has to come first, since the second half reads through the pointer. Null
        // means an empty table, where the file dialog comes straight away; an empty string means
        // the question was closed, so no dialog follows.
        if (!c.resposta || *c.resposta)
            driver.expectOpenFile(c.arquivo ? std::optional<QString>(fixture(c.arquivo)) : std::nullopt);
        if (c.recusa)
            driver.expectWarning(QString::fromUtf8(c.recusa));
        // The count is announced in every case, with 0 after a cancelled dialog or a closed
        // question. After a refused line it is the second warning, following the one that names
        // the line.
        driver.expectWarning(QStringLiteral("Foram importados [%1] registros.").arg(c.importados));
        f.sbImportaSPED->click();
        driver.verify();
        EXPECT_EQ(tabela(), c.depois);
        // The list reopened on what the table holds, committed.
        EXPECT_TRUE(q().isActive());
        // A list left on its old rows would differ from the table here, for example 3 against 7
        // after the append to 1-3.
        EXPECT_EQ(q().recordCount(), scalar("select count(*) from ACEC16NCNT").asInt());
        EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
        f.Close();
        // Closing leaves the window's removal to the event loop, so events are processed before
        // the next case opens another one.
        QApplication::processEvents();
    }
    // The question lists its answers in order; the file dialog offers text files.
    int perguntas = 0, arquivos = 0;
    for (const test::SeenDialog& d : driver.seen())
        if (d.buttons.contains("Sobrepor")) {
            EXPECT_EQ(d.buttons, (QStringList{"Acrescentar", "Sobrepor"}));
            ++perguntas;
        } else if (d.shown.kind == ui::DialogKind::OpenFile) {
            EXPECT_EQ(d.shown.buttons, QStringList{"Arquivo Texto(*.txt)"});
            ++arquivos;
        }
    // Of the nine cases, the empty table asks no question and the closed question opens no file
    // dialog, which leaves eight of each. Without the totals, the checks inside the loop would
    // pass even if no dialog had matched.
    EXPECT_EQ(perguntas, 8);
    EXPECT_EQ(arquivos, 8);
}

TEST_F(ClasMonofasicosTest, TheRowsTakeTheFieldsAndRatesOfEitherEncoding)
{
    // Both files must end in the same rows. The accented letters in the descriptions, such as
    // "Óleo" and "aviação", would come out different if an encoding were misread.
    for (const char* arquivo : {"monofasicos.txt", "monofasicos_1252.txt"}) {
        SCOPED_TRACE(arquivo);
        dm->Database1.execute("delete from ACEC16NCNT");
        TfmLFClasMonofasicos& f = janela();
        driver.expectOpenFile(fixture(arquivo));
        // The progress window up while the rows go in, gone after.
        QStringList progresso;
        // The lambda holds a reference to progresso, which lasts for one round of the loop, while
        // the gauge belongs to the shared progress window and lives on.
        QMetaObject::Connection conexao =
            QObject::connect(ug::SplashForm().gauge(), &QProgressBar::valueChanged, [&progresso](int valor) {
                // Resets to zero are left out, so the list holds real progress alone. The last
                // number is the window's visibility, 1 when it was showing at that moment.
                if (valor > 0)
                    progresso << QStringLiteral("%1 %2/%3 %4")
                                     .arg(ug::SplashForm().text())
                                     .arg(valor)
                                     .arg(ug::SplashForm().gauge()->maximum())
                                     .arg(ug::SplashForm().isVisible());
            });
        driver.expectWarning("Foram importados [4] registros.");
        f.sbImportaSPED->click();
        // Left connected, the next round's progress would be written into a list that no longer
        // exists.
        QObject::disconnect(conexao);
        driver.verify();
        EXPECT_EQ(progresso, QStringList{"Importando a tabela do SPED... 4/4 1"});
        EXPECT_FALSE(ug::SplashForm().isVisible());
        db::Statement s(dm->Database1, "select NCNTCODIGOSPED, NCNTDESCRICAO, NCNTNCM, NCNTNCMEX, NCNTALQPIS, "
                                       "NCNTALQCOFINS, FLNUMEROCFISCAL from ACEC16NCNT order by NCNTCODIGO");
        s.execute();
        QStringList linhas;
        while (s.fetch()) {
            QStringList v;
            // The bound must match the seven columns selected. Empty columns still take their
            // place between the bars, so each expected line ends in a bar for the unfilled
            // FLNUMEROCFISCAL.
            for (int i = 0; i < 7; ++i)
                v << s.value(i).asString();
            linhas << v.join(u'|');
        }
        EXPECT_EQ(linhas, (QStringList{
                              "101|Gasolinas, exceto de aviação|27101259||5.0800|23.4400|",
                              "102|Óleo diesel e suas correntes|27101921||4.2100|19.4200|",
                              "103|Querosene de aviação|27101911||1.6500|7.6000|",
                              "104|Álcool hidratado combustível|22071000|01|1.5000|6.9000|",
                          }));
        f.Close();
        QApplication::processEvents();
    }
}

TEST_F(ClasMonofasicosTest, TheCodeIsTypedOnlyOnANewRowAndKeptUnique)
{
    // The gap at 3 tells the first free code from the highest plus one: the button must offer 3,
    // not 5.
    codigos({1, 2, 4});
    TfmLFClasMonofasicos& f = janela();
    EXPECT_EQ(f.caption(), "Receitas Isentas - Produtos Monofásicos");
    EXPECT_FALSE(f.dbedCodigo->isEnabled());
    // Typing puts the existing row into edit, which must not unlock its code. The edit is then
    // cancelled so that the new row starts clean.
    digita(f.dbedDescricao, "Editada");
    EXPECT_FALSE(f.dbedCodigo->isEnabled());
    f.bbCancelar->click();

    f.bbNovo->click();
    EXPECT_TRUE(f.dbedCodigo->isEnabled());
    EXPECT_TRUE(f.dbedCodigo->hasFocus());
    // Three digits at most, whole numbers only; the field keeps what it had.
    for (const char* errado : {"1000", "1a"}) {
        driver.expectWarning("O código deve ser um número inteiro de até 3 dígitos.");
        QApplication::setActiveWindow(&f);  // the warning before took it
        digita(f.dbedCodigo, errado);
        driver.verify();
        EXPECT_TRUE(q().fieldByName("NCNTCODIGO").isNull()) << errado;
    }
    QApplication::setActiveWindow(&f);
    digita(f.dbedCodigo, "2");
    digita(f.dbedCodigoSPED, "901");
    driver.expectWarning("Já existe um registro com o código 2.");
    f.bbSalvar->click();
    driver.verify();
    // The duplicate is found on saving, not while typing. The row stays in insert, so the "901"
    // typed earlier is still there when the save succeeds under code 3.
    EXPECT_EQ(q().state(), db::DataSetState::Insert);
    // The next free code, as typed text: 3.
    f.sbProxReg->click();
    EXPECT_EQ(q().fieldByName("NCNTCODIGO").asInteger(), 3);
    QApplication::setActiveWindow(&f);
    // The rate is typed with a decimal comma and stored with four decimals, as 1.6500.
    digita(f.dbedAliquotaPIS, "1,65");
    f.bbSalvar->click();
    EXPECT_EQ(q().state(), db::DataSetState::Browse);
    EXPECT_FALSE(f.dbedCodigo->isEnabled());
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
    EXPECT_EQ(scalar("select NCNTCODIGOSPED || ' ' || NCNTALQPIS from ACEC16NCNT where NCNTCODIGO = 3").asString(),
              "901 1.6500");
}

TEST_F(ClasMonofasicosTest, DeletingAsksFirst)
{
    codigos({1, 2});
    TfmLFClasMonofasicos& f = janela();
    // "Não" goes first on purpose. If it deleted too, rows 1 and 2 would both be gone at the end;
    // finding "2:antigo2" shows that one answer kept the row and the other removed it.
    for (const char* resposta : {"Não", "Sim"}) {
        driver.expectQuestion("Deseja excluir o registro corrente ?", QString::fromUtf8(resposta));
        f.bbExcluir->click();
        driver.verify();
    }
    EXPECT_EQ(tabela(), "2:antigo2");
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
}

TEST_F(ClasMonofasicosTest, TheSearchMovesToTheCodeOfTheClassificationChosen)
{
    codigos({1, 2, 3});
    // SetUp empties ACEC16NCNT but not this table, so rows 601 and 602 are cleared first to keep
    // the inserts from meeting leftovers.
    dm->Database1.execute("delete from AFVC1201 where CODIGO in (601, 602)");
    dm->Database1.execute("insert into AFVC1201 (CODIGO, NUMERO_CF, DESCRICAO_CF, NCNTCODIGO) "
                          "values (601, '27101259', 'Gasolina Xyzzy', 2)");
    dm->Database1.execute("insert into AFVC1201 (CODIGO, NUMERO_CF, DESCRICAO_CF) values (602, '22030000', 'Cerveja Xyzzy')");
    TfmLFClasMonofasicos& f = janela();
    // Starting on row 1 matters: landing on 2 afterwards can then come from nothing but the
    // search.
    ASSERT_EQ(q().fieldByName("NCNTCODIGO").asInteger(), 1);
    driver.expectForm("fmPesquisaGeral", test::escolheNaPesquisa("Gasolina Xyzzy", "Pesquisa de Classificação Fiscal"));
    f.bbPesquisar->click();
    driver.verify();
    EXPECT_EQ(q().fieldByName("NCNTCODIGO").asInteger(), 2);
    // A classification without a monophasic code: the list stays, and says why.
    driver.expectForm("fmPesquisaGeral", test::escolheNaPesquisa("Cerveja Xyzzy"));
    driver.expectWarning("Registro não encontrado.");
    f.bbPesquisar->click();
    driver.verify();
    EXPECT_EQ(q().fieldByName("NCNTCODIGO").asInteger(), 2);
}

TEST_F(ClasMonofasicosTest, EveryCallOpensANewWindow)
{
    TfmLFClasMonofasicos& a = AbreClasMonofasicos();
    TfmLFClasMonofasicos& b = AbreClasMonofasicos();
    EXPECT_NE(&a, &b);
    EXPECT_TRUE(a.isVisible());
    EXPECT_TRUE(b.isVisible());
    EXPECT_EQ(fmLFClasMonofasicos.get(), &b);
    a.Close();
    QApplication::processEvents();
    // The global pointer follows the newest window. Closing an older one must not clear it, or the
    // window still open would be lost to the code that uses the pointer.
    EXPECT_EQ(fmLFClasMonofasicos.get(), &b);
    EXPECT_TRUE(b.isVisible());
    // Placement saved at close, restored at creation.
    b.resize(830, 430);
    b.Close();
    QApplication::processEvents();
    EXPECT_FALSE(fmLFClasMonofasicos);
    EXPECT_EQ(AbreClasMonofasicos().size(), QSize(830, 430));
}

TEST_F(ClasMonofasicosTest, TheKeyboardReachesEveryControlAndClosingSavesOrSaysWhy)
{
    codigos({1});
    TfmLFClasMonofasicos& f = janela();
    EXPECT_EQ(f.lbGrade->text(), "Cadastradas");
    QStringList titulos;
    for (int i = 0; i < f.dbgdRegistros->columnCount(); ++i)
        titulos << f.dbgdRegistros->column(i).title();
    EXPECT_EQ(titulos, (QStringList{"Cód.SPED", "Descrição", "NCM", "Nº C.F.", "% PIS", "% COFINS"}));
    // All six within the window; the titles, the widest codes and rates whole.
    const ui::DbGrid& g = *f.dbgdRegistros;
    const char* valores[] = {"1234567890", "Gasolinas, exceto de aviação", "2710.12.59", "2710.12.59", "99,9999",
                             "99,9999"};
    for (int i = 0; i < g.columnCount(); ++i) {
        SCOPED_TRACE(titulos[i].toStdString());
        // The column's left edge plus its width gives its right edge, which has to stay within the
        // visible area or the grid would need scrolling.
        EXPECT_LE(g.horizontalHeader()->sectionViewportPosition(i) + g.horizontalHeader()->sectionSize(i),
                  g.viewport()->width());
        EXPECT_TRUE(test::titleFits(g, i));
        EXPECT_TRUE(test::cellFits(g, i, QString::fromUtf8(valores[i])));
    }
    EXPECT_EQ(f.stAviso->panelText(0),
              "Aviso: Insira na primeira posição da descrição o C.F. a ser impresso na nota fiscal");
    EXPECT_EQ(f.sbImportaSPED->toolTip(), "Importa Tabelas do SPED");
    // On an existing row the code box is disabled and Tab would pass it by, so the walk is made on
    // a new row.
    f.bbNovo->click();
    const QStringList caminho = test::tabWalk(f);
    EXPECT_EQ(caminho, (QStringList{"dbedCodigo", "sbProxReg", "bbPesquisar", "sbImportaSPED", "dbedCodigoSPED",
                                    "dbedDescricao", "dbedNCM", "dbedNumeroCF", "dbedAliquotaPIS",
                                    "dbedAliquotaCOFINS", "bbAnterior", "bbProximo", "bbNovo", "bbSalvar",
                                    "bbCancelar", "bbExcluir", "bbImprimir", "bbSair", "dbgdRegistros"}));
    EXPECT_EQ(test::notReached(f, caminho), QStringList{});
    // Saving an image does not create missing folders.
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/monophasic_codes.png"));

    // A half-typed row with a code already used: the window stays, and says why.
    digita(f.dbedCodigo, "1");
    digita(f.dbedDescricao, "Nova");
    driver.expectWarning("Já existe um registro com o código 1.");
    f.bbSair->click();
    driver.verify();
    // An assertion that stops the test, because f is used again below and would refer to a
    // destroyed window if it had closed.
    ASSERT_TRUE(fmLFClasMonofasicos);
    // With a free code it is saved on the way out.
    QApplication::setActiveWindow(&f);
    digita(f.dbedCodigo, "5");
    f.bbSair->click();
    QApplication::processEvents();
    EXPECT_FALSE(fmLFClasMonofasicos);
    // Leaving closes the shared query along with the window.
    EXPECT_FALSE(q().isActive());
    EXPECT_EQ(tabela(), "1:antigo1 5:");
}

TEST_F(ClasMonofasicosTest, AnotherUsersCodesTakenMeanwhileMoveTheImportPastThem)
{
    codigos({1, 2, 3});
    // The other connection works in a transaction of its own, so the starting rows are committed
    // before it comes in.
    dm->IBTransaction1().commitRetaining();
    QFile arquivo(fixture("tres_linhas.txt"));
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // Another user has typed code 4 and not committed yet: the import reads 3 as
    // the highest, waits on 4, and meets the key once that user commits.
    db::Connection outra(params);
    outra.open();
    outra.execute("insert into ACEC16NCNT (NCNTCODIGO, NCNTCODIGOSPED) values (4, 'outro')");
    // The import blocks this thread while it waits for code 4, so the commit has to come from
    // another one. The half second lets the import reach that wait first. The thread is declared
    // after the connection and so is joined before the connection is destroyed.
    std::jthread usuario([&outra] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        outra.shared().commit();
    });
    // False keeps the existing rows. The first imported row tries 4, finds it taken and moves to
    // 5, and the others follow as 6 and 7. The retry must not be counted as a row, so the result
    // is still 3.
    const int importados = ImportaTabelaSPED(arquivo.readAll(), false);
    EXPECT_EQ(importados, 3);
    EXPECT_EQ(tabela(), "1:antigo1 2:antigo2 3:antigo3 4:outro 5:101 6:102 7:103");
}

TEST_F(ClasMonofasicosTest, PrintingPreviewsTheGridAfterSavingTheTypedRow)
{
    codigos({1, 2});
    TfmLFClasMonofasicos& f = janela();
    // The description is typed into row 1 and not saved. Finding it on the page and in the table
    // shows that the print button saved the row before building the preview.
    digita(f.dbedDescricao, "Gasolina tipo A");
    const QString pagina = textoVisualizado(f.bbImprimir);
    for (const char* texto : {"Receitas Isentas - Produtos Monofásicos", "Cód.SPED", "% COFINS", "antigo1", "antigo2",
                              "Gasolina tipo A"})
        EXPECT_TRUE(pagina.contains(QString::fromUtf8(texto))) << texto;
    EXPECT_EQ(q().state(), db::DataSetState::Browse);
    EXPECT_EQ(scalar("select NCNTDESCRICAO from ACEC16NCNT where NCNTCODIGO = 1").asString(), "Gasolina tipo A");
}

TEST_F(ClasMonofasicosTest, ARowItsRulesRefuseStopsTheImportAndSaysWhy)
{
    codigos({1});
    TfmLFClasMonofasicos& f = janela();
    f.bbNovo->click();
    digita(f.dbedDescricao, "Sem codigo");
    // No question, no file: the typed row stays as it was, the table too.
    driver.expectError("Campo 'Código' deve ter um valor.");
    // The import has to save the pending row before it does anything else, and the missing code
    // stops it there. The table is not empty, so going further would have brought up the append or
    // replace question.
    f.sbImportaSPED->click();
    driver.verify();
    EXPECT_EQ(q().state(), db::DataSetState::Insert);
    EXPECT_EQ(f.dbedDescricao->text(), "Sem codigo");
    EXPECT_EQ(tabela(), "1:antigo1");
}
