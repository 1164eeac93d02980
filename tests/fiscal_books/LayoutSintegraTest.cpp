// The layout check the SINTEGRA tests rely on: a sound file passes, and each
// fault it names is found in a file that has it.
#include "LayoutSintegra.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

using ctb::test::VerificaLayoutSintegra;

namespace {

QList<QByteArray> linhasDoArquivo()
{
    QFile f(CTB_SINTEGRA_GOLDEN "/sintegra_marco_2024_todos.txt");
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QList<QByteArray> linhas = f.readAll().split('\n');
    linhas.removeLast();
    return linhas;
}

// The first line starting with `inicio`.
QByteArray& linha(QList<QByteArray>& linhas, const QByteArray& inicio)
{
    for (QByteArray& l : linhas)
        if (l.startsWith(inicio))
            return l;
    ADD_FAILURE() << inicio.constData();
    return linhas.first();
}

}  // namespace

TEST(LayoutSintegra, FindsEveryFaultItNamesAndNoneInASoundFile)
{
    const QList<QByteArray> sound = linhasDoArquivo();
    ASSERT_GT(sound.size(), 30);
    EXPECT_EQ(VerificaLayoutSintegra(sound.join('\n') + '\n'), QStringList());

    const QByteArray r50 = "5011222333000181251111229     20240305SC551  0001015102";
    struct Caso {
        const char* nome;
        std::function<void(QList<QByteArray>&)> estragar;
        QString falha;
    };
    // A record 70 field by field from the public layout: partner, date, state,
    // model, series, subseries, number, CFOP, total 13, base, ICMS, exempt and
    // other 14 each, CIF/FOB and situation.
    const QByteArray r70 = "70" "11222333000181" "251111229     " "20240310" "SC" "57" "1" "  " "000071" "5353" +
                           QByteArray(13, '0') + QByteArray(56, '0') + "1" "N";
    const std::vector<Caso> casos = {
        {"CNPJ digit", [&](auto& l) { linha(l, r50)[15] = '2'; }, "CNPJ/CPF 11222333000182 inválido"},
        {"IE digit", [&](auto& l) { linha(l, r50)[24] = '8'; }, "IE 251111228 de SC com dígito inválido"},
        {"IE of a state without a rule", [&](auto& l) { linha(l, r50).replace(38, 2, "MG"); }, "IE de MG sem regra"},
        {"state", [&](auto& l) { linha(l, r50).replace(38, 2, "XX"); }, "UF \"XX\""},
        {"date out of the period", [&](auto& l) { linha(l, r50).replace(30, 8, "20240405"); },
         "data 20240405 fora do período"},
        {"transport model", [&](auto& l) { linha(l, r50).replace(40, 2, "57"); },
         "modelo \"57\" fora dos modelos do registro 50"},
        {"a letter model in a numeric field", [&](auto& l) { linha(l, r50).replace(40, 2, "1A"); },
         "registro 50, posição 41: \"1A\" não numérico"},
        {"a CF-e in record 50", [&](auto& l) { linha(l, r50).replace(40, 2, "59"); },
         "modelo \"59\" fora dos modelos do registro 50"},
        {"a 54 of a model the layout gives none", [&](auto& l) { linha(l, "5444555666000181552").replace(16, 2, "06"); },
         "modelo \"06\" fora dos modelos do registro 54"},
        {"a 70 of a model without a code",
         [&](auto& l) { l.insert(l.indexOf(linha(l, "74")), QByteArray(r70).replace(40, 2, "8B") + '\r'); },
         "registro 70, posição 41: \"8B\" não numérico"},
        {"a 70 of an invoice's model",
         [&](auto& l) { l.insert(l.indexOf(linha(l, "74")), QByteArray(r70).replace(40, 2, "55") + '\r'); },
         "modelo \"55\" fora dos modelos do registro 70"},
        {"a count of record 90 that is no number", [&](auto& l) { linha(l, "90").replace(32, 2, "X1"); },
         "registro 90, pares"},
        {"a second 51 of one document and CFOP", [&](auto& l) { l.insert(l.indexOf(linha(l, "51")), linha(l, "51")); },
         "mais de um registro 51 do documento e CFOP"},
        {"a 54 without its 50", [&](auto& l) { linha(l, "5444555666000181552").replace(27, 4, "5949"); },
         "registro 54 sem o registro 50"},
        {"a product without its 75", [&](auto& l) { l.removeAll(linha(l, "752024030120240331" "1001")); },
         "produto 1001 sem registro 75"},
        {"a product of a 74 alone without its 75",
         [&](auto& l) {
             l.removeIf([](const QByteArray& x) { return x.startsWith("54") && x.mid(37, 4) == "1003"; });
             l.removeAll(linha(l, "752024030120240331" "1003"));
         },
         "produto 1003 sem registro 75"},
        {"a 51 that is not what its 50s add up to",
         [&](auto& l) { linha(l, "5155666777000181").replace(53, 13, "0000000084100"); },
         "registro 51 de 84100, seus registros 50 somam 84000"},
        {"an NFC-e in record 50", [&](auto& l) { linha(l, r50).replace(40, 2, "65"); },
         "modelo \"65\" fora dos modelos do registro 50"},
        {"a 70 without its CIF/FOB",
         [&](auto& l) {
             QByteArray sem = r70;
             sem[124] = ' ';
             l.insert(l.indexOf(linha(l, "74")), sem + '\r');
         },
         "registro 70, posição 125: \" \" não numérico"},
        {"a 70 of a state that does not exist",
         [&](auto& l) { l.insert(l.indexOf(linha(l, "74")), QByteArray(r70).replace(38, 2, "XX") + '\r'); },
         "registro 70, UF \"XX\""},
        {"a count of record 90", [&](auto& l) { l.removeAll(linha(l, "74")); }, "o arquivo tem 1"},
        {"a situation the layout does not have", [&](auto& l) { linha(l, r50)[125] = 'C'; },
         "registro 50, situação \"C\""},
        {"a denied document's 50 with amounts", [&](auto& l) { linha(l, r50)[125] = '2'; },
         "registro 50 de situação 2 com valores"},
        {"a denied document's 51 with amounts", [&](auto& l) { linha(l, "5155666777000181")[125] = '2'; },
         "registro 51 de situação 2 com valores"},
        {"a voided number's 70 with amounts",
         [&](auto& l) {
             QByteArray inutilizado = QByteArray(r70).replace(55, 13, "0000000010000");
             inutilizado[125] = '4';
             l.insert(l.indexOf(linha(l, "74")), inutilizado + '\r');
         },
         "registro 70 de situação 4 com valores"},
    };
    for (const Caso& c : casos) {
        QList<QByteArray> linhas = sound;
        c.estragar(linhas);
        const QStringList falhas = VerificaLayoutSintegra(linhas.join('\n') + '\n');
        EXPECT_TRUE(falhas.join('\n').contains(c.falha)) << c.nome << ": " << falhas.join('\n').toStdString();
    }

    // The sound record 70 itself passes: what is left is record 90 not counting it.
    QList<QByteArray> com70 = sound;
    com70.insert(com70.indexOf(linha(com70, "74")), r70 + '\r');
    const QStringList falhas = VerificaLayoutSintegra(com70.join('\n') + '\n');
    EXPECT_EQ(falhas.size(), 2) << falhas.join('\n').toStdString();
    for (const QString& f : falhas)
        EXPECT_TRUE(f.contains("registro 90")) << f.toStdString();
}
