/*
 * Owns one Firebird attachment and what depends on it: the shared transaction, prepared statements
 * kept for reuse, savepoint statements and a cache of parsed texts. attach() makes the shared
 * transaction object, then the attachment, and then starts the transaction. close() goes the other
 * way: statements first, then transactions, and the detach last. execute() and scalar() each run a
 * Statement that lives for that one call. Prepared handles pass between the idle list and their
 * users through keepIdle() and takeIdle(), and whoever holds a handle must free it.
 */
#include "Connection.h"

#include "FbApi.h"
#include "Statement.h"

#include <QLoggingCategory>
#include <ibase.h>
#include <malloc.h>

Q_LOGGING_CATEGORY(lcDb, "ctb.db")

namespace ctb::db {

namespace {

// Datasets hold their rows in the heap and free them on every close; handing
// those pages back to the kernel each time only to fault them in again on the
// next open made posting and reading rows markedly slower. The heap keeps up to
// 64 MB it freed, and grows in steps of 16 MB.
void keepFreedHeap()
{
    // The initialiser of a local static runs once per process, at the first connection; the
    // settings apply to the whole heap, not to one connection.
    static const bool once = [] {
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
        mallopt(M_TOP_PAD, 16 << 20);
        // Blocks below 32 MB come from the heap instead of a mapping of their own, which free()
        // would return to the kernel whatever the trim threshold.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        return true;
    }();
    (void)once;
}

}  // namespace

Connection::Connection(ConnectionParams params) : m_params(std::move(params)) { keepFreedHeap(); }

Connection::~Connection()
{
    // An exception that left the destructor would end the program, so a failed close is logged
    // here.
    try {
        close();
    } catch (const std::exception& e) {
        qCWarning(lcDb) << "closing the connection failed:" << e.what();
    }
    // Statements that outlive it, already released by close(), forget it.
    for (Statement* s : m_statements)
        s->m_conn = nullptr;
}

void Connection::attach(bool createNew)
{
    if (m_att)
        throw UsageError("the connection is already open");
    // Made first: it refuses a lock timeout it cannot use before anything is attached.
    TransactionOptions shared;
    shared.lockTimeoutSeconds = m_params.lockTimeoutSeconds;
    m_shared.reset(new Transaction(*this, shared, true));
    const QString what = (createNew ? QStringLiteral("create database ") : QStringLiteral("attach database "))
                         + m_params.database;
    fb::call(what, [&](fb::Status& st) {
        Firebird::IXpbBuilder* dpb = fb::util()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
        // Disposes of the builder on every way out of the lambda, exceptions included.
        struct Dispose {
            Firebird::IXpbBuilder* b;
            ~Dispose() { b->dispose(); }
        } guard{dpb};
        dpb->insertString(&st, isc_dpb_user_name, m_params.user.toUtf8().constData());
        if (!m_params.password.isEmpty())
            dpb->insertString(&st, isc_dpb_password, m_params.password.toUtf8().constData());
        if (!m_params.role.isEmpty())
            dpb->insertString(&st, isc_dpb_sql_role_name, m_params.role.toUtf8().constData());
        dpb->insertString(&st, isc_dpb_lc_ctype, "UTF8");
        if (createNew) {
            dpb->insertInt(&st, isc_dpb_page_size, m_params.pageSize);
            dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
            dpb->insertString(&st, isc_dpb_set_db_charset, "UTF8");
        }
        Firebird::IProvider* provider = fb::master()->getDispatcher();
        struct Release {
            Firebird::IProvider* p;
            ~Release() { p->release(); }
        } releaseProvider{provider};
        const QByteArray path = m_params.database.toUtf8();
        const unsigned len = dpb->getBufferLength(&st);
        const unsigned char* buf = dpb->getBuffer(&st);
        m_att = createNew ? provider->createDatabase(&st, path.constData(), len, buf)
                          : provider->attachDatabase(&st, path.constData(), len, buf);
    });
    // The transaction object made above can start only now that there is an attachment to run on.
    m_shared->start();
}

void Connection::open() { attach(false); }
void Connection::create() { attach(true); }

void Connection::cancelOperation()
{
    if (!m_att)
        return;
    fb::Status st;
    try {
        m_att->cancelOperation(&st, fb_cancel_raise);
    } catch (const Firebird::FbException&) {
        // Nothing was running.
    }
}

void Connection::close()
{
    if (!m_att)
        return;
    // Walks a copy, so the loop stays valid when release() changes the set.
    for (Statement* s : std::set<Statement*>(m_statements))
        s->release();
    // Comes after the loop, so that statements put on the idle list while being released are freed
    // too.
    dropIdle();
    for (auto& [sql, stmt] : m_savepointStatements) {
        fb::Status st;
        try {
            stmt->free(&st);
        } catch (const Firebird::FbException&) {
            // A successful free() gives up the interface as well; after a failed one the reference
            // is still held and is released here.
            stmt->release();
        }
    }
    m_savepointStatements.clear();
    // Firebird refuses to detach while transactions are active, so they end first.
    for (Transaction* t : std::set<Transaction*>(m_transactions))
        t->abandon("the connection is closing");
    fb::Status st;
    try {
        m_att->detach(&st);
    } catch (const Firebird::FbException& e) {
        char text[1024];
        fb::util()->formatStatus(text, sizeof text, e.getStatus());
        qCWarning(lcDb) << "detach failed:" << text;
        m_att->release();
    }
    // Cleared after a failed detach too, so isOpen() turns false and a second close() returns at
    // once.
    m_att = nullptr;
}

std::unique_ptr<Transaction> Connection::beginTransaction(const TransactionOptions& options)
{
    if (!m_att)
        throw UsageError("the connection is not open");
    std::unique_ptr<Transaction> t(new Transaction(*this, options, false));
    t->start();
    return t;
}

namespace {
void freeStatement(Firebird::IStatement* stmt)
{
    fb::Status st;
    try {
        stmt->free(&st);
    } catch (const Firebird::FbException&) {
        stmt->release();
    }
}
}  // namespace

// Idle has no destructor: an entry that leaves the list without a new owner must pass through
// here. sendMeta may be null.
void Connection::freeIdle(Idle& idle)
{
    idle.inMeta->release();
    idle.outMeta->release();
    if (idle.sendMeta)
        idle.sendMeta->release();
    freeStatement(idle.stmt);
}

// Takes over the handles. With 64 entries held, a 65th goes to the front and the one at the back,
// idle the longest, is freed.
void Connection::keepIdle(Idle idle)
{
    m_idle.push_front(std::move(idle));
    if (m_idle.size() <= MaxIdle)
        return;
    freeIdle(m_idle.back());
    m_idle.pop_back();
}

// Matches the exact text, so a difference in case or spacing misses. The entry leaves the list,
// and with it the handles pass to the caller, so two users cannot hold the same prepared
// statement.
bool Connection::takeIdle(const QString& sql, Idle& out)
{
    for (auto it = m_idle.begin(); it != m_idle.end(); ++it)
        if (it->sql == sql) {
            out = std::move(*it);
            m_idle.erase(it);
            return true;
        }
    return false;
}

void Connection::dropIdle()
{
    for (Idle& idle : m_idle)
        freeIdle(idle);
    m_idle.clear();
}

const ParsedSql& Connection::parsed(const QString& sql)
{
    auto it = m_parsed.constFind(sql);
    if (it != m_parsed.constEnd())
        return *it;
    // At 512 texts the whole cache goes, and a text still in use is parsed once more.
    if (m_parsed.size() >= MaxParsed)
        m_parsed.clear();  // texts built with values in them would grow it without end
    return *m_parsed.insert(sql, parseNamedParams(sql));
}

int Connection::execute(const QString& sql, const Params& params, Transaction* tx)
{
    Statement s(*this, sql, tx);
    s.setParams(params);
    s.execute();
    return s.rowsAffected();
}

Value Connection::scalar(const QString& sql, const Params& params, Transaction* tx)
{
    Statement s(*this, sql, tx);
    s.setParams(params);
    s.execute();
    // Only a select needs a fetch; another statement with columns, as INSERT ... RETURNING may be,
    // has its values after execute().
    if (s.isSelect() && !s.fetch())
        return {};
    return s.columnCount() > 0 ? s.value(0) : Value();
}

}  // namespace ctb::db
