#pragma once
// A field of a dataset: a typed view of one value of the current row, with the
// display and entry rules (labels, formats, masks, get-text and set-text events)
// that grids, edits and reports read.

#include "Value.h"

#include <QString>
#include <functional>

namespace ctb::db {

class DataSet;

enum class FieldType { SmallInt, Integer, LargeInt, Numeric, Float, String, Date, Time, DateTime, Memo, Blob, Boolean };
enum class FieldKind { Data, Calculated };

class Field {
public:
    using Event = std::function<void(Field&)>;
    // displayText: true for showing, false for editing.
    using GetTextEvent = std::function<void(Field&, QString& text, bool displayText)>;
    using SetTextEvent = std::function<void(Field&, const QString& text)>;

    Field(DataSet& owner, QString name, FieldType type, int size, int scale, FieldKind kind);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    DataSet& dataSet() const { return m_ds; }
    const QString& fieldName() const { return m_name; }
    FieldType dataType() const { return m_type; }
    FieldKind kind() const { return m_kind; }
    bool isCalculated() const { return m_kind == FieldKind::Calculated; }
    int size() const { return m_size; }    // characters of a string field
    int scale() const { return m_scale; }  // places of a numeric field
    int index() const { return m_index; }  // slot in the row
    bool isPersistent() const { return m_persistent; }
    // Whether a save compares the column as read with what is stored (another
    // clerk's change). Off for a column the select computes rather than reads.
    bool comparedOnSave() const { return m_comparedOnSave; }
    void setComparedOnSave(bool on) { m_comparedOnSave = on; }

    // Value of the current row (of the edit buffer while editing).
    Value value() const;
    Value oldValue() const;  // as read from the database, before this edit
    bool isNull() const { return value().isNull(); }

    QString asString() const;  // pt-BR text without grouping: "1234,5", "07/03/2024"
    std::int64_t asInteger() const;
    double asFloat() const;
    ctb::Currency asCurrency() const;
    ctb::Scaled asScaled() const;
    QDateTime asDateTime() const;
    QDate asDate() const;
    bool asBoolean() const;

    // Setting a value needs the dataset in edit or insert. It runs OnValidate
    // (which sees the new value and may refuse it, keeping the old one), stores
    // it and runs OnChange, also when the value is the same.
    void setValue(const Value& v);
    void clear() { setValue(Value()); }
    void setAsString(const QString& text);  // pt-BR numbers and dates accepted
    void setAsInteger(std::int64_t v) { setValue(Value(qint64(v))); }
    void setAsFloat(double v) { setValue(Value(v)); }
    void setAsCurrency(ctb::Currency v) { setValue(Value(v)); }
    void setAsDateTime(const QDateTime& v) { setValue(Value(v)); }

    // What grids and reports show, and what an edit starts from: OnGetText when
    // set, else the display or edit format through the pt-BR module.
    QString displayText() const;
    QString editText() const;
    // The display format applied to a value of this field's kind, not the row's
    // (no OnGetText): what grids measure their columns by.
    QString displayTextOf(const Value& v) const;
    // What a control stores when the user types: OnSetText when set, else
    // setAsString. The field refuses text while read-only.
    void setText(const QString& text);

    QString displayLabel() const { return m_label.isEmpty() ? m_name : m_label; }
    void setDisplayLabel(const QString& s) { m_label = s; }
    const QString& displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& s) { m_displayFormat = s; }
    const QString& editFormat() const { return m_editFormat; }
    void setEditFormat(const QString& s) { m_editFormat = s; }
    // In the original mask syntax ("!99/99/99;1;_"); data-aware edits apply it.
    const QString& editMask() const { return m_editMask; }
    void setEditMask(const QString& s) { m_editMask = s; }
    bool required() const { return m_required; }
    void setRequired(bool b) { m_required = b; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool b) { m_readOnly = b; }
    bool visible() const { return m_visible; }
    void setVisible(bool b) { m_visible = b; }
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int w) { m_displayWidth = w; }
    // The dataset gives a new row this value when the row is posted (a code drawn
    // then): controls take no typing in it on a new row and say it will be given.
    bool givenOnPost() const { return m_givenOnPost; }
    void setGivenOnPost(bool b) { m_givenOnPost = b; }

    Event onChange;
    Event onValidate;
    GetTextEvent onGetText;
    SetTextEvent onSetText;

    // Converts a value to what this field holds: strings cut to the size, numbers
    // to the scale (half away from zero), texts parsed as pt-BR.
    Value coerce(const Value& v) const;

private:
    friend class DataSet;
    QString formatted(const Value& v, const QString& pattern) const;
    QString plainText(const Value& v) const;

    DataSet& m_ds;
    QString m_name;
    FieldType m_type;
    int m_size, m_scale;
    FieldKind m_kind;
    int m_index = -1;
    bool m_persistent = false;
    bool m_comparedOnSave = true;
    QString m_label, m_displayFormat, m_editFormat, m_editMask;
    bool m_required = false, m_readOnly = false, m_visible = true, m_givenOnPost = false;
    int m_displayWidth = 0;
};

}  // namespace ctb::db
