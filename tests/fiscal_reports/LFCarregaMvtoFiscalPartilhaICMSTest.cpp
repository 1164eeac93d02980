// The interstate share's loader over one month of book lines: its columns, the
// exits of series "01" by CFOP with their shares summed, what stays out
// (other series, the coupon series, cancelled documents, entries, another
// company's lines), the filters bound, and the switch sets it refuses.
#include "FiscalFixture.h"
#include "LFConsultas.h"
#include "LFRelatoriosJanela.h"
#include "DbError.h"
#include "Query.h"
#include "uLFCarregaMvtoFiscalPartilhaICMS.h"

using namespace ctb;
using namespace ctb::fiscal_reports;
using ctb::test::campos;
using ctb::test::chaves;
using ctb::test::somas;

namespace {

// The one switch set that the loader accepts in these tests; the refusal test below tries its
// neighbours.
const FlagsLF SaidasPorCFOP{.bSaida = true, .bAgruparCFOP = true};

// The defaults describe a line that qualifies: an exit of series "01", not cancelled, of company
// 1. Each call in SetUp therefore names only what it changes, which for a line left out is mainly
// the reason it is left out.
struct Linha {
    QString cfop = "06108", serie = "01", mov = "S";
    double valor = 100, dest = 0, remet = 0, fcp = 0;
    bool cancelado = false;
    int empresa = 1;
    QString numero = "000100";
};

}  // namespace

class LFCarregaMvtoFiscalPartilhaICMSTest : public LFLivrosJanelaTest {
protected:
    void SetUp() override
    {
        LFLivrosJanelaTest::SetUp();
        if (IsSkipped())
            return;
        // The operations are registered before any line is written, because lancar builds the same
        // codes from the CFOP and gives them to its lines.
        for (const auto& [codigo, cfop] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"102", "01102"}, {"502", "05102"}, {"608", "06108"}, {"702", "07102"}})
            fx->operacao({.codigo = codigo, .cfop = cfop});
        lancar({.cfop = "05102", .valor = 1000, .numero = "000001"});
        // This line and the next share CFOP 06108, so that the test has something to sum: 400 +
        // 250 = 650 in value and 8 + 1.25 = 9.25 in FMVALORFCPICMS.
        lancar({.valor = 400, .dest = 12, .remet = 4, .fcp = 8, .numero = "000002"});
        lancar({.valor = 250, .dest = 5.5, .remet = 2.5, .fcp = 1.25, .numero = "000003"});
        lancar({.cfop = "07102", .valor = 700, .numero = "000004"});
        // Left out, each for its own reason.
        lancar({.serie = "02", .valor = 90, .dest = 9, .numero = "000005"});
        lancar({.serie = "RZ", .valor = 10, .dest = 1, .numero = "000006"});
        lancar({.valor = 50, .dest = 3, .cancelado = true, .numero = "000007"});
        lancar({.cfop = "01102", .mov = "E", .valor = 30, .numero = "000008"});
        lancar({.valor = 20, .dest = 2, .empresa = 2, .numero = "000009"});
    }
    // Writes a document and its single line with the same movement, cancelled flag, series, number
    // and dates, so that the pair agrees and a line is left out only for the reason its caller
    // set. The company goes to the line alone.
    void lancar(const Linha& l)
    {
        const auto c = [](double v) { return Currency::fromDouble(v); };
        // Every row falls on this day, inside the default March filter and outside the April one
        // used below.
        const QDate dia(2024, 3, 10);
        const int doc = fx->documentoLivro({.operacao = l.mov, .cancelado = l.cancelado ? "S" : "N",
                                            .documento = l.numero, .serie = l.serie, .dataDocumento = dia,
                                            .dataMovimento = dia, .colunas = {{"FMNFAPURACAO", "A"}}});
        // The operation is the CFOP's second digit followed by its last two: "06108" gives "6" and
        // "08", so "608". A new CFOP in SetUp needs its operation registered under the code formed
        // this way.
        fx->linhaLivro({.documento = doc, .cfop = l.cfop, .movimento = l.mov,
                        .cancelado = l.cancelado ? "S" : "N", .valor = c(l.valor), .empresa = l.empresa,
                        .data = dia, .base = c(l.valor), .numero = l.numero,
                        .operacao = QStringLiteral("%1%2").arg(l.cfop.mid(1, 1), l.cfop.right(2)),
                        .dataMovimento = dia, .serie = l.serie,
                        .colunas = {{"ESTADO", "PR"},
                                    {"FMVALORICMSUFDEST", c(l.dest)},
                                    {"FMVALORICMSUFREMET", c(l.remet)},
                                    {"FMVALORFCPICMS", c(l.fcp)}}});
    }
    // Calls the loader with the March period and the accepted switches unless a test passes
    // others, so each test states only the filter or switches it is about.
    std::unique_ptr<db::Query> carregar(const FiltroLF& f = {QDate(2024, 3, 1), QDate(2024, 3, 31)},
                                        const FlagsLF& flags = SaidasPorCFOP)
    {
        ContextoRelatorio c;
        c.relatorio = QStringLiteral("Apuração > Partilha de ICMS");
        c.serieCupom = QStringLiteral("03");  // "RZ" is the series left out
        return CarregaMvtoFiscalPartilhaICMS(c, f, flags);
    }
};

TEST_F(LFCarregaMvtoFiscalPartilhaICMSTest, TheExitsOfSeriesOneByCFOPWithTheirShares)
{
    std::unique_ptr<db::Query> q = carregar();
    // The list is compared in order, so a column added, renamed or moved in the loader's statement
    // fails here.
    EXPECT_EQ(campos(*q), QStringList({"CFOP", "VLR_CONTABIL", "ICMS_BC", "ICMS", "ICMS_SENTO", "ICMS_OUTROS",
                                       "ICMS_ST_BC", "ICMS_ST", "IPI_BC", "IPI", "IPI_ISENTO", "IPI_OUTRAS", "PIS_BC",
                                       "PIS", "COFINS_BC", "COFINS", "CANCELADO", "GIAAJUSTES", "GIAOUTRAS",
                                       "FMVALORICMSUFDEST", "FMVALORICMSUFREMET", "FMVALORFCPICMS"}));
    // Ordered by CFOP, never marked: 06108 carries no base gap here anyway.
    EXPECT_EQ(chaves(*q, "CFOP"), QStringList({"05102", "06108", "07102"}));

    // The figures against the book lines that qualify.
    const auto soma = [this](const char* coluna) {
        std::map<QString, Currency> out;
        std::unique_ptr<db::Query> s = ug::CriarIbQuery();
        s->setSql(QStringLiteral("select alf.CODIGO_FISCAL, sum(alf.%1) from ALFM2001 alf join ALFM20NF nf on "
                                 "nf.FMNFCODIGO = alf.FMNFCODIGO where alf.SERIE = '01' and alf.IAUX2 = 1 and "
                                 "nf.FMNFCANCELADO = 'N' and alf.TIPO_MOVIMENTO_ESC = 'S' group by 1")
                      .arg(QLatin1String(coluna)));
        s->open();
        for (; !s->eof(); s->next())
            out[s->fields().at(0)->asString()] = s->fields().at(1)->asCurrency();
        return out;
    };
    for (const char* coluna : {"VALOR_CONTABIL", "FMVALORICMSUFDEST", "FMVALORICMSUFREMET", "FMVALORFCPICMS"}) {
        // The loader renames only VALOR_CONTABIL among these; the three share columns keep the
        // name they have in the table.
        const QString nome = QString::fromLatin1(coluna) == "VALOR_CONTABIL" ? "VLR_CONTABIL" : coluna;
        // Both sides are maps by CFOP, so a missing or extra CFOP fails as well as a wrong sum.
        EXPECT_EQ(somas(*q, "CFOP", nome), soma(coluna)) << coluna;
    }
    // Fixed totals besides the comparison, which would also hold if both sides were wrong in the
    // same way.
    EXPECT_EQ(somas(*q, "CFOP", "VLR_CONTABIL")["06108"], Currency(650));
    EXPECT_EQ(somas(*q, "CFOP", "FMVALORFCPICMS")["06108"], Currency::fromDouble(9.25));
}

TEST_F(LFCarregaMvtoFiscalPartilhaICMSTest, TheFiltersAreBoundAndTheMarkersKept)
{
    FiltroLF f{QDate(2024, 3, 1), QDate(2024, 3, 31)};
    // The CFOP filter is passed with its quotes inside the string, and the check on the
    // statement's text below looks for it in that same form.
    f.cfop = QStringLiteral("'06108'");
    f.nroDctoDe = QStringLiteral("000003");
    std::unique_ptr<db::Query> q = carregar(f);
    EXPECT_EQ(chaves(*q, "CFOP"), QStringList({"06108"}));
    // The lower bound keeps its own number: 000003 with 250 stays, while 000002 with 400 drops out
    // of the 650.
    EXPECT_EQ(somas(*q, "CFOP", "VLR_CONTABIL")["06108"], Currency(250));
    // The values must not appear in the statement's text, which shows that they went in as
    // parameters. Both are distinctive enough not to occur there otherwise.
    EXPECT_FALSE(q->sql().contains("000003"));
    EXPECT_FALSE(q->sql().contains("'06108'"));
    // Both markers are SQL comments, so losing one would not change the rows and only this check
    // would notice.
    for (const char* m : {"--***CAMPOS_FAST***", "/***CampoGroup***/"})
        EXPECT_TRUE(q->sql().contains(m)) << m;

    // A month without exits: no rows.
    EXPECT_TRUE(chaves(*carregar({QDate(2024, 4, 1), QDate(2024, 4, 30)}), "CFOP").isEmpty());
}

TEST_F(LFCarregaMvtoFiscalPartilhaICMSTest, AnyOtherSwitchSetIsRefused)
{
    // The sets cover no switch, each accepted switch alone, entries in place of exits or along
    // with them, and one more grouping added to the accepted pair.
    const FlagsLF recusadas[] = {
        {},
        {.bSaida = true},
        {.bAgruparCFOP = true},
        {.bEntrada = true, .bAgruparCFOP = true},
        {.bEntrada = true, .bSaida = true, .bAgruparCFOP = true},
        {.bSaida = true, .bAgruparCFOP = true, .bAgruparUF = true},
        {.bSaida = true, .bAgruparCFOPItem = true, .bAgruparCFOP = true},
    };
    // The period is the one that works elsewhere, so the refusal can only come from the switches.
    for (const FlagsLF& flags : recusadas)
        EXPECT_THROW(carregar({QDate(2024, 3, 1), QDate(2024, 3, 31)}, flags), db::UsageError);
}

TEST_F(LFCarregaMvtoFiscalPartilhaICMSTest, AskedToShowItsStatementItShowsItWithItsValuesBeforeItRuns)
{
    dm->bDetectarErroSQL = true;
    // The expected text is registered before the load, because the statement is shown while
    // carregar is still running.
    driver.expectLongText("alf.SERIE = '01'");
    std::unique_ptr<db::Query> q = carregar();
    // Switched off before the first assertion, so that a failed ASSERT, which leaves the test at
    // once, cannot leave it on.
    dm->bDetectarErroSQL = false;
    driver.verify();
    // An ASSERT rather than an EXPECT, since back() on an empty list is undefined.
    ASSERT_FALSE(driver.seen().empty());
    const auto& visto = driver.seen().back();
    EXPECT_EQ(visto.shown.title, "CarregaMvtoFiscalPartilhaICMS");
    EXPECT_TRUE(visto.buttons.contains("Confirmação"));
    // The coupon series left out, as bound.
    EXPECT_TRUE(visto.shown.text.contains("'RZ'")) << visto.shown.text.toStdString();
    // Showing the statement must not use up or change the result: the same three CFOPs come back
    // as in the plain load.
    EXPECT_EQ(chaves(*q, "CFOP"), QStringList({"05102", "06108", "07102"}));
}
