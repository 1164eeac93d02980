// GeraTexto: a dataset's rows as the fixed-width file the outside report programs read.
#include "ClientDataSet.h"
#include "Output.h"
#include "uGeraTexto.h"

#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace ctb;
using db::FieldType;

namespace {

struct Linha {
    const char* texto;
    const char* valor;     // money, four places
    const char* taxa;      // six places
    qint64 inteiro;
    QDate data;
};

void preencher(db::ClientDataSet& d, std::initializer_list<Linha> linhas)
{
    d.addField("NOME", FieldType::String, 8);
    d.addField("VALOR", FieldType::Numeric, 18, 4);
    d.addField("TAXA", FieldType::Numeric, 18, 6);
    d.addField("CODIGO", FieldType::Integer);
    d.addField("DATA", FieldType::Date);
    d.createDataSet();
    for (const Linha& l : linhas) {
        d.append();
        if (l.texto)
            d.fieldByName("NOME").setAsString(QString::fromUtf8(l.texto));
        if (l.valor)
            d.fieldByName("VALOR").setAsString(l.valor);
        if (l.taxa)
            d.fieldByName("TAXA").setAsString(l.taxa);
        d.fieldByName("CODIGO").setAsInteger(l.inteiro);
        if (l.data.isValid())
            d.fieldByName("DATA").setValue(db::Value(l.data));
        d.post();
    }
}

QByteArray ler(const QString& caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(GeraTexto, FieldsAtTheirWidthsNumbersRightAlignedWithTheirPlaces)
{
    db::ClientDataSet d;
    preencher(d, {{"Ação", "1234,5", "0,123456", 7, {2024, 3, 1}},
                  {"Nome longo demais", "-0,005", nullptr, -12, {}},
                  {nullptr, nullptr, "2,5", 0, {2024, 12, 31}}});
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("saida.txt");
    auto n = [](const char* t) { return QString::fromLatin1(t).rightJustified(21); };

    struct Caso {
        int casasValor, casasNumero;
        bool nomes;
        QStringList linhas;
    };
    const Caso casos[] = {
        {4, 8, true,
         {"NOME    " + QString("VALOR").leftJustified(21) + QString("TAXA").leftJustified(21) +
              QString("CODIGO").leftJustified(21) + "DATA      ",
          "Ação    " + n("1234,5000") + n("0,12345600") + n("7") + "01/03/2024",
          "Nome lon" + n("-0,0050") + n("0,00000000") + n("-12") + "          ",
          "        " + n("0,0000") + n("2,50000000") + n("0") + "31/12/2024"}},
        {2, 3, false,
         {"Ação    " + n("1234,50") + n("0,123") + n("7") + "01/03/2024",
          "Nome lon" + n("-0,01") + n("0,000") + n("-12") + "          ",
          "        " + n("0,00") + n("2,500") + n("0") + "31/12/2024"}},
    };
    for (const Caso& c : casos) {
        ug::GeraTexto(d, arquivo, c.casasValor, c.casasNumero, true, c.nomes);
        EXPECT_EQ(ler(arquivo), report::toWindows1252(c.linhas.join("\r\n") + "\r\n")) << c.casasValor;
    }

    // From the current row on, the cursor left where it was.
    d.first();
    d.next();
    ug::GeraTexto(d, arquivo, 2, 3, false, false);
    EXPECT_EQ(report::fromWindows1252(ler(arquivo)).count("\r\n"), 2);
    EXPECT_EQ(d.recNo(), 2);

    // A folder that is not there: refused with the path, nothing written.
    EXPECT_THROW(ug::GeraTexto(d, dir.filePath("nada/saida.txt"), 4, 8, true, false), std::runtime_error);
}

// Each field keeps its width in bytes of the code page whatever its text: in
// its composed form, a character the code page lacks is one "?" (never a
// look-alike's separator), a line break or another control character (a tab)
// one blank; dates and times in full, a flag "S" or "N", a
// number rounded to its places (a negative that rounds to nothing without its
// sign) and cut to its first 21 characters.
TEST(GeraTexto, EveryFieldIsItsWidthInBytesOfTheCodePage)
{
    db::ClientDataSet d;
    d.addField("NOME", FieldType::String, 6);
    d.addField("QUANDO", FieldType::DateTime);
    d.addField("HORA", FieldType::Time);
    d.addField("ATIVO", FieldType::Boolean);
    d.addField("VALOR", FieldType::Numeric, 18, 4);
    d.addField("TAXA", FieldType::Numeric, 18, 6);
    d.createDataSet();
    struct Caso {
        const char* nome;
        QByteArray texto;  // NOME as written
    };
    const Caso casos[] = {
        {"Ação€", "A\xe7\xe3o\x80 "},
        {"“x”\r\ny", "\x93x\x94 y "},
        {"a\rb\nc", "a b c "},
        {"a\tb\x01" "c", "a b c "},
        {"中😀ab", "??ab  "},
        // Composed first, nothing transliterated: a look-alike is no separator.
        {"a\uFF0Cb\u037E|", "a?b;| "},
        {"e\u0301\U0001F600x\u200B", "\xE9?x?  "},
        {"longo demais", "longo "},
    };
    for (const Caso& c : casos) {
        d.append();
        d.fieldByName("NOME").setAsString(QString::fromUtf8(c.nome));
        d.fieldByName("QUANDO").setValue(db::Value(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 7))));
        d.fieldByName("HORA").setValue(db::Value(QTime(8, 9, 10)));
        d.fieldByName("ATIVO").setValue(db::Value(QString(c.nome) == "longo demais"));
        d.fieldByName("VALOR").setAsString("-0,004");
        d.fieldByName("TAXA").setAsString("999999999999,999999");
        d.post();
    }
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("saida.txt");
    ug::GeraTexto(d, arquivo, 2, 10, true, false);
    QByteArray esperado;
    for (const Caso& c : casos)
        esperado += c.texto + "05/03/2024 14:30:07" + "08:09:10" + (QString(c.nome) == "longo demais" ? "S" : "N") +
                    QByteArray(17, ' ') + "0,00" + "999999999999,99999900" + "\r\n";
    EXPECT_EQ(ler(arquivo), esperado);
    // The same lines as text, each character as the file has it.
    EXPECT_EQ(ug::TextoGerado(d, 2, 10, true, false), report::fromWindows1252(esperado).remove(u'\r'));
}
