#include "uMensagens.h"

#include "Abort.h"
#include "DbError.h"
#include "Guard.h"
#include "Messages.h"
#include "uLog.h"

namespace ug {

void MostraAviso(const QString& text, bool abort)
{
    ctb::ui::msg::warning(text);
    if (abort)
        throw ctb::Abort();
}

void MostraErro(const QString& text)
{
    ctb::ui::msg::error(text);
    throw ctb::Abort();
}

QString MostraPergunta(const QString& text, const QStringList& captions, const ctb::ui::msg::Unanswered& semResposta)
{
    return ctb::ui::msg::question(text, captions, semResposta).trimmed();
}

void MostraAvisoExtenso(const QString& title, const QString& text, bool stop, const QString& buttonCaption)
{
    ctb::ui::msg::longText(title, text, buttonCaption);
    if (stop)
        throw ctb::Abort();
}

QString TratarExcecao(const std::exception& e)
{
    const ctb::ui::ErrorText shown = ctb::ui::errorText(e);
    // A refusal the platform has no sentence of its own for keeps the engine's
    // words on the line below, for whoever looks into it.
    auto* db = dynamic_cast<const ctb::db::DbError*>(&e);
    if (db && db->kind() == ctb::db::DbError::Kind::Other)
        return shown.text + u'\r' + shown.detail;
    return shown.text;
}

void TratarExcecaoBanco(const QString& routine, const std::exception& e, const QString& sql)
{
    const ctb::ui::ErrorText shown = ctb::ui::errorText(e);
    QString detail = sql;
    if (!shown.detail.isEmpty())
        detail += QStringLiteral(" [") + shown.detail + u']';
    Log(u'[' + routine + u']', QStringLiteral(" EXCEPTION --> ") + shown.text, detail);
    ctb::ui::msg::errorWithDetail(QStringLiteral("Erro: ") + shown.text, shown.detail);
}

bool OperacaoAbortada(const std::exception& e) { return dynamic_cast<const ctb::Abort*>(&e) != nullptr; }

}  // namespace ug
