// The stock on a past date: the default sums the invoice items, and an installed
// provider answers in its place.
#include "BaseFixture.h"

#include "TavoEst70.h"

#include <QVariant>

using namespace ug;
using ctb::Currency;

namespace {

// Tests put invoice items in with item() and ask PosicaoEstoquePassado for the sum. SetUp stores
// the operation types that decide an item's sign, and TearDown takes out a provider a test may
// have installed.
class EstoqueTest : public BaseTest {
protected:
    void SetUp() override
    {
        BaseTest::SetUp();
        // A skip in the base only returns from the base's own SetUp, so it has to be looked at
        // again before the database is used.
        if (IsSkipped())
            return;
        // By the sums expected below, types 5, 0, A and D add to the stock, and 1 and C take from
        // it. The first pair is spelled out because the list's element type is deduced from it.
        for (auto [codigo, tipo] : {std::pair{"1500", "5"}, {"1000", "0"}, {"1933", "A"}, {"1900", "D"},
                                    {"5102", "1"}, {"5949", "C"}})
            dm->Database1.execute("insert into AFVC0901 (COD_OP, TIPO_OP) values (:c, :t)", {{"c", codigo}, {"t", tipo}});
    }
    void TearDown() override
    {
        // The provider outlives the fixture, so it is removed here even when a test stops early;
        // otherwise later tests would get its answers.
        InstalarProvedorEstoque(nullptr);
        BaseTest::TearDown();
    }
    // A null baixa is stored as a database NULL, which is a different case from a blank. The
    // document key is the same in every row, so the sequence number tells the rows apart.
    void item(const char* produto, const char* operacao, QDate data, const char* quantidade, const QVariant& baixa)
    {
        dm->Database1.execute(
            "insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA, DATA, CODIGOPRODUTO, "
            "QUNATIDADEPRODUTO, BAIXA) values ('000001', '00001', '1', :o, '01', :s, :d, :p, :q, :b)",
            {{"o", operacao}, {"s", ++sequencia}, {"d", data}, {"p", produto},
             {"q", *Currency::parse(quantidade)},
             {"b", baixa.isNull() ? ctb::db::Value() : ctb::db::Value(baixa.toString())}});
    }
    int sequencia = 0;
};

TEST_F(EstoqueTest, TheDefaultSumsEntriesLessExitsOfTheItemsWrittenOffUpToTheDate)
{
    // Entries of every entry type; an exit; items not written off, later, or of
    // another product count nothing.
    item("P1", "1500", {2024, 3, 1}, "10", "S");
    // Lower case and a NULL baixa still count for P1.
    item("p1", "1000", {2024, 3, 2}, "1.5", QVariant());
    item("P1", "1933", {2024, 3, 3}, "2", " ");
    item("P1", "1900", {2024, 3, 4}, "0.25", "S");
    item("P1", "5102", {2024, 3, 5}, "4", "S");
    item("P1", "5949", {2024, 3, 5}, "1", "S");
    // Were this "N" counted, 31 March would give 108.75 instead of 8.75.
    item("P1", "1500", {2024, 3, 6}, "100", "N");
    item("P1", "1500", {2024, 4, 1}, "100", "S");
    item("P2", "1500", {2024, 3, 1}, "100", "S");
    struct Caso {
        QDate data;
        const char* quantidade;
    };
    // By 4 March 10 + 1.5 + 2 + 0.25 = 13.75; the exits of 5 March take 5 and leave 8.75. The date
    // asked for is itself included.
    const std::vector<Caso> casos = {{{2024, 2, 29}, "0"},  {{2024, 3, 1}, "10"},    {{2024, 3, 4}, "13.75"},
                                     {{2024, 3, 5}, "8.75"}, {{2024, 3, 31}, "8.75"}, {{2024, 4, 1}, "108.75"}};
    for (const Caso& c : casos)
        EXPECT_EQ(PosicaoEstoquePassado("P1", c.data), *Currency::parse(c.quantidade)) << c.data.toString().toStdString();
    EXPECT_EQ(PosicaoEstoquePassado("p2", {2024, 3, 1}), Currency(100));
    // The quote is part of the product code looked for. No item has that code, and a sum over no
    // rows is zero.
    EXPECT_EQ(PosicaoEstoquePassado("x' or 1=1--", {2024, 12, 31}), Currency());
}

TEST_F(EstoqueTest, AnInstalledProviderAnswersUntilItIsRemoved)
{
    // Its 7 differs from the 10 the items sum to, so the answer tells which side gave it.
    struct Fixo : ProvedorEstoque {
        Currency PosicaoEstoquePassado(const QString& produto, const QDate& data) override
        {
            perguntas << produto + data.toString(Qt::ISODate);
            return Currency(7);
        }
        QStringList perguntas;
    };
    item("P1", "1500", {2024, 3, 1}, "10", "S");
    // The test keeps its own share of the provider, to read the questions it was asked.
    auto fixo = std::make_shared<Fixo>();
    InstalarProvedorEstoque(fixo);
    EXPECT_EQ(PosicaoEstoquePassado("P1", {2024, 3, 1}), Currency(7));
    EXPECT_EQ(fixo->perguntas, QStringList{"P12024-03-01"});
    InstalarProvedorEstoque(nullptr);
    EXPECT_EQ(PosicaoEstoquePassado("P1", {2024, 3, 1}), Currency(10));
}

}  // namespace
