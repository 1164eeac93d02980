/*
 * Runs a select through a cursor and writes edited rows back with the insert, modify, delete and
 * refresh statements given to setUpdateSql. setSql builds the parameter list, so setParam comes
 * after it; doOpen then prepares the cursor, creates or matches the fields and executes, and
 * fetchRow fills rows by field slot. On a save, runUpdate takes its statement from prepared, which
 * compiles it once, and binds it from the old and new rows. Where returningStored can add a
 * returning clause, the values returned both reveal another user's change and bring the row in
 * memory up to date.
 */
#include "Query.h"

#include "DbError.h"
#include "LockWait.h"
#include "PendingRow.h"
#include "SqlParams.h"
#include "Statement.h"

#include <QRegularExpression>
#include <optional>

namespace ctb::db {

// A compiled statement of the update object, with names already resolved to field slots, so that
// running it again needs no lookup. It stays valid until setUpdateSql drops it.
struct Query::Prepared {
    std::unique_ptr<Statement> stmt;
    struct Binding {
        QString param;
        int slot;
        bool old;
    };
    std::vector<Binding> bindings;
    std::vector<std::pair<int, int>> columns;  // refresh: (field slot, statement column)
    // The field slots of the columns the statement writes from fields of their
    // own name, in the order it returns them: an insert returns what it stored;
    // a modify returns them as they were stored before it, then as it stored them.
    std::vector<int> stored;
};

Query::Query(Connection& conn, QString name, Transaction* tx) : DataSet(std::move(name)), m_conn(conn), m_tx(tx) {}

Query::~Query()
{
    // An exception leaving a destructor would end the program, so a failure to close is swallowed.
    // The close happens here because a virtual call from the base destructor would no longer reach
    // Query::doClose.
    try {
        closeDiscarding();
    } catch (...) {
    }
}

Transaction& Query::transaction() const { return m_tx ? *m_tx : m_conn.shared(); }

void Query::setSql(const QString& sql)
{
    // Comes before the close and the new text: if it throws, the statement and its parameters are
    // still the old ones.
    settlePendingRow(PendingRowOperation::ChangeSql);
    closeDiscarding();
    m_sql = sql;
    std::vector<std::pair<QString, Value>> params;
    for (const QString& n : m_conn.parsed(sql).names) {
        if (n.isEmpty())
            continue;
        // A name used twice gives one parameter, whatever its case: ":Id" and later ":ID" are
        // listed once, as "Id".
        const bool seen = std::any_of(params.begin(), params.end(),
                                      [&](const auto& p) { return p.first.compare(n, Qt::CaseInsensitive) == 0; });
        if (seen)
            continue;
        // Stays null for a name the old statement did not have. The old list is read here, so
        // m_params is replaced after the loop.
        Value kept;
        for (const auto& [old, value] : m_params)
            if (old.compare(n, Qt::CaseInsensitive) == 0)
                kept = value;
        params.emplace_back(n, kept);
    }
    m_params = std::move(params);
}

QStringList Query::paramNames() const
{
    QStringList out;
    for (const auto& p : m_params)
        out << p.first;
    return out;
}

void Query::setParam(const QString& name, const Value& value)
{
    for (auto& p : m_params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
            p.second = value;
            return;
        }
    // Parameters come from the statement text alone, so an unknown name is an error and is not
    // added.
    throw DataSetError(QStringLiteral("%1: Parâmetro '%2' não encontrado.").arg(this->name(), name));
}

Value Query::param(const QString& name) const
{
    for (const auto& p : m_params)
        if (p.first.compare(name, Qt::CaseInsensitive) == 0)
            return p.second;
    throw DataSetError(QStringLiteral("%1: Parâmetro '%2' não encontrado.").arg(this->name(), name));
}

void Query::copyFrom(const Query& other)
{
    setSql(other.m_sql);
    // Overwrites the values setSql has just carried over from this query's own parameters. The
    // update statements, generators and key fields are not copied.
    m_params = other.m_params;
}

namespace {
QString sqlLiteral(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Null:
        return QStringLiteral("NULL");
    case Value::Kind::Bool:
        return v.asBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Value::Kind::Int:
    case Value::Kind::Scaled:
    case Value::Kind::Double:
        return v.asString();
    case Value::Kind::Date:
        return u'\'' + v.asDate().toString(QStringLiteral("yyyy-MM-dd")) + u'\'';
    case Value::Kind::Time:
        return u'\'' + v.asTime().toString(QStringLiteral("HH:mm:ss")) + u'\'';
    case Value::Kind::DateTime:
        // Fractions of a second are dropped here and for times, so the literal can differ slightly
        // from the value that is bound.
        return u'\'' + v.asDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\'';
    case Value::Kind::Text:
    case Value::Kind::Bytes:
        // Quotes are doubled to keep the literal whole: O'Neil becomes 'O''Neil'.
        return u'\'' + QString(v.asString()).replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    return {};
}
}  // namespace

QString Query::sqlWithParams() const
{
    return substituteParams(m_sql, [&](const QString& name, int) {
        for (const auto& p : m_params)
            if (p.first.compare(name, Qt::CaseInsensitive) == 0)
                return sqlLiteral(p.second);
        return QStringLiteral(":") + name;
    });
}

void Query::setUpdateSql(const UpdateSql& u)
{
    // All four compiled statements go, even if one text changed: the delete's returning clause is
    // derived from modifySql, so it depends on more than its own text.
    m_update = u;
    m_insert.reset();
    m_modify.reset();
    m_delete.reset();
    m_refresh.reset();
}

void Query::setGeneratorField(const QString& field, const QString& generator, GeneratorApply apply, int increment)
{
    // nextGeneratorValue writes the name into the text of its select, where it cannot be a bound
    // parameter, so a name with a space, a quote or a leading digit is refused here.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]*$"));
    if (!identifier.match(generator).hasMatch())
        throw UsageError("invalid generator name: " + generator.toStdString());
    // A second call for the same field replaces the first, so a field has one generator at most.
    std::erase_if(m_generators, [&](const Generator& g) { return g.field.compare(field, Qt::CaseInsensitive) == 0; });
    m_generators.push_back({field, generator, apply, increment});
    if (Field* f = findField(field))
        f->setGivenOnPost(apply == GeneratorApply::OnPost);
}

bool Query::canModify() const
{
    // One statement is enough. An operation whose own statement is blank is refused later, in
    // runUpdate.
    return !m_update.insertSql.isEmpty() || !m_update.modifySql.isEmpty() || !m_update.deleteSql.isEmpty();
}

// ---------------------------------------------------------------- reading

namespace {
// Gives dynamic fields their type and is what mapColumns compares declared types with. Float and
// Double share one field type, as do Char and VarChar, so those differences cause no coercion.
FieldType fieldTypeOf(const Column& c)
{
    switch (c.type) {
    case ColumnType::SmallInt:
        return FieldType::SmallInt;
    case ColumnType::Integer:
        return FieldType::Integer;
    case ColumnType::BigInt:
        return FieldType::LargeInt;
    case ColumnType::Numeric:
        return FieldType::Numeric;
    case ColumnType::Float:
    case ColumnType::Double:
        return FieldType::Float;
    case ColumnType::Char:
    case ColumnType::VarChar:
    case ColumnType::Null:
        return FieldType::String;
    case ColumnType::Date:
        return FieldType::Date;
    case ColumnType::Time:
        return FieldType::Time;
    case ColumnType::Timestamp:
        return FieldType::DateTime;
    case ColumnType::TextBlob:
        return FieldType::Memo;
    case ColumnType::Blob:
        return FieldType::Blob;
    case ColumnType::Boolean:
        return FieldType::Boolean;
    }
    return FieldType::String;
}
}  // namespace

void Query::doOpen()
{
    m_cursor = std::make_unique<Statement>(m_conn, m_sql, m_tx);
    m_cursor->prepare();
    if (!m_cursor->isSelect())
        throw UsageError("a query opens a select: " + m_sql.toStdString());
    const QList<Field*> all = fields();
    // One declared field that is not calculated turns off dynamic fields: with two declared over a
    // select of five columns, the other three get no field. Calculated fields alone do not turn
    // them off.
    const bool declared =
        std::any_of(all.begin(), all.end(), [](Field* f) { return f->isPersistent() && !f->isCalculated(); });
    if (!declared)
        for (int c = 0; c < m_cursor->columnCount(); ++c) {
            const Column& col = m_cursor->column(c);
            if (!findField(col.name))
                addDynamicField(col.name, fieldTypeOf(col), col.size, col.scale);
        }
    // Needs the fields created above and the prepared cursor, and must come before rows are
    // fetched, as fetchRow relies on the slot map.
    mapColumns();
    requery();
}

void Query::mapColumns()
{
    m_columnOfSlot.clear();
    m_coerce.assign(fieldCount(), false);
    for (Field* f : fields()) {
        if (f->isCalculated())
            continue;
        const int c = m_cursor->columnIndex(f->fieldName());
        // A field without its column stops the open, so later code can count on a column for each
        // field that is not calculated.
        if (c < 0)
            throw DataSetError(
                QStringLiteral("%1: Campo '%2' não encontrado na consulta.").arg(name(), f->fieldName()));
        m_columnOfSlot.emplace_back(f->index(), c);
        // Dynamic fields took their type from the column, so a declared field is the one that can
        // need its values converted.
        m_coerce[f->index()] = f->isPersistent() && fieldTypeOf(m_cursor->column(c)) != f->dataType();
    }
}

void Query::requery()
{
    // The prepared cursor is used again with the current parameter values, so a requery neither
    // prepares the text nor maps the columns anew.
    m_cursor->clearParams();
    const QStringList names = m_cursor->paramNames();
    for (const auto& n : names)
        m_cursor->setParam(n, param(n));
    m_cursor->execute();
}

void Query::doClose() { m_cursor.reset(); }

bool Query::allFetched() const { return !m_cursor || !m_cursor->isOpen(); }

bool Query::fetchRow(std::vector<Value>& row)
{
    if (!m_cursor || !m_cursor->fetch())
        return false;
    // Slots of calculated fields are not in the map and keep what the caller put there.
    for (const auto& [slot, column] : m_columnOfSlot)
        row[slot] = asRead(slot, m_cursor->value(column));
    return true;
}

// ---------------------------------------------------------------- writing

std::unique_ptr<UnitOfWork> Query::beginWriteUnit() { return std::make_unique<UnitOfWork>(transaction()); }

namespace {

// The dot also matches line breaks, so statements written over several lines are recognised.
const QRegularExpression::PatternOptions Sql =
    QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// Splits a list at its top-level commas; nothing when its brackets do not close.
std::optional<QStringList> topLevelItems(const QString& list)
{
    QStringList items;
    int depth = 0, start = 0;
    for (int i = 0; i < list.size(); ++i) {
        const QChar c = list[i];
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth < 0)
            return std::nullopt;
        else if (c == u',' && depth == 0) {
            // A comma inside brackets does not split: "A = :A, B = f(:X, 1)" gives two items, not
            // three.
            items << list.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    if (depth != 0)
        return std::nullopt;
    items << list.mid(start).trimmed();
    return items;
}

bool sameName(const QString& column, const QString& value)
{
    // The value must be the bare parameter: for column C, ":c" matches, while ":OLD_C" and ":C +
    // 1" do not.
    return value.startsWith(u':') && value.mid(1).compare(column, Qt::CaseInsensitive) == 0;
}

// The columns an update ("C = :C" in its set list) or an insert of values (C
// and :C at one place of its lists) writes from the field of their own name,
// and the statement that returns them; a delete returns the columns the modify
// (`modifySql`) writes, as stored when deleted; nothing for any other statement,
// or one that returns something already.
std::pair<QString, QStringList> returningStored(const QString& sql, const QString& modifySql)
{
    static const QRegularExpression returning(QStringLiteral(R"(\breturning\b)"), Sql);
    static const QRegularExpression del(QStringLiteral(R"(^\s*delete\s+from\s+\S+(\s+\w+)?\s+where\s.*$)"), Sql);
    static const QRegularExpression update(QStringLiteral(R"(^\s*update\s+\S+(\s+\w+)?\s+set\s+(.*)\swhere\s.*$)"), Sql);
    static const QRegularExpression insert(
        QStringLiteral(R"(^\s*insert\s+into\s+\S+\s*\(([^()]*)\)\s*values\s*\((.*)\)\s*$)"), Sql);
    // A second returning clause would be invalid SQL, so the statement stays as written and no
    // columns are reported.
    if (returning.match(sql).hasMatch())
        return {sql, {}};
    QStringList columns;
    if (const auto m = update.match(sql); m.hasMatch()) {
        // For "update T set A = :A, B = upper(:B) where ID = :OLD_ID", A alone qualifies and "
        // returning old.A, new.A" is added. B is stored as something other than its field's value,
        // so it is not compared.
        for (const QString& item : topLevelItems(m.captured(2)).value_or(QStringList())) {
            const QString column = item.section(u'=', 0, 0).trimmed();
            if (item.count(u'=') == 1 && sameName(column, item.section(u'=', 1).trimmed()))
                columns << column;
        }
        if (columns.isEmpty())
            return {sql, {}};
        QStringList out;
        for (const QString& c : columns)
            out << QStringLiteral("old.") + c;
        for (const QString& c : columns)
            out << QStringLiteral("new.") + c;
        return {sql + QStringLiteral(" returning ") + out.join(QStringLiteral(", ")), columns};
    }
    if (const auto m = insert.match(sql); m.hasMatch()) {
        // Names and values are paired by position, so lists of unequal length leave the statement
        // unchanged.
        const auto names = topLevelItems(m.captured(1)), values = topLevelItems(m.captured(2));
        if (!names || !values || names->size() != values->size())
            return {sql, {}};
        for (int i = 0; i < names->size(); ++i)
            if (sameName(names->at(i), values->at(i)))
                columns << names->at(i);
        if (columns.isEmpty())
            return {sql, {}};
        return {sql + QStringLiteral(" returning ") + columns.join(QStringLiteral(", ")), columns};
    }
    if (del.match(sql).hasMatch()) {
        columns = returningStored(modifySql, {}).second;
        if (columns.isEmpty())
            return {sql, {}};
        return {sql + QStringLiteral(" returning ") + columns.join(QStringLiteral(", ")), columns};
    }
    return {sql, {}};
}

}  // namespace

Value Query::asRead(int slot, const Value& v) const
{
    // Before the first open m_coerce is empty, and values pass through as they are.
    return m_coerce.size() > size_t(slot) && m_coerce[slot] ? field(slot).coerce(v) : v;
}

Query::Prepared& Query::prepared(std::unique_ptr<Prepared>& slot, const QString& sql, bool returnsStored)
{
    // Once the slot is filled, `sql` is not looked at again, so a slot must serve one statement
    // until setUpdateSql resets it.
    if (slot)
        return *slot;
    auto p = std::make_unique<Prepared>();
    auto [text, stored] =
        returnsStored ? returningStored(sql, m_update.modifySql) : std::pair<QString, QStringList>{sql, {}};
    for (const QString& c : stored) {
        Field* f = findField(c);
        if (!f || f->isCalculated()) {
            // A column without its field: the statement as written.
            text = sql;
            // Positions in `stored` must match the returned columns one for one, so a single
            // column without a field drops the whole list, not just itself.
            p->stored.clear();
            break;
        }
        p->stored.push_back(f->index());
    }
    p->stmt = std::make_unique<Statement>(m_conn, text, m_tx);
    p->stmt->prepare();
    for (const QString& name : p->stmt->paramNames()) {
        // ":OLD_ID" takes field ID from the row as read, ":ID" takes the same field from the new
        // row.
        const bool old = name.startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive);
        const QString fieldName = old ? name.mid(4) : name;
        Field* f = findField(fieldName);
        if (!f)
            throw DataSetError(QStringLiteral("%1: Campo '%2' do parâmetro '%3' não encontrado.")
                                   .arg(this->name(), fieldName, name));
        p->bindings.push_back({name, f->index(), old});
    }
    for (int c = 0; c < p->stmt->columnCount(); ++c)
        if (Field* f = findField(p->stmt->column(c).name); f && !f->isCalculated())
            p->columns.emplace_back(f->index(), c);
    // Filled last: if preparing or binding throws, the slot stays empty and the next call starts
    // afresh.
    slot = std::move(p);
    return *slot;
}

Query::Prepared& Query::runUpdate(std::unique_ptr<Prepared>& slot, const QString& sql, const std::vector<Value>& oldRow,
                                  const std::vector<Value>& newRow, bool returnsStored)
{
    if (sql.trimmed().isEmpty())
        throw DataSetError(QStringLiteral("%1: Operação não permitida neste conjunto de dados.").arg(name()));
    Prepared& p = prepared(slot, sql, returnsStored);
    for (const auto& b : p.bindings)
        p.stmt->setParam(b.param, b.old ? oldRow.at(b.slot) : newRow.at(b.slot));
    try {
        runWaitingWrite([&] { p.stmt->execute(); }, [this] { return describeRow(); });
    } catch (DbError& e) {
        // Another user held the row past the lock timeout: the message names it.
        if (e.kind() == DbError::Kind::LockConflict)
            e.setRecord(describeRow());
        // Rethrows the same object, so the record set just above travels with it.
        throw;
    }
    return p;
}

void Query::writeInsert(std::vector<Value>& row)
{
    Prepared& p = runUpdate(m_insert, m_update.insertSql, row, row, true);
    // Brings back what was stored, such as a value changed by a before-insert trigger. Columns not
    // in `stored` keep the value that was sent.
    for (std::size_t i = 0; i < p.stored.size(); ++i)
        row[p.stored[i]] = asRead(p.stored[i], p.stmt->value(int(i)));
}

// The row is found by its key as read, and written or deleted only when every
// column the modify writes is stored as it was read: another user's save in the
// meantime refuses it, and the savepoint of the post or delete undoes the write.
Query::Prepared& Query::runOnRowAsRead(std::unique_ptr<Prepared>& slot, const QString& sql,
                                       const std::vector<Value>& oldRow, const std::vector<Value>& newRow)
{
    Prepared* written = nullptr;
    try {
        written = &runUpdate(slot, sql, oldRow, newRow, true);
    } catch (const DbError& e) {
        // The engine tells a row still held at the lock timeout and one its holder
        // saved while this write waited alike: the row as stored now tells them apart.
        if (e.kind() == DbError::Kind::LockConflict && slot && changedSince(oldRow, slot->stored))
            throw RecordChangedError();
        throw;
    }
    Prepared& p = *written;
    // No row matched the key as read: it was deleted or its key was changed.
    if (p.stmt->rowsAffected() == 0)
        throw RecordChangedError();
    // The first values returned are those from before the write. If QTY was read as 5 and comes
    // back as 7, someone saved in between. The write has already run by now, so the exception must
    // lead to its undoing.
    for (std::size_t i = 0; i < p.stored.size(); ++i)
        if (field(p.stored[i]).comparedOnSave()
            && !sameStored(asRead(p.stored[i], p.stmt->value(int(i))), oldRow.at(p.stored[i])))
            throw RecordChangedError();
    return p;
}

void Query::writeModify(const std::vector<Value>& oldRow, std::vector<Value>& newRow)
{
    Prepared& p = runOnRowAsRead(m_modify, m_update.modifySql, oldRow, newRow);
    const std::size_t n = p.stored.size();
    // The new values follow the n old ones: for A and B the order is old.A, old.B, new.A, new.B,
    // so with n = 2 the new B is at 3.
    for (std::size_t i = 0; i < n; ++i)
        newRow[p.stored[i]] = asRead(p.stored[i], p.stmt->value(int(n + i)));
}

void Query::writeDelete(const std::vector<Value>& row)
{
    runOnRowAsRead(m_delete, m_update.deleteSql, row, row);
}

bool Query::changedSince(const std::vector<Value>& oldRow, const std::vector<int>& compared)
{
    // A copy, because refreshRow overwrites the row it is given. Columns the refresh does not
    // return stay equal to oldRow and count as unchanged.
    std::vector<Value> now = oldRow;
    const Reread r = refreshRow(now);
    if (r == Reread::Gone)
        return true;
    // Without a refresh statement the answer is false, and runOnRowAsRead passes on the original
    // lock conflict.
    return r == Reread::Found && std::any_of(compared.begin(), compared.end(), [&](int slot) {
               return field(slot).comparedOnSave() && !sameStored(now.at(slot), oldRow.at(slot));
           });
}

DataSet::Reread Query::refreshRow(std::vector<Value>& row)
{
    if (m_update.refreshSql.trimmed().isEmpty())
        return Reread::NoStatement;
    Prepared& p = prepared(m_refresh, m_update.refreshSql);
    // There is just one row here, so ":ID" and ":OLD_ID" both take their value from it.
    for (const auto& b : p.bindings)
        p.stmt->setParam(b.param, row.at(b.slot));
    p.stmt->execute();
    if (!p.stmt->fetch())
        return Reread::Gone;
    for (const auto& [slot, column] : p.columns)
        row[slot] = asRead(slot, p.stmt->value(column));
    // One row is enough; closing ends the cursor so that the kept statement can be executed again.
    p.stmt->close();
    return Reread::Found;
}

qint64 Query::nextGeneratorValue(const Generator& g)
{
    // A generator step is not undone by a rollback, so an abandoned record leaves a gap in the
    // numbers.
    return m_conn
        .scalar(QStringLiteral("select gen_id(%1, %2) from rdb$database").arg(g.name).arg(g.increment), {}, m_tx)
        .asInt();
}

void Query::assignOnNewRecord()
{
    for (const auto& g : m_generators)
        if (g.apply == GeneratorApply::OnNewRecord)
            fieldByName(g.field).setValue(nextGeneratorValue(g));
}

void Query::assignOnPost()
{
    // An edited row keeps its number; without this test, clearing the field in an edit would draw
    // a new one.
    if (state() != DataSetState::Insert)
        return;
    // A value already entered is kept, unlike in assignOnNewRecord, which sets the field without
    // looking.
    for (const auto& g : m_generators)
        if (g.apply == GeneratorApply::OnPost && fieldByName(g.field).isNull())
            fieldByName(g.field).setValue(nextGeneratorValue(g));
}

QStringList Query::keyFields() const
{
    if (!m_keyFields.isEmpty())
        return m_keyFields;
    QStringList keys;
    const QString& source = m_update.deleteSql.isEmpty() ? m_update.modifySql : m_update.deleteSql;
    // "delete from T where A = :OLD_A and B = :OLD_B" gives the keys A and B. Repeated names and
    // those without a field are left out.
    for (const QString& n : parseNamedParams(source).names)
        if (n.startsWith(QStringLiteral("OLD_"), Qt::CaseInsensitive) && !keys.contains(n.mid(4), Qt::CaseInsensitive)
            && findField(n.mid(4)))
            keys << n.mid(4);
    return keys;
}

}  // namespace ctb::db
