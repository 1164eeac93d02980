#pragma once
// One value crossing the database boundary: a parameter bound to a statement or
// a column read from a row. Each keeps its natural type; NUMERIC/DECIMAL columns
// arrive as Scaled with the column's scale.

#include "Currency.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <variant>

namespace ctb::db {

class Value {
public:
    enum class Kind { Null, Bool, Int, Scaled, Double, Text, Date, Time, DateTime, Bytes };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool v) : m_v(v) {}
    Value(int v) : m_v(std::int64_t(v)) {}
    Value(long v) : m_v(std::int64_t(v)) {}
    Value(long long v) : m_v(std::int64_t(v)) {}
    Value(const ctb::Scaled& v) : m_v(v) {}
    Value(ctb::Currency v) : m_v(v.toScaled()) {}
    Value(double v) : m_v(v) {}
    Value(const QString& v) : m_v(v) {}
    Value(const char* v) : m_v(QString::fromUtf8(v)) {}
    Value(const QDate& v) { if (v.isValid()) m_v = v; }
    Value(const QTime& v) { if (v.isValid()) m_v = v; }
    Value(const QDateTime& v) { if (v.isValid()) m_v = v; }
    Value(const QByteArray& v) : m_v(v) {}

    Kind kind() const { return Kind(m_v.index()); }
    bool isNull() const { return kind() == Kind::Null; }

    bool asBool() const;
    std::int64_t asInt() const;           // Scaled and Double truncate toward zero
    ctb::Scaled asScaled() const;
    ctb::Currency asCurrency() const;     // rounded half away from zero to four places
    double asDouble() const;
    QString asString() const;             // machine text: "1234.50", "2024-03-07"
    QDate asDate() const;
    QTime asTime() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;

    friend bool operator==(const Value& a, const Value& b) { return a.m_v == b.m_v; }

private:
    std::variant<std::monostate, bool, std::int64_t, ctb::Scaled, double, QString, QDate, QTime, QDateTime,
                 QByteArray>
        m_v;
};

// Two stored values as the engine compares them: a text's trailing blanks do not
// count. A row's column read and read again is "the same" by this.
bool sameStored(const Value& a, const Value& b);

}  // namespace ctb::db
