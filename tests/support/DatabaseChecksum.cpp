/*
 * Reads a whole database's structure and rows into named sections of text, and tells two such
 * readings apart. databaseChecksum runs its queries in one read-only transaction through rows,
 * which turns each record into a line; the column listing it takes first also decides which tables
 * and columns are read later. Lines within a section are sorted, so the order in which the engine
 * returns them does not show. checksumDifferences compares two results section by section and
 * returns an empty string when they agree.
 */
#include "DatabaseChecksum.h"

#include "ScriptRunner.h"
#include "Statement.h"

#include <QCryptographicHash>

namespace ctb::test {

namespace {

QString text(const db::Value& v)
{
    // Null has a mark of its own, so a column that went from null to an empty text shows as a
    // change.
    if (v.isNull())
        return QStringLiteral("<null>");
    if (v.kind() == db::Value::Kind::Bytes)
        return QString::fromLatin1(v.asBytes().toHex());
    return v.asString();
}

// Every row of a statement, its columns' texts joined by "|".
QStringList rows(db::Connection& conn, db::Transaction& tx, const QString& sql)
{
    db::Statement s(conn, sql, &tx);
    s.execute();
    QStringList out;
    while (s.fetch()) {
        QStringList row;
        // Trimming drops the padding of fixed-length columns, so values that differ only in outer
        // spaces count as equal.
        for (int i = 0; i < s.columnCount(); ++i)
            row << text(s.value(i)).trimmed();
        out << row.join(u'|');
    }
    return out;
}

// An engine-made name stands for nothing two runs share.
QString ownName(const QString& name)
{
    // INTEG_12 and RDB$PRIMARY7 both become <engine>, while a name chosen by a script stays and is
    // compared.
    return name.startsWith(u"INTEG_") || name.startsWith(u"RDB$") ? QStringLiteral("<engine>") : name;
}

QString sorted(QStringList lines)
{
    lines.sort();
    return lines.join(u'\n');
}

}  // namespace

DatabaseChecksum databaseChecksum(db::Connection& conn)
{
    // A transaction of its own, ended here: a transaction that has read a table
    // holds it until it ends, and a script that drops the table would find it in use.
    db::TransactionOptions options;
    // All the queries below see the data as of one moment. Generators stand outside transactions,
    // so their values are those of the time they are read.
    options.isolation = db::Isolation::Snapshot;
    options.readOnly = true;
    const auto tx = conn.beginTransaction(options);
    DatabaseChecksum out;
    const QString version = QString::fromLatin1(db::VersionTable);

    // Every column of every table and view, which also names the tables' columns.
    const QStringList structure = rows(conn, *tx, QStringLiteral(
                  "select trim(rf.rdb$relation_name), rf.rdb$field_position, trim(rf.rdb$field_name), "
                  "iif(r.rdb$view_blr is null, 'T', 'V'), f.rdb$field_type, "
                  "coalesce(f.rdb$field_sub_type, 0), f.rdb$field_length, coalesce(f.rdb$field_precision, 0), "
                  "coalesce(f.rdb$field_scale, 0), coalesce(f.rdb$character_length, 0), "
                  "coalesce(rf.rdb$null_flag, f.rdb$null_flag, 0), coalesce(rf.rdb$default_source, f.rdb$default_source), "
                  "rf.rdb$description "
                  "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                  "join rdb$relations r on r.rdb$relation_name = rf.rdb$relation_name "
                  "where coalesce(r.rdb$system_flag, 0) = 0 "
                  "order by rf.rdb$relation_name, rf.rdb$field_position"));
    out[QStringLiteral("columns")] = sorted(structure);

    // Every table's rows, read only from the tables that have some (their counts
    // in a query of a hundred tables at most: the engine takes some 250).
    std::map<QString, QStringList> columns;
    for (const QString& r : structure) {
        // The select puts table, position, field and T or V first, so a bar inside a default or a
        // description further on cannot shift the parts used here.
        const QStringList parts = r.split(u'|');
        // Only tables have their rows read. APPLIED_AT is kept out of the rows alone; the
        // "columns" section still lists it.
        if (parts[3] == u"T" && !(parts[0] == version && parts[2] == u"APPLIED_AT"))
            columns[parts[0]] << parts[2];
    }
    QStringList counts, counted;
    for (const auto& [table, cols] : columns)
        counts << QStringLiteral("select '%1', count(*) from %1").arg(table);
    // 230 tables make three queries, of 100, 100 and 30 counts.
    for (qsizetype i = 0; i < counts.size(); i += 100)
        counted << rows(conn, *tx, counts.mid(i, 100).join(QStringLiteral(" union all ")));
    for (const QString& r : counted) {
        const QString table = r.section(u'|', 0, 0);
        QStringList lines;
        // An empty table is not read but still gets its entry, "0 rows" with the hash of an empty
        // text, which sets it apart from a table that is missing.
        if (r.section(u'|', 1).toInt() > 0)
            lines = rows(conn, *tx, QStringLiteral("select %1 from %2").arg(columns[table].join(u", "), table));
        // The select has no order by, so equal contents could come back in another order and hash
        // differently without this sort.
        lines.sort();
        out[QStringLiteral("rows of ") + table] =
            QStringLiteral("%1 rows, %2")
                .arg(lines.size())
                .arg(QString::fromLatin1(
                    QCryptographicHash::hash(lines.join(u'\n').toUtf8(), QCryptographicHash::Sha1).toHex()));
    }

    // An index's fields in order, and a check constraint's conditions.
    std::map<QString, QStringList> segments, checks;
    // Field position orders each list, so an index on (A, B) differs from one on (B, A).
    for (const QString& r : rows(conn, *tx, QStringLiteral("select trim(rdb$index_name), trim(rdb$field_name) "
                                                       "from rdb$index_segments order by rdb$index_name, rdb$field_position")))
        segments[r.section(u'|', 0, 0)] << r.section(u'|', 1);
    // Everything after the first bar is taken, so a condition that contains || comes through
    // whole.
    for (const QString& r : rows(conn, *tx, QStringLiteral("select trim(k.rdb$constraint_name), t.rdb$trigger_source "
                                                       "from rdb$check_constraints k join rdb$triggers t "
                                                       "on t.rdb$trigger_name = k.rdb$trigger_name")))
        checks[r.section(u'|', 0, 0)] << r.section(u'|', 1);
    // The first column, a name, told only when it is ours; the last, an index, by its fields.
    auto named = [&](const QString& sql) {
        QStringList out;
        for (const QString& r : rows(conn, *tx, sql)) {
            // An index expression that contains || is split here too, but only the first and last
            // parts are changed and the join puts the rest back as it was. With index RDB$PRIMARY3
            // on fields A and B, "INTEG_5|T1|PRIMARY KEY|RDB$PRIMARY3" becomes
            // "<engine>|T1|PRIMARY KEY|A,B".
            QStringList parts = r.split(u'|');
            const QString name = parts.first(), index = parts.takeLast();
            parts.first() = ownName(name);
            // A constraint without an index, or an index without segments, finds no list and adds
            // an empty text.
            parts << segments[index].join(u',');
            // The lookup needs the real name, taken before ownName replaced it.
            if (const auto c = checks.find(name); c != checks.end())
                parts << sorted(c->second);
            out << parts.join(u'|');
        }
        return sorted(out);
    };
    out[QStringLiteral("indexes")] =
        named(QStringLiteral("select trim(i.rdb$index_name), trim(i.rdb$relation_name), coalesce(i.rdb$unique_flag, 0), "
                             "coalesce(i.rdb$index_inactive, 0), coalesce(i.rdb$index_type, 0), i.rdb$expression_source, "
                             "trim(i.rdb$index_name) from rdb$indices i where coalesce(i.rdb$system_flag, 0) = 0"));
    out[QStringLiteral("constraints")] =
        named(QStringLiteral("select trim(c.rdb$constraint_name), trim(c.rdb$relation_name), trim(c.rdb$constraint_type), "
                             "trim(c.rdb$index_name) from rdb$relation_constraints c join rdb$relations r "
                             "on r.rdb$relation_name = c.rdb$relation_name where coalesce(r.rdb$system_flag, 0) = 0"));

    QStringList generators;
    // Adding 0 with gen_id reads a generator without moving it; each one gives a line such as
    // "GEN_X=42".
    for (const QString& g : rows(conn, *tx, QStringLiteral("select trim(rdb$generator_name) from rdb$generators "
                                                       "where coalesce(rdb$system_flag, 0) = 0")))
        generators << QStringLiteral("select '%1=' || gen_id(%1, 0) from rdb$database").arg(g);
    // With no generators the joined text would be an empty statement, so the section is left empty
    // instead.
    out[QStringLiteral("generators")] =
        generators.isEmpty() ? QString() : sorted(rows(conn, *tx, generators.join(QStringLiteral(" union all "))));

    out[QStringLiteral("exceptions")] =
        sorted(rows(conn, *tx, QStringLiteral("select trim(rdb$exception_name), rdb$message from rdb$exceptions "
                                         "where coalesce(rdb$system_flag, 0) = 0")));
    out[QStringLiteral("procedures")] =
        sorted(rows(conn, *tx, QStringLiteral("select trim(rdb$procedure_name), rdb$procedure_source from rdb$procedures "
                                         "where coalesce(rdb$system_flag, 0) = 0")));
    out[QStringLiteral("triggers")] = sorted(
        rows(conn, *tx, QStringLiteral("select trim(rdb$trigger_name), trim(rdb$relation_name), rdb$trigger_type, "
                                  "coalesce(rdb$trigger_inactive, 0), rdb$trigger_source from rdb$triggers "
                                  "where coalesce(rdb$system_flag, 0) = 0")));
    // Ends the hold on the tables just read, so that a script run next can drop or alter them.
    tx->commit();
    return out;
}

QString checksumDifferences(const DatabaseChecksum& expected, const DatabaseChecksum& actual)
{
    // Only the message is shortened; the comparison below uses the full texts.
    auto cut = [](const QString& s) { return s.size() > 400 ? s.left(400) + QStringLiteral("…") : s; };
    QStringList out;
    for (const auto& [section, value] : expected) {
        const auto it = actual.find(section);
        if (it == actual.end())
            out << section + QStringLiteral(": missing");
        else if (it->second != value)
            out << section + QStringLiteral(":\n  expected ") + cut(value) + QStringLiteral("\n  actual   ") + cut(it->second);
    }
    // The loop above walks the expected sections alone, so those found only in the actual result
    // need this second pass.
    for (const auto& [section, value] : actual)
        if (!expected.count(section))
            out << section + QStringLiteral(": not expected");
    return out.join(u'\n');
}

}  // namespace ctb::test
