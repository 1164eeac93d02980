#include "DdlTarget.h"

#include "Connection.h"

#include <QRegularExpression>

namespace ctb::db {

QString bareStatement(const QString& text)
{
    static const QRegularExpression comments(QStringLiteral("--[^\\n]*|/\\*.*?\\*/"),
                                             QRegularExpression::DotMatchesEverythingOption);
    return QString(text).remove(comments).simplified();
}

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
    auto form = [](const QString& pattern, K kind, bool makes, bool onTable = false) {
        return Form{QRegularExpression(QLatin1Char('^') + pattern + QStringLiteral("(\\s|\\(|$)"),
                                       QRegularExpression::CaseInsensitiveOption),
                    kind, makes, onTable};
    };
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
        return DdlTarget{f.kind, m.captured(f.onTable ? 2 : 1).toUpper(),
                         f.onTable ? m.captured(1).toUpper() : QString(), f.makes};
    }
    return std::nullopt;
}

bool ddlDone(Connection& conn, Transaction& tx, const DdlTarget& target)
{
    using K = DdlTarget::Kind;
    QString sql;
    switch (target.kind) {
    case K::Table:
        sql = QStringLiteral("select 1 from rdb$relations where rdb$relation_name = :name");
        break;
    case K::Index:
        sql = QStringLiteral("select 1 from rdb$indices where rdb$index_name = :name");
        break;
    case K::Generator:
        sql = QStringLiteral("select 1 from rdb$generators where rdb$generator_name = :name");
        break;
    case K::Exception:
        sql = QStringLiteral("select 1 from rdb$exceptions where rdb$exception_name = :name");
        break;
    case K::Constraint:
        sql = QStringLiteral("select 1 from rdb$relation_constraints where rdb$constraint_name = :name");
        break;
    case K::Column:
        sql = QStringLiteral("select 1 from rdb$relation_fields where rdb$relation_name = :table and rdb$field_name = :name");
        break;
    }
    Params params{{QStringLiteral("name"), target.name}};
    if (target.kind == K::Column)
        params.emplace_back(QStringLiteral("table"), target.table);
    const bool there = !conn.scalar(sql, params, &tx).isNull();
    return there == target.makes;
}

}  // namespace ctb::db
