#pragma once
// A dataset over a Firebird select: the statement text is kept as written, its
// ":name" parameters are bound by value, and rows are fetched as they are asked
// for, so a query that needs no sort opens at once on any size of table. Edits
// are written through an update object whose statements name the new values
// ":FIELD" and the values as read ":OLD_FIELD", so a post may change the key. A
// modify writes a row only when the columns it writes from fields of their own
// name ("C = :C") are stored as they were read; an insert and a modify give the
// row back what was stored.

#include "Connection.h"
#include "DataSet.h"

#include <memory>

namespace ctb::db {

class Statement;

struct UpdateSql {
    QString modifySql, insertSql, deleteSql, refreshSql;
};

enum class GeneratorApply { OnNewRecord, OnPost };

class Query : public DataSet {
public:
    // `tx` null: the connection's shared transaction.
    explicit Query(Connection& conn, QString name = {}, Transaction* tx = nullptr);
    ~Query() override;

    Connection& connection() const { return m_conn; }
    Transaction& transaction() const;
    bool inTransaction() const { return transaction().isActive(); }

    const QString& sql() const { return m_sql; }
    // Closes the query; parameters that keep their name keep their value.
    void setSql(const QString& sql);
    QStringList paramNames() const;
    void setParam(const QString& name, const Value& value);
    Value param(const QString& name) const;
    // This query takes the other's statement and parameter values.
    void copyFrom(const Query& other);
    // The statement with its parameter values written in, for trace lines.
    QString sqlWithParams() const;

    void setUpdateSql(const UpdateSql& u);
    const UpdateSql& updateSql() const { return m_update; }
    // Draws the field's value from a generator when a row is created or posted; a
    // declared field drawn at post is marked given on post.
    void setGeneratorField(const QString& field, const QString& generator, GeneratorApply apply, int increment = 1);
    // The fields that find a row again after a refresh. By default, the ":OLD_"
    // parameters of the delete (or modify) statement.
    void setKeyFields(const QString& fields) { m_keyFields = fields.split(u';', Qt::SkipEmptyParts); }

    bool canModify() const override;

    // The statement before conditions were merged into it, kept by the base
    // module's filter builders so that they can restore it; empty otherwise.
    QString baseSql;

protected:
    void doOpen() override;
    void doClose() override;
    bool fetchRow(std::vector<Value>& row) override;
    bool allFetched() const override;
    std::unique_ptr<UnitOfWork> beginWriteUnit() override;
    void writeInsert(std::vector<Value>& row) override;
    void writeModify(const std::vector<Value>& oldRow, std::vector<Value>& newRow) override;
    void writeDelete(const std::vector<Value>& row) override;
    void assignOnNewRecord() override;
    void assignOnPost() override;
    Reread refreshRow(std::vector<Value>& row) override;
    QStringList keyFields() const override;
    void requery() override;

private:
    struct Generator {
        QString field, name;
        GeneratorApply apply;
        int increment;
    };
    // An update statement prepared once, with each parameter tied to a field slot.
    struct Prepared;
    // `returnsStored`: the statement returns the columns it writes (Prepared::stored).
    Prepared& prepared(std::unique_ptr<Prepared>& slot, const QString& sql, bool returnsStored = false);
    // Runs one statement of the update object; returns it, to ask the rows it
    // touched and read what it returned.
    Prepared& runUpdate(std::unique_ptr<Prepared>& slot, const QString& sql, const std::vector<Value>& oldRow,
                        const std::vector<Value>& newRow, bool returnsStored = false);
    // A column's value as the field holds it.
    Value asRead(int slot, const Value& v) const;
    // Runs the modify or the delete on the row as read; RecordChangedError when
    // another user changed or deleted it since.
    Prepared& runOnRowAsRead(std::unique_ptr<Prepared>& slot, const QString& sql, const std::vector<Value>& oldRow,
                             const std::vector<Value>& newRow);
    // The row read by its key as read is gone, or a column of `compared` is
    // stored otherwise than read.
    bool changedSince(const std::vector<Value>& oldRow, const std::vector<int>& compared);
    qint64 nextGeneratorValue(const Generator& g);
    void mapColumns();

    Connection& m_conn;
    Transaction* m_tx;
    QString m_sql;
    std::vector<std::pair<QString, Value>> m_params;
    UpdateSql m_update;
    std::vector<Generator> m_generators;
    QStringList m_keyFields;
    std::unique_ptr<Statement> m_cursor;
    std::vector<std::pair<int, int>> m_columnOfSlot;  // (field slot, statement column)
    std::vector<bool> m_coerce;                        // per slot: declared type may differ
    std::unique_ptr<Prepared> m_insert, m_modify, m_delete, m_refresh;
};

}  // namespace ctb::db
