#pragma once
// Database errors as typed exceptions. Each keeps the engine's code, SQLCODE,
// SQLSTATE and text for the trace, and a Portuguese text for the user.

#include <QString>
#include <stdexcept>
#include <vector>

namespace ctb::db {

class DbError : public std::runtime_error {
public:
    enum class Kind {
        Other,
        KeyViolation,
        ForeignKey,
        LockConflict,
        UpdateConflict,
        StringTruncation,
        NumericOverflow,
        ConnectionLost,
        DatabaseInUse,
        RuleRefusal,  // a rule of the schema (a trigger's exception) refused, with its own sentence
    };

    DbError(Kind kind, long gdsCode, int sqlCode, QString sqlState, QString engineText, QString context,
            std::vector<long> codes = {}, QString ruleMessage = {}, QString ruleName = {});

    Kind kind() const { return m_kind; }
    long gdsCode() const { return m_gdsCode; }
    int sqlCode() const { return m_sqlCode; }
    const QString& sqlState() const { return m_sqlState; }
    // The engine's own text, kept whole for the trace log.
    const QString& engineText() const { return m_engineText; }
    // What was being done: the SQL text or the operation.
    const QString& context() const { return m_context; }
    // A sentence for the user, in Portuguese; the engine's own text is not in it
    // (a box shows it as its detail, the trace keeps it). A row another user
    // holds is named on the line below when the writer named it.
    QString userText() const;
    void setRecord(const QString& record) { m_record = record; }
    // Every error code of the engine's status, first to last.
    const std::vector<long>& codes() const { return m_codes; }
    bool hasCode(long code) const;
    // The schema exception that refused (RuleRefusal), by name, as the engine
    // reports it ("EX_PERIODO_BLOQUEADO"); empty for any other error.
    const QString& ruleName() const { return m_ruleName; }

private:
    Kind m_kind;
    long m_gdsCode;
    int m_sqlCode;
    QString m_sqlState, m_engineText, m_context, m_ruleMessage, m_ruleName, m_record;
    std::vector<long> m_codes;
};

#define CTB_DB_ERROR(Name)                      \
    class Name : public DbError {               \
    public:                                     \
        using DbError::DbError;                 \
    };
CTB_DB_ERROR(KeyViolation)
CTB_DB_ERROR(ForeignKey)
CTB_DB_ERROR(LockConflict)
CTB_DB_ERROR(UpdateConflict)
CTB_DB_ERROR(StringTruncation)
CTB_DB_ERROR(NumericOverflow)
CTB_DB_ERROR(ConnectionLost)
CTB_DB_ERROR(DatabaseInUse)
CTB_DB_ERROR(RuleRefusal)
#undef CTB_DB_ERROR

// Misuse of the layer (a statement not prepared, a parameter not named in the SQL).
class UsageError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

}  // namespace ctb::db
