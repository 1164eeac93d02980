#include "TavoUg70.h"

#include "DbError.h"
#include "ScriptRunner.h"
#include "Udatamod.h"
#include "uLog.h"
#include "uMensagens.h"

#include <QDir>
#include <QFile>
#include <QSettings>

namespace {
QByteArray& lastError()
{
    static QByteArray e;
    return e;
}

int fail(const QString& text)
{
    lastError() = text.toUtf8();
    return -1;
}
}  // namespace

extern "C" {

int UgIniciar(const char* dataFolder, const char* schemaFolder, const char* machineSettings)
{
    try {
        const QString folder = QString::fromUtf8(dataFolder);
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("Não foi possível criar a pasta de dados %1.").arg(folder));
        QSettings settings(QDir(folder).filePath(QStringLiteral("ctb.ini")), QSettings::IniFormat);
        const auto params =
            ctb::db::ConnectionParams::fromSettings(settings, QDir(folder).filePath(QStringLiteral("ctb.fdb")));
        if (!params.isServer() && !QFile::exists(params.database)) {
            ctb::db::Connection creator(params);
            creator.create();
            creator.shared().commit();
            creator.close();
        }
        delete ug::dmGlobal;
        auto* dm = new ug::TdmGlobal(params, QString::fromUtf8(machineSettings));
        const QStringList applied = ctb::db::applyScripts(dm->Database1, QString::fromUtf8(schemaFolder));
        for (const QString& name : applied)
            ug::Log(QStringLiteral("[UgIniciar]"), QStringLiteral("Script aplicado: ") + name);
        return 0;
    } catch (const ctb::db::ScriptError& e) {
        return fail(QStringLiteral("Falha ao atualizar o banco de dados: %1").arg(QString::fromUtf8(e.what())));
    } catch (const std::exception& e) {
        return fail(ug::TratarExcecao(e));
    }
}

int UgAtivarEmpresa(int empresa, const char* dataProcessamento)
{
    if (!ug::dmGlobal)
        return fail(QStringLiteral("O banco de dados não está aberto."));
    try {
        ug::dmGlobal->AtivarEmpresa(empresa);
        const QDate d = QDate::fromString(QString::fromUtf8(dataProcessamento), Qt::ISODate);
        if (d.isValid())
            ug::dmGlobal->dDataProcessamento = d;
        return 0;
    } catch (const std::exception& e) {
        return fail(ug::TratarExcecao(e));
    }
}

const char* UgUltimoErro(void) { return lastError().constData(); }

void UgFinalizar(void)
{
    delete ug::dmGlobal;
}

}  // extern "C"
