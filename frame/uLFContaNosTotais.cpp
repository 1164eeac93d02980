/*
 * Builds the SQL fragments and row tests that decide what enters a total of the fiscal book. The
 * line and document conditions are each written once and nested as text into LinhaConta,
 * LinhaOuDocumentoCancelado and GrupoDoItemNaoCancelado, so a change in one reaches the others. A
 * column list pairs the item's expression with the line's, and two look-ups by name draw on it.
 * Nothing here runs SQL: the caller's statement must declare the aliases it passes.
 */
#include "uLFContaNosTotais.h"

#include <QRegularExpression>

#include <stdexcept>

namespace ctb::frame {

// A null flag reads as 'N', so a left join that found no document passes; a bare <> against null
// would drop the row.
QString DocumentoNaoCancelado(const QString& nf)
{
    return QStringLiteral("coalesce(%1.FMNFCANCELADO, 'N') <> 'S'").arg(nf);
}

QString DocumentoConta(const QString& nf)
{
    return DocumentoNaoCancelado(nf) + QStringLiteral(" and coalesce(%1.FMNFCODSITUACAO, '') <> '%2'").arg(nf, SituacaoDenegada);
}

// Both columns are coalesced, so the condition is true or false and never null;
// GrupoDoItemNaoCancelado negates it and depends on that.
QString LinhaNaoCancelada(const QString& alf)
{
    return QStringLiteral("coalesce(%1.FMCANCELADO, 'N') <> 'S' and coalesce(%1.TIPO_MOVIMENTO_ESC, '') <> 'C'").arg(alf);
}

// Falls back to the line only when the document's code is null; an empty string in the document is
// taken as its answer.
QString SituacaoDaLinha(const QString& alf, const QString& nf)
{
    return QStringLiteral("coalesce(%1.FMNFCODSITUACAO, %2.FMCODSITUACAO)").arg(nf, alf);
}

// Uses DocumentoNaoCancelado, not DocumentoConta, because the denial test must see the line's own
// code when no document was joined: with nf all null and the line at '04', only the third
// condition rejects the row.
QString LinhaConta(const QString& alf, const QString& nf)
{
    return QStringLiteral("%1 and %2 and coalesce(%3, '') <> '%4'")
        .arg(LinhaNaoCancelada(alf), DocumentoNaoCancelado(nf), SituacaoDaLinha(alf, nf), SituacaoDenegada);
}

// Denial plays no part here: a line at '04' with no cancelled mark gives 'N', so
// SituacaoDoRegistro needs the situation code beside this flag.
QString LinhaOuDocumentoCancelado(const QString& alf, const QString& nf)
{
    return QStringLiteral("case when %1 and %2 then 'N' else 'S' end").arg(LinhaNaoCancelada(alf), DocumentoNaoCancelado(nf));
}

// Looks for one cancelled line with the item's document and group codes. A group with no lines
// passes. The inner alias lc is fixed, so the item's alias must differ.
QString GrupoDoItemNaoCancelado(const QString& it)
{
    return QStringLiteral("not exists (select 1 from ALFM2001 lc where lc.FMNFCODIGO = %1.FMNFCODIGO and "
                          "lc.FMAGRUPA = %1.FMAGRUPA and not (%2))")
        .arg(it, LinhaNaoCancelada(QStringLiteral("lc")));
}

const std::vector<ColunaItemDoLivro>& ColunasItemDoLivro(bool estado)
{
    // An ISS line takes its base from BASE_CALCULO unless that is null or 0, then from OUTRAS_IPI:
    // 0 and 150 give 150. The tax goes the same way from VL_ICMS to VALOR_IPI. Rates carry no
    // montante mark, since they do not add up.
    static const std::vector<ColunaItemDoLivro> colunas = {
        {"FMNFCODIGO", "it.FMNFCODIGO", "-alf.CODIGO"},
        {"FMAGRUPA", "it.FMAGRUPA", "alf.FMAGRUPA"},
        {"MEITCFOP", "it.MEITCFOP", "coalesce(nullif(alf.OFCODIGOITEM, ''), alf.OPERACAO)"},
        {"FMITCFOP", "it.FMITCFOP", "alf.CODIGO_FISCAL"},
        {"FMITVALORCONTABIL", "it.FMITVALORCONTABIL", "alf.VALOR_CONTABIL", true},
        {"FMITICMSBASE", "it.FMITICMSBASE", "alf.BASE_CALCULO", true},
        {"FMITICMSVALOR", "it.FMITICMSVALOR", "alf.VL_ICMS", true},
        {"FMITICMSISENTO", "it.FMITICMSISENTO", "alf.VL_ISENTO", true},
        {"FMITICMSOUTRAS", "it.FMITICMSOUTRAS", "alf.VL_OUTRAS", true},
        {"FMITICMSSTBASE", "it.FMITICMSSTBASE", "alf.RBASE_SUBSTITUICAO", true},
        {"FMITICMSSTVALOR", "it.FMITICMSSTVALOR", "alf.RICMS_SUBSTITUICAO", true},
        {"FMITIPIBASE", "it.FMITIPIBASE", "alf.BASE_CALCULO_IPI", true},
        {"FMITIPIVALOR", "it.FMITIPIVALOR", "alf.VALOR_IPI", true},
        {"FMITIPIISENTO", "it.FMITIPIISENTO", "alf.ISENTO_IPI", true},
        {"FMITIPIOUTRAS", "it.FMITIPIOUTRAS", "alf.OUTRAS_IPI", true},
        {"FMITIPIVALOROBS", "it.FMITIPIVALOROBS", "alf.FMIPIVALOROBS", true},
        {"FMITPISBASE", "it.FMITPISBASE", "alf.FMPISBC", true},
        {"FMITPISVALOR", "it.FMITPISVALOR", "alf.FMPISVLR", true},
        {"FMITPISALIQUOTA", "it.FMITPISALIQUOTA", "alf.FMPISALIQ"},
        {"FMITCOFINSBASE", "it.FMITCOFINSBASE", "alf.FMCOFINSBC", true},
        {"FMITCOFINSVALOR", "it.FMITCOFINSVALOR", "alf.FMCOFINSVLR", true},
        {"FMITCOFINSALIQUOTA", "it.FMITCOFINSALIQUOTA", "alf.FMCOFINSALIQ"},
        {"FMITCSTPIS", "it.FMITCSTPIS", "op.OFCSTPIS"},
        {"FMITCSTCOFINS", "it.FMITCSTCOFINS", "op.OFCSTCOFINS"},
        {"FMITVALORMERCADORIAS", "it.FMITVALORMERCADORIAS", "alf.VALOR_CONTABIL", true},
        {"FMITIRBASE", "it.FMITIRBASE", "0", true},
        {"FMITIRALIQUOTA", "it.FMITIRALIQUOTA", "0"},
        {"FMITIRVALOR", "it.FMITIRVALOR", "0", true},
        {"FMITCSLLBASE", "it.FMITCSLLBASE", "0", true},
        {"FMITCSLLALIQUOTA", "it.FMITCSLLALIQUOTA", "0"},
        {"FMITCSLLVALOR", "it.FMITCSLLVALOR", "0", true},
        // An "ISS" line is its service: its value, and the base and tax the data
        // module keeps in the ICMS columns or the ISSQN window in OUTRAS_IPI and
        // VALOR_IPI; its rate, as the item's operation gives an item's.
        {"FMITVALORSERVICOS", "it.FMITVALORSERVICOS", "case when alf.AUX1 = 'ISS' then alf.VALOR_CONTABIL else 0 end", true},
        {"FMITBASEISSQN", "it.FMITBASEISSQN",
         "case when alf.AUX1 = 'ISS' then coalesce(nullif(alf.BASE_CALCULO, 0), alf.OUTRAS_IPI, 0) else 0 end", true},
        {"FMITVALORISSQN", "it.FMITVALORISSQN",
         "case when alf.AUX1 = 'ISS' then coalesce(nullif(alf.VL_ICMS, 0), alf.VALOR_IPI, 0) else 0 end", true},
        {"FMITALIQUOTAISSQN", "op.OFISSQN", "case when alf.AUX1 = 'ISS' then alf.ALIQ_ICMS else 0 end"},
        {"FMITVALORICMSUFDEST", "it.FMITVALORICMSUFDEST", "alf.FMVALORICMSUFDEST", true},
        {"FMITVALORICMSUFREMET", "it.FMITVALORICMSUFREMET", "alf.FMVALORICMSUFREMET", true},
        {"FMITVALORICMSFCPDEST", "it.FMITVALORICMSFCPDEST", "alf.FMVALORFCPICMS", true},
        // The line's own account, as the item's operation gives an item's.
        {"FMITCONTACONTABIL", "it.FMITCONTACONTABIL", "nullif(alf.CODIGO_CONTABIL, 0)"},
        {"MEEMITENTE", "nf.MEEMITENTE", "alf.EMITENTE"},
        {"FMNFCANCELADO", "nf.FMNFCANCELADO",
         QStringLiteral("case when %1 then 'N' else 'S' end").arg(LinhaNaoCancelada(QStringLiteral("alf")))},
        {"FMNFCODSITUACAO", "nf.FMNFCODSITUACAO", "alf.FMCODSITUACAO"},
        {"FMNFAPURACAO", "nf.FMNFAPURACAO",
         "case when coalesce(alf.FMPISBC, 0) <> 0 or coalesce(alf.FMPISVLR, 0) <> 0 or coalesce(alf.FMCOFINSBC, 0) <> 0 "
         "or coalesce(alf.FMCOFINSVLR, 0) <> 0 then 'P' else 'N' end"},
    };
    // A document keeps no state: its partner's is on the item's book line.
    static const std::vector<ColunaItemDoLivro> comEstado = [] {
        std::vector<ColunaItemDoLivro> c = colunas;
        // The group can have several lines and a scalar subselect may return only one row, hence
        // the max.
        c.push_back({"ESTADO",
                     "(select max(lg.ESTADO) from ALFM2001 lg where lg.FMNFCODIGO = it.FMNFCODIGO and "
                     "lg.FMAGRUPA = it.FMAGRUPA)",
                     "alf.ESTADO"});
        return c;
    }();
    return estado ? comEstado : colunas;
}

// Searches the longer list, so ESTADO is found too. The text keeps the aliases alf and op as
// written; an unknown name throws.
QString ColunaDaLinhaSemDocumento(const QString& nome)
{
    for (const ColunaItemDoLivro& c : ColunasItemDoLivro(true))
        if (c.nome == nome)
            return c.daLinha;
    throw std::logic_error("ColunaDaLinhaSemDocumento: " + nome.toStdString());
}

// Renames only it and alf; nf and op stay, so the statement must use those names. FMITICMSVALOR
// with it = i, alf = L and sem = D gives: case when D.FMNFCODIGO is null then L.VL_ICMS else
// i.FMITICMSVALOR end.
QString ColunaItemOuLinha(const QString& nome, const QString& it, const QString& alf, const QString& sem)
{
    static const QRegularExpression item(QStringLiteral("\\bit\\.")), linha(QStringLiteral("\\balf\\."));
    for (const ColunaItemDoLivro& c : ColunasItemDoLivro(true))
        if (c.nome == nome)
            return QStringLiteral("case when %1.FMNFCODIGO is null then %2 else %3 end")
                .arg(sem, QString(c.daLinha).replace(linha, alf + u'.'), QString(c.doItem).replace(item, it + u'.'));
    throw std::logic_error("ColunaItemOuLinha: " + nome.toStdString());
}

QString Centavos(const QString& coluna) { return QStringLiteral("trunc(%1, 2)").arg(coluna); }

// Truncates before adding: two rows of 1.009 give 2.00, where truncating their sum would give
// 2.01. Over no rows the result is null, not 0.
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
    // Tested first, so a row marked both 'S' and '04' is Denegada.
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
