// The SINTEGRA file's field forms: exact widths, exact amounts, one byte per character.
#include "SintegraCampos.h"

#include <gtest/gtest.h>
#include <vector>

using namespace ctb;
using namespace ctb::fiscal_books;

namespace {
// The parse result is dereferenced unchecked, so v must be text that Currency::parse accepts.
Currency reais(const char* v) { return *Currency::parse(v); }
}  // namespace

TEST(SintegraCampos, AmountsAreHundredthsOrThousandthsWithZerosInFront)
{
    struct Caso {
        QString obtido, esperado;
    };
    // Scaling and rounding come before padding: 1.2345 is 1234.5 thousandths, which rounds to 1235
    // and fills six places as 001235. The width is only a minimum, so 100 in four places comes
    // back as five digits.
    const std::vector<Caso> casos = {
        {ZerosFrenteValorSintegra(reais("1234.56"), 13), "0000000123456"},
        {ZerosFrenteValorSintegra(Currency(17), 4), "1700"},
        {ZerosFrenteValorSintegra(reais("4.5"), 4), "0450"},
        {ZerosFrenteValorSintegra(reais("0.005"), 4), "0001"},   // half up
        {ZerosFrenteValorSintegra(reais("0.0049"), 4), "0000"},
        {ZerosFrenteValorSintegra(Currency(0), 13), "0000000000000"},
        {ZerosFrenteValorSintegra3Casas(reais("10.5"), 13), "0000000010500"},
        {ZerosFrenteValorSintegra3Casas(reais("1.2345"), 6), "001235"},
        // Not cut: the caller refuses what does not fit.
        {ZerosFrenteValorSintegra(Currency(100), 4), "10000"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.obtido, c.esperado) << c.esperado.toStdString();
}

TEST(SintegraCampos, AnAmountFitsItsFieldOrIsRefused)
{
    struct Caso {
        Currency valor;
        int largura;
        std::optional<QString> esperado;
    };
    // Thirteen digits of hundredths end at 99999999999.99; 100000000000 needs fourteen and gives
    // nullopt. The sign is judged after rounding, so -0.001 passes as zeros while -1 is refused.
    const std::vector<Caso> casos = {
        {reais("99999999999.99"), 13, QString("9999999999999")},
        {Currency(100000000000LL), 13, std::nullopt},
        {Currency(-1), 13, std::nullopt},
        {reais("-0.001"), 13, QString("0000000000000")},  // rounds to nothing: no sign to write
        {Currency(100), 4, std::nullopt},
    };
    // The message prints the input amount because the expected value may be nullopt and have no
    // text.
    for (const auto& c : casos)
        EXPECT_EQ(CampoValor(c.valor, c.largura), c.esperado) << c.valor.toString();
}

TEST(SintegraCampos, FieldFormsKeepTheirWidth)
{
    struct Caso {
        QString obtido, esperado;
    };
    // Punctuation is dropped before padding, so 12-3 becomes 123 and then 000123. Input that
    // cannot fill a field still keeps its width: a one-digit CFOP gives four blanks, an empty IE
    // gives ISENTO padded to 14, and a null date gives eight zeros.
    const std::vector<Caso> casos = {
        {CampoCfop("05102"), "5102"},
        {CampoCfop("5"), "    "},
        {CampoSerie("E1"), "1  "},
        {CampoSerie("E"), "1  "},
        {CampoSerie("1"), "1  "},
        {CampoSerie("U"), "U  "},
        {CampoNumero("123"), "000123"},
        {CampoNumero("12-3"), "000123"},
        {CampoIeOuIsento(""), "ISENTO        "},
        {CampoIeOuIsento("254.137.687"), "254137687     "},
        {CampoTexto("abcdef", 3), "abc"},
        {CampoZerosEsquerda(SomenteDigitos("12"), 5), "00012"},
        {CampoZerosDireita(SomenteDigitos("88010-001"), 8), "88010001"},
        {CampoZerosEsquerda(SomenteDigitos("(48) 3222-4150"), 10), "4832224150"},
        {CampoZerosEsquerda(SomenteDigitos("(48) 3222-4150"), 12), "004832224150"},
        {CampoData(QDate(2024, 3, 5)), "20240305"},
        {CampoData(QDate()), "00000000"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.obtido, c.esperado) << c.esperado.toStdString();
}

TEST(SintegraCampos, EveryCharacterIsOneByteOfTheCodePage)
{
    struct Caso {
        QString texto, esperado;
    };
    // CR and LF each become their own space, hence the two blanks after "linha". In the last row,
    // composition turns e plus U+0301 into é and U+037E into a plain semicolon, its canonical
    // equivalent; the full-width comma and semicolon have no such equivalent and become question
    // marks.
    const std::vector<Caso> casos = {
        {QString::fromUtf8("Praça São João"), QString::fromUtf8("Praça São João")},
        {QString::fromUtf8("€ 10 – “ok”"), QString::fromUtf8("€ 10 – “ok”")},
        {QString::fromUtf8("ﬁm"), "?m"},           // a ligature the code page spells with two letters
        {QString::fromUtf8("a😀b"), "a?b"},         // one character outside the basic plane
        {QString::fromUtf8("Ω"), "?"},
        {"linha\r\nnova\tx", "linha  nova x"},
        {QStringLiteral("Jose\u0301 \uFF0C\uFF1B\u037E"), QStringLiteral("José ??;")},  // composed first; no transliteration
    };
    for (const auto& c : casos)
        EXPECT_EQ(TextoArquivo(c.texto), c.esperado) << c.esperado.toStdString();
    // The width counts converted characters: the emoji is two UTF-16 units but one question mark,
    // so b still fits. Cutting the raw text at three units would lose it.
    EXPECT_EQ(CampoTexto(QString::fromUtf8("a😀bc"), 3), "a?b");
    // The raw text has seven units and composes to six characters, so the final S survives only if
    // composition comes before the cut.
    EXPECT_EQ(CampoTexto(QStringLiteral("Jose\u0301 S"), 6), QStringLiteral("José S"));
}
