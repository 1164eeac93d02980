/*
 * Does exact decimal arithmetic on a 64-bit count of units plus a number of decimal places. Each
 * operation widens its operands to 128 bits, brings them to the places it needs with a power of
 * ten, rounds at most once in divRound and comes back through narrow64, which throws where the
 * result would wrap. Values enter from a double or plain text and leave the same way, the double
 * being read back from the decimal text. Bad scales and zero divisors raise exceptions, while
 * unreadable text gives an empty optional.
 */
#include "Scaled.h"

#include <charconv>
#include <cmath>

namespace ctb {

namespace detail {

__int128 pow10i128(int n)
{
    // 10^38 is the largest power of ten that a signed 128-bit integer holds, so a larger exponent
    // would overflow r.
    if (n < 0 || n > 38)
        throw std::out_of_range("pow10 exponent out of range");
    __int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

__int128 divRound(__int128 num, __int128 den, RoundMode mode)
{
    if (den == 0)
        throw std::domain_error("division by zero");
    // With den positive, the sign of the exact quotient is the sign of num, which the last step
    // relies on.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    __int128 q = num / den;  // truncates toward zero
    __int128 r = num % den;  // same sign as num
    if (r == 0 || mode == RoundMode::TowardZero)
        return q;
    // Comparing twice the remainder with den finds the half without fractions. 2345 / 10 gives q =
    // 234 and r = 5, and 10 equals den, so it is a tie: HalfAwayFromZero goes to 235, HalfEven
    // stays on the even 234.
    __int128 twice = (r < 0 ? -r : r) * 2;
    bool up;
    if (twice > den)
        up = true;
    else if (twice < den)
        up = false;
    else
        up = mode == RoundMode::HalfAwayFromZero || (q % 2 != 0);
    // The sign comes from num, not q, because q is 0 for something like -7 / 10, which must become
    // -1.
    if (up)
        q += (num < 0) ? -1 : 1;
    return q;
}

std::int64_t narrow64(__int128 v, const char* what)
{
    if (v > INT64_MAX || v < INT64_MIN)
        throw OverflowError(std::string("numeric overflow in ") + what);
    return static_cast<std::int64_t>(v);
}

}  // namespace detail

using detail::divRound;
using detail::narrow64;
using detail::pow10i128;

Scaled::Scaled(std::int64_t units, int scale) : m_units(units), m_scale(scale)
{
    if (scale < 0 || scale > MaxScale)
        throw std::out_of_range("scale must be between 0 and 18");
}

Scaled Scaled::fromDouble(double v, int scale, RoundMode mode)
{
    if (!std::isfinite(v))
        throw OverflowError("not a finite number");
    char buf[512];  // the fixed form of the smallest subnormal takes about 330
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    if (res.ec != std::errc())
        throw OverflowError("number too large");
    std::string_view text(buf, res.ptr - buf);
    bool neg = !text.empty() && text[0] == '-';
    if (neg)
        text.remove_prefix(1);
    auto dot = text.find('.');
    std::string_view whole = text.substr(0, dot);
    std::string_view frac = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
    if (whole.size() > 19)
        throw OverflowError("number too large");
    // Keep one place past `scale` and a sticky digit for whatever lies beyond, which
    // is all rounding needs and keeps the digits within 128 bits.
    std::string digits(whole);
    // For 0.125001 at scale 2 this keeps "125", and the non-zero rest adds a '1': 1251 / 100
    // rounds to 13 in either half mode. Without the extra digit HalfEven would see a tie and give
    // 12.
    size_t keep = std::min(frac.size(), size_t(scale) + 1);
    digits.append(frac.substr(0, keep));
    int places = int(keep);
    if (frac.size() > keep) {
        bool rest = frac.substr(keep).find_first_not_of('0') != std::string_view::npos;
        digits += rest ? '1' : '0';
        ++places;
    }
    __int128 n = 0;
    for (char c : digits)
        n = n * 10 + (c - '0');
    if (neg)
        n = -n;
    __int128 value;
    // A short fraction is padded instead of rounded: 1.5 at scale 4 has n = 15 and one place, so
    // it becomes 15 * 10^3 = 15000 units.
    if (places >= scale)
        value = divRound(n, pow10i128(places - scale), mode);
    else
        value = n * pow10i128(scale - places);
    return Scaled(narrow64(value, "conversion from double"), scale);
}

std::optional<Scaled> Scaled::parse(std::string_view text)
{
    size_t i = 0;
    bool neg = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        neg = text[i++] == '-';
    __int128 n = 0;
    int scale = 0;
    bool seenDot = false, seenDigit = false;
    for (; i < text.size(); ++i) {
        char c = text[i];
        // A second dot fails the digit test below and rejects the text. "5." and ".5" both pass,
        // but "." alone has no digit and does not.
        if (c == '.' && !seenDot) {
            seenDot = true;
            continue;
        }
        if (c < '0' || c > '9')
            return std::nullopt;
        seenDigit = true;
        n = n * 10 + (c - '0');
        // Trailing zeros count towards the scale, so "1.50" gives 150 units at scale 2.
        if (seenDot)
            ++scale;
        // Checked after each digit, so n stays far inside 128 bits however long the text is.
        if (scale > MaxScale || n > INT64_MAX)
            return std::nullopt;
    }
    if (!seenDigit)
        return std::nullopt;
    return Scaled(static_cast<std::int64_t>(neg ? -n : n), scale);
}

Scaled Scaled::rescaled(int scale, RoundMode mode) const
{
    if (scale < 0 || scale > MaxScale)
        throw std::out_of_range("scale must be between 0 and 18");
    if (scale == m_scale)
        return *this;
    // Adding places is exact and can only fail by leaving 64 bits; dropping places is where mode
    // matters.
    if (scale > m_scale)
        return Scaled(narrow64(__int128(m_units) * pow10i128(scale - m_scale), "rescale"), scale);
    return Scaled(narrow64(divRound(m_units, pow10i128(m_scale - scale), mode), "rescale"), scale);
}

Scaled Scaled::abs() const { return m_units < 0 ? -*this : *this; }

Scaled Scaled::operator-() const
{
    // Widened before negating, since the lowest 64-bit value has no positive counterpart; narrow64
    // then throws for it, and so does abs().
    return Scaled(narrow64(-__int128(m_units), "negation"), m_scale);
}

double Scaled::toDouble() const
{
    // Through the decimal text so the double is the one nearest the exact value;
    // from_chars reads "." whatever the process locale (std::stod would not).
    const std::string text = toString();
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

std::string Scaled::toString() const
{
    __int128 v = m_units;
    bool neg = v < 0;
    if (neg)
        v = -v;
    std::string digits;
    // The loop runs at least once so that zero yields a digit.
    do {
        digits.insert(digits.begin(), char('0' + int(v % 10)));
        v /= 10;
    } while (v > 0);
    // Pads so that one digit is left before the dot: 5 units at scale 2 become "005", then "0.05".
    if (int(digits.size()) <= m_scale)
        digits.insert(0, m_scale - digits.size() + 1, '0');
    if (m_scale > 0)
        digits.insert(digits.size() - m_scale, 1, '.');
    return neg ? "-" + digits : digits;
}

namespace {
struct Aligned {
    __int128 a, b;
    int scale;
};
// Brings both values to the larger of the two scales, which loses nothing. 64-bit units times at
// most 10^18 stay below 10^37, so the sum or difference of two aligned values also fits 128 bits.
Aligned align(const Scaled& a, const Scaled& b)
{
    int s = std::max(a.scale(), b.scale());
    return {__int128(a.units()) * pow10i128(s - a.scale()), __int128(b.units()) * pow10i128(s - b.scale()), s};
}
}  // namespace

Scaled operator+(const Scaled& a, const Scaled& b)
{
    auto x = align(a, b);
    return Scaled(narrow64(x.a + x.b, "addition"), x.scale);
}

Scaled operator-(const Scaled& a, const Scaled& b)
{
    auto x = align(a, b);
    return Scaled(narrow64(x.a - x.b, "subtraction"), x.scale);
}

Scaled operator*(const Scaled& a, const Scaled& b)
{
    int s = std::min(a.scale() + b.scale(), Scaled::MaxScale);
    return Scaled::multiply(a, b, s, RoundMode::HalfAwayFromZero);
}

Scaled Scaled::multiply(const Scaled& a, const Scaled& b, int scale, RoundMode mode)
{
    if (scale < 0 || scale > MaxScale)
        throw std::out_of_range("scale must be between 0 and 18");
    // a.units * b.units carries a.scale + b.scale places; at most 36, fits 10^38.
    __int128 p = __int128(a.m_units) * __int128(b.m_units);
    int places = a.m_scale + b.m_scale;
    __int128 r;
    if (places >= scale)
        r = divRound(p, pow10i128(places - scale), mode);
    else {
        __int128 f = pow10i128(scale - places);
        // Tests the size before multiplying, because p * f could wrap 128 bits. A product beyond
        // this limit would be far outside 64 bits anyway.
        __int128 limit = (__int128(1) << 126) / f;
        if (p > limit || p < -limit)
            throw OverflowError("numeric overflow in multiplication");
        r = p * f;
    }
    return Scaled(narrow64(r, "multiplication"), scale);
}

Scaled Scaled::divide(const Scaled& a, const Scaled& b, int scale, RoundMode mode)
{
    if (b.m_units == 0)
        throw std::domain_error("division by zero");
    if (scale < 0 || scale > MaxScale)
        throw std::out_of_range("scale must be between 0 and 18");
    // a/b at `scale` places = a.units * 10^(scale + b.scale - a.scale) / b.units
    int shift = scale + b.m_scale - a.m_scale;
    __int128 num = a.m_units, den = b.m_units;
    if (shift >= 0) {
        // When a.units * 10^shift leaves 128 bits the quotient cannot fit 64 bits
        // either, since |b.units| < 2^63.
        __int128 f = pow10i128(shift);
        __int128 limit = (__int128(1) << 126) / f;
        if (num > limit || num < -limit)
            throw OverflowError("numeric overflow in division");
        num *= f;
    } else
        den *= pow10i128(-shift);
    return Scaled(narrow64(divRound(num, den, mode), "division"), scale);
}

std::strong_ordering operator<=>(const Scaled& a, const Scaled& b)
{
    // Compares values, not representations: 1.5 and 1.50 are equal, also for operator==, which is
    // built on this.
    auto x = align(a, b);
    return x.a <=> x.b;
}

}  // namespace ctb
