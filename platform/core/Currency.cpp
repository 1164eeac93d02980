#include "Currency.h"

namespace ctb {

using detail::divRound;
using detail::narrow64;

Currency::Currency(std::int64_t whole) : m_raw(narrow64(__int128(whole) * One, "currency")) {}

Currency Currency::fromScaled(const Scaled& v, RoundMode mode)
{
    return fromRaw(v.rescaled(Scale, mode).units());
}

Currency Currency::fromDouble(double v, RoundMode mode)
{
    return fromRaw(Scaled::fromDouble(v, Scale, mode).units());
}

std::optional<Currency> Currency::parse(std::string_view text)
{
    auto s = Scaled::parse(text);
    if (!s)
        return std::nullopt;
    try {
        return fromScaled(*s);
    } catch (const OverflowError&) {
        return std::nullopt;
    }
}

Currency Currency::rounded(int places, RoundMode mode) const
{
    if (places >= Scale)
        return *this;
    __int128 step = detail::pow10i128(Scale - places);
    return fromRaw(narrow64(divRound(m_raw, step, mode) * step, "rounding"));
}

Currency Currency::trunc2() const { return rounded(2, RoundMode::TowardZero); }
Currency Currency::round2(RoundMode mode) const { return rounded(2, mode); }
Currency Currency::abs() const { return m_raw < 0 ? -*this : *this; }
Currency Currency::operator-() const { return fromRaw(narrow64(-__int128(m_raw), "negation")); }

Currency operator+(Currency a, Currency b)
{
    return Currency::fromRaw(narrow64(__int128(a.m_raw) + b.m_raw, "addition"));
}

Currency operator-(Currency a, Currency b)
{
    return Currency::fromRaw(narrow64(__int128(a.m_raw) - b.m_raw, "subtraction"));
}

Currency operator*(Currency a, Currency b)
{
    return Currency::multiply(a, b.toScaled(), RoundMode::HalfAwayFromZero);
}

Currency operator*(Currency a, std::int64_t n)
{
    return Currency::fromRaw(narrow64(__int128(a.m_raw) * n, "multiplication"));
}

Currency operator/(Currency a, Currency b) { return Currency::divide(a, b, RoundMode::HalfAwayFromZero); }

Currency operator/(Currency a, std::int64_t n)
{
    return Currency::fromRaw(narrow64(divRound(a.m_raw, n, RoundMode::HalfAwayFromZero), "division"));
}

Currency Currency::multiply(Currency a, const Scaled& b, RoundMode mode)
{
    return fromRaw(Scaled::multiply(a.toScaled(), b, Scale, mode).units());
}

Currency Currency::divide(Currency a, Currency b, RoundMode mode)
{
    return fromRaw(Scaled::divide(a.toScaled(), b.toScaled(), Scale, mode).units());
}

}  // namespace ctb
