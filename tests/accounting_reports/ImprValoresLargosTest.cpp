// Every accounting print at the largest amount its columns hold: a month whose
// entries are 999.999.999.999,99, whose sums pass it, over accounts of
// 60-character names, printed by every form and layout at each font size of the
// window. Each page is checked by the report engine's own measure of each
// printed field against its box: no text wider than its box, none drawn over
// another, none cut. Each amount column prints that largest amount whole, and a
// larger one prints "não cabe".
#include "Encaixe.h"
#include "ListagensFixture.h"
#include "TextoRelatorio.h"
#include "uCTBRelatoriosNovosAcumulado.h"
#include "uCTBRelatoriosNovosComparativos.h"
#include "uCTBRelatoriosNovosLinhas.h"
#include "uImpBalancete.h"
#include "uImpBalanco.h"
#include "uImpDRE.h"
#include "uImprComum.h"
#include "uImprDiario.h"
#include "uImprMvtoCCus.h"
#include "uImprRazao.h"

#include <QRegularExpression>
#include <functional>

using namespace ctb::report;

namespace {

const char* const Maior = "999999999999.99";

// A name as long as the chart keeps it, in words.
QString NomeLongo(const QString& inicio)
{
    QString n = inicio;
    for (int i = 1; n.size() < 60; ++i)
        n += QStringLiteral(" FILIAL %1 DO ESTADO").arg(i);
    return n.left(60).trimmed();
}

// An amount as wide as a column holds, twelve digits before the cents, signed or
// not, after its caption if it has one.
bool Largo(const QString& texto)
{
    static const QRegularExpression largo(QStringLiteral("(^|\\s)-?\\d{3}(\\.\\d{3}){3},\\d{2}$"));
    return largo.match(texto.trimmed()).hasMatch();
}

class ImprValoresLargosTest : public ListagensFixture {
protected:
    void SetUp() override
    {
        ListagensFixture::SetUp();
        if (IsSkipped())
            return;
        dm->Database1.execute("delete from ACBM19LC");
        dm->Database1.execute("update ACBC15PC set PCDESCRICAO = :d where PCTIPO = 'A' and PACODIGO = 1",
                              {{"d", NomeLongo("CONTA ANALITICA DE NOME LONGO")}});
        for (const char* c : {"3", "7", "10"})
            dm->Database1.execute("update ACBC15PC set PCDESCRICAO = :d where PCCODIGO = :c and PACODIGO = 1",
                                  {{"d", NomeLongo(QStringLiteral("CONTA %1").arg(c))}, {"c", c}});
        // December closes with the largest amount in the bank, sold; February
        // brings the same into the cash, owed to the supplier.
        par(1, 4, 10, QDate(2023, 12, 11), Maior, {"NF000002", 1, 9001, "VENDAS DO ANO"});
        par(1, 3, 7, QDate(2024, 2, 10), Maior, {"NF000001", 1, 9001, "SALDO INICIAL"});
        // March: the cash pays and takes it back; the bank takes it from services;
        // the supplier and the cash move a cent more.
        par(1, 10, 3, QDate(2024, 3, 5), Maior,
            {"NF123456", 12345, 9001, "VENDA DE MERCADORIAS COM UM HISTÓRICO LONGO QUE CONTINUA NA LINHA SEGUINTE"});
        par(1, 3, 10, QDate(2024, 3, 6), Maior, {"NF123457", 12345, 9001, "RECEBIMENTO"});
        par(1, 4, 11, QDate(2024, 3, 7), Maior, {"NF123458", 12346, 9002, "SERVIÇOS"});
        par(1, 7, 4, QDate(2024, 3, 8), "0.01", {"NF123459", 12347, 9002, "AJUSTE"});
        par(1, 3, 4, QDate(2024, 3, 9), "0.01", {"NF123460", 12347, 9002, "AJUSTE"});
        // Every month of both years stored.
        dm->iEmpresaAtiva = 1;
        OpcoesSaldos o;
        for (QDate m(2023, 11, 1); m <= QDate(2024, 12, 1); m = m.addMonths(1))
            AtualizaSaldoContas(o, "00", m, m.addDays(m.daysInMonth() - 1), m);
        impressao.dDataInicial = QDate(2024, 3, 1);
        impressao.dDataFinal = QDate(2024, 3, 31);
    }

    static Document preparar(std::unique_ptr<Report> r)
    {
        r->setPrintDateTime(QDateTime(QDate(2026, 12, 15), QTime(10, 30)));
        return r->prepare();
    }

    void comparativo(bool dre, bool itg)
    {
        OpcoesComparativos c;
        c.rxspExercicio = 2024;
        if (dre)
            (itg ? GerarDREComparativoITG1000 : GerarDREComparativo)(
                demonstrativos, c, 1, 3, 1, {}, "2024", "DRE Comparativo", 0, 0, 0, {}, {}, "Reduzido", "Todos Lançamentos",
                "Todas as Contas", false);
        else
            (itg ? GerarBalancoComparativoITG1000 : GerarBalancoComparativo)(
                demonstrativos, c, 1, 1, 1, {}, "2024", "Balanço Comparativo", 0, 0, 0, {}, {}, "Reduzido",
                "Todos Lançamentos", "Todas as Contas");
        impressao.gradeITG1000 = itg;
        impressao.rxspExercicio = 2024;
    }

    OpcoesImpressao impressao;
    // The statements' datasets, which the trial balance's generators fill.
    DadosRelatorio& demonstrativos = BalanceteFixture::dados;
};

}  // namespace

TEST_F(ImprValoresLargosTest, EveryAmountColumnHoldsTheLargestAmountAndEveryFieldStandsWholeInItsBox)
{
    struct Caso {
        const char* nome;
        std::function<Document()> imprimir;
        QStringList valores;  // the amount columns, each printing the largest amount somewhere
        // Some amount passes what its column holds and prints "não cabe" (the
        // income statement's columns at the design's size hold more at the
        // window's larger font).
        bool naoCabe = true;
    };
    const QStringList balancete{"rldbSldAnterior", "rldbMvtoDebito", "rldbMvtoCredito", "rldbSldAtual"};
    const std::vector<Caso> casos = {
        {"trial balance",
         [&] {
             gerar("Balancete", 3, 1);
             impressao.tipoRelatorio = 0;
             VerificaSaltoGrupoContas(demonstrativos.cdsBalancete);
             return preparar(FormBalancete(demonstrativos, impressao));
         },
         balancete},
        {"accumulated trial balance",
         [&] {
             GerarBalanceteAcumulativo(demonstrativos, BalanceteFixture::opcoes, 1, 3, 1, {}, "2024", {}, {}, "Reduzido",
                                       "Todos Lançamentos", "Todas as Contas", 0, 0, 0, "Balancete Acumulativo");
             impressao.tipoRelatorio = 1;
             impressao.cbMes = "Março";
             return preparar(FormBalancete(demonstrativos, impressao));
         },
         balancete},
        {"chart of accounts",
         [&] {
             GerarPlanoContas(demonstrativos, ListagensFixture::opcoes, 1, {}, OrdemPlanoOrdenacao);
             impressao.tipoRelatorio = 10;
             return preparar(FormBalancete(demonstrativos, impressao));
         },
         {},
         false},
        {"balance sheet",
         [&] {
             gerar("Balanço", 3, 1);
             impressao.tipoRelatorio = 2;
             return preparar(FormBalanco(demonstrativos, impressao));
         },
         balancete},
        {"comparative balance sheet",
         [&] {
             comparativo(false, false);
             impressao.tipoRelatorio = 3;
             return preparar(FormBalanco(demonstrativos, impressao));
         },
         {"rldbSldAnterior", "rldbSldAtual"}},
        {"comparative balance sheet ITG 1000",
         [&] {
             comparativo(false, true);
             impressao.tipoRelatorio = 3;
             return preparar(FormBalanco(demonstrativos, impressao));
         },
         {"rldbSldAnterior", "rldbSldAtual"}},
        {"accumulated income statement",
         [&] {
             gerar("DRE Acumulativo", 1, 3);
             impressao.tipoRelatorio = 5;
             return preparar(FormDRE(demonstrativos, impressao, demonstrativos.sPeriodoIMPRESSAO_DRE_ACUMULATIVO));
         },
         {"rldbSldAcumulado"},
         false},
        {"comparative income statement",
         [&] {
             comparativo(true, false);
             impressao.tipoRelatorio = 6;
             return preparar(FormDRE(demonstrativos, impressao, {}));
         },
         {"rldbSldAnterior", "rldbSldAcumulado"},
         false},
        {"comparative income statement ITG 1000",
         [&] {
             comparativo(true, true);
             impressao.tipoRelatorio = 6;
             return preparar(FormDRE(demonstrativos, impressao, {}));
         },
         {"rldbSldAnterior", "rldbSldAcumulado"},
         false},
        {"management income statement, every column",
         [&] {
             gerar("DRE Gerencial", 3, 1);
             impressao.tipoRelatorio = 7;
             impressao.ckImpPadraoDRE = false;
             impressao.ckLetrasDRE = true;
             return preparar(FormDRE(demonstrativos, impressao, {}));
         },
         {"rldbSldAtual", "rldbMovCredito", "rldbSldAcumulado"},
         false},
        {"forecast, every column",
         [&] {
             gerar("Previsão", 3, 1);
             impressao.tipoRelatorio = 11;
             impressao.ckImpPadraoDRE = false;
             return preparar(FormDRE(demonstrativos, impressao, {}));
         },
         {"rldbSldAtual", "rldbSldAcumulado"},
         false},
        {"ledger",
         [&] {
             razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}, 11);
             return preparar(FormRazao(dados, impressao));
         },
         {"rldbVlrDebito", "rldbVlrCredito", "rldbSldAtual", "rldbSldAnterior", "rlsmVlrDebito", "rlsmVlrCredito",
          "rldbSldFinal"}},
        {"ledger for a character printer",
         [&] {
             razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}, 11);
             impressao.impressoraTexto = true;
             return preparar(FormRazao(dados, impressao));
         },
         {"rldbVlrDebito", "rldbVlrCredito", "rldbSldAtual"}},
        {"journal",
         [&] {
             diario(QDate(2024, 3, 1), QDate(2024, 3, 31));
             return preparar(FormDiario(dados, impressao));
         },
         {"rldbVlrDeb", "rldbVlrCred", "rlsmDebDia", "rlsmCredDia"}},
        {"cost-centre movement",
         [&] {
             centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31));
             return preparar(FormMvtoCCus(dados, impressao));
         },
         {"rldbSaldoAnterior", "rldbVlrDeb", "rldbVlrCred", "rldbSaldoMvto", "rldbSaldo"}},
    };
    for (const char* fonte : {"Pequena", "Normal", "Grande"}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + ", " + fonte);
            impressao = OpcoesImpressao{};
            impressao.dDataInicial = QDate(2024, 3, 1);
            impressao.dDataFinal = QDate(2024, 3, 31);
            impressao.cbTamFonte = fonte;
            const Document d = c.imprimir();
            ASSERT_GT(d.pageCount(), 0);
            const QStringList fora = test::Desencaixes(d);
            EXPECT_TRUE(fora.isEmpty()) << fora.join('\n').toStdString();
            for (const QString& objeto : c.valores) {
                QStringList impressos;
                for (const Page& p : d.pages)
                    impressos << p.textsOf(objeto);
                EXPECT_TRUE(std::any_of(impressos.begin(), impressos.end(), Largo))
                    << objeto.toStdString() << ": " << impressos.join(" | ").toStdString();
            }
            if (c.naoCabe) {
                EXPECT_TRUE(test::tudo(d).contains("não cabe")) << test::tudo(d).toStdString();
            }
        }
    }
}
