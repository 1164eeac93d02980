#include "Scaled.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

using ctb::OverflowError;
using ctb::RoundMode;
using ctb::Scaled;

namespace {
Scaled S(const char* text) { return *Scaled::parse(text); }
}  // namespace

TEST(Scaled, ParseAndPrintKeepTheScale)
{
    struct Case {
        const char* in;
        std::int64_t units;
        int scale;
        const char* out;
    } cases[] = {
        {"0", 0, 0, "0"},
        {"-0.5", -5, 1, "-0.5"},
        {"12.345678", 12345678, 6, "12.345678"},
        {"1234.560000", 1234560000, 6, "1234.560000"},
        {"+7", 7, 0, "7"},
        {"0.000000000000000001", 1, 18, "0.000000000000000001"},
        {"9223372036854775807", INT64_MAX, 0, "9223372036854775807"},
    };
    for (const auto& c : cases) {
        auto v = Scaled::parse(c.in);
        ASSERT_TRUE(v) << c.in;
        EXPECT_EQ(v->units(), c.units) << c.in;
        EXPECT_EQ(v->scale(), c.scale) << c.in;
        EXPECT_EQ(v->toString(), c.out) << c.in;
    }
    for (const char* bad : {"", "-", ".", "1.2.3", "12a", "1,5", "9223372036854775808", "0.0000000000000000001"})
        EXPECT_FALSE(Scaled::parse(bad)) << bad;
}

TEST(Scaled, RescaleRoundsOnceByTheChosenRule)
{
    struct Case {
        const char* in;
        int scale;
        RoundMode mode;
        const char* out;
    } cases[] = {
        {"12.345", 2, RoundMode::TowardZero, "12.34"},
        {"-12.345", 2, RoundMode::TowardZero, "-12.34"},
        {"12.345", 2, RoundMode::HalfAwayFromZero, "12.35"},
        {"-12.345", 2, RoundMode::HalfAwayFromZero, "-12.35"},
        {"12.345", 2, RoundMode::HalfEven, "12.34"},
        {"12.355", 2, RoundMode::HalfEven, "12.36"},
        {"-12.355", 2, RoundMode::HalfEven, "-12.36"},
        {"12.3451", 2, RoundMode::HalfEven, "12.35"},
        {"0.004", 2, RoundMode::HalfAwayFromZero, "0.00"},
        {"1.5", 4, RoundMode::TowardZero, "1.5000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(S(c.in).rescaled(c.scale, c.mode).toString(), c.out) << c.in << " -> " << c.scale;
}

TEST(Scaled, DoublesAreReadAsTheirShortestDecimal)
{
    // The binary nearest 1.15 is 1.149999...; a naive truncation gives 1.14.
    EXPECT_EQ(Scaled::fromDouble(1.15, 2, RoundMode::TowardZero).toString(), "1.15");
    EXPECT_EQ(Scaled::fromDouble(0.29 * 100, 0, RoundMode::TowardZero).toString(), "28");  // the float itself is 28.999...
    EXPECT_EQ(Scaled::fromDouble(12.345, 6).toString(), "12.345000");
    EXPECT_EQ(Scaled::fromDouble(-2.5, 0, RoundMode::HalfEven).toString(), "-2");
    EXPECT_EQ(Scaled::fromDouble(1e-300, 4).toString(), "0.0000");
    EXPECT_EQ(Scaled::fromDouble(0.00005000000000000001, 4, RoundMode::HalfEven).toString(), "0.0001");
    EXPECT_THROW(Scaled::fromDouble(1e19, 0), OverflowError);
    EXPECT_DOUBLE_EQ(S("12.345678").toDouble(), 12.345678);
}

// Qt sets the process locale from the environment: on a Brazilian desktop the C
// library's decimal mark is a comma, and doubles must still go through ".".
TEST(Scaled, DoublesIgnoreTheProcessLocale)
{
    const std::string dir = ::testing::TempDir() + "ctb_locales";
    std::system(("mkdir -p " + dir + " && localedef -i pt_BR -f UTF-8 " + dir + "/pt_BR.UTF-8 >/dev/null 2>&1").c_str());
    setenv("LOCPATH", dir.c_str(), 1);
    const bool comma = std::setlocale(LC_NUMERIC, "pt_BR.UTF-8") && std::strtod("12.5", nullptr) == 12.0;
    if (comma) {
        EXPECT_DOUBLE_EQ(S("1234.56").toDouble(), 1234.56);
        EXPECT_EQ(Scaled::fromDouble(1234.56, 2).toString(), "1234.56");
    }
    std::setlocale(LC_NUMERIC, "C");
    unsetenv("LOCPATH");
    std::filesystem::remove_all(dir);
    if (!comma)
        GTEST_SKIP() << "NOTICE: no pt_BR locale could be built here";
}

TEST(Scaled, ArithmeticIsExactAndOverflowRaises)
{
    EXPECT_EQ((S("0.1") + S("0.2")).toString(), "0.3");
    EXPECT_EQ((S("1.005") - S("0.005")).toString(), "1.000");
    EXPECT_EQ((S("1.5") * S("2.25")).toString(), "3.375");
    EXPECT_TRUE(S("1.50") == S("1.5"));
    EXPECT_TRUE(S("-0.001") < S("0"));
    // Quantity NUMERIC(18,6) x unit price of scale 8 kept exactly at scale 14.
    EXPECT_EQ(Scaled::multiply(S("3.123456"), S("0.12345678"), 14, RoundMode::TowardZero).toString(),
              "0.38561182023168");
    EXPECT_EQ(Scaled::divide(S("10"), S("3"), 4, RoundMode::HalfAwayFromZero).toString(), "3.3333");
    EXPECT_EQ(Scaled::divide(S("-20"), S("3"), 4, RoundMode::HalfAwayFromZero).toString(), "-6.6667");
    EXPECT_EQ(Scaled::divide(S("1"), S("8"), 2, RoundMode::HalfEven).toString(), "0.12");

    const Scaled big(INT64_MAX, 0);
    EXPECT_THROW(big + Scaled(1, 0), OverflowError);
    EXPECT_THROW(-big - Scaled(2, 0), OverflowError);
    EXPECT_THROW(big * Scaled(2, 0), OverflowError);
    EXPECT_THROW(big.rescaled(1), OverflowError);
    EXPECT_THROW(Scaled::divide(big, Scaled(1, 18), 18, RoundMode::TowardZero), OverflowError);
    EXPECT_THROW(Scaled::divide(big, Scaled(0, 2), 2, RoundMode::TowardZero), std::domain_error);
}
