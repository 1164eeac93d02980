/*
 * Chooses where a test's database lives from environment variables, read anew at each call. An
 * embedded run gets a path in one temporary folder, a server run "server/file" with its user and
 * password. databaseFile goes the other way, from the parameters back to a path on this machine.
 */
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <atomic>

namespace ctb::test {

bool serverRun() { return qEnvironmentVariable("CTB_TEST_BACKEND") == u"server"; }

bool backendAvailable() { return !serverRun() || !qEnvironmentVariable("CTB_TEST_SERVER").isEmpty(); }

namespace {

QString fileName(const QString& name)
{
    // The process id keeps test processes apart and the counter the calls within one: "a/b" in
    // process 42 gives "a-b-42-1.fdb" first.
    static std::atomic<int> counter{0};
    // A parameterised test's name holds a "/".
    return QStringLiteral("%1-%2-%3.fdb")
        .arg(QString(name).replace(u'/', u'-'))
        .arg(QCoreApplication::applicationPid())
        .arg(++counter);
}

}  // namespace

db::ConnectionParams newServerDatabase(const QString& name)
{
    db::ConnectionParams p;
    p.lockTimeoutSeconds = 5;
    const QString server = qEnvironmentVariable("CTB_TEST_SERVER");
    if (server.isEmpty())
        return p;
    p.database = server + u'/' + fileName(name);
    p.user = qEnvironmentVariable("CTB_TEST_SERVER_USER", QStringLiteral("SYSDBA"));
    p.password = qEnvironmentVariable("CTB_TEST_SERVER_PASSWORD");
    return p;
}

db::ConnectionParams newDatabase(const QString& name)
{
    if (serverRun())
        return newServerDatabase(name);
    // Static, so every embedded database of the process shares it and it lasts until the process
    // exits.
    static QTemporaryDir dir;
    db::ConnectionParams p;
    p.lockTimeoutSeconds = 5;
    p.database = QDir(dir.path()).filePath(fileName(name));
    return p;
}

QString databaseFile(const db::ConnectionParams& p)
{
    if (!p.isServer())
        return p.database;
    // "host[/port]:/folder/file" on this machine.
    const qsizetype colon = p.database.indexOf(u':');
    // "localhost/3050:/tmp/x.fdb" gives the host "localhost" and the path "/tmp/x.fdb".
    const QString host = p.database.left(colon).section(u'/', 0, 0);
    if (colon < 0 || (host != u"localhost" && host != u"127.0.0.1"))
        return {};
    return p.database.mid(colon + 1);
}

}  // namespace ctb::test
