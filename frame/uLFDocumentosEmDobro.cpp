/*
 * Finds documents that more than one source put in the fiscal book and words the warning about
 * them. AvisoDocumentosEmDobro calls DocumentosEmDobro, which runs one grouped query over the book
 * lines and passes each row to NomeDocumentoLivro. The lines are filtered by LinhaConta, so a
 * cancelled or denied one cannot make a pair.
 */
#include "uLFDocumentosEmDobro.h"

#include "uLFContaNosTotais.h"

#include "Statement.h"
#include "Udatamod.h"

#include <QDateTime>

namespace ctb::frame {

QString NomeDocumentoLivro(const QString& numero, const QString& serie, const QString& modelo,
                           const QString& emitente, const QString& operacao)
{
    // A line typed without series or model (the ISSQN window's) is named without them.
    QString documento = numero.trimmed();
    if (!serie.trimmed().isEmpty())
        documento += QStringLiteral(" série ") + serie.trimmed();
    QStringList partes{documento};
    if (!modelo.trimmed().isEmpty())
        partes << QStringLiteral("modelo ") + modelo.trimmed();
    partes << QStringLiteral("emitente ") + emitente.trimmed() << QStringLiteral("operação ") + operacao.trimmed();
    return partes.join(QStringLiteral(", "));
}

// Groups by number, series, model, partner and operation and counts the distinct sources, 1 to 3.
// An invoice split over three lines of one source counts 1 and is left out; a converted line and a
// typed one count 2. The model is the document's, or the line's when that is blank, so both
// sources can meet in one group.
QStringList DocumentosEmDobro(const QDate& de, const QDate& ate)
{
    // A null movement type is taken as an entry, through "is distinct from".
    db::Statement s(
        ug::dmGlobal->Database1,
        QStringLiteral("select L.NUMERO_DOCUMENTO, L.SERIE, coalesce(nullif(trim(D.FMNFMODELO), ''), trim(L.FMMODELO)), "
                       "L.EMITENTE, L.OPERACAO\n"
                       "from ALFM2001 L left join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO\n"
                       "where L.IAUX2 = :empresa and %1\n"
                       "  and ((L.TIPO_MOVIMENTO_ESC = 'S' and L.DATA_DOC_FIS >= :de and L.DATA_DOC_FIS < :depois) or\n"
                       "       (L.TIPO_MOVIMENTO_ESC is distinct from 'S' and L.DATA_MOV_ENT >= :de and "
                       "L.DATA_MOV_ENT < :depois))\n"
                       "group by 1, 2, 3, 4, 5\n"
                       // Its book document, a conversion without one (which gives the line the invoice's
                       // situation), a line typed in the book.
                       "having count(distinct case when D.FMNFCODIGO is not null then 1 "
                       "when L.FMCODSITUACAO is not null then 2 else 3 end) > 1\n"
                       "order by 1, 2, 3, 4, 5")
            .arg(LinhaConta(QStringLiteral("L"), QStringLiteral("D"))));
    // The end is exclusive, at midnight of the following day, so a line timed 15:30 on the last
    // day is still in the period.
    s.setParams({{QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva},
                 {QStringLiteral("de"), QDateTime(de, QTime(0, 0))},
                 {QStringLiteral("depois"), QDateTime(ate.addDays(1), QTime(0, 0))}});
    s.execute();
    QStringList out;
    // The select list follows the parameter order of NomeDocumentoLivro.
    while (s.fetch())
        out << NomeDocumentoLivro(s.value(0).asString(), s.value(1).asString(), s.value(2).asString(),
                                  s.value(3).asString(), s.value(4).asString());
    return out;
}

QString AvisoDocumentosEmDobro(const QDate& de, const QDate& ate)
{
    const QStringList documentos = DocumentosEmDobro(de, ate);
    if (documentos.isEmpty())
        return {};
    return QStringLiteral("Documento(s) duas vezes no livro fiscal (convertido e também lançado no livro, ou convertido "
                          "em dois modos), contado(s) duas vezes nos totais: %1. Exclua o lançamento a mais e gere de "
                          "novo.")
        .arg(documentos.join(QStringLiteral("; ")));
}

}  // namespace ctb::frame
