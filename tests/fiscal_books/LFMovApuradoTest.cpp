// The converted-book viewer: a document with its lines and the items of the
// current line's group, the display texts of its coded fields, both totals bars,
// the search, a code without document and a failing load.
#include "Controls.h"
#include "DbGrid.h"
#include "FiscalFixture.h"
#include "FrameFixture.h"
#include "GridTextFit.h"
#include "PtBr.h"
#include "Statement.h"
#include "TestDirs.h"
#include "uLFMovApurado.h"
#include "uPesqLFMov.h"

#include <QApplication>
#include <QDir>
#include <QTest>

using namespace ctb;
using namespace ctb::fiscal_books;

namespace {

// Each test starts from one stored document with three lines, in groups 1, 2 and 3, whose amounts
// grow with the group number. The tests open the viewer themselves and load the document through
// its code in doc.
class LFMovApuradoTest : public FrameTest {
protected:
    void SetUp() override
    {
        // A skip inside the base SetUp only leaves that function, so IsSkipped() has to be asked
        // before dm is used below.
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        test::FiscalFixture fx(dm->Database1);
        fx.operacao({.codigo = "501", .cfop = "05102", .tipo = "1"});
        fx.cliente({.codigo = "00001", .nome = "Mercado Central"});
        doc = fx.documentoLivro({.documento = "000321", .emitente = "00001", .serie = "1", .modelo = "55",
                                 .indEmitente = "0", .dataDocumento = QDate(2024, 3, 9),
                                 .dataMovimento = QDate(2024, 3, 10), .total = Currency(600)});
        // The operation is the 501 stored above, and payment code 9 with the 2024 dates is the one
        // shown as "2 - Outros".
        dm->Database1.execute("update ALFM20NF set MEOPERACAO = '501', MELOCAL = '01', FMNFAPURACAO = 'A', "
                              "FMNFINDFRETE = '1', FMNFINDPAGAMENTO = '9', FMNFCHAVENFE = :k where FMNFCODIGO = :c",
                              {{"k", QString(44, QChar('3'))}, {"c", doc}});
        // Three groups: 100, 200 and 300, each with its items.
        for (int g = 1; g <= 3; ++g) {
            // Values and bases add up to 100 + 200 + 300 = 600 and the ICMS to 17 + 34 + 51 = 102,
            // the figures the first test expects in the lines' bar.
            fx.linhaLivro({.documento = doc, .grupo = g, .valor = Currency(100 * g), .base = Currency(100 * g),
                           .icms = Currency(17 * g), .numero = "000321"});
            // Group g gets g items of 100, so its items add up to its line: group 3 has three
            // items and 300. Changing one side alone breaks the match between the two bars.
            for (int i = 1; i <= g; ++i)
                fx.itemLivro({.documento = doc, .grupo = g, .valor = Currency(100)});
        }
        dm->IBTransaction1().commitRetaining();
    }
    // The reference is good only until Close(), after which fmLFMovimentoApurado is empty, so
    // tests close the window as their last use of it.
    TfmLFMovimentoApurado& janela()
    {
        ShowJanelaCtb("fmLFMovimentoApurado");
        return ctb::test::Aberta(fmLFMovimentoApurado);
    }
    // Panel 0 holds the row count and the others hold amounts; in the lines' bar, panels 1 to 3
    // are the accounting value, the base and the ICMS.
    static QStringList paineis(ui::StatusBar* b)
    {
        QStringList t;
        for (int i = 0; i < b->panelCount(); ++i)
            t << b->panelText(i);
        return t;
    }
    static QString texto(TfmLFMovimentoApurado& w, const char* coluna) { return w.edit(coluna)->text(); }
    int doc = 0;
};

TEST_F(LFMovApuradoTest, ADocumentShowsItsLinesAndEachLinesItemsWithTheirTotals)
{
    TfmLFMovimentoApurado& w = janela();
    EXPECT_EQ(w.caption(), "Lançamentos do Livro Fiscal Apurado");
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    w.CarregarMovimento(doc);
    EXPECT_EQ(texto(w, "FMNFCODIGO"), QString::number(doc));
    EXPECT_EQ(texto(w, "MEEMITENTE"), "00001 - Mercado Central");
    // Only the code and its separator are compared, which leaves the fixture free to name the
    // operation as it likes.
    EXPECT_EQ(texto(w, "MEOPERACAO").left(6), "501 - ");
    EXPECT_EQ(texto(w, "FMNFDATADOCUMENTO"), "09/03/2024");
    EXPECT_EQ(texto(w, "FMNFDATAMOVIMENTO"), "10/03/2024");
    EXPECT_EQ(texto(w, "FMNFTOTALDOCUMENTO"), "600,00");
    EXPECT_EQ(texto(w, "FMNFINDOPERACAO"), "Saída");
    EXPECT_EQ(texto(w, "FMNFINDEMITENTE"), "0 - Própria");
    EXPECT_EQ(texto(w, "FMNFCANCELADO"), "Não");
    EXPECT_EQ(w.cbIndFrete->currentText(), "1 - Por conta do Destinatário (FOB)");
    EXPECT_EQ(w.cbIndFrete->count(), 6);
    EXPECT_FALSE(w.imCancelado->isVisible());
    EXPECT_EQ(w.dbgdMovimento->model()->rowCount(), 3);
    EXPECT_EQ(w.dbgdMovimento->column(0).title(), "Cod. Agrupamento");
    EXPECT_EQ(paineis(w.stMovimento), QStringList({"3", "600,00", "600,00", "102,00", "0,00", "0,00", "0,00", "0,00",
                                                   "0,00", "0,00", "0,00", "0,00"}));
    // The load leaves the first line current, so each pass checks before it presses Down. The
    // third press has no further line to go to, and the item check after the loop holds in any
    // group because every item is worth 100.
    for (int g = 1; g <= 3; ++g) {
        SCOPED_TRACE(g);
        EXPECT_EQ(w.quMovimento.fieldByName("FMAGRUPA").asInteger(), g);
        EXPECT_EQ(w.dbgdItens->model()->rowCount(), g);
        // value() gives an empty text for a missing panel, so a bar that is too short fails the
        // comparison instead of stopping the program.
        const QStringList itens = paineis(w.stItens);
        EXPECT_EQ(itens.value(0), QString::number(g));
        EXPECT_EQ(itens.value(1), QString::number(100 * g) + ",00");
        // A widget gets the keyboard focus only in the active window, so the window is activated
        // before the grid is focused.
        QApplication::setActiveWindow(&w);
        w.dbgdMovimento->setFocus();
        QTest::keyClick(w.dbgdMovimento, Qt::Key_Down);
    }
    EXPECT_EQ(w.quItens.fieldByName("FMITICMSBASE").displayFormat(), "###,###,##0.000");
    EXPECT_EQ(w.quItens.fieldByName("FMITVALORCONTABIL").displayText(), "100,00");
    // The 44 digits of the access key are shown whole, and the grids are titled in words.
    EXPECT_EQ(texto(w, "FMNFCHAVENFE").size(), 44);
    EXPECT_TRUE(test::editFits(*w.edit("FMNFCHAVENFE")));
    for (ui::DbGrid* g : {w.dbgdMovimento, w.dbgdItens})
        for (int i = 0; i < g->columnCount(); ++i) {
            // A title equal to the field name means the column was given none; the underscore
            // check below also catches a title that is some other raw column name.
            EXPECT_NE(g->column(i).title(), g->column(i).fieldName()) << g->column(i).fieldName().toStdString();
            EXPECT_FALSE(g->column(i).title().contains(u'_')) << g->column(i).title().toStdString();
        }
    EXPECT_EQ(w.dbgdItens->column(1).title(), "Vlr. Contábil");
    EXPECT_EQ(w.dbgdItens->column(22).title(), "Operação");
    w.Close();
}

TEST_F(LFMovApuradoTest, TheCodedFieldsShowTheirTexts)
{
    // An empty third value means the code has no text and the field stays blank. The payment codes
    // are the trap: a stored 9 shows as "2 - Outros", while a stored 2 shows nothing.
    struct Caso {
        const char* coluna;
        const char* valor;
        const char* mostrado;
    } casos[] = {
        {"FMNFCANCELADO", "S", "Sim"},          {"FMNFCANCELADO", "X", ""},
        {"FMNFINDOPERACAO", "E", "Entrada"},     {"FMNFINDOPERACAO", "C", ""},
        {"FMNFINDEMITENTE", "1", "1 - Terceiros"}, {"FMNFINDEMITENTE", "2", ""},
        {"FMNFAPURACAO", "A", "Ambos"},         {"FMNFAPURACAO", "I", "ICMS/IPI"},
        {"FMNFAPURACAO", "P", "PIS/COFINS"},    {"FMNFAPURACAO", "N", "Nenhum"},
        {"FMNFINDPAGAMENTO", "0", "0 - À vista"}, {"FMNFINDPAGAMENTO", "1", "1 - A prazo"},
        {"FMNFINDPAGAMENTO", "9", "2 - Outros"}, {"FMNFINDPAGAMENTO", "2", ""},
    };
    TfmLFMovimentoApurado& w = janela();
    for (const Caso& c : casos) {
        // A column name cannot be a bound parameter, so it is put into the text from the table
        // above; the value and the code are bound.
        dm->Database1.execute(QString("update ALFM20NF set %1 = :v where FMNFCODIGO = :c").arg(c.coluna),
                              {{"v", c.valor}, {"c", doc}});
        // Loading again is what brings the new value into the window. Values from earlier cases
        // stay stored, which does no harm as each case reads only its own column.
        w.CarregarMovimento(doc);
        EXPECT_EQ(texto(w, c.coluna), QString::fromUtf8(c.mostrado)) << c.coluna << "=" << c.valor;
    }
    // Before July 2012 the payment indicator had its earlier texts.
    const QDate antes(2012, 6, 30);
    EXPECT_EQ(TextoIndPagamento("1", antes), "1 - À prazo");
    EXPECT_EQ(TextoIndPagamento("9", antes), "9 - Sem pagamento");
    // The two dates are neighbours, so they pin the change to the day: code 9 reads "9 - Sem
    // pagamento" on 30 June and "2 - Outros" on 1 July.
    EXPECT_EQ(TextoIndPagamento("9", QDate(2012, 7, 1)), "2 - Outros");
    w.Close();
}

TEST_F(LFMovApuradoTest, ACancelledDocumentShowsTheImage)
{
    dm->Database1.execute("update ALFM20NF set FMNFCANCELADO = 'S' where FMNFCODIGO = :c", {{"c", doc}});
    TfmLFMovimentoApurado& w = janela();
    w.CarregarMovimento(doc);
    EXPECT_TRUE(w.imCancelado->isVisible());
    EXPECT_EQ(texto(w, "FMNFCANCELADO"), "Sim");
    // Saving an image does not create its directory, so the directory is made first.
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(w.grab().save(QString(CTB_SCREENSHOT_DIR) + "/converted_book_viewer.png"));
    // No document has code 0, so the image must go away again and not linger from the cancelled
    // one.
    w.CarregarMovimento(0);
    EXPECT_FALSE(w.imCancelado->isVisible());
    w.Close();
}

TEST_F(LFMovApuradoTest, AnUnknownCodeShowsAnEmptyDocumentWithZeroTotals)
{
    TfmLFMovimentoApurado& w = janela();
    // A real document is loaded first, so the blanks and zeros below show that the old contents
    // were cleared and not merely never filled.
    w.CarregarMovimento(doc);
    w.CarregarMovimento(987654);
    for (const char* c : {"FMNFCODIGO", "MEEMITENTE", "MEDOCUMENTO", "FMNFTOTALDOCUMENTO", "FMNFAPURACAO",
                          "FMNFINDPAGAMENTO", "FMNFCANCELADO"})
        EXPECT_EQ(texto(w, c), "") << c;
    EXPECT_EQ(w.cbIndFrete->currentIndex(), -1);
    EXPECT_EQ(w.dbgdMovimento->model()->rowCount(), 0);
    EXPECT_EQ(w.dbgdItens->model()->rowCount(), 0);
    const QStringList zeros = {"0", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"};
    EXPECT_EQ(paineis(w.stMovimento), zeros);
    EXPECT_EQ(paineis(w.stItens), zeros);
    w.Close();
}

TEST_F(LFMovApuradoTest, TheSearchOpensTheChosenLinesOwnDocument)
{
    test::FiscalFixture fx(dm->Database1);
    // A classic line whose own code happens to be a document's code.
    const int classica = fx.linhaLivro({.valor = Currency(50), .numero = "000999"});
    // The document takes the classic line's own code. A viewer that loaded by the line's code
    // would show this document, where the right result is an empty window.
    fx.documentoLivro({.codigo = classica, .documento = "000999"});
    dm->IBTransaction1().commitRetaining();
    TfmLFMovimentoApurado& w = janela();
    struct Caso {
        const char* numero;
        QString movimento;
    } casos[] = {{"000321", QString::number(doc)}, {"000999", ""}};
    for (const Caso& c : casos) {
        // The handler is registered before the click because the whole search runs within it: the
        // result is checked as soon as the click returns.
        driver.expectForm("fmPesquisaLFMovimento", [&](ui::Form& f) {
            auto& p = static_cast<TfmPesquisaLFMovimento&>(f);
            p.edDocumento->setText(c.numero);
            p.Pesquisar();
            // For 000321 the search can leave any of the three lines current, as they all belong
            // to the same document.
            p.dbgdMovimento->OnDblClick();
        });
        QTest::mouseClick(w.sbPesquisa, Qt::LeftButton);
        EXPECT_EQ(texto(w, "FMNFCODIGO"), c.movimento) << c.numero;
        EXPECT_EQ(w.dbgdMovimento->model()->rowCount(), c.movimento.isEmpty() ? 0 : 3) << c.numero;
    }
    EXPECT_EQ(w.sbPesquisa->toolTip(), "Pesquisar Movimento");
    w.Close();
}

TEST_F(LFMovApuradoTest, AFailingLoadShowsItsMessageAndKeepsTheWindow)
{
    TfmLFMovimentoApurado& w = janela();
    w.CarregarMovimento(doc);
    // The missing table makes the query fail when it opens, while both parameter names are kept so
    // that the load can still fill them.
    w.quItens.setSql("select * from TABELA_QUE_NAO_EXISTE where :FMNFCODIGO = :FMAGRUPA");
    driver.expectError("Erro: ao Carregar Itens.");
    EXPECT_THROW(w.CarregarMovimento(doc), ctb::Abort);
    // The items' query is still broken here, so getting the document's message shows that the
    // document is read first and that its failure ends the load.
    w.quDocumento.setSql("select * from TABELA_QUE_NAO_EXISTE where 1 = :FMNFCODIGO");
    driver.expectError("Erro: ao Carregar Movimento.");
    EXPECT_THROW(w.CarregarMovimento(doc), ctb::Abort);
    EXPECT_TRUE(w.isVisible());
    w.Close();
}

// The items of the next document fail to load: its lines' totals show all the
// same, and no items' totals of the document before stay behind.
TEST_F(LFMovApuradoTest, AfterAFailingItemsLoadTheTotalsAreTheShownDocuments)
{
    test::FiscalFixture fx(dm->Database1);
    // Value 75, base 60 and ICMS 7 all differ, so amounts shown in each other's panels would be
    // noticed; in the SetUp document value and base are equal.
    const int outro = fx.documentoLivro({.documento = "000322", .emitente = "00001", .serie = "1", .modelo = "55",
                                         .indEmitente = "0", .dataDocumento = QDate(2024, 3, 9),
                                         .dataMovimento = QDate(2024, 3, 10), .total = Currency(75)});
    fx.linhaLivro({.documento = outro, .grupo = 1, .valor = Currency(75), .base = Currency(60), .icms = Currency(7),
                   .numero = "000322"});
    dm->IBTransaction1().commitRetaining();
    TfmLFMovimentoApurado& w = janela();
    w.CarregarMovimento(doc);
    // The first document's totals must really be on show, or the later check that they were
    // replaced would prove nothing.
    ASSERT_EQ(paineis(w.stMovimento).value(1), "600,00");
    w.quItens.setSql("select * from TABELA_QUE_NAO_EXISTE where :FMNFCODIGO = :FMAGRUPA");
    driver.expectError("Erro: ao Carregar Itens.");
    EXPECT_THROW(w.CarregarMovimento(outro), ctb::Abort);
    driver.verify();
    // The expected totals are summed by the database and not taken from the window; the fixed
    // "75,00" further down guards against both sides being wrong alike.
    db::Statement s(dm->Database1, "select count(*), sum(VALOR_CONTABIL), sum(BASE_CALCULO), sum(VL_ICMS) from ALFM2001 "
                                   "where FMNFCODIGO = :c");
    s.setParam("c", outro);
    s.execute();
    ASSERT_TRUE(s.fetch());
    const QStringList linhas = paineis(w.stMovimento);
    EXPECT_EQ(linhas.value(0), QString::number(s.value(0).asInt()));
    EXPECT_EQ(linhas.value(1), ptbr::formatNumber(s.value(1).asScaled(), "###,###,###,###,##0.00"));
    EXPECT_EQ(linhas.value(2), ptbr::formatNumber(s.value(2).asScaled(), "###,###,###,###,##0.00"));
    EXPECT_EQ(linhas.value(3), ptbr::formatNumber(s.value(3).asScaled(), "###,###,###,###,##0.00"));
    EXPECT_EQ(linhas.value(1), "75,00");
    // Totals left from the document before would read 1 and 100,00 here, its first group's single
    // item.
    EXPECT_EQ(paineis(w.stItens).mid(0, 2), QStringList({"0", "0,00"}));
    EXPECT_EQ(texto(w, "MEDOCUMENTO"), "000322");
    w.Close();
}

TEST_F(LFMovApuradoTest, TheKeyboardReachesEveryControlInReadingOrder)
{
    TfmLFMovimentoApurado& w = janela();
    w.CarregarMovimento(doc);
    const QStringList caminho = ctb::test::tabWalk(w);
    // The fields that only display the document are not tab stops, so the walk holds just the
    // search button and the two grids; a new control must be added here in its place.
    EXPECT_EQ(caminho, (QStringList{"sbPesquisa", "dbgdMovimento", "dbgdItens"}));
    EXPECT_EQ(ctb::test::notReached(w, caminho), QStringList{});
    w.Close();
    // Closing must also clear the global pointer, which janela() relies on to reach the open
    // window.
    EXPECT_FALSE(fmLFMovimentoApurado);
}

}  // namespace
