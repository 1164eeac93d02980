#include "TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <atomic>

namespace ctb::test {

bool serverRun() { return qEnvironmentVariable("CTB_TEST_BACKEND") == u"server"; }

bool backendAvailable() { return !serverRun() || !qEnvironmentVariable("CTB_TEST_SERVER").isEmpty(); }

db::ConnectionParams newDatabase(const QString& name)
{
    static std::atomic<int> counter{0};
    // A parameterised test's name holds a "/".
    const QString file = QStringLiteral("%1-%2-%3.fdb")
                             .arg(QString(name).replace(u'/', u'-'))
                             .arg(QCoreApplication::applicationPid())
                             .arg(++counter);
    db::ConnectionParams p;
    p.lockTimeoutSeconds = 5;
    if (serverRun()) {
        p.database = qEnvironmentVariable("CTB_TEST_SERVER") + u'/' + file;
        p.user = qEnvironmentVariable("CTB_TEST_SERVER_USER", QStringLiteral("SYSDBA"));
        p.password = qEnvironmentVariable("CTB_TEST_SERVER_PASSWORD");
    } else {
        static QTemporaryDir dir;
        p.database = QDir(dir.path()).filePath(file);
    }
    return p;
}

QString databaseFile(const db::ConnectionParams& p)
{
    if (!serverRun())
        return p.database;
    // "host[/port]:/folder/file" on this machine.
    const qsizetype colon = p.database.indexOf(u':');
    const QString host = p.database.left(colon).section(u'/', 0, 0);
    if (colon < 0 || (host != u"localhost" && host != u"127.0.0.1"))
        return {};
    return p.database.mid(colon + 1);
}

}  // namespace ctb::test
