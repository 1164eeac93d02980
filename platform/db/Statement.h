#pragma once
// A prepared SQL statement with named parameters (":name"), bound by value and
// never spliced into the text. A select opens a cursor whose rows are fetched
// one at a time, as the caller asks for them.

#include "Connection.h"
#include "Value.h"

#include <QStringList>
#include <vector>

namespace Firebird {
class IStatement;
class IResultSet;
class IMessageMetadata;
}  // namespace Firebird

namespace ctb::db {

enum class ColumnType { SmallInt, Integer, BigInt, Numeric, Float, Double, Char, VarChar, Date, Time, Timestamp,
                        Blob, TextBlob, Boolean, Null };

struct Column {
    QString name;      // the alias the select gives, else the field name
    QString field;     // the field in its table, empty for expressions
    QString relation;  // the table, empty for expressions
    ColumnType type = ColumnType::Null;
    int size = 0;      // characters for texts, bytes otherwise
    int scale = 0;     // decimal places of NUMERIC/DECIMAL
    bool nullable = true;
};

class Statement {
public:
    // `tx` null: the connection's shared transaction. With namedParams false the
    // text goes to the engine as it is (procedure bodies use ":name" themselves).
    Statement(Connection& conn, const QString& sql, Transaction* tx = nullptr, bool namedParams = true);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const QString& sql() const { return m_sql; }
    Connection& connection() const { return *m_conn; }
    Transaction* transaction() const { return m_tx; }
    void prepare();
    bool isPrepared() const { return m_stmt != nullptr; }
    bool isSelect() const;
    bool isDdl() const;

    // Distinct parameter names in order of first use.
    QStringList paramNames() const;
    // Sets every occurrence of the name; raises UsageError for a name the SQL lacks.
    void setParam(const QString& name, const Value& value);
    void setParams(const Params& params);
    void clearParams();

    // Runs the statement. A select opens its cursor; fetch() then reads the rows.
    // Anything else runs to the end; a row it returns (RETURNING, EXECUTE
    // PROCEDURE) becomes the current row.
    void execute();
    bool fetch();
    bool isOpen() const { return m_cursor != nullptr; }
    void close();
    // Rows the last insert, update or delete touched; asked of the engine only
    // when wanted, since inserts seldom need it. An insert of one row of values
    // ("insert into T (...) values (...)") that ran has written exactly that row:
    // its count costs no round trip.
    int rowsAffected() const;

    int columnCount() const { return int(m_columns.size()); }
    const Column& column(int i) const { return m_columns.at(i); }
    int columnIndex(const QString& name) const;  // case-insensitive; -1 when absent
    const Value& value(int i) const { return m_row.at(i); }
    const Value& value(const QString& name) const;
    const std::vector<Value>& row() const { return m_row; }

private:
    friend class Connection;
    // Frees the engine objects; a prepared statement the connection may keep for
    // the next one of the same text, unless it is closing.
    void release(bool keep = false);
    void readRow(const unsigned char* buffer);
    // The input message of the bound values. Its layout is kept while the
    // values keep their types and fit it, so a statement run row after row does
    // not build its metadata anew each time.
    Firebird::IMessageMetadata* buildInput();

    Connection* m_conn;
    Transaction* m_tx;
    QString m_sql;
    QString m_engineSql;
    QStringList m_names;          // one per "?"
    std::vector<Value> m_params;  // one per "?"
    Firebird::IStatement* m_stmt = nullptr;
    Firebird::IResultSet* m_cursor = nullptr;
    Firebird::IMessageMetadata* m_inMeta = nullptr;
    Firebird::IMessageMetadata* m_outMeta = nullptr;
    unsigned m_type = 0;
    bool m_oneRow = false;  // an insert of one row of values
    bool m_blockWrites = false;  // an execute block that writes (read as a cursor when it returns rows)
    std::vector<Column> m_columns;
    std::vector<unsigned char> m_outBuffer;
    std::vector<Value> m_row;
    bool m_wrote = false;  // the last execute was a write
    Firebird::IMessageMetadata* m_sendMeta = nullptr;
    std::vector<unsigned> m_sendShape;  // type, length, scale, charset of each value
    std::vector<unsigned> m_sendOffsets;  // data and null offsets of each value
    std::vector<unsigned> m_declared;     // declared type and length of each input
    std::vector<unsigned char> m_sendBuffer;
    std::vector<QByteArray> m_texts;
};

}  // namespace ctb::db
