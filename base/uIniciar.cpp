/*
 * Gives a C caller the entry points to open the books database, choose the company, position a
 * title and read what is current. UgIniciar comes first: it builds the data module, and the calls
 * that read ug::dmGlobal test it for null before using it. The int functions turn a std::exception
 * into -1 and keep its text for UgUltimoErro and UgUltimoErroDetalhe; 0 is success. Returned
 * strings are UTF-8 in static buffers owned here, so the caller copies what it keeps and frees
 * nothing.
 */
#include "TavoUg70.h"

#include "DbError.h"
#include "Ending.h"
#include "Udatamod.h"
#include "uAtualizaBanco.h"
#include "uDados.h"
#include "uJanela.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uTitulos.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
QByteArray& lastError()
{
    static QByteArray e;
    return e;
}

QByteArray& lastDetail()
{
    static QByteArray e;
    return e;
}

// Replaces both texts, so a detail from an earlier failure never stands beside a new message.
// Success does not clear them: they mean something only right after a -1.
int fail(const QString& text, const QString& detail = {})
{
    lastError() = text.toUtf8();
    lastDetail() = detail.toUtf8();
    return -1;
}
}  // namespace

extern "C" {

int UgIniciar(const char* dataFolder, const char* schemaFolder, const char* machineSettings)
{
    try {
        const QDir folder(QString::fromUtf8(dataFolder));
        const QString defaultFile = folder.absoluteFilePath(QStringLiteral("ctb.fdb"));
        QSettings settings(folder.filePath(QStringLiteral("ctb.ini")), QSettings::IniFormat);
        const auto params = ctb::db::ConnectionParams::fromSettings(settings, defaultFile);
        // A server keeps its own database, so only a local path is tested; a folder with that name
        // does not count as a file.
        if (!params.isServer() && !QFileInfo(params.database).isFile()) {
            // Only the default file is made on first run: a file named in the settings
            // that is not there is a mistake, and new books would hide it.
            if (QDir::cleanPath(params.database) != QDir::cleanPath(defaultFile))
                return fail(QStringLiteral("Banco de dados não encontrado: %1").arg(params.database));
            if (!QDir().mkpath(folder.absolutePath()))
                return fail(QStringLiteral("Não foi possível criar a pasta de dados %1.").arg(folder.absolutePath()));
            ctb::db::Connection creator(params);
            // Created, committed and closed here, before the data module below opens the same
            // database.
            creator.create();
            creator.shared().commit();
            creator.close();
        }
        // The old module goes before the new one is built, so a second call replaces the open
        // database.
        delete ug::dmGlobal;
        auto* dm = new ug::TdmGlobal(params, QString::fromUtf8(machineSettings));
        // The engine took SIGINT and SIGTERM at its first attachment: a program
        // that ends on signals gets them back before the update.
        ctb::ui::takeSignalsBack();
        // The update has its own catch because FalhaAtualizacao yields a detail beside the text;
        // the outer catch has a text only.
        try {
            ug::AtualizarBanco(dm->Database1, QString::fromUtf8(schemaFolder));
        } catch (const std::exception& e) {
            const ctb::ui::ErrorText falha = ug::FalhaAtualizacao(e);
            return fail(falha.text, falha.detail);
        }
        return 0;
    } catch (const std::exception& e) {
        return fail(ug::TratarExcecao(e));
    }
}

const char* UgBancoDeDados(void)
{
    static QByteArray text;
    text = ug::dmGlobal ? ug::dmGlobal->Database1.params().database.toUtf8() : QByteArray();
    return text.constData();
}

int UgAtivarEmpresa(int empresa, const char* dataProcessamento)
{
    if (!ug::dmGlobal)
        return fail(QStringLiteral("O banco de dados não está aberto."));
    try {
        // A code no company has would leave the program working for nobody: the
        // active company stays.
        if (ug::ContadorDados(QStringLiteral("PACODIGO"), QStringLiteral("AUGC01PA"), empresa) == 0)
            return fail(QStringLiteral("Empresa %1 não cadastrada.").arg(empresa));
        ug::dmGlobal->AtivarEmpresa(empresa);
        // A text that is no ISO date (empty, or month 13) is not an error: the company is active
        // all the same and dDataProcessamento is not touched here.
        const QDate d = QDate::fromString(QString::fromUtf8(dataProcessamento), Qt::ISODate);
        if (d.isValid())
            ug::dmGlobal->dDataProcessamento = d;
        return 0;
    } catch (const std::exception& e) {
        return fail(ug::TratarExcecao(e));
    }
}

const char* UgEmpresaNome(void)
{
    static QByteArray text;
    text = ug::dmGlobal ? ug::dmGlobal->sEmpresaNome.toUtf8() : QByteArray();
    return text.constData();
}

const char* UgDataProcessamento(void)
{
    static QByteArray text;
    text = ug::dmGlobal ? ug::dmGlobal->dDataProcessamento.toString(Qt::ISODate).toUtf8() : QByteArray();
    return text.constData();
}

int UgPosicionarTitulo(const char* tipo, const char* filial, const char* numero, const char* emitente,
                       const char* sequencia)
{
    if (!ug::dmGlobal)
        return fail(QStringLiteral("O banco de dados não está aberto."));
    try {
        // Exactly "R" means receivable; anything else, "r" included, is looked up among the
        // payables.
        const bool receber = QString::fromUtf8(tipo) == u"R";
        const QString f = QString::fromUtf8(filial), n = QString::fromUtf8(numero), e = QString::fromUtf8(emitente),
                      s = QString::fromUtf8(sequencia);
        if (receber ? ug::CarregaReceberCorrente(f, n, e, s) : ug::CarregaPagarCorrente(f, n, e, s))
            return 0;
        return fail(receber ? QStringLiteral("Título a receber não encontrado.")
                            : QStringLiteral("Título a pagar não encontrado."));
    } catch (const std::exception& e) {
        return fail(ug::TratarExcecao(e));
    }
}

void UgDefinirCadastroPrincipal(void (*handler)(const char* cadastro))
{
    if (!handler) {
        ug::DefinirCadastroPrincipal(nullptr);
        return;
    }
    // The UTF-8 buffer lives only until the handler returns, so a handler that needs the name
    // later copies it.
    ug::DefinirCadastroPrincipal([handler](const QString& cadastro) { handler(cadastro.toUtf8().constData()); });
}

const char* UgUltimoErro(void) { return lastError().constData(); }

const char* UgUltimoErroDetalhe(void) { return lastDetail().constData(); }

void UgFinalizar(void)
{
    delete ug::dmGlobal;
}

}  // extern "C"
