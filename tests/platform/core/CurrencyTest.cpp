#include "Currency.h"

#include <gtest/gtest.h>

using ctb::Currency;
using ctb::OverflowError;
using ctb::RoundMode;
using ctb::Scaled;

namespace {
Currency C(const char* text) { return *Currency::parse(text); }
}  // namespace

TEST(Currency, TruncatesToTwoPlacesTowardZero)
{
    struct Case {
        Currency in;
        const char* out;
    } cases[] = {
        {Currency::fromDouble(1.15), "1.1500"},
        {Currency::fromDouble(12.345), "12.3400"},
        {Currency::fromDouble(10.239), "10.2300"},
        {Currency::fromDouble(-0.019), "-0.0100"},
        {Currency::fromDouble(0.004), "0.0000"},
        {Currency::fromDouble(0.29) * Currency(100), "29.0000"},
        {Currency::fromDouble(4.35) * Currency(100), "435.0000"},
        {Currency::fromDouble(1.1) * 3, "3.3000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.in.trunc2().toString(), c.out);
}

TEST(Currency, RoundsToTwoPlacesInBothModes)
{
    struct Case {
        const char* in;
        const char* away;
        const char* even;
    } cases[] = {
        {"2.345", "2.3500", "2.3400"},
        {"2.355", "2.3600", "2.3600"},
        {"-2.345", "-2.3500", "-2.3400"},
        {"2.3450", "2.3500", "2.3400"},
        {"2.3451", "2.3500", "2.3500"},
        {"0.005", "0.0100", "0.0000"},
        {"0.015", "0.0200", "0.0200"},
        {"1.9999", "2.0000", "2.0000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(C(c.in).round2(RoundMode::HalfAwayFromZero).toString(), c.away) << c.in;
        EXPECT_EQ(C(c.in).round2(RoundMode::HalfEven).toString(), c.even) << c.in;
    }
}

TEST(Currency, ProductsAndQuotientsRoundOnce)
{
    // 18% of 1234.56 = 222.2208 exactly; of 0.05 = 0.009 -> 0.0090.
    EXPECT_EQ((C("1234.56") * C("0.18")).toString(), "222.2208");
    EXPECT_EQ((C("0.05") * C("0.18")).toString(), "0.0090");
    // 0.0001 x 0.5 = 0.00005: rounded half away once, not truncated twice.
    EXPECT_EQ((C("0.0001") * C("0.5")).toString(), "0.0001");
    EXPECT_EQ(Currency::multiply(C("0.0001"), *Scaled::parse("0.5"), RoundMode::HalfEven).toString(), "0.0000");
    EXPECT_EQ((C("100") / C("3")).toString(), "33.3333");
    EXPECT_EQ((C("200") / 3).toString(), "66.6667");
    EXPECT_EQ((C("10") - C("10.0001")).toString(), "-0.0001");
    EXPECT_TRUE(C("1.5") > C("1.4999"));
    EXPECT_EQ(Currency::fromScaled(*Scaled::parse("12.345678")).toString(), "12.3457");
}

TEST(Currency, OverflowRaisesInsteadOfWrapping)
{
    const Currency max = Currency::fromRaw(INT64_MAX);
    EXPECT_THROW(max + Currency::fromRaw(1), OverflowError);
    EXPECT_THROW(max * Currency(2), OverflowError);
    EXPECT_THROW(max * 2, OverflowError);
    EXPECT_THROW(Currency(922337203685478), OverflowError);
    EXPECT_THROW(-Currency::fromRaw(INT64_MIN), OverflowError);
    EXPECT_THROW(Currency::fromDouble(1e16), OverflowError);
    EXPECT_FALSE(Currency::parse("922337203685478"));
    EXPECT_THROW(C("1") / Currency(), std::domain_error);
}
