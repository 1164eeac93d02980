#pragma once
// The main program run as a process of its own, as a user starts it, for the host
// tests: its environment, a run without windows, and the files it reads.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

struct Saida {
    int code = -1;
    QString out, err;
};

// The program's environment as a user would start it, offscreen. `env` adds to it;
// the program's own variables come only from it.
inline QProcessEnvironment environment(const QString& dataDir, const QString& machine, const QStringList& env = {})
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

// Runs the program without windows (--verificar).
inline Saida run(const QString& dataDir, const QString& machine, const QStringList& env = {},
                 const QString& workingDir = {})
{
    QProcess p;
    p.setProcessEnvironment(environment(dataDir, machine, env));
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
