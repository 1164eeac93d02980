#pragma once
// Where the database is and how to log in. An embedded file path, or a server as
// "host[/port]:path". Credentials come from the environment or the settings,
// never from the code.

#include <QString>

class QSettings;

namespace ctb::db {

struct ConnectionParams {
    QString database;   // "/data/ctb.fdb" or "host/3050:/data/ctb.fdb"
    QString user = QStringLiteral("SYSDBA");
    QString password;   // only a server checks it
    QString role;
    int lockTimeoutSeconds = 10;
    int pageSize = 8192;  // used when the database is created

    bool isServer() const;

    // Keys under [Database]: Path, User, PasswordFile, Role, LockTimeout.
    // A relative Path or PasswordFile is read against the settings file's folder.
    // LockTimeout is whole seconds, 1 to MaxLockTimeoutSeconds; a refusal quotes
    // the value as written.
    // The password is never kept in the settings: it comes from the environment
    // (CTB_DB_PASSWORD) or from the file PasswordFile names, which only its owner
    // may read. CTB_DATABASE, CTB_DB_USER and CTB_LOCK_TIMEOUT override the settings.
    // Raises std::runtime_error when the password file is readable by others or a
    // lock timeout is out of its range (the text names the key).
    static ConnectionParams fromSettings(const QSettings& settings, const QString& defaultDatabase);
};

}  // namespace ctb::db
