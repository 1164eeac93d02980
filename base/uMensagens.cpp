#include "uMensagens.h"

#include "Abort.h"
#include "DataSet.h"
#include "DbError.h"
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

QString MostraPergunta(const QString& text, const QStringList& captions)
{
    return ctb::ui::msg::question(text, captions).trimmed();
}

void MostraAvisoExtenso(const QString& title, const QString& text, bool stop, const QString& buttonCaption)
{
    ctb::ui::msg::longText(title, text, buttonCaption);
    if (stop)
        throw ctb::Abort();
}

QString TratarExcecao(const std::exception& e)
{
    if (auto* db = dynamic_cast<const ctb::db::DbError*>(&e))
        return db->kind() == ctb::db::DbError::Kind::Other ? db->engineText() : db->userText();
    if (auto* ds = dynamic_cast<const ctb::db::DataSetError*>(&e))
        return ds->text();
    return QString::fromUtf8(e.what());
}

void TratarExcecaoBanco(const QString& routine, const std::exception& e, const QString& sql)
{
    const QString text = TratarExcecao(e);
    QString detail = sql;
    if (auto* db = dynamic_cast<const ctb::db::DbError*>(&e))
        detail += QStringLiteral(" [") + db->engineText() + u']';
    Log(u'[' + routine + u']', QStringLiteral(" EXCEPTION --> ") + text, detail);
    ctb::ui::msg::error(QStringLiteral("Erro: ") + text);
}

bool OperacaoAbortada(const std::exception& e) { return dynamic_cast<const ctb::Abort*>(&e) != nullptr; }

}  // namespace ug
