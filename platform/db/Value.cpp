/*
 * Reads one stored database value as whichever type the caller asks for, switching on the kind it
 * holds. Numeric readings other than a direct hit go through asScaled(), which parses text and
 * throws for kinds that are not numbers. Date and time readings do not throw for a kind they
 * cannot use but return an invalid object. Null reads as false, zero or empty.
 */
#include "Value.h"

#include <algorithm>
#include <cmath>

namespace ctb::db {

bool Value::asBool() const
{
    switch (kind()) {
    case Kind::Bool:
        return std::get<bool>(m_v);
    case Kind::Text: {
        const QString s = std::get<QString>(m_v).trimmed().toUpper();
        return s == u"S" || s == u"T" || s == u"TRUE" || s == u"1";
    }
    case Kind::Null:
        return false;
    default:
        return asInt() != 0;
    }
}

std::int64_t Value::asInt() const
{
    switch (kind()) {
    case Kind::Null:
        return 0;
    case Kind::Bool:
        return std::get<bool>(m_v) ? 1 : 0;
    case Kind::Int:
        return std::get<std::int64_t>(m_v);
    case Kind::Scaled:
        return std::get<ctb::Scaled>(m_v).rescaled(0, RoundMode::TowardZero).units();
    case Kind::Double: {
        const double d = std::trunc(std::get<double>(m_v));
        // Written as a negated range so that NaN, which fails every comparison, throws too. The
        // bound lies just inside the 64-bit range, as casting a double beyond it is undefined.
        if (!(d >= -9.2e18 && d <= 9.2e18))
            throw OverflowError("value out of integer range");
        return std::int64_t(d);
    }
    default:
        // Text is parsed as a number and cut toward zero: "12.9" gives 12 and "-12.9" gives -12.
        // Dates, times and bytes throw from asScaled().
        return asScaled().rescaled(0, RoundMode::TowardZero).units();
    }
}

ctb::Scaled Value::asScaled() const
{
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Bool:
    case Kind::Int:
        return Scaled::fromInt(asInt());
    case Kind::Scaled:
        return std::get<ctb::Scaled>(m_v);
    case Kind::Double: {
        // Eight places, fewer when the whole part leaves no room for them in
        // the 18 digits an exact number holds.
        const double d = std::get<double>(m_v);
        // Counts the digits before the decimal point: 1234.5 has 4, leaving room for all 8 places,
        // while 1e12 has 13 and keeps 5. Values below 1 count as one digit, which also keeps zero
        // away from the logarithm.
        const double whole = std::fabs(d) < 1 ? 1 : std::floor(std::log10(std::fabs(d))) + 1;
        // Infinity and NaN give a count that is not finite, and converting that to int would be
        // undefined, so they skip the calculation.
        return Scaled::fromDouble(d, std::isfinite(whole) ? std::clamp(18 - int(whole), 0, 8) : 8);
    }
    case Kind::Text: {
        auto v = Scaled::parse(std::get<QString>(m_v).trimmed().toStdString());
        if (!v)
            throw std::invalid_argument("not a number: " + std::get<QString>(m_v).toStdString());
        return *v;
    }
    default:
        throw std::invalid_argument("value is not a number");
    }
}

ctb::Currency Value::asCurrency() const { return Currency::fromScaled(asScaled()); }

double Value::asDouble() const
{
    // Returned directly, since the detour through asScaled() would cut it to at most eight places.
    if (kind() == Kind::Double)
        return std::get<double>(m_v);
    return isNull() ? 0.0 : asScaled().toDouble();
}

QString Value::asString() const
{
    switch (kind()) {
    case Kind::Null:
        return {};
    case Kind::Bool:
        return std::get<bool>(m_v) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Int:
        return QString::number(std::get<std::int64_t>(m_v));
    case Kind::Scaled:
        return QString::fromStdString(std::get<ctb::Scaled>(m_v).toString());
    case Kind::Double:
        // 17 significant digits are enough to read back the same double, at the price of texts
        // such as 0.10000000000000001 for 0.1.
        return QString::number(std::get<double>(m_v), 'g', 17);
    case Kind::Text:
        return std::get<QString>(m_v);
    case Kind::Date:
        return std::get<QDate>(m_v).toString(Qt::ISODate);
    case Kind::Time:
        return std::get<QTime>(m_v).toString(Qt::ISODateWithMs);
    case Kind::DateTime:
        return std::get<QDateTime>(m_v).toString(Qt::ISODateWithMs);
    case Kind::Bytes:
        return QString::fromUtf8(std::get<QByteArray>(m_v));
    }
    return {};
}

QDate Value::asDate() const
{
    switch (kind()) {
    case Kind::Date:
        return std::get<QDate>(m_v);
    case Kind::DateTime:
        return std::get<QDateTime>(m_v).date();
    case Kind::Text:
        // Only the first ten characters count, so "2024-03-05 10:20:00" yields its date.
        return QDate::fromString(std::get<QString>(m_v).left(10), Qt::ISODate);
    default:
        return {};
    }
}

QTime Value::asTime() const
{
    switch (kind()) {
    case Kind::Time:
        return std::get<QTime>(m_v);
    case Kind::DateTime:
        return std::get<QDateTime>(m_v).time();
    default:
        return {};
    }
}

QDateTime Value::asDateTime() const
{
    switch (kind()) {
    case Kind::DateTime:
        return std::get<QDateTime>(m_v);
    case Kind::Date:
        // A bare date becomes midnight at the start of that day.
        return QDateTime(std::get<QDate>(m_v), QTime(0, 0));
    case Kind::Text:
        return QDateTime::fromString(std::get<QString>(m_v), Qt::ISODateWithMs);
    default:
        return {};
    }
}

// Kinds other than bytes give the UTF-8 form of their asString() text, so null gives an empty
// array.
QByteArray Value::asBytes() const
{
    if (kind() == Kind::Bytes)
        return std::get<QByteArray>(m_v);
    return asString().toUtf8();
}

// Two texts are equal when they differ only in trailing spaces, as a padded CHAR column does: "AB
// " matches "AB", but " AB" does not. Any other pair is left to the plain comparison.
bool sameStored(const Value& a, const Value& b)
{
    if (a.kind() == Value::Kind::Text && b.kind() == Value::Kind::Text) {
        auto trimmed = [](QString s) {
            while (s.endsWith(u' '))
                s.chop(1);
            return s;
        };
        return trimmed(a.asString()) == trimmed(b.asString());
    }
    return a == b;
}

}  // namespace ctb::db
