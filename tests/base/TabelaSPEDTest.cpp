// The SPED table reader: the record splitter, the rates as the tables write them,
// the encodings, and each bad line named by its number before anything is kept.
#include "Output.h"
#include "uClasMonofasico.h"

#include <gtest/gtest.h>

using ug::LinhaTabelaSPED;

namespace {

const QByteArray Cabecalho = "Código|Descrição|Início|NCM|Ex|Fim|Unidade|PIS|COFINS\r\n";

// Returns the error message, or "aceito" when the content is read without one, so a bad line that
// gets through shows up as a readable mismatch.
QString erro(const QByteArray& conteudo)
{
    try {
        ug::LerTabelaSPED(conteudo);
    } catch (const ug::ErroTabelaSPED& e) {
        return e.mensagem();
    }
    return QStringLiteral("aceito");
}

}  // namespace

TEST(TabelaSPED, TheSplitterDropsOnlyALeadingEmptyField)
{
    struct Caso {
        const char* linha;
        QStringList campos;
    };
    // "||x" splits into three fields and loses just the first, leaving an empty one before x. A
    // trailing separator keeps its empty field, and an empty line still gives one empty field.
    const Caso casos[] = {
        {"101|Gasolina|x", {"101", "Gasolina", "x"}},
        {"|101|Gasolina|", {"101", "Gasolina", ""}},
        {"101||x", {"101", "", "x"}},
        {"||x", {"", "x"}},
        {"", {""}},
        {"|", {""}},
    };
    // The list starts filled and is reused, so the splitter has to replace its content, not append
    // to it.
    QStringList campos = {"antes"};
    for (const Caso& c : casos) {
        ug::CriaRegistroStringList(QString::fromUtf8(c.linha), campos);
        EXPECT_EQ(campos, c.campos) << c.linha;
    }
}

TEST(TabelaSPED, RatesArePtBrNumbersOrTakeAPointWithoutAComma)
{
    struct Caso {
        const char* texto;
        const char* valor;  // nullptr: refused
    };
    // With a comma present, points group thousands: "1.234,5" is 1234.5. Without one, a single
    // point is the decimal mark, so "1.234" is 1.2340 and the second point in "1.234.5" is
    // refused. Up to four decimals are shown to fit; the fifth in "1,23456" is refused rather than
    // rounded.
    const Caso casos[] = {
        {"1,65", "1.6500"},   {"1.65", "1.6500"},     {"7.6", "7.6000"},  {" 23,44 ", "23.4400"},
        {"1.234,5", "1234.5000"}, {"1.234", "1.2340"}, {"0", "0.0000"},   {"0,0869", "0.0869"},
        {"abc", nullptr},     {"", nullptr},          {"-1,5", nullptr},  {"1,23456", nullptr},
        {"1,2,3", nullptr},   {"1.234.5", nullptr},   {"12a", nullptr},
        {"99999999999999999999", nullptr},
    };
    for (const Caso& c : casos) {
        ctb::Scaled valor;
        const bool aceito = ug::AliquotaTabelaSPED(QString::fromUtf8(c.texto), valor);
        EXPECT_EQ(aceito, c.valor != nullptr) << c.texto;
        // valor is compared only after a successful read, and c.valor is null for the texts that
        // must be refused.
        if (aceito && c.valor)
            EXPECT_EQ(valor.toString(), c.valor) << c.texto;
    }
}

TEST(TabelaSPED, TheFieldsTakenFromEachLineAfterTheHeader)
{
    // The lines end in CRLF, in LF and in nothing. The second record opens with a separator, which
    // is dropped, and closes with one, which makes a tenth field that is ignored. The third shows
    // that an empty NCM and zero rates are accepted.
    const auto linhas = ug::LerTabelaSPED(Cabecalho
                                          + "101|Gasolinas|01/01/2009|27101259||||5,08|23,44\r\n"
                                            "\r\n"
                                            "|104| Álcool hidratado |01/01/2009| 22071000 |01|||1,5|6.9|\n"
                                            "105|Sem NCM||||||0|0");
    // An assertion that stops the test here, because the elements are indexed below.
    ASSERT_EQ(linhas.size(), 3u);
    const LinhaTabelaSPED& a = linhas[0];
    EXPECT_EQ(a.linha, 2);
    EXPECT_EQ(QStringList({a.codigo, a.descricao, a.ncm, a.ncmEx}), QStringList({"101", "Gasolinas", "27101259", ""}));
    EXPECT_EQ(a.pis.toString(), "5.0800");
    EXPECT_EQ(a.cofins.toString(), "23.4400");
    const LinhaTabelaSPED& b = linhas[1];
    EXPECT_EQ(b.linha, 4);  // the blank line 3 is skipped, and counted
    EXPECT_EQ(QStringList({b.codigo, b.descricao, b.ncm, b.ncmEx}),
              QStringList({"104", "Álcool hidratado", "22071000", "01"}));
    EXPECT_EQ(b.cofins.toString(), "6.9000");
    EXPECT_EQ(linhas[2].linha, 5);
    EXPECT_EQ(linhas[2].ncm, "");
}

TEST(TabelaSPED, AHeaderAloneOrNothingHoldsNoCodes)
{
    // A file without data gives an empty result, not an error. The last text has a single field,
    // so the header itself is not held to the nine-field minimum.
    for (const QByteArray& c : {QByteArray(), Cabecalho, Cabecalho + "\r\n\r\n", QByteArray("só o cabeçalho")})
        EXPECT_TRUE(ug::LerTabelaSPED(c).empty()) << c.constData();
}

TEST(TabelaSPED, TheFirstBadLineIsNamedByItsNumber)
{
    struct Caso {
        QByteArray corpo;
        const char* mensagem;
    };
    const QByteArray boa = "101|Gasolinas|x|27101259||||5,08|23,44\r\n";
    const Caso casos[] = {
        {boa + "102|Diesel|x|27101921||||abc|19,42\r\n" + boa,
         "Linha 3 inválida: alíquota de PIS \"abc\" inválida. Nada foi importado."},
        {boa + boa + "102|Diesel|x|27101921||||4,21|\r\n",
         "Linha 4 inválida: alíquota de COFINS \"\" inválida. Nada foi importado."},
        {boa + "102|Diesel|x|27101921||||-4,21|1\r\n",
         "Linha 3 inválida: alíquota de PIS \"-4,21\" inválida. Nada foi importado."},
        {"102|Diesel|x|27101921|||4,21|1\r\n",
         "Linha 2 inválida: esperados ao menos 9 campos, encontrados 8. Nada foi importado."},
        {"\r\n \r\n||x||27101921||||1|1\r\n", "Linha 4 inválida: código SPED vazio. Nada foi importado."},
        {"12345678901|x|x|1||||1|1\r\n",
         "Linha 2 inválida: código SPED com mais de 10 caracteres. Nada foi importado."},
        {"1|" + QByteArray(201, 'a') + "|x|1||||1|1\r\n",
         "Linha 2 inválida: descrição com mais de 200 caracteres. Nada foi importado."},
        {"1|x|x|123456789012||||1|1\r\n", "Linha 2 inválida: NCM com mais de 11 caracteres. Nada foi importado."},
        {"1|x|x|1|0001|||1|1\r\n", "Linha 2 inválida: exceção da NCM com mais de 3 caracteres. Nada foi importado."},
        // Lone CRs end lines as well.
        {"1|x|x|1||||1|1\r2|x|x|1||||1|x\r", "Linha 3 inválida: alíquota de COFINS \"x\" inválida. Nada foi importado."},
        {boa + "102|Diesel|x|27101921||||" + QByteArray(40, '9') + "|1\r\n",
         "Linha 3 inválida: alíquota de PIS \"99999999999999999999...\" inválida. Nada foi importado."},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(erro(Cabecalho + c.corpo), QString::fromUtf8(c.mensagem)) << c.corpo.constData();
}

TEST(TabelaSPED, UTF8WhenValidElseWindows1252)
{
    // The en dash exists in Windows-1252 but not in Latin-1, so this text also tells those two
    // apart.
    const QString descricao = QStringLiteral("Óleo diesel e suas correntes – ação");
    const QString linha = QStringLiteral("102|") + descricao + QStringLiteral("|x|27101921||||4,21|19,42");
    struct Caso {
        const char* nome;
        QByteArray bytes;
    };
    const Caso casos[] = {
        {"UTF-8", Cabecalho + linha.toUtf8()},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + Cabecalho + linha.toUtf8()},
        {"Windows-1252", ctb::report::toWindows1252(QString::fromUtf8(Cabecalho) + linha)},
    };
    for (const Caso& c : casos) {
        const auto linhas = ug::LerTabelaSPED(c.bytes);
        ASSERT_EQ(linhas.size(), 1u) << c.nome;
        EXPECT_EQ(linhas[0].descricao, descricao) << c.nome;
    }
    // The literal is split because a, b and c are hex digits and would otherwise extend the last
    // escape. The mark must be gone from the result. In the next check C3 A9 alone would be é in
    // UTF-8, but the earlier E7 rules that out, so it reads as two characters.
    EXPECT_EQ(ctb::report::fromTextFile("\xEF\xBB\xBF" "abc"), "abc");
    // A byte no UTF-8 text holds: the whole file is read as Windows-1252.
    EXPECT_EQ(ctb::report::fromTextFile("a\xE7\xE3o \xC3\xA9"), QStringLiteral("ação Ã©"));
}
