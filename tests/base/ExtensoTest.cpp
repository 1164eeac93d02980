// Amounts in words.
#include "uExtenso.h"

#include <QStringList>
#include <gtest/gtest.h>

using ctb::Currency;

namespace {

// One line, the default unit and two decimal places. The text must parse as a number, since the
// result is used without a check.
QString extenso(const char* valor) { return ug::ValorExtenso(1, *Currency::parse(valor), {}, {}, 2, 60, " ", 5); }

}  // namespace

TEST(ValorExtenso, AmountsInUpperCaseWordsWithTheirUnit)
{
    // "E" follows the thousands when the rest is below a hundred or an exact hundred: "MIL E UM",
    // "MIL E DUZENTOS", but "MIL DUZENTOS E TRINTA E QUATRO" in the next test. Round millions take
    // "DE" before the unit.
    const std::pair<const char*, const char*> casos[] = {
        {"1", "UM REAL"},
        {"30", "TRINTA REAIS"},
        {"100", "CEM REAIS"},
        {"1001", "MIL E UM REAIS"},
        {"1200.50", "MIL E DUZENTOS REAIS E CINQUENTA CENTAVOS"},
        {"2000000", "DOIS MILHÕES DE REAIS"},
        {"2500000", "DOIS MILHÕES E QUINHENTOS MIL REAIS"},
        {"0.01", "UM CENTAVO"},
        {"0", "ZERO REAIS"},
        {"-2", "MENOS DOIS REAIS"},
    };
    for (const auto& [valor, texto] : casos)
        EXPECT_EQ(extenso(valor), QString::fromUtf8(texto)) << valor;
}

TEST(ValorExtenso, TheCentRoundedHalfAwayFromZeroAsTheFigurePrints)
{
    // Rounding comes before the words are chosen: 0.995 becomes 1.00 and takes the singular
    // "REAL", 1999999.9951 carries up to two million, and -0.0049 becomes zero and loses its
    // "MENOS". The text for 1234.5678 is longer than the width of 60, yet one line is neither cut
    // nor filled.
    const std::pair<const char*, const char*> casos[] = {
        {"0.005", "UM CENTAVO"},
        {"0.015", "DOIS CENTAVOS"},
        {"0.0049", "ZERO REAIS"},
        {"0.994", "NOVENTA E NOVE CENTAVOS"},
        {"0.995", "UM REAL"},
        {"1234.5678", "MIL DUZENTOS E TRINTA E QUATRO REAIS E CINQUENTA E SETE CENTAVOS"},
        {"1999999.9951", "DOIS MILHÕES DE REAIS"},
        {"-0.005", "MENOS UM CENTAVO"},
        {"-0.0049", "ZERO REAIS"},
    };
    for (const auto& [valor, texto] : casos)
        EXPECT_EQ(extenso(valor), QString::fromUtf8(texto)) << valor;
    // Whole units only: the amount is still rounded to the cent before the cents go.
    EXPECT_EQ(ug::ValorExtenso(1, *Currency::parse("2.995"), {}, {}, 0, 60, " ", 0), QString::fromUtf8("TRÊS REAIS"));
}

TEST(ValorExtenso, ABookNumberLessItsUnitAsTermsPrintIt)
{
    // The term drops the last five characters and trims what is left; book numbers
    // have at most five digits.
    const std::pair<int, const char*> casos[] = {{30, "TRINTA"}, {1, "UM"}, {2, "DOIS"}, {99999, "NOVENTA E NOVE MIL NOVECENTOS E NOVENTA E NOVE"}};
    // Five characters suit both forms: "TRINTA REAIS" loses "REAIS" and the trim takes the blank,
    // while "UM REAL" loses its blank along with "REAL".
    for (const auto& [livro, texto] : casos)
        EXPECT_EQ(ug::ValorExtenso(1, Currency(livro), {}, {}, 2, 60, " ", 5).chopped(5).trimmed(), QString::fromUtf8(texto))
            << livro;
}

TEST(ValorExtenso, TheUnitNamedByTheCallerAndCentsLeftOut)
{
    EXPECT_EQ(ug::ValorExtenso(1, *Currency::parse("2.75"), "DÓLAR", "DÓLARES", 2, 60, " ", 0),
              QString::fromUtf8("DOIS DÓLARES E SETENTA E CINCO CENTAVOS"));
    // With no decimal places the 75 cents are dropped and do not round 2 up to 3.
    EXPECT_EQ(ug::ValorExtenso(1, *Currency::parse("2.75"), {}, {}, 0, 60, " ", 0), "DOIS REAIS");
}

TEST(ValorExtenso, TwoLinesBreakAtAWordAndAreFilled)
{
    // The first line's 22 characters and 8 stars make 30; " CINQUENTA" would have brought it to
    // 32. The second has 5 blanks of indent, 18 characters and 7 stars.
    const QString texto = ug::ValorExtenso(2, *Currency::parse("1200.50"), {}, {}, 2, 30, "*", 5);
    const QStringList linhas = texto.split('\n');
    // Stops here on a wrong count, since both lines are indexed next.
    ASSERT_EQ(linhas.size(), 2) << texto.toStdString();
    EXPECT_EQ(linhas[0], "MIL E DUZENTOS REAIS E********");
    EXPECT_EQ(linhas[1], "     CINQUENTA CENTAVOS*******");
    // A text that fits leaves the second line empty but for its indent and fill.
    EXPECT_EQ(ug::ValorExtenso(2, Currency(30), {}, {}, 2, 20, " ", 0), "TRINTA REAIS        \n                    ");
}
