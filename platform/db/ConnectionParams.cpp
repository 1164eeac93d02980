#include "ConnectionParams.h"

#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <stdexcept>

namespace ctb::db {

bool ConnectionParams::isServer() const
{
    // "host:path" or "host/port:path"; a plain path has no colon before its first slash.
    static const QRegularExpression re(QStringLiteral("^[^/:\\\\]+(/\\d+)?:.+$"));
    return re.match(database).hasMatch();
}

namespace {
QString env(const char* name) { return qEnvironmentVariable(name); }

QString readPasswordFile(const QString& path)
{
    QFile f(path);
    const auto others = QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!f.exists())
        throw std::runtime_error("password file not found: " + path.toStdString());
    if (f.permissions() & others)
        throw std::runtime_error("password file must be readable by its owner only: " + path.toStdString());
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read password file: " + path.toStdString());
    return QString::fromUtf8(f.readLine()).trimmed();
}
}  // namespace

ConnectionParams ConnectionParams::fromSettings(const QSettings& s, const QString& defaultDatabase)
{
    ConnectionParams p;
    p.database = s.value(QStringLiteral("Database/Path"), defaultDatabase).toString();
    p.user = s.value(QStringLiteral("Database/User"), p.user).toString();
    p.role = s.value(QStringLiteral("Database/Role")).toString();
    p.lockTimeoutSeconds = s.value(QStringLiteral("Database/LockTimeout"), p.lockTimeoutSeconds).toInt();
    const QString passwordFile = s.value(QStringLiteral("Database/PasswordFile")).toString();
    if (!passwordFile.isEmpty())
        p.password = readPasswordFile(passwordFile);

    if (!env("CTB_DATABASE").isEmpty())
        p.database = env("CTB_DATABASE");
    if (!env("CTB_DB_USER").isEmpty())
        p.user = env("CTB_DB_USER");
    if (!env("CTB_DB_PASSWORD").isEmpty())
        p.password = env("CTB_DB_PASSWORD");
    if (!env("CTB_LOCK_TIMEOUT").isEmpty())
        p.lockTimeoutSeconds = env("CTB_LOCK_TIMEOUT").toInt();
    return p;
}

}  // namespace ctb::db
