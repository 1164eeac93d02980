#include "uBloqueio.h"

#include "Udatamod.h"
#include "uMensagens.h"

namespace ug {

bool PeriodoBloqueado(const QDate& date, const QString& module)
{
    if (!date.isValid())
        return false;
    const QString m = module.trimmed().toUpper();
    QString sql = QStringLiteral("select first 1 1 from AUGC03BP where PACODIGO = :c "
                                 "and :d between BPDATAINICIAL and BPDATAFINAL");
    ctb::db::Params params{{QStringLiteral("c"), dmGlobal->iEmpresaAtiva}, {QStringLiteral("d"), date}};
    if (!m.isEmpty()) {
        sql += QStringLiteral(" and (BPMODULO = :m or BPMODULO = '')");
        params.emplace_back(QStringLiteral("m"), m);
    }
    return !dmGlobal->Database1.scalar(sql, params).isNull();
}

bool VerificaBloqueioAlteracao(const QDate& date, const QString& module)
{
    if (!PeriodoBloqueado(date, module))
        return false;
    // Callers abort silently: the lock speaks here, once.
    MostraAviso(QStringLiteral("Período bloqueado para alterações: %1.").arg(date.toString(QStringLiteral("dd/MM/yyyy"))),
                false);
    return true;
}

}  // namespace ug
