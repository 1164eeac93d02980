/*
 * Gives access to the engine's interfaces and turns a failed status into a typed exception. The
 * call template in the header catches the engine's exception and passes its status to raise, which
 * collects the error codes, classifies them and throws the class named after the kind. The status
 * vector is walked in place, so the status must stay alive until raise has copied what it needs.
 */
#include "FbApi.h"

#include <QStringList>
#include <ibase.h>

namespace ctb::db::fb {

Firebird::IMaster* master()
{
    // Fetched once, on first use, and kept for the life of the process.
    static Firebird::IMaster* m = Firebird::fb_get_master_interface();
    return m;
}

Firebird::IUtil* util() { return master()->getUtilInterface(); }

namespace {

// The vector is a run of argument kinds, each followed by its value, up to isc_arg_end. Only the
// error codes are kept, in order. The step must fit the kind, or a value would be read as the next
// kind.
std::vector<long> errorCodes(const ISC_STATUS* v)
{
    std::vector<long> codes;
    while (*v != isc_arg_end) {
        const ISC_STATUS arg = v[0];
        if (arg == isc_arg_gds)
            codes.push_back(long(v[1]));
        // Every argument kind takes one value, but the counted string two.
        v += arg == isc_arg_cstring ? 3 : 2;
    }
    return codes;
}

// The name and the sentence of a schema exception: the engine reports its code,
// then its name and its message as two strings of their own.
QStringList ruleStrings(const ISC_STATUS* v)
{
    QStringList strings;
    bool inException = false;
    while (*v != isc_arg_end) {
        const ISC_STATUS arg = v[0];
        if (arg == isc_arg_gds) {
            // Inside the exception, isc_random codes may precede the strings and are passed over.
            // Any other code starts a different error, and its strings must not be taken for the
            // rule's.
            if (inException && v[1] != isc_random)
                break;
            inException = inException || v[1] == isc_except;
        } else if (inException && arg == isc_arg_string) {
            strings << QString::fromUtf8(reinterpret_cast<const char*>(v[1]));
        } else if (inException && arg == isc_arg_cstring) {
            // A counted string holds its length first and then its address, and need not end in a
            // zero.
            strings << QString::fromUtf8(reinterpret_cast<const char*>(v[2]), int(v[1]));
        }
        v += arg == isc_arg_cstring ? 3 : 2;
    }
    return strings;
}

// The tests run in order of preference over the whole list, wherever a code stands in it. A status
// with both isc_foreign_key and isc_except is therefore a ForeignKey error, not a RuleRefusal.
DbError::Kind classify(const std::vector<long>& codes, bool readCommitted)
{
    auto has = [&](long c) { return std::find(codes.begin(), codes.end(), c) != codes.end(); };
    using K = DbError::Kind;
    if (has(isc_unique_key_violation) || has(isc_no_dup))
        return K::KeyViolation;
    if (has(isc_foreign_key))
        return K::ForeignKey;
    if (has(isc_lock_timeout) || has(isc_lock_conflict))
        return K::LockConflict;
    if (has(isc_update_conflict) || has(isc_deadlock))
        return readCommitted ? K::LockConflict : K::UpdateConflict;
    if (has(isc_string_truncation))
        return K::StringTruncation;
    if (has(isc_numeric_out_of_range) || has(isc_arith_except))
        return K::NumericOverflow;
    if (has(isc_already_opened))
        return K::DatabaseInUse;
    if (has(isc_except))
        return K::RuleRefusal;
    for (long c : {isc_network_error, isc_net_read_err, isc_net_write_err, isc_conn_lost, isc_lost_db_connection,
                   isc_att_shutdown, isc_shutdown, isc_shutinprog, isc_net_server_shutdown, isc_net_connect_err})
        if (has(c))
            return K::ConnectionLost;
    return K::Other;
}

}  // namespace

void raise(Firebird::IStatus* status, const QString& context, bool readCommitted)
{
    const ISC_STATUS* v = status->getErrors();
    char text[4096];
    util()->formatStatus(text, sizeof text, status);
    // Five characters of SQLSTATE and the closing zero.
    char state[6] = {0};
    fb_sqlstate(state, v);
    const int sqlCode = int(isc_sqlcode(v));
    auto codes = errorCodes(v);
    // Taken before codes is moved into the exception; 0 when the status carries no error code.
    const long gds = codes.empty() ? 0 : codes.front();
    const auto kind = classify(codes, readCommitted);
    QString engineText = QString::fromUtf8(text).trimmed();
    QString sqlState = QString::fromLatin1(state, 5);

    using K = DbError::Kind;
    switch (kind) {
#define CTB_RAISE(Name) \
    case K::Name:       \
        throw Name(kind, gds, sqlCode, sqlState, engineText, context, std::move(codes));
        CTB_RAISE(KeyViolation)
        CTB_RAISE(ForeignKey)
        CTB_RAISE(LockConflict)
        CTB_RAISE(UpdateConflict)
        CTB_RAISE(StringTruncation)
        CTB_RAISE(NumericOverflow)
        CTB_RAISE(ConnectionLost)
        CTB_RAISE(DatabaseInUse)
#undef CTB_RAISE
    case K::RuleRefusal: {
        // The first string is the exception's name and the second its message. With only one
        // string the name is kept and the message stays empty, so userText gives its general
        // sentence.
        const QStringList rule = ruleStrings(v);
        throw RuleRefusal(kind, gds, sqlCode, sqlState, engineText, context, std::move(codes),
                          rule.size() >= 2 ? rule[1] : QString(), rule.isEmpty() ? QString() : rule[0].trimmed());
    }
    case K::Other:
        break;
    }
    throw DbError(kind, gds, sqlCode, sqlState, engineText, context, std::move(codes));
}

}  // namespace ctb::db::fb
