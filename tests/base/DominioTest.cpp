// The Domínio file's records written and read, and the read-only statement grid.
#include "BaseFixture.h"
#include "Output.h"
#include "PtBr.h"
#include "uArquivoDominio.h"
#include "uPesquisa.h"
#include "uTextos.h"

#include <QApplication>
#include <QTest>

using namespace ctb;
using namespace ug;

namespace {

// Reads an amount in Brazilian notation, as in "250,00". The result is dereferenced without a
// check, so the text must be one that parses.
Currency reais(const char* texto) { return *ptbr::parseCurrency(texto); }

// Thirty repeats of 21 characters make 630, cut to 600: longer than the 512 positions of the
// field, so that the cut is put to the test.
const QString k600 = QString("Pagamento da parcela ").repeated(30).left(600);

// The entry the tests start from. Its codes already have the full seven digits, so filling with
// zeros does not change them.
DominioLancamento lancamento()
{
    return {"0000002", "0000123", "0000456", reais("250,00"), "0000000", k600, "0000001"};
}

}  // namespace

// Each record at its positions, widths and fills; longer texts keep their first
// characters, line breaks leave a text before it is cut.
TEST(Dominio, RecordsAreWrittenAtTheirPositions)
{
    // Codes are filled with zeros on the left: company "900" is written as 0000900.
    const QString cabecalho = LinhaDominio(DominioCabecalho{.empresa = "900",
                                                            .cnpj = "12345678000195",
                                                            .inicio = QDate(2012, 3, 1),
                                                            .fim = QDate(2012, 3, 31),
                                                            .tipoNota = "01",
                                                            .sistema = "1"});
    EXPECT_EQ(cabecalho, "0100009001234567800019501/03/201231/03/2012N0100000117");

    const QString lote = LinhaDominio(DominioLote{"1", "X", QDate(2012, 3, 5), "GERENTE"});
    // The user's name takes 30 positions, 7 of text and 23 blanks, and 100 more blanks close the
    // record.
    EXPECT_EQ(lote, "020000001X05/03/2012GERENTE" + QString(23 + 100, u' '));
    EXPECT_EQ(lote.size(), kDominioLargura02);

    const QString l03 = LinhaDominio(lancamento());
    ASSERT_EQ(l03.size(), kDominioLargura03);
    // Positions count from 1 and include both ends, so 24 to 38 is read as mid(23, 15).
    struct Campo {
        int de, ate;
        QString esperado;
    };
    // The amount is written in cents without a separator: 250,00 becomes 25000, filled to fifteen
    // digits. The text keeps its first 512 characters, positions 46 to 557.
    const Campo campos[] = {
        {1, 2, "03"},           {3, 9, "0000002"},          {10, 16, "0000123"},    {17, 23, "0000456"},
        {24, 38, "000000000025000"}, {39, 45, "0000000"},   {46, 557, k600.left(512)}, {558, 564, "0000001"},
        {565, 664, QString(100, u' ')},
    };
    for (const Campo& c : campos)
        EXPECT_EQ(l03.mid(c.de - 1, c.ate - c.de + 1), c.esperado) << c.de;

    const DominioLancamento quebras{"3", "12", "7", reais("0,01"), "", "Linha um\r\nLinha dois\nfim", "1"};
    // Line breaks go without a blank in their place, so the words on either side run together.
    EXPECT_EQ(LinhaDominio(quebras).mid(45, 512), QString("Linha umLinha doisfim").leftJustified(512));
    // Positions 3 to 38: three codes filled to seven digits, then one cent as fifteen digits.
    EXPECT_EQ(LinhaDominio(quebras).mid(2, 36), "000000300000120000007000000000000001");
    // Typed codes are cut as the format says; a character the code page lacks is "?".
    EXPECT_EQ(LinhaDominio(DominioLote{"12345678", "X", QDate(2012, 3, 5), QString::fromUtf8("José 中 da Silva Pereira Gomes Neto")})
                  .mid(2, 48),
              QString::fromUtf8("1234567X05/03/2012José ? da Silva Pereira Gomes "));

    EXPECT_EQ(LinhaDominio(DominioRateio{"4", "0000000", "55", reais("700")}),
              "05000000400000000000055000000000070000");
    EXPECT_EQ(LinhaDominio(DominioFim{}), "99" + QString(98, u'0'));
    EXPECT_EQ(LinhaDominio(DominioFim{}).size(), kDominioLargura99);
}

// What the callers must check before: an amount past fifteen digits, a negative
// one, an invalid date.
TEST(Dominio, TheWriterRefusesWhatTheRecordCannotHold)
{
    DominioLancamento grande = lancamento();
    // A raw Currency unit is a hundredth of a cent, hence the factor of 100. This amount is one
    // cent above the largest the field can hold.
    grande.valor = Currency::fromRaw((kDominioMaiorCentavos + 1) * 100);
    DominioLancamento negativo = lancamento();
    negativo.valor = reais("-0,01");
    DominioLancamento maior = lancamento();
    maior.valor = Currency::fromRaw(kDominioMaiorCentavos * 100);
    EXPECT_THROW(LinhaDominio(grande), std::invalid_argument);
    EXPECT_THROW(LinhaDominio(negativo), std::invalid_argument);
    EXPECT_THROW(LinhaDominio(DominioLote{"1", "X", QDate(), "u"}), std::invalid_argument);
    // The largest amount is still accepted and fills all fifteen positions.
    EXPECT_EQ(LinhaDominio(maior).mid(23, 15), "999999999999999");
}

// Every record written reads back the same; a file of mixed line ends and
// other record types gives its records in order.
TEST(Dominio, WhatIsWrittenReadsBack)
{
    // Codes are given at full width because reading keeps the filling zeros: "900" would come back
    // as "0000900" and not compare equal.
    const DominioCabecalho cab{.empresa = "0000900",
                               .cnpj = "12345678000195",
                               .inicio = QDate(2012, 3, 1),
                               .fim = QDate(2012, 3, 31),
                               .tipoNota = "05",
                               .sistema = "0"};
    DominioLancamento l = lancamento();
    // The accented letters and the ordinal sign exist in Windows-1252, so they survive the
    // conversion to bytes below.
    l.historico = QString::fromUtf8("Ação de cobrança nº 7");
    l.valor = Currency::fromRaw(kDominioMaiorCentavos * 100);
    const QList<RegistroDominio> registros = {cab,
                                              DominioLote{"0000001", "D", QDate(2012, 3, 5), "GERENTE"},
                                              l,
                                              DominioRateio{"0000003", "0000000", "0000055", reais("250")},
                                              DominioFim{}};
    QString texto;
    for (const RegistroDominio& r : registros) {
        texto += LinhaDominio(r) + "\r\n";
        EXPECT_EQ(LerLinhaDominio(LinhaDominio(r), 1), std::optional<RegistroDominio>(r)) << LinhaDominio(r).toStdString();
    }
    // A record of another type, an empty line and a line too short to have a type, all ended by a
    // bare line feed. The reader must pass over them, leaving the list as written.
    texto += "04 outro registro\n\nX\n";
    EXPECT_EQ(LerArquivoDominio(report::toWindows1252(texto)), registros);
    EXPECT_TRUE(LerArquivoDominio(QByteArray()).isEmpty());
}

// Texts are trimmed; a line cut before its blank fields reads them empty; a date
// or an amount that does not read refuses the line by its number.
TEST(Dominio, ReadingTrimsTextsAndRefusesBadDatesAndAmounts)
{
    const QString l03 = LinhaDominio(lancamento());
    // Forty characters end two digits into the field at 39 to 45. The amount before it is whole,
    // the cut code reads as "00", and the fields after it are empty.
    const auto curta = LerLinhaDominio(l03.left(40), 3);
    ASSERT_TRUE(curta);
    const auto& lc = std::get<DominioLancamento>(*curta);
    EXPECT_EQ(lc.valor, reais("250"));
    EXPECT_EQ(lc.historicoPadrao, "00");
    EXPECT_TRUE(lc.historico.isEmpty());
    EXPECT_TRUE(lc.filial.isEmpty());
    EXPECT_EQ(std::get<DominioLote>(*LerLinhaDominio("020000001X05/03/2012  Maria   ", 1)).usuario, "Maria");
    // A line too short to hold its type, or of a type not handled, gives no record and no error;
    // callers must check the result before using it.
    EXPECT_EQ(LerLinhaDominio("", 1), std::nullopt);
    EXPECT_EQ(LerLinhaDominio("0", 1), std::nullopt);
    EXPECT_EQ(LerLinhaDominio("04000000100000", 1), std::nullopt);

    struct Caso {
        QString linha;
        int numero;
        QString erro;
    };
    const QString base02 = "020000001X";
    // Dates need two digits for day and month, so "5/3/2012" is refused though it is a real day.
    // Amounts must be fifteen digits, with no sign, letter or blank. A field cut short is filled
    // with blanks in the message: thirty characters leave seven digits of the amount and eight
    // blanks.
    const Caso casos[] = {
        {base02 + "32/01/2012", 2, "Linha 2: data inválida nas posições 11-20: \"32/01/2012\"."},
        {base02 + "5/3/2012  ", 4, "Linha 4: data inválida nas posições 11-20: \"5/3/2012  \"."},
        {base02, 5, "Linha 5: data inválida nas posições 11-20: \"          \"."},
        {"0100009001234567800019501/03/201200/00/0000N0100000117", 1,
         "Linha 1: data inválida nas posições 34-43: \"00/00/0000\"."},
        {l03.left(23) + "00000000000250x", 9, "Linha 9: valor inválido nas posições 24-38: \"00000000000250x\"."},
        {l03.left(23) + "-00000000000250", 9, "Linha 9: valor inválido nas posições 24-38: \"-00000000000250\"."},
        {l03.left(30), 7, "Linha 7: valor inválido nas posições 24-38: \"0000000        \"."},
        {"050000001000000000000550000000000 7000", 2, "Linha 2: valor inválido nas posições 24-38: \"0000000000 7000\"."},
    };
    for (const Caso& c : casos) {
        try {
            LerLinhaDominio(c.linha, c.numero);
            // Reached only when the line was accepted, which is the failure here.
            ADD_FAILURE() << c.erro.toStdString();
        } catch (const ErroDominio& e) {
            EXPECT_EQ(e.mensagem(), c.erro);
            EXPECT_EQ(e.linha(), c.numero);
        }
    }
    // The line's number in the file, line ends of either kind.
    const QByteArray arquivo = "99" + QByteArray(98, '0') + "\r\n\n" + base02.toLatin1() + "xx/03/2012\r\n";
    try {
        LerArquivoDominio(arquivo);
        ADD_FAILURE();
    } catch (const ErroDominio& e) {
        EXPECT_EQ(e.linha(), 3);
    }
}

// The header's CNPJ as the company data holds it; anything but 14 or 11 digits as it came.
TEST(Dominio, FormatarCPFCNPJPunctuatesFourteenOrElevenDigits)
{
    // Only texts made up wholly of digits are punctuated. Thirteen digits, a number already
    // punctuated and one with a letter at its end come back unchanged.
    const std::pair<QString, QString> casos[] = {
        {"12345678000195", "12.345.678/0001-95"},
        {"34567891000184", "34.567.891/0001-84"},
        {"12345678901", "123.456.789-01"},
        {"", ""},
        {"1234567800019", "1234567800019"},
        {"12.345.678/0001-95", "12.345.678/0001-95"},
        {"1234567800019X", "1234567800019X"},
    };
    for (const auto& [digitos, esperado] : casos)
        EXPECT_EQ(FormatarCPFCNPJ(digitos), esperado) << digitos.toStdString();
}

// The rows of a statement with its values bound, read-only, under the title;
// Esc closes the window and nothing of it stays.
TEST_F(BaseTest, MostrarSQLGenericoShowsTheRowsReadOnly)
{
    // Starting values that the checks below would reject, so the test cannot pass unless the
    // window's callback ran.
    int linhas = -1;
    bool somenteLeitura = false;
    QString titulo;
    // The grid is read inside the callback because the window exists only while it is shown; Esc
    // goes last for the same reason.
    driver.expectForm("fmPesquisa", [&](ui::Form& f) {
        titulo = f.caption();
        auto* grade = f.findChild<ui::DbGrid*>("dbgdGeral");
        linhas = grade->model()->rowCount();
        somenteLeitura = grade->isReadOnly();
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    // Joined into the SQL text, this value would close the literal and make the condition true for
    // the rows. Bound as a parameter, it is a description that no account has, so no row is
    // expected.
    MostrarSQLGenerico("Validação de contas.",
                       "select PCCODIGO, PCDESCRICAO from ACBC15PC where PACODIGO = :empresa and PCDESCRICAO = :d",
                       {{"empresa", 1}, {"d", "x' or '1'='1"}});
    driver.verify();
    EXPECT_EQ(titulo, "Validação de contas.");
    EXPECT_EQ(linhas, 0) << "a quoted value is a value";
    EXPECT_TRUE(somenteLeitura);
    // The global form pointer must be empty again once the window has closed.
    EXPECT_FALSE(fmPesquisa);

    const int contas = scalar("select count(*) from ACBC15PC where PACODIGO = 1 and PCTIPO = 'A'").asInt();
    driver.expectForm("fmPesquisa", [&](ui::Form& f) {
        linhas = f.findChild<ui::DbGrid*>("dbgdGeral")->model()->rowCount();
    });
    MostrarSQLGenerico("Contas", "select PCCODIGO from ACBC15PC where PACODIGO = :e and PCTIPO = :t",
                       {{"e", 1}, {"t", "A"}});
    driver.verify();
    // linhas is still 0 from the first statement, so the comparison below proves something only if
    // there are accounts to show.
    EXPECT_GT(contas, 0);
    EXPECT_EQ(linhas, contas);
}
