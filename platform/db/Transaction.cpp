/*
 * Runs the engine side of a transaction and the scoped units of work nested in it. A transaction
 * starts lazily: handle() calls start(), and a successful commit or rollback drops the handle so
 * that the next use starts afresh. Each successful end of work also raises the generation and
 * clears the queued savepoint releases. beforeWrite() must run ahead of a write, because that is
 * where open units get the savepoints they later roll back to. A unit compares its recorded
 * generation with the transaction's to learn whether its savepoint still exists.
 */
#include "Transaction.h"

#include "Connection.h"
#include "FbApi.h"
#include "Statement.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace ctb::db {

Transaction::Transaction(Connection& conn, const TransactionOptions& options, bool shared)
    : m_conn(conn), m_options(options), m_shared(shared)
{
    // -1 is resolved first, so the range check below also covers the connection's own setting.
    // Without wait the timeout is neither checked nor sent.
    if (m_options.lockTimeoutSeconds == -1)
        m_options.lockTimeoutSeconds = conn.params().lockTimeoutSeconds;
    if (m_options.wait && (m_options.lockTimeoutSeconds < 1 || m_options.lockTimeoutSeconds > MaxLockTimeoutSeconds))
        throw UsageError("a lock wait needs a timeout of 1 to " + std::to_string(MaxLockTimeoutSeconds)
                         + " seconds, not " + std::to_string(m_options.lockTimeoutSeconds));
    // Registered last: options that throw above leave no pointer to a half-built object in the
    // connection's set.
    m_conn.m_transactions.insert(this);
}

Transaction::~Transaction()
{
    abandon("its owner ended it without commit");
    m_conn.m_transactions.erase(this);
}

void Transaction::start()
{
    if (m_handle)
        return;
    if (!m_conn.handle())
        throw UsageError("the connection is not open");
    // The lambda's guard disposes of the builder even when an insert throws, and only after
    // startTransaction has read the builder's buffer.
    fb::call(QStringLiteral("start transaction"), [&](fb::Status& st) {
        Firebird::IXpbBuilder* tpb = fb::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::TPB, nullptr, 0);
        struct Dispose {
            Firebird::IXpbBuilder* b;
            ~Dispose() { b->dispose(); }
        } guard{tpb};
        if (m_options.isolation == Isolation::ReadCommitted) {
            tpb->insertTag(&st, isc_tpb_read_committed);
            tpb->insertTag(&st, isc_tpb_rec_version);
        } else
            tpb->insertTag(&st, isc_tpb_concurrency);
        tpb->insertTag(&st, m_options.readOnly ? isc_tpb_read : isc_tpb_write);
        if (m_options.wait) {
            tpb->insertTag(&st, isc_tpb_wait);
            tpb->insertInt(&st, isc_tpb_lock_timeout, m_options.lockTimeoutSeconds);
        } else
            tpb->insertTag(&st, isc_tpb_nowait);
        if (!m_options.writesAlone.isEmpty()) {
            // The lock tag carries the table name and the tag after it gives the share mode for
            // that table, so the two stay together in this order.
            tpb->insertString(&st, isc_tpb_lock_write, m_options.writesAlone.toUtf8().constData());
            tpb->insertTag(&st, isc_tpb_protected);
        }
        m_handle = m_conn.handle()->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
    });
    m_pending = false;
}

Firebird::ITransaction* Transaction::handle()
{
    start();
    return m_handle;
}

namespace {
// Cursors do not outlive the end of their transaction.
void closeCursorsOf(Connection& conn, Transaction* tx, const std::set<Statement*>& statements)
{
    for (Statement* s : statements)
        if (&s->connection() == &conn && s->transaction() == tx)
            s->close();
}
}  // namespace

// Cursors close while the handle still lives. If the engine call throws, the lines after it do not
// run: handle, pending flag and generation stay as they were, and the transaction still counts as
// active.
void Transaction::commit()
{
    if (!m_handle)
        return;
    closeCursorsOf(m_conn, this, m_conn.m_statements);
    fb::call(QStringLiteral("commit"), [&](fb::Status& st) { m_handle->commit(&st); });
    m_handle = nullptr;
    m_pending = false;
    m_releaseDue.clear();
    ++m_generation;
}

// The handle survives, so the transaction goes on without a new start. The generation still rises,
// which tells open units that their savepoints are gone.
void Transaction::commitRetaining()
{
    if (!m_handle)
        return;
    fb::call(QStringLiteral("commit retaining"), [&](fb::Status& st) { m_handle->commitRetaining(&st); });
    m_pending = false;
    m_releaseDue.clear();
    ++m_generation;
}

void Transaction::rollback()
{
    // Tested before the handle, so a call on the shared transaction throws even when nothing is
    // active.
    if (m_shared)
        throw UsageError("the shared transaction is never rolled back; use a savepoint");
    if (!m_handle)
        return;
    closeCursorsOf(m_conn, this, m_conn.m_statements);
    fb::call(QStringLiteral("rollback"), [&](fb::Status& st) { m_handle->rollback(&st); });
    m_handle = nullptr;
    m_pending = false;
    m_releaseDue.clear();
    ++m_generation;
}

void Transaction::rollbackRetaining()
{
    if (m_shared)
        throw UsageError("the shared transaction is never rolled back; use a savepoint");
    if (!m_handle)
        return;
    fb::call(QStringLiteral("rollback retaining"), [&](fb::Status& st) { m_handle->rollbackRetaining(&st); });
    m_pending = false;
    m_releaseDue.clear();
    ++m_generation;
}

// Unlike rollback() this accepts the shared transaction too. An engine error is logged rather than
// thrown, because the destructor runs this.
void Transaction::abandon(const char* why)
{
    if (!m_handle)
        return;
    if (m_pending)
        qCWarning(lcDb).noquote() << "uncommitted work rolled back:" << why;
    closeCursorsOf(m_conn, this, m_conn.m_statements);
    fb::Status st;
    try {
        m_handle->rollback(&st);
    } catch (const Firebird::FbException& e) {
        char text[1024];
        fb::util()->formatStatus(text, sizeof text, e.getStatus());
        qCWarning(lcDb) << "rollback failed:" << text;
        // A successful rollback frees the interface itself; after a failed one the reference is
        // still held and has to be released here.
        m_handle->release();
    }
    m_handle = nullptr;
    m_pending = false;
    m_releaseDue.clear();
    ++m_generation;
}

// The statements are kept per connection under their full text, so "SAVEPOINT UOW_1" prepared
// under one transaction also serves later ones. handle() starts the transaction when none is
// active.
void Transaction::runSavepointSql(const QString& sql)
{
    // Posts set and release a savepoint each: the statements are prepared once.
    fb::call(sql, [&](fb::Status& st) {
        auto kept = m_conn.m_savepointStatements.find(sql);
        // Kept only once prepared: a prepare that fails (a lost connection) leaves
        // nothing for the connection's close to free.
        if (kept == m_conn.m_savepointStatements.end())
            kept = m_conn.m_savepointStatements
                       .emplace(sql, m_conn.handle()->prepare(&st, handle(), 0, sql.toUtf8().constData(), 3, 0))
                       .first;
        kept->second->execute(&st, handle(), nullptr, nullptr, nullptr, nullptr);
    });
}

namespace {
// A savepoint name cannot be bound as a parameter and becomes part of the SQL text, so it is
// checked here: a letter, then up to 30 letters, digits, "_" or "$". "UOW_1" passes, "1A" and "A
// B" throw. The result refers to the argument and lives no longer than it.
const QString& checkedName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z][A-Za-z0-9_$]{0,30}$"));
    if (!re.match(name).hasMatch())
        throw UsageError("invalid savepoint name: " + name.toStdString());
    return name;
}
}  // namespace

void Transaction::setSavepoint(const QString& name)
{
    // Unit names repeat: when one UOW_1 has finished and the next begins, a release still queued
    // would otherwise hit the new savepoint of the same name.
    releaseDue();
    runSavepointSql(QStringLiteral("SAVEPOINT ") + checkedName(name));
}

void Transaction::releaseSavepoint(const QString& name)
{
    releaseDue();
    runSavepointSql(QStringLiteral("RELEASE SAVEPOINT ") + checkedName(name));
}

void Transaction::rollbackToSavepoint(const QString& name)
{
    // Going back to an outer savepoint destroys the ones set after it, so a queued release of an
    // inner one has to run before it, while its name still exists.
    releaseDue();
    runSavepointSql(QStringLiteral("ROLLBACK TO SAVEPOINT ") + checkedName(name));
}

void Transaction::releaseLater(const QString& name) { m_releaseDue.push_back(checkedName(name)); }

// If one release throws, the names after it are dropped as well. Names were checked when queued.
void Transaction::releaseDue()
{
    // Taken first: a failed release must not be tried again before every statement.
    const std::vector<QString> due = std::exchange(m_releaseDue, {});
    for (const QString& name : due)
        if (m_handle)
            runSavepointSql(QStringLiteral("RELEASE SAVEPOINT ") + name);
}

// Walks from the outermost unit inwards, so savepoints are set in nesting order. With UOW_1 and
// UOW_2 open and UOW_2 announcing its last write, UOW_1 gets its savepoint and UOW_2 is skipped.
// Only the innermost unit can skip.
void Transaction::beforeWrite()
{
    releaseDue();
    for (size_t i = 0; i < m_units.size(); ++i) {
        UnitOfWork* u = m_units[i];
        if (i + 1 == m_units.size() && u->m_lastWrite && !u->m_set) {
            // The announcement covers one write; a further write in the same unit sets the
            // savepoint after all.
            u->m_lastWrite = false;
            continue;
        }
        u->setSavepoint();
    }
}

UnitOfWork::UnitOfWork(Transaction& tx) : m_tx(tx)
{
    // Named by depth: units nest strictly, and the few names are prepared once.
    m_name = QStringLiteral("UOW_%1").arg(m_tx.m_units.size() + 1);
    m_tx.m_units.push_back(this);
}

void UnitOfWork::setSavepoint()
{
    if (m_set)
        return;
    m_tx.setSavepoint(m_name);
    // Marked only after the engine accepted it, so a failed attempt never leads to a rollback to a
    // missing savepoint.
    m_set = true;
    m_generation = m_tx.generation();
}

UnitOfWork::~UnitOfWork()
{
    if (!m_done) {
        try {
            rollback();
        } catch (const std::exception& e) {
            qCWarning(lcDb) << "undoing a unit of work failed:" << e.what();
        }
    }
    // The transaction holds a bare pointer to the unit, so it must go even when the undo failed.
    std::erase(m_tx.m_units, this);
}

// Ends the unit without making anything durable; that is left to the transaction's own commit.
void UnitOfWork::commit()
{
    if (m_done)
        return;
    m_done = true;
    if (m_set && m_tx.isActive() && m_tx.generation() == m_generation)
        m_tx.releaseLater(m_name);
}

void UnitOfWork::rollback()
{
    if (m_done)
        return;
    // Set before the engine call, so that a rollback that throws is not tried again by the
    // destructor.
    m_done = true;
    if (!m_set || !m_tx.isActive() || m_tx.generation() != m_generation)
        return;  // nothing written, or a commit inside the unit made it durable
    m_tx.rollbackToSavepoint(m_name);
    // Rolling back to a savepoint leaves the savepoint itself in place, so it still needs its
    // release.
    m_tx.releaseLater(m_name);
}

}  // namespace ctb::db
