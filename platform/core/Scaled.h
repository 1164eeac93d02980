#pragma once
// Exact decimal numbers: a 64-bit integer count of units of 10^-scale.
// Database NUMERIC/DECIMAL columns read into this type keep their scale, so a
// NUMERIC(18,6) quantity is never rounded on the way in or out.

#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ctb {

enum class RoundMode {
    HalfAwayFromZero,  // 2.345 -> 2.35, -2.345 -> -2.35
    HalfEven,          // 2.345 -> 2.34, 2.355 -> 2.36
    TowardZero,        // truncation: 2.349 -> 2.34, -2.349 -> -2.34
};

class OverflowError : public std::overflow_error {
public:
    using std::overflow_error::overflow_error;
};

class Scaled {
public:
    static constexpr int MaxScale = 18;

    constexpr Scaled() = default;
    Scaled(std::int64_t units, int scale);

    static Scaled fromInt(std::int64_t v) { return Scaled(v, 0); }
    // From a binary float: the shortest decimal text that reads back as the same
    // double is taken as the value, then rounded to `scale` places. So 1.15 is
    // 1.15, not 1.149999...
    static Scaled fromDouble(double v, int scale, RoundMode mode = RoundMode::HalfAwayFromZero);
    // Plain machine text: optional sign, digits, optional '.' and digits. No grouping.
    static std::optional<Scaled> parse(std::string_view text);

    std::int64_t units() const { return m_units; }
    int scale() const { return m_scale; }
    bool isZero() const { return m_units == 0; }
    int sign() const { return (m_units > 0) - (m_units < 0); }

    // The same value with another number of places; raises OverflowError when it
    // does not fit.
    Scaled rescaled(int scale, RoundMode mode = RoundMode::HalfAwayFromZero) const;
    Scaled abs() const;
    Scaled operator-() const;

    double toDouble() const;
    // "-1234.5600": C-locale text with exactly `scale` decimals.
    std::string toString() const;

    friend Scaled operator+(const Scaled& a, const Scaled& b);
    friend Scaled operator-(const Scaled& a, const Scaled& b);
    // Exact product when a.scale + b.scale <= MaxScale, else rounded half away from zero.
    friend Scaled operator*(const Scaled& a, const Scaled& b);
    Scaled& operator+=(const Scaled& o) { return *this = *this + o; }
    Scaled& operator-=(const Scaled& o) { return *this = *this - o; }

    // a * b and a / b computed exactly in 128 bits and rounded once to `scale` places.
    static Scaled multiply(const Scaled& a, const Scaled& b, int scale, RoundMode mode);
    static Scaled divide(const Scaled& a, const Scaled& b, int scale, RoundMode mode);

    friend std::strong_ordering operator<=>(const Scaled& a, const Scaled& b);
    friend bool operator==(const Scaled& a, const Scaled& b) { return (a <=> b) == 0; }

private:
    std::int64_t m_units = 0;
    int m_scale = 0;
};

namespace detail {
// 10^n for n in [0, 38].
__int128 pow10i128(int n);
// num / den rounded by `mode`; den != 0.
__int128 divRound(__int128 num, __int128 den, RoundMode mode);
// Narrows to 64 bits or raises OverflowError naming `what`.
std::int64_t narrow64(__int128 v, const char* what);
}  // namespace detail

}  // namespace ctb
