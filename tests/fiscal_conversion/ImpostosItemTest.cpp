// The item's ICMS and IPI splits and the conversion's rounding rule, on rows
// built in memory; the invoice each row names is in the sample database.
#include "ConversaoFixture.h"

#include "uLFConvItens.h"
#include "uLog.h"

using namespace ctb;
using namespace ctb::fiscal_conversion;

namespace {

// The values keep their thousandths, as in 350.555, which the rounding cases rely on. The text
// must be a valid number, since the result is used unchecked.
Currency v(const char* texto) { return *Currency::parse(texto); }

using Colunas = std::vector<std::pair<QString, db::Value>>;

// The fixture stores five invoices that differ only in the automatic calculation and freight
// settings, and each row under test picks one by its DOCUMENTO column. It also collects the trace
// of the two split functions, so a test can tell which branch produced the amounts.
class ImpostosItemTest : public ConversaoTest {
protected:
    void SetUp() override
    {
        ConversaoTest::SetUp();
        // A skip in the base SetUp does not end this one, so it has to return before using a
        // database that may not be there.
        if (IsSkipped())
            return;
        // 000001 is the default for the rows: calculated automatically, so the split works out the
        // amounts. 000002 is manual and keeps the base and value it brings.
        fx->nota({.documento = "000001", .calculoAutomatico = "S"});
        fx->nota({.documento = "000002", .calculoAutomatico = "N"});
        fx->nota({.documento = "000003", .freteIncluso = "N", .calculoAutomatico = "S"});
        // Blank as stored, not null: the freight counts as in the price.
        fx->nota({.documento = "000004", .calculoAutomatico = "S"});
        fx->nota({.documento = "000005", .calculoAutomatico = "S"});
        // The blanks are written by direct update, one as an empty string and one as a single
        // space, so that both stored forms are covered.
        dm->Database1.execute("update ACEM1401 set MEFRETEINCLUSO = '' where DOCUMENTO = '000004'");
        dm->Database1.execute("update ACEM1401 set MEFRETEINCLUSO = ' ' where DOCUMENTO = '000005'");
        // The other functions also write to the log, so only the two marks of interest are kept.
        // The lambda holds this fixture's pointer, which makes the reset in TearDown necessary.
        ug::DefinirDestinoLog([this](const ug::LinhaLog& l) {
            if (l.mark == u"[ApurarImpostoICMS]" || l.mark == u"[ApurarImpostoIPI]")
                traco << l.text;
        });
    }
    void TearDown() override
    {
        // The destination is dropped first, so that nothing logged during the base TearDown or
        // later reaches this object.
        ug::DefinirDestinoLog(nullptr);
        ConversaoTest::TearDown();
    }

    // An item of invoice 000001 (computed automatically), CFOP 05102, rate 18,
    // with the columns given on top.
    static LinhaValores item(const Colunas& colunas)
    {
        LinhaValores l{{"DOCUMENTO", "000001"}, {"COD_CLI", "00001"},   {"SERIE", "1"},
                       {"COD_OP", "501"},       {"MELOCAL", "01"},      {"cod_natureza", "05102"},
                       {"ICMS_ALIQUOTA", Currency(18)}};
        // The given columns are applied after the defaults, so a case can replace one, such as
        // DOCUMENTO, or add its own.
        for (const auto& [c, valor] : colunas)
            l.definir(c, valor);
        return l;
    }

    // It grows with each call, so the loops clear it before every case; otherwise a branch line
    // from an earlier case could satisfy a later one.
    QStringList traco;
};

// Keeping wins over truncating when both are asked for. In the ABNT rule an exact half goes to the
// even digit: 10.005 gives 10.00 and 10.015 gives 10.02, while 10.0151 is over the half and goes
// up. Truncation drops digits towards zero, so -10.019 gives -10.01.
TEST_F(ImpostosItemTest, TrataValorKeepsTruncatesOrRoundsByTheAbntRule)
{
    struct Caso {
        const char* valor;
        bool manter, truncar;
        const char* esperado;
    };
    const std::vector<Caso> casos = {
        {"10.005", true, false, "10.005"}, {"10.005", true, true, "10.005"}, {"10.005", false, true, "10.00"},
        {"10.005", false, false, "10.00"}, {"10.015", false, false, "10.02"}, {"10.0151", false, false, "10.02"},
        {"-10.019", false, true, "-10.01"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TrataValor(v(c.valor), c.manter, c.truncar), v(c.esperado)) << c.valor << c.manter << c.truncar;
}

TEST_F(ImpostosItemTest, IcmsSplitsByRegimeThenReductionThenCst)
{
    // The defaults stand for what most branches do: the ST amounts passed in are left alone and
    // nothing is deferred. A case names these fields only when its branch behaves otherwise.
    struct Esperado {
        const char *base, *valor, *isento, *outras;
        bool stZerado = false;
        const char *percDif = "0", *valorOp = "0", *valorDif = "0";
    };
    struct Caso {
        const char* linha;  // the row of the split, for the message
        EnquadramentoICMS e;
        Colunas colunas;
        const char* vlrContabil;
        const char* st;  // the ST value passed in (the ST base passed is 500)
        bool opcaoST;
        Esperado esperado;
        const char* traco;  // the branch's trace line
    };
    // Regime, CST, reduction mode and percentage, in that order. The percentage is the part that
    // stays taxed: with 1000 the base is 400, the tax at 18 is 72 and the remaining 600 is exempt.
    const EnquadramentoICMS a1{"A", "000", "I", Currency(40)};
    // Three decimals are used so that any rounding of the manual base or value would be seen.
    const Colunas manual{{"DOCUMENTO", "000002"}, {"ICMS_BASE", v("350.555")}, {"ICMS_VALOR", v("63.105")}};
    // An ST value comes off first in the reduced rows: 1000 - 100 = 900, 40% of it is 360, and 18%
    // of that is 64.80. The rest differs by row: A2 books 1000 - 360 = 640 as exempt, A3 books 900
    // - 360 = 540 as other. CST 170 is handled like 20, and the blank in " I" is ignored. With the
    // ST option, O4 takes 40% of the full 1000 as other, 400, but its exempt part stays 540.
    const std::vector<Caso> casos = {
        {"A1", a1, {}, "1000", "0", false, {"400", "72", "600", "0"}, "(CST <>20) e (CST<>70)"},
        {"A2", {"A", "020", "I", Currency(40)}, {}, "1000", "100", false, {"360", "64.80", "640", "0"},
         "CST = 20 ou 70"},
        // a manual invoice keeps its own base and value, unrounded; the exempt amount is the split's
        {"A2 manual", {"A", "170", " I", Currency(40)}, manual, "1000", "100", false, {"350.555", "63.105", "640", "0"},
         "CST = 20 ou 70"},
        {"A3", {"A", "000", "O", Currency(40)}, {}, "1000", "100", false, {"360", "64.80", "0", "540"},
         "sOFENQUADRAICMSRED=\"O\""},
        // a reduction mode the split does not know books nothing
        {"A4", {"A", "000", "X", Currency(40)}, {{"ICMS_BASE", Currency(300)}}, "1000", "0", false, {"0", "0", "0", "0"},
         "(rPERC_CALC>0) and (sOFENQUADRAICMSRED<> EmptyStr) and (sOFENQUADRAICMSRED<>\"N\")"},
        {"A5", {"A", "020", "N", Currency(40)}, {}, "1000", "0", false, {"400", "72", "600", "0"},
         "(rPERC_CALC>0) and (sCST_ICMS=20)"},
        {"A5 manual", {"A", "020", "", Currency(40)}, manual, "1000", "0", false, {"350.555", "63.105", "649.445", "0"},
         "(rPERC_CALC>0) and (sCST_ICMS=20)"},
        {"A6", {"A", "000", "", Currency()}, {{"ICMS_BASE", v("500.125")}, {"ICMS_VALOR", v("90.135")}}, "1000", "0",
         false, {"500.12", "90.14", "0", "0"}, "Else"},
        {"O1", {"O", "000", "I", Currency(40)}, {}, "1000", "100", false, {"0", "0", "540", "360"},
         "sOFENQUADRAICMSRED = \"I\""},
        {"O2", {"O", "000", "O", Currency(40)}, {}, "1000.005", "100", false, {"0", "0", "0", "900"},
         "sOFENQUADRAICMSRED = \"O\""},
        {"O3", {"O", "020", "N", Currency(40)}, {}, "1000", "0", false, {"0", "0", "0", "0"},
         "(rPERC_CALC>0) and (sOFENQUADRAICMSRED<>EmptyStr) "},
        {"O4", {"O", "020", "", Currency(40)}, {{"IND_MOV", "0"}}, "1000", "0", false, {"0", "0", "600", "400"},
         "(rPERC_CALC>0) and ((CST = 20) ou (CST = 70))"},
        {"O4 with ST", {"O", "070", "", Currency(40)}, {}, "1000", "100", false, {"0", "0", "540", "360"},
         "(rPERC_CALC>0) and ((CST = 20) ou (CST = 70))"},
        {"O4 ST option", {"O", "070", "", Currency(40)}, {}, "1000", "100", true, {"0", "0", "540", "400"},
         "(rPERC_CALC>0) and ((CST = 20) ou (CST = 70))"},
        {"O5", {"O", "060", "", Currency()}, {{"IPI_VALOR", Currency(50)}}, "1000", "100", false,
         {"0", "0", "0", "950", true}, "((CST = 60) ou (CST = 50) ou (CST = 51))"},
        {"O5 ST option", {"O", "060", "", Currency()}, {{"IPI_VALOR", Currency(50)}}, "1000", "100", true,
         {"0", "0", "0", "1000", true}, "((CST = 60) ou (CST = 50) ou (CST = 51))"},
        {"O6", {"O", "090", "", Currency()}, {}, "1000", "100", false, {"0", "0", "0", "1000", true},
         "((CST = 90) and (ICMS_BASE=0) and (ICMS_VALOR=0))"},
        {"O7 CST 90", {"O", "090", "", Currency()}, {{"ICMS_BASE", v("300.125")}}, "1000", "100", false,
         {"0", "0", "0", "300.12"}, "Else"},
        // no percentage: CST 20 is no reduced row
        {"O7 CST 20", {"O", "020", "", Currency()}, {{"ICMS_BASE", Currency(300)}}, "1000", "0", false,
         {"0", "0", "0", "300"}, "Else"},
        {"I", {"I", "040", "", Currency()}, {}, "1000.005", "100", false, {"0", "0", "1000", "0"},
         "sOFENQUADRAICMS = \"I\""},
        {"X", {"", "000", "I", Currency(40)}, {{"ICMS_BASE", Currency(300)}}, "1000", "100", false,
         {"0", "0", "0", "0"}, "***INICIO"},
        // CST 51 defers in A1, A3, O1 and O2 only
        {"A1 deferral 100%", {"A", "051", "I", Currency(40)}, {{"MEITICMSPERCDIF", Currency(100)}}, "1000", "0", false,
         {"400", "0", "600", "0", false, "100", "72", "72"}, "(CST <>20) e (CST<>70)"},
        {"A1 deferral 33,33%", {"A", "051", "I", Currency(40)}, {{"MEITICMSPERCDIF", v("33.33")}}, "1000", "0", false,
         {"400", "48", "600", "0", false, "33.33", "72", "24"}, "(CST <>20) e (CST<>70)"},
        {"A6 no deferral", {"A", "051", "", Currency()},
         {{"MEITICMSPERCDIF", Currency(100)}, {"ICMS_BASE", Currency(400)}, {"ICMS_VALOR", Currency(72)}}, "1000", "0",
         false, {"400", "72", "0", "0"}, "Else"},
    };
    // O5 takes the IPI off instead of the ST, 1000 - 50 = 950, unless the option is on, and it
    // clears the ST amounts, as O6 does. For deferral, 33.33% of the 72 is 23.9976, rounded to 24,
    // which leaves a value of 48; at 100% the value is zero and the full 72 is deferred.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        traco.clear();
        ConsultasBanco consultas;
        // The second member is the ST option; where it is left out, as in the later tests, the
        // cases run without it.
        ConversaoItens conversao{consultas, c.opcaoST};
        ImpostoICMS icms;
        // The ST base and value are input as well as output: the split reads the ST value to
        // reduce the amount, so they must be set before the call.
        icms.rBaseST = Currency(500);
        icms.rValorST = v(c.st);
        icms.rValor = icms.rIsento = Currency(9);  // whatever came before is cleared
        ApurarImpostoICMS(conversao, item(c.colunas), icms, v(c.vlrContabil), c.e);
        const Esperado& x = c.esperado;
        EXPECT_EQ(icms.rBase, v(x.base));
        EXPECT_EQ(icms.rValor, v(x.valor));
        EXPECT_EQ(icms.rIsento, v(x.isento));
        EXPECT_EQ(icms.rOutras, v(x.outras));
        // Only regime A keeps the row's rate of 18; the others report zero because they book no
        // taxed base.
        EXPECT_EQ(icms.rAliquota, QString(c.e.regime) == "A" ? Currency(18) : Currency());
        EXPECT_EQ(icms.rBaseST, x.stZerado ? Currency() : Currency(500));
        EXPECT_EQ(icms.rValorST, x.stZerado ? Currency() : v(c.st));
        EXPECT_EQ(icms.rPercentualDiferimento, v(x.percDif));
        EXPECT_EQ(icms.rValorOperacao, v(x.valorOp));
        EXPECT_EQ(icms.rValorDiferido, v(x.valorDif));
        // The row without a regime enters no branch, so it names only the start line, and its zero
        // amounts carry the check.
        EXPECT_TRUE(traco.contains(c.traco)) << traco.join(" | ").toStdString();
        EXPECT_EQ(traco.first(), "***INICIO");
        EXPECT_EQ(traco.last(), "***FIM");
    }
}

TEST_F(ImpostosItemTest, AdjustmentsOfTheValueAndWhatGoesBackAfterTheSplit)
{
    struct Caso {
        const char* nome;
        Colunas colunas;
        const char *isento, *outras;
        QStringList tracos;
    };
    // Freight of 50 is taken out, 1000 to 950, and returns as exempt only if the invoice has it in
    // the price. Insurance is not taken out beforehand but is still added, which gives 1030.
    // Expenses of 20 leave 980 and come back as exempt, or as other when OFNAOCONTRIBUINTEIPI is
    // S. The discount is added to the value, 1000 + 10.5 = 1010.50. Flags and column names are
    // accepted in either case.
    const std::vector<Caso> casos = {
        {"nothing kept out", {{"meitfreterateado", Currency(50)}, {"MEITSEGURORATEADO", Currency(30)}}, "1000", "0",
         {"Valor Base:1.000,00000000"}},
        {"IPI out of the base", {{"BASE_CALC_IPI", "B"}, {"IPI_VALOR", Currency(50)}}, "950", "0",
         {"Retirou IPI do Valor Base (Contabil)", "Valor Base:950,00000000"}},
        // freight in the price (MEFRETEINCLUSO blank counts as "S") comes back as exempt
        {"freight included", {{"OFICMSFRETE", "N"}, {"meitfreterateado", Currency(50)}}, "1000", "0",
         {"Retirou Frete Rateado do Valor Base (Contabil)", "MEITFRETERATEADO<>0 and OFICMSFRETE=\"N\""}},
        {"freight included, stored empty",
         {{"DOCUMENTO", "000004"}, {"OFICMSFRETE", "N"}, {"meitfreterateado", Currency(50)}}, "1000", "0", {}},
        {"freight included, stored blank",
         {{"DOCUMENTO", "000005"}, {"OFICMSFRETE", "N"}, {"meitfreterateado", Currency(50)}}, "1000", "0", {}},
        // no such invoice: nothing says the freight is in the price
        {"freight of no invoice",
         {{"DOCUMENTO", "000099"}, {"OFICMSFRETE", "N"}, {"meitfreterateado", Currency(50)}}, "950", "0", {}},
        {"freight not included",
         {{"DOCUMENTO", "000003"}, {"OFICMSFRETE", "N"}, {"meitfreterateado", Currency(50)}}, "950", "0",
         {"Valor Base:950,00000000"}},
        {"insurance", {{"OFICMSSEGURO", "N"}, {"MEITSEGURORATEADO", Currency(30)}}, "1030", "0",
         {"MEITSEGURORATEADO<>0 and OFICMSSEGURO=\"N\"", "Isento:1030"}},
        {"expenses exempt", {{"OFICMSOUTROS", "N"}, {"MEITDESPESASRATEADO", Currency(20)}}, "1000", "0",
         {"Retirou Despesas Rateada do Valor Base (Contabil)", "MEITDESPESASRATEADO<>0 and OFICMSOUTROS=\"N\""}},
        {"expenses other",
         {{"OFICMSOUTROS", "n"}, {"MEITDESPESASRATEADO", Currency(20)}, {"OFNAOCONTRIBUINTEIPI", "S"}}, "980", "20",
         {"Valor Base:980,00000000"}},
        {"discount", {{"OFICMSDESCONTO", "N"}, {"meitdescontorateado", v("10.5")}}, "1010.50", "0",
         {"Somou desconto Rateado no Valor Base (Contabil)", "Valor Base:1.010,50000000"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        traco.clear();
        ConsultasBanco consultas;
        ConversaoItens conversao{consultas};
        ImpostoICMS icms;
        ApurarImpostoICMS(conversao, item(c.colunas), icms, Currency(1000), {"I", "040", "", Currency()});
        EXPECT_EQ(icms.rIsento, v(c.isento));
        EXPECT_EQ(icms.rOutras, v(c.outras));
        // Only the listed lines have to be present; a case with an empty list is judged by its
        // amounts alone.
        for (const QString& t : c.tracos)
            EXPECT_TRUE(traco.contains(t)) << t.toStdString() << " in " << traco.join(" | ").toStdString();
    }
}

TEST_F(ImpostosItemTest, AManualImportTakesTheInvoicesValuesByTheCompanySetting)
{
    // Rows A1 and O2 of an import (CFOP 3102) on a manual invoice.
    const LinhaValores importacao = item({{"DOCUMENTO", "000002"},
                                          {"cod_natureza", "3102"},
                                          {"ICMS_BASE", Currency(500)},
                                          {"ICMS_VALOR", v("90.129")},
                                          {"MEITICMSVALORREDUCAO", v("123.45")}});
    struct Caso {
        const char* regra;  // ICMS_REGRA_IMPORTACAO; null: not set
        EnquadramentoICMS e;
        const char *base, *valor, *isento, *outras;
    };
    // The order of the rows matters. The setting is stored and stays for the next case, so the
    // unset one has to run first. Under 33 the value is truncated, 90.129 to 90.12, where rounding
    // would give 90.13, and the reduction amount 123.45 replaces the split's rest, as exempt in
    // row A1 and as other in row O2.
    const std::vector<Caso> casos = {
        {nullptr, {"A", "000", "I", Currency(40)}, "500", "90.129", "600", "0"},  // the manual rule
        {"0", {"A", "000", "I", Currency(40)}, "500", "90.129", "600", "0"},
        {"33x", {"A", "000", "I", Currency(40)}, "500", "90.129", "600", "0"},  // no whole number: 0
        {"33", {"A", "000", "I", Currency(40)}, "500", "90.12", "123.45", "0"},
        {"33", {"O", "000", "O", Currency(40)}, "500", "90.12", "0", "123.45"},
        // an automatic invoice or a row the rule does not name keeps the split
        {"33", {"A", "000", "", Currency()}, "500", "90.129", "0", "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.regra ? c.regra : "unset") + " " + c.e.regime.toStdString());
        if (c.regra)
            dm->GravarConfigEmpresa("ICMS_REGRA_IMPORTACAO", c.regra);
        // Checking the setting as read back separates a wrong setting from a wrong split: 33x does
        // not convert and must read as 0, not as 33.
        EXPECT_EQ(dm->RegraImportacaoICMS(), c.regra ? QString(c.regra).toInt() : 0);
        ConsultasBanco consultas;
        ConversaoItens conversao{consultas};
        ImpostoICMS icms;
        ApurarImpostoICMS(conversao, importacao, icms, Currency(1000), c.e);
        EXPECT_EQ(icms.rBase, v(c.base));
        EXPECT_EQ(icms.rValor, v(c.valor));
        EXPECT_EQ(icms.rIsento, v(c.isento));
        EXPECT_EQ(icms.rOutras, v(c.outras));
    }
    // The same item on an automatic invoice is split.
    ConsultasBanco consultas;
    ConversaoItens conversao{consultas};
    ImpostoICMS icms;
    LinhaValores automatica = importacao;
    // Only the invoice changes, and the setting is still 33 from the last case. The result is
    // again 40% of 1000, so the import rule leaves automatic invoices alone.
    automatica.definir("DOCUMENTO", "000001");
    ApurarImpostoICMS(conversao, automatica, icms, Currency(1000), {"A", "000", "I", Currency(40)});
    EXPECT_EQ(icms.rBase, Currency(400));
    EXPECT_EQ(icms.rIsento, Currency(600));
}

// This row lacks columns that an item has, so the test fixes what their absence means: a missing
// rate reads as zero, and a missing expenses amount makes the N in OFICMSOUTROS harmless.
TEST_F(ImpostosItemTest, TheTransportDocumentsRowSplitsWithWhatItCarries)
{
    // No invoice key, rate or operation flags: the lookup finds no invoice, so
    // the row counts as manual and row A6 takes its own base and value.
    const LinhaValores conhecimento{{"ICMS_BASE", v("250.255")}, {"ICMS_VALOR", v("30.03")}, {"cod_natureza", "5353"},
                                    {"OFICMSOUTROS", "N"},      {"SERIE", "0"},            {"IPI_VALOR", Currency()}};
    ConsultasBanco consultas;
    ConversaoItens conversao{consultas};
    ImpostoICMS icms;
    ApurarImpostoICMS(conversao, conhecimento, icms, v("250.255"), {"A", "000", "", Currency()});
    // Counting as manual, the row keeps its third decimal; on an automatic invoice row A6 would
    // have rounded it.
    EXPECT_EQ(icms.rBase, v("250.255"));
    EXPECT_EQ(icms.rValor, v("30.03"));
    EXPECT_EQ(icms.rAliquota, Currency());
    ApurarImpostoICMS(conversao, conhecimento, icms, v("250.255"), {"O", "090", "", Currency()});
    // CST 090 with a base is not the cleared row O6, and the amount is rounded here: the half in
    // 250.255 follows an odd 5 and goes up to 250.26.
    EXPECT_EQ(icms.rOutras, v("250.26"));
}

TEST_F(ImpostosItemTest, IpiSplitsByRegimeAndCst)
{
    struct Caso {
        const char* nome;
        const char *regime, *cst;
        Colunas colunas;
        const char *base, *aliquota, *valor, *obs, *isento, *outras;
        const char* traco;
    };
    const Colunas ipi{{"IPI_BASE", v("500.125")}, {"IPI_ALIQUOTA", Currency(10)}, {"IPI_VALOR", v("50.015")}};
    // These figures show that each part is rounded before it is combined: 900.015 becomes 900.02
    // and 10.005 becomes 10.00, which gives 890.02. Subtracting first would give 890.01. With the
    // freight the result is 900.02 + 40 = 940.02.
    const Colunas totais{{"TOTAL_ITEM", v("900.015")}, {"meitfreterateado", Currency(40)},
                         {"MEITDESCONTORATEADO", v("10.005")}};
    // The first list is taken by value, so the shared totals stay unchanged from one case to the
    // next.
    auto com = [](Colunas c, Colunas mais) {
        c.insert(c.end(), mais.begin(), mais.end());
        return c;
    };
    const std::vector<Caso> casos = {
        {"A", "A", "50", ipi, "500.12", "10", "50.02", "7", "0", "0", "Enquadramento:Assume Enquadramento"},
        {"O 01", "O", "01", ipi, "0", "0", "0", "7", "0", "1000.005", "rOutras:=rValorContabil"},
        {"O 55", "o", "55", ipi, "0", "0", "0", "7", "0", "1000.005", "rOutras:=rValorContabil"},
        {"O 50", "O", "50", ipi, "0", "0", "0", "50.02", "0", "500.12", "rValorObs:=IPI_VALOR"},
        {"I", "I", "53", totais, "0", "0", "0", "7", "1000", "0", "rIsento:=rValorContabil"},
        {"I freight", "I", "53", com(totais, {{"OFIPIFRETE", "S"}}), "0", "0", "0", "7", "940.02", "0",
         "rIsento:=TOTAL_ITEM+Frete Rateado"},
        // the discount replaces the freight
        {"I both", "I", "53", com(totais, {{"OFIPIFRETE", "S"}, {"OFIPIDESCONTO", "S"}}), "0", "0", "0", "7", "890.02",
         "0", "rIsento:=TOTAL_ITEM-Desconto Rateado"},
        {"none", "", "50", ipi, "0", "0", "0", "7", "0", "0", "Base:0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        traco.clear();
        ImpostoIPI r;
        // The observation amount is preset to 7 because the split must leave it alone except in
        // the O 50 case; a cleared field would show as zero.
        r.rValorObs = Currency(7);
        // Base and other start at 3 to prove the opposite for them: they are cleared on every
        // call, even when no regime applies.
        r.rBase = r.rOutras = Currency(3);
        ApurarImpostoIPI(item(c.colunas), r, v("1000.005"), c.regime, c.cst);
        EXPECT_EQ(r.rBase, v(c.base));
        EXPECT_EQ(r.rAliquota, v(c.aliquota));
        EXPECT_EQ(r.rValor, v(c.valor));
        EXPECT_EQ(r.rValorObs, v(c.obs));
        EXPECT_EQ(r.rIsento, v(c.isento));
        EXPECT_EQ(r.rOutras, v(c.outras));
        EXPECT_TRUE(traco.contains(c.traco)) << traco.join(" | ").toStdString();
        EXPECT_EQ(traco.last(), "***FIM");
    }
}

}  // namespace
