// "Apuração > Adjudicação de Crédito de ICMS por Subst.": each interstate sale
// priced at the ST of its product's latest ST purchase on or before the sale
// (later day, then later time; a purchase of no quantity passed over), the
// second ST pair before the first, sales without a unit value skipped, a product
// description longer than its column whole below it, the count and total line, the template's rows, the branch, the statements shown, and a
// book number that is no number.
#include "LFApuracaoJanela.h"

#include "Abort.h"
#include "Output.h"
#include "TextoRelatorio.h"
#include "ClientDataSet.h"
#include "Udatamod.h"
#include "udmRelCTB.h"

#include <map>

using namespace ctb;
using ctb::test::ItemApuracao;

namespace {

const QString Relatorio = QStringLiteral("Apuração > Adjudicação de Crédito de ICMS por Subst.");

QDate dia(int d) { return QDate(2024, 3, d); }

// One ST purchase: base and rate of each pair over its quantity.
struct Compra {
    QString produto;
    QString documento;
    QDate data;
    QTime hora = QTime(9, 0);
    double quantidade = 1;
    double base = 0, aliquota = 10;      // MEITBASESUBST, MEITICMSSUBST
    double baseFE = 0, aliquotaFE = 0;   // MEITFEBASESUBST, MEITFEICMSSUBST
    QString local = "01";
    QString operacao = "105";
};

}  // namespace

class LFAdjudicacaoICMSTest : public LFApuracaoTest {
protected:
    void SetUp() override
    {
        LFApuracaoTest::SetUp();
        if (IsSkipped())
            return;
        fx->operacao({.codigo = "105", .cfop = "01403", .tipo = "5", .colunas = {{"COD_TRIB", "10"}}});
        fx->operacao({.codigo = "106", .cfop = "01102", .tipo = "5", .colunas = {{"COD_TRIB", "00"}}});
        dm->sFilial = "01";
    }

    void comprar(const Compra& c)
    {
        const auto n = [](double v) { return Scaled::fromDouble(v, 6); };
        fx->nota({.documento = c.documento,
                  .operacao = c.operacao,
                  .local = c.local,
                  .data = c.data,
                  .dataSaida = c.data,
                  .entradaSaida = "E",
                  .itens = {{.produto = c.produto,
                             .colunas = {{"QUNATIDADEPRODUTO", n(c.quantidade)},
                                         {"MEITBASESUBST", n(c.base)},
                                         {"MEITICMSSUBST", n(c.aliquota)},
                                         {"MEITFEBASESUBST", n(c.baseFE)},
                                         {"MEITFEICMSSUBST", n(c.aliquotaFE)},
                                         {"HORAMOVIMENTO", c.hora}}}}});
    }
    // A sale of the product to the customer (PR unless told), on the 10th.
    void vender(const QString& numero, const QString& produto, double quantidade = 1,
                const QString& cliente = "00050")
    {
        fx->produto({.codigo = produto});
        lancar({.numero = numero,
                .emitente = cliente,
                .itens = {ItemApuracao{.produto = produto,
                                       .cst = "010",
                                       .colunas = {{"FMITQUANTIDADE", Scaled::fromDouble(quantidade, 6)}}}}});
    }

    // The detail lines' credit by product.
    std::map<QString, QString> creditos()
    {
        std::map<QString, QString> out;
        for (const QString& l : linhas())
            if (l.size() == 176 && !l.startsWith(u' '))
                out[l.left(10).trimmed()] = l.right(14).trimmed();
        return out;
    }
    static QString rodape(int quantidade, const QString& total)
    {
        return ("Quantidade de Itens: " + QString::number(quantidade) + QString(17, u' ') + "Total ST Paga: " + total)
            .rightJustified(176);
    }
    db::ClientDataSet& adj() { return ctb::test::Aberta(frame::dmRelCTB).cdsLFAdjCredICMS; }
};

TEST_F(LFAdjudicacaoICMSTest, WithoutAQueryOneRuleAndWithoutSalesTheZeroCount)
{
    fiscal_assessment::MontarRelAdjudicacaoCreditoICMS(fm(), nullptr, "01", {});
    EXPECT_EQ(linhas(), QStringList({regua()}));

    // A sale to the branch's own state is no adjudication.
    comprar({.produto = "2001", .documento = "900001", .data = dia(1), .base = 2});
    vender("000001", "2001", 1, "00001");
    pesquisar(Relatorio);
    EXPECT_EQ(linhas(), QStringList({regua(), regua(), rodape(0, "0,00"), regua()}));
}

TEST_F(LFAdjudicacaoICMSTest, EachSaleTakesTheLatestQualifyingPurchase)
{
    // Days: the 5th over the 1st; the 11th comes after the sale.
    comprar({.produto = "2001", .documento = "900001", .data = dia(1), .base = 1});
    comprar({.produto = "2001", .documento = "900002", .data = dia(5), .base = 2});
    comprar({.produto = "2001", .documento = "900003", .data = dia(11), .base = 9});
    // The sale's own day qualifies; the later time wins.
    comprar({.produto = "2002", .documento = "900004", .data = dia(10), .hora = QTime(15, 0), .base = 4});
    comprar({.produto = "2002", .documento = "900005", .data = dia(10), .hora = QTime(8, 0), .base = 3});
    // The second pair over the first when above 0.
    comprar({.produto = "2003", .documento = "900006", .data = dia(2), .base = 3.5, .baseFE = 4, .aliquotaFE = 10});
    comprar({.produto = "2004", .documento = "900007", .data = dia(2), .base = 3.5});
    // No unit value: skipped and not counted; so is a product never bought.
    comprar({.produto = "2005", .documento = "900008", .data = dia(2), .base = 0});
    // A negative unit prints and adds.
    comprar({.produto = "2006", .documento = "900009", .data = dia(2), .base = -1});
    // 3 × 0.333: 0.999, to the cent 0,99.
    comprar({.produto = "2007", .documento = "900010", .data = dia(2), .base = 3.33});
    // The later purchase has no quantity: the one before is taken.
    comprar({.produto = "2008", .documento = "900011", .data = dia(2), .base = 5});
    comprar({.produto = "2008", .documento = "900012", .data = dia(8), .quantidade = 0, .base = 7});
    // A purchase without ST taxation is no ST purchase.
    comprar({.produto = "2009", .documento = "900013", .data = dia(2), .base = 8, .operacao = "106"});
    for (const char* p : {"2001", "2002", "2003", "2004", "2005", "2006", "2007", "2008", "2009"})
        vender(QStringLiteral("0000") + QString::fromLatin1(p).right(2), QString::fromLatin1(p), p == QLatin1String("2007") ? 3 : 1);
    // A product's description longer than its 50 columns.
    dm->Database1.execute("update ACEC1101 set DESCRICAO = :d where CODIGO = '2001'",
                          {{"d", QStringLiteral("Arroz parboilizado tipo um em pacotes de cinco quilos em fardos de "
                                                "trinta unidades")}});
    fm().edLivro->setText("7");
    fm().edPagina->setText("005");
    pesquisar(Relatorio);

    const std::map<QString, QString> esperado = {{"2001", "0,20"}, {"2002", "0,40"}, {"2003", "0,40"},
                                                 {"2004", "0,35"}, {"2006", "-0,10"}, {"2007", "0,99"},
                                                 {"2008", "0,50"}};
    EXPECT_EQ(creditos(), esperado);
    // The printed lines add up: 0,20 + 0,40 + 0,40 + 0,35 - 0,10 + 0,99 + 0,50 = 2,74.
    {
        const QStringList printed = linhas();
        ASSERT_GE(printed.size(), 2);
        EXPECT_EQ(printed.at(printed.size() - 2), rodape(7, "2,74"));
    }

    // One full line: the fields at their widths, the description's words that
    // fit its column (a blank left before the next field) and the rest below it.
    const QStringList l = linhas();
    const auto linha2001 = std::find_if(l.begin(), l.end(), [](const QString& s) { return s.startsWith("2001"); });
    ASSERT_NE(linha2001, l.end());
    EXPECT_EQ(*linha2001, QStringLiteral("2001").leftJustified(10)
                              + QStringLiteral("Arroz parboilizado tipo um em pacotes de cinco").leftJustified(50)
                              + QStringLiteral("900002 1").leftJustified(12) + QStringLiteral("000001 1").leftJustified(16)
                              + QStringLiteral("1").leftJustified(8) + QStringLiteral("Cliente do Parana").leftJustified(56)
                              + QStringLiteral("PR").leftJustified(10) + valor("0,20", 14));
    ASSERT_NE(linha2001 + 1, l.end());
    EXPECT_EQ(*(linha2001 + 1), QString(10, u' ') + "quilos em fardos de trinta unidades");

    // The template's rows: one per printed sale, dated and numbered from the window.
    ASSERT_NE(frame::dmRelCTB, nullptr);
    EXPECT_EQ(adj().recordCount(), 7);
    Scaled total;
    for (adj().first(); !adj().eof(); adj().next()) {
        total += adj().fieldByName("VALOR_ST").asScaled();
        EXPECT_EQ(adj().fieldByName("PERIODO").asString(), "01/03/24 a 31/03/24");
        EXPECT_EQ(adj().fieldByName("LIVRO").asInteger(), 7);
        EXPECT_EQ(adj().fieldByName("PAGINA").asInteger(), 5);
        EXPECT_TRUE(adj().fieldByName("DATA_VENDA").isNull());
        if (adj().fieldByName("PRODUTO").asString() == "2007") {
            EXPECT_EQ(adj().fieldByName("VALOR_ST").asScaled(), Scaled(99, 2));
            EXPECT_EQ(adj().fieldByName("NOTA_COMPRA").asString(), "900010 1");
            EXPECT_EQ(adj().fieldByName("QTD_VENDA").asScaled(), Scaled(3, 0));
        }
    }
    EXPECT_EQ(total, Scaled(274, 2));
}

// A sale of a product deleted from the register since, and one to a customer the
// register does not hold, of another state by its book line: both are priced,
// the missing description and name blank.
TEST_F(LFAdjudicacaoICMSTest, ASaleWhoseProductOrCustomerIsNotRegisteredStillCounts)
{
    comprar({.produto = "2011", .documento = "900001", .data = dia(1), .base = 2});
    comprar({.produto = "2012", .documento = "900002", .data = dia(1), .base = 4});
    vender("000001", "2011");
    vender("000002", "2012", 1, "00099");
    dm->Database1.execute("update ALFM2001 set ESTADO = 'PR' where NUMERO_DOCUMENTO = '000002'");
    dm->Database1.execute("delete from ACEC1101 where CODIGO = '2011'");
    ASSERT_EQ(scalar("select count(*) from AUGC0301 where CODIGO_CLIENTE = '00099'").asInt(), 0);
    pesquisar(Relatorio);
    EXPECT_EQ(creditos(), (std::map<QString, QString>{{"2011", "0,20"}, {"2012", "0,40"}}));
    const QStringList l = linhas();
    const auto semCliente = std::find_if(l.begin(), l.end(), [](const QString& s) { return s.startsWith("2012"); });
    ASSERT_NE(semCliente, l.end());
    EXPECT_EQ(semCliente->mid(96, 66), QString(56, u' ') + QStringLiteral("PR").leftJustified(10));
}

TEST_F(LFAdjudicacaoICMSTest, TheBranchNarrowsThePurchasesAndASecondSearchReplacesTheRows)
{
    comprar({.produto = "2001", .documento = "900001", .data = dia(1), .base = 2});
    comprar({.produto = "2010", .documento = "900002", .data = dia(1), .base = 6, .local = "02"});
    vender("000001", "2001");
    vender("000002", "2010");
    pesquisar(Relatorio);
    EXPECT_EQ(creditos(), (std::map<QString, QString>{{"2001", "0,20"}}));
    EXPECT_EQ(adj().recordCount(), 1);

    // A blank branch takes every branch's purchases.
    dm->sFilial = "  ";
    pesquisar(Relatorio);
    EXPECT_EQ(creditos(), (std::map<QString, QString>{{"2001", "0,20"}, {"2010", "0,60"}}));
    {
        const QStringList printed = linhas();
        ASSERT_GE(printed.size(), 2);
        EXPECT_EQ(printed.at(printed.size() - 2), rodape(2, "0,80"));
    }
    EXPECT_EQ(adj().recordCount(), 2);
}

// The template shows the search's rows on every preview, though each preview
// frees the module the builder wrote them into.
TEST_F(LFAdjudicacaoICMSTest, TheTemplateShowsTheSalesOnEveryPreview)
{
    comprar({.produto = "2001", .documento = "900001", .data = dia(1), .base = 2});
    vender("000001", "2001");
    vender("000002", "2001");
    pesquisar(Relatorio);
    QStringList doGrid;
    for (adj().first(); !adj().eof(); adj().next())
        doGrid << adj().fieldByName("NOTA_VENDA").asString() + " " + adj().fieldByName("VALOR_ST").asString();
    ASSERT_EQ(doGrid.size(), 2);
    fm().ckVisualizadorFAST->setChecked(true);
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        QStringList vistas;
        QString texto;
        driver.expectForm(QStringLiteral("fmVisualizadorRelatorio"), [&](ui::Form& f) {
            texto = test::tudo(dynamic_cast<report::PreviewWindow&>(f).document());
            for (adj().first(); !adj().eof(); adj().next())
                vistas << adj().fieldByName("NOTA_VENDA").asString() + " " + adj().fieldByName("VALOR_ST").asString();
        });
        fm().btVisualizar->click();
        driver.verify();
        EXPECT_EQ(vistas, doGrid);
        EXPECT_TRUE(texto.contains("Quantidade de Itens: 2")) << texto.toStdString();
        EXPECT_EQ(frame::dmRelCTB, nullptr);
    }
}

TEST_F(LFAdjudicacaoICMSTest, TheStatementsShownAndABookNumberThatIsNoNumber)
{
    comprar({.produto = "2001", .documento = "900001", .data = dia(1), .base = 2});
    vender("000001", "2001");
    dm->bDetectarErroSQL = true;
    driver.expectLongText("par.ESTADO").expectLongText("mi.CODIGOPRODUTO");
    pesquisar(Relatorio);
    dm->bDetectarErroSQL = false;
    driver.verify();
    ASSERT_EQ(driver.seen().size(), 2u);
    EXPECT_EQ(driver.seen().at(0).shown.title, "Sql Consulta");
    EXPECT_EQ(driver.seen().at(1).shown.title, "última entrada do produto");
    EXPECT_TRUE(driver.seen().at(1).shown.text.contains("2001"));
    EXPECT_TRUE(driver.seen().at(1).buttons.contains("Confirmação"));

    fm().edLivro->setText("x");
    driver.expectWarning("Erro: ao gerar Relatório de Adjudicação de Crédito de ICMS.\r'x'");
    pesquisar(Relatorio);
    driver.verify();
    // The refused row was never started: the dataset holds nothing half made.
    EXPECT_EQ(adj().state(), db::DataSetState::Browse);
    EXPECT_EQ(adj().recordCount(), 0);
}
