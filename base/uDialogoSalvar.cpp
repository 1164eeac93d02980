#include "uDialogoSalvar.h"

#include "Messages.h"

#include <QRegularExpression>

namespace ug {

bool TDialogoSalvar::Execute()
{
    static const QRegularExpression firstExtension(QStringLiteral("\\*\\.([A-Za-z0-9]+)"));
    const QRegularExpressionMatch m = firstExtension.match(Filter);
    const auto chosen = ctb::ui::msg::saveFile({Title.isEmpty() ? QStringLiteral("Salvar") : Title, Filter, FileName,
                                                m.hasMatch() ? u'.' + m.captured(1) : QString()});
    if (!chosen)
        return false;
    FileName = *chosen;
    return true;
}

}  // namespace ug
