/*
 * Reads a DDL statement's target from its text and looks the same object up in the system tables.
 * ddlTarget strips comments, tries a list of patterns and, for a new column or index, writes its
 * shape in normal words. ddlFound queries the catalogue and writes the shape found there in the
 * same words. The two strings can then be compared directly, so columnType must agree with
 * catalogueType, and both index paths end in the same indexShape. A change of wording on one side
 * alone would make equal objects look different.
 */
#include "DdlTarget.h"

#include "Connection.h"
#include "Statement.h"

#include <QRegularExpression>

namespace ctb::db {

QString bareStatement(const QString& text)
{
    // The dot has to match line ends for a block comment that spans lines. The line comment uses
    // [^\n] instead, so it still stops at the end of its own line.
    static const QRegularExpression comments(QStringLiteral("--[^\\n]*|/\\*.*?\\*/"),
                                             QRegularExpression::DotMatchesEverythingOption);
    // Runs of blanks and line ends become one space, which the later patterns count on, for
    // example in "double precision".
    return QString(text).remove(comments).simplified();
}

namespace {

constexpr auto Nocase = QRegularExpression::CaseInsensitiveOption;

// A column's type as written after its name, in the words the catalogue is read
// in; a type not read here is given as written, and so differs from any found.
QString columnType(const QString& definition)
{
    // Anchored at the start only, so what follows the type, such as NOT NULL or a default, is
    // ignored. Groups: 1 a plain type, 2 to 4 an exact number with precision and scale, 5 and 6 a
    // character type with length, 7 a blob's subtype.
    static const QRegularExpression re(
        QStringLiteral("^(?:(smallint|integer|int|bigint|date|timestamp|time|float|real|double precision|boolean)\\b"
                       "|(numeric|decimal)\\s*\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\)"
                       "|(character varying|varchar|character|char)\\s*(?:\\(\\s*(\\d+)\\s*\\))?"
                       "|blob(?:\\s+sub_type\\s+(\\w+))?\\b)"),
        Nocase);
    const QString d = definition.trimmed().toLower();
    const QRegularExpressionMatch m = re.match(d);
    if (!m.hasMatch())
        return d;
    // Synonyms are folded into the word catalogueType uses: int becomes integer and real becomes
    // float.
    if (const QString plain = m.captured(1); !plain.isEmpty())
        return plain == u"int" ? QStringLiteral("integer") : plain == u"real" ? QStringLiteral("float") : plain;
    // A missing scale is zero, so "numeric(18)" gives "numeric(18,0)", as the catalogue side
    // writes it.
    if (!m.captured(2).isEmpty())
        return QStringLiteral("%1(%2,%3)").arg(m.captured(2), m.captured(3),
                                               m.captured(4).isEmpty() ? QStringLiteral("0") : m.captured(4));
    // "character varying" also starts with "char", so it is excluded by name and falls to varchar.
    // "character(5)" gives "char(5)", and a bare "char" gives "char(1)".
    if (!m.captured(5).isEmpty())
        return QStringLiteral("%1(%2)").arg(m.captured(5).startsWith(u"char") && m.captured(5) != u"character varying"
                                                    ? QStringLiteral("char")
                                                    : QStringLiteral("varchar"),
                                            m.captured(6).isEmpty() ? QStringLiteral("1") : m.captured(6));
    // Only a blob leaves groups 1, 2 and 5 all empty. No subtype or "binary" gives 0, "text" gives
    // 1, and a number stays as written.
    const QString sub = m.captured(7);
    return QStringLiteral("blob sub_type %1")
        .arg(sub == u"text" ? QStringLiteral("1") : sub.isEmpty() || sub == u"binary" ? QStringLiteral("0") : sub);
}

QString indexShape(bool unique, bool descending, const QString& table, const QString& columns, const QString& expression)
{
    QString kind = unique ? QStringLiteral("unique ") : QString();
    if (descending)
        kind += QStringLiteral("descending ");
    // Blanks and letter case are dropped from the expression, so "(upper( A ))" and "(UPPER(A))"
    // give the same shape. An index with an expression does not use the columns argument.
    if (!expression.isEmpty())
        return QStringLiteral("%1index on %2 computed by %3").arg(kind, table, QString(expression).remove(u' ').toUpper());
    return QStringLiteral("%1index on %2 (%3)").arg(kind, table, columns);
}

// The shape a CREATE INDEX makes: its kind, table and columns or expression.
QString indexShape(const QString& statement)
{
    // Expects the output of bareStatement. Group 4 is the column list without its parentheses;
    // group 5 is the expression with them. Just one of the two is filled.
    static const QRegularExpression re(
        QStringLiteral("^CREATE\\s+(UNIQUE\\s+)?(?:(ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+\\S+\\s+ON\\s+"
                       "([A-Z][A-Z0-9_$]*)\\s*(?:\\(([^)]*)\\)|COMPUTED\\s+(?:BY\\s+)?(\\(.*\\)))$"),
        Nocase);
    const QRegularExpressionMatch m = re.match(statement);
    // A form not read here gives its own text as the shape, which matches no shape built from the
    // catalogue.
    if (!m.hasMatch())
        return statement;
    QStringList columns;
    for (const QString& c : m.captured(4).split(u',', Qt::SkipEmptyParts))
        columns << c.trimmed().toUpper();
    // DESC and DESCENDING are the only direction words starting with D; ASC or no word at all
    // gives an ascending index, which the shape leaves unmarked.
    return indexShape(!m.captured(1).isEmpty(), m.captured(2).startsWith(u'D', Qt::CaseInsensitive),
                      m.captured(3).toUpper(), columns.join(QStringLiteral(", ")), m.captured(5));
}

QString catalogueType(int type, int subType, int precision, int scale, int length)
{
    switch (type) {
    case 7:
    case 8:
    case 16:
        // The same storage types hold whole numbers and exact decimals; a subtype or a scale tells
        // them apart. The catalogue keeps the scale negative: type 16, subtype 1, precision 18 and
        // scale -4 give "numeric(18,4)".
        if (subType == 1 || subType == 2 || scale != 0)
            return QStringLiteral("%1(%2,%3)")
                .arg(subType == 2 ? QStringLiteral("decimal") : QStringLiteral("numeric"))
                .arg(precision)
                .arg(-scale);
        return type == 7 ? QStringLiteral("smallint") : type == 8 ? QStringLiteral("integer") : QStringLiteral("bigint");
    case 10:
        return QStringLiteral("float");
    case 27:
        return QStringLiteral("double precision");
    case 12:
        return QStringLiteral("date");
    case 13:
        return QStringLiteral("time");
    case 35:
        return QStringLiteral("timestamp");
    case 23:
        return QStringLiteral("boolean");
    case 14:
        return QStringLiteral("char(%1)").arg(length);
    case 37:
        return QStringLiteral("varchar(%1)").arg(length);
    case 261:
        return QStringLiteral("blob sub_type %1").arg(subType);
    default:
        return QStringLiteral("type %1").arg(type);
    }
}

std::optional<QString> columnFound(Connection& conn, Transaction& tx, const DdlTarget& target)
{
    // Subtype, precision and scale may be null in the catalogue and are read as 0. The length is
    // taken in characters where the catalogue has it, since a script declares varchar(9) in
    // characters and not in bytes.
    Statement s(conn,
                QStringLiteral("select f.rdb$field_type, coalesce(f.rdb$field_sub_type, 0), "
                               "coalesce(f.rdb$field_precision, 0), coalesce(f.rdb$field_scale, 0), "
                               "coalesce(f.rdb$character_length, f.rdb$field_length) "
                               "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
                               "where rf.rdb$relation_name = :table and rf.rdb$field_name = :name"),
                &tx);
    s.setParam(QStringLiteral("table"), target.table);
    s.setParam(QStringLiteral("name"), target.name);
    s.execute();
    if (!s.fetch())
        return std::nullopt;
    return catalogueType(int(s.value(0).asInt()), int(s.value(1).asInt()), int(s.value(2).asInt()),
                         int(s.value(3).asInt()), int(s.value(4).asInt()));
}

std::optional<QString> indexFound(Connection& conn, Transaction& tx, const DdlTarget& target)
{
    // The names read back are trimmed because the system tables may pad them with blanks, which
    // would spoil the comparison of shapes.
    Statement s(conn,
                QStringLiteral("select trim(rdb$relation_name), coalesce(rdb$unique_flag, 0), "
                               "coalesce(rdb$index_type, 0), rdb$expression_source "
                               "from rdb$indices where rdb$index_name = :name"),
                &tx);
    s.setParam(QStringLiteral("name"), target.name);
    s.execute();
    if (!s.fetch())
        return std::nullopt;
    const QString table = s.value(0).asString();
    const bool unique = s.value(1).asInt() == 1, descending = s.value(2).asInt() == 1;
    const QString expression = s.value(3).isNull() ? QString() : s.value(3).asString().trimmed();
    // The order of the segments is part of the shape: an index on (A, B) is not one on (B, A). The
    // separator must be the same ", " that the statement side joins with.
    Statement segments(conn,
                       QStringLiteral("select trim(rdb$field_name) from rdb$index_segments where rdb$index_name = :name "
                                      "order by rdb$field_position"),
                       &tx);
    segments.setParam(QStringLiteral("name"), target.name);
    segments.execute();
    QStringList columns;
    while (segments.fetch())
        columns << segments.value(0).asString();
    return indexShape(unique, descending, table, columns.join(QStringLiteral(", ")), expression);
}

}  // namespace

std::optional<DdlTarget> ddlTarget(const QString& statement)
{
    using K = DdlTarget::Kind;
    // A name as scripts write them: unquoted.
    static const QString name = QStringLiteral("([A-Z][A-Z0-9_$]*)");
    struct Form {
        QRegularExpression re;
        K kind;
        bool makes;
        bool onTable;  // the first name is the table, the second the target
    };
    // The closing group makes the name end at a blank, a parenthesis or the end of the text, so a
    // name is not accepted when another character cuts it short.
    auto form = [](const QString& pattern, K kind, bool makes, bool onTable = false) {
        return Form{QRegularExpression(QLatin1Char('^') + pattern + QStringLiteral("(\\s|\\(|$)"), Nocase), kind, makes,
                    onTable};
    };
    // The first form that matches wins. The lookaheads keep the column forms from taking a keyword
    // for a column name: "ALTER TABLE T ADD PRIMARY KEY (A)" names no constraint and so gives no
    // target.
    static const Form forms[] = {
        form(QStringLiteral("CREATE\\s+(?:GLOBAL\\s+TEMPORARY\\s+)?TABLE\\s+") + name, K::Table, true),
        form(QStringLiteral("CREATE\\s+(?:UNIQUE\\s+)?(?:(?:ASC|ASCENDING|DESC|DESCENDING)\\s+)?INDEX\\s+") + name,
             K::Index, true),
        form(QStringLiteral("CREATE\\s+(?:GENERATOR|SEQUENCE)\\s+") + name, K::Generator, true),
        form(QStringLiteral("CREATE\\s+EXCEPTION\\s+") + name, K::Exception, true),
        form(QStringLiteral("ALTER\\s+TABLE\\s+") + name + QStringLiteral("\\s+ADD\\s+CONSTRAINT\\s+") + name,
             K::Constraint, true, true),
        form(QStringLiteral("ALTER\\s+TABLE\\s+") + name +
                 QStringLiteral("\\s+ADD\\s+(?!(?:CONSTRAINT|PRIMARY|UNIQUE|FOREIGN|CHECK)(?:\\s|\\(|$))") + name,
             K::Column, true, true),
        form(QStringLiteral("DROP\\s+TABLE\\s+") + name, K::Table, false),
        form(QStringLiteral("DROP\\s+INDEX\\s+") + name, K::Index, false),
        form(QStringLiteral("DROP\\s+(?:GENERATOR|SEQUENCE)\\s+") + name, K::Generator, false),
        form(QStringLiteral("DROP\\s+EXCEPTION\\s+") + name, K::Exception, false),
        form(QStringLiteral("ALTER\\s+TABLE\\s+") + name + QStringLiteral("\\s+DROP\\s+CONSTRAINT\\s+") + name,
             K::Constraint, false, true),
        form(QStringLiteral("ALTER\\s+TABLE\\s+") + name + QStringLiteral("\\s+DROP\\s+(?!CONSTRAINT(?:\\s|$))") + name,
             K::Column, false, true),
    };
    const QString bare = bareStatement(statement);
    for (const Form& f : forms) {
        const QRegularExpressionMatch m = f.re.match(bare);
        if (!m.hasMatch())
            continue;
        // For "ALTER TABLE T ADD A INTEGER", group 1 is T and group 2 is A, so the target is A in
        // table T. For the other kinds the table stays empty; an index carries its table in the
        // shape.
        DdlTarget t{f.kind, m.captured(f.onTable ? 2 : 1).toUpper(), f.onTable ? m.captured(1).toUpper() : QString(),
                    f.makes};
        // The type begins where the column's name ends: after "ALTER TABLE T ADD A", the rest "
        // VARCHAR(9) NOT NULL" becomes "varchar(9)". A DROP needs no shape.
        if (f.makes && f.kind == K::Column)
            t.shape = columnType(bare.mid(m.capturedEnd(2)));
        else if (f.makes && f.kind == K::Index)
            t.shape = indexShape(bare);
        return t;
    }
    return std::nullopt;
}

std::optional<QString> ddlFound(Connection& conn, Transaction& tx, const DdlTarget& target)
{
    using K = DdlTarget::Kind;
    QString sql;
    switch (target.kind) {
    case K::Column:
        return columnFound(conn, tx, target);
    case K::Index:
        return indexFound(conn, tx, target);
    case K::Table:
        sql = QStringLiteral("select 1 from rdb$relations where rdb$relation_name = :name");
        break;
    case K::Generator:
        sql = QStringLiteral("select 1 from rdb$generators where rdb$generator_name = :name");
        break;
    case K::Exception:
        sql = QStringLiteral("select 1 from rdb$exceptions where rdb$exception_name = :name");
        break;
    case K::Constraint:
        // A constraint is looked up by its name alone; target.table plays no part.
        sql = QStringLiteral("select 1 from rdb$relation_constraints where rdb$constraint_name = :name");
        break;
    }
    if (conn.scalar(sql, {{QStringLiteral("name"), target.name}}, &tx).isNull())
        return std::nullopt;
    // An empty string means found, and equals the empty shape of a target told by its name. It
    // must not be confused with nullopt, which means absent.
    return QString();
}

}  // namespace ctb::db
