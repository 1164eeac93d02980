// The loaders with one statement each over one month of book documents: the
// consolidation by PIS CST, the interstate sales of the ICMS-ST adjudication and
// the DIRF's rows and totals, their filters, the invoice items they meet and the
// statement each shows.
#include "LFConsultas.h"
#include "LFDocumentosApuracao.h"
#include "LFRelatoriosJanela.h"
#include "Query.h"
#include "Udatamod.h"
#include "uLFCarregaUmaInstrucao.h"

using namespace ctb;
using namespace ctb::fiscal_reports;
using ctb::test::DocumentoApuracao;
using ctb::test::ItemApuracao;
using ctb::test::campos;
using ctb::test::chaves;

namespace {

// Month 3 is the default because the tests work on March 2024. Another month is passed only to
// place a date outside it, such as dia(1, 4), the first day after the period, or dia(28, 2) before
// it.
QDate dia(int d, int m = 3) { return QDate(2024, m, d); }
FiltroLF marco() { return {dia(1), dia(31)}; }

}  // namespace

// Seeds the operations, the client and the products that the tests refer to by code. What a loader
// keeps or drops depends on these rows, so changing a flag, kind or state here can alter the
// expected rows of several tests at once.
class LFCarregaUmaInstrucaoTest : public LFLivrosJanelaTest {
protected:
    void SetUp() override
    {
        // A skip raised in the base SetUp only returns from that function, so control comes back
        // here. Without the check below, the inserts would run against a fixture that may not have
        // been set up.
        LFLivrosJanelaTest::SetUp();
        if (IsSkipped())
            return;
        fx->operacao({.codigo = "501", .cfop = "05102"});
        // Kinds 2 and 3 differ only for the adjudication test: a sale under 502 is listed, while
        // one under 503 is left out with everything else about it qualifying.
        fx->operacao({.codigo = "502", .cfop = "06102", .tipo = "2"});
        fx->operacao({.codigo = "503", .cfop = "05405", .tipo = "3"});
        // Withholding operations: one flag each is enough.
        fx->operacao({.codigo = "701", .cfop = "05933", .colunas = {{"OFCALCIRRF", "S"}}});
        // The entry side of the DIRF, withholding ISSQN where 701 withholds IRRF, so the tests see
        // that either flag alone brings a document in.
        fx->operacao({.codigo = "702", .cfop = "01933", .tipo = "5", .colunas = {{"OFCALCISSQN", "S"}}});
        // A client in another state makes a sale interstate. Documents that keep the default
        // issuer 00001 count as sales within the state.
        fx->cliente({.codigo = "00050", .uf = "PR", .nome = "Cliente do Parana"});
        fx->produto({.codigo = "1001"});
        fx->produto({.codigo = "1002"});
    }

    // Returns the code of the new book document, the FMNFCODIGO that its book line also carries,
    // so that a test can later change the line of that one document.
    int lancar(const DocumentoApuracao& d) { return test::lancarApuracao(*fx, d); }
    static ContextoRelatorio ctx() { return {}; }
};

TEST_F(LFCarregaUmaInstrucaoTest, TheConsolidationGroupsAssessedItemsByCstAndCfop)
{
    // A null pis is stored as a database null, not as an empty text, to exercise the missing CST.
    // PIS is 1% of the goods, so a group's PIS_VALOR shows which items were summed. The COFINS
    // amounts are left unset, and the result must show them as 0.
    const auto item = [](const char* pis, const char* cofins, const char* cfop, int valor) {
        return ItemApuracao{.cfop = cfop,
                            .colunas = {{"FMITCSTPIS", pis ? db::Value(pis) : db::Value()},
                                        {"FMITCSTCOFINS", cofins},
                                        {"FMITVALORMERCADORIAS", Currency(valor)},
                                        {"FMITPISBASE", Currency(valor)},
                                        {"FMITPISVALOR", Currency(valor) / 100}}};
    };
    // Two items with equal CSTs and CFOP in one document must merge into one row: 10 + 5 = 15,
    // with PIS 0,10 + 0,05 = 0,15.
    lancar({.numero = "000001", .itens = {item("01", "01", "05102", 10), item("01", "01", "05102", 5)}});
    // The first item differs from the group above only in its COFINS CST, which is enough for a
    // separate row. It later shares that row with the typed line: 7 + 4 = 11, PIS 0,11.
    lancar({.numero = "000002", .itens = {item("01", "02", "05102", 7), item(nullptr, "01", "05405", 3)}});
    // Assessment "P" counts just as the default "A" does; the "N" below does not.
    lancar({.numero = "000003", .apuracao = "P", .itens = {item("50", "50", "06102", 20)}});
    // This document and the next two each break one condition: cancelled, not assessed, and dated
    // one day after the period. Their 1000 dwarfs the other amounts, so one that slipped in would
    // be plain in the totals.
    lancar({.numero = "000004", .cancelado = "S", .itens = {item("01", "01", "05102", 1000)}});
    lancar({.numero = "000005", .apuracao = "N", .itens = {item("01", "01", "05102", 1000)}});
    lancar({.numero = "000006", .data = dia(1, 4), .itens = {item("01", "01", "05102", 1000)}});
    // Lines typed in the book, without a document: their operation's CSTs, their accounting value as the
    // goods; a cancelled one counts nowhere.
    fx->operacao({.codigo = "504", .cfop = "05102", .colunas = {{"OFCSTPIS", "01"}, {"OFCSTCOFINS", "02"}}});
    // Both lines are alike except for the cancelled flag. If the second counted too, the
    // 01|02|05102 row would read 15 instead of 11.
    for (const char* cancelado : {"N", "S"})
        fx->linhaLivro({.cancelado = QString(cancelado), .valor = Currency(4), .data = dia(5), .operacao = "504",
                        .colunas = {{"FMPISBC", Currency(4)}, {"FMPISVLR", Currency(4) / 100}}});

    std::unique_ptr<db::Query> q = CarregaMvtoConsolidadoPisCofins(ctx(), marco());
    EXPECT_EQ(campos(*q), QStringList({"CST_PIS", "CST_COFINS", "CFOP", "TOTAL_ITEM", "PIS_BASE", "COFINS_BASE",
                                       "PIS_VALOR", "COFINS_VALOR"}));
    QStringList linhas;
    for (q->first(); !q->eof(); q->next())
        linhas << QStringList{q->fieldByName("CST_PIS").asString(), q->fieldByName("CST_COFINS").asString(),
                              q->fieldByName("CFOP").asString(), q->fieldByName("TOTAL_ITEM").asString(),
                              q->fieldByName("PIS_VALOR").asString(), q->fieldByName("COFINS_BASE").asString()}
                      .join('|');
    // A missing CST is empty and sorts first; a missing amount is 0.
    EXPECT_EQ(linhas, QStringList({"|01|05405|3|0,03|0", "01|01|05102|15|0,15|0", "01|02|05102|11|0,11|0",
                                   "50|50|06102|20|0,2|0"}));

    // The CFOP list applies to the item's CFOP.
    FiltroLF f = marco();
    // The filter holds a ready SQL list, so the value carries its own quotes. Only document 000003
    // has this CFOP, which leaves the single row of CST 50.
    f.cfop = "'06102'";
    q = CarregaMvtoConsolidadoPisCofins(ctx(), f);
    EXPECT_EQ(chaves(*q, "CST_PIS"), QStringList({"50"}));
    EXPECT_TRUE(q->sql().contains("--***CAMPOS_FAST***"));
}

TEST_F(LFCarregaUmaInstrucaoTest, TheAdjudicationListsInterstateSalesOfTheStCstsByDocumentDate)
{
    // The quantity is stored with six decimals, so that a fractional sale such as 1.5 comes back
    // as 1,5 and is not rounded to a whole number.
    const auto venda = [](const char* produto, const char* operacao, const char* cst, double qtd) {
        return ItemApuracao{.produto = produto,
                            .operacao = operacao,
                            .cst = cst,
                            .colunas = {{"FMITQUANTIDADE", Scaled::fromDouble(qtd, 6)}}};
    };
    // Series 2 shows that NOTA_VENDA joins number and series, giving "000010 2". The product is
    // 1002 although the document comes first, so the order by product can be told from the order
    // of insertion.
    lancar({.numero = "000010", .emitente = "00050", .serie = "2", .itens = {venda("1002", "501", "010", 3)}});
    // Covers the second accepted kind of operation together with another ST code, 070.
    lancar({.numero = "000011", .emitente = "00050", .itens = {venda("1001", "502", "070", 1.5)}});
    lancar({.numero = "000012", .emitente = "00001", .itens = {venda("1001", "501", "010", 1)}});   // same state
    lancar({.numero = "000013", .emitente = "00050", .itens = {venda("1001", "503", "010", 1)}});   // kind 3
    lancar({.numero = "000014", .emitente = "00050", .itens = {venda("1001", "501", "040", 1)}});   // CST 40
    lancar({.numero = "000015", .emitente = "00050", .cancelado = "S", .itens = {venda("1001", "501", "000", 1)}});
    // An entry dated by its document in March counts, entered in April or not.
    lancar({.numero = "000016", .emitente = "00050", .movimento = "E", .dataMovimento = dia(2, 4),
            .itens = {venda("1001", "501", "120", 2)}});
    // The reverse of the entry above: its movement falls in March but its document is from
    // February, so it stays out. The DIRF treats entries the other way round and goes by the
    // movement date.
    lancar({.numero = "000017", .emitente = "00050", .movimento = "E", .data = dia(28, 2), .dataMovimento = dia(5),
            .itens = {venda("1001", "501", "120", 2)}});

    std::unique_ptr<db::Query> q = CarregaAdjudicacaoCreditoICMS(ctx(), marco());
    EXPECT_EQ(campos(*q), QStringList({"MEOPERACAO", "MEITCFOP", "COD_PRODUTO", "DESC_PRODUTO", "NOTA_VENDA",
                                       "QTD_VENDA", "CLIENTE", "UF_VENDA", "DATA_VENDA"}));
    EXPECT_TRUE(q->sql().contains("/***CAMPOS_FAST***/"));
    QStringList vendas;
    for (q->first(); !q->eof(); q->next())
        vendas << q->fieldByName("COD_PRODUTO").asString() + "|" + q->fieldByName("NOTA_VENDA").asString() + "|"
                      + q->fieldByName("QTD_VENDA").asString() + "|" + q->fieldByName("UF_VENDA").asString() + "|"
                      + q->fieldByName("CLIENTE").asString();
    vendas.sort();  // one product's rows come in any order
    EXPECT_EQ(vendas, QStringList({"1001|000011 1|1,5|PR|Cliente do Parana", "1001|000016 1|2|PR|Cliente do Parana",
                                   "1002|000010 2|3|PR|Cliente do Parana"}));
    // The sorted list above hides the statement's own order, so this reads the query again, from
    // its first row, to check that products come in ascending order.
    EXPECT_EQ(chaves(*q, "COD_PRODUTO"), QStringList({"1001", "1001", "1002"}));
}

TEST_F(LFCarregaUmaInstrucaoTest, TheDirfKeepsDocumentsApartAndMeetsEachItemsOwnInvoiceItem)
{
    // Every item has an accounting value of 100, so VALORCONTAB tells how many item rows were
    // added up for a document.
    const auto retido = [](int sequencia, const char* produto, int irrf, int cofins) {
        return ItemApuracao{.produto = produto,
                            .operacao = "701",
                            .sequencia = sequencia,
                            .colunas = {{"FMITVALORIRRF", Currency(irrf)},
                                        {"FMITCOFINSVALOR", Currency(cofins)},
                                        {"FMITVALORCONTABIL", Currency(100)}}};
    };
    // One number and date, two issuers.
    lancar({.numero = "000020", .emitente = "00001", .itens = {retido(1, "1001", 10, 0)}});
    // Grouping by number and date alone would merge these two into one row with IRRF 30. They must
    // stay two rows, with 10 and 20.
    lancar({.numero = "000020", .emitente = "00002", .itens = {retido(1, "1001", 20, 0)}});
    // Two items of one product, each with its own invoice item's CSLL.
    lancar({.numero = "000021", .itens = {retido(1, "1001", 1, 2), retido(2, "1001", 3, 4)}});
    // The invoice repeats the product, so matching by product alone would pair each book item with
    // both invoice items: four rows, giving 400, IRRF 8 and CSLL 24. The right sums are 200, 1 + 3
    // = 4 and 5 + 7 = 12.
    fx->nota({.documento = "000021", .operacao = "701", .itens = {{.produto = "1001", .colunas = {{"MEITCSLL", Currency(5)}}},
                                                                   {.produto = "1001", .colunas = {{"MEITCSLL", Currency(7)}}}}});
    // No withholding flag: left out.
    lancar({.numero = "000022", .itens = {{.operacao = "501", .colunas = {{"FMITVALORIRRF", Currency(99)}}}}});
    // An entry, dated by its movement.
    lancar({.numero = "000023", .emitente = "00001", .movimento = "E", .data = dia(28, 2), .dataMovimento = dia(4),
            .itens = {{.operacao = "702", .colunas = {{"FMITVALORISSQN", Currency(8)}}}}});

    std::unique_ptr<db::Query> q = CarregaDIRF(ctx(), marco());
    EXPECT_EQ(campos(*q), QStringList({"FMNFINDOPERACAO", "MEDOCUMENTO", "DATA", "VALORCONTAB", "VALORIRRF",
                                       "VALORINSS", "VALORCOFINS", "VALORCSLL", "VALORPIS", "VALORISSQN"}));
    QStringList linhas;
    for (q->first(); !q->eof(); q->next())
        linhas << QStringList{q->fieldByName("FMNFINDOPERACAO").asString(), q->fieldByName("MEDOCUMENTO").asString(),
                              q->fieldByName("DATA").asDate().toString("dd/MM"), q->fieldByName("VALORCONTAB").asString(),
                              q->fieldByName("VALORIRRF").asString(), q->fieldByName("VALORCOFINS").asString(),
                              q->fieldByName("VALORCSLL").asString(), q->fieldByName("VALORISSQN").asString()}
                      .join('|');
    // A tax that no item states stays empty in these rows, while a stated 0 prints as 0, as in the
    // COFINS of the 000020 documents. The entry shows its movement date, 04/03, not the February
    // date of its document.
    EXPECT_EQ(linhas, QStringList({"E|000023|04/03|100||||8", "S|000020|10/03|100|10|0||",
                                   "S|000020|10/03|100|20|0||", "S|000021|10/03|200|4|6|12|"}));

    // The template's rows: the amount to subtract counts a missing tax as 0.
    q = CarregaDIRFFAST(ctx(), marco());
    EXPECT_EQ(campos(*q), QStringList({"FMNFINDOPERACAO", "NRODOCUMENTO", "DATADOCUMENTO", "ICONT", "OPERACAO",
                                       "VALORCONTABIL", "IRRF", "INSS", "COFINS", "CSLL", "PIS", "ISSQN",
                                       "TOTALSUBTRAIR"}));
    EXPECT_TRUE(q->sql().contains("--***CAMPOS_CABECALHO***"));
    // The last amount is document 000021: IRRF 4 + COFINS 6 + CSLL 12 = 22. The entry has only its
    // ISSQN of 8, so a single null tax must not turn the whole sum into null.
    EXPECT_EQ(chaves(*q, "TOTALSUBTRAIR"), QStringList({"8", "10", "20", "22"}));
    EXPECT_EQ(chaves(*q, "ICONT"), QStringList({"1", "1", "1", "1"}));

    // The totals count documents, not items.
    q = CarregaDIRFFAST_TotSai(ctx(), marco());
    EXPECT_EQ(campos(*q), QStringList({"DOCUMENTOSAI", "VALORCONTABILSAI", "IRRFSAI", "INSSSAI", "COFINSSAI", "CSLLSAI",
                                       "PISSAI", "ISSQNSAI", "TOTALSUBTRAIRSAI"}));
    EXPECT_TRUE(q->sql().contains("--***CAMPOS_CABECALHO***"));
    // The two documents numbered 000020 count separately, and 000021 counts once despite its two
    // items.
    EXPECT_EQ(chaves(*q, "DOCUMENTOSAI"), QStringList({"3"}));
    EXPECT_EQ(chaves(*q, "VALORCONTABILSAI"), QStringList({"400"}));
    // The exits' three rows above: 10 + 20 + 22 = 52.
    EXPECT_EQ(chaves(*q, "TOTALSUBTRAIRSAI"), QStringList({"52"}));
    q = CarregaDIRFFAST_TotEnt(ctx(), marco());
    EXPECT_EQ(campos(*q), QStringList({"DOCUMENTOENT", "VALORCONTABILENT", "IRRFENT", "INSSENT", "COFINSENT", "CSLLENT",
                                       "PISENT", "ISSQNENT", "TOTALSUBTRAIRENT"}));
    EXPECT_EQ(chaves(*q, "DOCUMENTOENT"), QStringList({"1"}));
    EXPECT_EQ(chaves(*q, "TOTALSUBTRAIRENT"), QStringList({"8"}));
    // A tax that no entry states remains empty in the totals, although the amount to subtract took
    // it as 0.
    EXPECT_EQ(chaves(*q, "IRRFENT"), QStringList({""}));

    // The issuer range applies to the document's issuer.
    FiltroLF f = marco();
    // Equal ends make a range of one issuer, which picks just one of the two documents that share
    // a number.
    f.cliForDe = f.cliForAte = "00002";
    q = CarregaDIRF(ctx(), f);
    EXPECT_EQ(chaves(*q, "VALORIRRF"), QStringList({"20"}));
}

TEST_F(LFCarregaUmaInstrucaoTest, TheDirfExitTotalsTakeEveryDocumentThatIsNoEntryAsTheGridDoes)
{
    const ItemApuracao retido{.operacao = "701", .colunas = {{"FMITVALORIRRF", Currency(10)},
                                                           {"FMITVALORCONTABIL", Currency(100)}}};
    lancar({.numero = "000030", .itens = {retido}});
    // Its movement is not "E", and that alone puts it among the exits. If the totals looked for
    // "S", this document would be in the rows but in neither total.
    lancar({.numero = "000031", .movimento = "", .itens = {retido}});
    lancar({.numero = "000032", .movimento = "E", .itens = {retido}});

    // The rows hold all three; the two totals together hold them too.
    EXPECT_EQ(chaves(*CarregaDIRFFAST(ctx(), marco()), "NRODOCUMENTO").size(), 3);
    std::unique_ptr<db::Query> q = CarregaDIRFFAST_TotSai(ctx(), marco());
    // Two of the three documents are no entries, so the count is 2 and the IRRF 10 + 10 = 20.
    EXPECT_EQ(chaves(*q, "DOCUMENTOSAI"), QStringList({"2"}));
    EXPECT_EQ(chaves(*q, "IRRFSAI"), QStringList({"20"}));
    q = CarregaDIRFFAST_TotEnt(ctx(), marco());
    EXPECT_EQ(chaves(*q, "DOCUMENTOENT"), QStringList({"1"}));
    EXPECT_EQ(chaves(*q, "IRRFENT"), QStringList({"10"}));
}

TEST_F(LFCarregaUmaInstrucaoTest, EveryLoaderLeavesOutAnotherCompanysDocuments)
{
    // An exit and an entry every loader takes: assessed, an interstate sale of an
    // ST CST, an operation that withholds IRRF.
    const ItemApuracao item{.operacao = "701", .cst = "010", .colunas = {{"FMITVALORIRRF", Currency(1)}}};
    lancar({.numero = "000040", .emitente = "00050", .itens = {item}});
    lancar({.numero = "000041", .emitente = "00050", .movimento = "E", .itens = {item}});

    using Carregador = std::unique_ptr<db::Query> (*)(const ContextoRelatorio&, const FiltroLF&);
    // One loader with the number of rows or documents it must give while both documents belong to
    // the company.
    struct Caso {
        const char* nome;
        Carregador carregar;
        const char* contagem;  // the totals' count column; none: the rows
        int daEmpresa;
    };
    // The consolidation gives 1 because both documents have the same CSTs and CFOP and fall into
    // one group. The row loaders give one row per document, and each total counts its own side.
    const Caso casos[] = {{"consolidation", &CarregaMvtoConsolidadoPisCofins, nullptr, 1},
                          {"adjudication", &CarregaAdjudicacaoCreditoICMS, nullptr, 2},
                          {"DIRF", &CarregaDIRF, nullptr, 2},
                          {"DIRF template rows", &CarregaDIRFFAST, nullptr, 2},
                          {"DIRF entries", &CarregaDIRFFAST_TotEnt, "DOCUMENTOENT", 1},
                          {"DIRF exits", &CarregaDIRFFAST_TotSai, "DOCUMENTOSAI", 1}};
    const auto contar = [this](const Caso& c) -> int {
        std::unique_ptr<db::Query> q = c.carregar(ctx(), marco());
        // A total comes back as one row even when it has found no document, so counting rows would
        // give 1 where 0 is expected. Its own count column is read instead.
        if (c.contagem)
            return int(q->fieldByName(QString::fromLatin1(c.contagem)).asInteger());
        int n = 0;
        for (q->first(); !q->eof(); q->next())
            ++n;
        return n;
    };
    // Checked before the lines change company, so that the zeros afterwards come from the company
    // filter and not from data the loaders would never have taken.
    for (const Caso& c : casos)
        EXPECT_EQ(contar(c), c.daEmpresa) << c.nome;
    // Both documents' book lines now another company's.
    dm->Database1.execute("update ALFM2001 set IAUX2 = 2", {});
    // Only the book lines were changed; the documents and their items are as before. The loaders
    // must therefore recognise the company through the line.
    for (const Caso& c : casos)
        EXPECT_EQ(contar(c), 0) << c.nome;
}

TEST_F(LFCarregaUmaInstrucaoTest, TheStatementsShownAndAnotherCompanysDocumentsLeftOut)
{
    lancar({.numero = "000030", .itens = {{.operacao = "701", .colunas = {{"FMITVALORIRRF", Currency(1)}}}}});
    // The code is kept so that the update below moves only this document's line, leaving 000030 as
    // the control.
    const int outra = lancar({.numero = "000031", .itens = {{.operacao = "701", .colunas = {{"FMITVALORIRRF", Currency(2)}}}}});
    dm->Database1.execute("update ALFM2001 set IAUX2 = 2 where FMNFCODIGO = :d", {{"d", outra}});
    EXPECT_EQ(chaves(*CarregaDIRF(ctx(), marco()), "MEDOCUMENTO"), QStringList({"000030"}));

    // Drops what the setup and the first load may have traced, so that the check at the end speaks
    // only for the loads made with the flag on.
    trace.clear();
    // With this flag on, a loader shows its statement before the test goes on, so each expected
    // dialog has to be registered before the call that raises it.
    dm->bDetectarErroSQL = true;
    // The grid's DIRF rows show nothing.
    EXPECT_TRUE(CarregaDIRF(ctx(), marco())->isActive());
    EXPECT_TRUE(driver.seen().empty());
    driver.expectWarning("CST_PIS");
    CarregaMvtoConsolidadoPisCofins(ctx(), marco());
    // Registered in the order of the three calls below. Each text is a column name from the
    // statement concerned, which ties the dialog to its loader.
    driver.expectWarning("DOCUMENTOENT").expectWarning("DOCUMENTOSAI").expectWarning("TOTALSUBTRAIR");
    CarregaDIRFFAST_TotEnt(ctx(), marco());
    CarregaDIRFFAST_TotSai(ctx(), marco());
    CarregaDIRFFAST(ctx(), marco());
    // The adjudication shows its statement in the long-text window instead of a warning. The
    // fragment is the comparison of states that makes a sale interstate.
    driver.expectLongText("par.ESTADO <> coalesce(cli.ESTADO");
    CarregaAdjudicacaoCreditoICMS(ctx(), marco());
    dm->bDetectarErroSQL = false;
    driver.verify();
    // One dialog for the consolidation, three for the DIRF template and one for the adjudication.
    // It is an ASSERT because the lines below call back(), which is undefined on an empty list.
    ASSERT_EQ(driver.seen().size(), 5u);
    EXPECT_EQ(driver.seen().back().shown.title, "Sql Consulta");
    EXPECT_TRUE(driver.seen().back().buttons.contains("Confirmação"));
    // The first day of the period appears in the text, so the statement is shown with its dates
    // filled in.
    EXPECT_TRUE(driver.seen().back().shown.text.contains("2024-03-01"));
    // None of them writes trace lines.
    EXPECT_TRUE(trace.empty());
}
