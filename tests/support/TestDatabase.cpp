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
    // A parameterised test's name carries "/": one file name still.
    const QString file = QStringLiteral("%1-%2-%3.fdb")
                             .arg(QString(name).replace(u'/', u'_'))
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

}  // namespace ctb::test
