// The fiscal-book registers count their columns in the bytes they print: every
// key of the report window searched over a month whose partners' names and
// cities, observation, natures, CFOP and product descriptions and the typed
// other information hold the hostile text (look-alikes, a decomposed accent,
// an emoji, CJK, a zero-width space), each line read back as the code page's
// bytes, every figure after those texts ending in the byte column it ends in
// with plain texts.
#include "LFApuracaoJanela.h"

#include "Output.h"
#include "TextoHostil.h"

#include <QRegularExpression>

using namespace ctb;
using ctb::test::ItemApuracao;

namespace {

// Each figure of the lines (an amount, a date, a code) with the byte column
// it ends in, in the order they print.
QStringList figuras(const QList<QByteArray>& linhas)
{
    static const QRegularExpression numero(QStringLiteral("[0-9](?:[0-9.,/:]*[0-9])?"));
    QStringList out;
    for (qsizetype i = 0; i < linhas.size(); ++i)
        for (auto m = numero.globalMatch(QString::fromLatin1(linhas[i])); m.hasNext();) {
            const auto n = m.next();
            out << n.captured() + u'@' + QString::number(n.capturedEnd());
        }
    return out;
}

// The texts the registers print: the partners' names and cities, the
// observation, the operation's nature and invoice description, the CFOP's and
// the product's description.
const test::ColunaHostil Textos[] = {{"AUGC0301", "NOME", "1 = 1"},         {"AUGC0301", "CIDADE", "1 = 1"},
                                     {"AUGC0501", "FNOME", "1 = 1"},        {"AUGC0501", "FCIDADE", "1 = 1"},
                                     {"ALFM2001", "FMOBSERVACAO", "1 = 1"}, {"AFVC0901", "DESC_NATUREZA", "1 = 1"},
                                     {"AFVC0901", "DESC_OP_NF", "1 = 1"},   {"ALFC2101", "DESCRICAO", "1 = 1"},
                                     {"ACEC1101", "DESCRICAO", "1 = 1"}};

}  // namespace

class LFColunasTextoHostilTest : public LFApuracaoTest {
protected:
    void SetUp() override
    {
        LFApuracaoTest::SetUp();
        if (IsSkipped())
            return;
        dm->sFilial = "01";
        fx->operacao({.codigo = "101", .cfop = "01102", .tipo = "5"});
        fx->produto({.codigo = "1001"});
        // A purchase under tax substitution before the exit, so the adjudication lists the product.
        fx->operacao({.codigo = "105", .cfop = "01403", .tipo = "5", .colunas = {{"COD_TRIB", "10"}}});
        fx->nota({.documento = "900001", .operacao = "105", .local = "01", .data = QDate(2024, 3, 1),
                  .dataSaida = QDate(2024, 3, 1), .entradaSaida = "E",
                  .itens = {{.produto = "1001",
                             .colunas = {{"QUNATIDADEPRODUTO", Scaled::fromDouble(1, 6)},
                                         {"MEITBASESUBST", Scaled::fromDouble(20, 6)},
                                         {"MEITICMSSUBST", Scaled::fromDouble(10, 6)}}}}});
        lancar({.numero = "000001", .movimento = "E", .itens = {ItemApuracao{.operacao = "101", .cfop = "01102"}}});
        lancar({.numero = "000010", .emitente = "00050",
                .itens = {ItemApuracao{.cst = "010", .colunas = {{"FMITQUANTIDADE", Scaled::fromDouble(3, 6)}}}}});
        dm->Database1.execute(
            "update ALFM2001 set VALOR_CONTABIL = 1234.56, BASE_CALCULO = 1234.56, ALIQ_ICMS = 17, VL_ICMS = 209.87, "
            "VL_ISENTO = 11.11, VL_OUTRAS = 22.22, BASE_CALCULO_IPI = 456.78, ALIQ_IPI = 10, VALOR_IPI = 45.67, "
            "ISENTO_IPI = 33.33, OUTRAS_IPI = 44.44, RBASE_SUBSTITUICAO = 147.08, RICMS_SUBSTITUICAO = 71.44, "
            "FMPISBC = 1234.56, FMPISVLR = 20.37, FMCOFINSBC = 1234.56, FMCOFINSVLR = 93.82, "
            "AUX1 = 'ISS'");
        dm->Database1.execute(
            "update ALFM20IT set FMITVALORCONTABIL = 1234.56, FMITICMSBASE = 1234.56, FMITICMSVALOR = 209.87, "
            "FMITIPIBASE = 456.78, FMITIPIVALOR = 45.67, FMITPISBASE = 1234.56, FMITPISVALOR = 20.37, "
            "FMITPISALIQUOTA = 1.65, FMITCOFINSBASE = 1234.56, FMITCOFINSVALOR = 93.82, FMITCOFINSALIQUOTA = 7.6, "
            "FMITIRBASE = 1234.56, FMITIRALIQUOTA = 1.5, FMITIRVALOR = 18.51, FMITCSLLBASE = 1234.56, "
            "FMITCSLLALIQUOTA = 1, FMITCSLLVALOR = 12.34, FMITVALORSERVICOS = 1234.56, FMITVALORISSQN = 61.72, "
            "FMITBASEISSQN = 1234.56");
        dm->IBTransaction1().commitRetaining();
    }

    // The key searched with every option, the other information typed as
    // `mensagem`; each line of the grid as the bytes a print or a file of it holds.
    QList<QByteArray> pesquisarTudo(const QString& relatorio, const QString& mensagem)
    {
        pesquisarComTudo(relatorio, mensagem, "321.09");
        QList<QByteArray> out;
        for (const QString& l : linhas()) {
            const QByteArray bytes = report::toWindows1252(l);
            // A character a byte: the line is what its bytes read back.
            EXPECT_EQ(report::fromWindows1252(bytes), l) << relatorio.toStdString() << " [" << l.toStdString() << "]";
            out << bytes;
        }
        return out;
    }
};

TEST_F(LFColunasTextoHostilTest, EveryRegisterKeepsEachFigureInItsByteColumnWhateverItsTextsHold)
{
    const struct {
        const char* relatorio;
        bool imprimeTexto;  // prints one of the texts made hostile
    } casos[] = {
        {"Livros > Entrada > ICMS/IPI", true},
        {"Livros > Entrada > PIS/COFINS", true},
        {"Livros > Entrada > ISSQN", true},
        {"Livros > Saída > ICMS/IPI", true},
        {"Livros > Saída > PIS/COFINS", true},
        {"Livros > Saída > ISSQN", true},
        {"Apuração > ICMS", true},
        {"Apuração > IPI", true},
        {"Apuração > PIS/COFINS", true},
        {"Apuração > IR", true},
        {"Apuração > CSLL", true},
        {"Apuração > GIA", true},
        {"Apuração > Partilha de ICMS", false},
        {"Apuração > Apuração por Estado", false},
        {"Apuração > Apuração por Município", true},
        {"Apuração > Adjudicação de Crédito de ICMS por Subst.", true},
        {"Consolidação > PIS/COFINS por CST", false},
        {"Outros > DIRF", false},
    };
    // First each text plain, no figure in it.
    const QString simples = QStringLiteral("Texto simples");
    for (const test::ColunaHostil& t : Textos)
        dm->Database1.execute(QStringLiteral("update %1 set %2 = :t").arg(QString::fromLatin1(t.tabela), QString::fromLatin1(t.coluna)),
                              {{"t", simples}});
    dm->IBTransaction1().commitRetaining();
    std::vector<QList<QByteArray>> antes;
    for (const auto& c : casos)
        antes.push_back(pesquisarTudo(QString::fromUtf8(c.relatorio), simples));

    for (const test::ColunaHostil& t : Textos)
        test::GravarTextoHostil(dm->Database1, t.tabela, t.coluna, QString::fromLatin1(t.onde));
    dm->IBTransaction1().commitRetaining();
    for (size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(casos[i].relatorio);
        const QList<QByteArray> hostis = pesquisarTudo(QString::fromUtf8(casos[i].relatorio), test::kTextoHostil);
        const QStringList esperadas = figuras(antes[i]);
        ASSERT_FALSE(esperadas.isEmpty());
        EXPECT_EQ(figuras(hostis), esperadas) << QByteArrayList(hostis).join('\n').constData();
        // The texts as the code page holds them: the look-alike a "?", the accent composed.
        EXPECT_EQ(QByteArrayList(hostis).join('\n').contains("\"a;b,c|d;?\xE9"), casos[i].imprimeTexto)
            << QByteArrayList(hostis).join('\n').constData();
    }
}
