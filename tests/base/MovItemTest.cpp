// The base module's invoice datasets: one invoice opened by its key, the rules
// of a new or changed item, and the product search.
#include "BaseFixture.h"
#include "Controls.h"
#include "DbError.h"
#include "DbGrid.h"
#include "FiscalFixture.h"
#include "Query.h"
#include "uMovItem.h"
#include "uPesquisaGeral.h"

#include <QTest>

using namespace ctb;
using namespace ctb::db;
using ctb::ui::Form;
using ctb::ui::ModalResult;

namespace {

// These tests open invoices through CarregarDocumento, which fills the header dataset quMovimento
// and the item dataset quMovItem, and then edit the items as a user would. The fixture stores
// product P10 and two invoices that share the number 000120 and differ by operation, 501 with two
// items and 502 with one. Numbering, totals and filtering can thus be checked against a neighbour
// that is nearly the same. The last test leaves the invoices and works the product search form
// through the test driver.
class MovItemTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        // The base may have skipped the test, and its return does not end this function.
        if (IsSkipped())
            return;
        test::FiscalFixture fx(dm->Database1);
        fx.produto({.codigo = "P10", .unidade = "KG", .icms = Currency(18), .ipi = Currency(10)});
        // The items' totals of 40 and 60 differ so that their order can be checked.
        fx.nota({.documento = "000120",
                 .operacao = "501",
                 .itens = {{.produto = "P10", .total = Currency(40)}, {.produto = "P10", .total = Currency(60)}}});
        fx.nota({.documento = "000120", .operacao = "502", .itens = {{.produto = "P10"}}});
        dm->IBTransaction1().commitRetaining();
    }
    Query& itens() { return dm->quMovItem; }
};

// Two cases differ only in the operation and one only in the branch, so a key part left out of the
// filter would bring a wrong header or foreign items. A key that matches nothing gives empty
// datasets, not an error.
TEST_F(MovItemTest, AnInvoiceOpensByItsWholeKeyWithItsItemsInOrder)
{
    struct Case {
        const char* numero;
        const char* operacao;
        const char* filial;
        int cabecalhos;
        QStringList totais;
    } cases[] = {
        {"000120", "501", "01", 1, {"40,00", "60,00"}},
        {"000120", "502", "01", 1, {"100,00"}},
        {"000120", "501", "02", 0, {}},  // another branch: no such invoice
        {"000999", "501", "01", 0, {}},
    };
    for (const Case& c : cases) {
        ug::CarregarDocumento(c.numero, "00001", "1", c.operacao, c.filial);
        EXPECT_EQ(dm->quMovimento.recordCount(), c.cabecalhos) << c.numero << " " << c.operacao << " " << c.filial;
        QStringList totais;
        for (itens().first(); !itens().eof(); itens().next())
            totais << itens().fieldByName("VALOR_TOTAL_UNIT").displayText();
        EXPECT_EQ(totais, c.totais) << c.numero << " " << c.operacao << " " << c.filial;
    }
}

// A new item copies the invoice's key and date from the open header and takes the number after the
// last item, here 3 after two.
TEST_F(MovItemTest, ANewItemTakesTheKeyTheNextNumberAndItsProductsTexts)
{
    ug::CarregarDocumento("000120", "00001", "1", "501", "01");
    itens().append();
    EXPECT_EQ(itens().fieldByName("SEQUENCIA").asInteger(), 3);
    EXPECT_EQ(itens().fieldByName("COD_OP").asString(), "501");
    EXPECT_EQ(itens().fieldByName("MELOCAL").asString(), "01");
    EXPECT_EQ(itens().fieldByName("DATA").asDate(), QDate(2024, 3, 10));
    itens().fieldByName("CODIGOPRODUTO").setText("P10");
    EXPECT_EQ(itens().fieldByName("DESCRICAOPRODUTO").asString(), "Produto P10");
    EXPECT_EQ(itens().fieldByName("UNIDADE_MEDIDA").asString(), "KG");
    itens().fieldByName("CODIGOPRODUTO").setText("NADA");  // unknown: nothing of P10 stays
    EXPECT_TRUE(itens().fieldByName("DESCRICAOPRODUTO").asString().isEmpty());
    EXPECT_TRUE(itens().fieldByName("UNIDADE_MEDIDA").asString().isEmpty());
    // The known product goes back in before the post, so the stored description also shows that
    // the failed lookup left nothing behind.
    itens().fieldByName("CODIGOPRODUTO").setText("P10");
    itens().post();
    EXPECT_EQ(scalar("select count(*) from ACEM14IT where DOCUMENTO = '000120' and COD_OP = '501' and SEQUENCIA = 3 "
                     "and DESCRICAOPRODUTO = 'Produto P10'")
                  .asInt(),
              1);
    // The other operation's invoice numbers its own items.
    ug::CarregarDocumento("000120", "00001", "1", "502", "01");
    // This invoice has a single item, so the next is 2; counting by document number alone would
    // mix in the items of 501.
    itens().append();
    EXPECT_EQ(itens().fieldByName("SEQUENCIA").asInteger(), 2);
    itens().cancel();
}

// The append proposes 3, then a row with that number is inserted behind the dataset's back. The
// post must notice and store the item as 4, where keeping 3 would collide with the row already
// there.
TEST_F(MovItemTest, ANumberTakenMeanwhileMovesTheNewItemPastIt)
{
    ug::CarregarDocumento("000120", "00001", "1", "501", "01");
    itens().append();
    itens().fieldByName("CODIGOPRODUTO").setText("P10");
    dm->Database1.execute("insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA) "
                          "values ('000120', '00001', '1', '501', '01', 3)");
    itens().post();
    EXPECT_EQ(itens().fieldByName("SEQUENCIA").asInteger(), 4);
}

// The total is quantity times unit value rounded to the cent, and the IPI is the rate on it,
// rounded likewise. An exact half goes to the even cent: 3 x 33,335 is 100,005 and gives 100,00,
// while 3 x 33,3351 is 100,0053, past the half, and gives 100,01. For 2 x 10,125 the total is
// 20,25, and its IPI of 2,025 ends at 2,02.
TEST_F(MovItemTest, QuantityOrUnitValueGiveTheTotalAndItsIpiRounded)
{
    struct Case {
        const char* quantidade;
        const char* unitario;
        const char* ipi;
        const char* total;
        const char* totalIpi;
    } cases[] = {
        {"3", "33,335", "10", "100,00", "10,00"},     // 100,005: half to the even cent
        {"3", "33,3351", "10", "100,01", "10,00"},    // 100,0053
        {"2", "10,125", "10", "20,25", "2,02"},       // IPI 2,025: half to the even cent
        {"1,5", "0,333333", "0", "0,50", "0,00"},
        {"0", "99", "10", "0,00", "0,00"},
    };
    ug::CarregarDocumento("000120", "00001", "1", "501", "01");
    for (const Case& c : cases) {
        itens().append();
        // The rate goes in first, so that whichever of quantity and unit value is typed last finds
        // the other values it needs.
        itens().fieldByName("IPI_ITEM").setText(c.ipi);
        itens().fieldByName("QUNATIDADEPRODUTO").setText(c.quantidade);
        itens().fieldByName("VALOR_UNITARIOPRODUTO").setText(c.unitario);
        EXPECT_EQ(itens().fieldByName("VALOR_TOTAL_UNIT").displayText(), c.total) << c.quantidade << " x " << c.unitario;
        EXPECT_EQ(itens().fieldByName("TOTAL_IPI_ITEM").displayText(), c.totalIpi) << c.quantidade << " x " << c.unitario;
        itens().cancel();
    }
    // The unit value changed last works the same as the quantity changed last.
    itens().append();
    itens().fieldByName("IPI_ITEM").setText("10");
    itens().fieldByName("VALOR_UNITARIOPRODUTO").setText("10,125");
    itens().fieldByName("QUNATIDADEPRODUTO").setText("2");
    EXPECT_EQ(itens().fieldByName("VALOR_TOTAL_UNIT").displayText(), "20,25");
    EXPECT_EQ(itens().fieldByName("TOTAL_IPI_ITEM").displayText(), "2,02");
    itens().cancel();
}

TEST_F(MovItemTest, TheProductSearchReturnsTheCodeAndTheRegistersRates)
{
    ug::ProdutoEscolhido p;
    // Registered before the search is called: the form is modal, so the driver has to act on it
    // while SelecionaProduto is still waiting.
    driver.expectForm("fmPesquisaGeral", [](Form& f) {
        auto* ed = f.findChild<ui::Edit*>("edFiltro");
        // Lower case on purpose; the filter still has to find P10.
        ed->setText("p10");
        ed->OnChange();
        EXPECT_EQ(f.findChild<ui::DbGrid*>("dbgdPesquisa")->model()->rowCount(), 1);
    });
    ASSERT_TRUE(ug::SelecionaProduto(p));
    EXPECT_EQ(p.codigo, "P10");
    EXPECT_EQ(p.icms, Currency(18));
    EXPECT_EQ(p.ipi, Currency(10));
    // The register supplies only the two rates; unit value and discount come back as zero.
    EXPECT_EQ(p.valorUnitario, Currency());
    EXPECT_EQ(p.desconto, Currency());

    // The fields hold different values, so any that an escaped search overwrote would show. The
    // copy is checked at its first and last field.
    ug::ProdutoEscolhido antes{"X", Currency(1), Currency(2), Currency(3), Currency(4)};
    ug::ProdutoEscolhido q = antes;
    driver.expectForm("fmPesquisaGeral", [](Form& f) { QTest::keyClick(&f, Qt::Key_Escape); });
    EXPECT_FALSE(ug::SelecionaProduto(q));
    EXPECT_EQ(q.codigo, "X");
    EXPECT_EQ(q.desconto, Currency(4));
}

}  // namespace
