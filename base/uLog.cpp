#include "uLog.h"

#include "Udatamod.h"

#include <QDir>
#include <QFile>
#include <QTextStream>

namespace ug {

namespace {
std::function<void(const LinhaLog&)>& sink()
{
    static std::function<void(const LinhaLog&)> s;
    return s;
}
}  // namespace

void DefinirDestinoLog(std::function<void(const LinhaLog&)> s) { sink() = std::move(s); }

QString ArquivoLog()
{
    const QString folder = dmGlobal ? dmGlobal->sCaminhoSistema : QDir::tempPath() + u'/';
    return folder + QStringLiteral("log/ctb_") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
           + QStringLiteral(".log");
}

void Log(const QString& mark, const QString& text, const QString& detail)
{
    const bool arquivo =
        dmGlobal && dmGlobal->ConfigMaquina().value(QStringLiteral("Rastreamento/Ativo"), false).toBool();
    // Reading the clock costs more than the rest of a line nobody keeps.
    if (!sink() && !arquivo)
        return;
    const LinhaLog line{QDateTime::currentDateTime(), mark, text, detail};
    if (sink())
        sink()(line);
    if (!arquivo)
        return;
    const QString path = ArquivoLog();
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::Append | QIODevice::Text))
        return;  // the trace never stops the work
    QTextStream out(&f);
    out << line.when.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss.zzz")) << " | " << mark << " | " << text;
    if (!detail.isEmpty())
        out << " | " << QString(detail).replace(u'\n', u' ');
    out << '\n';
}

void GravaLog(const QString& user, const QString& action, const QString& detail, const QString& table,
              const QDate& date, const QTime& time)
{
    dmGlobal->Database1.execute(
        QStringLiteral("insert into AUGC04LG (LGCODIGO, LGUSUARIO, LGACAO, LGDETALHE, LGTABELA, LGDATA, LGHORA) "
                       "values (gen_id(GEN_LGCODIGO, 1), :u, :a, :d, :t, :dt, :h)"),
        {{QStringLiteral("u"), user.left(63)},
         {QStringLiteral("a"), action.left(200)},
         {QStringLiteral("d"), detail.left(1000)},
         {QStringLiteral("t"), table.left(31)},
         {QStringLiteral("dt"), date},
         {QStringLiteral("h"), time}});
}

}  // namespace ug
