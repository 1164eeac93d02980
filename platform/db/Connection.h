#pragma once
// One attachment to a Firebird database, embedded or on a server, with the shared
// transaction every dataset of the program works in.

#include "ConnectionParams.h"
#include "SqlParams.h"
#include "Transaction.h"
#include "Value.h"

#include <QHash>

#include <list>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace Firebird {
class IAttachment;
class IStatement;
class IMessageMetadata;
}

namespace ctb::db {

class Statement;
struct Column;
using Params = std::vector<std::pair<QString, Value>>;

class Connection {
public:
    explicit Connection(ConnectionParams params);
    // Closes, rolling back (and logging) any work not committed.
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const ConnectionParams& params() const { return m_params; }

    // Attaches and starts the shared transaction.
    void open();
    // Creates the database (SQL dialect 3, UTF8 default character set, the
    // configured page size), then opens it.
    void create();
    bool isOpen() const { return m_att != nullptr; }
    // Frees every statement and rolls back every transaction still active, logging
    // what was pending, then detaches. It never commits.
    void close();

    Transaction& shared() { return *m_shared; }
    // A routine's own transaction on this attachment.
    std::unique_ptr<Transaction> beginTransaction(const TransactionOptions& options = {});

    // Runs one statement in `tx` (the shared transaction when null) and returns
    // the rows it changed.
    int execute(const QString& sql, const Params& params = {}, Transaction* tx = nullptr);
    // The first column of the first row, or a null Value when there is no row.
    Value scalar(const QString& sql, const Params& params = {}, Transaction* tx = nullptr);

    Firebird::IAttachment* handle() const { return m_att; }
    // Stops the statement the attachment is running, called from another thread:
    // it fails as cancelled, and its transaction is the caller's to roll back.
    // Nothing when no statement runs.
    void cancelOperation();

    // A statement's text read for its ":name" values, once per text: routines
    // build the same statement anew for every row they post. Valid until the
    // next call.
    const ParsedSql& parsed(const QString& sql);

private:
    friend class Transaction;
    friend class Statement;
    void attach(bool createNew);

    // Statements prepared and no longer in use, newest first: a rule that runs the
    // same statement on every post takes it prepared instead of asking the
    // server to compile it again (one round trip and the server's compile each).
    struct Idle {
        QString sql;
        Firebird::IStatement* stmt;
        Firebird::IMessageMetadata* inMeta;
        Firebird::IMessageMetadata* outMeta;
        unsigned type;
        bool oneRow;
        std::vector<Column> columns;
        // The input as the last run laid it out: the next run with values of the
        // same types fills it without asking the client library to build it again.
        Firebird::IMessageMetadata* sendMeta = nullptr;
        std::vector<unsigned> sendShape;
        std::vector<unsigned> sendOffsets;
        std::vector<unsigned> declared;
        std::size_t sendLength = 0;
    };
    static constexpr std::size_t MaxIdle = 64;
    std::list<Idle> m_idle;
    void keepIdle(Idle idle);
    bool takeIdle(const QString& sql, Idle& out);
    // Frees them all: before a change to the metadata (a prepared statement holds
    // its tables) and when the connection closes.
    void dropIdle();
    static void freeIdle(Idle& idle);

    static constexpr qsizetype MaxParsed = 512;
    QHash<QString, ParsedSql> m_parsed;

    ConnectionParams m_params;
    Firebird::IAttachment* m_att = nullptr;
    // Declared before m_shared: a transaction leaves the set as it is destroyed.
    std::set<Transaction*> m_transactions;
    std::set<Statement*> m_statements;
    std::map<QString, Firebird::IStatement*> m_savepointStatements;
    std::unique_ptr<Transaction> m_shared;
};

}  // namespace ctb::db
