// The future-delivery and reference notes, the service and product checks, and
// a document's species, series, situation code and line observation; the
// invoices they look up are in the sample database.
#include "ConversaoFixture.h"

#include "uLFConvItens.h"
#include "uLog.h"

using namespace ctb;
using namespace ctb::fiscal_conversion;
using ctb::test::ItemNota;
using ctb::test::ReferenciaItem;

namespace {

// The parse result is dereferenced unchecked, so the text must be a valid number with a dot for
// decimals, although the notes under test print a comma.
Currency v(const char* texto) { return *Currency::parse(texto); }

class DocumentoItemTest : public ConversaoTest {
protected:
    // GoogleTest builds a new fixture object for each test, so no test sees lookups made through
    // another's consultas.
    ConsultasBanco consultas;
};

// The amounts an item brings to VendaEntregaFutura.
ValoresEntregaFutura valoresDoItem()
{
    // All ten amounts are different and none is zero, so a field that is cleared, or filled from
    // the wrong one, shows up in the comparisons.
    ValoresEntregaFutura x;
    x.valorContabil = Currency(1000);
    x.valorContabilGerencial = Currency(3);
    x.icmsBase = Currency(400);
    x.icmsValor = Currency(72);
    x.icmsIsento = Currency(10);
    x.icmsOutras = Currency(20);
    x.ipiBase = Currency(500);
    x.ipiValor = Currency(50);
    x.ipiIsento = Currency(5);
    x.ipiOutras = Currency(6);
    return x;
}

// Each row sets a CFOP, the invoice's own key and the key it refers to, and expects three results
// together: which amounts are cleared, whether the managerial value is replaced, and the note's
// exact text. A CFOP whose lookup finds nothing must behave like one that has no rule.
TEST_F(DocumentoItemTest, FutureDeliveryConsignmentAndCouponReferencesZeroWhatTheOtherInvoiceBooked)
{
    // The invoice referred to, an invoice that refers to key KFUT, and a coupon
    // sale whose first item refers to 000123.
    fx->nota({.documento = "000123", .data = QDate(2024, 3, 5), .total = v("1500.5"), .chaveNFe = "K123"});
    fx->nota({.documento = "000124", .chaveReferente = "KFUT"});
    // The two items refer to different invoices, so the expected note with 000123 proves that the
    // first item by sequence decides and the second is ignored.
    fx->nota({.documento = "000200",
              .itens = {ItemNota{.referencia = ReferenciaItem{"000123", "1", "01", "00001", "501"}},
                        ItemNota{.referencia = ReferenciaItem{"000124", "1", "01", "00001", "501"}}}});
    // The reference points to 000999, which this test does not create, so the coupon rule applies
    // to the CFOP but finds no invoice and must clear nothing.
    fx->nota({.documento = "000201",
              .itens = {ItemNota{.referencia = ReferenciaItem{"000999", "1", "01", "00001", "501"}}}});

    // The values are bits: Tudo is 3, that is ICMS (1) plus IPIeContabil (2), so one number can
    // ask for either group or both.
    enum Zera { Nada = 0, ICMS = 1, IPIeContabil = 2, Tudo = 3 };
    struct Caso {
        const char *cfop, *chave, *referente, *documento;
        int zera;
        bool gerencial;  // the managerial value takes the accounting value
        QString nota;
    };
    // The lookups run in opposite directions. For 05922 the invoice's own key KFUT is searched
    // among the keys other invoices refer to, and 000124 has it. For 05116, 01117, 05114 and 06104
    // the referred key K123 is searched among the invoices' own keys, which gives 000123 with its
    // date and, for the last two, its total. The coupon rows 05929 and 06929 use no key and go
    // through the items of the document.
    const std::vector<Caso> casos = {
        {"05922", "KFUT", "", "000001", ICMS, false, "VENDA ENTREGA FUTURA."},
        {"06922", "KNADA", "", "000001", Nada, false, ""},
        // a blank key passes to the next rule, which does not take this CFOP
        {"05922", "", "KFUT", "000001", Nada, false, ""},
        {"05116", "", "K123", "000001", IPIeContabil, false, "REMESSA REFERENTE NF Nº 000123 EMITIDA EM 05/03/2024"},
        {"05116", "", "", "000001", Nada, false, ""},
        {"05116", "", "KNADA", "000001", Nada, false, ""},
        {"01117", "", "K123", "000001", IPIeContabil, false, "REMESSA REFERENTE NF Nº 000123 EMITIDA EM 05/03/2024"},
        {"06117", "", "KNADA", "000001", Nada, false, ""},
        {"05114", "K9", "K123", "000001", Tudo, true,
         "VENDA EM CONSIGNAÇÃO REFERENTE NF Nº 000123 EMITIDA EM 05/03/2024 VALOR 1500,5"},
        {"06104", "", "K123", "000001", Tudo, true, "REFERENTE NF Nº 000123 EMITIDA EM 05/03/2024 VALOR 1500,5"},
        {"05104", "", "", "000001", Nada, false, ""},
        // the first item's references, by sequence
        {"05929", "", "", "000200", Tudo, false, "REFERENTE CUPOM Nº 000123 EMITIDO EM 05/03/2024 VALOR 1500,5"},
        {"06929", "", "", "000201", Nada, false, ""},
        {"05102", "KFUT", "K123", "000200", Nada, false, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.cfop) + " " + c.chave + " " + c.referente + " " + c.documento);
        // The row is built in memory, with the columns that identify the invoice beside the CFOP
        // and the two keys. Only the coupon rows depend on DOCUMENTO, which names the invoice
        // whose items are read.
        const LinhaValores nota{{"DOCUMENTO", c.documento}, {"COD_CLI", "00001"},      {"SERIE_DOC", "1"},
                                {"OPERACAO_DOC", "501"},    {"LOCAL_DOC", "01"},       {"COD_NATUREZA", c.cfop},
                                {"MENFEIDNOTA", c.chave},   {"MENFEIDNOTAREFERENTE", c.referente}};
        ValoresEntregaFutura x = valoresDoItem();
        // The note starts with leftover text to prove that every call replaces it, with an empty
        // one when no rule applies.
        QString observacao = "da nota anterior";
        VendaEntregaFutura(consultas, nota, x, observacao);
        const ValoresEntregaFutura antes = valoresDoItem();
        EXPECT_EQ(observacao, c.nota);
        // Masking the bits separates the groups: Tudo gives 3 & 1 and 3 & 2, both nonzero, while
        // ICMS alone gives 1 and 0.
        const bool icms = c.zera & ICMS, ipi = c.zera & IPIeContabil;
        EXPECT_EQ(x.valorContabil, ipi ? Currency() : antes.valorContabil);
        // The starting 3 never survives: the managerial value becomes zero unless the rule copies
        // the accounting value into it. For 05114 it must be 1000 although the accounting value
        // itself ends at zero, so the copy has to be taken before the clearing.
        EXPECT_EQ(x.valorContabilGerencial, c.gerencial ? antes.valorContabil : Currency());
        EXPECT_EQ(x.ipiBase, ipi ? Currency() : antes.ipiBase);
        EXPECT_EQ(x.ipiValor, ipi ? Currency() : antes.ipiValor);
        EXPECT_EQ(x.icmsBase, icms ? Currency() : antes.icmsBase);
        EXPECT_EQ(x.icmsValor, icms ? Currency() : antes.icmsValor);
        EXPECT_EQ(x.icmsIsento, icms ? Currency() : antes.icmsIsento);
        EXPECT_EQ(x.icmsOutras, icms ? Currency() : antes.icmsOutras);
        // No rule touches the exempt and other IPI amounts, not even the rows that clear
        // everything else, so they are compared without a condition.
        EXPECT_EQ(x.ipiIsento, antes.ipiIsento);
        EXPECT_EQ(x.ipiOutras, antes.ipiOutras);
    }
}

// The note belongs to the run and not to the item: each VendaEntregaFutura call overwrites the
// same field, and RetornaObservacaoDocumento appends whatever the last call left there.
TEST_F(DocumentoItemTest, TheRunsReferenceNoteIsTheLastItemsAndFollowsTheLines)
{
    fx->nota({.documento = "000123", .data = QDate(2024, 3, 5), .total = v("222.21"), .chaveNFe = "K123"});
    ConversaoItens conversao{consultas};
    const LinhaValores consignacao{{"COD_NATUREZA", "05114"}, {"MENFEIDNOTAREFERENTE", "K123"}};
    // CFOP 05102 has no rule, so this item serves to wipe the note left by the consignment item.
    const LinhaValores venda{{"COD_NATUREZA", "05102"}};
    const LinhaValores grupo, nota{{"SERIE_DOC", "1"}};
    ValoresEntregaFutura x = valoresDoItem();
    // The run's own sObservacaoReferencia is the output argument, which is how the note reaches
    // the line's observation later.
    VendaEntregaFutura(conversao.consultas, consignacao, x, conversao.sObservacaoReferencia);
    const QString referencia = "VENDA EM CONSIGNAÇÃO REFERENTE NF Nº 000123 EMITIDA EM 05/03/2024 VALOR 222,21";
    EXPECT_EQ(conversao.sObservacaoReferencia, referencia);
    // With no tax amounts in the group and a series that is not set up for service invoices, the
    // reference is the whole observation, preceded by its carriage return.
    EXPECT_EQ(RetornaObservacaoDocumento(consultas, grupo, nota, conversao.sObservacaoReferencia), "\r" + referencia);
    // An item that matches no rule leaves the note empty.
    VendaEntregaFutura(conversao.consultas, venda, x, conversao.sObservacaoReferencia);
    // An empty reference adds no carriage return either, so the result is completely empty.
    EXPECT_EQ(RetornaObservacaoDocumento(consultas, grupo, nota, conversao.sObservacaoReferencia), "");
}

TEST_F(DocumentoItemTest, TheSelectedInvoicesRowIsReadByColumnName)
{
    // A consignment invoice as the conversion window selects it: its CFOP comes
    // with the operation's columns.
    fx->operacao({.codigo = "514", .cfop = "05114"});
    fx->nota({.documento = "000123", .data = QDate(2024, 3, 5), .total = v("99.9"), .chaveNFe = "K123"});
    fx->nota({.documento = "000124", .operacao = "514", .chaveReferente = "K123"});
    // This must hold before the search below, whose loop has no end-of-data check and relies on
    // 000124 being among the selected rows.
    ASSERT_TRUE(selecionar(marco()).contains("000124/1"));
    for (movimento->first(); movimento->fieldByName("DOCUMENTO").asString() != "000124"; movimento->next()) {
    }
    // The adapter reads the row the cursor stands on, so the cursor must already be on 000124.
    const LinhaDataSet nota(*movimento);
    // The name is given in lower case on purpose: columns are found whatever the case.
    EXPECT_EQ(nota.texto("cod_natureza"), "05114");
    // An unknown column reads as empty text, or as zero when read as money, and raises no error.
    // The rules can therefore ask for columns that a given row lacks, but a misspelt name goes
    // unnoticed.
    EXPECT_EQ(nota.texto("NAO_HA_TAL_COLUNA"), "");
    EXPECT_EQ(nota.moeda("NAO_HA_TAL_COLUNA"), Currency());
    ValoresEntregaFutura x = valoresDoItem();
    QString observacao;
    VendaEntregaFutura(consultas, nota, x, observacao);
    EXPECT_EQ(observacao, QString("VENDA EM CONSIGNAÇÃO REFERENTE NF Nº 000123 EMITIDA EM 05/03/2024 VALOR 99,9"));
    // The 1000 is the item's accounting value, copied by the consignment rule over the starting 3.
    EXPECT_EQ(x.valorContabilGerencial, Currency(1000));
}

TEST_F(DocumentoItemTest, TheShipmentLookupIsShownUnderTheSqlSwitch)
{
    // The apostrophe in the key tests the quoting: the lookup must still find the invoice, and the
    // SQL shown must contain it doubled, as 'K''123'.
    fx->nota({.documento = "000123", .data = QDate(2024, 3, 5), .chaveNFe = "K'123"});
    // With this switch on, the lookup for 05117 displays its SQL before going on, so the driver
    // has to be told to expect the text first.
    dm->bDetectarErroSQL = true;
    driver.expectLongText("MENFEIDNOTA");
    ValoresEntregaFutura x = valoresDoItem();
    QString observacao;
    const LinhaValores remessa{{"COD_NATUREZA", "05117"}, {"MENFEIDNOTAREFERENTE", "K'123"}};
    VendaEntregaFutura(consultas, remessa, x, observacao);
    EXPECT_EQ(observacao, QString("REMESSA REFERENTE NF Nº 000123 EMITIDA EM 05/03/2024"));
    // This has to be an ASSERT, because the next lines index the first entry and would read past
    // the end of an empty list.
    ASSERT_EQ(driver.seen().size(), 1u);
    EXPECT_EQ(driver.seen()[0].shown.title, "REMESSA REFERENTE NF");
    EXPECT_TRUE(driver.seen()[0].shown.text.contains("'K''123'")) << driver.seen()[0].shown.text.toStdString();
    EXPECT_TRUE(driver.seen()[0].shown.buttons.contains("Confirmação"));
    // Rule 2 runs the same lookup without showing it.
    const LinhaValores regra2{{"COD_NATUREZA", "05116"}, {"MENFEIDNOTAREFERENTE", "K'123"}};
    VendaEntregaFutura(consultas, regra2, x, observacao);
    // The count stays at one although the switch is still on, so 05116 finds the same invoice
    // silently.
    EXPECT_EQ(driver.seen().size(), 1u);
}

// The checks look at the type of each item's product: type 7 counts as a service and type 1 as a
// product. Invoice 000012 has one of each and answers yes to both, and 000099, which is not
// created here, answers no to both.
TEST_F(DocumentoItemTest, ServiceAndProductItems)
{
    fx->produto({.codigo = "S01", .tipo = "7"});
    fx->produto({.codigo = "P01", .tipo = "1"});
    fx->nota({.documento = "000010", .itens = {ItemNota{.produto = "P01"}, ItemNota{.produto = "P01"}}});
    fx->nota({.documento = "000011", .itens = {ItemNota{.produto = "S01"}}});
    fx->nota({.documento = "000012", .itens = {ItemNota{.produto = "S01"}, ItemNota{.produto = "P01"}}});
    fx->nota({.documento = "000013", .itens = {ItemNota{.produto = ""}}});
    const std::vector<std::tuple<const char*, bool, bool>> casos = {
        {"000010", false, true}, {"000011", true, false}, {"000012", true, true},
        {"000013", false, false},  // an item without product is neither
        {"000099", false, false},
    };
    for (const auto& [documento, servico, produto] : casos) {
        // The key's order is document, client, series, operation and place. All five are text, so
        // two swapped values would compile and simply find no invoice.
        const ChaveNota chave{documento, "00001", "1", "501", "01"};
        EXPECT_EQ(VerificaNFPossuiServico(consultas, chave), servico) << documento;
        EXPECT_EQ(VerificaNFPossuiProduto(consultas, chave), produto) << documento;
    }
    // The key is the whole key: another series is another invoice.
    EXPECT_FALSE(VerificaNFPossuiServico(consultas, {"000011", "00001", "2", "501", "01"}));

    QStringList traco;
    // The destination keeps a reference to the local list, so it must be reset before the list
    // goes out of scope.
    ug::DefinirDestinoLog([&](const ug::LinhaLog& l) { traco << l.mark + " " + l.text; });
    VerificaNFPossuiProduto(consultas, {"000010", "00001", "1", "501", "01"});
    ug::DefinirDestinoLog(nullptr);
    // The trace is compared whole: a start line, the result and an end line, each under the
    // function's own mark.
    EXPECT_EQ(traco, QStringList({"[VerificaNFPossuiProduto] ***INICIO", "[VerificaNFPossuiProduto] Resultado: True",
                                  "[VerificaNFPossuiProduto] ***FIM"}));
}

// The order of the tests matters more than the codes. Denied (04) wins over cancelled, and
// cancelled (02) wins over the complementary mode and the avulsa flag. Mode A gives 03 only when
// the key referred to is not blank; a single space counts as blank and gives 00. An unknown mode
// such as X falls back to 00.
TEST_F(DocumentoItemTest, SituationCodes)
{
    struct Caso {
        const char *cancelado, *modo, *denegado, *referente, *avulsa, *codigo;
    };
    const std::vector<Caso> casos = {
        {"N", "N", "N", "", "N", "00"},  {"N", "N", "S", "", "N", "04"},  {"N", "A", "N", "K1", "N", "03"},
        {"N", "A", "N", " ", "N", "00"}, {"N", "A", "S", "K1", "N", "04"}, {"N", "C", "", "", "", "06"},
        {"N", "R", "N", "", "N", "08"},  {"N", "V", "N", "", "N", "08"},  {"N", "X", "N", "", "N", "00"},
        {"N", "N", "N", "", "S", "08"},  {"", "", "", "", "S", "08"},     {"S", "N", "N", "", "N", "02"},
        {"S", "N", "S", "", "N", "04"},  {"S", "N", "N", "", "S", "02"},  {"S", "C", "", "", "", "02"},
    };
    // The quotes printed around the key make a reference of one blank visible in a failure
    // message.
    for (const auto& c : casos)
        EXPECT_EQ(RetornaCodigoSituacaoDocumento(c.cancelado, c.modo, c.denegado, c.referente, c.avulsa), c.codigo)
            << c.cancelado << c.modo << c.denegado << "'" << c.referente << "'" << c.avulsa;
}

TEST_F(DocumentoItemTest, SpeciesAndBookSeries)
{
    // The blank after the comma is deliberate: series 55 must still be recognised, so the entries
    // are trimmed.
    dm->GravarConfigEmpresa("SERIES_NFE", "1, 55");
    // A series in the setting decides alone: 55 with model 57 is still species 55, and both listed
    // series go to the book as 01. For other series the model decides, 57 and 08 giving CTR and 01
    // giving NF, and the book keeps the series as it is. CN needs no model and has its own book
    // series, U.
    const std::vector<std::tuple<const char*, const char*, const char*, const char*>> casos = {
        {"1", "55", "55", "01"}, {"55", "57", "55", "01"}, {"CN", "", "CTR", "U"},
        {"2", "57", "CTR", "2"}, {"2", "08", "CTR", "2"},  {"2", "01", "NF", "2"},
    };
    for (const auto& [serie, modelo, especie, serieLivro] : casos) {
        EXPECT_EQ(RetornaEspecieDocumento(serie, modelo), especie) << serie << "/" << modelo;
        EXPECT_EQ(RetornaSerieLivroFiscal(serie), serieLivro) << serie;
    }
}

TEST_F(DocumentoItemTest, TheLineObservationCarriesStIpiSubstitutionAndTheReference)
{
    // The substitution texts depend on this setting: the same row with series 1 gets none, while
    // s1 in lower case still matches.
    dm->GravarConfigEmpresa("SERIES_NFSE", "S1");
    // K11 substitutes K10, which a complementary invoice K12 refers to as well;
    // K21 refers to K20 but is no substitute.
    fx->nota({.documento = "000299", .chaveNFe = "K12", .chaveReferente = "K10", .modo = "C"});
    fx->nota({.documento = "000300", .chaveNFe = "K11", .chaveReferente = "K10", .modo = "S"});
    fx->nota({.documento = "000301", .chaveNFe = "K21", .chaveReferente = "K20", .modo = "N"});
    struct Caso {
        const char* nome;
        LinhaValores grupo, nota;
        QString referencia;
        QString texto;
    };
    const LinhaValores nada;
    // The parts always come in the order ST, IPI, substitution, reference. The ST value decides
    // for both ST lines: with 0.009, less than a cent, the base of 10 is not printed either.
    // Amounts are shown with two decimals, so 222.214 becomes 222,21. In the unreadable row even
    // the valid reference is lost, because a failure empties the whole text and not just its own
    // part.
    const std::vector<Caso> casos = {
        {"ST", {{"FMITICMSSTBASE", v("1234.5")}, {"FMITICMSSTVALOR", v("222.214")}}, nada, "",
         "\rBase  ST R$ 1.234,50\rValor ST R$ 222,21"},
        {"ST under a cent", {{"FMITICMSSTBASE", Currency(10)}, {"FMITICMSSTVALOR", v("0.009")}}, nada, "", ""},
        {"IPI", {{"IPI_VALOROBS", v("1050")}}, nada, "", "\rValor IPI R$ 1.050,00"},
        {"substitute", nada, {{"SERIE_DOC", "S1"}, {"MEMODO", "S"}, {"MENFEIDNOTAREFERENTE", "K10"}}, "",
         " Substituta à NF K10"},
        {"substituted", nada, {{"SERIE_DOC", "s1"}, {"MEMODO", "N"}, {"MENFEIDNOTA", "K10"}}, "",
         " Substituída pela NF K11"},
        {"referred, not substituted", nada, {{"SERIE_DOC", "S1"}, {"MENFEIDNOTA", "K20"}}, "", ""},
        {"no electronic service series", nada, {{"SERIE_DOC", "1"}, {"MEMODO", "S"}, {"MENFEIDNOTAREFERENTE", "K10"}},
         "", ""},
        // a blank key is no key: no invoice refers to it
        {"blank key", nada, {{"SERIE_DOC", "S1"}, {"MEMODO", "S"}}, "", ""},
        {"blank reference", nada, nada, "  ", ""},
        // any failure gives an empty text
        {"unreadable amount", {{"FMITICMSSTVALOR", "abc"}}, nada, "REFERENTE NF Nº 1", ""},
        {"all", {{"FMITICMSSTBASE", Currency(100)}, {"FMITICMSSTVALOR", Currency(18)}, {"IPI_VALOROBS", Currency(5)}},
         {{"SERIE_DOC", "S1"}, {"MENFEIDNOTA", "K10"}}, "REFERENTE NF Nº 1",
         "\rBase  ST R$ 100,00\rValor ST R$ 18,00\rValor IPI R$ 5,00 Substituída pela NF K11\rREFERENTE NF Nº 1"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(RetornaObservacaoDocumento(consultas, c.grupo, c.nota, c.referencia), c.texto) << c.nome;
}

}  // namespace
