// The main program: opens the company database (embedded by default, created on
// first run) and brings its schema up to date.
#include "Connection.h"
#include "DbError.h"
#include "ScriptRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <cstdio>

using namespace ctb::db;

namespace {

QString dataFolder()
{
    const QString fromEnv = qEnvironmentVariable("CTB_DATA_DIR");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/TavoCtb");
}

QString schemaFolder()
{
    const QString fromEnv = qEnvironmentVariable("CTB_SCHEMA_DIR");
    return fromEnv.isEmpty() ? QStringLiteral(CTB_SCHEMA_DIR) : fromEnv;
}

void say(const QString& text) { std::fprintf(stdout, "%s\n", text.toUtf8().constData()); }

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("TavoCtb"));

    const QString folder = dataFolder();
    if (!QDir().mkpath(folder)) {
        say(QStringLiteral("Não foi possível criar a pasta de dados %1.").arg(folder));
        return 1;
    }
    QSettings settings(QDir(folder).filePath(QStringLiteral("ctb.ini")), QSettings::IniFormat);
    try {
        const auto params = ConnectionParams::fromSettings(settings, QDir(folder).filePath(QStringLiteral("ctb.fdb")));
        Connection conn(params);
        if (!params.isServer() && !QFile::exists(params.database)) {
            conn.create();
            say(QStringLiteral("Banco de dados criado: %1").arg(params.database));
        } else
            conn.open();
        const QStringList applied = applyScripts(conn, schemaFolder());
        for (const auto& name : applied)
            say(QStringLiteral("Script aplicado: %1").arg(name));
        conn.shared().commit();
        say(QStringLiteral("Banco de dados pronto: %1 (%2 scripts registrados)")
                .arg(params.database)
                .arg(appliedScripts(conn).size()));
        return 0;
    } catch (const DbError& e) {
        say(e.userText());
        std::fprintf(stderr, "%s\n", e.engineText().toUtf8().constData());
    } catch (const ScriptError& e) {
        say(QStringLiteral("Falha ao atualizar o banco de dados: %1").arg(QString::fromUtf8(e.what())));
    } catch (const std::exception& e) {
        say(QString::fromUtf8(e.what()));
    }
    return 1;
}
