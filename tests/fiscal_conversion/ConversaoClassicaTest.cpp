// The classic conversion through the conversion window's driver, offscreen: the
// goods line's values step by step, the service line, converting again, the
// operation's classification, the line check, the item link and its failure.
#include "ConversaoLivroFixture.h"

using namespace ctb;
using namespace ctb::fiscal_conversion;

namespace {

using test::Sucesso;
using Colunas = std::vector<std::pair<QString, db::Value>>;

// Runs the classic conversion, which writes up to two lines per invoice: a goods line, with AUX1
// "IMP", and a service line. Tests write header columns through `nota`, convert, and read one
// column at a time with `valor`, `texto`, `data` or `coluna`; a final `true` selects the service
// line. Most figures come from the invoice's header, not from sums over items. Classifications,
// natures and settings are changed before the conversion because they are applied during it.
class ConversaoClassicaTest : public test::ConversaoLivroTest {};

// A second run must find each line again and edit it, so the codes stay the same. This is the
// opposite of the per-CFOP mode, where converting again gives new codes. With two NF-e series
// under one number, the series has to take part in the search, or both invoices would end up on
// one line.
TEST_F(ConversaoClassicaTest, ConvertingAgainEditsTheSameLines)
{
    struct Caso {
        const char* nome;
        QString seriesNFe;
        std::vector<std::pair<QString, QString>> notas;  // series, NF-e series
        Currency servicos;
        int linhasProdutos;
    } casos[] = {
        {"plain invoice", "", {{"1", ""}}, Currency(), 1},
        {"NF-e series", "1", {{"1", "1"}}, Currency(), 1},
        {"with a service line", "", {{"1", ""}}, Currency(50), 1},
        {"two NF-e series, one number", "1, 2", {{"1", "1"}, {"2", "2"}}, Currency(), 2},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        limpar();
        dm->GravarConfigEmpresa("SERIES_NFE", c.seriesNFe);
        // The service amount is added to the total, so the goods part stays at 100 whether or not
        // there are services.
        for (const auto& [serie, serieNFe] : c.notas)
            nota({.serie = serie, .total = Currency(100) + c.servicos},
                 {{"MENFESERIE", serieNFe.isEmpty() ? db::Value() : db::Value(serieNFe)},
                  {"MEVALORSERVICO", c.servicos}});
        converter();
        // Reads the whole book without a filter, so an extra line anywhere would show. AUX1 goes
        // next to the code so that a goods line and a service line that changed places would be
        // noticed too.
        const auto codigos = [&] {
            QStringList out;
            db::Statement s(dm->Database1, "select CODIGO, AUX1 from ALFM2001 order by CODIGO");
            s.execute();
            while (s.fetch())
                out << s.value(0).asString() + " " + s.value(1).asString();
            return out;
        };
        const QStringList primeira = codigos();
        EXPECT_EQ(linhas("000001"), c.linhasProdutos);
        EXPECT_EQ(linhas("000001", true), c.servicos > Currency() ? 1 : 0);
        converter();
        EXPECT_EQ(codigos(), primeira);
    }
}

// An entry gives 1.000 − 100 of freight = 900. An exit also loses its services: 1.000 − 200 − 100
// = 700. With the discount option the 50 is added back, giving 750.
TEST_F(ConversaoClassicaTest, TheAccountingValue)
{
    struct Caso {
        const char* nome;
        QString entradaSaida, operacao;
        Currency servicos, desconto;
        bool somarDesconto;
        QString esperado;
    } casos[] = {
        {"entry less its freight", "E", "101", Currency(), Currency(), false, "900,00"},
        {"exit less services and freight", "S", "501", Currency(200), Currency(), false, "700,00"},
        {"exit with its discount", "S", "501", Currency(200), Currency(50), true, "750,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        limpar();
        nota({.operacao = c.operacao, .entradaSaida = c.entradaSaida, .frete = Currency(100), .total = Currency(1000)},
             {{"MEVALORSERVICO", c.servicos}, {"DESCONTO_GERAL", c.desconto}});
        // The freight is taken out because this option is ticked, and it stays ticked in all three
        // cases. The discount option alone changes from case to case.
        converter([&](TfmLFConversao& w) {
            w.ckFreteContabil->setChecked(true);
            w.ckSomarDescontoValor->setChecked(c.somarDesconto);
        });
        EXPECT_EQ(valor("000001", "VALOR_CONTABIL"), c.esperado);
        EXPECT_EQ(texto("000001", "TIPO_MOVIMENTO_ESC"), c.entradaSaida);
    }
}

// The CFOP codes changed form at the start of 2003, and the invoice's date decides which form is
// written. The same operation gives "05.12" on the last day of 2002 and "5.102" on the next day.
TEST_F(ConversaoClassicaTest, TheCFOPBefore2003TakesTheOldForm)
{
    fx->operacao({.codigo = "502", .cfop = "5.102"});
    // The document number is made from the year, so the two invoices are 002002 and 002003. Both
    // dates are set to the same day, which leaves no doubt about which one decides.
    for (QDate dia : {QDate(2002, 12, 31), QDate(2003, 1, 1)})
        nota({.documento = dia.toString("00yyyy").right(6), .operacao = "502", .data = dia, .dataSaida = dia});
    // The search period has to be widened to cover both invoices, since they fall in different
    // months and years.
    converter({}, Sucesso, QDate(2002, 12, 1), QDate(2003, 1, 31));
    EXPECT_EQ(texto("002002", "CODIGO_FISCAL"), "05.12");
    EXPECT_EQ(texto("002003", "CODIGO_FISCAL"), "5.102");
}

// "S" writes 0 as the accounting value but keeps base and ICMS. "A" does the reverse: the value of
// 1.000 stays, while base, ICMS and rate become 0. "N" keeps both sides.
TEST_F(ConversaoClassicaTest, TheNaturesValueSetting)
{
    struct Caso {
        const char* valorContabil;
        QString valor, base, icms;
    } casos[] = {{"S", "0,00", "600,00", "100,00"}, {"A", "1000,00", "0,00", "0,00"}, {"N", "1000,00", "600,00", "100,00"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valorContabil);
        limpar();
        natureza("05102", {{"ECVALORCONTABIL", c.valorContabil}});
        nota({.total = Currency(1000)}, {{"TOTAL_ICMS", Currency(100)}, {"BCI", Currency(600)}});
        converter();
        EXPECT_EQ(valor("000001", "VALOR_CONTABIL"), c.valor);
        EXPECT_EQ(valor("000001", "BASE_CALCULO"), c.base);
        EXPECT_EQ(valor("000001", "VL_ICMS"), c.icms);
        // The literal is wrapped in a QString so that the texts are compared; two plain `const
        // char*` would be compared by address. The rate of 17 is not worked out from the amounts,
        // as 100 over 600 would give about 16,67.
        EXPECT_EQ(valor("000001", "ALIQ_ICMS"), c.valorContabil == QString("A") ? "0,00" : "17,00");
    }
}

// A series listed in SERIES_NFE is padded to two digits, "1" to "01", and its model becomes the
// species. Series CN and models 57 and 08 are all written as series "U" and species "CTR",
// whatever series the invoice has. The model column keeps the invoice's own model each time.
TEST_F(ConversaoClassicaTest, SeriesAndSpecies)
{
    struct Caso {
        const char* nome;
        QString serie, modelo, seriesNFe;
        QString serieLinha, especie;
    } casos[] = {
        {"plain", "1", "", "", "1", "NF"},
        {"NF-e series", "1", "55", "1", "01", "55"},
        {"series CN", "CN", "", "", "U", "CTR"},
        {"model 57", "1", "57", "", "U", "CTR"},
        {"model 08", "2", "08", "", "U", "CTR"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        limpar();
        // The setting is written in each case, blank ones included, so that the list of NF-e
        // series from one case does not carry over to the next.
        dm->GravarConfigEmpresa("SERIES_NFE", c.seriesNFe);
        nota({.serie = c.serie}, {{"MEMODELO", c.modelo.isEmpty() ? db::Value() : db::Value(c.modelo)}});
        converter();
        EXPECT_EQ(texto("000001", "SERIE"), c.serieLinha);
        EXPECT_EQ(texto("000001", "ESPECIE"), c.especie);
        EXPECT_EQ(texto("000001", "FMMODELO"), c.modelo);
    }
}

// Cancelling changes the movement type of both lines to "C" but does not clear their amounts: the
// 150 is still divided into 100 of goods and 50 of services.
TEST_F(ConversaoClassicaTest, ACancelledInvoiceMarksBothLinesAndCountsAsAnExit)
{
    nota({.operacaoP = "ca", .total = Currency(150)}, {{"MEVALORSERVICO", Currency(50)}});
    converter();
    EXPECT_EQ(texto("000001", "TIPO_MOVIMENTO_ESC"), "C");
    EXPECT_EQ(texto("000001", "TIPO_MOVIMENTO_ESC", true), "C");
    EXPECT_EQ(valor("000001", "VALOR_CONTABIL"), "100,00");
    EXPECT_EQ(valor("000001", "VALOR_CONTABIL", true), "50,00");
}

TEST_F(ConversaoClassicaTest, ItemsPointToTheirLineButAClosedCollectionKeepsItsOwn)
{
    nota({.itens = {test::ItemNota{}, test::ItemNota{.produto = "1002"}, test::ItemNota{.produto = "1003"}}});
    // 999 stands in for a link the item already had. The run must pass over a closed collection,
    // so the marker has to survive between two items that do get linked.
    dm->Database1.execute("update ACEM14IT set OBSERVACAO_PRODUTO = 'COLECAO FECHADA', FMCODIGO = 999 "
                          "where SEQUENCIA = 2");
    converter();
    const int linha = int(coluna("000001", "CODIGO").asInt());
    db::Statement s(dm->Database1, "select SEQUENCIA, FMCODIGO from ACEM14IT order by SEQUENCIA");
    s.execute();
    QStringList itens;
    // The generated code is replaced by the word "linha", so the expected list does not depend on
    // it. Any other value is shown as it is, which is how 999 appears for the second item.
    while (s.fetch())
        itens << s.value(0).asString() + ":" + (s.value(1).asInt() == linha ? "linha" : s.value(1).asString());
    EXPECT_EQ(itens, QStringList({"1:linha", "2:999", "3:linha"}));
    EXPECT_EQ(vistosDeFora(), QStringList({"000001"}));
}

// An entry that also has goods still gets a service line, but with zero amounts. Without goods,
// the line takes the service amount, cut to two decimals: 123,4567 becomes 123,45. In the last
// case the discount goes into the value, 80 + 20 = 100, but not into the base, which stays at 80.
// The ISSQN is stored in VL_ICMS.
TEST_F(ConversaoClassicaTest, TheServiceLine)
{
    struct Caso {
        const char* nome;
        QString entradaSaida, operacao;
        Currency produtos;
        Colunas colunas;
        int linhasProdutos;
        QString valor, base, issqn;
    } casos[] = {
        {"entry with goods", "E", "101", Currency(100), {{"MEVALORSERVICO", Currency(50)}}, 1, "0,00", "0,00", "0,00"},
        {"services-only exit, truncated", "S", "501", Currency(),
         {{"MEVALORSERVICO", *Currency::parse("123.4567")}, {"METOTALISSQN", *Currency::parse("6.17")}}, 0, "123,45",
         "123,45", "6,17"},
        {"services-only exit with its discount", "S", "501", Currency(),
         {{"MEVALORSERVICO", Currency(80)}, {"DESCONTO_GERAL", Currency(20)}, {"METOTALISSQN", Currency(4)}}, 0,
         "100,00", "80,00", "4,00"},
    };
    dm->GravarConfigEmpresa("UF_PADRAO", "PR");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        limpar();
        Colunas colunas = c.colunas;
        // TOTAL_PRODUTOS decides whether a goods line is written at all: at 0 the invoice has
        // services only and `linhas` must be 0. The columns are copied first because the case is
        // constant.
        colunas.push_back({"TOTAL_PRODUTOS", c.produtos});
        nota({.operacao = c.operacao, .entradaSaida = c.entradaSaida, .total = Currency(200)}, colunas);
        converter([](TfmLFConversao& w) { w.ckSomarDescontoValor->setChecked(true); });
        EXPECT_EQ(linhas("000001"), c.linhasProdutos);
        // Fatal, because the checks that follow all read the service line and would report
        // misleading values if it did not exist.
        ASSERT_EQ(linhas("000001", true), 1);
        EXPECT_EQ(valor("000001", "VALOR_CONTABIL", true), c.valor);
        EXPECT_EQ(valor("000001", "BASE_CALCULO", true), c.base);
        EXPECT_EQ(valor("000001", "VL_ICMS", true), c.issqn);
        // The data module's rules: the operation's CFOP and its direction, the default state, the company.
        const QString cfop = c.entradaSaida == QString("E") ? "01102" : "05102";
        EXPECT_EQ(texto("000001", "CODIGO_FISCAL", true), cfop);
        EXPECT_EQ(texto("000001", "TIPO_MOVIMENTO_ESC", true), c.entradaSaida);
        EXPECT_EQ(texto("000001", "ESTADO", true), "PR");
        EXPECT_EQ(texto("000001", "IAUX2", true), "1");
        EXPECT_EQ(data("000001", "DATA_DOC_FIS", true), QDate(2024, 3, 10));
    }
}

// "I" and "O" move the whole value to the exempt or the other amounts, 1.000, or 950 when the
// setting "I" takes out the IPI of 50, and clear base, rate and ICMS. "S" keeps the base and
// exempts the rest, 1.000 − 600 = 400, with either setting. An IPI classification of "I" or "O"
// moves 1.000 to the matching IPI column and clears the IPI value.
TEST_F(ConversaoClassicaTest, TheOperationsClassification)
{
    // 1.000,00 with IPI 50,00 and ICMS 100,00 over a base of 600,00 (not 17% of it).
    struct Caso {
        const char *icms, *ipi, *ipiLF;
        QString isento, outras, base, aliquota, vlIcms;
        QString isentoIpi, outrasIpi, valorIpi;
    } casos[] = {
        {"I", "", "I", "950,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "50,00"},
        {"I", "", "", "1000,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "50,00"},
        {"S", "", "I", "400,00", "0,00", "600,00", "17,00", "100,00", "0,00", "0,00", "50,00"},
        {"S", "", "", "400,00", "0,00", "600,00", "17,00", "100,00", "0,00", "0,00", "50,00"},
        {"O", "", "I", "0,00", "950,00", "0,00", "0,00", "0,00", "0,00", "0,00", "50,00"},
        {"O", "", "", "0,00", "1000,00", "0,00", "0,00", "0,00", "0,00", "0,00", "50,00"},
        {"", "I", "", "0,00", "0,00", "600,00", "17,00", "100,00", "1000,00", "0,00", "0,00"},
        {"", "O", "", "0,00", "0,00", "600,00", "17,00", "100,00", "0,00", "1000,00", "0,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string("ICMS ") + c.icms + ", IPI " + c.ipi + ", setting " + c.ipiLF);
        limpar();
        dm->GravarConfigEmpresa("IPI_LF", c.ipiLF);
        // Both classifications are written each time, the blank one as well, so that a case tests
        // one of them without the other still acting from the case before.
        operacao("501", {{"OFENQUADRAICMS", c.icms}, {"OFENQUADRAIPI", c.ipi}});
        nota({.total = Currency(1000)}, {{"TOTAL_ICMS", Currency(100)}, {"BCI", Currency(600)},
                                         {"TOTAL_IPI", Currency(50)}, {"RBCIIPI", Currency(950)}});
        converter();
        EXPECT_EQ(valor("000001", "VALOR_CONTABIL"), "1000,00");
        EXPECT_EQ(valor("000001", "VL_ISENTO"), c.isento);
        EXPECT_EQ(valor("000001", "VL_OUTRAS"), c.outras);
        EXPECT_EQ(valor("000001", "BASE_CALCULO"), c.base);
        EXPECT_EQ(valor("000001", "ALIQ_ICMS"), c.aliquota);
        // Where the ICMS survives it must be the header's 100,00. If it were worked out again from
        // the base and the rate, 17% of 600, it would be 102,00.
        EXPECT_EQ(valor("000001", "VL_ICMS"), c.vlIcms);
        EXPECT_EQ(valor("000001", "ISENTO_IPI"), c.isentoIpi);
        EXPECT_EQ(valor("000001", "OUTRAS_IPI"), c.outrasIpi);
        EXPECT_EQ(valor("000001", "VALOR_IPI"), c.valorIpi);
    }
}

// The IPI of 50 comes out of both columns only when the setting is "I" and the ICMS classification
// is "M": 300 − 50 = 250 and 200 − 50 = 150. The other two cases each lack one of the conditions
// and keep 300 and 200.
TEST_F(ConversaoClassicaTest, TheIPIInsideTheExemptionAndOtherAmountsOfAnEntry)
{
    struct Caso {
        const char *ipiLF, *icms;
        QString isento, outras;
    } casos[] = {{"I", "M", "250,00", "150,00"}, {"", "M", "300,00", "200,00"}, {"I", "", "300,00", "200,00"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.ipiLF) + "/" + c.icms);
        limpar();
        dm->GravarConfigEmpresa("IPI_LF", c.ipiLF);
        operacao("101", {{"OFENQUADRAICMS", c.icms}});
        nota({.operacao = "101", .entradaSaida = "E", .total = Currency(1000)},
             {{"TOTAL_IPI", Currency(50)}, {"MEICMSISENTO", Currency(300)}, {"MEICMSOUTRO", Currency(200)}});
        converter();
        EXPECT_EQ(valor("000001", "VL_ISENTO"), c.isento);
        EXPECT_EQ(valor("000001", "VL_OUTRAS"), c.outras);
        EXPECT_EQ(valor("000001", "VALOR_IPI"), "50,00");
    }
}

// A credit in the header fills ICMS and rate as given, and the line's value of 1.000 becomes the
// base. The amounts are not recalculated: 1,25% of 1.000 would be 12,50, while the line must show
// 12,34.
TEST_F(ConversaoClassicaTest, ASimplifiedSuppliersCreditAndNegativeAmounts)
{
    nota({.operacao = "101", .entradaSaida = "E", .total = Currency(1000)},
         {{"MEICMSCREDITOVALOR", *Currency::parse("12.34")}, {"MEICMSCREDITOPERC", *Currency::parse("1.25")}});
    // The freight above the total leaves a negative value, stored as 0.
    nota({.documento = "000002", .operacao = "101", .entradaSaida = "E", .frete = Currency(150),
          .total = Currency(100)});
    // The option applies to the whole run. It is what turns the second invoice's 100 − 150 into
    // −50, so that the limit at 0 is tested.
    converter([](TfmLFConversao& w) { w.ckFreteContabil->setChecked(true); });
    EXPECT_EQ(valor("000001", "VL_ICMS"), "12,34");
    EXPECT_EQ(valor("000001", "ALIQ_ICMS"), "1,25");
    EXPECT_EQ(valor("000001", "BASE_CALCULO"), "1000,00");
    EXPECT_EQ(valor("000002", "VALOR_CONTABIL"), "0,00");
}

TEST_F(ConversaoClassicaTest, TheGoodsLinesOtherColumns)
{
    // An entry from a supplier without state, its substitution kept in the history.
    fx->fornecedor({.codigo = "00007", .uf = ""});
    nota({.cliente = "00007", .operacao = "101", .entradaSaida = "E", .frete12 = "1", .total = Currency(500)},
         {{"SUBST_TRIB", *Currency::parse("1234.5")}, {"ICMS_SUBST", *Currency::parse("210.07")},
          {"MENFEDOCUMENTO", "000123"}, {"MEINDNATFRT", "2"}});
    // An exit without exit date: its history is the accounting one.
    nota({.documento = "000002", .dataSaida = QDate()}, {{"SUBST_TRIB", Currency(10)}});
    // The account is changed after the invoices have been written and still reaches the line,
    // since it is looked up during the conversion.
    operacao("101", {{"CTA_CONTABIL", 42}});
    converter([](TfmLFConversao& w) {
        w.ckTratarSTForaEstado->setChecked(true);
        w.ckDataMvtoEmissao->setChecked(true);
    });
    EXPECT_EQ(texto("000001", "FMHISTORICO"), "Base Subst.ICMS R$ 1.234,50 Valor Subst.ICMS R$ 210,07");
    // The substitution amounts are now in the history text, so both columns must be zero;
    // otherwise the same amounts would be in the book twice.
    EXPECT_EQ(valor("000001", "RBASE_SUBSTITUICAO"), "0,00");
    EXPECT_EQ(valor("000001", "RICMS_SUBSTITUICAO"), "0,00");
    EXPECT_EQ(texto("000001", "ESTADO"), "SC");  // the processed company's state
    EXPECT_EQ(texto("000001", "TIPO_MOVIMENTO_ESC"), "E");
    EXPECT_EQ(texto("000001", "FMFRETE"), "1");
    EXPECT_EQ(texto("000001", "FMINDNATFRT"), "2");
    EXPECT_EQ(texto("000001", "FMNFEDOCUMENTO"), "000123");
    EXPECT_EQ(texto("000001", "OFCODIGOITEM"), "101");
    EXPECT_EQ(texto("000001", "CODIGO_CONTABIL"), "42");
    EXPECT_EQ(texto("000001", "IAUX2"), "1");
    EXPECT_EQ(texto("000001", "AUX1"), "IMP");
    EXPECT_EQ(data("000001", "DATA_MOV_ENT"), QDate(2024, 3, 10));
    // Without an exit date the movement and the document take the invoice's date.
    EXPECT_EQ(data("000002", "DATA_MOV_ENT"), QDate(2024, 3, 10));
    EXPECT_EQ(data("000002", "DATA_DOC_FIS"), QDate(2024, 3, 10));
    // This exit also has a substitution base, of 10,00, and runs with the same option ticked, yet
    // its history keeps the sale text.
    EXPECT_EQ(texto("000002", "FMHISTORICO"), "N/Venda NF 000002");
}

// With no option, the document date comes from the exit date (the 7th) and the movement date from
// the invoice's date (the 5th). The first option copies the document's date to the movement, and
// the second copies the movement's date to the document. The two dates must differ, or the three
// cases would look the same.
TEST_F(ConversaoClassicaTest, TheDatesByTheOptions)
{
    struct Caso {
        const char* nome;
        bool mvtoEmissao, emissaoMvto;
        QDate documento, movimento;
    } casos[] = {
        {"no option", false, false, QDate(2024, 3, 7), QDate(2024, 3, 5)},
        {"Data Mvto. igual Data Emissão", true, false, QDate(2024, 3, 7), QDate(2024, 3, 7)},
        {"Data Emissão igual Data Mvto.", false, true, QDate(2024, 3, 5), QDate(2024, 3, 5)},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        limpar();
        nota({.data = QDate(2024, 3, 5), .dataSaida = QDate(2024, 3, 7)});
        converter([&](TfmLFConversao& w) {
            w.ckDataMvtoEmissao->setChecked(c.mvtoEmissao);
            w.ckDataEmissaoMvto->setChecked(c.emissaoMvto);
        });
        EXPECT_EQ(data("000001", "DATA_DOC_FIS"), c.documento);
        EXPECT_EQ(data("000001", "DATA_MOV_ENT"), c.movimento);
    }
}

TEST_F(ConversaoClassicaTest, TheICMSRateWhenTheNatureHasNone)
{
    struct Caso {
        const char* nome;
        const char* assume;
        Currency daOperacao;
        QString aliquota;
    } casos[] = {
        {"the operation's rate", "N", Currency(12), "12,00"},
        {"the operation's rate assumed: the highest item's", "S", Currency(12), "18,00"},
        {"no operation rate: the highest item's", "N", Currency(), "18,00"},
    };
    // The nature's own rate is set to 0 so that the search goes on. The operation's rate of 12
    // comes next, unless ASSUME_ICMS_SN is "S" or that rate is 0; then the highest rate among the
    // items is used.
    natureza("05102", {{"ICMS", 0}});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        limpar();
        operacao("501", {{"ASSUME_ICMS_SN", c.assume}, {"ICMS", c.daOperacao}});
        nota({.itens = {test::ItemNota{}, test::ItemNota{.produto = "1002"}}},
             {{"TOTAL_ICMS", Currency(12)}, {"BCI", Currency(100)}});
        // The first item has 7 and the second 18, so an expected 18,00 shows that the highest rate
        // is taken and not that of the first item.
        dm->Database1.execute("update ACEM14IT set ICMS_ITEM = case SEQUENCIA when 1 then 7 else 18 end");
        converter();
        EXPECT_EQ(valor("000001", "ALIQ_ICMS"), c.aliquota);
        // The rate found does not change the tax: the ICMS stays at the header's 12,00 even when
        // the line shows 18%.
        EXPECT_EQ(valor("000001", "VL_ICMS"), "12,00");
    }
}

TEST_F(ConversaoClassicaTest, WithSQLShownTheLinesAmountsShowBeforeItIsWritten)
{
    dm->bDetectarErroSQL = true;
    nota({.total = Currency(1000)}, {{"TOTAL_ICMS", Currency(100)}, {"BCI", Currency(600)},
                                     {"TOTAL_IPI", Currency(50)}, {"RBCIIPI", Currency(950)}});
    TfmLFConversao& w = janela();
    driver.expectLongText("acem1401 Doc");
    w.bbPesquisar->click();
    driver.expectLongText("acem1401 Doc");
    // The three figures are the line's value, ICMS base and IPI. This message comes after the
    // search's SQL and before the closing one, and the expectations must be queued in that order.
    driver.expectPlain("VC 1.000,00\nBC ICMS600,00\nV IPI 50,00");
    driver.expectWarning(Sucesso);
    w.bbConverter->click();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(linhas("000001"), 1);
}

TEST_F(ConversaoClassicaTest, TheLineCheckStopsWithItsExactMessage)
{
    struct Caso {
        const char* nome;
        QString natureza;
        int conta;
        QString motivo;
    } casos[] = {
        {"no CFOP", "", 7, "CFOP inválida. Conversão Abortada! "},
        {"no account", "05102", 0, "Conta Contábil inválida. Conversão Abortada! "},
    };
    // Registers a nature with a blank code. Without it, the check of the natures would stop the
    // run over the blank nature first, with another message, and the check of the line would never
    // be reached.
    dm->Database1.execute("insert into ALFC2101 (CODIGO_OPERACAO, ENTRADA_SAIDA) values ('', 's')");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        limpar();
        operacao("501", {{"COD_NATUREZA", c.natureza}, {"CTA_CONTABIL", c.conta}});
        nota({});
        converter([](TfmLFConversao& w) { w.ckValidaOperacaoConta->setChecked(true); }, c.motivo);
        // The whole text is compared. The reason ends in a space and is followed by the document,
        // its series and its date on lines of their own, which lets the user find the invoice that
        // stopped the run.
        EXPECT_EQ(driver.seen().back().shown.text,
                  c.motivo + "\nDocumento: 000001\nSérie: 1\nData Documento: 10/03/2024");
        EXPECT_EQ(linhas("000001"), 0);
        // The stop comes while a line is being edited, so the query must be closed; an active one
        // would leave an unfinished edit in the shared data module.
        EXPECT_FALSE(dm->quLFMov.isActive());
    }
}

// The account must be on the service line before the check runs. If it were filled in later, a new
// line would have no account at that moment and the run would stop with the message about the
// account.
TEST_F(ConversaoClassicaTest, ANewServiceLinePassesTheCheckWithItsOperationsAccount)
{
    operacao("501", {{"CTA_CONTABIL", 31}});
    // With no product total and all 80 in services, no goods line is written, so it is the service
    // line alone that the check has to accept.
    nota({.total = Currency(80)}, {{"TOTAL_PRODUTOS", Currency()}, {"MEVALORSERVICO", Currency(80)}});
    converter([](TfmLFConversao& w) { w.ckValidaOperacaoConta->setChecked(true); });
    EXPECT_EQ(texto("000001", "CODIGO_CONTABIL", true), "31");
    EXPECT_EQ(linhas("000001"), 0);
}

TEST_F(ConversaoClassicaTest, AMissingNatureStopsTheRunBeforeTheFirstInvoice)
{
    fx->operacao({.codigo = "509", .cfop = "05999"});
    // Adding the operation also registers its nature, so the nature has to be deleted afterwards
    // to leave an operation that points to nothing.
    dm->Database1.execute("delete from ALFC2101 where CODIGO_OPERACAO = '05999'");
    nota({});
    nota({.documento = "000002", .operacao = "509"});
    nota({.documento = "000003"});
    converter({}, "Não foi possível encontrar natureza de operação 05999 que consta no documento 000002");
    // The natures' check walks the selection before the loop: nothing is converted.
    EXPECT_EQ(vistosDeFora(), QStringList());
    EXPECT_FALSE(dm->quLFMov.isActive());
}

// The converter's own look-up of the nature: a nature that goes after the checks
// passed, here as the first invoice's line is written, stops at its invoice.
TEST_F(ConversaoClassicaTest, ANatureGoneDuringTheRunStopsAtItsInvoiceAndEarlierInvoicesStay)
{
    // Unlike the previous test, the nature still exists when the selection is checked. The run
    // therefore gets as far as the first invoice, whose line is kept, and stops at the second; the
    // third is never reached.
    naturezaQueSomeNaGravacao();
    nota({});
    nota({.documento = "000002", .operacao = "509"});
    nota({.documento = "000003"});
    converter({}, "Não foi possível encontrar natureza de operação 05999 que consta no documento 000002");
    EXPECT_EQ(driver.seen().back().shown.text,
              "Não foi possível encontrar natureza de operação 05999 que consta no documento 000002");
    EXPECT_EQ(vistosDeFora(), QStringList({"000001"}));
    EXPECT_EQ(linhas("000002"), 0);
    EXPECT_FALSE(dm->quLFMov.isActive());
}

TEST_F(ConversaoClassicaTest, AFailedItemLinkUndoesOnlyItsLineAndTheRunGoesOn)
{
    dm->Database1.execute("create exception E_ITEM 'item travado'");
    // The trigger refuses every update of the first invoice's items, so its line is written but
    // cannot be linked. The other two invoices are not affected.
    dm->Database1.execute("create trigger TR_ITEM for ACEM14IT before update as begin "
                          "if (new.DOCUMENTO = '000001') then exception E_ITEM; end");
    dm->IBTransaction1().commitRetaining();
    for (const char* doc : {"000001", "000002", "000003"})
        nota({.documento = doc});
    // Another window's row, posted and not yet committed when the first invoice fails.
    dm->Database1.execute("insert into AUGC1601 (CODIGO, NOME, ESTADO) values ('0099', 'Pendente', 'SC')");

    TfmLFConversao& w = janela();
    w.bbPesquisar->click();
    driver.expectError("item travado");
    // The closing message is still expected after the error: a failed link is reported and the run
    // moves on, unlike a failed check, which ends it.
    driver.expectWarning(Sucesso);
    w.bbConverter->click();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(vistosDeFora(), QStringList({"000002", "000003"}));
    EXPECT_EQ(linhas("000001"), 0);
    EXPECT_EQ(scalar("select count(*) from ACEM14IT where DOCUMENTO = '000001' and FMCODIGO is not null").asInt(), 0);
    // One item for each of the two invoices that went through. Together with the count of 0 above,
    // this shows that links and lines were undone or kept together.
    EXPECT_EQ(scalar("select count(*) from ACEM14IT where FMCODIGO is not null").asInt(), 2);
    // The row was waiting in the same transaction during the failure. It is still there, so only
    // the failed invoice's work was taken back.
    EXPECT_EQ(scalar("select count(*) from AUGC1601 where CODIGO = '0099'").asInt(), 1);
}

// With no COFINS base given, it is worked out from amount and rate: 7,60 at 7,60% gives 100,00.
// The PIS has a base on its items and takes that of the first one. Its amount stays at the
// header's 9,90, although 1,65% of 100 would be 1,65.
TEST_F(ConversaoClassicaTest, ThePISBaseIsTheFirstItemsAndCOFINSFallsBackToValueOverRate)
{
    nota({.itens = {test::ItemNota{}, test::ItemNota{.produto = "1002"}, test::ItemNota{.produto = "1003"}}},
         {{"MEVALORPIS", *Currency::parse("9.90")}, {"MEVALORCOFINS", *Currency::parse("7.60")}});
    // The items are updated in the order 3, 1, 2 so that "first" must mean the lowest sequence and
    // not the row that happened to be written first.
    for (auto [seq, base] : {std::pair{3, 300}, std::pair{1, 100}, std::pair{2, 200}})
        dm->Database1.execute("update ACEM14IT set MEITBASEPIS = :b where SEQUENCIA = :s", {{"b", base}, {"s", seq}});
    converter();
    EXPECT_EQ(valor("000001", "FMPISBC"), "100,00");
    EXPECT_EQ(valor("000001", "FMPISALIQ"), "1,65");
    EXPECT_EQ(valor("000001", "FMPISVLR"), "9,90");
    EXPECT_EQ(valor("000001", "FMCOFINSBC"), "100,00");
    EXPECT_EQ(valor("000001", "FMCOFINSALIQ"), "7,60");
}

}  // namespace

namespace {

// With a value of 1.000, a base of 600 and IPI of 50, the rest is 1.000 − 600 − 50 = 350. "T" puts
// it in the other amounts and "U" in the exempt column, while "O" clears the base. "N" touches
// nothing, so it can only be told from "O" because the line already had a base of 600 from the
// first run.
TEST_F(ConversaoClassicaTest, TheNaturesOtherICMSSettingWithoutICMS)
{
    // 1.000,00 with IPI 50,00 and a base of 600,00 but no ICMS. The line is made
    // first under "I" (base 600,00), then converted again under the setting:
    // a setting none of these leaves the ICMS columns as they were.
    struct Caso {
        const char* outras;
        QString base, vlOutras, vlIsento;
    } casos[] = {
        {"I", "600,00", "0,00", "0,00"}, {"T", "600,00", "350,00", "0,00"}, {"U", "600,00", "0,00", "350,00"},
        {"O", "0,00", "0,00", "0,00"},   {"N", "600,00", "0,00", "0,00"},
    };
    // The operation's classifications, and below them the nature's IPI one, are blanked so that
    // they do not change the same columns and hide the effect of the setting under test.
    operacao("501", {{"OFENQUADRAICMS", ""}, {"OFENQUADRAIPI", ""}});
    natureza("05102", {{"ENQUADRAMENTO_IPI", ""}});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.outras);
        limpar();
        nota({.total = Currency(1000)},
             {{"BCI", Currency(600)}, {"TOTAL_IPI", Currency(50)}, {"RBCIIPI", Currency(950)}});
        natureza("05102", {{"OUTRA_SOMAS_ICMS", "I"}});
        converter();
        natureza("05102", {{"OUTRA_SOMAS_ICMS", c.outras}});
        converter();
        // The second run must have edited the first run's line. With a new line in its place, the
        // case "N" would prove nothing about columns left as they were.
        EXPECT_EQ(linhas("000001"), 1);
        EXPECT_EQ(valor("000001", "BASE_CALCULO"), c.base);
        EXPECT_EQ(valor("000001", "ALIQ_ICMS"), "0,00");
        EXPECT_EQ(valor("000001", "VL_ICMS"), "0,00");
        EXPECT_EQ(valor("000001", "VL_OUTRAS"), c.vlOutras);
        EXPECT_EQ(valor("000001", "VL_ISENTO"), c.vlIsento);
        EXPECT_EQ(valor("000001", "VALOR_IPI"), "50,00");
    }
}

// The company code is written only if that company has a row. Company 2 is added here and is used
// as it is; 7 has no row, so the line falls back to 1.
TEST_F(ConversaoClassicaTest, TheLinesCompanyIsTheActiveOneOr1WithoutACompanyRow)
{
    dm->Database1.execute("insert into AUGC01PA (PACODIGO, PAEMPRAZAO, PAEMPUF, PAEMPRESAATIVA) "
                          "values (2, 'Filial Norte', 'PR', 'S')");
    const struct Caso {
        int ativa, linha;
    } casos[] = {{2, 2}, {7, 1}, {1, 1}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ativa);
        limpar();
        dm->AtivarEmpresa(c.ativa);
        nota({});
        converter();
        EXPECT_EQ(coluna("000001", "IAUX2").asInt(), c.linha);
    }
}

TEST_F(ConversaoClassicaTest, TheLinesStateIsThePartnersOrTheDefault)
{
    fx->cliente({.codigo = "00002", .uf = "PR"});
    fx->cliente({.codigo = "00003", .uf = ""});
    fx->fornecedor({.codigo = "00004", .uf = "MG"});
    fx->fornecedor({.codigo = "00005", .uf = ""});
    // A customer and a supplier with one code: the direction says which register.
    fx->cliente({.codigo = "00006", .uf = "AM"});
    fx->fornecedor({.codigo = "00006", .uf = "BA"});
    // A partner without a state gets the default, RS. Code 00006 exists in both registers with
    // different states: an exit must give the customer's AM and an entry the supplier's BA.
    const struct Caso {
        const char *emitente, *operacao, *entradaSaida, *estado;
    } casos[] = {
        {"00002", "501", "S", "PR"}, {"00003", "501", "S", "RS"}, {"00004", "101", "E", "MG"},
        {"00005", "101", "E", "RS"}, {"00006", "501", "S", "AM"}, {"00006", "101", "E", "BA"},
    };
    dm->GravarConfigEmpresa("UF_PADRAO", "RS");
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.emitente) + " " + c.entradaSaida);
        limpar();
        nota({.cliente = c.emitente, .operacao = c.operacao, .entradaSaida = c.entradaSaida});
        converter();
        EXPECT_EQ(texto("000001", "ESTADO"), c.estado);
        EXPECT_EQ(texto("000001", "TIPO_MOVIMENTO_ESC"), c.entradaSaida);
    }
}

TEST_F(ConversaoClassicaTest, TheICMSDifferentialIsTakenOnTheFinishedLine)
{
    // 5% of the ICMS base, or of the value when there is no base; the base a
    // simplified supplier's credit gives counts, as it is set before.
    const struct Caso {
        const char* nome;
        Colunas colunas;
        QString diferencial;
    } casos[] = {
        {"on the base", {{"TOTAL_ICMS", Currency(100)}, {"BCI", Currency(600)}}, "30,00"},
        {"on the value", {}, "50,00"},
        {"on the credit's base",
         {{"BCI", Currency(600)}, {"MEICMSCREDITOVALOR", Currency(10)}, {"MEICMSCREDITOPERC", Currency(1)}},
         "50,00"},
    };
    // The ICMS classification is blanked because "I" or "O" would clear the base, and the
    // differential would then fall back to the value.
    operacao("501", {{"OFICMSDIFERENCIAL", 5}, {"OFENQUADRAICMS", ""}});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        limpar();
        nota({.total = Currency(1000)}, c.colunas);
        converter();
        EXPECT_EQ(valor("000001", "FMICMSDIFERENCIAL"), c.diferencial);
    }
}

// The movement type is set again on each run, in both directions: a cancelled invoice turns its
// existing lines to "C", and lifting the cancellation turns them back to "S". A run that set the
// type only on new lines would fail in the second round.
TEST_F(ConversaoClassicaTest, ConvertingAgainFollowsTheInvoicesCancellation)
{
    nota({.total = Currency(150)}, {{"MEVALORSERVICO", Currency(50)}});
    for (const char* operacaoP : {"", "CA", ""}) {
        SCOPED_TRACE(operacaoP);
        dm->Database1.execute("update ACEM1401 set OPERACAOP = :o", {{"o", operacaoP}});
        converter();
        const QString tipo = QString(operacaoP).isEmpty() ? "S" : "C";
        EXPECT_EQ(texto("000001", "TIPO_MOVIMENTO_ESC"), tipo);
        EXPECT_EQ(texto("000001", "TIPO_MOVIMENTO_ESC", true), tipo);
        // One goods line and one service line after each round: the change of status edits them
        // and must not add a separate cancelled line.
        EXPECT_EQ(linhas("000001") + linhas("000001", true), 2);
    }
}

TEST_F(ConversaoClassicaTest, TheServiceLinesOwnRulesStopTheRunWithTheirMessage)
{
    // A services-only invoice whose partner is in neither register: the operation,
    // set first, tells which register the service line's rule looks in.
    const struct Caso {
        const char *operacao, *entradaSaida, *mensagem;
    } casos[] = {
        {"501", "S", "Cliente Inválido \"00099\"."},
        {"101", "E", "Fornecedor Inválido \"00099\"."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mensagem);
        limpar();
        nota({.documento = "000001", .total = Currency(80)},
             {{"TOTAL_PRODUTOS", Currency()}, {"MEVALORSERVICO", Currency(80)}});
        nota({.documento = "000002", .cliente = "00099", .operacao = c.operacao, .entradaSaida = c.entradaSaida,
              .total = Currency(80)},
             {{"TOTAL_PRODUTOS", Currency()}, {"MEVALORSERVICO", Currency(80)}});
        // The partner is removed from both registers after the invoice is written, so neither
        // direction can find it. The message then shows which register was searched: the customers
        // for an exit, the suppliers for an entry.
        dm->Database1.execute("delete from AUGC0301 where CODIGO_CLIENTE = '00099'");
        dm->Database1.execute("delete from AUGC0501 where FCOD = '00099'");
        converter({}, c.mensagem);
        // The first invoice has a valid partner and was committed before the second one stopped
        // the run, so it stays in the book.
        EXPECT_EQ(vistosDeFora(), QStringList({"000001"}));
        // The service line has a query of its own, separate from the goods line's, and a stop
        // inside its rules must close that one too.
        EXPECT_FALSE(frame::dmCtb->quLFMovISS.isActive());
    }
}

}  // namespace
