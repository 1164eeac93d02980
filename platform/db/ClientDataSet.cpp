/*
 * Holds a data set's rows in memory and keeps them in index order. The index is given as field
 * names, which setIndexFieldNames turns into the slot keys that before() compares. A change of
 * index sorts all the rows, while placeOfPostedRow moves a single row and relies on the others
 * being in order already. Pending edits are settled before the rows are cleared or reordered.
 */
#include "ClientDataSet.h"

#include "DbError.h"
#include "PendingRow.h"

#include <algorithm>

namespace ctb::db {

ClientDataSet::ClientDataSet(QString name) : DataSet(std::move(name)) {}

ClientDataSet::~ClientDataSet() = default;

void ClientDataSet::doOpen()
{
    if (fieldCount() == 0)
        throw DataSetError(QStringLiteral("%1: Nenhum campo definido.").arg(name()));
    // Names set before any field existed were stored without keys, so they are resolved again now
    // that the fields are there.
    setIndexFieldNames(m_index, m_descending, m_caseInsensitive);
}

void ClientDataSet::emptyDataSet()
{
    checkActive();
    settlePendingRow(PendingRowOperation::Empty);
    m_rows.clear();
    resetPosition();
    notifyDataSetChanged();
}

void ClientDataSet::setIndexFieldNames(const QString& fields, const QString& descending, const QString& caseInsensitive)
{
    auto names = [](const QString& s) {
        QStringList out;
        for (const auto& n : s.split(u';', Qt::SkipEmptyParts))
            out << n.trimmed();
        return out;
    };
    const QStringList desc = names(descending), ci = names(caseInsensitive);
    // Built apart from m_keys, so an exception while resolving a name leaves the old index in
    // force.
    std::vector<Key> keys;
    if (isActive() || fieldCount() > 0)
        for (const QString& n : names(fields)) {
            const Field& f = fieldByName(n);
            keys.push_back({f.index(), desc.contains(n, Qt::CaseInsensitive), ci.contains(n, Qt::CaseInsensitive)});
        }
    if (isActive())
        settlePendingRow(PendingRowOperation::Sort);
    m_index = fields;
    m_descending = descending;
    m_caseInsensitive = caseInsensitive;
    m_keys = std::move(keys);
    if (isActive())
        sortRows();
}

namespace {
int compare(const Value& a, const Value& b, bool caseInsensitive)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);  // nulls first
    using K = Value::Kind;
    auto numeric = [](K k) { return k == K::Int || k == K::Scaled || k == K::Double || k == K::Bool; };
    if (numeric(a.kind()) && numeric(b.kind())) {
        if (a.kind() == K::Double || b.kind() == K::Double)
            return a.asDouble() < b.asDouble() ? -1 : a.asDouble() > b.asDouble() ? 1 : 0;
        const auto c = a.asScaled() <=> b.asScaled();
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (a.kind() == K::Date && b.kind() == K::Date)
        return a.asDate() < b.asDate() ? -1 : a.asDate() > b.asDate() ? 1 : 0;
    // A date against a date-time is compared as two date-times.
    if (a.kind() == K::DateTime || b.kind() == K::DateTime)
        return a.asDateTime() < b.asDateTime() ? -1 : a.asDateTime() > b.asDateTime() ? 1 : 0;
    const int c = QString::compare(a.asString(), b.asString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}
}  // namespace

bool ClientDataSet::before(const Record& a, const Record& b) const
{
    for (const Key& k : m_keys) {
        int c = compare(a.values[k.slot], b.values[k.slot], k.caseInsensitive);
        // Negating the result also turns the nulls round, so they come last under a descending
        // key.
        if (k.descending)
            c = -c;
        if (c != 0)
            return c < 0;
    }
    // This tie-break is what keeps equal rows in order, as std::sort is not stable. With no keys
    // at all, the rows go back to id order.
    return a.id < b.id;  // equal keys: the order they came in
}

void ClientDataSet::sortRows()
{
    // The current row is remembered by id because its index changes in the sort.
    const quint64 current = m_cur >= 0 ? m_rows[m_cur].id : 0;
    std::sort(m_rows.begin(), m_rows.end(), [this](const Record& a, const Record& b) { return before(a, b); });
    m_cur = -1;
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_rows[i].id == current)
            m_cur = i;
    if (m_cur < 0)
        resetPosition();
    notifyDataSetChanged();
}

int ClientDataSet::placeOfPostedRow(int current)
{
    if (m_keys.empty())
        return current;
    // A row appended last or edited outside its keys stays where it is: moving it
    // out and back would shift every row after it.
    const int last = int(m_rows.size()) - 1;
    // Looking at the two neighbours is enough, since the other rows are in order.
    if ((current == 0 || before(m_rows[current - 1], m_rows[current])) &&
        (current == last || before(m_rows[current], m_rows[current + 1])))
        return current;
    Record row = std::move(m_rows[current]);
    m_rows.erase(m_rows.begin() + current);
    // With the row taken out, the rest is sorted, as the binary search requires. If 10, 20, 30 has
    // its first key edited to 25, the search over 20, 30 gives place 1.
    auto at = std::upper_bound(m_rows.begin(), m_rows.end(), row,
                               [this](const Record& a, const Record& b) { return before(a, b); });
    // Computed before the insert, which may invalidate the iterator.
    const int place = int(at - m_rows.begin());
    m_rows.insert(at, std::move(row));
    return place;
}

void ClientDataSet::copyRowsFrom(DataSet& source)
{
    checkActive();
    std::vector<std::pair<Field*, Field*>> pairs;
    // Fields are matched by name once, before the loop; calculated fields and those the source
    // lacks are left out.
    for (Field* f : fields())
        if (!f->isCalculated())
            if (Field* s = source.findField(f->fieldName()))
                pairs.emplace_back(f, s);
    disableControls();
    try {
        for (source.first(); !source.eof(); source.next()) {
            append();
            for (auto& [to, from] : pairs)
                to->setValue(from->value());
            post();
        }
    } catch (...) {
        // Drops the half-filled row; rows posted before the failure stay. Controls are enabled
        // again on both paths to balance the disableControls above.
        if (isEditing())
            cancel();
        enableControls();
        throw;
    }
    enableControls();
}

}  // namespace ctb::db
