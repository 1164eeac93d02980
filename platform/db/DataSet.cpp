/*
 * Holds rows in memory, with one of them current, and lets callers move, filter, edit and post
 * them. Rows come from the source one at a time through fetchNext(), as navigation or a grid needs
 * them. Field reads go through currentValue(), which prefers the probe row, then the edit buffer,
 * then the current row; filters, calculated fields and grids can thus read another row without
 * moving. An edit lives in m_buffer, with m_old beside it, until post() or cancel(), and
 * navigation settles it first through checkBrowseMode(). The fire functions tell the data sources,
 * or note the change while controls are disabled.
 */
#include "DataSet.h"

#include "Abort.h"
#include "DataSource.h"
#include "DbError.h"
#include "Filter.h"
#include "PendingRow.h"
#include "Transaction.h"

#include <optional>

namespace ctb::db {

namespace {
const Value& nullValue()
{
    // One shared null, so that currentValue() can return a reference when there is no row.
    static const Value v;
    return v;
}
}  // namespace

DataSet::DataSet(QString name) : m_name(std::move(name)) {}

DataSet::~DataSet()
{
    // A source that outlives the dataset finds null instead of a dangling pointer.
    for (auto* s : QList<DataSource*>(m_sources))
        s->m_ds = nullptr;
}

// ---------------------------------------------------------------- fields

Field& DataSet::addField(const QString& name, FieldType type, int size, int scale)
{
    // Rows store their values by field index, so the fields may not change while rows are held.
    if (isActive())
        throw UsageError("fields are declared while the dataset is closed");
    // findField() ignores case, so "Total" and "TOTAL" are the same field.
    if (findField(name))
        throw UsageError("field declared twice: " + name.toStdString());
    m_fields.push_back(std::make_unique<Field>(*this, name, type, size, scale, FieldKind::Data));
    // Persistent fields survive close(); clearDynamicFields() drops the others.
    m_fields.back()->m_persistent = true;
    layoutSlots();
    return *m_fields.back();
}

Field& DataSet::addCalculatedField(const QString& name, FieldType type, int size, int scale)
{
    // A calculated field takes a slot in every row like any other; only its kind differs.
    Field& f = addField(name, type, size, scale);
    f.m_kind = FieldKind::Calculated;
    return f;
}

void DataSet::clearFields()
{
    if (isActive())
        throw UsageError("fields are cleared while the dataset is closed");
    m_fields.clear();
    layoutSlots();
}

Field& DataSet::addDynamicField(const QString& name, FieldType type, int size, int scale)
{
    m_fields.push_back(std::make_unique<Field>(*this, name, type, size, scale, FieldKind::Data));
    layoutSlots();
    return *m_fields.back();
}

void DataSet::clearDynamicFields()
{
    std::erase_if(m_fields, [](const std::unique_ptr<Field>& f) { return !f->m_persistent; });
    layoutSlots();
}

// A field's index is its slot in each row's values, so this must run after every change to
// m_fields and before a row is built. Returns the number of fields.
int DataSet::layoutSlots()
{
    int i = 0;
    for (auto& f : m_fields)
        f->m_index = i++;
    return i;
}

Field* DataSet::findField(const QString& name) const
{
    for (const auto& f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field& DataSet::fieldByName(const QString& name) const
{
    if (Field* f = findField(name))
        return *f;
    throw DataSetError(QStringLiteral("%1: Campo '%2' não encontrado.").arg(m_name, name));
}

QList<Field*> DataSet::fields() const
{
    QList<Field*> out;
    for (const auto& f : m_fields)
        out << f.get();
    return out;
}

// Gives the values in the order of the names; an unknown name throws through fieldByName().
std::vector<Value> DataSet::valuesOf(const Record& r, const QStringList& names) const
{
    std::vector<Value> out;
    for (const auto& n : names)
        out.push_back(r.values.at(fieldByName(n).index()));
    return out;
}

// ---------------------------------------------------------------- values

const Value& DataSet::currentValue(int index) const
{
    // The probe comes before the edit buffer: while a filter or a calculation looks at another
    // row, even during an edit, values must come from that row.
    if (m_probe)
        return m_probe->values.at(index);
    if (isEditing())
        return m_buffer.at(index);
    if (m_cur < 0 || m_cur >= int(m_rows.size()))
        return nullValue();
    return m_rows[m_cur].values.at(index);
}

// Old and new differ only for the row being edited; a probed row gives its current value.
const Value& DataSet::oldValueOf(int index) const
{
    if (isEditing() && !m_probe)
        return m_old.at(index);
    return currentValue(index);
}

void DataSet::storeValue(Field& f, const Value& v)
{
    // Both are tested because a filter sets a probe too, without computing. Outside a calculation
    // the value goes to the edit buffer, which is empty when nothing is edited, so at() throws.
    if (m_computing && m_probe) {
        m_probe->values.at(f.index()) = v;
        return;
    }
    m_buffer.at(f.index()) = v;
}

void DataSet::checkActive() const
{
    if (!isActive())
        throw DataSetError(QStringLiteral("%1: Operação não permitida com o conjunto de dados fechado.").arg(m_name));
}

void DataSet::checkEditing() const
{
    if (!isEditing())
        throw DataSetError(QStringLiteral("%1: O conjunto de dados não está em modo de edição ou inclusão.").arg(m_name));
}

void DataSet::afterFieldChange(Field& f)
{
    // A calculated value does not mark the row as modified, so it does not by itself make
    // checkBrowseMode() post.
    if (!f.isCalculated())
        m_modified = true;
    // The calculation runs on a copy of the buffer, since storeValue() writes calculated values to
    // the probe; the whole result then becomes the buffer. onChange comes after it and so reads
    // calculated values that are up to date.
    if (onCalcFields) {
        // Only a dataset with calculated fields pays for the probe's copy.
        Record probe{m_buffer, 0};
        computeCalcFields(probe);
        m_buffer = std::move(probe.values);
    }
    if (f.onChange)
        f.onChange(f);
    fireRecordChanged(&f);
}

void DataSet::computeCalcFields(Record& r)
{
    if (!onCalcFields)
        return;
    // Each calculated field is blanked first, so one the handler skips ends up null instead of
    // keeping an old value. Without calculated fields the handler is not called.
    bool any = false;
    for (auto& f : m_fields)
        if (f->isCalculated()) {
            r.values.at(f->index()) = Value();
            any = true;
        }
    if (!any)
        return;
    // Saved and put back, not just cleared, because this may run while another row is already
    // being probed.
    Record* savedProbe = m_probe;
    const bool savedComputing = m_computing;
    m_probe = &r;
    m_computing = true;
    try {
        onCalcFields(*this);
    } catch (...) {
        m_probe = savedProbe;
        m_computing = savedComputing;
        throw;
    }
    m_probe = savedProbe;
    m_computing = savedComputing;
}

// ---------------------------------------------------------------- life

void DataSet::open()
{
    if (isActive())
        return;
    if (beforeOpen)
        beforeOpen(*this);
    m_rows.clear();
    m_rewritten.clear();
    m_cur = -1;
    m_visibleValid = false;
    try {
        // doOpen() may add fields, so the slots are numbered and the filter is compiled after it.
        doOpen();
        layoutSlots();
        m_filterFn = (m_filtered && !m_filterText.trimmed().isEmpty()) ? compileFilter(m_filterText, *this) : nullptr;
        m_state = DataSetState::Browse;
        // Inside the try because it fetches rows and runs the filter, and a failure there must
        // undo the opening too.
        resetPosition();
    } catch (...) {
        m_state = DataSetState::Inactive;
        m_rows.clear();
        m_rewritten.clear();
        m_cur = -1;
        // A second failure while cleaning up is swallowed, so that the caller gets the one that
        // stopped the opening.
        try {
            doClose();
        } catch (...) {
        }
        clearDynamicFields();
        throw;
    }
    // The loop walks a copy of the list, so a source may attach or detach while it is being told.
    // The other notification loops do the same.
    for (auto* s : QList<DataSource*>(m_sources))
        s->activeChanged();
    fireStateChanged();
    if (afterOpen)
        afterOpen(*this);
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::close()
{
    if (!isActive())
        return;
    // The pending edit is settled while everything is still in place; whatever edit is left after
    // that, closeDiscarding() drops.
    settlePendingRow(PendingRowOperation::Close);
    closeDiscarding();
}

void DataSet::closeDiscarding()
{
    if (!isActive())
        return;
    if (beforeClose)
        beforeClose(*this);
    m_state = DataSetState::Browse;  // an edit in progress is discarded
    m_buffer.clear();
    m_old.clear();
    m_modified = false;
    doClose();
    m_rows.clear();
    m_rewritten.clear();
    m_cur = -1;
    m_bof = m_eof = true;
    m_state = DataSetState::Inactive;
    m_filterFn = nullptr;
    m_visibleValid = false;
    // Comes after the rows and the compiled filter are gone, as both depend on the fields.
    clearDynamicFields();
    for (auto* s : QList<DataSource*>(m_sources))
        s->activeChanged();
    fireStateChanged();
    if (afterClose)
        afterClose(*this);
}

void DataSet::fetchAll()
{
    while (fetchNext()) {
    }
}

bool DataSet::fetchNext()
{
    if (allFetched())
        return false;
    // The list of visible rows is out of date as soon as a row is added.
    m_visibleValid = false;
    std::vector<Value> values(m_fields.size());
    if (!fetchRow(values))
        return false;
    // Brought up to date before the calculation below, so that calculated fields work from the
    // stored values.
    rereadIfRewritten(values);
    Record r{std::move(values), newRecordId()};
    computeCalcFields(r);
    // May move the whole vector: pointers and references to rows do not hold across a fetch.
    m_rows.push_back(std::move(r));
    return true;
}

void DataSet::rereadIfRewritten(std::vector<Value>& values)
{
    // One reread brings in all of the row's changes, so the first match ends the search.
    for (const auto& [slot, value] : m_rewritten)
        if (values[slot] == value) {
            refreshRow(values);
            return;
        }
}

// ---------------------------------------------------------------- navigation

bool DataSet::passes(Record& r)
{
    // With filtering on but neither a text nor a handler, every row passes.
    if (!m_filtered || (!m_filterFn && !onFilterRecord))
        return true;
    Record* saved = m_probe;
    m_probe = &r;
    bool ok;
    try {
        // When both are set, the filter text and the handler must both accept the row.
        ok = (!m_filterFn || m_filterFn(*this)) && (!onFilterRecord || onFilterRecord(*this));
    } catch (...) {
        m_probe = saved;
        throw;
    }
    m_probe = saved;
    return ok;
}

int DataSet::nextVisible(int from)
{
    // No upper bound: the loop ends at a visible row or when the source has no more. From -1 it
    // starts at row 0, and it fetches only when it runs past the rows in memory.
    for (int i = from + 1;; ++i) {
        if (i >= int(m_rows.size()) && !fetchNext())
            return -1;
        // The row being inserted is shown whatever the filter says; its typed values are in the
        // buffer, not in the row the filter would read.
        if (m_state == DataSetState::Insert && i == m_cur)
            return i;
        if (passes(m_rows[i]))
            return i;
    }
}

int DataSet::priorVisible(int from) const
{
    auto* self = const_cast<DataSet*>(this);
    // `from` itself is left out and may lie past the end: with 5 rows, priorVisible(5) starts at
    // row 4. Earlier rows are already in memory, so nothing is fetched.
    for (int i = std::min(from, int(m_rows.size())) - 1; i >= 0; --i)
        if (self->passes(self->m_rows[i]))
            return i;
    return -1;
}

void DataSet::resetPosition()
{
    m_cur = nextVisible(-1);
    m_bof = true;
    m_eof = m_cur < 0;
}

void DataSet::moveTo(int index)
{
    if (index == m_cur)
        return;
    // Runs before m_cur changes, so a handler that throws leaves the current row as it was.
    if (beforeScroll)
        beforeScroll(*this);
    m_cur = index;
    fireDataSetChanged();
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::first()
{
    checkActive();
    checkBrowseMode();
    const int i = nextVisible(-1);
    if (i >= 0)
        moveTo(i);
    m_bof = true;
    m_eof = i < 0;
}

void DataSet::next()
{
    checkActive();
    checkBrowseMode();
    const int i = m_cur < 0 ? -1 : nextVisible(m_cur);
    // At the end the current row stays and only the flag is raised; moveBy() relies on that flag
    // to stop.
    if (i < 0) {
        m_eof = true;
        return;
    }
    moveTo(i);
    m_bof = m_eof = false;
}

void DataSet::prior()
{
    checkActive();
    checkBrowseMode();
    const int i = m_cur < 0 ? -1 : priorVisible(m_cur);
    if (i < 0) {
        m_bof = true;
        return;
    }
    moveTo(i);
    m_bof = m_eof = false;
}

void DataSet::last()
{
    checkActive();
    checkBrowseMode();
    // The last row is known only once the source has no more.
    fetchAll();
    const int i = priorVisible(int(m_rows.size()));
    if (i >= 0)
        moveTo(i);
    m_eof = true;
    m_bof = i < 0;
}

// Returns the steps really made, negative when going back. On row 2 of 4, moveBy(5) reaches rows 3
// and 4, the third next() raises m_eof, and the result is 2.
int DataSet::moveBy(int distance)
{
    int moved = 0;
    while (distance > 0 && !(next(), m_eof)) {
        --distance;
        ++moved;
    }
    while (distance < 0 && !(prior(), m_bof)) {
        ++distance;
        --moved;
    }
    return moved;
}

int DataSet::recNo() const
{
    if (m_cur < 0)
        return 0;
    if (!m_filtered)
        return m_cur + 1;
    // Under a filter the number counts visible rows, so the filter runs on the rows up to the
    // current one. If rows 1 and 3 of 0 to 4 are hidden, the row at index 4 has number 3.
    int n = 0;
    for (int i = 0; i <= m_cur; ++i)
        if ((m_state == DataSetState::Insert && i == m_cur) || const_cast<DataSet*>(this)->passes(
                                                                   const_cast<Record&>(m_rows[i])))
            ++n;
    return n;
}

void DataSet::setRecNo(int n)
{
    checkActive();
    checkBrowseMode();
    // A number past the end stops at the last visible row; zero or less moves nothing, though a
    // pending edit is settled all the same.
    int i = -1;
    for (int k = 0; k < n; ++k) {
        const int j = nextVisible(i);
        if (j < 0)
            break;
        i = j;
    }
    if (i >= 0) {
        moveTo(i);
        m_bof = m_eof = false;
    }
}

int DataSet::recordCount()
{
    checkActive();
    // Counting fetches everything, unlike rowCount(), which counts what is in memory.
    fetchAll();
    if (!m_filtered)
        return int(m_rows.size());
    int n = 0;
    for (int i = nextVisible(-1); i >= 0; i = nextVisible(i))
        ++n;
    return n;
}

bool DataSet::isEmpty()
{
    checkActive();
    return m_cur < 0;
}

namespace {
bool sameValue(const Value& a, const Value& b, const LocateOptions& o)
{
    // A null matches only a null, partial key or not.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    using K = Value::Kind;
    auto numeric = [](K k) { return k == K::Int || k == K::Scaled || k == K::Double || k == K::Bool; };
    if (numeric(a.kind()) && numeric(b.kind()))
        return a.asScaled() == b.asScaled();
    if ((a.kind() == K::Date || a.kind() == K::DateTime) && (b.kind() == K::Date || b.kind() == K::DateTime))
        return a.asDateTime() == b.asDateTime();
    const QString x = a.asString(), y = b.asString();
    const auto cs = o.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // A partial key asks whether the row's text begins with the wanted one: "Mar" finds "Maria",
    // not the reverse.
    return o.partialKey ? x.startsWith(y, cs) : x.compare(y, cs) == 0;
}
}  // namespace

bool DataSet::locate(const QString& fieldNames, const std::vector<Value>& values, LocateOptions options)
{
    checkActive();
    checkBrowseMode();
    const QStringList names = fieldNames.split(u';', Qt::SkipEmptyParts);
    if (names.size() != qsizetype(values.size()))
        throw UsageError("locate: one value per field");
    std::vector<int> columns;
    std::vector<Value> wanted;
    for (qsizetype k = 0; k < names.size(); ++k) {
        Field& f = fieldByName(names[k].trimmed());
        columns.push_back(f.index());
        // Compare in the field's own type, so "7" finds the integer 7.
        wanted.push_back(f.dataType() == FieldType::String || values[k].isNull() ? values[k] : f.coerce(values[k]));
    }
    // Searches from the first visible row, not from the current one, fetching as it goes. Without
    // a match the current row stays where it is.
    for (int i = nextVisible(-1); i >= 0; i = nextVisible(i)) {
        bool all = true;
        for (size_t k = 0; k < columns.size() && all; ++k)
            all = sameValue(m_rows[i].values[columns[k]], wanted[k], options);
        if (all) {
            moveTo(i);
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

Bookmark DataSet::bookmark() const
{
    if (m_cur < 0 || !isActive())
        return {};
    // The id finds the row while it is in memory; the key values find it after a new query, when
    // rows have new ids.
    const QStringList keys = keyFields();
    return {m_rows[m_cur].id, keys.isEmpty() ? std::vector<Value>{} : valuesOf(m_rows[m_cur], keys)};
}

bool DataSet::gotoBookmark(const Bookmark& b)
{
    checkActive();
    checkBrowseMode();
    // An id of 0 marks an empty bookmark. Ids are given as rows are fetched, so looking through
    // the rows in memory is enough.
    if (b.id != 0)
        for (int i = 0; i < int(m_rows.size()); ++i)
            if (m_rows[i].id == b.id && passes(m_rows[i])) {
                moveTo(i);
                m_bof = m_eof = false;
                return true;
            }
    if (!b.key.empty())
        return locate(keyFields().join(u';'), b.key);
    return false;
}

void DataSet::enableControls()
{
    // Disabling is counted: only the call that brings m_disabled to zero notifies, and once for
    // all the changes held back.
    if (m_disabled > 0 && --m_disabled == 0 && m_changedWhileDisabled) {
        m_changedWhileDisabled = false;
        fireStateChanged();
        fireDataSetChanged();
    }
}

// ---------------------------------------------------------------- editing

void DataSet::append() { startInsert(true); }
void DataSet::insert() { startInsert(false); }

void DataSet::startInsert(bool atEnd)
{
    checkActive();
    checkBrowseMode();
    if (!canModify())
        throw DataSetError(QStringLiteral("%1: O conjunto de dados é somente leitura.").arg(m_name));
    if (beforeInsert)
        beforeInsert(*this);
    if (beforeScroll)
        beforeScroll(*this);
    const int previous = m_cur;
    // insert() takes the current row's place and pushes it down; with no current row it goes to
    // the end, like append(). The end is that of the rows fetched so far.
    const int pos = (atEnd || m_cur < 0) ? int(m_rows.size()) : m_cur;
    // A blank row holds the place at once, while the values typed stay in m_buffer until post()
    // swaps them in.
    m_rows.insert(m_rows.begin() + pos, Record{std::vector<Value>(m_fields.size()), newRecordId()});
    m_cur = pos;
    m_buffer = m_rows[pos].values;
    m_old = m_buffer;
    m_state = DataSetState::Insert;
    m_modified = false;
    try {
        assignOnNewRecord();
        if (onNewRecord)
            onNewRecord(*this);
    } catch (...) {
        // Taking the blank row out restores the earlier numbering, so the index in `previous` is
        // right again.
        m_rows.erase(m_rows.begin() + pos);
        m_cur = previous;
        m_state = DataSetState::Browse;
        m_buffer.clear();
        m_old.clear();
        m_modified = false;
        fireStateChanged();
        fireDataSetChanged();
        throw;
    }
    // Defaults do not count as typed: leaving a new row that nobody touched cancels it instead of
    // posting it.
    m_modified = false;
    m_bof = m_eof = false;
    fireStateChanged();
    fireDataSetChanged();
    if (afterInsert)
        afterInsert(*this);
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::edit()
{
    checkActive();
    if (isEditing())
        return;
    // With no row to edit, a new one is begun.
    if (m_cur < 0) {
        insert();
        return;
    }
    if (!canModify())
        throw DataSetError(QStringLiteral("%1: O conjunto de dados é somente leitura.").arg(m_name));
    if (beforeEdit)
        beforeEdit(*this);
    m_buffer = m_rows[m_cur].values;
    // The row as read goes to writeModify() along with the new values.
    m_old = m_buffer;
    m_state = DataSetState::Edit;
    m_modified = false;
    fireStateChanged();
    if (afterEdit)
        afterEdit(*this);
}

void DataSet::checkRequired()
{
    for (const auto& f : m_fields)
        if (f->required() && !f->isCalculated() && f->value().isNull())
            throw DataSetError(QStringLiteral("Campo '%1' deve ter um valor.").arg(f->displayLabel()));
}

void DataSet::post()
{
    checkActive();
    if (!isEditing())
        return;
    // Lets the sources put values they still hold into the buffer before the rules and checks see
    // it.
    fireUpdateData();
    try {
        // A retry runs the whole body again, beforePost included, in a new write unit.
        runWrite(onPostError, [this] {
            // BeforePost and the write share one savepoint: a refused or failed
            // write also undoes what the rule wrote on the side.
            auto unit = beginWriteUnit();
            if (beforePost)
                beforePost(*this);
            // Comes before checkRequired(), so a value filled in here or by beforePost satisfies a
            // required field.
            assignOnPost();
            checkRequired();
            // A modify may be refused once it ran (the row was changed by another
            // user since it was read): it keeps the savepoint that undoes it.
            if (unit && m_state == DataSetState::Insert)
                unit->lastWriteFollows();
            if (m_state == DataSetState::Insert)
                writeInsert(m_buffer);
            else
                writeModify(m_old, m_buffer);
            if (unit)
                unit->commit();
        });
    } catch (const RecordChangedError&) {
        // Any other failure leaves the dataset editing with its buffer intact, so the values can
        // be corrected and posted again.
        rereadRefusedRow();
        throw;
    }
    // Swapped, not moved: the buffers keep their room for the next row.
    m_rows[m_cur].values.swap(m_buffer);
    m_buffer.clear();
    m_old.clear();
    m_state = DataSetState::Browse;
    m_modified = false;
    // A sorted dataset may move the row, so m_cur takes the index it gets back. The filter is not
    // applied here: a posted row it would hide stays current.
    m_cur = placeOfPostedRow(m_cur);
    fireStateChanged();
    fireDataSetChanged();
    if (afterPost)
        afterPost(*this);
}

void DataSet::runWrite(const ErrorEvent& onError, const std::function<void()>& write)
{
    // Goes round again only when the handler answers Retry. An Abort skips the handler, and
    // without a handler the error goes on.
    for (;;) {
        try {
            write();
            return;
        } catch (const ctb::Abort&) {
            throw;
        } catch (const std::exception& e) {
            const DataAction action = onError ? onError(*this, e) : DataAction::Fail;
            if (action == DataAction::Retry)
                continue;
            if (action == DataAction::Abort)
                throw ctb::Abort();
            // Rethrows the original object, so post() and deleteRecord() can still recognise a
            // RecordChangedError.
            throw;
        }
    }
}

// The current row leaves the rows; the next one shown, else the prior, is current.
void DataSet::dropCurrentRow()
{
    const int removed = m_cur;
    m_rows.erase(m_rows.begin() + removed);
    m_visibleValid = false;
    // After the erase, the following row has the index `removed`. When row 2 goes, old row 3 is
    // now row 2, and nextVisible(1) looks there first.
    m_cur = nextVisible(removed - 1);
    if (m_cur < 0)
        m_cur = priorVisible(removed);
    m_bof = m_eof = m_cur < 0;
}

// Another user changed or deleted the row since it was read: what was typed
// over it goes, and the row shows what is stored now, or goes when it is gone.
void DataSet::rereadRefusedRow()
{
    // The edit goes first, so that the reread and the calculation below work on the stored row and
    // not on a buffer.
    discardEdit();
    if (m_cur >= 0) {
        const Reread r = refreshRow(m_rows[m_cur].values);
        if (r == Reread::Found) {
            computeCalcFields(m_rows[m_cur]);
        } else if (r == Reread::Gone) {
            dropCurrentRow();
        }
    }
    fireStateChanged();
    fireDataSetChanged();
}

void DataSet::discardEdit()
{
    m_visibleValid = false;
    if (m_state == DataSetState::Insert) {
        m_rows.erase(m_rows.begin() + m_cur);
        // Set before the search: in Insert state nextVisible() would take the row at m_cur for the
        // new one and skip the filter.
        m_state = DataSetState::Browse;
        // The row that slid into the freed place becomes current if it is shown, else the nearest
        // visible one before it, else one after it.
        if (m_cur >= int(m_rows.size()) || !passes(m_rows[m_cur])) {
            const int p = priorVisible(m_cur);
            m_cur = p >= 0 ? p : nextVisible(m_cur - 1);
        }
    }
    m_state = DataSetState::Browse;
    m_buffer.clear();
    m_old.clear();
    m_modified = false;
    m_bof = m_eof = m_cur < 0;
}

void DataSet::cancel()
{
    checkActive();
    if (!isEditing())
        return;
    if (beforeCancel)
        beforeCancel(*this);
    discardEdit();
    fireStateChanged();
    fireDataSetChanged();
    if (afterCancel)
        afterCancel(*this);
}

void DataSet::updateRecord()
{
    if (isEditing())
        fireUpdateData();
}

void DataSet::checkBrowseMode()
{
    checkActive();
    if (!isEditing())
        return;
    // Asked first because a value a source hands in may set m_modified, which decides between post
    // and cancel. If post() throws, the caller's move does not take place.
    fireUpdateData();
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::deleteRecord()
{
    checkActive();
    // A row being inserted was not written yet, so dropping the insert is enough.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_cur < 0)
        throw DataSetError(QStringLiteral("%1: Não há registro para excluir.").arg(m_name));
    if (!canModify())
        throw DataSetError(QStringLiteral("%1: O conjunto de dados é somente leitura.").arg(m_name));
    // The rules see the row as stored; an edit in progress comes back when the
    // delete is refused by a rule or fails, so nothing typed is lost. Refused over
    // another clerk's change, the row is read again, as after a refused save.
    struct PendingEdit {
        std::vector<Value> buffer, old;
        bool modified = false;
    };
    std::optional<PendingEdit> pending;
    if (m_state == DataSetState::Edit) {
        pending = PendingEdit{m_buffer, m_old, m_modified};
        discardEdit();
        fireStateChanged();
    }
    try {
        runWrite(onDeleteError, [this] {
            auto unit = beginWriteUnit();
            if (beforeDelete)
                beforeDelete(*this);
            if (beforeScroll)
                beforeScroll(*this);
            // The delete may be refused once it ran (the row was changed by another
            // user since it was read): it keeps the savepoint that undoes it.
            writeDelete(m_rows[m_cur].values);
            if (unit)
                unit->commit();
        });
    } catch (const RecordChangedError&) {
        // Another user's row is shown as stored now; an edit begun over the row as
        // read would be refused in its turn.
        rereadRefusedRow();
        throw;
    } catch (...) {
        // Leaving Edit state kept m_cur where it was, so the saved buffers go back over the same
        // row.
        if (pending) {
            m_buffer = std::move(pending->buffer);
            m_old = std::move(pending->old);
            m_modified = pending->modified;
            m_state = DataSetState::Edit;
            fireStateChanged();
            fireDataSetChanged();
        }
        throw;
    }
    // The row leaves memory only after the write went through.
    dropCurrentRow();
    fireDataSetChanged();
    if (afterDelete)
        afterDelete(*this);
    if (afterScroll)
        afterScroll(*this);
}

void DataSet::refresh()
{
    checkActive();
    settlePendingRow(PendingRowOperation::Refresh);
    if (beforeRefresh)
        beforeRefresh(*this);
    // When the source can reread a single row, only the current one is read; otherwise everything
    // is queried again.
    if (m_cur >= 0 && refreshRow(m_rows[m_cur].values) != Reread::NoStatement) {
        computeCalcFields(m_rows[m_cur]);
    } else {
        // Both are taken while the old rows are still there. After the new query the key finds the
        // row; without key fields the old position is used, and position 1 needs no move, as
        // resetPosition() already stands there.
        const Bookmark b = bookmark();
        const int position = recNo();
        requery();
        m_rows.clear();
        m_rewritten.clear();
        resetPosition();
        if (!b.key.empty())
            locate(keyFields().join(u';'), b.key);
        else if (position > 1)
            setRecNo(position);
    }
    fireDataSetChanged();
    if (afterRefresh)
        afterRefresh(*this);
}

QString DataSet::describeRow()
{
    if (onDescribeRow)
        return onDescribeRow(*this);
    QStringList partes;
    // A key without a field of that name is left out instead of raising an error.
    for (const QString& k : keyFields())
        if (Field* f = findField(k))
            partes << f->displayLabel() + u' ' + f->displayText();
    return partes.join(QStringLiteral(", "));
}

void DataSet::refreshRowsWhere(const QString& fieldName, const Value& value)
{
    checkActive();
    const int slot = fieldByName(fieldName).index();
    // A row not fetched yet may be read already by the source (a server hands rows
    // over in batches): it is read again when it comes.
    if (!allFetched())
        m_rewritten.emplace_back(slot, value);
    bool changed = false;
    // The row being edited is passed over, so its stored values do not change under the edit.
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (!(isEditing() && i == m_cur) && m_rows[i].values[slot] == value
            && refreshRow(m_rows[i].values) == Reread::Found) {
            computeCalcFields(m_rows[i]);
            changed = true;
        }
    if (changed) {
        m_visibleValid = false;
        fireDataSetChanged();
    }
}

// ---------------------------------------------------------------- filter

void DataSet::setFilter(const QString& text)
{
    if (text == m_filterText)
        return;
    if (isActive())
        checkBrowseMode();
    const QString previous = m_filterText;
    m_filterText = text;
    // A text that does not compile is put back to the previous one. While filtering is off the
    // text is not compiled, so an error in it shows up in setFiltered(true) or open().
    try {
        applyFilter();
    } catch (...) {
        m_filterText = previous;
        throw;
    }
}

void DataSet::setFiltered(bool on)
{
    if (on == m_filtered)
        return;
    if (isActive())
        checkBrowseMode();
    m_filtered = on;
    try {
        applyFilter();
    } catch (...) {
        // The old value is the opposite of `on`, since equal values returned above.
        m_filtered = !on;
        throw;
    }
}

void DataSet::applyFilter()
{
    if (!isActive())
        return;
    // Compiled into a local first: if that throws, the filter in force stays.
    auto fn = (m_filtered && !m_filterText.trimmed().isEmpty()) ? compileFilter(m_filterText, *this) : nullptr;
    m_filterFn = std::move(fn);
    // The current row stays if it still passes; otherwise the next visible row is taken, else the
    // nearest one before.
    if (m_cur < 0 || !passes(m_rows[m_cur])) {
        const int i = nextVisible(m_cur);
        const int j = i >= 0 ? i : priorVisible(std::max(m_cur, 0));
        if (beforeScroll)
            beforeScroll(*this);
        m_cur = j;
        if (afterScroll)
            afterScroll(*this);
    }
    m_bof = m_eof = m_cur < 0;
    fireDataSetChanged();
}

// ---------------------------------------------------------------- rows by position

const std::vector<int>& DataSet::visibleRows()
{
    // Maps positions in the grid to indexes in m_rows. With rows 1 and 3 of 0 to 4 hidden the list
    // is 0, 2, 4, so position 1 is row 2. Changes to rows, filter or state clear m_visibleValid.
    if (!m_visibleValid) {
        m_visible.clear();
        for (int i = 0; i < int(m_rows.size()); ++i)
            if ((m_state == DataSetState::Insert && i == m_cur) || passes(m_rows[i]))
                m_visible.push_back(i);
        m_visibleValid = true;
    }
    return m_visible;
}

int DataSet::rowCount()
{
    if (!isActive())
        return 0;
    return filtering() ? int(visibleRows().size()) : int(m_rows.size());
}

int DataSet::fetchMore(int rows)
{
    // Fetched rows go to the end, behind a row being appended, so none are added during an insert.
    if (!isActive() || m_state == DataSetState::Insert)
        return 0;
    int n = 0;
    while (n < rows && fetchNext())
        ++n;
    return n;
}

int DataSet::rowIndex(int row)
{
    if (!isActive() || row < 0)
        return -1;
    // Fetches one row at a time and counts again, because under a filter a fetched row may be
    // hidden.
    while (row >= rowCount())
        if (fetchMore(1) == 0)
            return -1;
    return filtering() ? visibleRows()[row] : row;
}

bool DataSet::withRow(int row, const std::function<void()>& fn)
{
    const int i = rowIndex(row);
    if (i < 0 || i >= int(m_rows.size()))
        return false;
    // The row being edited is read from the buffer, so typed values show. With a probe already
    // set, reads would go to that one, so the row is probed like any other.
    if (i == m_cur && isEditing() && !m_probe) {
        fn();
        return true;
    }
    Record* saved = m_probe;
    // Valid only while m_rows stays as it is: fn must not fetch, insert or delete rows.
    m_probe = &m_rows[i];
    try {
        fn();
    } catch (...) {
        m_probe = saved;
        throw;
    }
    m_probe = saved;
    return true;
}

void DataSet::forEachRowOnce(const std::function<void()>& fn)
{
    checkActive();
    checkBrowseMode();
    Record* saved = m_probe;
    bool dropped = false;
    try {
        // Rows in memory come first and are kept; fn must not change m_rows during this loop.
        for (Record& r : m_rows)
            if (passes(r)) {
                m_probe = &r;
                fn();
            }
        // The remaining rows pass through this one record and are not stored, so a large result
        // needs little memory.
        Record r;
        while (!allFetched()) {
            r.values.assign(m_fields.size(), Value());
            if (!fetchRow(r.values))
                break;
            rereadIfRewritten(r.values);
            dropped = true;
            r.id = newRecordId();
            computeCalcFields(r);
            if (passes(r)) {
                m_probe = &r;
                fn();
            }
        }
    } catch (...) {
        m_probe = saved;
        // The rows read past cannot be shown again, so the dataset closes, whether the walk ended
        // or failed.
        if (dropped)
            closeDiscarding();
        throw;
    }
    // Put back before closing, since m_probe may point at the local record.
    m_probe = saved;
    if (dropped)
        closeDiscarding();
}

QString DataSet::rowText(int row, const Field& f, bool display)
{
    QString text;
    // For a row that does not exist the function is not run and the text stays empty; rowValue()
    // gives a null in the same way.
    withRow(row, [&] { text = display ? f.displayText() : f.editText(); });
    return text;
}

Value DataSet::rowValue(int row, const Field& f)
{
    Value v;
    withRow(row, [&] { v = f.value(); });
    return v;
}

Bookmark DataSet::rowBookmark(int row)
{
    const int i = rowIndex(row);
    if (i < 0)
        return {};
    const QStringList keys = keyFields();
    return {m_rows[i].id, keys.isEmpty() ? std::vector<Value>{} : valuesOf(m_rows[i], keys)};
}

// ---------------------------------------------------------------- notifications

void DataSet::notifyDataSetChanged() { fireDataSetChanged(); }

void DataSet::fireDataSetChanged()
{
    m_visibleValid = false;
    if (m_disabled > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    for (auto* s : QList<DataSource*>(m_sources))
        s->dataSetChanged();
}

void DataSet::fireRecordChanged(Field* f)
{
    // While disabled, which field changed is lost: enableControls() reports a change of the whole
    // dataset.
    if (m_disabled > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    for (auto* s : QList<DataSource*>(m_sources))
        s->recordChanged(f);
}

void DataSet::fireStateChanged()
{
    m_visibleValid = false;  // a row being inserted is shown whatever the filter
    if (m_disabled > 0) {
        m_changedWhileDisabled = true;
        return;
    }
    for (auto* s : QList<DataSource*>(m_sources))
        s->stateChanged();
}

void DataSet::fireUpdateData()
{
    // Nothing is noted for later here: this asks for input and does not report a change.
    if (m_disabled > 0)
        return;
    for (auto* s : QList<DataSource*>(m_sources))
        s->updateData();
}

}  // namespace ctb::db
