// The checker of the book's invariants on rows made by hand, and the schema's
// seeding of the book's generators past the codes a database already holds.
#include "ConversaoFixture.h"

#include "SampleDbFixture.h"
#include "ScriptRunner.h"

using namespace ctb;
using namespace ctb::test;

// Runs a table of cases through VerificaLivroFiscal. Each case writes its own rows and names the
// exact messages it expects, so wording, count and order are all part of the check, and an empty
// list means that the rows must pass.
TEST_F(ConversaoTest, TheCheckerReportsEachBrokenInvariantAndNothingOnGoodRows)
{
    struct Caso {
        const char* nome;
        // Builds the rows and returns the document's code and the faults expected.
        std::function<std::pair<int, QStringList>(FiscalFixture&)> montar;
    };
    const std::vector<Caso> casos = {
        {"good rows: two groups, one with two items",
         [](FiscalFixture& f) {
             const int d = f.documentoLivro({});
             f.itemLivro({.documento = d});
             f.itemLivro({.documento = d});
             // The item of group 2 has no rate at all, while its line carries a rate of zero. The
             // two must still count as the same group: a checker that told null from zero would
             // report both the group and the line.
             f.itemLivro({.documento = d, .grupo = 2, .aliquota = std::nullopt, .cst = "040"});
             f.linhaLivro({.documento = d});
             f.linhaLivro({.documento = d, .grupo = 2, .aliquota = Currency(), .cst = "040"});
             return std::pair{d, QStringList{}};
         }},
        {"a transport document's lines without cancelled flag",
         [](FiscalFixture& f) {
             const int d = f.documentoLivro({.cancelado = "S", .especie = "CTR"});
             f.itemLivro({.documento = d});
             // The document is cancelled and its line has no flag, which is accepted for species
             // CTR. The last case shows the contrast, where a flag of "N" under a cancelled
             // document is reported.
             f.linhaLivro({.documento = d, .cancelado = std::nullopt});
             return std::pair{d, QStringList{}};
         }},
        {"item and line without their document",
         [](FiscalFixture& f) {
             // No case may create a document 99999, or these rows would no longer be orphans. The
             // item's message comes before the line's.
             const int item = f.itemLivro({.documento = 99999});
             const int linha = f.linhaLivro({.documento = 99999});
             return std::pair{99999, QStringList{QString("Item %1 sem o documento 99999.").arg(item),
                                                 QString("Linha %1 sem o documento 99999.").arg(linha)}};
         }},
        {"a group without its line",
         [](FiscalFixture& f) {
             const int d = f.documentoLivro({});
             f.itemLivro({.documento = d});
             f.itemLivro({.documento = d, .grupo = 2, .cfop = "06102"});
             f.linhaLivro({.documento = d});
             // The rate is printed with four decimals. Rate 17 and CST 000 are not set by this
             // case, they are the fixture's defaults.
             return std::pair{d, QStringList{"Grupo 2 (CFOP 06102, alíquota 17.0000, CST 000) com 0 linhas."}};
         }},
        {"a group with two lines",
         [](FiscalFixture& f) {
             const int d = f.documentoLivro({});
             f.itemLivro({.documento = d});
             f.linhaLivro({.documento = d});
             f.linhaLivro({.documento = d});
             return std::pair{d, QStringList{"Grupo 1 (CFOP 05102, alíquota 17.0000, CST 000) com 2 linhas."}};
         }},
        {"a line of a rate no item has",
         [](FiscalFixture& f) {
             const int d = f.documentoLivro({});
             f.itemLivro({.documento = d});
             f.linhaLivro({.documento = d});
             // Only the line is reported: group 1 still has its one line at 17, and the line at 12
             // matches no item.
             const int l = f.linhaLivro({.documento = d, .aliquota = Currency(12)});
             return std::pair{d, QStringList{QString("Linha %1 não corresponde a um grupo de itens.").arg(l)}};
         }},
        {"a line's movement and cancelled flag differing from the document",
         [](FiscalFixture& f) {
             const int d = f.documentoLivro({.operacao = "E", .cancelado = "S"});
             f.itemLivro({.documento = d});
             // One line can give two faults, the movement first and then the flag.
             const int l = f.linhaLivro({.documento = d, .movimento = "S", .cancelado = QString("N")});
             return std::pair{d, QStringList{QString("Linha %1: TIPO_MOVIMENTO_ESC \"S\", documento \"E\".").arg(l),
                                             QString("Linha %1: FMCANCELADO \"N\", documento \"S\".").arg(l)}};
         }},
    };
    for (const auto& c : casos) {
        const auto [documento, esperado] = c.montar(*fx);
        // Rows are not removed between cases, so the check is limited to the case's own document.
        // The name of the case tells which one failed.
        EXPECT_EQ(VerificaLivroFiscal(dm->Database1, documento), esperado) << c.nome;
    }
}

// A copy of the sample database as it stood before the book's seeding: the
// script's record taken out, so that the next start applies it again.
class SemeaduraTest : public SampleDbTest {
protected:
    void SetUp() override
    {
        SampleDbTest::SetUp();
        // A skip in the base SetUp only leaves that function, so without this return the code
        // below would run with no database ready.
        if (IsSkipped())
            return;
        exec("delete from SCHEMA_SCRIPTS where NAME = :n", {{"n", Script}});
        conn->shared().commit();
    }
    QStringList aplicar()
    {
        // Commits the rows the test has inserted before the scripts run, so that the seeding can
        // count them.
        conn->shared().commit();
        return db::applyScripts(*conn, schemaFolder());
    }
    // Reading moves the generator: gen_id with step 1 adds one and returns the new value, so a
    // generator seeded at 500 answers 501, and a second call would answer 502. The name is put
    // into the text because an identifier cannot be a parameter.
    qint64 proximo(const char* gerador)
    {
        return scalar(QString("select gen_id(%1, 1) from rdb$database").arg(gerador)).asInt();
    }
    static constexpr const char* Script = "0025_fiscal_book_codes.sql";
};

// The lower code 20 is inserted after 500, so the seed must come from the highest code and not
// from the last row.
TEST_F(SemeaduraTest, TheBookGeneratorsStartPastTheHighestStoredCodes)
{
    exec("insert into ALFM2001 (CODIGO, IAUX2) values (500, 1)");
    exec("insert into ALFM2001 (CODIGO, IAUX2) values (20, 1)");
    exec("insert into ALFM20NF (FMNFCODIGO) values (900)");
    exec("insert into ALFM20IT (FMITCODIGO, FMNFCODIGO) values (850, 900)");
    EXPECT_EQ(aplicar(), QStringList{Script});
    EXPECT_EQ(proximo("GEN_FMCODIGO"), 501);
    // Documents and items draw on one generator: the document's 900 is above the item's 850, so
    // the next code is 901.
    EXPECT_EQ(proximo("GEN_FMITCODIGO"), 901);
}

// The reverse of the test above: here the item's code 31 is higher than the document's 30, so a
// seed taken from documents alone would give 31 again.
TEST_F(SemeaduraTest, AnItemAboveEveryDocumentAndAGeneratorAlreadyPastAreHeeded)
{
    exec("insert into ALFM20NF (FMNFCODIGO) values (30)");
    exec("insert into ALFM20IT (FMITCODIGO, FMNFCODIGO) values (31, 30)");
    exec("insert into ALFM2001 (CODIGO, IAUX2) values (5, 1)");
    // Puts the generator at exactly 40 wherever it stood, since a step of 0 reads it without
    // moving it: from 7, say, it adds 33. The highest stored code is lower, so the seeding must
    // leave it there and the next value is 41, not 6.
    scalar("select gen_id(GEN_FMCODIGO, 40 - gen_id(GEN_FMCODIGO, 0)) from rdb$database");
    EXPECT_EQ(aplicar(), QStringList{Script});
    EXPECT_EQ(proximo("GEN_FMITCODIGO"), 32);
    EXPECT_EQ(proximo("GEN_FMCODIGO"), 41);
}
