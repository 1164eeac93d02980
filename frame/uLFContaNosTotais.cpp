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

namespace {

// A line without a book document.
const char* const SemDocumento =
    "from ALFM2001 alf where not exists (select 1 from ALFM20NF d where d.FMNFCODIGO = alf.FMNFCODIGO)";

}  // namespace

QString DocumentosDoLivro()
{
    // A line says its PIS/COFINS are assessed by carrying them.
    return QStringLiteral(
               "(select FMNFCODIGO, FMNFAPURACAO, MEDOCUMENTO, MENFEDOCUMENTO, MEEMITENTE, MESERIE, MEOPERACAO, "
               "MELOCAL, FMNFINDOPERACAO, FMNFDATADOCUMENTO, FMNFDATAMOVIMENTO, FMNFCANCELADO, FMNFCODSITUACAO, "
               "cast(null as integer) as IAUX2 from ALFM20NF\n"
               "  union all\n"
               "  select -alf.CODIGO, case when coalesce(alf.FMPISBC, 0) <> 0 or coalesce(alf.FMPISVLR, 0) <> 0 or "
               "coalesce(alf.FMCOFINSBC, 0) <> 0 or coalesce(alf.FMCOFINSVLR, 0) <> 0 then 'P' else 'N' end, "
               "alf.NUMERO_DOCUMENTO, alf.FMNFEDOCUMENTO, alf.EMITENTE, alf.SERIE, alf.OPERACAO, alf.FILIAL, "
               "alf.TIPO_MOVIMENTO_ESC, alf.DATA_DOC_FIS, alf.DATA_MOV_ENT, case when %1 then 'N' else 'S' end, "
               "alf.FMCODSITUACAO, alf.IAUX2\n  %2)")
        .arg(LinhaNaoCancelada(QStringLiteral("alf")), QLatin1String(SemDocumento));
}

QString ItensDoLivro()
{
    return QStringLiteral(
               "(select FMNFCODIGO, FMAGRUPA, MEITCFOP, FMITCFOP, FMITVALORCONTABIL, FMITICMSBASE, FMITICMSVALOR, "
               "FMITICMSISENTO, FMITICMSOUTRAS, FMITICMSSTBASE, FMITICMSSTVALOR, FMITIPIBASE, FMITIPIVALOR, "
               "FMITIPIISENTO, FMITIPIOUTRAS, FMITIPIVALOROBS, FMITPISBASE, FMITPISVALOR, FMITPISALIQUOTA, "
               "FMITCOFINSBASE, FMITCOFINSVALOR, FMITCOFINSALIQUOTA, FMITIRBASE, FMITIRALIQUOTA, FMITIRVALOR, "
               "FMITCSLLBASE, FMITCSLLALIQUOTA, FMITCSLLVALOR, FMITVALORICMSUFDEST, FMITVALORICMSUFREMET, "
               "FMITVALORICMSFCPDEST, cast(null as integer) as LINHA from ALFM20IT\n"
               "  union all\n"
               "  select -alf.CODIGO, alf.FMAGRUPA, coalesce(nullif(alf.OFCODIGOITEM, ''), alf.OPERACAO), "
               "alf.CODIGO_FISCAL, alf.VALOR_CONTABIL, alf.BASE_CALCULO, alf.VL_ICMS, alf.VL_ISENTO, alf.VL_OUTRAS, "
               "alf.RBASE_SUBSTITUICAO, alf.RICMS_SUBSTITUICAO, alf.BASE_CALCULO_IPI, alf.VALOR_IPI, alf.ISENTO_IPI, "
               "alf.OUTRAS_IPI, alf.FMIPIVALOROBS, alf.FMPISBC, alf.FMPISVLR, alf.FMPISALIQ, alf.FMCOFINSBC, "
               "alf.FMCOFINSVLR, alf.FMCOFINSALIQ, 0, 0, 0, 0, 0, 0, alf.FMVALORICMSUFDEST, alf.FMVALORICMSUFREMET, "
               "alf.FMVALORFCPICMS, alf.CODIGO\n  %1)")
        .arg(QLatin1String(SemDocumento));
}

QString DocumentoDaEmpresa(const QString& nf, const QString& parametro)
{
    // A real document is its company's by its lines; the lookup must not take
    // the (IAUX2, date) index, ANDed with the document's it read every line of
    // the company per document.
    return QStringLiteral("(%1.IAUX2 = :%2 or exists (select 1 from ALFM2001 doc where doc.FMNFCODIGO = %1.FMNFCODIGO "
                          "and doc.IAUX2 + 0 = :%2))")
        .arg(nf, parametro);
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
