#pragma once
// The dataset: rows, a current row, a state (browse, edit, insert), fields, and
// the events that carry the system's rules. A post runs BeforePost and the row's
// write under one savepoint, so side writes made by the rule live and die with
// the row. Query (database rows fetched on demand) and ClientDataSet (rows in
// memory) build on it.

#include "Field.h"
#include "Transaction.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace ctb::db {

class DataSource;
enum class PendingRowOperation;  // PendingRow.h

enum class DataSetState { Inactive, Browse, Edit, Insert };
enum class DataAction { Fail, Abort, Retry };

// Errors of the dataset layer that the user reads (a required field, an empty
// dataset): the text is Portuguese and the window shows it as it is.
class DataSetError : public std::runtime_error {
public:
    explicit DataSetError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString& text() const { return m_text; }

private:
    QString m_text;
};

// A modify or delete through the update object found no row by the key it was
// read with (another user deleted it or changed its key), or a modify found the
// row's stored columns changed since it was read (another user saved it
// meanwhile). The post or delete fails, so it never passes for done, and nothing
// is written: a refused post reads the row again.
class RecordChangedError : public DataSetError {
public:
    RecordChangedError() : DataSetError(Text()) {}
    // The same, naming the record: "<registro>: O registro foi alterado ...".
    explicit RecordChangedError(const QString& registro) : DataSetError(registro + QStringLiteral(": ") + Text()) {}

private:
    static QString Text()
    {
        return QStringLiteral("O registro foi alterado ou excluído por outro usuário. Atualize a consulta e tente "
                              "novamente.");
    }
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;  // texts match by their start
};

// A position that survives a refresh: the row itself while it is loaded, its key
// values when the rows were read anew.
struct Bookmark {
    quint64 id = 0;
    std::vector<Value> key;
    bool isValid() const { return id != 0 || !key.empty(); }
};

class DataSet {
public:
    using Event = std::function<void(DataSet&)>;
    using ErrorEvent = std::function<DataAction(DataSet&, const std::exception&)>;
    using FilterEvent = std::function<bool(DataSet&)>;

    explicit DataSet(QString name = {});
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    const QString& name() const { return m_name; }
    void setName(const QString& n) { m_name = n; }

    // ---- fields
    // Persistent fields are declared once and survive close, a new statement and
    // reopen. Without them, fields are made from what the data offers on open.
    Field& addField(const QString& name, FieldType type, int size = 0, int scale = 0);
    Field& addCalculatedField(const QString& name, FieldType type, int size = 0, int scale = 0);
    // Drops every declared field, so that a closed dataset is defined anew.
    void clearFields();
    Field* findField(const QString& name) const;
    Field& fieldByName(const QString& name) const;  // raises DataSetError naming the field
    Field& field(int i) const { return *m_fields.at(i); }
    int fieldCount() const { return int(m_fields.size()); }
    QList<Field*> fields() const;

    // ---- life
    DataSetState state() const { return m_state; }
    bool isActive() const { return m_state != DataSetState::Inactive; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }
    void open();
    // A row typed and not saved goes through the pending-row policy first
    // (PendingRow.h); an edit nobody changed is cancelled.
    void close();
    void setActive(bool active) { active ? open() : close(); }

    // ---- navigation (each first posts an edit in progress; a refused post stops it)
    void first();
    void next();
    void prior();
    void last();
    int moveBy(int distance);
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    // 1-based among the rows the filter shows; 0 when there is none.
    int recNo() const;
    void setRecNo(int n);
    // Every row the filter shows, reading all rows that are not fetched yet.
    int recordCount();
    bool isEmpty();
    // Case-insensitive and partial options apply to texts; several fields are
    // named "A;B" with one value each.
    bool locate(const QString& fields, const std::vector<Value>& values, LocateOptions options = {});
    Bookmark bookmark() const;
    bool gotoBookmark(const Bookmark& b);

    // Data sources are not told of changes while controls are disabled; enabling
    // them again tells them once.
    void disableControls() { ++m_disabled; }
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

    // ---- editing
    void append();
    void insert();
    void edit();
    void post();
    void cancel();
    void deleteRecord();
    bool isModified() const { return m_modified; }
    // The text the controls hold reaches the row's fields, as it does first thing in
    // a post: isModified() then also sees what was typed in a control that still
    // has the focus.
    void updateRecord();
    // Posts an edit in progress (cancels a new row nobody touched).
    void checkBrowseMode();
    // Re-reads the current row (or the rows, keeping the position); a typed row
    // goes through the pending-row policy first.
    void refresh();
    // Reads again, in place, each fetched row whose field holds the value: a row
    // a rule rewrote by a statement of its own. The cursor does not move; a row
    // no longer found stays as it was.
    void refreshRowsWhere(const QString& field, const Value& value);
    virtual bool canModify() const { return true; }

    // ---- filter: the text is kept when filtering is switched off
    void setFilter(const QString& text);
    const QString& filter() const { return m_filterText; }
    void setFiltered(bool on);
    bool filtered() const { return m_filtered; }

    // ---- events, each handler receiving the dataset
    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeInsert, afterInsert, onNewRecord;
    Event beforeEdit, afterEdit;
    Event beforePost, afterPost;
    Event beforeCancel, afterCancel;
    Event beforeDelete, afterDelete;
    Event beforeScroll, afterScroll;
    Event beforeRefresh, afterRefresh;
    Event onCalcFields;
    ErrorEvent onPostError, onDeleteError;
    FilterEvent onFilterRecord;
    // Names the current row for the user (a write that waits on it, or could not
    // have it); without it, its key fields by their labels ("Código 5").
    std::function<QString(DataSet&)> onDescribeRow;
    QString describeRow();

    // Rows fetched so far (a Query reads on demand).
    int fetchedCount() const { return int(m_rows.size()) - (m_state == DataSetState::Insert ? 1 : 0); }

    // ---- rows by position, for grids and lists: the rows fetched so far that
    // the filter shows (a row being inserted among them), numbered from 0 and
    // read without moving the cursor.
    int rowCount();
    bool canFetchMore() const { return isActive() && !allFetched(); }
    // Reads up to `rows` more rows from the source; how many came. Nothing is
    // read while a row is being inserted, as read rows would land after it.
    int fetchMore(int rows);
    int currentRow() const { return recNo() - 1; }  // -1 when there is none
    // Runs fn with the fields reading that row (the current row while editing
    // reads its edit buffer), fetching up to it; false when there is no such row.
    bool withRow(int row, const std::function<void()>& fn);
    // Runs fn with the fields reading every row the filter shows, in order: the
    // rows fetched so far, then the rest as the source gives them, each dropped
    // once fn has seen it, so a pass over a long result never holds it whole.
    // When a row was dropped the dataset no longer holds its rows and is closed
    // after, however the pass ends. An edit in progress is posted first.
    void forEachRowOnce(const std::function<void()>& fn);
    // The field's display (or edit) text of that row: OnGetText sees the row.
    QString rowText(int row, const Field& f, bool display = true);
    Value rowValue(int row, const Field& f);
    Bookmark rowBookmark(int row);

protected:
    struct Record {
        std::vector<Value> values;
        quint64 id = 0;
    };

    // Implemented by the kinds of dataset.
    virtual void doOpen() = 0;                                  // makes fields; rows come from fetchRow
    virtual void doClose() {}
    virtual bool fetchRow(std::vector<Value>& /*row*/) { return false; }  // next source row
    virtual bool allFetched() const { return true; }
    virtual void fetchAll();
    virtual std::unique_ptr<UnitOfWork> beginWriteUnit() { return nullptr; }
    // The row written takes back what the database stored (its rounding, a
    // value the database gave), so that the next save compares with it.
    virtual void writeInsert(std::vector<Value>& /*row*/) {}
    virtual void writeModify(const std::vector<Value>& /*oldRow*/, std::vector<Value>& /*newRow*/) {}
    virtual void writeDelete(const std::vector<Value>& /*row*/) {}
    virtual void assignOnNewRecord() {}
    virtual void assignOnPost() {}
    // Re-reads one row in place, found by its values as they are; NoStatement when
    // it cannot (the rows are read anew instead), Gone when no row is found (the
    // row is left as it was).
    enum class Reread { NoStatement, Found, Gone };
    virtual Reread refreshRow(std::vector<Value>& /*row*/) { return Reread::NoStatement; }
    // Reads the rows anew from the source, keeping the fields.
    virtual void requery() {}
    virtual QStringList keyFields() const { return {}; }
    // A new row goes where the order says (memory tables with an index).
    virtual int placeOfPostedRow(int current) { return current; }
    // Whether rows outlive a close (a table's do; a memory table's are gone).
    virtual bool rowsOutliveClose() const { return true; }

    // Before an operation that would drop the row in edit: an untouched edit is
    // cancelled, a typed one goes through the pending-row policy (PendingRow.cpp).
    void settlePendingRow(PendingRowOperation operation, const QString& window = {});
    friend void settlePendingRowsOfWindow(const QList<DataSet*>& dataSets, const QString& window);
    // Closes discarding an edit in progress: for destructors and the layer's
    // own closes, which never ask.
    void closeDiscarding();

    // For kinds of dataset: fields made on open, dropped on close.
    Field& addDynamicField(const QString& name, FieldType type, int size, int scale);
    void clearDynamicFields();
    void checkActive() const;
    void checkEditing() const;
    // Values of `row` for the named fields.
    std::vector<Value> valuesOf(const Record& r, const QStringList& names) const;
    // Rows in order; the kinds of dataset may reorder them while browsing.
    std::vector<Record> m_rows;
    int m_cur = -1;
    quint64 newRecordId() { return ++m_lastId; }
    void computeCalcFields(Record& r);
    void notifyDataSetChanged();
    void resetPosition();
    // Appends a row read by fetchRow; false at the end.
    bool fetchNext();

private:
    friend class Field;
    friend class DataSource;
    enum class Probe { None, Row, Buffer };

    const Value& currentValue(int index) const;
    const Value& oldValueOf(int index) const;
    void storeValue(Field& f, const Value& v);
    void afterFieldChange(Field& f);

    bool passes(Record& r);
    int nextVisible(int from);  // first visible index > from, fetching as needed; -1 when none
    int priorVisible(int from) const;
    void moveTo(int index);
    void startInsert(bool atEnd);
    void checkRequired();
    // Runs a post's or delete's write; a failure goes to its error event, whose
    // answer retries it, turns it into the silent abort or lets it through.
    void runWrite(const ErrorEvent& onError, const std::function<void()>& write);
    void discardEdit();
    void rereadRefusedRow();
    // A row being fetched that a rule rewrote since the rows were read (refreshRowsWhere).
    void rereadIfRewritten(std::vector<Value>& values);
    void dropCurrentRow();
    void fireDataSetChanged();
    void fireRecordChanged(Field* f);
    void fireStateChanged();
    void fireUpdateData();
    void applyFilter();
    int layoutSlots();
    // Index in m_rows of a visible row, fetching up to it; -1 when there is none.
    int rowIndex(int row);
    const std::vector<int>& visibleRows();
    bool filtering() const { return m_filtered && (m_filterFn || onFilterRecord); }

    QString m_name;
    std::vector<std::unique_ptr<Field>> m_fields;
    DataSetState m_state = DataSetState::Inactive;
    bool m_bof = true, m_eof = true;
    bool m_modified = false;
    bool m_computing = false;  // calculated fields may be set
    std::vector<Value> m_buffer, m_old;
    Record* m_probe = nullptr;  // the row a filter or calculation looks at
    int m_disabled = 0;
    bool m_changedWhileDisabled = false;
    quint64 m_lastId = 0;
    QString m_filterText;
    bool m_filtered = false;
    std::function<bool(DataSet&)> m_filterFn;
    QList<DataSource*> m_sources;
    // Filtered datasets: m_rows indexes of the visible rows, rebuilt on demand.
    std::vector<int> m_visible;
    bool m_visibleValid = false;
    std::vector<std::pair<int, Value>> m_rewritten;  // (field slot, value) of rows rewritten, not fetched yet
};

// Detaches an event handler (of a dataset or a field) for a scope and always
// puts it back, also when the scope ends by an exception.
template <class Handler>
class DetachedHandler {
public:
    explicit DetachedHandler(Handler& slot) : m_slot(slot), m_saved(std::move(slot)) { m_slot = nullptr; }
    ~DetachedHandler() { m_slot = std::move(m_saved); }
    DetachedHandler(const DetachedHandler&) = delete;
    DetachedHandler& operator=(const DetachedHandler&) = delete;

private:
    Handler& m_slot;
    Handler m_saved;
};

// Controls off for a pass that fills or walks a dataset: when the scope ends, also
// by an exception, a row still being edited is cancelled and the controls come
// back on.
class ControlsDisabled {
public:
    explicit ControlsDisabled(DataSet& d) : m_d(d) { m_d.disableControls(); }
    ~ControlsDisabled()
    {
        try {
            if (m_d.isEditing())
                m_d.cancel();
        } catch (...) {
            // the pass's own failure is the one that matters
        }
        m_d.enableControls();
    }
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    DataSet& m_d;
};

}  // namespace ctb::db
