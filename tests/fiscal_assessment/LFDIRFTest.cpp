// "Outros > DIRF": one line per document with its amount to subtract, the
// entries' and the exits' totals side by side, every indicator but "E" on the
// exit side, documents of one number and date kept apart by issuer, an invoice
// item met once per book item, the template's slots, and the report previewed
// and saved as PDF.
#include "LFApuracaoJanela.h"

#include "Abort.h"
#include "Preview.h"
#include "Query.h"
#include "TextoPdf.h"
#include "uDados.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ctb;
using ctb::test::ItemApuracao;

namespace {

const QString Relatorio = QStringLiteral("Outros > DIRF");

QString cabecalho()
{
    QString c = QStringLiteral("Documento").leftJustified(15) + QStringLiteral("Data").leftJustified(15)
                + QStringLiteral("Operação").rightJustified(10) + QString(5, u' ')
                + QStringLiteral("Valor Contábil").rightJustified(14);
    for (const char* t : {"IRRF", "INSS", "COFINS", "CSLL", "PIS", "ISSQN"})
        c += QString::fromLatin1(t).rightJustified(14);
    return c + QStringLiteral("Total a Subtrair").rightJustified(20);
}

// Document, date, indicator, accounting value, the six taxes, the amount to subtract.
QString detalhe(const QString& doc, const QString& data, const QString& op, const QStringList& valores,
                const QString& subtrair)
{
    QString l = doc.leftJustified(15) + data.leftJustified(15) + op.rightJustified(10) + QString(5, u' ');
    for (const QString& v : valores)
        l += v.rightJustified(14);
    return l + subtrair.rightJustified(20);
}

QString lados(const QString& rotulo, const QString& entradas, const QString& saidas)
{
    return rotulo.leftJustified(21) + entradas.rightJustified(14) + QString(15, u' ') + rotulo.leftJustified(21)
           + saidas.rightJustified(14);
}

// The lines after the documents, each side's values in the captions' order.
QStringList totais(const QStringList& entradas, const QStringList& saidas)
{
    const QStringList rotulos = {"Documentos: ", "Valor Contábil: ", "Total IRRF: ",  "Total INSS: ",
                                 "Total COFINS: ", "Total CSLL: ",   "Total PIS: ",   "Total ISSQN: "};
    QStringList out = {QString(300, u' '), QString(300, u'-'),
                       QStringLiteral("Totais Entradas ").leftJustified(50) + QStringLiteral("Totais Saídas ").leftJustified(50),
                       QString(300, u'-')};
    for (int i = 0; i < rotulos.size(); ++i)
        out << lados(rotulos.at(i), entradas.at(i), saidas.at(i));
    out << QString(300, u'-') << lados("Total a Subtrair: ", entradas.at(8), saidas.at(8)) << QString(300, u'-');
    return out;
}

const QStringList Zeros = {"0", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"};


}  // namespace

class LFDIRFTest : public LFApuracaoTest {
protected:
    void SetUp() override
    {
        LFApuracaoTest::SetUp();
        if (IsSkipped())
            return;
        fx->operacao({.codigo = "701", .cfop = "05933", .colunas = {{"OFCALCIRRF", "S"}}});
        fx->operacao({.codigo = "702", .cfop = "01933", .tipo = "5", .colunas = {{"OFCALCPIS", "S"}}});
        fx->produto({.codigo = "1001"});
    }
    // An item of a withholding operation with its accounting value and taxes.
    static ItemApuracao retido(const char* operacao, int sequencia, double contabil, double irrf, double pis = 0,
                               double cofins = 0)
    {
        const auto c = [](double v) { return Currency::fromDouble(v); };
        return {.operacao = operacao,
                .sequencia = sequencia,
                .colunas = {{"FMITVALORCONTABIL", c(contabil)},
                            {"FMITVALORIRRF", c(irrf)},
                            {"FMITPISVALOR", c(pis)},
                            {"FMITCOFINSVALOR", c(cofins)}}};
    }
};

TEST_F(LFDIRFTest, WithoutAQueryTheHeaderAndWithoutRowsTheZeroTotals)
{
    fiscal_assessment::MontarRelDIRF(fm(), nullptr);
    EXPECT_EQ(linhas(), QStringList({regua(), cabecalho(), regua()}));

    pesquisar(Relatorio);
    EXPECT_EQ(linhas(), QStringList({regua(), cabecalho(), regua()}) + totais(Zeros, Zeros));
}

TEST_F(LFDIRFTest, DocumentLinesAndTheTotalsOfEachSide)
{
    // IRRF 15.00, PIS 6.50, COFINS 30.00 on 1,000.00: 51,50 to subtract.
    lancar({.numero = "000001", .itens = {retido("701", 1, 1000, 15, 6.5, 30)}});
    // Any indicator but "E" is an exit.
    lancar({.numero = "000002", .movimento = "X", .itens = {retido("701", 1, 200, 3)}});
    // One number and date, two issuers: two lines.
    lancar({.numero = "000003", .emitente = "00001", .itens = {retido("701", 1, 100, 1)}});
    lancar({.numero = "000003", .emitente = "00002", .itens = {retido("701", 1, 100, 2)}});
    // An entry of three items, dated by its movement.
    lancar({.numero = "000004", .movimento = "E", .data = QDate(2024, 2, 27), .dataMovimento = QDate(2024, 3, 4),
            .itens = {retido("702", 1, 10, 0, 1), retido("702", 2, 10, 0, 1), retido("702", 3, 10, 0, 1)}});
    pesquisar(Relatorio);

    const auto z = QStringLiteral("0,00");
    const QStringList esperado =
        QStringList{regua(), cabecalho(), regua(),
                    detalhe("000004", "04/03/2024", "E", {"30,00", z, z, z, z, "3,00", z}, "3,00"),
                    detalhe("000001", "10/03/2024", "S", {"1.000,00", "15,00", z, "30,00", z, "6,50", z}, "51,50"),
                    detalhe("000003", "10/03/2024", "S", {"100,00", "1,00", z, z, z, z, z}, "1,00"),
                    detalhe("000003", "10/03/2024", "S", {"100,00", "2,00", z, z, z, z, z}, "2,00"),
                    detalhe("000002", "10/03/2024", "X", {"200,00", "3,00", z, z, z, z, z}, "3,00")}
        + totais({"1", "30,00", z, z, z, z, "3,00", z, "3,00"},
                 {"4", "1.400,00", "21,00", z, "30,00", z, "6,50", z, "57,50"});
    // "X" sorts after "S": its line comes last.
    QStringList vistas = linhas();
    EXPECT_EQ(vistas, esperado) << vistas.join('\n').toStdString();

    // The exits' IRRF is the month's withheld IRRF on documents other than entries.
    const Currency irrf = scalar("select sum(it.FMITVALORIRRF) from ALFM20IT it join ALFM20NF nf on nf.FMNFCODIGO = "
                                 "it.FMNFCODIGO where nf.FMNFINDOPERACAO <> 'E'",
                                 {})
                              .asCurrency();
    EXPECT_EQ(irrf, Currency(21));

    // The template's slots: rows and both totals, the entry's three items one document.
    ASSERT_TRUE(fm().quFastDIRF && fm().quFastDIRFTotEnt && fm().quFastDIRFTotSai);
    EXPECT_TRUE(fm().quFastDIRF->isActive());
    fm().quFastDIRFTotEnt->first();
    EXPECT_EQ(fm().quFastDIRFTotEnt->fieldByName("DOCUMENTOENT").asInteger(), 1);
    EXPECT_EQ(fm().quFastDIRFTotEnt->fieldByName("TOTALSUBTRAIRENT").asCurrency(), Currency(3));
}

TEST_F(LFDIRFTest, AnInvoiceWithTwoItemsOfOneProductIsNotDoubled)
{
    lancar({.numero = "000010", .itens = {retido("701", 1, 100, 1), retido("701", 2, 50, 2)}});
    fx->nota({.documento = "000010",
              .operacao = "701",
              .itens = {{.produto = "1001", .colunas = {{"MEITCSLL", Currency(4)}}},
                        {.produto = "1001", .colunas = {{"MEITCSLL", Currency(6)}}}}});
    pesquisar(Relatorio);
    const auto z = QStringLiteral("0,00");
    ASSERT_GE(linhas().size(), 4);
    EXPECT_EQ(linhas().at(3), detalhe("000010", "10/03/2024", "S", {"150,00", "3,00", z, z, "10,00", z, z}, "13,00"));
}

TEST_F(LFDIRFTest, AFailureShowsItsMessageAloneAndStops)
{
    std::unique_ptr<db::Query> q = ug::CriarIbQuery();
    q->setSql("select 'S' as FMNFINDOPERACAO from RDB$DATABASE");
    q->open();
    driver.expectWarning("");
    EXPECT_THROW(fiscal_assessment::MontarRelDIRF(fm(), q.get()), ctb::Abort);
    driver.verify();
    ASSERT_FALSE(driver.seen().empty());
    EXPECT_FALSE(driver.seen().back().shown.text.startsWith("Erro"));
}

TEST_F(LFDIRFTest, TheReportPreviewedAndSavedAsPdfReadsBack)
{
    lancar({.numero = "000001", .itens = {retido("701", 1, 1000, 15, 6.5, 30)}});
    pesquisar(Relatorio);
    const QString texto = textoDoPdf();
    for (const QString& t : {QStringLiteral("INFORMAÇÕES PARA DIRF"), QStringLiteral("000001"),
                             QStringLiteral("10/03/2024"), QStringLiteral("1.000,00"), QStringLiteral("51,50"),
                             QStringLiteral("Total a Subtrair:"), QStringLiteral("Totais Saídas")})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
}
