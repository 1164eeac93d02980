#pragma once
// The main program run as a user would start it, without windows (--verificar),
// for the host tests.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

struct Saida {
    int code = -1;
    QString out, err;
};

// The program's environment: `env` adds to it; the program's own variables come
// only from it.
inline QProcessEnvironment ambientePrograma(const QString& dataDir, const QString& machine, const QStringList& env = {})
{
    auto e = QProcessEnvironment::systemEnvironment();
    for (const char* own : {"CTB_DATABASE", "CTB_LOCK_TIMEOUT", "CTB_DB_USER", "CTB_DB_PASSWORD"})
        e.remove(own);
    e.insert("CTB_DATA_DIR", dataDir);
    e.insert("CTB_MACHINE_SETTINGS", machine);
    e.insert("QT_QPA_PLATFORM", "offscreen");
    for (const QString& pair : env)
        e.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    return e;
}

// Runs the program to its end.
inline Saida run(const QString& dataDir, const QString& machine, const QStringList& env = {},
                 const QString& workingDir = {})
{
    QProcess p;
    p.setProcessEnvironment(ambientePrograma(dataDir, machine, env));
    if (!workingDir.isEmpty())
        p.setWorkingDirectory(workingDir);
    p.start(CTB_PROGRAM, {"--verificar"});
    p.waitForFinished(120000);
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

inline void write(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(text);
}

// A machine settings file whose system folder is inside `dir`; `extra` adds lines.
inline QString machineIn(const QTemporaryDir& dir, const QByteArray& extra = {})
{
    const QString file = dir.filePath("maquina.ini");
    write(file, "[Sistema]\nCaminho=" + dir.filePath("sistema").toUtf8() + "\n" + extra);
    return file;
}

inline QStringList databasesUnder(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, {"*.fdb"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    return out;
}
