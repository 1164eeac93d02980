// The rules of the book terms, quCtbTermo (AUGC39CI rows of kind "T"): the next
// code over every kind of row, the book number as a whole number, the term's name
// required, and each post and delete made durable at once.
#include "uDataCtb.h"

#include "uDados.h"
#include "uDataCtbRegras.h"
#include "uMensagens.h"

namespace ctb::frame {

using namespace ctb::db;

namespace {

// The table holds rows of other kinds too: a new term's code is past all of them.
qint64 proximoCodigo() { return ug::MaximoDado(QStringLiteral("CICODIGO"), QStringLiteral("AUGC39CI")) + 1; }

// A whole number is stored without its leading zeros ("007" as "7"). Anything
// else leaves "0" in the field, then the error stops the edit.
void numeroLivro(Field& f, const QString& text)
{
    const QString digitos = text.trimmed();
    bool inteiro = !digitos.isEmpty();
    for (QChar c : digitos)
        inteiro = inteiro && c.isDigit() && c.unicode() < 128;
    QString numero;
    if (inteiro) {
        numero = digitos;
        while (numero.size() > 1 && numero.front() == u'0')
            numero.remove(0, 1);
    }
    if (numero.isEmpty() || numero.size() > f.size()) {
        f.setValue(QStringLiteral("0"));
        ug::MostraErro(QStringLiteral("Número inválido"));
    }
    f.setValue(numero);
}

}  // namespace

void TdmCtb::defineTermo()
{
    Query& q = quCtbTermo;
    declare(q, {
                   {"CICODIGO", FieldType::Integer, 0, 0, "Código Interno", "", true},
                   {"CLCODIGO", FieldType::String, 5, 0, "Nº Livro", "", true},
                   {"CIFILIAL", FieldType::String, 2},
                   {"CITIPO", FieldType::String, 1, 0, "T"},
                   {"CIDOCUMENTO", FieldType::String, 6, 0, "Página Inicial"},
                   {"CISERIE", FieldType::String, 2},
                   {"CIDATA", FieldType::DateTime, 0, 0, "Data Últ.Lançamento"},
                   {"CIOBSERVACAO", FieldType::Memo, 0, 0, "Texto do Termo"},
                   {"CICODIGOCORRECAO", FieldType::String, 100, 0, "Nome Do Termo"},
               });
    q.fieldByName("CIDATA").setEditMask(QStringLiteral("99/99/99;1;_"));
    q.setSql(QStringLiteral("select * from AUGC39CI where CITIPO = 'T' order by CICODIGO desc"));
    q.setUpdateSql(storedUpdates(QStringLiteral("AUGC39CI"), fieldNames(q), {QStringLiteral("CICODIGO")}));

    q.fieldByName("CLCODIGO").onSetText = numeroLivro;
    q.onNewRecord = [](DataSet& d) {
        d.fieldByName("CICODIGO").setValue(proximoCodigo());
        d.fieldByName("CLCODIGO").setValue("0");
        d.fieldByName("CIFILIAL").setValue("0");
        d.fieldByName("CIDOCUMENTO").setValue("0");
        d.fieldByName("CITIPO").setValue("T");
        d.fieldByName("CIDATA").setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
        hook(d, "ONNEWRECORD");
    };
    // Terms carry no company and leave no audit line.
    q.beforePost = [](DataSet& d) {
        Field& livro = d.fieldByName("CLCODIGO");
        if (livro.asString().trimmed().isEmpty())
            livro.setValue("0");
        if (d.fieldByName("CICODIGOCORRECAO").asString().trimmed().isEmpty())
            ug::MostraErro(QStringLiteral("Nome do termo inválido"));
        hook(d, "BEFOREPOST");
    };
    // Another user may have taken the code since the row was created.
    q.onPostError = retryOnTakenCode(QStringLiteral("CICODIGO"), [](DataSet&) { return proximoCodigo(); });
    q.afterPost = [](DataSet& d) {
        commit();
        hook(d, "AFTERPOST");
    };
    q.beforeDelete = [](DataSet& d) { hook(d, "BEFOREDELETE"); };
    q.afterDelete = [](DataSet& d) {
        commit();
        hook(d, "AFTERDELETE");
    };
}

}  // namespace ctb::frame
