#pragma once
// Money and rates: a 64-bit integer count of ten-thousandths, the same range and
// precision as the original platform's currency type. Sums are exact; products
// and quotients are computed in 128 bits and rounded once.

#include "Scaled.h"

namespace ctb {

class Currency {
public:
    static constexpr int Scale = 4;
    static constexpr std::int64_t One = 10000;

    constexpr Currency() = default;
    // Whole amounts: Currency(100) is 100.0000.
    explicit Currency(std::int64_t whole);

    static constexpr Currency fromRaw(std::int64_t raw)
    {
        Currency c;
        c.m_raw = raw;
        return c;
    }
    static Currency fromScaled(const Scaled& v, RoundMode mode = RoundMode::HalfAwayFromZero);
    // Binary floats are read as their shortest decimal text: 1.15 is 1.1500.
    static Currency fromDouble(double v, RoundMode mode = RoundMode::HalfAwayFromZero);
    // Machine text such as "-1234.56"; pt-BR text goes through ptbr::parseCurrency.
    static std::optional<Currency> parse(std::string_view text);

    std::int64_t raw() const { return m_raw; }
    Scaled toScaled() const { return Scaled(m_raw, Scale); }
    double toDouble() const { return toScaled().toDouble(); }
    std::string toString() const { return toScaled().toString(); }
    bool isZero() const { return m_raw == 0; }
    int sign() const { return (m_raw > 0) - (m_raw < 0); }

    // Two places toward zero: 12.345 -> 12.34, -0.019 -> -0.01.
    Currency trunc2() const;
    // Two places by the given rule.
    Currency round2(RoundMode mode) const;
    Currency rounded(int places, RoundMode mode) const;
    Currency abs() const;

    Currency operator-() const;
    friend Currency operator+(Currency a, Currency b);
    friend Currency operator-(Currency a, Currency b);
    // Rounded half away from zero to four places, once.
    friend Currency operator*(Currency a, Currency b);
    friend Currency operator*(Currency a, std::int64_t n);
    friend Currency operator/(Currency a, Currency b);
    friend Currency operator/(Currency a, std::int64_t n);
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }

    static Currency multiply(Currency a, const Scaled& b, RoundMode mode);
    static Currency divide(Currency a, Currency b, RoundMode mode);

    friend constexpr auto operator<=>(Currency a, Currency b) = default;

private:
    std::int64_t m_raw = 0;
};

}  // namespace ctb
