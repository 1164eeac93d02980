/*
 * Carries one SQL statement through the Firebird API: parameters are set by name, prepared text is
 * executed, and rows are read back as Value objects. execute() prepares on first use, lays the
 * parameters out as an input message, then either opens a cursor for fetch() to walk or runs the
 * statement at once. One output buffer serves both ways, and readRow() turns it into the current
 * row. Handle, metadata and layouts can pass to the connection's idle store when a statement ends,
 * and prepare() takes them from there before asking the engine. Writes are announced to the
 * transaction, which must be open throughout.
 */
#include "Statement.h"

#include "FbApi.h"
#include "Plans.h"
#include "SqlParams.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <algorithm>
#include <cstring>

Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace ctb::db {

namespace {

constexpr unsigned CharsetOctets = 1;
constexpr unsigned CharsetUtf8 = 4;
constexpr int JulianDayOfIscEpoch = 2400001;  // ISC dates count days from 1858-11-17
constexpr unsigned MaxVarcharBytes = 32765;

// The low byte of the engine's number is the character set and the high byte the collation, hence
// the mask. A UTF-8 column of 20 characters is reported with 80 bytes, and 80 / 4 gives its size
// back.
int bytesPerChar(unsigned charset)
{
    switch (charset & 0xFF) {
    case CharsetUtf8:
        return 4;
    case 3:  // UNICODE_FSS
        return 3;
    default:
        return 1;
    }
}

// 2000-01-01 is Julian day 2451545, so it is sent as 51544; decoding adds the same constant back.
ISC_DATE encodeDate(const QDate& d) { return ISC_DATE(d.toJulianDay() - JulianDayOfIscEpoch); }
QDate decodeDate(ISC_DATE d) { return QDate::fromJulianDay(qint64(d) + JulianDayOfIscEpoch); }
// The engine counts time in ten-thousandths of a second: 1.5 s after midnight is 1500 ms and is
// sent as 15000. Decoding divides by 10, so a digit finer than a millisecond is dropped.
ISC_TIME encodeTime(const QTime& t) { return ISC_TIME(t.msecsSinceStartOfDay()) * 10; }
QTime decodeTime(ISC_TIME t) { return QTime::fromMSecsSinceStartOfDay(int(t / 10)); }

template <class T>
T load(const unsigned char* p)
{
    // Copied byte by byte because a message buffer promises no C++ object of type T at that
    // address, nor its alignment.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void store(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

bool isSelectType(unsigned t) { return t == isc_info_sql_stmt_select || t == isc_info_sql_stmt_select_for_upd; }

// "insert into T [(columns)] values (...)" or "... default values", a returning
// clause allowed: one row or an error, never none or more (the schema has no views
// whose triggers could write elsewhere). Anything else, an insert from a select
// among them, has its count asked of the engine.
bool insertsOneRow(unsigned type, const QString& sql)
{
    // An insert with a returning clause is typed as a procedure by the engine, so both types go on
    // to the pattern, which tells an insert from a real procedure call.
    if (type != isc_info_sql_stmt_insert && type != isc_info_sql_stmt_exec_procedure)
        return false;
    static const QRegularExpression oneRow(
        QStringLiteral(R"(^\s*insert\s+into\s+("[^"]+"|[A-Za-z][A-Za-z0-9_$]*)\s*(\([^()]*\))?\s*(default\s+)?values\b)"),
        QRegularExpression::CaseInsensitiveOption);
    return oneRow.match(sql).hasMatch();
}

// An execute block whose body inserts, updates or deletes: when it returns rows
// the engine hands it over as a select, and it writes all the same.
bool blockThatWrites(const QString& sql)
{
    static const QRegularExpression writes(
        QStringLiteral(R"(^\s*execute\s+block\b.*\b(insert|update|delete|merge)\b)"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return writes.match(sql).hasMatch();
}

}  // namespace

// Nothing is sent to the engine here. With named parameters the values get their slots now, one
// for each "?"; otherwise the number of slots is known only after prepare().
Statement::Statement(Connection& conn, const QString& sql, Transaction* tx, bool namedParams)
    : m_conn(&conn), m_sql(sql)
{
    if (!conn.isOpen())
        throw UsageError("the connection is not open");
    m_tx = tx ? tx : &conn.shared();
    if (namedParams) {
        const ParsedSql& parsed = conn.parsed(sql);
        m_engineSql = parsed.sql;
        m_names = parsed.names;
    } else
        m_engineSql = sql;
    m_blockWrites = blockThatWrites(m_engineSql);
    m_params.resize(m_names.size());
    conn.m_statements.insert(this);
}

Statement::~Statement()
{
    // The handle is offered to the idle store first, while the connection pointer can still be
    // used; only then is the statement struck off the connection's set.
    release(true);
    if (m_conn)
        m_conn->m_statements.erase(this);
}

// Ends the use of the handle, either by giving it to the idle store or by freeing it. It is kept
// only when it is fully prepared, is not DDL and the connection is open. The cursor is closed
// first in both cases, so an idle handle has none open.
void Statement::release(bool keep)
{
    close();
    if (keep && m_stmt && m_inMeta && m_outMeta && m_type != isc_info_sql_stmt_ddl && m_conn && m_conn->isOpen()) {
        // Ownership of the handle and the three metadata objects goes with this call, which is why
        // the pointers are cleared right after: releasing them here as well would drop references
        // the store now holds. Of the send buffer only the length goes along, not the values.
        m_conn->keepIdle({m_engineSql, m_stmt, m_inMeta, m_outMeta, m_type, m_oneRow, std::move(m_columns), m_sendMeta,
                          std::move(m_sendShape), std::move(m_sendOffsets), std::move(m_declared),
                          m_sendBuffer.size()});
        m_stmt = nullptr;
        m_inMeta = m_outMeta = m_sendMeta = nullptr;
        m_sendShape.clear();
        return;
    }
    if (m_sendMeta)
        m_sendMeta->release();
    m_sendMeta = nullptr;
    m_sendShape.clear();
    m_declared.clear();
    if (m_inMeta)
        m_inMeta->release();
    if (m_outMeta)
        m_outMeta->release();
    m_inMeta = m_outMeta = nullptr;
    if (m_stmt) {
        fb::Status st;
        try {
            // A successful free() also gives up the reference to the handle. When it throws, the
            // reference is still held and has to be released by hand.
            m_stmt->free(&st);
        } catch (const Firebird::FbException&) {
            m_stmt->release();
        }
        m_stmt = nullptr;
    }
}

void Statement::prepare()
{
    // Calling this again on a prepared statement costs nothing, so execute() calls it each time.
    if (m_stmt)
        return;
    if (!m_conn || !m_conn->isOpen())
        throw UsageError("the connection is not open");
    Connection::Idle idle;
    // The lookup uses the engine's text, with "?" in place of names, so "A = :x" and "A = :y" can
    // share one prepared handle. The names stay those of this statement.
    if (m_conn->takeIdle(m_engineSql, idle)) {
        m_stmt = idle.stmt;
        m_inMeta = idle.inMeta;
        m_outMeta = idle.outMeta;
        m_type = idle.type;
        m_oneRow = idle.oneRow;
        m_columns = std::move(idle.columns);
        m_sendMeta = idle.sendMeta;
        m_sendShape = std::move(idle.sendShape);
        m_sendOffsets = std::move(idle.sendOffsets);
        m_declared = std::move(idle.declared);
        // The layout came with the handle but the buffer did not, so one of the same length is
        // made. buildInput() can then skip building metadata when the first values have the stored
        // shape, and needs the buffer to be there already.
        m_sendBuffer.assign(idle.sendLength, 0);
        if (m_names.isEmpty())
            m_params.resize(fb::call(m_sql, [&](fb::Status& st) { return m_inMeta->getCount(&st); }));
        m_outBuffer.assign(fb::call(m_sql, [&](fb::Status& st) { return m_outMeta->getMessageLength(&st); }), 0);
        // A reused handle leaves here, so its plan is not reported a second time.
        return;
    }
    fb::call(m_sql, [&](fb::Status& st) {
        // The length 0 tells the engine that the text ends at its null byte, and 3 is the SQL
        // dialect. The UTF-8 copy is a temporary that lives until the call returns.
        m_stmt = m_conn->handle()->prepare(&st, m_tx->handle(), 0, m_engineSql.toUtf8().constData(), 3,
                                           Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        m_type = m_stmt->getType(&st);
        m_oneRow = insertsOneRow(m_type, m_engineSql);
        m_inMeta = m_stmt->getInputMetadata(&st);
        m_outMeta = m_stmt->getOutputMetadata(&st);

        const unsigned inputs = m_inMeta->getCount(&st);
        if (m_names.isEmpty())
            m_params.resize(inputs);
        else if (inputs != unsigned(m_names.size()))
            throw UsageError("parameter count differs from the engine's");
        // Two entries for each parameter, type then length in bytes, kept so that buildInput()
        // needn't ask the engine for them on each run. The lowest bit of a type only says that it
        // may be null, so it is masked off before comparing.
        m_declared.resize(2 * inputs);
        for (unsigned i = 0; i < inputs; ++i) {
            m_declared[2 * i] = m_inMeta->getType(&st, i) & ~1u;
            m_declared[2 * i + 1] = m_inMeta->getLength(&st, i);
        }

        m_columns.clear();
        const unsigned n = m_outMeta->getCount(&st);
        for (unsigned i = 0; i < n; ++i) {
            Column c;
            c.name = QString::fromUtf8(m_outMeta->getAlias(&st, i));
            c.field = QString::fromUtf8(m_outMeta->getField(&st, i));
            c.relation = QString::fromUtf8(m_outMeta->getRelation(&st, i));
            // An expression may have no field name, and then the alias is the name to look for;
            // the field steps in only when the alias is empty.
            if (c.name.isEmpty())
                c.name = c.field;
            c.nullable = m_outMeta->isNullable(&st, i);
            const unsigned type = m_outMeta->getType(&st, i) & ~1u;
            const int scale = m_outMeta->getScale(&st, i);
            const unsigned length = m_outMeta->getLength(&st, i);
            c.size = int(length);
            switch (type) {
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                // Exact decimals arrive as integers with a negative scale: a NUMERIC(9,2) is a
                // 32-bit integer with scale -2, recorded here as Numeric with scale 2.
                if (scale < 0) {
                    c.type = ColumnType::Numeric;
                    c.scale = -scale;
                } else
                    c.type = type == SQL_SHORT ? ColumnType::SmallInt
                                               : type == SQL_LONG ? ColumnType::Integer : ColumnType::BigInt;
                break;
            case SQL_FLOAT:
                c.type = ColumnType::Float;
                break;
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                c.type = ColumnType::Double;
                break;
            case SQL_TEXT:
            case SQL_VARYING:
                c.type = type == SQL_TEXT ? ColumnType::Char : ColumnType::VarChar;
                c.size = int(length) / bytesPerChar(m_outMeta->getCharSet(&st, i));
                break;
            case SQL_TYPE_DATE:
                c.type = ColumnType::Date;
                break;
            case SQL_TYPE_TIME:
                c.type = ColumnType::Time;
                break;
            case SQL_TIMESTAMP:
                c.type = ColumnType::Timestamp;
                break;
            case SQL_BLOB:
                c.type = m_outMeta->getSubType(&st, i) == 1 ? ColumnType::TextBlob : ColumnType::Blob;
                break;
            case SQL_BOOLEAN:
                c.type = ColumnType::Boolean;
                break;
            // Types not listed above are marked Null, and readRow() likewise leaves their values
            // null.
            default:
                c.type = ColumnType::Null;
            }
            m_columns.push_back(c);
        }
        m_outBuffer.assign(m_outMeta->getMessageLength(&st), 0);
    });
    // The engine types a merge and an insert from a select as inserts, and a
    // write with RETURNING or a block as a procedure: all of them may read
    // tables. One that reads none (an insert of values) has no plan to report.
    if (watchingPlans()
        && (isSelectType(m_type) || m_type == isc_info_sql_stmt_insert || m_type == isc_info_sql_stmt_update
            || m_type == isc_info_sql_stmt_delete || m_type == isc_info_sql_stmt_exec_procedure)) {
        const QString plan = fb::call(m_sql, [&](fb::Status& st) {
            const char* p = m_stmt->getPlan(&st, true);
            return p ? QString::fromUtf8(p).trimmed() : QString();
        });
        if (!plan.isEmpty())
            reportPlan(m_sql, plan);
    }
}

// Both answers rest on the type that prepare() stores, so they mean something only after it has
// run.
bool Statement::isSelect() const { return isSelectType(m_type); }
bool Statement::isDdl() const { return m_type == isc_info_sql_stmt_ddl; }

// Each name comes once, in the order and spelling of its first use; ":Id ... :ID" gives just "Id".
// Plain "?" parameters have empty names and are left out.
QStringList Statement::paramNames() const
{
    QStringList out;
    for (const auto& n : m_names)
        if (!n.isEmpty() && !out.contains(n, Qt::CaseInsensitive))
            out << n;
    return out;
}

// Sets every place the name occurs, since a name used twice has two slots. A "?" can't be reached
// this way unless the empty name is given, which would set them all.
void Statement::setParam(const QString& name, const Value& value)
{
    bool found = false;
    // The length first: a row of 25 values would otherwise compare every name
    // with every other, ignoring case, on each post.
    for (qsizetype i = 0; i < m_names.size(); ++i)
        if (m_names[i].size() == name.size() && m_names[i].compare(name, Qt::CaseInsensitive) == 0) {
            m_params[i] = value;
            found = true;
        }
    if (!found)
        throw UsageError("no parameter named " + name.toStdString() + " in: " + m_sql.toStdString());
}

void Statement::setParams(const Params& params)
{
    // An unknown name throws at its turn, and the values set before it stay set.
    for (const auto& [name, value] : params)
        setParam(name, value);
}

void Statement::clearParams()
{
    // The slots stay and become null, so a value not set again before the next execute() is sent
    // as null.
    for (auto& p : m_params)
        p = Value();
}

// Works in three passes: choose a type for each value, rebuild the message layout if those types
// changed, then write the values. Values go in their own types and the engine converts them to the
// declared ones. The returned metadata belongs to the statement, so callers must not release it;
// null means there are no parameters.
Firebird::IMessageMetadata* Statement::buildInput()
{
    if (m_params.empty())
        return nullptr;
    const unsigned n = unsigned(m_params.size());
    fb::call(m_sql, [&](fb::Status& st) {
        // The shape each value asks for: 0 keeps the declared type (a null, a blob).
        std::vector<unsigned> shape(4 * n, 0);
        m_texts.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            const Value& v = m_params[i];
            const unsigned declared = m_declared[2 * i];
            unsigned* s = &shape[4 * i];
            auto set = [&](unsigned type, unsigned length, int scale = 0) {
                s[0] = type;
                s[1] = length;
                s[2] = unsigned(scale);
            };
            switch (v.kind()) {
            case Value::Kind::Null:
                break;
            case Value::Kind::Bool:
                set(SQL_BOOLEAN, 1);
                break;
            case Value::Kind::Int:
                set(SQL_INT64, 8);
                break;
            // Sent as whole units with the scale negated: 12.34 held as 1234 units of scale 2 goes
            // out as 1234 with scale -2.
            case Value::Kind::Scaled:
                set(SQL_INT64, 8, -v.asScaled().scale());
                break;
            case Value::Kind::Double:
                set(SQL_DOUBLE, 8);
                break;
            case Value::Kind::Date:
                set(SQL_TYPE_DATE, 4);
                break;
            case Value::Kind::Time:
                set(SQL_TYPE_TIME, 4);
                break;
            case Value::Kind::DateTime:
                set(SQL_TIMESTAMP, 8);
                break;
            case Value::Kind::Text:
            case Value::Kind::Bytes: {
                const bool text = v.kind() == Value::Kind::Text;
                m_texts[i] = text ? v.asString().toUtf8() : v.asBytes();
                // With 80 bytes declared, a text of 5 bytes is given 80 and one of 90 is given 90,
                // leaving it to the engine to judge the excess. An empty text for a parameter not
                // declared as text gets 1, so the length is never 0.
                const unsigned size = unsigned(m_texts[i].size());
                if (declared == SQL_BLOB || size > MaxVarcharBytes)
                    break;  // written as a blob below, in the declared blob type
                // As long as the declared text, when it fits: the layout then
                // stays the same from row to row.
                const unsigned room = declared == SQL_VARYING || declared == SQL_TEXT ? m_declared[2 * i + 1] : 0;
                set(SQL_VARYING, std::max({1u, size, std::min(room, MaxVarcharBytes)}));
                // Bytes are labelled as octets so that the engine doesn't treat them as characters
                // of some set.
                s[3] = text ? CharsetUtf8 : CharsetOctets;
                break;
            }
            }
        }
        // Building metadata is the costly part, so rows whose values have the same types and
        // lengths reuse the last layout and buffer.
        if (!m_sendMeta || shape != m_sendShape) {
            Firebird::IMetadataBuilder* b = m_inMeta->getBuilder(&st);
            // The calls on the builder can throw, so this guard releases it on every way out.
            struct Release {
                Firebird::IMetadataBuilder* b;
                ~Release() { b->release(); }
            } guard{b};
            for (unsigned i = 0; i < n; ++i) {
                const unsigned* s = &shape[4 * i];
                if (s[0] == 0)
                    continue;
                b->setType(&st, i, s[0]);
                b->setSubType(&st, i, 0);
                b->setLength(&st, i, s[1]);
                b->setScale(&st, i, int(s[2]));
                if (s[0] == SQL_VARYING)
                    b->setCharSet(&st, i, s[3]);
            }
            // The new layout is obtained before the old one is released; if this throws, the old
            // layout and its shape are still a matching pair.
            Firebird::IMessageMetadata* meta = b->getMetadata(&st);
            if (m_sendMeta)
                m_sendMeta->release();
            m_sendMeta = meta;
            m_sendShape = std::move(shape);
            m_sendBuffer.assign(meta->getMessageLength(&st), 0);
            // Data offset and null-flag offset for each parameter, cached with the layout so that
            // the write pass asks the engine for neither.
            m_sendOffsets.resize(2 * n);
            for (unsigned i = 0; i < n; ++i) {
                m_sendOffsets[2 * i] = meta->getOffset(&st, i);
                m_sendOffsets[2 * i + 1] = meta->getNullOffset(&st, i);
            }
        }
        unsigned char* buffer = m_sendBuffer.data();
        for (unsigned i = 0; i < n; ++i) {
            const Value& v = m_params[i];
            unsigned char* data = buffer + m_sendOffsets[2 * i];
            // -1 marks a null and 0 a value. For a null the data bytes keep what an earlier run
            // left there, which the engine ignores.
            store<short>(buffer + m_sendOffsets[2 * i + 1], v.isNull() ? -1 : 0);
            switch (v.kind()) {
            case Value::Kind::Null:
                break;
            case Value::Kind::Bool:
                store<FB_BOOLEAN>(data, v.asBool() ? FB_TRUE : FB_FALSE);
                break;
            case Value::Kind::Int:
                store<std::int64_t>(data, v.asInt());
                break;
            case Value::Kind::Scaled:
                store<std::int64_t>(data, v.asScaled().units());
                break;
            case Value::Kind::Double:
                store<double>(data, v.asDouble());
                break;
            case Value::Kind::Date:
                store<ISC_DATE>(data, encodeDate(v.asDate()));
                break;
            case Value::Kind::Time:
                store<ISC_TIME>(data, encodeTime(v.asTime()));
                break;
            case Value::Kind::DateTime:
                // A timestamp is two four-byte parts, the date and then the time, filling the 8
                // bytes asked for above.
                store<ISC_DATE>(data, encodeDate(v.asDateTime().date()));
                store<ISC_TIME>(data + sizeof(ISC_DATE), encodeTime(v.asDateTime().time()));
                break;
            case Value::Kind::Text:
            case Value::Kind::Bytes:
                if (m_sendShape[4 * i] == 0 && m_declared[2 * i] == SQL_BLOB) {
                    ISC_QUAD id;
                    // The contents go to the engine first, in this statement's transaction, and
                    // the message carries only the blob's id. 100000 bytes take four segments,
                    // three of 32768 and one of 1696; an empty value makes a blob with no
                    // segments.
                    Firebird::IBlob* blob = m_conn->handle()->createBlob(&st, m_tx->handle(), &id, 0, nullptr);
                    const QByteArray& bytes = m_texts[i];
                    for (qsizetype pos = 0; pos < bytes.size(); pos += 32768) {
                        const unsigned chunk = unsigned(std::min<qsizetype>(32768, bytes.size() - pos));
                        blob->putSegment(&st, chunk, bytes.constData() + pos);
                    }
                    blob->close(&st);
                    store<ISC_QUAD>(data, id);
                } else {
                    // A varying value is a two-byte length followed by its bytes, with no
                    // terminator; the rest of its room is left as it was.
                    store<unsigned short>(data, static_cast<unsigned short>(m_texts[i].size()));
                    std::memcpy(data + 2, m_texts[i].constData(), size_t(m_texts[i].size()));
                }
                m_texts[i].clear();
                break;
            }
        }
    });
    return m_sendMeta;
}

void Statement::execute()
{
    prepare();
    if (m_type == isc_info_sql_stmt_ddl)
        m_conn->dropIdle();  // the idle statements would hold the tables it changes
    // A cursor left from an earlier run must go before the handle is executed again.
    close();
    Firebird::IMessageMetadata* inMeta = buildInput();
    // Taken only after buildInput(), which may have given the buffer another size and so another
    // address.
    unsigned char* input = inMeta ? m_sendBuffer.data() : nullptr;
    m_row.clear();
    m_wrote = false;
    fb::call(m_sql, [&](fb::Status& st) {
        Firebird::ITransaction* tra = m_tx->handle();
        if (isSelectType(m_type)) {
            // A block that writes as it hands back its rows: open units set
            // their savepoints before it, and the transaction holds its work.
            if (m_blockWrites) {
                // For a block the work may begin as soon as the cursor opens, so the transaction
                // is marked pending before the call rather than after it. m_wrote stays false, so
                // rowsAffected() gives 0 for such a block.
                m_tx->beforeWrite();
                m_tx->markPending();
            }
            m_cursor = m_stmt->openCursor(&st, tra, inMeta, input, m_outMeta, 0);
            return;
        }
        // Must come before the engine call, so that what the transaction prepares for undoing a
        // write lies ahead of that write. The pending mark and m_wrote follow only when the call
        // succeeded.
        m_tx->beforeWrite();
        m_stmt->execute(&st, tra, inMeta, input, m_columns.empty() ? nullptr : m_outMeta,
                        m_columns.empty() ? nullptr : m_outBuffer.data());
        m_tx->markPending();
        m_wrote = true;
        // A procedure or a write with RETURNING hands back its single row in the same call. It is
        // the current row at once, so value() works without fetch(), which returns false here
        // because there is no cursor.
        if (!m_columns.empty())
            readRow(m_outBuffer.data());
    }, m_tx->isolation() == Isolation::ReadCommitted);
}

// 0 before a successful write and for anything run through a cursor. An insert known to make one
// row is answered without asking the engine.
int Statement::rowsAffected() const
{
    if (!m_wrote || !m_stmt)
        return 0;
    if (m_oneRow)
        return 1;
    return fb::call(m_sql, [&](fb::Status& st) { return int(m_stmt->getAffectedRecords(&st)); });
}

bool Statement::fetch()
{
    if (!m_cursor)
        return false;
    const bool more = fb::call(m_sql, [&](fb::Status& st) {
        return m_cursor->fetchNext(&st, m_outBuffer.data()) == Firebird::IStatus::RESULT_OK;
    }, m_tx->isolation() == Isolation::ReadCommitted);
    // At the end the cursor is closed and the row cleared, so further calls keep returning false
    // and value() throws instead of giving the last row again.
    if (!more) {
        close();
        m_row.clear();
        return false;
    }
    readRow(m_outBuffer.data());
    return true;
}

// Can be called at any time, with or without a cursor. An engine error on closing is swallowed,
// which lets the destructor and release() rely on it.
void Statement::close()
{
    if (!m_cursor)
        return;
    fb::Status st;
    try {
        // As with free(), success gives up the reference, and only a failure leaves it to be
        // released here.
        m_cursor->close(&st);
    } catch (const Firebird::FbException&) {
        m_cursor->release();  // the transaction or attachment ended under it
    }
    m_cursor = nullptr;
}

void Statement::readRow(const unsigned char* buffer)
{
    // Every value starts as null, so a column whose null flag is set needs no more than to be
    // skipped.
    m_row.assign(m_columns.size(), Value());
    fb::call(m_sql, [&](fb::Status& st) {
        for (unsigned i = 0; i < m_columns.size(); ++i) {
            if (load<short>(buffer + m_outMeta->getNullOffset(&st, i)) != 0)
                continue;
            const unsigned char* p = buffer + m_outMeta->getOffset(&st, i);
            const unsigned type = m_outMeta->getType(&st, i) & ~1u;
            const int scale = m_outMeta->getScale(&st, i);
            const bool octets = (m_outMeta->getCharSet(&st, i) & 0xFF) == CharsetOctets;
            Value& out = m_row[i];
            // The reverse of the sending side: 1234 with scale -2 becomes 1234 units of scale 2,
            // that is 12.34, while scale 0 gives a plain integer.
            auto integer = [&](std::int64_t v) {
                out = scale < 0 ? Value(Scaled(v, -scale)) : Value(v);
            };
            switch (type) {
            case SQL_SHORT:
                integer(load<std::int16_t>(p));
                break;
            case SQL_LONG:
                integer(load<std::int32_t>(p));
                break;
            case SQL_INT64:
                integer(load<std::int64_t>(p));
                break;
            case SQL_FLOAT:
                out = double(load<float>(p));
                break;
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                out = load<double>(p);
                break;
            case SQL_TEXT: {
                // A CHAR has no length of its own and always fills its declared bytes. Octets keep
                // them all, since a trailing byte 0x20 may be data there.
                QByteArray bytes(reinterpret_cast<const char*>(p), m_outMeta->getLength(&st, i));
                if (octets)
                    out = bytes;
                else {
                    // CHAR columns come padded with blanks; the padding is not data.
                    qsizetype n = bytes.size();
                    while (n > 0 && bytes[n - 1] == ' ')
                        --n;
                    out = QString::fromUtf8(bytes.constData(), n);
                }
                break;
            }
            case SQL_VARYING: {
                const auto len = load<unsigned short>(p);
                if (octets)
                    out = QByteArray(reinterpret_cast<const char*>(p + 2), len);
                else
                    out = QString::fromUtf8(reinterpret_cast<const char*>(p + 2), len);
                break;
            }
            case SQL_TYPE_DATE:
                out = decodeDate(load<ISC_DATE>(p));
                break;
            case SQL_TYPE_TIME:
                out = decodeTime(load<ISC_TIME>(p));
                break;
            case SQL_TIMESTAMP:
                out = QDateTime(decodeDate(load<ISC_DATE>(p)), decodeTime(load<ISC_TIME>(p + sizeof(ISC_DATE))));
                break;
            case SQL_BOOLEAN:
                out = load<FB_BOOLEAN>(p) != FB_FALSE;
                break;
            case SQL_BLOB: {
                ISC_QUAD id = load<ISC_QUAD>(p);
                // The row holds only the blob's id, so the contents are read now, through the
                // statement's transaction, and the value doesn't depend on the cursor afterwards.
                Firebird::IBlob* blob = m_conn->handle()->openBlob(&st, m_tx->handle(), &id, 0, nullptr);
                QByteArray bytes;
                char chunk[32768];
                for (;;) {
                    unsigned got = 0;
                    const int r = blob->getSegment(&st, sizeof chunk, chunk, &got);
                    // RESULT_SEGMENT means that the segment is longer than the chunk and goes on
                    // in the next call, so it counts as data just like RESULT_OK. Any other result
                    // ends the loop.
                    if (r != Firebird::IStatus::RESULT_OK && r != Firebird::IStatus::RESULT_SEGMENT)
                        break;
                    bytes.append(chunk, got);
                }
                blob->close(&st);
                // Subtype 1 is text and becomes a string; other blobs stay bytes, the same split
                // that prepare() makes for the column's type.
                if (m_outMeta->getSubType(&st, i) == 1)
                    out = QString::fromUtf8(bytes);
                else
                    out = bytes;
                break;
            }
            default:
                break;
            }
        }
    });
}

// Compares without regard to case and gives the first match, so of two columns with the same name
// the later one can be reached only by its index.
int Statement::columnIndex(const QString& name) const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

const Value& Statement::value(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw UsageError("no column named " + name.toStdString());
    // The columns are known once the statement is prepared, but the row is empty before the first
    // fetch and after the last, so a good name alone isn't enough.
    if (size_t(i) >= m_row.size())
        throw UsageError("no current row");
    // The reference points into the current row, which the next fetch() or execute() replaces;
    // copy the value to keep it longer.
    return m_row[i];
}

}  // namespace ctb::db
