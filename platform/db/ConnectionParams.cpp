#include "ConnectionParams.h"

#include "Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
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

// Whole seconds within the engine's range: a lock wait always has a limit.
int lockTimeout(const QString& text, const QString& where)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    bool ok = false;
    const int seconds = digits.match(text.trimmed()).hasMatch() ? text.trimmed().toInt(&ok) : 0;
    if (!ok || seconds < 1 || seconds > MaxLockTimeoutSeconds)
        throw std::runtime_error(QStringLiteral("%1: \"%2\". Informe um número inteiro de segundos de 1 a %3.")
                                     .arg(where, text)
                                     .arg(MaxLockTimeoutSeconds)
                                     .toStdString());
    return seconds;
}
}  // namespace

ConnectionParams ConnectionParams::fromSettings(const QSettings& s, const QString& defaultDatabase)
{
    ConnectionParams p;
    p.database = s.value(QStringLiteral("Database/Path")).toString();
    if (p.database.isEmpty())
        p.database = defaultDatabase;
    else if (!p.isServer())
        p.database = QDir::cleanPath(QFileInfo(s.fileName()).absoluteDir().absoluteFilePath(p.database));
    p.user = s.value(QStringLiteral("Database/User"), p.user).toString();
    p.role = s.value(QStringLiteral("Database/Role")).toString();
    if (s.contains(QStringLiteral("Database/LockTimeout")))
        p.lockTimeoutSeconds =
            lockTimeout(s.value(QStringLiteral("Database/LockTimeout")).toString(),
                        QStringLiteral("LockTimeout inválido em %1").arg(QFileInfo(s.fileName()).fileName()));
    const QString passwordFile = s.value(QStringLiteral("Database/PasswordFile")).toString();
    if (!passwordFile.isEmpty())
        p.password = readPasswordFile(passwordFile);

    if (!env("CTB_DATABASE").isEmpty()) {
        p.database = env("CTB_DATABASE");
        if (!p.isServer())
            p.database = QDir::cleanPath(QFileInfo(p.database).absoluteFilePath());
    }
    if (!env("CTB_DB_USER").isEmpty())
        p.user = env("CTB_DB_USER");
    if (!env("CTB_DB_PASSWORD").isEmpty())
        p.password = env("CTB_DB_PASSWORD");
    if (!env("CTB_LOCK_TIMEOUT").isEmpty())
        p.lockTimeoutSeconds = lockTimeout(env("CTB_LOCK_TIMEOUT"), QStringLiteral("CTB_LOCK_TIMEOUT inválido"));
    return p;
}

}  // namespace ctb::db
