#include "uLFContaNosTotais.h"

namespace ctb::frame {

QString DocumentoNaoCancelado(const QString& nf)
{
    return QStringLiteral("coalesce(%1.FMNFCANCELADO, 'N') <> 'S'").arg(nf);
}

QString DocumentoConta(const QString& nf)
{
    return DocumentoNaoCancelado(nf) + QStringLiteral(" and coalesce(%1.FMNFCODSITUACAO, '') <> '%2'").arg(nf, SituacaoDenegada);
}

QString LinhaNaoCancelada(const QString& alf)
{
    return QStringLiteral("coalesce(%1.FMCANCELADO, 'N') <> 'S' and coalesce(%1.TIPO_MOVIMENTO_ESC, '') <> 'C'").arg(alf);
}

QString SituacaoDaLinha(const QString& alf, const QString& nf)
{
    return QStringLiteral("coalesce(%1.FMNFCODSITUACAO, %2.FMCODSITUACAO)").arg(nf, alf);
}

QString LinhaConta(const QString& alf, const QString& nf)
{
    return QStringLiteral("%1 and %2 and coalesce(%3, '') <> '%4'")
        .arg(LinhaNaoCancelada(alf), DocumentoNaoCancelado(nf), SituacaoDaLinha(alf, nf), SituacaoDenegada);
}

QString LinhaOuDocumentoCancelado(const QString& alf, const QString& nf)
{
    return QStringLiteral("case when %1 and %2 then 'N' else 'S' end").arg(LinhaNaoCancelada(alf), DocumentoNaoCancelado(nf));
}

QString GrupoDoItemNaoCancelado(const QString& it)
{
    return QStringLiteral("not exists (select 1 from ALFM2001 lc where lc.FMNFCODIGO = %1.FMNFCODIGO and "
                          "lc.FMAGRUPA = %1.FMAGRUPA and not (%2))")
        .arg(it, LinhaNaoCancelada(QStringLiteral("lc")));
}

QString Centavos(const QString& coluna) { return QStringLiteral("trunc(%1, 2)").arg(coluna); }

QString SomaCentavos(const QString& coluna) { return QStringLiteral("sum(%1)").arg(Centavos(coluna)); }

QString NotaDenegada(const QString& me)
{
    return QStringLiteral("upper(trim(coalesce(%1.MEDENEGADO, ''))) = 'S'").arg(me);
}

QString NotaCancelada(const QString& me)
{
    return QStringLiteral("upper(trim(coalesce(%1.OPERACAOP, ''))) = 'CA'").arg(me);
}

Situacao SituacaoDoRegistro(const QString& cancelado, const QString& codSit)
{
    if (codSit.trimmed() == SituacaoDenegada)
        return Situacao::Denegada;
    return cancelado.trimmed() == u"S" ? Situacao::Cancelada : Situacao::Normal;
}

QString RotuloSituacao(Situacao s)
{
    switch (s) {
    case Situacao::Denegada:
        return QStringLiteral("D E N E G A D A");
    case Situacao::Cancelada:
        return QStringLiteral("C A N C E L A D A");
    case Situacao::Normal:
        break;
    }
    return {};
}

}  // namespace ctb::frame
