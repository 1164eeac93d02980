/*
 * Builds the connection parameters in layers: the struct's defaults, then the settings, then the
 * environment variables, each overriding the one before. fromSettings() goes through them in that
 * order, and the helpers raise std::runtime_error with a text for the user when a value is
 * refused. Relative paths in the settings are resolved against the settings file's folder, but one
 * in CTB_DATABASE against the working folder. A server address is left as written.
 */
#include "ConnectionParams.h"

#include "Transaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <stdexcept>

namespace ctb::db {

// "host/3050:/data/ctb.fdb" matches as host, "/3050", colon and path; "/data/ctb.fdb" fails at its
// first character, which may not be a slash.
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
    // Throws on every call, so the checks below need no else.
    auto refuse = [&](const char* text) { throw std::runtime_error(QString::fromUtf8(text).arg(path).toStdString()); };
    if (!f.exists())
        refuse("Arquivo de senha não encontrado: %1");
    // One of the two bits is enough: mode 0640 or 0604 is refused, 0600 passes.
    if (f.permissions() & others)
        refuse("O arquivo de senha deve ser legível só pelo seu dono: %1");
    if (!f.open(QIODevice::ReadOnly))
        refuse("Não foi possível ler o arquivo de senha: %1");
    // Only the first line counts, without its line end or the spaces around it.
    return QString::fromUtf8(f.readLine()).trimmed();
}

// Whole seconds within the engine's range: a lock wait always has a limit.
int lockTimeout(const QString& text, const QString& where)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    bool ok = false;
    // The digits test comes first because toInt() alone would take a sign, as in "+5". Without a
    // match ok stays false, as it does for a number too large for an int.
    const int seconds = digits.match(text.trimmed()).hasMatch() ? text.trimmed().toInt(&ok) : 0;
    if (!ok || seconds < 1 || seconds > MaxLockTimeoutSeconds)
        throw std::runtime_error(QStringLiteral("%1: \"%2\". Informe um número inteiro de segundos de 1 a %3.")
                                     .arg(where, text)
                                     .arg(MaxLockTimeoutSeconds)
                                     .toStdString());
    return seconds;
}

// A key's value as the file has it. QSettings reads "1,5" as a list of two
// texts, so a message quoting the value takes it from the file itself.
QString writtenValue(const QSettings& s, const QString& section, const QString& key)
{
    QFile f(s.fileName());
    if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        static const QRegularExpression sectionLine(QStringLiteral("^\\s*\\[(.*)\\]\\s*$"));
        const QRegularExpression keyLine(QStringLiteral("^\\s*%1\\s*=(.*)$").arg(QRegularExpression::escape(key)));
        // The section last seen; the key counts only under the wanted one, and its first line
        // there wins.
        QString current;
        while (!f.atEnd()) {
            const QString line = QString::fromUtf8(f.readLine()).trimmed();
            if (const auto m = sectionLine.match(line); m.hasMatch())
                current = m.captured(1).trimmed();
            else if (const auto k = keyLine.match(line); k.hasMatch() && current == section)
                return k.captured(1).trimmed();
        }
    }
    // Reached when the file cannot be read or the key's line is not found: the list "1" and "5" is
    // joined back to "1,5".
    const QVariant v = s.value(section + u'/' + key);
    return v.typeId() == QMetaType::QStringList ? v.toStringList().join(u',') : v.toString();
}
}  // namespace

ConnectionParams ConnectionParams::fromSettings(const QSettings& s, const QString& defaultDatabase)
{
    ConnectionParams p;
    const QDir settingsFolder = QFileInfo(s.fileName()).absoluteDir();
    p.database = s.value(QStringLiteral("Database/Path")).toString();
    // An empty Path counts as unset. With the settings in /etc/ctb, "../data/a.fdb" becomes
    // "/etc/data/a.fdb"; a server address must not be joined to a folder.
    if (p.database.isEmpty())
        p.database = defaultDatabase;
    else if (!p.isServer())
        p.database = QDir::cleanPath(settingsFolder.absoluteFilePath(p.database));
    p.user = s.value(QStringLiteral("Database/User"), p.user).toString();
    p.role = s.value(QStringLiteral("Database/Role")).toString();
    if (s.contains(QStringLiteral("Database/LockTimeout"))) {
        // A list of several texts has an empty toString(), which would leave the refusal with
        // nothing to quote.
        const QVariant v = s.value(QStringLiteral("Database/LockTimeout"));
        const QString text = v.typeId() == QMetaType::QStringList
                                 ? writtenValue(s, QStringLiteral("Database"), QStringLiteral("LockTimeout"))
                                 : v.toString();
        p.lockTimeoutSeconds =
            lockTimeout(text, QStringLiteral("LockTimeout inválido em %1").arg(QFileInfo(s.fileName()).fileName()));
    }
    // Beside the settings file, as Path is, whatever the working folder.
    const QString passwordFile = s.value(QStringLiteral("Database/PasswordFile")).toString();
    // Read even when CTB_DB_PASSWORD replaces the password below, so a refused file still stops
    // the program's login.
    if (!passwordFile.isEmpty())
        p.password = readPasswordFile(QDir::cleanPath(settingsFolder.absoluteFilePath(passwordFile)));

    // An empty variable counts as unset, here and below, so it cannot blank a value from the
    // settings.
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
