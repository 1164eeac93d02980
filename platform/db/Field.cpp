/*
 * Holds a column's description and converts between its typed value and text in Brazilian form.
 * The value itself lives in the dataset and is reached by index or through storeValue. Text typed
 * by the user goes from setText through setAsString to setValue, where coerce brings it to the
 * field's type before it is stored. The way back goes through formatted, which applies a pattern
 * or falls back on plainText. The onGetText and onSetText handlers replace these conversions when
 * set.
 */
#include "Field.h"

#include "DataSet.h"
#include "PtBr.h"

#include <algorithm>
#include <cmath>

namespace ctb::db {

Field::Field(DataSet& owner, QString name, FieldType type, int size, int scale, FieldKind kind)
    : m_ds(owner), m_name(std::move(name)), m_type(type), m_size(size), m_scale(scale), m_kind(kind)
{
}

Value Field::value() const
{
    // A negative index means the field has no place in the dataset's rows, so it reads as null.
    if (m_index < 0)
        return {};
    return m_ds.currentValue(m_index);
}

Value Field::oldValue() const
{
    if (m_index < 0)
        return {};
    return m_ds.oldValueOf(m_index);
}

namespace {
bool isNumeric(FieldType t)
{
    return t == FieldType::SmallInt || t == FieldType::Integer || t == FieldType::LargeInt
           || t == FieldType::Numeric || t == FieldType::Float;
}
bool isDateLike(FieldType t) { return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime; }

// A binary float is shown with 8 places, fewer when its whole part leaves no
// room for them in the 18 digits an exact number holds: 1e11 shows with 7.
// Beyond that (set by code, never typed) it shows in exponent form.
constexpr double FloatShownLimit = 9.2e18;
bool floatFitsText(double d) { return std::isfinite(d) && std::fabs(d) < FloatShownLimit; }
Scaled floatShown(double d)
{
    // Counts the digits before the decimal point; values below 1 count as one digit, which also
    // keeps zero out of the logarithm. 250000000000 has 12, leaving 18 - 12 = 6 places, while
    // 1234.5 has 4 and its 14 places are held to 8.
    const double whole = std::fabs(d) < 1 ? 1 : std::floor(std::log10(std::fabs(d))) + 1;
    return Scaled::fromDouble(d, std::clamp(18 - int(whole), 0, 8));
}

Scaled parseOrThrow(const QString& text, const char* what)
{
    auto v = ptbr::parseNumber(text);
    if (!v)
        throw DataSetError(QStringLiteral("'%1' não é um valor %2 válido.").arg(text, QString::fromUtf8(what)));
    return *v;
}
}  // namespace

// Brings a value to the field's type or throws a DataSetError with a message for the user. Text is
// read by the Brazilian rules, and null stays null for every type. Nothing is stored here, so a
// refusal leaves the row as it was.
Value Field::coerce(const Value& v) const
{
    if (v.isNull())
        return {};
    try {
        switch (m_type) {
        case FieldType::String: {
            QString s = v.asString();
            // Numbers and dates get the same Brazilian text a user would type, in place of the
            // value's own string.
            if (v.kind() == Value::Kind::Scaled || v.kind() == Value::Kind::Double)
                s = ptbr::formatNumber(v.asScaled(), QString());
            else if (v.kind() == Value::Kind::Date)
                s = ptbr::formatDate(v.asDate(), QStringLiteral("dd/mm/yyyy"));
            // Longer text is cut without an error; a size of 0 means no limit.
            if (m_size > 0 && s.size() > m_size)
                s.truncate(m_size);
            return s;
        }
        case FieldType::Memo:
            return v.asString();
        case FieldType::SmallInt:
        case FieldType::Integer:
        case FieldType::LargeInt:
            if (v.kind() == Value::Kind::Text) {
                const Scaled s = parseOrThrow(v.asString().trimmed(), "inteiro");
                // Typed text must be a whole number: "2,5" cut toward zero is 2, which differs, so
                // it is refused.
                if (s.rescaled(0, RoundMode::TowardZero) != s)
                    throw DataSetError(QStringLiteral("'%1' não é um valor inteiro válido.").arg(v.asString()));
                return qint64(s.rescaled(0).units());
            }
            // A number set by code is rounded and not refused: 2.5 becomes 3 and -2.5 becomes -3.
            if (v.kind() == Value::Kind::Scaled || v.kind() == Value::Kind::Double)
                return qint64(v.asScaled().rescaled(0, RoundMode::HalfAwayFromZero).units());
            return qint64(v.asInt());
        case FieldType::Numeric:
            if (v.kind() == Value::Kind::Text)
                return parseOrThrow(v.asString().trimmed(), "numérico").rescaled(m_scale);
            if (v.kind() == Value::Kind::Double)
                return Scaled::fromDouble(v.asDouble(), m_scale);
            return v.asScaled().rescaled(m_scale);
        case FieldType::Float:
            if (v.kind() == Value::Kind::Text) {
                // Only what its own text can show again (see floatShown).
                const double d = parseOrThrow(v.asString().trimmed(), "numérico").toDouble();
                // The overflow thrown here is caught at the end of this method and becomes the
                // message that names the field.
                if (!floatFitsText(d))
                    throw OverflowError("float out of the text's range");
                return d;
            }
            return v.asDouble();
        case FieldType::Date:
            if (v.kind() == Value::Kind::Text) {
                auto d = ptbr::parseDate(v.asString());
                if (!d)
                    throw DataSetError(QStringLiteral("'%1' não é uma data válida.").arg(v.asString()));
                return *d;
            }
            return v.asDate();
        case FieldType::Time:
            if (v.kind() == Value::Kind::Text) {
                auto t = ptbr::parseTime(v.asString());
                if (!t)
                    throw DataSetError(QStringLiteral("'%1' não é uma hora válida.").arg(v.asString()));
                return *t;
            }
            return v.asTime();
        case FieldType::DateTime:
            if (v.kind() == Value::Kind::Text) {
                // Trimmed first, so that the first blank found is the one between date and time. A
                // date alone gets midnight; with a blank present, both parts must be readable.
                const QString text = v.asString().trimmed();
                const qsizetype blank = text.indexOf(u' ');
                auto d = ptbr::parseDate(blank < 0 ? text : text.left(blank));
                std::optional<QTime> t = QTime(0, 0);
                if (blank >= 0)
                    t = ptbr::parseTime(text.mid(blank + 1));
                if (!d || !t)
                    throw DataSetError(QStringLiteral("'%1' não é uma data e hora válida.").arg(text));
                return QDateTime(*d, *t);
            }
            return v.asDateTime();
        case FieldType::Boolean:
            return v.asBool();
        case FieldType::Blob:
            return v.asBytes();
        }
    } catch (const OverflowError&) {
        throw DataSetError(QStringLiteral("Valor fora dos limites do campo '%1'.").arg(displayLabel()));
    } catch (const std::invalid_argument&) {
        throw DataSetError(QStringLiteral("Valor inválido para o campo '%1'.").arg(displayLabel()));
    }
    return v;
}

// Converts first, so a value that cannot be converted is refused before the dataset's state or the
// row is touched.
void Field::setValue(const Value& v)
{
    const Value nv = coerce(v);
    // While the dataset is computing, the value is stored without the edit check, the validation
    // or the change notice.
    if (m_ds.m_computing) {
        m_ds.storeValue(*this, nv);
        return;
    }
    m_ds.checkEditing();
    // The handler gets only the field, so the new value is stored before the call for it to read.
    // If it throws, the old value is put back, the error goes on to the caller, and
    // afterFieldChange does not run.
    if (onValidate) {
        const Value old = value();
        m_ds.storeValue(*this, nv);
        try {
            onValidate(*this);
        } catch (...) {
            m_ds.storeValue(*this, old);
            throw;
        }
    } else
        m_ds.storeValue(*this, nv);
    m_ds.afterFieldChange(*this);
}

void Field::setAsString(const QString& text)
{
    // Clearing a number, date or other non-text field means null. String and Memo fields keep the
    // empty or blank text as it is.
    if (text.trimmed().isEmpty() && m_type != FieldType::String && m_type != FieldType::Memo)
        setValue(Value());
    else
        setValue(Value(text));
}

QString Field::asString() const { return plainText(value()); }

QString Field::plainText(const Value& v) const
{
    if (v.isNull())
        return {};
    switch (m_type) {
    case FieldType::Numeric:
    case FieldType::Float:
        // Too large or not finite for an exact number, so 15 significant digits are used: 1.5e19
        // gives "1,5e+19".
        if (v.kind() == Value::Kind::Double && !floatFitsText(v.asDouble()))
            return QString::number(v.asDouble(), 'g', 15).replace(u'.', u',');
        return ptbr::formatNumber(v.kind() == Value::Kind::Double ? floatShown(v.asDouble()) : v.asScaled(), QString());
    case FieldType::Date:
        return ptbr::formatDate(v.asDate(), QStringLiteral("dd/mm/yyyy"));
    case FieldType::Time:
        return ptbr::formatTime(v.asTime(), QStringLiteral("hh:nn:ss"));
    case FieldType::DateTime: {
        const QDateTime dt = v.asDateTime();
        // Midnight is shown as the date alone, which coerce reads back as midnight.
        return ptbr::formatDateTime(dt, dt.time() == QTime(0, 0) ? QStringLiteral("dd/mm/yyyy")
                                                                 : QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    }
    default:
        return v.asString();
    }
}

// For a value held as text, the fraction is cut off, so "7,9" gives 7, and text that is no number
// gives 0 instead of an error. asFloat and asScaled treat unreadable text the same way.
std::int64_t Field::asInteger() const
{
    const Value v = value();
    if (v.kind() == Value::Kind::Text) {
        auto s = ptbr::parseNumber(v.asString());
        return s ? s->rescaled(0, RoundMode::TowardZero).units() : 0;
    }
    return v.asInt();
}

double Field::asFloat() const
{
    const Value v = value();
    if (v.kind() == Value::Kind::Text) {
        auto s = ptbr::parseNumber(v.asString());
        return s ? s->toDouble() : 0.0;
    }
    return v.asDouble();
}

ctb::Scaled Field::asScaled() const
{
    const Value v = value();
    if (v.kind() == Value::Kind::Text) {
        auto s = ptbr::parseNumber(v.asString());
        return s ? *s : Scaled();
    }
    return v.asScaled();
}

// Goes through asScaled, so a value held as text is read by the Brazilian rules here too.
ctb::Currency Field::asCurrency() const { return Currency::fromScaled(asScaled()); }
QDateTime Field::asDateTime() const { return value().asDateTime(); }
QDate Field::asDate() const { return value().asDate(); }
bool Field::asBoolean() const { return value().asBool(); }

// Without a pattern, numbers and dates take the plain form. A pattern set on a text field has no
// effect, and Boolean gives a fixed word whatever the pattern.
QString Field::formatted(const Value& v, const QString& pattern) const
{
    if (v.isNull())
        return {};
    if (isNumeric(m_type) && !pattern.isEmpty()) {
        if (v.kind() == Value::Kind::Double)
            return ptbr::formatNumber(v.asDouble(), pattern);
        return ptbr::formatNumber(v.asScaled(), pattern);
    }
    // The formatter needs a full date and time, so a bare time is joined to a fixed day.
    if (isDateLike(m_type) && !pattern.isEmpty())
        return ptbr::formatDateTime(m_type == FieldType::Time ? QDateTime(QDate(1899, 12, 30), v.asTime())
                                                              : v.asDateTime(),
                                    pattern);
    if (m_type == FieldType::Boolean)
        return v.asBool() ? QStringLiteral("True") : QStringLiteral("False");
    return plainText(v);
}

QString Field::displayText() const
{
    // The handler's text is used as it stands, even if left empty, and the display format is not
    // applied. The last argument tells it whether the text is for display (true) or for editing
    // (false).
    if (onGetText) {
        QString text;
        onGetText(const_cast<Field&>(*this), text, true);
        return text;
    }
    return formatted(value(), m_displayFormat);
}

// Formats a value given by the caller. onGetText is not asked, because it receives the field and
// not this value.
QString Field::displayTextOf(const Value& v) const { return formatted(v, m_displayFormat); }

QString Field::editText() const
{
    if (onGetText) {
        QString text;
        onGetText(const_cast<Field&>(*this), text, false);
        return text;
    }
    return formatted(value(), m_editFormat);
}

// The read-only flag is tested here and not in setValue or setAsString, so it stops text entry
// while code can still set the field. A handler in onSetText takes over the whole step and must
// store the value itself.
void Field::setText(const QString& text)
{
    if (m_readOnly)
        throw DataSetError(QStringLiteral("O campo '%1' não pode ser alterado.").arg(displayLabel()));
    if (onSetText)
        onSetText(*this, text);
    else
        setAsString(text);
}

}  // namespace ctb::db
