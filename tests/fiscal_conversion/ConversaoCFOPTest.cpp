// The per-CFOP conversion (mode "S") through the conversion window's driver,
// offscreen: the groups and their links, converting again, the expenses, the IPI
// and ICMS rules, the reduced base, and how a stop or a failed link leaves the book.
#include "ConversaoLivroFixture.h"

using namespace ctb;
using namespace ctb::fiscal_conversion;

namespace {

using test::Colunas;
using test::ItemNota;
using test::Sucesso;

// Runs the conversion with item-operation grouping on and reads the book back from the database. A
// test writes invoices with `nota`, may change an operation or a setting, and starts the run with
// `converter` or by clicking through `janela`. `linhasDe`, `vinculos` and `codigos` then read
// through the program's own connection, while `livroDeFora` reads through a second one and so sees
// committed rows alone. Tests that loop over cases call `limpar` first, so that one case's
// invoices cannot feed the next case's sums.
class ConversaoCFOPTest : public test::ConversaoLivroTest {
protected:
    void SetUp() override
    {
        ConversaoLivroTest::SetUp();
        // A skip raised in the base SetUp ends that function alone, and control still returns
        // here. Without this test the lines below would go on to use `dm` and `fx` after the
        // fixture had given up.
        if (IsSkipped())
            return;
        // This setting selects the conversion under test.
        // ConvertingAgainReplacesEveryEarlierLineWithNewCodes blanks it for one classic run and
        // then puts "S" back.
        dm->GravarConfigEmpresa("LFOPERACAOITEM", "S");
        // A second exit operation of another nature, and one of the first's nature.
        fx->operacao({.codigo = "502", .cfop = "05405"});
        // 503 shares CFOP 05102 with 501 but is a different operation code, so the two stay apart
        // or merge depending on the option to group by CFOP. 502, with 05405, stays apart either
        // way.
        fx->operacao({.codigo = "503", .cfop = "05102"});
    }

    // The document's lines in the order of their item operation and kind:
    // "<OFCODIGOITEM> <CODIGO_FISCAL> <AUX1> <column>=<value> ...".
    QStringList linhasDe(const QString& documento, const QStringList& colunas)
    {
        // Column names cannot be bound as parameters, so they are joined into the SQL text;
        // callers must pass real column names of ALFM2001. The order makes the list comparable as
        // a whole: within one operation the IMP line comes before the ISS line.
        db::Statement s(dm->Database1, "select OFCODIGOITEM, CODIGO_FISCAL, AUX1, " + colunas.join(", ") +
                                           " from ALFM2001 where NUMERO_DOCUMENTO = :d order by OFCODIGOITEM, AUX1");
        s.setParam("d", documento);
        s.execute();
        QStringList out;
        while (s.fetch()) {
            QString l = s.value(0).asString().trimmed() + " " + s.value(1).asString().trimmed() + " " +
                        s.value(2).asString().trimmed();
            // The requested columns start at index 3, after the three fixed ones. Each is read as
            // currency and printed with two decimals, so an account number of 42 also comes out as
            // "42,00" and expectations must be written that way.
            for (int i = 0; i < colunas.size(); ++i)
                l += " " + colunas[i] + "=" + ptbr::formatNumber(s.value(3 + i).asCurrency(), "0.00");
            out << l;
        }
        return out;
    }
    // Each item of the document by sequence, with the OFCODIGOITEM of the line it points to.
    QStringList vinculos(const QString& documento)
    {
        // The left join keeps items whose FMCODIGO is null or matches no line, and shows them as
        // "2:-". The second coalesce is needed because joining text to a null gives null in SQL,
        // which would otherwise lose the whole entry.
        db::Statement s(dm->Database1,
                        "select It.SEQUENCIA, coalesce(Lf.OFCODIGOITEM, '-') || coalesce(' ' || Lf.AUX1, '') "
                        "from ACEM14IT It left join ALFM2001 Lf on Lf.CODIGO = It.FMCODIGO "
                        "where It.DOCUMENTO = :d order by It.SEQUENCIA");
        s.setParam("d", documento);
        s.execute();
        QStringList out;
        while (s.fetch())
            out << s.value(0).asString() + ":" + s.value(1).asString().trimmed();
        return out;
    }
    QStringList codigos(const QString& documento)
    {
        // The filter is the document number alone. Two invoices with one number and different
        // series therefore appear together, which the test with two NF-e series counts on.
        db::Statement s(dm->Database1, "select CODIGO from ALFM2001 where NUMERO_DOCUMENTO = :d order by CODIGO");
        s.setParam("d", documento);
        s.execute();
        QStringList out;
        while (s.fetch())
            out << s.value(0).asString();
        return out;
    }
    // What a second attachment sees of the book: "<number> <code> <item operation>".
    QStringList livroDeFora() { return vistosDeFora({"NUMERO_DOCUMENTO", "CODIGO", "OFCODIGOITEM"}, "CODIGO"); }
    // A trigger that refuses to write the rows `condicao` names with `mensagem`.
    void recusar(const QString& tabela, const QString& quando, const QString& condicao, const QString& mensagem)
    {
        // The exception and the trigger have fixed names, so a test can call this once. The
        // message goes between single quotes in the SQL and must not contain one itself.
        dm->Database1.execute("create exception E_RECUSA '" + mensagem + "'");
        dm->Database1.execute("create trigger TR_RECUSA for " + tabela + " " + quando + " as begin if (" + condicao +
                              ") then exception E_RECUSA; end");
        // Firebird puts metadata changes into effect at commit, so the trigger has to be committed
        // before the run that should meet it. The retaining form keeps the transaction open for
        // the fixture's later statements.
        dm->IBTransaction1().commitRetaining();
    }
};

// Items form one line when they agree on the operation, or on the CFOP when that option is ticked,
// and on whether they carry an ISS rate. The sums and the links are checked together, since a line
// could hold the right total while its items point elsewhere.
TEST_F(ConversaoCFOPTest, OneLinePerGroupOfItemsEachLinkedToItsItems)
{
    // In the grouped case 100 + 150 + 50 gives one line of 300,00, which carries 503, the higher
    // of the two operation codes. In the ISS case the second item has the same operation but a
    // rate of 5, so it gets its own line: 5% of 200,99 is 10,0495, cut to 10,04, and it is stored
    // in VL_ICMS.
    struct Caso {
        const char* nome;
        std::vector<ItemNota> itens;
        bool agrupar;
        QStringList linhas, vinculos;
    } casos[] = {
        {"two operations",
         {ItemNota{.total = Currency(100)}, ItemNota{.total = Currency(150)},
          ItemNota{.operacao = "502", .total = Currency(50)}},
         false,
         {"501 05102 IMP VALOR_CONTABIL=250,00 VL_ICMS=0,00", "502 05405 IMP VALOR_CONTABIL=50,00 VL_ICMS=0,00"},
         {"1:501 IMP", "2:501 IMP", "3:502 IMP"}},
        {"one nature, grouped by CFOP",
         {ItemNota{.total = Currency(100)}, ItemNota{.total = Currency(150)},
          ItemNota{.operacao = "503", .total = Currency(50)}},
         true,
         {"503 05102 IMP VALOR_CONTABIL=300,00 VL_ICMS=0,00"},
         {"1:503 IMP", "2:503 IMP", "3:503 IMP"}},
        {"one nature, not grouped",
         {ItemNota{.total = Currency(100)}, ItemNota{.operacao = "503", .total = Currency(50)}},
         false,
         {"501 05102 IMP VALOR_CONTABIL=100,00 VL_ICMS=0,00", "503 05102 IMP VALOR_CONTABIL=50,00 VL_ICMS=0,00"},
         {"1:501 IMP", "2:503 IMP"}},
        {"a group with an ISS rate",
         {ItemNota{.total = Currency(300)},
          ItemNota{.total = *Currency::parse("200.99"), .colunas = {{"ISSQN_ITEM", Currency(5)}}}},
         false,
         {"501 05102 IMP VALOR_CONTABIL=300,00 VL_ICMS=0,00", "501 05102 ISS VALOR_CONTABIL=200,99 VL_ICMS=10,04"},
         {"1:501 IMP", "2:501 ISS"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        limpar();
        // The invoice total stays at 300 in each case, even where the items add up to 500,99. The
        // expected values follow the items, which shows that the lines are not built from the
        // header total.
        nota({.total = Currency(300), .itens = c.itens});
        converter([&](TfmLFConversao& w) { w.ckAgrupaCFOP->setChecked(c.agrupar); });
        EXPECT_EQ(linhasDe("000001", {"VALOR_CONTABIL", "VL_ICMS"}), c.linhas);
        EXPECT_EQ(vinculos("000001"), c.vinculos);
    }
}

// Each line's figures against the sums of the items that point to it, made here
// over the items with the engine's own arithmetic; the line of the invoice's own
// operation, which takes the expenses (none here), is cut to two decimals.
TEST_F(ConversaoCFOPTest, EachLineHoldsTheSumsOfTheItemsLinkedToIt)
{
    // The setting is blanked so that the lines carry their IPI columns. Under "N" those columns
    // are written as zero, as the IPI test shows, and the comparison with the items' sums would
    // fail.
    dm->GravarConfigEmpresa("IPI_LF", "");
    auto item = [](const char* op, const char* total, Colunas colunas) {
        return ItemNota{.operacao = op, .total = *Currency::parse(total), .colunas = std::move(colunas)};
    };
    // Five items give three lines. For 501 the value is 100,50 + 5,025 of IPI + 49,99 = 155,515,
    // cut to 155,51; the ICMS is 12,06 + 5,998 = 18,058, cut to 18,05; the PIS is 0,825, cut to
    // 0,82. The third decimals are chosen so that rounding up instead of cutting would show.
    nota({.total = Currency(700),
          .itens = {item("501", "100.50",
                         {{"MEITBASEICMS", *Currency::parse("100.5")}, {"MEITVALORICMS", *Currency::parse("12.06")},
                          {"ICMS_ITEM", Currency(12)}, {"TOTAL_IPI_ITEM", *Currency::parse("5.025")},
                          {"MEITBASEIPI", *Currency::parse("100.5")}, {"IPI_ITEM", Currency(5)}}),
                    item("502", "300", {{"MEITVALORSUBST", *Currency::parse("30.3")},
                                        {"MEITBASESUBST", Currency(330)}, {"MEITPIS", *Currency::parse("1.98")},
                                        {"MEITBASEPIS", Currency(300)}}),
                    item("501", "49.99",
                         {{"MEITBASEICMS", *Currency::parse("49.99")}, {"MEITVALORICMS", *Currency::parse("5.998")},
                          {"ICMS_ITEM", Currency(12)}, {"MEITPIS", *Currency::parse("0.825")},
                          {"MEITBASEPIS", *Currency::parse("49.99")}}),
                    item("503", "77.77", {}), item("502", "0.01", {})}});
    converter();
    EXPECT_EQ(scalar("select count(*) from ALFM2001 where NUMERO_DOCUMENTO = '000001'").asInt(), 3);
    // The comparison below joins items to lines and would silently pass over an item without a
    // line. This count closes that gap by requiring each item to point to an existing line.
    EXPECT_EQ(scalar("select count(*) from ACEM14IT It where It.DOCUMENTO = '000001' and not exists "
                     "(select 1 from ALFM2001 Lf where Lf.CODIGO = It.FMCODIGO)")
                  .asInt(),
              0);
    // "<item operation> <column> <line> <items>" for every column that differs from its items' sum.
    db::Statement s(dm->Database1,
                    "select Lf.OFCODIGOITEM, Lf.VALOR_CONTABIL, trunc(sum(It.VALOR_TOTAL_UNIT + "
                    "coalesce(It.TOTAL_IPI_ITEM, 0) + coalesce(It.MEITVALORSUBST, 0)), "
                    "iif(Lf.OFCODIGOITEM = Lf.OPERACAO, 2, 4)), Lf.BASE_CALCULO, trunc(sum(coalesce(It.MEITBASEICMS, 0)), 2), "
                    "Lf.VL_ICMS, trunc(sum(coalesce(It.MEITVALORICMS, 0)), 2), Lf.VALOR_IPI, "
                    "sum(coalesce(It.TOTAL_IPI_ITEM, 0)), Lf.BASE_CALCULO_IPI, sum(coalesce(It.MEITBASEIPI, 0)), "
                    "Lf.FMPISBC, trunc(sum(coalesce(It.MEITBASEPIS, 0)), 2), Lf.FMPISVLR, "
                    "trunc(sum(coalesce(It.MEITPIS, 0)), 2) "
                    "from ALFM2001 Lf join ACEM14IT It on It.FMCODIGO = Lf.CODIGO "
                    "where Lf.NUMERO_DOCUMENTO = '000001' "
                    "group by Lf.OFCODIGOITEM, Lf.OPERACAO, Lf.VALOR_CONTABIL, Lf.BASE_CALCULO, Lf.VL_ICMS, Lf.VALOR_IPI, "
                    "Lf.BASE_CALCULO_IPI, Lf.FMPISBC, Lf.FMPISVLR order by Lf.OFCODIGOITEM");
    s.execute();
    const char* nomes[] = {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VALOR_IPI", "BASE_CALCULO_IPI", "FMPISBC",
                           "FMPISVLR"};
    QStringList operacoes, diferencas;
    while (s.fetch()) {
        const QString op = s.value(0).asString().trimmed();
        operacoes << op;
        // After the operation, each row holds seven pairs: the line's figure and then its items'
        // sum. With i = 0 the columns are 1 and 2, with i = 6 they are 13 and 14. `nomes` must
        // keep the order of the select, or a difference would be reported under the wrong column.
        for (int i = 0; i < 7; ++i)
            if (s.value(1 + 2 * i).asCurrency() != s.value(2 + 2 * i).asCurrency())
                diferencas << op + " " + nomes[i] + " " + s.value(1 + 2 * i).asString() + " " +
                                  s.value(2 + 2 * i).asString();
    }
    // An empty result would also leave no differences, so the operations found are checked first
    // to prove that three lines were really compared.
    EXPECT_EQ(operacoes, QStringList({"501", "502", "503"}));
    EXPECT_EQ(diferencas, QStringList());
    // The figures themselves, for one line.
    EXPECT_EQ(linhasDe("000001", {"VALOR_CONTABIL", "VL_ICMS", "FMPISVLR"}).value(0),
              "501 05102 IMP VALOR_CONTABIL=155,51 VL_ICMS=18,05 FMPISVLR=0,82");
}

TEST_F(ConversaoCFOPTest, AClosedCollectionIsNeitherSummedNorLinked)
{
    // The first item alone makes up the expected 100,00; if the second were summed too, the line
    // would show 170,00.
    nota({.itens = {ItemNota{.total = Currency(100)}, ItemNota{.total = Currency(70)}}});
    // 999 is a marker put in by hand. It must come through the run unchanged, so the converter may
    // neither link this item nor clear its old link.
    dm->Database1.execute("update ACEM14IT set OBSERVACAO_PRODUTO = 'COLECAO FECHADA', FMCODIGO = 999 "
                          "where SEQUENCIA = 2");
    converter();
    EXPECT_EQ(linhasDe("000001", {"VALOR_CONTABIL"}), QStringList({"501 05102 IMP VALOR_CONTABIL=100,00"}));
    EXPECT_EQ(scalar("select FMCODIGO from ACEM14IT where SEQUENCIA = 2").asInt(), 999);
    // Only the first entry is compared, because the marker on the second item is already checked
    // by its raw value just above.
    EXPECT_EQ(vinculos("000001").first(), "1:501 IMP");
}

// Per-CFOP conversion deletes the invoice's old lines and writes new ones, unlike the classic
// mode, which edits its lines in place. Comparing codes tells the two apart where the line count
// alone could not.
TEST_F(ConversaoCFOPTest, ConvertingAgainReplacesEveryEarlierLineWithNewCodes)
{
    struct Caso {
        const char* nome;
        QString seriesNFe;
        std::vector<std::pair<QString, QString>> notas;  // series, NF-e series
        int linhas;
    } casos[] = {
        {"plain invoice", "", {{"1", ""}}, 2},
        {"NF-e series", "1", {{"1", "1"}}, 2},
        {"two NF-e series, one number", "1, 2", {{"1", "1"}, {"2", "2"}}, 4},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        limpar();
        dm->GravarConfigEmpresa("SERIES_NFE", c.seriesNFe);
        // An invoice without an NF-e series gets a null there, not an empty text. The service
        // amount of 50 is what makes the classic run write a second line, and the two items of
        // different operations make the later runs write two as well.
        for (const auto& [serie, serieNFe] : c.notas)
            nota({.serie = serie, .total = Currency(150), .itens = {ItemNota{}, ItemNota{.operacao = "502"}}},
                 {{"MENFESERIE", serieNFe.isEmpty() ? db::Value() : db::Value(serieNFe)},
                  {"MEVALORSERVICO", Currency(50)}});
        // First in the classic mode, which leaves a goods and a service line, then per CFOP twice.
        dm->GravarConfigEmpresa("LFOPERACAOITEM", "");
        converter();
        QStringList antes = codigos("000001");
        // One goods line and one service line for each invoice. This proves that there is
        // something for the per-CFOP runs to replace.
        EXPECT_EQ(antes.size(), 2 * int(c.notas.size()));
        dm->GravarConfigEmpresa("LFOPERACAOITEM", "S");
        // The first round replaces the lines of the classic mode, the second those of the per-CFOP
        // mode itself. `antes` moves forward at the end of each round, so the codes are compared
        // with the round just before.
        for (int vez = 0; vez < 2; ++vez) {
            converter();
            const QStringList agora = codigos("000001");
            EXPECT_EQ(agora.size(), c.linhas);
            for (const QString& codigo : agora)
                EXPECT_FALSE(antes.contains(codigo)) << codigo.toStdString();
            // No item here has an ISS rate, so an ISS line could only be the service line left
            // over from the classic run.
            EXPECT_EQ(scalar("select count(*) from ALFM2001 where NUMERO_DOCUMENTO = '000001' and AUX1 = 'ISS'")
                          .asInt(),
                      0);
            antes = agora;
        }
        // Each NF-e series keeps its own lines, told apart by the series they carry.
        if (c.notas.size() > 1) {
            // Both invoices are number 000001, so each one's conversion must delete by NF-e series
            // as well as by number. If it used the number alone, the second invoice would remove
            // the first one's lines and a single series would remain.
            EXPECT_EQ(scalar("select count(distinct FMNFESERIE) from ALFM2001").asInt(), 2);
        }
    }
}

// The extra amounts total 160,00. Spread over goods of 1.000,00, the first line gets 160 × 600 /
// 1000 = 96 and the second 64, and each share is also counted as exempt. Without spreading, the
// invoice's own operation takes all 160 and nothing becomes exempt. Goods worth 0 give no
// proportion, so the whole sum goes to the own operation's line even with the option ticked.
TEST_F(ConversaoCFOPTest, TheExpensesFreightAndInsurance)
{
    // Goods 600,00 (the invoice's own operation) and 400,00 (another); expenses
    // 100,00, freight 50,00, insurance 10,00.
    struct Caso {
        const char* nome;
        bool ratear;
        QString serie;
        // The total matters in the CN case, where it equals the freight of 50. The freight is then
        // left out of the addition, so the own line is 600 + 100 + 10 = 710 and not 760.
        Currency total, item1, item2;
        // A rate of 2 puts the second item in an ISS group although its operation is also 501.
        // Both groups then belong to the invoice's own operation, and the first one takes the 160
        // while the second stays at 400,00.
        Currency issItem2;
        QString operacaoItem2;
        QStringList linhas;
    } casos[] = {
        {"spread over the goods value", true, "1", Currency(1160), Currency(600), Currency(400), Currency(), "502",
         {"501 05102 IMP VALOR_CONTABIL=696,00 VL_ISENTO=96,00", "502 05405 IMP VALOR_CONTABIL=464,00 VL_ISENTO=64,00"}},
        {"on the own operation's line", false, "1", Currency(1160), Currency(600), Currency(400), Currency(), "502",
         {"501 05102 IMP VALOR_CONTABIL=760,00 VL_ISENTO=0,00", "502 05405 IMP VALOR_CONTABIL=400,00 VL_ISENTO=0,00"}},
        {"series CN whose total is its freight", false, "CN", Currency(50), Currency(600), Currency(400), Currency(),
         "502",
         {"501 05102 IMP VALOR_CONTABIL=710,00 VL_ISENTO=0,00", "502 05405 IMP VALOR_CONTABIL=400,00 VL_ISENTO=0,00"}},
        {"spread over items of value 0: on the own line", true, "1", Currency(160), Currency(), Currency(), Currency(),
         "502",
         {"501 05102 IMP VALOR_CONTABIL=160,00 VL_ISENTO=0,00", "502 05405 IMP VALOR_CONTABIL=0,00 VL_ISENTO=0,00"}},
        {"two groups of the own operation: once", false, "1", Currency(1160), Currency(600), Currency(400),
         Currency(2), "501",
         {"501 05102 IMP VALOR_CONTABIL=760,00 VL_ISENTO=0,00", "501 05102 ISS VALOR_CONTABIL=400,00 VL_ISENTO=0,00"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        limpar();
        nota({.serie = c.serie, .frete = Currency(50), .total = c.total,
              .itens = {ItemNota{.total = c.item1},
                        ItemNota{.operacao = c.operacaoItem2, .total = c.item2,
                                 .colunas = {{"ISSQN_ITEM", c.issItem2}}}}},
             {{"DESPESAS", Currency(100)}, {"VALOR_SEGURO", Currency(10)}});
        converter([&](TfmLFConversao& w) { w.ckRateioOutrasDesp->setChecked(c.ratear); });
        EXPECT_EQ(linhasDe("000001", {"VALOR_CONTABIL", "VL_ISENTO"}), c.linhas);
    }
}

// With the unique code option ticked, "I" moves the IPI base of 500 to the exempt column and "O"
// moves it to the other amounts, while a blank classification leaves it as base. Without the
// option, "I" moves nothing. The rate and the IPI value stay in all four cases; the setting "N" is
// what clears the five columns.
TEST_F(ConversaoCFOPTest, TheIPIByTheItemOperationsClassification)
{
    struct Caso {
        bool codigoUnico;
        const char *ipi, *ipiLF;
        QString isento, outras, base, aliquota, valor;
    } casos[] = {
        {false, "I", "", "0,00", "0,00", "500,00", "10,00", "50,00"},
        {true, "I", "", "500,00", "0,00", "0,00", "10,00", "50,00"},
        {true, "O", "", "0,00", "500,00", "0,00", "10,00", "50,00"},
        {true, "", "", "0,00", "0,00", "500,00", "10,00", "50,00"},
        {false, "", "N", "0,00", "0,00", "0,00", "0,00", "0,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.codigoUnico ? "unique code, " : "") + c.ipi + " setting " + c.ipiLF);
        limpar();
        dm->GravarConfigEmpresa("IPI_LF", c.ipiLF);
        operacao("501", {{"OFENQUADRAIPI", c.ipi}});
        nota({.total = Currency(1050),
              .itens = {ItemNota{.total = Currency(1000),
                                 .colunas = {{"TOTAL_IPI_ITEM", Currency(50)}, {"MEITBASEIPI", Currency(500)},
                                             {"IPI_ITEM", Currency(10)}}}}});
        converter([&](TfmLFConversao& w) { w.ckCodigoUnicoFiscal->setChecked(c.codigoUnico); });
        EXPECT_EQ(linhasDe("000001", {"ISENTO_IPI", "OUTRAS_IPI", "BASE_CALCULO_IPI", "ALIQ_IPI", "VALOR_IPI"}),
                  QStringList({"501 05102 IMP ISENTO_IPI=" + c.isento + " OUTRAS_IPI=" + c.outras +
                               " BASE_CALCULO_IPI=" + c.base + " ALIQ_IPI=" + c.aliquota + " VALOR_IPI=" + c.valor}));
        // The value of the line is 1.000 + 50 in each case, "N" included: leaving the IPI out of
        // its own columns does not take it out of the accounting value.
        EXPECT_EQ(valor("000001", "VALOR_CONTABIL"), "1050,00");
    }
}

// The part of the value outside the base is 1.050 − 600 = 450, or 400 when the setting "I" also
// takes out the IPI of 50. "I" sends it to the exempt column and "O" to the other amounts. With
// the unique code, the base of 600 itself moves there and base, rate and ICMS become 0. "S" gives
// 450 exempt and keeps the base, both with the unique code and setting "I" and without them.
TEST_F(ConversaoCFOPTest, TheICMSByTheItemOperationsClassification)
{
    // Goods 1.000,00 with IPI 50,00 (value 1.050,00); ICMS 60,00 at 10% over a base of 600,00.
    struct Caso {
        bool codigoUnico;
        const char *icms, *ipiLF;
        QString isento, outras, base, aliquota, valor;
    } casos[] = {
        {false, "I", "", "450,00", "0,00", "600,00", "10,00", "60,00"},
        {false, "I", "I", "400,00", "0,00", "600,00", "10,00", "60,00"},
        {true, "I", "", "600,00", "0,00", "0,00", "0,00", "0,00"},
        {false, "O", "", "0,00", "450,00", "600,00", "10,00", "60,00"},
        {false, "O", "I", "0,00", "400,00", "600,00", "10,00", "60,00"},
        {true, "O", "", "0,00", "600,00", "0,00", "0,00", "0,00"},
        {false, "S", "", "450,00", "0,00", "600,00", "10,00", "60,00"},
        {true, "S", "I", "450,00", "0,00", "600,00", "10,00", "60,00"},
        {false, "", "", "0,00", "0,00", "600,00", "10,00", "60,00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.codigoUnico ? "unique code, " : "") + c.icms + " setting " + c.ipiLF);
        limpar();
        dm->GravarConfigEmpresa("IPI_LF", c.ipiLF);
        operacao("501", {{"OFENQUADRAICMS", c.icms}});
        nota({.total = Currency(1050),
              .itens = {ItemNota{.total = Currency(1000),
                                 .colunas = {{"TOTAL_IPI_ITEM", Currency(50)}, {"MEITBASEIPI", Currency(1000)},
                                             {"MEITVALORICMS", Currency(60)}, {"MEITBASEICMS", Currency(600)},
                                             {"ICMS_ITEM", Currency(10)}}}}});
        converter([&](TfmLFConversao& w) { w.ckCodigoUnicoFiscal->setChecked(c.codigoUnico); });
        EXPECT_EQ(linhasDe("000001", {"VL_ISENTO", "VL_OUTRAS", "BASE_CALCULO", "ALIQ_ICMS", "VL_ICMS"}),
                  QStringList({"501 05102 IMP VL_ISENTO=" + c.isento + " VL_OUTRAS=" + c.outras +
                               " BASE_CALCULO=" + c.base + " ALIQ_ICMS=" + c.aliquota + " VL_ICMS=" + c.valor}));
    }
}

TEST_F(ConversaoCFOPTest, AReducedBaseMakesTheRestExempt)
{
    // With "S" the value outside the base, 1.000 − 600 = 400, becomes exempt; with "N" it is not
    // recorded as exempt. Base and ICMS are the same in both rounds, so the setting affects the
    // exempt column alone.
    for (const auto& [reduzida, isento] : {std::pair{"S", "400,00"}, std::pair{"N", "0,00"}}) {
        SCOPED_TRACE(reduzida);
        limpar();
        dm->GravarConfigEmpresa("BASE_REDUZIDA", reduzida);
        nota({.total = Currency(1000),
              .itens = {ItemNota{.total = Currency(1000),
                                 .colunas = {{"MEITVALORICMS", Currency(72)}, {"MEITBASEICMS", Currency(600)},
                                             {"ICMS_ITEM", Currency(12)}}}}});
        converter();
        EXPECT_EQ(valor("000001", "VL_ISENTO"), isento);
        EXPECT_EQ(valor("000001", "BASE_CALCULO"), "600,00");
        EXPECT_EQ(valor("000001", "VL_ICMS"), "72,00");
    }
}

// Header data reaches the lines selectively. The credit of 3,33 at 1,25% goes to the line of the
// invoice's own operation, whose base becomes its value: 100 + 12,50 of substitution = 112,50. The
// line of 102 gets no credit and no base. PIS and COFINS amounts come from each line's items and
// are cut, 1,659 to 1,65 and 100,559 to 100,55, while their rates appear even on the line with no
// amounts.
TEST_F(ConversaoCFOPTest, TheHeaderSubstitutionPISAndCOFINSAndTheSimplifiedCredit)
{
    fx->fornecedor({.codigo = "00007", .uf = ""});
    operacao("101", {{"CTA_CONTABIL", 42}});
    // The second operation has an account of its own, 43, so the expected lines show that the
    // account follows the item's operation and not the invoice's.
    fx->operacao({.codigo = "102", .cfop = "01405", .tipo = "5", .contaContabil = 43});
    nota({.cliente = "00007", .operacao = "101", .entradaSaida = "E", .operacaoP = "ca", .total = Currency(300),
          .itens = {ItemNota{.total = Currency(100),
                             .colunas = {{"MEITVALORSUBST", *Currency::parse("12.5")},
                                         {"MEITBASESUBST", *Currency::parse("1234.5")},
                                         {"MEITPIS", *Currency::parse("1.659")},
                                         {"MEITBASEPIS", *Currency::parse("100.559")},
                                         {"MEITCOFINS", *Currency::parse("7.6")},
                                         {"MEITBASECOFINS", Currency(100)}}},
                    ItemNota{.operacao = "102", .total = Currency(200)}}},
         {{"MEINDNATFRT", "2"}, {"MEICMSCREDITOVALOR", *Currency::parse("3.33")},
          {"MEICMSCREDITOPERC", *Currency::parse("1.25")}});
    // The option on substitution outside the state sends the substitution figures to the history
    // text, and the substitution base column is then expected to be zero. The unique code is
    // ticked as well, yet the base of 112,50 given by the credit stays in place.
    converter([](TfmLFConversao& w) {
        w.ckCodigoUnicoFiscal->setChecked(true);
        w.ckTratarSTForaEstado->setChecked(true);
    });
    const QStringList colunas = {"VALOR_CONTABIL", "VL_ICMS", "ALIQ_ICMS", "BASE_CALCULO", "FMPISALIQ",
                                 "FMPISBC",        "FMPISVLR", "FMCOFINSALIQ", "FMCOFINSBC", "FMCOFINSVLR",
                                 "CODIGO_CONTABIL"};
    EXPECT_EQ(linhasDe("000001", colunas),
              QStringList({"101 01102 IMP VALOR_CONTABIL=112,50 VL_ICMS=3,33 ALIQ_ICMS=1,25 BASE_CALCULO=112,50 "
                           "FMPISALIQ=1,65 FMPISBC=100,55 FMPISVLR=1,65 FMCOFINSALIQ=7,60 FMCOFINSBC=100,00 "
                           "FMCOFINSVLR=7,60 CODIGO_CONTABIL=42,00",
                           "102 01405 IMP VALOR_CONTABIL=200,00 VL_ICMS=0,00 ALIQ_ICMS=0,00 BASE_CALCULO=0,00 "
                           "FMPISALIQ=1,65 FMPISBC=0,00 FMPISVLR=0,00 FMCOFINSALIQ=7,60 FMCOFINSBC=0,00 "
                           "FMCOFINSVLR=0,00 CODIGO_CONTABIL=43,00"}));
    db::Statement s(dm->Database1, "select FMHISTORICO, RBASE_SUBSTITUICAO, TIPO_MOVIMENTO_ESC, ESTADO, FMINDNATFRT, "
                                   "IAUX2, SERIE, ESPECIE, DATA_DOC_FIS, DATA_MOV_ENT from ALFM2001 "
                                   "where OFCODIGOITEM = '101'");
    s.execute();
    // A fatal assertion, because the checks below read columns of the fetched row and mean nothing
    // without one.
    ASSERT_TRUE(s.fetch());
    EXPECT_EQ(s.value(0).asString(), "Base Subst.ICMS R$ 1.234,50 Valor Subst.ICMS R$ 12,50");
    EXPECT_EQ(s.value(1).asCurrency(), Currency());
    // The invoice is an entry, but its OPERACAOP of "ca" marks the line "C" in place of "E". The
    // lower case shows that the comparison ignores case.
    EXPECT_EQ(s.value(2).asString(), "C");
    EXPECT_EQ(s.value(3).asString(), "SC");  // the processed company's state
    EXPECT_EQ(s.value(4).asString(), "2");
    EXPECT_EQ(s.value(5).asInt(), 1);
    EXPECT_EQ(s.value(6).asString().trimmed() + "/" + s.value(7).asString().trimmed(), "1/NF");
    EXPECT_EQ(s.value(8).asDate(), QDate(2024, 3, 10));
    EXPECT_EQ(s.value(9).asDate(), QDate(2024, 3, 10));
}

// The nature of 509 is present when the run starts and goes while the first invoice is being
// written, so the early checks pass and the converter's own look-up fails. The first invoice's
// line stays and the second gets none.
TEST_F(ConversaoCFOPTest, ANatureNotRegisteredStopsWithItsExactText)
{
    naturezaQueSomeNaGravacao();
    nota({});
    nota({.documento = "000002", .operacao = "509"});
    TfmLFConversao& w = janela();
    w.bbPesquisar->click();
    // The expected message is queued before the click that raises it. After the click, `pending()`
    // at 0 shows that the queued message really appeared.
    driver.expectError("CFOP \"05999\" do documento \"000002/S\" deve estar cadastrada no livro fiscal!");
    w.bbConverter->click();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(driver.seen().back().shown.text,
              "CFOP \"05999\" do documento \"000002/S\" deve estar cadastrada no livro fiscal!");
    EXPECT_EQ(codigos("000002"), QStringList());
    EXPECT_EQ(codigos("000001").size(), 1);
    // A stop must also close the book's query, or it would stay active in the shared data module
    // after the window's run has ended.
    EXPECT_FALSE(dm->quLFMov.isActive());
}

// An invoice is replaced as a whole or not at all. By the time the second group stops, the old
// lines and the first group's links may already have been changed, so the test checks that all of
// it is back: the lines, their codes and the items' links.
TEST_F(ConversaoCFOPTest, AnInvoiceThatStopsAtItsSecondGroupKeepsItsEarlierLines)
{
    // The account check is switched on for the second run. Without an account on 501, the first
    // group would stop the run and the case of a stop at the second group would never be reached.
    operacao("501", {{"CTA_CONTABIL", 7}});
    nota({.total = Currency(150), .itens = {ItemNota{}, ItemNota{.operacao = "502", .total = Currency(50)}}});
    converter();
    const QStringList antes = livroDeFora();
    const QStringList vinculosAntes = vinculos("000001");
    // Fatal, because the last check reads entries 0 and 1 of this list.
    ASSERT_EQ(antes.size(), 2);
    // The second group's operation loses its nature: its line has no CFOP.
    operacao("502", {{"COD_NATUREZA", ""}});
    converter([](TfmLFConversao& w) { w.ckValidaOperacaoConta->setChecked(true); },
              "CFOP inválida. Conversão Abortada! ");
    EXPECT_EQ(livroDeFora(), antes);
    EXPECT_EQ(vinculos("000001"), vinculosAntes);
    // The code is the second word of each entry. Comparing the program's own connection with what
    // the second one saw earlier shows that no half-done change is left waiting in the open
    // transaction.
    EXPECT_EQ(codigos("000001").join(" "), QString(antes[0].section(' ', 1, 1) + " " + antes[1].section(' ', 1, 1)));
}

TEST_F(ConversaoCFOPTest, AFailedLinkUndoesItsGroupAloneAndShowsTheError)
{
    // MEITCFOP holds the item's operation, so only the second group is refused. The test for not
    // null lets an update that merely clears the link pass, which keeps the failure at the moment
    // of linking.
    recusar("ACEM14IT", "before update", "new.MEITCFOP = '502' and new.FMCODIGO is not null", "item travado");
    nota({.total = Currency(150), .itens = {ItemNota{}, ItemNota{.operacao = "502", .total = Currency(50)}}});
    nota({.documento = "000002"});
    // Another window's row, posted and not yet committed when the group fails.
    dm->Database1.execute("insert into AUGC1601 (CODIGO, NOME, ESTADO) values ('0099', 'Pendente', 'SC')");
    TfmLFConversao& w = janela();
    w.bbPesquisar->click();
    // The order matters: first the database error of the failed group, then the usual closing
    // message, since this failure does not stop the run.
    driver.expectError("item travado");
    driver.expectWarning(Sucesso);
    w.bbConverter->click();
    EXPECT_EQ(driver.pending(), 0u);
    // The line codes are generated, so they are dropped and only the number and the operation are
    // compared. The first group of 000001 and the whole of 000002 must be committed.
    QStringList vistos;
    for (const QString& l : livroDeFora())
        vistos << l.section(' ', 0, 0) + " " + l.section(' ', 2, 2);
    EXPECT_EQ(vistos, QStringList({"000001 501", "000002 501"}));
    EXPECT_EQ(vinculos("000001"), QStringList({"1:501 IMP", "2:-"}));
    // This row was pending in the same transaction when the group failed. A rollback of the whole
    // transaction would have removed it, so finding it shows that only the group's own work was
    // undone.
    EXPECT_EQ(scalar("select count(*) from AUGC1601 where CODIGO = '0099'").asInt(), 1);
}

// The right to take the expenses is used up only by a group that is actually written. The first
// group fails and leaves no line, so the ISS group takes the 160,00 and shows 400 + 160 = 560,00.
// Had the failed group counted as having taken them, the line would show 400,00 and the expenses
// would be missing from the book.
TEST_F(ConversaoCFOPTest, TheExpensesPassToTheNextOwnGroupWhenTheFirstOnesLinkFails)
{
    // Two groups of the invoice's own operation; the link of the first (no ISS) fails.
    recusar("ACEM14IT", "before update",
            "coalesce(new.ISSQN_ITEM, 0) = 0 and new.FMCODIGO is not null", "item travado");
    nota({.frete = Currency(50), .total = Currency(1160),
          .itens = {ItemNota{.total = Currency(600)},
                    ItemNota{.operacao = "501", .total = Currency(400), .colunas = {{"ISSQN_ITEM", Currency(2)}}}}},
         {{"DESPESAS", Currency(100)}, {"VALOR_SEGURO", Currency(10)}});
    TfmLFConversao& w = janela();
    w.bbPesquisar->click();
    driver.expectError("item travado");
    driver.expectWarning(Sucesso);
    w.bbConverter->click();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(linhasDe("000001", {"VALOR_CONTABIL", "VL_ISENTO"}),
              QStringList({"501 05102 ISS VALOR_CONTABIL=560,00 VL_ISENTO=0,00"}));
}

TEST_F(ConversaoCFOPTest, WithSQLShownTheGroupSummaryShowsFirst)
{
    // With this flag on, the window shows its SQL before running it. Each statement shown needs
    // its own expectation, queued in the order in which the statements appear.
    dm->bDetectarErroSQL = true;
    nota({});
    TfmLFConversao& w = janela();
    driver.expectLongText("acem1401 Doc");
    w.bbPesquisar->click();
    // The run searches again, then shows each invoice's summary before it reads it.
    driver.expectLongText("acem1401 Doc");
    driver.expectLongText("from ACEM14IT It left join AFVC0901 Op");
    driver.expectWarning(Sucesso);
    w.bbConverter->click();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_EQ(codigos("000001").size(), 1);
}

}  // namespace
