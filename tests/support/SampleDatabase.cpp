#include "SampleDatabase.h"

#include "Connection.h"
#include "ScriptRunner.h"
#include "TestDatabase.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLockFile>
#include <stdexcept>

namespace ctb::test {

namespace {

[[noreturn]] void fail(const QString& what) { throw std::runtime_error(what.toStdString()); }

QStringList scriptNames()
{
    return QDir(schemaFolder()).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
}

// Named after the scripts' names and contents: a changed script gives a new file,
// and processes running at once share one build.
QString sampleName()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QDir dir(schemaFolder());
    for (const QString& name : scriptNames()) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            fail(QStringLiteral("cannot read %1").arg(f.fileName()));
        hash.addData(name.toUtf8());
        hash.addData(f.readAll());
    }
    return QStringLiteral("sample-%1.fdb").arg(QString::fromLatin1(hash.result().toHex().left(16)));
}

void build(const QString& target)
{
    const QString partial = target + QStringLiteral(".%1.part").arg(QCoreApplication::applicationPid());
    QFile::remove(partial);
    db::ConnectionParams p;
    p.database = partial;
    {
        db::Connection conn(p);
        conn.create();
        db::applyScripts(conn, schemaFolder());
        conn.shared().commit();
        conn.close();
    }
    // Readers only ever see a whole file.
    if (!QFile::rename(partial, target))
        fail(QStringLiteral("cannot move %1 into place").arg(partial));
}

}  // namespace

QString schemaFolder() { return QStringLiteral(CTB_SCHEMA_DIR); }

QString sampleFile()
{
    static const QString file = [] {
        const QDir dir(QStringLiteral(CTB_TEST_DATA_DIR));
        if (!dir.mkpath(QStringLiteral(".")))
            fail(QStringLiteral("cannot create %1").arg(dir.path()));
        const QString target = dir.filePath(sampleName());
        QLockFile lock(target + QStringLiteral(".lock"));
        lock.setStaleLockTime(10 * 60 * 1000);
        if (!lock.lock())
            fail(QStringLiteral("cannot lock %1.lock").arg(target));
        if (!QFile::exists(target)) {
            // Files of earlier scripts are of no further use.
            for (const QString& old : dir.entryList({QStringLiteral("sample-*.fdb")}, QDir::Files))
                QFile::remove(dir.filePath(old));
            build(target);
        }
        return target;
    }();
    return file;
}

db::ConnectionParams sampleDatabase(const QString& name)
{
    db::ConnectionParams p = newDatabase(name);
    const QString source = sampleFile();
    if (!serverRun()) {
        if (!QFile::copy(source, p.database))
            fail(QStringLiteral("cannot copy %1 to %2").arg(source, p.database));
        QFile(p.database).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return p;
    }
    // The tests' server runs as the tests do (scripts/fbserver.sh): the copy is its to open.
    const QString copy = databaseFile(p);
    if (!copy.isEmpty() && QFile::copy(source, copy))
        return p;
    // A server whose folder is out of reach: build the copy there from the scripts.
    db::Connection conn(p);
    conn.create();
    db::applyScripts(conn, schemaFolder());
    conn.shared().commit();
    return p;
}

}  // namespace ctb::test
