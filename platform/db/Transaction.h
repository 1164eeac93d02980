#pragma once
// Transactions on one connection. The connection's shared transaction is read
// committed with record versions and waits on a lock for the configured time; it
// is made durable with commit-retaining and is never rolled back by this layer
// except when a connection closes with work pending. A routine's own transaction
// may also commit, roll back and roll back retaining.

#include <QString>
#include <vector>

namespace Firebird {
class ITransaction;
}

namespace ctb::db {

class Connection;
class UnitOfWork;

enum class Isolation { ReadCommitted, Snapshot };

// The longest lock wait the engine takes, in seconds.
inline constexpr int MaxLockTimeoutSeconds = 32767;

// A transaction that waits on a locked row always waits with a limit; one that
// does not wait fails at once.
struct TransactionOptions {
    Isolation isolation = Isolation::ReadCommitted;
    bool wait = true;
    int lockTimeoutSeconds = -1;  // -1: the connection's setting; otherwise 1 to MaxLockTimeoutSeconds
    bool readOnly = false;
    // A table only this transaction writes while it lasts (its commits retaining
    // included), taken as it starts: another transaction that asks the same waits
    // as it would on a row; others still read it.
    QString writesAlone;
};

class Transaction {
public:
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    Connection& connection() const { return m_conn; }
    bool isShared() const { return m_shared; }
    Isolation isolation() const { return m_options.isolation; }
    bool isActive() const { return m_handle != nullptr; }
    // True when something was written since the last commit.
    bool hasPendingWork() const { return m_pending; }

    void start();
    void commit();
    void commitRetaining();
    // Only for a routine's own transaction: the shared one carries other windows'
    // posted rows, so undo a failed unit with a savepoint instead.
    void rollback();
    void rollbackRetaining();

    // Savepoint names are plain identifiers.
    void setSavepoint(const QString& name);
    void releaseSavepoint(const QString& name);
    void rollbackToSavepoint(const QString& name);

    // The engine handle, starting the transaction when it is not active.
    Firebird::ITransaction* handle();
    // Counts the ends of the transaction's work (commits and rollbacks, retaining
    // or not); savepoints do not outlive one.
    unsigned generation() const { return m_generation; }

private:
    friend class Connection;
    friend class Statement;
    friend class UnitOfWork;
    Transaction(Connection& conn, const TransactionOptions& options, bool shared);
    void markPending() { m_pending = true; }
    // A statement is about to write: open units get their savepoints.
    void beforeWrite();
    void runSavepointSql(const QString& sql);
    // A finished unit's savepoint is released with the transaction's next write
    // or savepoint, or not at all when a commit or rollback comes first (they end
    // every savepoint): a post that commits as it ends saves that round trip.
    void releaseLater(const QString& name);
    void releaseDue();
    // Rolls back whatever is pending, logging it; used when the connection closes.
    void abandon(const char* why);

    Connection& m_conn;
    TransactionOptions m_options;
    bool m_shared;
    bool m_pending = false;
    unsigned m_generation = 0;
    std::vector<UnitOfWork*> m_units;  // open units, innermost last
    std::vector<QString> m_releaseDue;  // savepoints of finished units, innermost first
    Firebird::ITransaction* m_handle = nullptr;
};

// A scoped unit of work inside a transaction: when the unit ends without commit
// (an exception, an early return) only its own writes are undone. Work that a
// commit inside the unit already made durable stays.
// The savepoint behind it is set only when the unit first writes, and not at all
// when its one write is announced as its last: a single statement undoes itself
// when it fails, so a post whose rules write nothing costs no savepoint.
class UnitOfWork {
public:
    explicit UnitOfWork(Transaction& tx);
    ~UnitOfWork();
    UnitOfWork(const UnitOfWork&) = delete;
    UnitOfWork& operator=(const UnitOfWork&) = delete;

    // The next write is the unit's last.
    void lastWriteFollows() { m_lastWrite = true; }
    void commit();
    void rollback();

private:
    friend class Transaction;
    void setSavepoint();

    Transaction& m_tx;
    QString m_name;
    unsigned m_generation = 0;
    bool m_set = false;
    bool m_lastWrite = false;
    bool m_done = false;
};

}  // namespace ctb::db
