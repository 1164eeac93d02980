#include "PtBr.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace ctb::ptbr {

namespace {

bool allDigits(QStringView s)
{
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// "1.234.567": a first group of one to three digits not led by a zero, then
// groups of exactly three.
bool isThousandsGrouping(QStringView s)
{
    const auto groups = s.split(u'.');
    if (groups.size() < 2)
        return false;
    const auto first = groups.front();
    if (first.isEmpty() || first.size() > 3 || first.front() == u'0' || !allDigits(first))
        return false;
    for (qsizetype i = 1; i < groups.size(); ++i)
        if (groups[i].size() != 3 || !allDigits(groups[i]))
            return false;
    return true;
}

}  // namespace

std::optional<Scaled> parseNumber(const QString& text)
{
    QString s = text.trimmed();
    bool neg = false;
    if (!s.isEmpty() && (s.front() == u'-' || s.front() == u'+')) {
        neg = s.front() == u'-';
        s.remove(0, 1);
    }
    if (s.isEmpty() || s.count(u',') > 1)
        return std::nullopt;

    QString whole, frac;
    const qsizetype comma = s.indexOf(u',');
    if (comma >= 0) {
        whole = s.left(comma);
        frac = s.mid(comma + 1);
        if (whole.contains(u'.')) {
            if (!isThousandsGrouping(whole))
                return std::nullopt;
            whole.remove(u'.');
        }
    } else {
        const qsizetype dots = s.count(u'.');
        if (dots == 0)
            whole = s;
        else if (isThousandsGrouping(s))
            whole = QString(s).remove(u'.');
        else if (dots == 1) {
            const qsizetype dot = s.indexOf(u'.');
            whole = s.left(dot);
            frac = s.mid(dot + 1);
        } else
            return std::nullopt;
    }
    if ((whole.isEmpty() && frac.isEmpty()) || !allDigits(whole) || !allDigits(frac))
        return std::nullopt;
    QString machine = (neg ? QStringLiteral("-") : QString()) + (whole.isEmpty() ? QStringLiteral("0") : whole);
    if (!frac.isEmpty())
        machine += u'.' + frac;
    return Scaled::parse(machine.toStdString());
}

std::optional<Currency> parseCurrency(const QString& text)
{
    auto v = parseNumber(text);
    if (!v)
        return std::nullopt;
    try {
        return Currency::fromScaled(*v);
    } catch (const OverflowError&) {
        return std::nullopt;
    }
}

namespace {

struct NumberSection {
    QString prefix, suffix;
    int intZeros = 0;
    int minDec = 0, maxDec = 0;
    bool grouping = false;
    bool empty = true;
    bool placeholders = false;  // any '0' or '#'
};

QStringList splitSections(const QString& pattern)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"')
            quote = c;
        else if (c == u';') {
            out << cur;
            cur.clear();
            continue;
        }
        cur += c;
    }
    out << cur;
    return out;
}

NumberSection parseSection(const QString& text)
{
    NumberSection s;
    s.empty = text.isEmpty();
    bool seenPlaceholder = false, seenPoint = false;
    QString pending;  // literal text after the last placeholder so far
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        QString literal;
        if (c == u'\'' || c == u'"') {
            const qsizetype end = text.indexOf(c, i + 1);
            literal = text.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? text.size() : end;
        } else if (c == u'0' || c == u'#') {
            seenPlaceholder = true;
            pending.clear();
            if (!seenPoint) {
                if (c == u'0')
                    ++s.intZeros;
            } else {
                ++s.maxDec;
                if (c == u'0')
                    s.minDec = s.maxDec;
            }
            continue;
        } else if (c == u'.') {
            seenPoint = true;
            continue;
        } else if (c == u',') {
            if (!seenPoint)
                s.grouping = true;
            continue;
        } else
            literal = c;
        if (seenPlaceholder)
            pending += literal;
        else
            s.prefix += literal;
    }
    s.suffix = pending;
    s.placeholders = seenPlaceholder;
    s.maxDec = std::min(s.maxDec, Scaled::MaxScale);
    s.minDec = std::min(s.minDec, s.maxDec);
    return s;
}

QString groupThousands(const QString& digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u'.';
        out += digits[i];
    }
    return out;
}

// |value| already rounded to `places` places, as integer and fraction digits.
void splitDigits(const Scaled& absValue, QString& whole, QString& frac)
{
    const QString text = QString::fromStdString(absValue.toString());
    const qsizetype dot = text.indexOf(u'.');
    whole = dot < 0 ? text : text.left(dot);
    frac = dot < 0 ? QString() : text.mid(dot + 1);
}

QString renderSection(const NumberSection& s, const Scaled& absRounded, bool minus)
{
    QString whole, frac;
    splitDigits(absRounded, whole, frac);
    while (frac.size() > s.minDec && frac.endsWith(u'0'))
        frac.chop(1);
    if (frac.size() < s.minDec)
        frac += QString(s.minDec - frac.size(), u'0');
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    if (whole.size() < s.intZeros)
        whole = QString(s.intZeros - whole.size(), u'0') + whole;
    if (s.grouping)
        whole = groupThousands(whole);
    QString out = s.prefix;
    if (minus)
        out += u'-';
    out += whole;
    if (!frac.isEmpty())
        out += u',' + frac;
    return out + s.suffix;
}

// "%W.Pn" (and "%-W.Pn" to pad on the right); P defaults to 2.
bool parseNSpec(const QString& pattern, int& width, int& precision, bool& left)
{
    static const QRegularExpression re(QStringLiteral("^%(-?)(\\d*)(?:\\.(\\d+))?n$"));
    const auto m = re.match(pattern);
    if (!m.hasMatch())
        return false;
    left = !m.captured(1).isEmpty();
    // A width past any printed line is a slip: it is cut to the longest one.
    constexpr int MaxWidth = 255;
    width = m.captured(2).isEmpty() ? 0 : std::min(m.captured(2).toInt(), MaxWidth);
    precision = m.captured(3).isEmpty() ? 2 : std::min(m.captured(3).toInt(), Scaled::MaxScale);
    return true;
}

int placesShown(const QString& pattern)
{
    int width, precision;
    bool left;
    if (parseNSpec(pattern, width, precision, left))
        return precision;
    int places = 0;
    for (const auto& sec : splitSections(pattern))
        places = std::max(places, parseSection(sec).maxDec);
    return places;
}

// Rounded to the places a pattern shows. Places past what the value's digits
// leave room for (a million with thirteen) are zeros anyway: rendering adds them.
Scaled roundedTo(const Scaled& v, int places)
{
    places = std::min(places, Scaled::MaxScale);
    try {
        return v.rescaled(places);
    } catch (const OverflowError&) {
        return v;
    }
}

}  // namespace

QString formatNumber(const Scaled& value, const QString& pattern)
{
    int width, precision;
    bool left;
    if (parseNSpec(pattern, width, precision, left)) {
        const Scaled r = roundedTo(value, precision);
        NumberSection s;
        s.intZeros = 1;
        s.minDec = s.maxDec = precision;
        s.grouping = true;
        QString out = renderSection(s, r.abs(), r.sign() < 0);
        return left ? out.leftJustified(width) : out.rightJustified(width);
    }
    if (pattern.isEmpty()) {
        // General form: every significant place, no grouping.
        NumberSection s;
        s.intZeros = 1;
        s.maxDec = value.scale();
        return renderSection(s, value.abs(), value.sign() < 0);
    }
    const QStringList texts = splitSections(pattern);
    const NumberSection pos = parseSection(texts[0]);
    const Scaled r = roundedTo(value.abs(), pos.maxDec);
    if (r.isZero() && texts.size() >= 3 && !texts[2].isEmpty()) {
        const NumberSection zero = parseSection(texts[2]);
        return renderSection(zero, roundedTo(value.abs(), zero.maxDec), false);
    }
    if (value.sign() < 0 && texts.size() >= 2 && !texts[1].isEmpty()) {
        const NumberSection neg = parseSection(texts[1]);
        return renderSection(neg, roundedTo(value.abs(), neg.maxDec), false);
    }
    return renderSection(pos, r, value.sign() < 0 && !r.isZero());
}

QString formatNumber(Currency value, const QString& pattern) { return formatNumber(value.toScaled(), pattern); }

QString formatNumber(std::int64_t value, const QString& pattern) { return formatNumber(Scaled::fromInt(value), pattern); }

QString formatNumber(double value, const QString& pattern)
{
    // As many of the places shown as the value's digits leave room for.
    int places = std::min(pattern.isEmpty() ? 8 : placesShown(pattern), Scaled::MaxScale);
    Scaled v;
    for (;; --places) {
        try {
            v = Scaled::fromDouble(value, places);
            break;
        } catch (const OverflowError&) {
            if (places == 0 || !std::isfinite(value))
                throw;
        }
    }
    if (pattern.isEmpty()) {
        // Drop the zeros the general form would not show.
        while (v.scale() > 0 && v.units() % 10 == 0)
            v = v.rescaled(v.scale() - 1);
    }
    return formatNumber(v, pattern);
}

// ---------------------------------------------------------------- dates

namespace {
// Walks a date pattern: a quoted text comes as a literal, every other run of one
// character (case ignored) as a run with its length.
void walkDatePattern(const QString& pattern, const std::function<void(const QString&)>& literal,
                     const std::function<void(QChar lower, QChar original, qsizetype n)>& run)
{
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        if (c == u'\'' || c == u'"') {
            const qsizetype end = pattern.indexOf(c, i + 1);
            literal(pattern.mid(i + 1, end < 0 ? -1 : end - i - 1));
            i = end < 0 ? pattern.size() : end + 1;
            continue;
        }
        const QChar lc = c.toLower();
        qsizetype n = 1;
        while (i + n < pattern.size() && pattern[i + n].toLower() == lc)
            ++n;
        run(lc, c, n);
        i += n;
    }
}
}  // namespace

namespace {
QString formatParts(const QDate& d, const QTime& t, const QString& pattern)
{
    QString out;
    bool afterHour = false;
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0')); };
    walkDatePattern(pattern, [&](const QString& text) { out += text; }, [&](QChar lc, QChar c, qsizetype n) {
        if (lc == u'd') {
            out += n >= 2 ? two(d.day()) : QString::number(d.day());
            afterHour = false;
        } else if (lc == u'm' && afterHour) {
            out += n >= 2 ? two(t.minute()) : QString::number(t.minute());
            afterHour = false;
        } else if (lc == u'm') {
            out += n >= 2 ? two(d.month()) : QString::number(d.month());
        } else if (lc == u'y') {
            out += n <= 2 ? two(d.year() % 100) : QStringLiteral("%1").arg(d.year(), 4, 10, QChar(u'0'));
        } else if (lc == u'h') {
            out += n >= 2 ? two(t.hour()) : QString::number(t.hour());
            afterHour = true;
        } else if (lc == u'n') {
            out += n >= 2 ? two(t.minute()) : QString::number(t.minute());
            afterHour = false;
        } else if (lc == u's') {
            out += n >= 2 ? two(t.second()) : QString::number(t.second());
            afterHour = false;
        } else {
            out += QString(n, c);
        }
    });
    return out;
}
}  // namespace

QString formatDateTime(const QDateTime& value, const QString& pattern)
{
    return formatParts(value.date(), value.time(), pattern);
}

// Straight from the parts: a local date-time would ask the C library for the
// time zone on every call, and a history formats a date per instalment.
QString formatDate(const QDate& value, const QString& pattern) { return formatParts(value, QTime(0, 0), pattern); }

QString formatTime(const QTime& value, const QString& pattern)
{
    return formatParts(QDate(1899, 12, 30), value, pattern);
}

// ---------------------------------------------------------------- spreadsheet format codes

namespace {

// A literal for a format code: quoted, a double quote escaped on its own.
QString quotedLiteral(const QString& text)
{
    QString out, run;
    auto flush = [&] {
        if (!run.isEmpty())
            out += u'"' + run + u'"';
        run.clear();
    };
    for (QChar c : text) {
        if (c == u'"') {
            flush();
            out += QStringLiteral("\\\"");
        } else {
            run += c;
        }
    }
    flush();
    return out;
}

// One section of a format code; lead is literal text before everything.
QString sectionCode(const NumberSection& s, const QString& lead, bool minus = false)
{
    if (!s.placeholders)
        return quotedLiteral(lead + s.prefix);
    QString digits = QString(s.intZeros, u'0');
    if (s.grouping)
        digits = QStringLiteral("#,##") + (s.intZeros == 0 ? QStringLiteral("#") : QString()) + digits;
    else if (digits.isEmpty())
        digits = QStringLiteral("#");
    if (s.maxDec > 0)
        digits += u'.' + QString(s.minDec, u'0') + QString(s.maxDec - s.minDec, u'#');
    return quotedLiteral(lead + s.prefix) + (minus ? QStringLiteral("-") : QString()) + digits +
           quotedLiteral(s.suffix);
}

}  // namespace

QString spreadsheetNumberFormat(const QString& pattern, const QString& prefix)
{
    if (pattern.isEmpty())
        return prefix.isEmpty() ? QStringLiteral("General")
                                : quotedLiteral(prefix) + QStringLiteral("General;") + quotedLiteral(prefix) +
                                      QStringLiteral("-General");
    NumberSection pos;
    std::optional<NumberSection> negative, zero;
    int width, precision;
    bool left;
    if (parseNSpec(pattern, width, precision, left)) {
        pos.intZeros = 1;
        pos.minDec = pos.maxDec = precision;
        pos.grouping = pos.placeholders = true;
    } else {
        const QStringList texts = splitSections(pattern);
        pos = parseSection(texts[0]);
        if (texts.size() >= 2 && !texts[1].isEmpty())
            negative = parseSection(texts[1]);
        if (texts.size() >= 3 && !texts[2].isEmpty())
            zero = parseSection(texts[2]);
    }
    QString code = sectionCode(pos, prefix);
    // The text puts the minus after the literal before the number; the sheet's
    // own minus goes before everything, so then the minus needs a section.
    if (negative)
        code += u';' + sectionCode(*negative, prefix);
    else if (zero || !(prefix + pos.prefix).isEmpty())
        code += u';' + sectionCode(pos, prefix, true);
    if (zero)
        code += u';' + sectionCode(*zero, prefix);
    return code;
}

QString spreadsheetDateFormat(const QString& pattern, const QString& prefix)
{
    QString out, literal = prefix;
    auto flush = [&] {
        out += quotedLiteral(literal);
        literal.clear();
    };
    walkDatePattern(pattern, [&](const QString& text) { literal += text; }, [&](QChar lc, QChar c, qsizetype n) {
        const int two = n >= 2 ? 2 : 1;
        QString token;
        if (lc == u'd' || lc == u's' || lc == u'h') {
            token = QString(two, lc);
        } else if (lc == u'm' || lc == u'n') {
            // Right after the hours the spreadsheet reads minutes, as the text does.
            token = QString(two, u'm');
        } else if (lc == u'y') {
            token = n <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
        } else if (QStringLiteral("/:-., ").contains(c)) {
            flush();
            out += QString(n, c);
            return;
        } else {
            literal += QString(n, c);
            return;
        }
        flush();
        out += token;
    });
    flush();
    return out;
}

int expandYear(int twoDigitYear, int currentYear)
{
    int year = currentYear - currentYear % 100 + twoDigitYear;
    if (year > currentYear + 49)
        year -= 100;
    else if (year < currentYear - 50)
        year += 100;
    return year;
}

int expandYear(int twoDigitYear) { return expandYear(twoDigitYear, QDate::currentDate().year()); }

std::optional<QDate> parseDate(const QString& text, const QString& pattern)
{
    // The pattern's fields in order: 'd', 'm' or 'y' with the width written.
    struct Token {
        QChar kind;
        int width;
    };
    QList<Token> tokens;
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar lc = pattern[i].toLower();
        qsizetype n = 1;
        while (i + n < pattern.size() && pattern[i + n].toLower() == lc)
            ++n;
        if (lc == u'd' || lc == u'm' || lc == u'y')
            tokens.append({lc, int(n)});
        i += n;
    }
    const QString s = text.trimmed();
    if (tokens.isEmpty() || s.isEmpty())
        return std::nullopt;

    QStringList groups;
    if (allDigits(s)) {
        qsizetype pos = 0;
        for (qsizetype k = 0; k < tokens.size(); ++k) {
            const bool last = k == tokens.size() - 1;
            qsizetype w = last ? s.size() - pos : (tokens[k].kind == u'y' && tokens[k].width >= 4 ? 4 : 2);
            if (w <= 0 || pos + w > s.size())
                return std::nullopt;
            groups << s.mid(pos, w);
            pos += w;
        }
    } else {
        static const QRegularExpression sep(QStringLiteral("^\\d+([/.\\-]\\d+)*$"));
        if (!sep.match(s).hasMatch())
            return std::nullopt;
        static const QRegularExpression splitter(QStringLiteral("[/.\\-]"));
        groups = s.split(splitter);
    }
    if (groups.size() != tokens.size())
        return std::nullopt;

    int day = 1, month = 0, year = -1;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const QString& g = groups[k];
        const int v = g.toInt();
        if (tokens[k].kind == u'y') {
            if (g.size() <= 2)
                year = expandYear(v);
            else if (g.size() == 4)
                year = v;
            else
                return std::nullopt;
        } else if (g.size() > 2)
            return std::nullopt;
        else if (tokens[k].kind == u'd')
            day = v;
        else
            month = v;
    }
    if (year < 0)
        year = QDate::currentDate().year();
    const QDate d(year, month, day);
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<QTime> parseTime(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2}))?$"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QTime t(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).isEmpty() ? 0 : m.captured(3).toInt());
    if (!t.isValid())
        return std::nullopt;
    return t;
}

}  // namespace ctb::ptbr
