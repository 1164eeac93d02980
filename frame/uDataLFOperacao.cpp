// The rules of the CFOP register quLFOperacao (ALFC2101): the code as typed, the
// code tables shown, the checks before a post and the audit lines.
#include "uDataCtb.h"

#include "uDados.h"
#include "uDataCtbRegras.h"
#include "uMensagens.h"

namespace ctb::frame {

using namespace ctb::db;

namespace {

// The code is stored as five digits with leading zeros. Only digits are taken:
// the pt-BR number parser would read "6.102" as 6102, and the five-character
// column would cut a longer code.
void codigoDigitado(Field& f, const QString& text)
{
    // Typing "6102" stores "06102", and "12" stores "00012". The equal length matters because
    // other code compares the CFOP as text, and so does the duplicate check in beforePost.
    const QString digits = text.trimmed();
    // The limit of five characters also keeps toInt below far from overflowing.
    bool whole = !digits.isEmpty() && digits.size() <= 5;
    // isDigit accepts the digits of other scripts as well; the limit of 128 leaves only 0 to 9.
    for (QChar c : digits)
        whole = whole && c.isDigit() && c.unicode() < 128;
    if (!whole) {
        // With false the warning only informs, so the return is needed to keep the rejected text
        // out. The field holds its former value.
        ug::MostraAviso(QStringLiteral("Código de ser um nº inteiro!"), false);
        return;
    }
    f.setValue(QStringLiteral("%1").arg(digits.toInt(), 5, 10, QChar(u'0')));
}

}  // namespace

void TdmCtb::defineLFOperacao()
{
    // The dataset is the whole register, without a filter. The select takes each column of the
    // table, but only the fields declared here enter the update statements, so a new column has to
    // be added to this list before it can be stored.
    Query& q = quLFOperacao;
    declare(q, {
                   {"CODIGO_OPERACAO", FieldType::String, 5, 0, "Código", "", true},
                   {"ENTRADA_SAIDA", FieldType::String, 1, 0, "Movimento"},
                   {"DESCRICAO", FieldType::String, 60, 0, "Descrição"},
                   {"IPI", FieldType::Numeric, 0, 4, "% IPI", "0.00"},
                   {"ICMS", FieldType::Numeric, 0, 4, "% ICMS", "0.00"},
                   {"ENQUADRAMENTO_IPI", FieldType::String, 1, 0, "Enquadramento IPI"},
                   {"OUTRA_SOMAS_ICMS", FieldType::String, 1, 0, "Outras Somas ICMS"},
                   {"ECVALORCONTABIL", FieldType::String, 1, 0, "Tipo do Valor Contábil"},
               });
    q.setSql(QStringLiteral("select * from ALFC2101"));
    q.setUpdateSql(storedUpdates(QStringLiteral("ALFC2101"), fieldNames(q), {QStringLiteral("CODIGO_OPERACAO")}));

    q.fieldByName("CODIGO_OPERACAO").onSetText = codigoDigitado;
    // "e" and "E" are different directions.
    codeTable(q.fieldByName("ENTRADA_SAIDA"),
              {QStringLiteral("e - Entrada Estadual"), QStringLiteral("E - Entrada Interestadual"),
               QStringLiteral("s - Saída Estadual"), QStringLiteral("S - Saída Interestadual")});
    // codeTable ties each letter to the text shown for it. The beforePost checks do not ask for
    // this field or the next one, so both may stay empty.
    codeTable(q.fieldByName("ENQUADRAMENTO_IPI"),
              {QStringLiteral("I - Isento"), QStringLiteral("O - Outro"), QStringLiteral("A - Assume Digitação")});
    codeTable(q.fieldByName("OUTRA_SOMAS_ICMS"),
              {QStringLiteral("I - Isento"), QStringLiteral("O - Outras"),
               QStringLiteral("A - Assume Digitação ou Enquadramento"), QStringLiteral("U - Isento Subtrai IPI"),
               QStringLiteral("T - Outras Subtrai IPI")});
    // Only the display changes, the letter stays in the field. "N", an empty field and an unknown
    // letter all show as "Normal".
    q.fieldByName("ECVALORCONTABIL").onGetText = [](Field& f, QString& text, bool) {
        const QString code = f.asString();
        text = code == u"S"   ? QStringLiteral("Sem Valor Contábil")
               : code == u"A" ? QStringLiteral("Apenas Valor Contábil")
                              : QStringLiteral("Normal");
    };

    q.onNewRecord = [](DataSet& d) {
        d.fieldByName("IPI").setValue(0);
        d.fieldByName("ICMS").setValue(0);
        // "N" is the code shown as "Normal". Writing it keeps a new row from being stored with the
        // field empty.
        d.fieldByName("ECVALORCONTABIL").setValue("N");
    };
    q.beforePost = [](DataSet& d) {
        // Blanks alone count as empty. Each check below aborts the post with its own message, so
        // the later ones can rely on the earlier ones.
        auto empty = [&](const char* name) { return d.fieldByName(QString::fromLatin1(name)).asString().trimmed().isEmpty(); };
        if (empty("DESCRICAO"))
            ug::MostraAviso(QStringLiteral("Descrição não informada. Gravação abortada"), true);
        if (empty("CODIGO_OPERACAO"))
            ug::MostraAviso(QStringLiteral("Código não informado. Gravação abortada"), true);
        // The ISS book lines take their direction from this field, in capitals, and fall back to
        // "S" when it is empty.
        if (empty("ENTRADA_SAIDA"))
            ug::MostraAviso(QStringLiteral("Movimento não informado. Gravação abortada"), true);
        // Only a new row is counted: a row being edited is in the table already and would find
        // itself. The comparison works on the padded form, so typing "6102" finds a stored
        // "06102".
        if (d.state() == DataSetState::Insert
            && ug::ContadorDados(QStringLiteral("CODIGO_OPERACAO"), QStringLiteral("ALFC2101"),
                                 d.fieldByName("CODIGO_OPERACAO").value())
                   > 0)
            ug::MostraAviso(QStringLiteral("Código da Natureza já cadastrado. Gravação abortada, para continuar "
                                           "selecione outro código e tente novamente."),
                            true);
        hook(d, "BEFOREPOST");
    };
    // The audit line goes before the commit, so that it is made durable with the row.
    q.afterPost = [](DataSet& d) {
        // asString puts the stored letter in the audit line, so "e" and "E" remain apart there.
        audit(QStringLiteral("Alterou Natureza Op. LF:") + d.fieldByName("CODIGO_OPERACAO").asString(),
              QStringLiteral("Mov/Desc: ") + d.fieldByName("ENTRADA_SAIDA").asString() + u'/'
                  + d.fieldByName("DESCRICAO").asString(),
              QStringLiteral("ALFC2101"));
        commit();
    };
    q.beforeDelete = [](DataSet& d) {
        // The description of the row is kept before the delete, since in afterDelete the dataset
        // no longer stands on it. It passes through a field of dmGlobal that other datasets use
        // too, so nothing may overwrite it between the two handlers.
        ug::dmGlobal->sCodigoExcluido = d.fieldByName("CODIGO_OPERACAO").displayText() + u'-'
                                        + d.fieldByName("ENTRADA_SAIDA").displayText() + u'-'
                                        + d.fieldByName("DESCRICAO").displayText();
    };
    q.afterDelete = [](DataSet&) {
        audit(QStringLiteral("Deletou Natureza Op. Livro Fiscal "), ug::dmGlobal->sCodigoExcluido,
              QStringLiteral("ALFC2101"));
        // The deletion and its audit line become durable together.
        commit();
    };
}

}  // namespace ctb::frame
