// The PIS/COFINS, ISSQN and operation-nature loaders over one month: a document
// with two book lines, service documents with and without a service value, the
// coupon series, a cancelled document and an item whose operation has no nature.
#include "FiscalFixture.h"
#include "LFConsultas.h"
#include "LFMesPorItem.h"
#include "LFRelatoriosJanela.h"
#include "DbError.h"
#include "Query.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uJanelasRelatoriosFiscais.h"
#include "uLFCarregaMvtoFiscalPorItem.h"
#include "uLFRelatoriosRotinas.h"

#include <map>

using namespace ctb;
using namespace ctb::fiscal_reports;
using ctb::test::campos;

namespace {

// These hold the direction switch and nothing else, so a plain Ent or Sai asks a loader for its
// detail, and com() adds the grouping switches on top. Tests also compare against Sai itself (f ==
// Sai) to recognise the detail among the four calls.
const FlagsLF Ent{.bEntrada = true};
const FlagsLF Sai{.bSaida = true};
// Works on its own copy of f, so Ent and Sai stay as declared however many calls are built from
// them. A null b leaves the second switch alone: the by-state call passes two switches, the call
// by state and CFOP passes one.
FlagsLF com(FlagsLF f, bool FlagsLF::*a, bool FlagsLF::*b = nullptr)
{
    f.*a = true;
    if (b)
        f.*b = true;
    return f;
}
// The four calls of a register, its direction set.
std::vector<FlagsLF> chamadas(FlagsLF lado)
{
    // The tests rely on this order by index: 0 is the detail, 1 the summary by operation, 2 by
    // state, 3 by state and CFOP. Number 2 carries bAgruparCFOPItem as well as bAgruparUF, so that
    // switch by itself does not tell calls 1 and 2 apart.
    return {lado, com(lado, &FlagsLF::bAgruparCFOPItem), com(lado, &FlagsLF::bAgruparCFOPItem, &FlagsLF::bAgruparUF),
            com(lado, &FlagsLF::bAgruparUFCFOP)};
}

}  // namespace

// Every test starts from the month that SetUp writes and reads it through pis(), iss() or
// natureza(), which wrap the three loaders, or through the report window. The expected figures are
// worked out from that month, so changing a value in it moves totals in several tests. A test that
// needs one more document adds it with lancar() before it loads.
class LFCarregaMvtoFiscalPorItemTest : public LFLivrosJanelaTest {
protected:
    void SetUp() override
    {
        // A skip raised in the base class leaves the base SetUp alone, so this one has to ask
        // again before it writes anything through fx.
        LFLivrosJanelaTest::SetUp();
        if (IsSkipped())
            return;
        test::MesPorItem(*fx);
    }

    // Adds a document to the month already written. Totals taken afterwards include it, so a test
    // that compares before and after has to load its first figures ahead of this call.
    void lancar(const test::DocPorItem& d) { test::LancarPorItem(*fx, d); }

    // The period is the whole of March 2024, both days included. The other fields keep their
    // defaults, which filter nothing; a test narrows its own copy, for instance to one document by
    // setting both ends of the number range to 000100.
    FiltroLF filtro() const { return {QDate(2024, 3, 1), QDate(2024, 3, 31)}; }
    // The options are left empty, as with nothing ticked in the window; the test on the entry
    // order fills them itself. The coupon series is RZ unless a test passes 03.
    static ContextoRelatorio contexto(const QString& relatorio, const QString& cupom = QStringLiteral("RZ"))
    {
        ContextoRelatorio c;
        c.relatorio = relatorio;
        c.serieCupom = cupom;
        return c;
    }
    // Keys without their difference mark.
    static QStringList chaves(db::Query& q, const QString& coluna)
    {
        return test::chaves(q, coluna, test::Marca::Tirar);
    }
    // Rows that share a key are added together, so a key spread over several rows gives one
    // figure. Reading a key that is not there with [] gives a zero amount instead of failing,
    // which makes a missing group show up as 0 in the comparison.
    static std::map<QString, Currency> somas(db::Query& q, const QString& chave, const QString& coluna)
    {
        return test::somas(q, chave, coluna, test::Marca::Tirar);
    }
    // Adds the column over the whole result, cancelled rows included, and rewinds first so the
    // same query can be totalled again for another column. The column name depends on the
    // statement: the detail calls the book value VALOR_CONTABIL, the summaries VLR_CONTABIL.
    static Currency total(db::Query& q, const QString& coluna)
    {
        Currency t;
        for (q.first(); !q.eof(); q.next())
            t += q.fieldByName(coluna).asCurrency();
        return t;
    }
    std::unique_ptr<db::Query> pis(const FlagsLF& f, const QString& cupom = QStringLiteral("RZ"))
    {
        return pis(f, filtro(), cupom);
    }
    std::unique_ptr<db::Query> pis(const FlagsLF& f, const FiltroLF& fi, const QString& cupom = QStringLiteral("RZ"))
    {
        // The report name is the exit book's even when f asks for entries, as the by-state case of
        // the first test does. The direction travels in f.
        return CarregaMvtoFiscalPIS_COFINS_porItem(contexto("Livros > Saída > PIS/COFINS", cupom), fi, f);
    }
    std::unique_ptr<db::Query> iss(const FlagsLF& f, const QString& cupom = QStringLiteral("RZ"))
    {
        return iss(f, filtro(), cupom);
    }
    std::unique_ptr<db::Query> iss(const FlagsLF& f, const FiltroLF& fi, const QString& cupom = QStringLiteral("RZ"))
    {
        return CarregaMvtoFiscalISSQN(contexto("Livros > Saída > ISSQN", cupom), fi, f);
    }
    // Takes no coupon series, so the nature summary is read with RZ chosen. That is why the 8 of
    // document 000500, of series 03, is missing from its expected figures.
    std::unique_ptr<db::Query> natureza(const FlagsLF& f, const FiltroLF& fi)
    {
        return CarregaMvtoFiscal_CFOP_porItem(contexto("Livros > Entrada > ICMS/IPI"), fi, f);
    }

};

TEST_F(LFCarregaMvtoFiscalPorItemTest, EachCallOfTheRegistersGetsItsStatementAndLevel)
{
    using I = InstrucaoPorItem;
    // The common tail of the summaries: the cases below put the key columns in front of it and,
    // for ISSQN, two more columns behind. The comparison is on the full ordered list, so a column
    // moved within a statement fails as surely as one dropped.
    const QStringList itens = {"VLR_CONTABIL", "ICMS_BC", "ICMS",  "ICMS_SENTO", "ICMS_OUTROS", "ICMS_ST_BC",
                               "ICMS_ST",      "IPI_BC",  "IPI",   "IPI_ISENTO", "IPI_OUTRAS",  "PIS_BC",
                               "PIS",          "PIS_ALIQ", "COFINS_BC", "COFINS", "COFINS_ALIQ", "CANCELADO"};
    const QStringList porNatureza = QStringList{"OPERACAO", "CFOP", "DESC_NATUREZA"} + itens
                                 + QStringList{"ICMSDEST", "ICMSREM", "ICMSFCP"};
    // The series again as SERIE1, which the book templates read.
    const QStringList detalhe = {"DATA_MOV_ENT", "ESPECIE",   "SERIE",        "NUMERO_DOCUMENTO", "DATA_DOC_FIS",
                                 "EMITENTE",     "ESTADO",    "VALOR_CONTABIL", "CODIGO_FISCAL",  "PIS_BASE",
                                 "PIS_ALIQ",     "PIS_VALOR", "VL_ISENTO",    "VL_OUTRAS",        "FMOBSERVACAO",
                                 "COFINS_BASE",  "COFINS_ALIQ", "COFINS_VALOR", "ISENTO_IPI",     "OUTRAS_IPI",
                                 "CANCELADO",    "COD_SIT",   "FILIAL",       "OPERACAO",         "SERIE1"};
    const QStringList issqn = {"ISSQN_BC", "ISSQN"};
    // One row per combination of switches. issqn picks both the choosing function and the loader,
    // so the two are checked on the same flags. The second value of escolha is the filter level:
    // here it is true for the PIS/COFINS summaries by nature, state and rates, and false in every
    // ISSQN row.
    struct Caso {
        const char* nome;
        bool issqn;
        FlagsLF flags;
        EscolhaPorItem escolha;
        QStringList colunas;
    };
    const std::vector<FlagsLF> e = chamadas(Ent), s = chamadas(Sai);
    // The rows marked as passed by none fix the fallback: a switch the loader has no statement for
    // gives the detail. The same rates switch therefore has two outcomes, a statement of its own
    // in PIS/COFINS and the detail in ISSQN.
    const Caso casos[] = {
        {"PIS/COFINS detail", false, s[0], {I::Detalhe, false}, detalhe},
        {"PIS/COFINS by nature", false, s[1], {I::PorOperacao, true}, porNatureza},
        {"PIS/COFINS by state", false, e[2], {I::PorUF, true}, QStringList{"UF"} + itens},
        {"PIS/COFINS by state and CFOP", false, s[3], {I::PorUFCFOP, false},
         QStringList{"UF", "CFOP", "CFOP_DESC"} + itens},
        {"PIS/COFINS by rates", false, com(Sai, &FlagsLF::bAgruparItemAliquota), {I::PorCFOPAliquota, true},
         {"CFOP", "COFINS_ALIQ", "PIS_ALIQ", "VLR_CONTABIL", "PIS_BC", "PIS", "COFINS_BC", "COFINS"}},
        {"PIS/COFINS by CFOP, passed by none", false, com(Sai, &FlagsLF::bAgruparCFOP), {I::Detalhe, false},
         detalhe},
        {"ISSQN detail", true, s[0], {I::Detalhe, false}, detalhe + QStringList{"ISSQN_BC", "ISSQN_ALIQ", "ISSQN"}},
        {"ISSQN by operation", true, s[1], {I::PorOperacao, false},
         QStringList{"OPERACAO", "CFOP", "DESC_NATUREZA"} + itens + issqn},
        {"ISSQN by state", true, s[2], {I::PorUF, false}, QStringList{"UF"} + itens + issqn},
        {"ISSQN by state and CFOP", true, s[3], {I::PorUFCFOP, false},
         QStringList{"UF", "CFOP", "CFOP_DESC"} + itens + issqn},
        {"ISSQN by rates, passed by none", true, com(Sai, &FlagsLF::bAgruparItemAliquota), {I::Detalhe, false},
         detalhe + QStringList{"ISSQN_BC", "ISSQN_ALIQ", "ISSQN"}},
    };
    for (const Caso& c : casos) {
        // The choice is checked first without the database, then the loader is run with the same
        // flags. A wrong choice and a wrong statement text thus fail on different lines.
        EXPECT_EQ(c.issqn ? EscolherInstrucaoISSQN(c.flags) : EscolherInstrucaoPIS_COFINS(c.flags), c.escolha)
            << c.nome;
        std::unique_ptr<db::Query> q = c.issqn ? iss(c.flags) : pis(c.flags);
        EXPECT_EQ(campos(*q), c.colunas) << c.nome;
        // The month has rows for every case, so an empty result means that a join or a condition
        // has dropped them, which the column check alone would not show.
        EXPECT_FALSE(q->eof()) << c.nome;
    }
    // The nature loader gives the same columns in the same order as PIS/COFINS by nature, so one
    // list serves both.
    std::unique_ptr<db::Query> n = natureza(Sai, filtro());
    EXPECT_EQ(campos(*n), porNatureza);
}

// The document with two book lines: each item meets its own line only.
TEST_F(LFCarregaMvtoFiscalPorItemTest, TheTwoLineDocumentCountsEachItemOnce)
{
    // The document is worth 180, of which 150 belongs to its SC line and 30 to its PR line. An
    // item matched to both lines would be counted in both states and push each figure above its
    // own part.
    std::unique_ptr<db::Query> uf = pis(chamadas(Sai)[2]);
    std::map<QString, Currency> valores = somas(*uf, "UF", "VLR_CONTABIL");
    EXPECT_EQ(valores["SC"], Currency(150));
    EXPECT_EQ(valores["PR"], Currency(30));
    EXPECT_EQ(somas(*uf, "UF", "PIS_BC")["SC"], Currency(150));

    for (const FlagsLF& f : chamadas(Sai)) {
        std::unique_ptr<db::Query> q = iss(f);
        // The book value has another column name in the detail. Only the first of the four calls
        // equals Sai, since the others have a grouping switch set.
        const QString valor = f == Sai ? "VALOR_CONTABIL" : "VLR_CONTABIL";
        // 10 + 5 + 3 of the two-line document, 7 (RZ) and 8 (03); the cancelled 70 only in the detail.
        EXPECT_EQ(total(*q, "ISSQN"), Currency(f == Sai ? 103 : 33)) << valor.toStdString();
        EXPECT_EQ(total(*q, "ISSQN_BC"), Currency(f == Sai ? 103 : 33));
        // The book value is that of the whole items, not of their service part: 180 of the
        // two-line document, 7 and 8 make 195, and the cancelled 70 brings the detail to 265.
        EXPECT_EQ(total(*q, valor), Currency(f == Sai ? 265 : 195));
    }
    // The 18 of services in the two-line document split as its value does: 10 + 5 on the SC line
    // and 3 on the PR line. The coupons' 7 and 8 are in neither state's figure.
    std::unique_ptr<db::Query> porUF = iss(chamadas(Sai)[2]);
    EXPECT_EQ(somas(*porUF, "UF", "ISSQN")["SC"], Currency(15));
    EXPECT_EQ(somas(*porUF, "UF", "ISSQN")["PR"], Currency(3));
}

// Every grouped item statement over the two-line document alone adds up to the
// sums of its items, read straight from the item table.
TEST_F(LFCarregaMvtoFiscalPorItemTest, TheTwoLineDocumentsTotalsAreItsItemsSums)
{
    // The same number at both ends of the range leaves one document, so a loader's total can be
    // compared with a plain sum over that document's items.
    FiltroLF so = filtro();
    so.nroDctoDe = so.nroDctoAte = "000100";
    // Sums the item table joined to the document alone, without the book lines. It is therefore
    // independent of the join from item to line that the loaders depend on, and an item counted
    // twice there makes the two sides differ.
    const auto dosItens = [&](const char* coluna) {
        return dm->Database1
            .scalar(QStringLiteral("select sum(it.%1) from ALFM20IT it join ALFM20NF nf on nf.FMNFCODIGO = "
                                   "it.FMNFCODIGO where nf.MEDOCUMENTO = '000100'")
                        .arg(QLatin1String(coluna)))
            .asCurrency();
    };
    // coluna is the name in the loader's result and doItem the item column that should feed it.
    // The pairs differ by statement: the PIS base comes out as PIS_BC in a summary and as PIS_BASE
    // in the detail.
    struct Caso {
        const char* nome;
        bool issqn;
        FlagsLF flags;
        const char* coluna;
        const char* doItem;
    };
    const std::vector<FlagsLF> s = chamadas(Sai);
    const Caso casos[] = {
        {"PIS/COFINS by state", false, s[2], "VLR_CONTABIL", "FMITVALORCONTABIL"},
        {"PIS/COFINS by state", false, s[2], "PIS_BC", "FMITPISBASE"},
        {"PIS/COFINS by state", false, s[2], "COFINS_BC", "FMITCOFINSBASE"},
        {"PIS/COFINS by nature", false, s[1], "VLR_CONTABIL", "FMITVALORCONTABIL"},
        {"ISSQN detail", true, s[0], "VALOR_CONTABIL", "FMITVALORCONTABIL"},
        {"ISSQN detail", true, s[0], "PIS_BASE", "FMITPISBASE"},
        {"ISSQN detail", true, s[0], "ISSQN", "FMITVALORISSQN"},
        {"ISSQN by operation", true, s[1], "VLR_CONTABIL", "FMITVALORCONTABIL"},
        {"ISSQN by operation", true, s[1], "ISSQN_BC", "FMITBASEISSQN"},
        {"ISSQN by state", true, s[2], "VLR_CONTABIL", "FMITVALORCONTABIL"},
        {"ISSQN by state", true, s[2], "COFINS_BC", "FMITCOFINSBASE"},
        {"ISSQN by state", true, s[2], "ISSQN", "FMITVALORISSQN"},
        {"ISSQN by state and CFOP", true, s[3], "VLR_CONTABIL", "FMITVALORCONTABIL"},
        {"ISSQN by state and CFOP", true, s[3], "ISSQN", "FMITVALORISSQN"},
    };
    for (const Caso& c : casos) {
        std::unique_ptr<db::Query> q = c.issqn ? iss(c.flags, so) : pis(c.flags, so);
        EXPECT_EQ(total(*q, c.coluna), dosItens(c.doItem)) << c.nome << " " << c.coluna;
    }
    // Pins the reference to a known number. Without it, two sums of nothing would agree in every
    // case above.
    EXPECT_EQ(dosItens("FMITVALORCONTABIL"), Currency(180));
}

// The two loaders treat the coupon series differently. ISSQN keeps 000400 (RZ) and 000500 (03)
// whichever series is chosen, while PIS/COFINS keeps the chosen one and leaves the other out.
TEST_F(LFCarregaMvtoFiscalPorItemTest, ISSQNReadsServiceLinesWithAServiceValueAndBothCouponSeries)
{
    for (const QString& cupom : {QStringLiteral("RZ"), QStringLiteral("03")}) {
        std::unique_ptr<db::Query> d = iss(Sai, cupom);
        QStringList numeros = chaves(*d, "NUMERO_DOCUMENTO");
        numeros.sort();
        // 000100 stands twice because the detail has a row for each of its two book lines. The
        // numbers are sorted beforehand since the order is not what is checked here, and the
        // cancelled 000600 belongs in the detail.
        EXPECT_EQ(numeros, (QStringList{"000100", "000100", "000400", "000500", "000600"}))
            << cupom.toStdString();
        std::unique_ptr<db::Query> q = pis(Sai, cupom);
        const QStringList series = chaves(*q, "SERIE");
        EXPECT_EQ(series.contains("RZ"), cupom == "RZ");
        EXPECT_EQ(series.contains("03"), cupom == "03");
    }
    std::unique_ptr<db::Query> d = iss(Sai);
    for (d->first(); !d->eof(); d->next()) {
        if (d->fieldByName("CODIGO_FISCAL").asString() == "06102") {
            EXPECT_EQ(d->fieldByName("ISSQN_ALIQ").asCurrency(), Currency(3));
        }
    }
}

TEST_F(LFCarregaMvtoFiscalPorItemTest, TheNatureSummaryGroupsByTheOperationsNature)
{
    std::unique_ptr<db::Query> s = natureza(Sai, filtro());
    // 05102: 150 + 20 + 40 + 7; 000500 is the coupon series left out, 000600
    // cancelled; the operation 502 has no nature: its item under its own CFOP.
    std::map<QString, Currency> saidas = somas(*s, "CFOP", "VLR_CONTABIL");
    EXPECT_EQ(saidas, (std::map<QString, Currency>{
                          {"05102", Currency(217)}, {"05949", Currency(11)}, {"06102", Currency(30)}}));
    EXPECT_TRUE(chaves(*s, "OPERACAO").contains("502"));

    std::unique_ptr<db::Query> e = natureza(Ent, filtro());
    EXPECT_EQ(chaves(*e, "CFOP"), QStringList{"01102"});

    // With no direction set, the CFOP list alone narrows the result: the entries' 01102 would
    // otherwise be there as well. The list holds quoted codes, and a text that does not read as
    // such a list raises UsageError.
    FiltroLF so = filtro();
    so.cfop = "'05102'";
    std::unique_ptr<db::Query> lista = natureza(FlagsLF{}, so);
    EXPECT_EQ(chaves(*lista, "CFOP"), QStringList{"05102"});
    so.cfop = "'05102') or (1=1";
    EXPECT_THROW(natureza(FlagsLF{}, so), db::UsageError);
}

// Items of four places: the items of one line under one operation are cut to
// the cent together, as the line is, so the summaries by operation foot with the
// line's detail, whatever else the items differ in; items under another
// operation are that operation's part.
TEST_F(LFCarregaMvtoFiscalPorItemTest, TheItemsOfALineUnderOneOperationAreCutToTheCentTogether)
{
    // parse gives an optional that is opened unchecked, so the argument has to be a valid amount.
    // Text keeps the four places exact.
    const auto quatro = [](const char* v) { return *Currency::parse(v); };
    // Under operation 501 the items add up to 30.013, cut to 30.01; cut one by one they would give
    // 10.00 + 20.00 = 30.00, a cent short. Operation 502 has 5.004, cut to 5.00, so the summary
    // foots at 35.01.
    lancar({.numero = "000977",
            .tipo = "IMP",
            .itens = {{.valor = quatro("10.006"), .servicos = Currency()},
                      {.valor = quatro("20.007"), .servicos = Currency()},
                      {.operacao = "502", .valor = quatro("5.004"), .servicos = Currency()}}});
    // A column no summary below reads (the PIS CST, taken per product) parts nothing.
    dm->Database1.execute("update ALFM20IT set FMITCSTPIS = iif(FMITVALORCONTABIL < 15, '01', '06') where "
                          "FMNFCODIGO in (select FMNFCODIGO from ALFM20NF where MEDOCUMENTO = '000977')");
    FiltroLF so = filtro();
    so.nroDctoDe = so.nroDctoAte = "000977";
    std::unique_ptr<db::Query> n = natureza(Sai, so);
    // The update above gives the two items of 501 different CSTs. A statement that also grouped by
    // that column would cut them apart and show 30.00 here.
    EXPECT_EQ(somas(*n, "OPERACAO", "VLR_CONTABIL"),
              (std::map<QString, Currency>{{"501", quatro("30.01")}, {"502", Currency(5)}}));
    std::unique_ptr<db::Query> p = pis(chamadas(Sai)[1], so);
    EXPECT_EQ(total(*p, "VLR_CONTABIL"), quatro("35.01"));
    EXPECT_EQ(total(*p, "PIS_BC"), quatro("35.01"));
}

// An exit item whose own CFOP is an entry one: its operation's nature decides the
// group and answers the CFOP list.
TEST_F(LFCarregaMvtoFiscalPorItemTest, TheNatureSummaryReadsTheNatureNotTheItemsCFOP)
{
    // The new item falls under the default operation, whose nature is 05102, so the exits there go
    // from 217 to 277. The entries stay at 180 although the item's own CFOP starts like an
    // entry's.
    lancar({.numero = "001000", .itens = {{.cfop = "01949", .valor = Currency(60), .servicos = Currency(0)}}});
    struct Caso {
        const char* nome;
        FlagsLF flags;
        QString cfop;
        std::map<QString, Currency> esperado;
    };
    // The two list cases set no direction, so the list does the selecting: 05102 finds the
    // nature's 277, and 01949, which is only the item's own code, finds nothing and gives an empty
    // map.
    const Caso casos[] = {
        {"exits", Sai, "", {{"05102", Currency(277)}, {"05949", Currency(11)}, {"06102", Currency(30)}}},
        {"entries", Ent, "", {{"01102", Currency(180)}}},
        {"the nature listed", {}, "'05102'", {{"05102", Currency(277)}}},
        {"the item's CFOP listed", {}, "'01949'", {}},
    };
    for (const Caso& c : casos) {
        FiltroLF f = filtro();
        f.cfop = c.cfop;
        std::unique_ptr<db::Query> q = natureza(c.flags, f);
        EXPECT_EQ(somas(*q, "CFOP", "VLR_CONTABIL"), c.esperado) << c.nome;
    }
}

TEST_F(LFCarregaMvtoFiscalPorItemTest, CancelledDocumentsOnlyInTheDetails)
{
    std::unique_ptr<db::Query> d = pis(Sai);
    // Keyed by document number, so the last row read wins. For 000100, with two rows, that makes
    // no difference, as both lines belong to the same uncancelled document.
    std::map<QString, QString> cancelado;
    for (d->first(); !d->eof(); d->next())
        cancelado[d->fieldByName("NUMERO_DOCUMENTO").asString()] = d->fieldByName("CANCELADO").asString();
    EXPECT_EQ(cancelado["000600"], "S");
    EXPECT_EQ(cancelado["000100"], "N");

    // 150 + 30 + 20 + 40 + 7 + 11 without the cancelled 70, the item whose
    // operation has no nature among them.
    const std::pair<FlagsLF, Currency> agrupados[] = {{com(Sai, &FlagsLF::bAgruparItemAliquota), Currency(258)},
                                                      {chamadas(Sai)[1], Currency(258)},
                                                      {chamadas(Sai)[2], Currency(258)},
                                                      {chamadas(Sai)[3], Currency(258)}};
    for (const auto& [f, esperado] : agrupados) {
        std::unique_ptr<db::Query> q = pis(f);
        // The groupings divide the month differently but must share one total, so a row lost or
        // doubled by any one of them shows here.
        EXPECT_EQ(total(*q, "VLR_CONTABIL"), esperado);
    }
}

TEST_F(LFCarregaMvtoFiscalPorItemTest, OptionZeroOrdersTheEntriesByEntryDateAndTheTextsCarryTheMarkers)
{
    // Uses the entry book's own name, because the option is read for this report. Position 0 of
    // the options switches the order, and the two entries are dated so that document order and
    // entry order are opposite.
    ContextoRelatorio ctx = contexto("Livros > Entrada > PIS/COFINS");
    std::unique_ptr<db::Query> q = CarregaMvtoFiscalPIS_COFINS_porItem(ctx, filtro(), Ent);
    EXPECT_EQ(chaves(*q, "NUMERO_DOCUMENTO"), (QStringList{"000800", "000900"}));
    ctx.opcoes = {true};
    q = CarregaMvtoFiscalPIS_COFINS_porItem(ctx, filtro(), Ent);
    EXPECT_EQ(chaves(*q, "NUMERO_DOCUMENTO"), (QStringList{"000900", "000800"}));

    // The markers are SQL comments, so the text runs as it stands until a template replaces them.
    // In ISSQN the join marker belongs to the detail alone and the group marker to the detail and
    // the by-state summary.
    for (const FlagsLF& f : chamadas(Sai)) {
        const QString p = pis(f)->sql(), i = iss(f)->sql();
        EXPECT_TRUE(p.contains("--***CAMPOS_FAST***") && p.contains("/***CampoGroup***/")) << p.toStdString();
        EXPECT_TRUE(i.contains("--***CAMPOS_FAST***")) << i.toStdString();
        EXPECT_EQ(i.contains("/***JOIN_FAST***/"), f == Sai) << i.toStdString();
        EXPECT_EQ(i.contains("/***CampoGroup***/"), f == Sai || f.bAgruparUF) << i.toStdString();
        EXPECT_FALSE(i.contains("FILTRA_SERVICOS"));
    }
    const QString n = natureza(Ent, filtro())->sql();
    EXPECT_TRUE(n.contains("--***CAMPOS_FAST***") && n.contains("/***CampoGroup***/"));
}

TEST_F(LFCarregaMvtoFiscalPorItemTest, TheStatementIsShownAndOtherCompaniesStayOut)
{
    // With this switch on, the loader shows its statement in a dialog while it runs, so the answer
    // has to be arranged before the call.
    dm->bDetectarErroSQL = true;
    driver.expectWarning("alf.AUX1 = 'ISS'");
    std::unique_ptr<db::Query> q = iss(Sai);
    // back() on an empty list is undefined, so the test stops here if no dialog came up.
    ASSERT_FALSE(driver.seen().empty());
    EXPECT_TRUE(driver.seen().back().shown.text.contains("2024-03-01"));
    EXPECT_TRUE(q->isActive());
    // Has to go off before the loads below, which have no dialog arranged.
    dm->bDetectarErroSQL = false;

    // Another company's lines stay out of every call.
    const auto totais = [&] {
        // Gathers nine figures in a fixed order: ISSQN and PIS/COFINS for each of the four calls,
        // then the nature summary. Comparing the vectors compares each statement with itself.
        std::vector<Currency> out;
        for (const FlagsLF& f : chamadas(Sai)) {
            const QString valor = f == Sai ? "VALOR_CONTABIL" : "VLR_CONTABIL";
            out.push_back(total(*iss(f), valor));
            out.push_back(total(*pis(f), valor));
        }
        out.push_back(total(*natureza(Sai, filtro()), "VLR_CONTABIL"));
        return out;
    };
    const std::vector<Currency> antes = totais();
    lancar({.numero = "000999", .itens = {{.valor = Currency(1000), .servicos = Currency(1000)}}});
    // The document is first entered like the others and then its book lines are moved to company
    // 2. Its items and the document itself are untouched, so a statement that does not go through
    // the lines would still count the 1000.
    dm->Database1.execute("update ALFM2001 set IAUX2 = 2 where NUMERO_DOCUMENTO = '000999'");
    EXPECT_EQ(totais(), antes);
}

// The search of the window hands the four books' builders the four statements of
// their loaders, in call order.
TEST_F(LFCarregaMvtoFiscalPorItemTest, TheSearchOfTheFourBooksReachesTheLoaders)
{
    RegistrarJanelasRelatoriosFiscais();
    // The first column is enough to tell the statements apart except for the last two, which both
    // begin with UF; for those the second column decides.
    const QStringList esperadas = {"DATA_MOV_ENT", "OPERACAO", "UF", "UF,CFOP"};
    const std::pair<const char*, ConstrutorLF> livros[] = {
        {"Livros > Entrada > PIS/COFINS", ConstrutorLF::MontarRelLivroEntradaPIS_COFINS},
        {"Livros > Saída > PIS/COFINS", ConstrutorLF::MontarRelLivroSaidaPIS_COFINS},
        {"Livros > Entrada > ISSQN", ConstrutorLF::MontarRelLivroEntradaISSQN},
        {"Livros > Saída > ISSQN", ConstrutorLF::MontarRelLivroSaidaISSQN},
    };
    for (const auto& [relatorio, construtor] : livros) {
        QStringList recebidas;
        // The builder writes into a list that lives for one turn of the loop, so it is
        // unregistered after the click and before the list goes away.
        RegistrarConstrutorLF(construtor, [&](TfmLFRelatorios64&, const ArgumentosLF& a) {
            for (db::Query* q : a.consultas) {
                ASSERT_NE(q, nullptr);
                EXPECT_TRUE(q->isActive());
                const QStringList c = campos(*q);
                recebidas << (c.at(0) == "UF" && c.at(1) == "CFOP" ? QStringLiteral("UF,CFOP") : c.at(0));
            }
        });
        selecionar(QString::fromUtf8(relatorio));
        fm().deDataDe->setDate(QDate(2024, 3, 1));
        fm().deDataAte->setDate(QDate(2024, 3, 31));
        fm().btPesquisar->click();
        RegistrarConstrutorLF(construtor, nullptr);
        EXPECT_EQ(recebidas, esperadas) << relatorio;
    }
}

// Through the window: the entries book's "Ordenar Data Entrada" ticked orders the
// detail its builder gets by entry date; left alone, by document date.
TEST_F(LFCarregaMvtoFiscalPorItemTest, TheWindowsOrdenarDataEntradaOrdersTheEntriesDetail)
{
    RegistrarJanelasRelatoriosFiscais();
    for (const bool porEntrada : {false, true}) {
        QStringList numeros;
        RegistrarConstrutorLF(ConstrutorLF::MontarRelLivroEntradaPIS_COFINS,
                              [&](TfmLFRelatorios64&, const ArgumentosLF& a) {
                                  ASSERT_FALSE(a.consultas.empty());
                                  numeros = chaves(*a.consultas.at(0), "NUMERO_DOCUMENTO");
                              });
        selecionar(QStringLiteral("Livros > Entrada > PIS/COFINS"));
        ui::CheckListBox& opcoes = *fm().cklsOpcoesRel;
        // The option is looked up by its text, so the test does not depend on its place in the
        // list. If it is missing the index stays -1 and the test stops before ticking anything.
        int ordenar = -1;
        for (int i = 0; i < opcoes.count(); ++i)
            if (opcoes.itemText(i) == u"Ordenar Data Entrada")
                ordenar = i;
        ASSERT_GE(ordenar, 0);
        // Set explicitly in both turns, so neither depends on what the previous one left in the
        // window.
        opcoes.setChecked(ordenar, porEntrada);
        fm().deDataDe->setDate(QDate(2024, 3, 1));
        fm().deDataAte->setDate(QDate(2024, 3, 31));
        fm().btPesquisar->click();
        RegistrarConstrutorLF(ConstrutorLF::MontarRelLivroEntradaPIS_COFINS, nullptr);
        EXPECT_EQ(numeros, porEntrada ? QStringList({"000900", "000800"}) : QStringList({"000800", "000900"}))
            << porEntrada;
    }
}
