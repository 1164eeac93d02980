// The print forms of the listings on the page model, over the listings' fixture:
// the ledger's accounts, totals and simplified layout; the journal's sheets and
// carried sums; the cost centre's unsigned sums with their sides; titles,
// periods and version labels.
#include "ListagensFixture.h"
#include "Output.h"
#include "TestDirs.h"
#include "TextoRelatorio.h"
#include "uDataCtb.h"
#include "uImprDiario.h"
#include "uImprMvtoCCus.h"
#include "uImprRazao.h"

#include <QDir>
#include <QRegularExpression>

using namespace ctb::report;

namespace {

// "1.234,56" -> 1234.56.
Currency valorImpresso(const QString& texto)
{
    QString t = texto;
    t.remove('.').replace(',', '.');
    return *Currency::parse(t.toStdString().c_str());
}

class ImprListagensTest : public ListagensFixture {
protected:
    ImprListagensTest()
    {
        impressao.dDataInicial = QDate(2024, 3, 1);
        impressao.dDataFinal = QDate(2024, 3, 31);
    }
    static Document preparar(std::unique_ptr<Report> r)
    {
        r->setPrintDateTime(QDateTime(QDate(2026, 12, 15), QTime(10, 30)));
        return r->prepare();
    }
    // One leg alone, for sums that do not balance.
    void perna(int conta, const QDate& data, const char* debito, const char* credito, int cc)
    {
        const int seq = int(scalar("select coalesce(max(LCSEQUENCIA), 0) + 1 from ACBM19LC").asInt());
        dm->Database1.execute(
            "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, PACODIGO, "
            "CCCODIGO) values (:s, :c, :d, :k, :dt, 1, :cc)",
            {{"s", seq}, {"c", conta}, {"d", R(debito)}, {"k", R(credito)}, {"dt", data}, {"cc", cc}});
    }
    OpcoesImpressao impressao;
};

QStringList textos(const Document& d, const QString& objeto)
{
    QStringList out;
    for (const Page& p : d.pages)
        out << p.textsOf(objeto);
    return out;
}

// Where `valor` stands whole (blanks or the line's ends around it) in `linha`, from `de`; -1 when nowhere.
int inteiro(const QString& linha, const QString& valor, int de = 0)
{
    for (int i = linha.indexOf(valor, de); i >= 0; i = linha.indexOf(valor, i + 1)) {
        const int fim = i + int(valor.size());
        if ((i == 0 || linha[i - 1] == ' ') && (fim == linha.size() || linha[fim] == ' '))
            return i;
    }
    return -1;
}

}  // namespace

TEST_F(ImprListagensTest, EachFormCarriesItsTitlePeriodAndVersion)
{
    razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31));
    diario(QDate(2024, 3, 1), QDate(2024, 3, 31));
    centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31));
    const struct {
        const char* nome;
        std::unique_ptr<Report> (*form)(DadosRelatorio&, const OpcoesImpressao&);
        QString titulo, versao;
        double altura, margemDireita;
    } casos[] = {
        {"razão", FormRazao, "RAZÃO ANALÍTICO", "(Versão: 160713.14)", 297, 6},
        {"diário", FormDiario, "DIÁRIO GERAL CONTÁBIL", "(Versão: 110713.11)", 280, 5},
        {"centro de custo", FormMvtoCCus, "MOVIMENTO CENTRO CUSTO/CONTA", "(Versão: 110713.11)", 279, 5},
    };
    for (const auto& c : casos) {
        const Document d = preparar(c.form(dados, impressao));
        ASSERT_GE(d.pageCount(), 1) << c.nome;
        const Page& p = d.pages[0];
        EXPECT_EQ(p.textsOf(objimpr::Titulo), QStringList{c.titulo}) << c.nome;
        EXPECT_EQ(p.textsOf(objimpr::Periodo), QStringList{"Período: 01/03/2024 à 31/03/2024"}) << c.nome;
        EXPECT_EQ(p.textsOf(objimpr::Versao), QStringList{c.versao}) << c.nome;
        EXPECT_DOUBLE_EQ(p.heightMm, c.altura) << c.nome;
        EXPECT_DOUBLE_EQ(d.setup.rightMm, c.margemDireita) << c.nome;
    }
}

// ---------------------------------------------------------------- ledger

TEST_F(ImprListagensTest, LedgerAccountWithoutEntriesPrintsItsTitleAndZeroTotalsWithItsBalance)
{
    // BANCO closes March at 500 without an entry.
    razao(4, QDate(2024, 3, 1), QDate(2024, 3, 31));
    const Document d = preparar(FormRazao(dados, impressao));
    ASSERT_EQ(d.pageCount(), 1);
    const Page& p = d.pages[0];
    EXPECT_EQ(p.textsOf("rldbConta"), QStringList{"Conta: 4"});
    EXPECT_EQ(p.textsOf("rldbDescConta"), QStringList{"BANCO"});
    EXPECT_EQ(p.textsOf("rldbSldAnterior"), QStringList{"Sld. Anterior: 500,00"});
    for (const char* campo : {"rldbData", "rldbDocumento", "rldbLote", "rldbCusto", "rldbCtPart", "rldbmeHistorico",
                              "rldbVlrDebito", "rldbVlrCredito", "rldbSldAtual"})
        EXPECT_TRUE(p.textsOf(campo).isEmpty()) << campo;
    EXPECT_EQ(p.textsOf("rllbTotais"), QStringList{"Totais/Saldo Atual"});
    EXPECT_EQ(p.textsOf("rlsmVlrDebito"), QStringList{"0,00"});
    EXPECT_EQ(p.textsOf("rlsmVlrCredito"), QStringList{"0,00"});
    EXPECT_EQ(p.textsOf("rldbSldFinal"), QStringList{"500,00"});
    EXPECT_TRUE(p.find("rldbSldFinal")->font.bold);
}

TEST_F(ImprListagensTest, LedgerSimplifiedLayoutPrintsOnlyAmountsAboveZero)
{
    par(1, 3, 4, QDate(2024, 3, 25), "1234.56", {"NF9", 0, 0, "VENDA A VISTA"});
    razao(3, QDate(2024, 3, 25), QDate(2024, 3, 25));
    const struct {
        bool simples;
        QStringList debitos, creditos, somaCreditos;
    } casos[] = {
        {true, {"1.234,56"}, {}, {}},
        {false, {"1.234,56"}, {"0,00"}, {"0,00"}},
    };
    for (const auto& c : casos) {
        impressao.ckRazaoSimples = c.simples;
        const Document d = preparar(FormRazao(dados, impressao));
        EXPECT_EQ(textos(d, "rldbVlrDebito"), c.debitos) << c.simples;
        EXPECT_EQ(textos(d, "rldbVlrCredito"), c.creditos) << c.simples;
        EXPECT_EQ(textos(d, "rlsmVlrDebito"), QStringList{"1.234,56"}) << c.simples;
        EXPECT_EQ(textos(d, "rlsmVlrCredito"), c.somaCreditos) << c.simples;
        EXPECT_EQ(textos(d, "rldbmeHistorico").join(' '), "VENDA A VISTA") << c.simples;  // a narrow column
    }
}

TEST_F(ImprListagensTest, LedgerPrintsItsRunningBalancesWithTheirSign)
{
    // Sales are credited: the balance runs below zero.
    razao(10, QDate(2024, 3, 1), QDate(2024, 3, 31));
    impressao.cbTamFonte = "Grande";
    const Document d = preparar(FormRazao(dados, impressao));
    EXPECT_EQ(textos(d, "rldbSldAnterior"), QStringList{"Sld. Anterior: -1.000,00"});
    EXPECT_EQ(textos(d, "rldbVlrCredito"), QStringList({"150,00", "40,00"}));
    EXPECT_EQ(textos(d, "rldbSldAtual"), QStringList({"-1.150,00", "-1.190,00"}));
    EXPECT_EQ(textos(d, "rldbSldFinal"), QStringList{"-1.190,00"});
    EXPECT_EQ(textos(d, "rlsmVlrCredito"), QStringList{"190,00"});
    EXPECT_DOUBLE_EQ(d.pages[0].find("rldbSldAtual")->font.size, 9);
    EXPECT_DOUBLE_EQ(d.pages[0].find("rldbConta")->font.size, 8);
}

TEST_F(ImprListagensTest, LedgerPageAsAPicture)
{
    par(1, 4, 3, QDate(2024, 3, 15), "25.55",
        {"NF1", 5, 9001, "PAGTO BANCO COM UM HISTÓRICO LONGO QUE NÃO CABE NUMA LINHA DA COLUNA E CONTINUA NA SEGUINTE"});
    razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}, 4);
    const Document d = preparar(FormRazao(dados, impressao));
    // The long history grows its line.
    EXPECT_GE(textos(d, "rldbmeHistorico").size(), 6);
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(renderPage(d.pages.at(0), 100).save(QString(CTB_SCREENSHOT_DIR) + "/razao_page.png"));
}

TEST_F(ImprListagensTest, LedgerTextKeepsEachValueInItsColumnAndWrapsTheHistoryInItsOwn)
{
    const char* historico = "PAGTO DA NOTA 1234 AO BANCO COM JUROS DE MORA";  // words that fit the column
    par(1, 4, 3, QDate(2024, 3, 15), "25.55", {"NF123456", 12, 9001, historico});
    razao(3, QDate(2024, 3, 15), QDate(2024, 3, 15));
    // On screen the history takes the width the other columns leave.
    const Document tela = preparar(FormRazao(dados, impressao));
    ASSERT_NE(tela.pages.at(0).find("rldbmeHistorico"), nullptr);
    EXPECT_GE(tela.pages.at(0).find("rldbmeHistorico")->rect.width(), 60);

    impressao.impressoraTexto = true;
    const Document d = preparar(FormRazao(dados, impressao));
    ASSERT_EQ(d.pageCount(), 1);
    const Page& p = d.pages[0];
    const QStringList linhas = toText(d).split('\n');

    // The account's title line keeps the ordering and the opening balance whole.
    const auto titulo = std::find_if(linhas.begin(), linhas.end(), [](const QString& l) { return l.startsWith("Conta: 3"); });
    ASSERT_NE(titulo, linhas.end());
    EXPECT_GE(inteiro(*titulo, p.textsOf("rldbOrdenacao").value(0)), 0) << titulo->toStdString();
    EXPECT_GE(inteiro(*titulo, p.textsOf("rldbSldAnterior").value(0)), 0) << titulo->toStdString();

    // The entry's row: every value whole, in the columns' order.
    const int i = int(std::find_if(linhas.begin(), linhas.end(), [](const QString& l) { return l.startsWith("15/03/2024"); }) -
                      linhas.begin());
    ASSERT_LT(i, linhas.size());
    const QString& linha = linhas[i];
    const QString primeira = QString::fromUtf8(historico).section(' ', 0, 0);
    int de = 0;
    QList<int> colunas;
    for (const QString& v : {QString("15/03/2024"), QString("NF123456"), QString("12"), QString("9001"), QString("4"),
                             primeira, p.textsOf("rldbVlrDebito").value(0), p.textsOf("rldbVlrCredito").value(0),
                             p.textsOf("rldbSldAtual").value(0)}) {
        de = inteiro(linha, v, de);
        ASSERT_GE(de, 0) << v.toStdString() << " in " << linha.toStdString();
        colunas << de;
        de += int(v.size());
    }
    EXPECT_EQ(p.textsOf("rldbVlrCredito").value(0), "25,55");

    // The history goes on in the lines below, within its column, before the totals.
    const int hist = colunas[5], debito = colunas[6];
    QStringList partes{linha.mid(hist, debito - hist).trimmed()};
    int j = i + 1;
    for (; j < linhas.size() && !linhas[j].contains("Totais"); ++j) {
        const QString& l = linhas[j];
        EXPECT_EQ(l.size() - l.trimmed().size(), hist) << l.toStdString();
        EXPECT_LT(l.size(), debito) << l.toStdString();
        partes << l.trimmed();
    }
    EXPECT_GE(partes.size(), 3);
    EXPECT_EQ(partes.join(' '), QString::fromUtf8(historico));
    ASSERT_LT(j, linhas.size());
    EXPECT_GE(inteiro(linhas[j], "Totais/Saldo Atual"), 0) << linhas[j].toStdString();
}

TEST_F(ImprListagensTest, CostCentreTextKeepsTheSideLettersBesideLongAmounts)
{
    perna(3, QDate(2024, 2, 10), "0", "7", 9002);
    perna(3, QDate(2024, 3, 12), "100000", "0", 9002);
    centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31));
    const Document d = preparar(FormMvtoCCus(dados, impressao));
    const QStringList linhas = toText(d).split('\n');
    // The row and its cost centre's sums: opening, debit, credit, movement and
    // balance, each side right after its amount.
    const QStringList linha = linhas.filter("7,00C");
    ASSERT_EQ(linha.size(), 2) << toText(d).toStdString();
    for (const QString& l : linha)
        EXPECT_TRUE(l.contains(QRegularExpression(" 7,00C +100\\.000,00 +0,00 +100\\.000,00D +99\\.993,00D$")))
            << l.toStdString();
}

// ---------------------------------------------------------------- journal

TEST_F(ImprListagensTest, JournalSheetsCountFromTheTypedOneAndEachFootCarriesTheSumsSoFar)
{
    for (int i = 0; i < 30; ++i)
        par(1, 3, 4, QDate(2024, 3, 10 + i % 5), QString::number(10 + i).toLatin1().constData());
    diario(QDate(2024, 3, 1), QDate(2024, 3, 31));
    impressao.rxspFolha = 5;
    const Document d = preparar(FormDiario(dados, impressao));
    ASSERT_EQ(d.pageCount(), 2);
    EXPECT_EQ(d.pages[0].textsOf(objimpr::Folha), QStringList{"005"});
    EXPECT_EQ(d.pages[1].textsOf(objimpr::Folha), QStringList{"006"});

    Currency carregado;
    for (const Page& p : d.pages) {
        Currency pagina;
        for (const QString& t : p.textsOf("rldbVlrDeb"))
            pagina += valorImpresso(t);
        carregado += pagina;
        ASSERT_EQ(p.textsOf("rlsmDebAcum").size(), 1);
        EXPECT_EQ(valorImpresso(p.textsOf("rlsmDebAcum")[0]), carregado);
        EXPECT_EQ(p.find("rlsmDebAcum")->bandType, BandType::ColumnFooter);
        EXPECT_EQ(p.textsOf(objimpr::Versao).size(), 1);
    }
    // The second page carries the first page's sum and more.
    EXPECT_GT(valorImpresso(d.pages[1].textsOf("rlsmDebAcum")[0]), valorImpresso(d.pages[0].textsOf("rlsmDebAcum")[0]));
    // The last foot holds the whole month (the fixture's 390 and the 30 pairs); each of the 8 days its own sums.
    EXPECT_EQ(valorImpresso(d.pages[1].textsOf("rlsmCredAcum")[0]), R("390") + R("735"));
    EXPECT_EQ(textos(d, "rlsmDebDia").size(), 8);
}

// ---------------------------------------------------------------- cost centre

TEST_F(ImprListagensTest, CostCentreSumsPrintUnsignedWithTheirSideAndStartAgainPerCostCentre)
{
    perna(3, QDate(2024, 3, 12), "30", "0", 9001);
    perna(10, QDate(2024, 3, 12), "0", "80", 9002);
    centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31));
    const Document d = preparar(FormMvtoCCus(dados, impressao));
    ASSERT_EQ(d.pageCount(), 1);
    const Page& p = d.pages[0];
    EXPECT_EQ(p.textsOf("rldbCCusto"), QStringList({"Código: 0", "Código: 9001", "Código: 9002"}));
    EXPECT_EQ(p.textsOf("rldbCCDescricao"), QStringList({"C. Custo: ", "C. Custo: LOJA CENTRO", "C. Custo: LOJA BAIRRO"}));
    // Cost centre 9001: CAIXA 150 + 30 debited, VENDAS 150 credited; 9002: VENDAS 80 credited.
    EXPECT_EQ(p.textsOf("rlsmSaldo"), QStringList({"0,00", "30,00", "80,00"}));
    EXPECT_EQ(p.textsOf("rlsmSaldoMvto"), QStringList({"0,00", "30,00", "80,00"}));
    QStringList lados;
    if (!ctb::frame::RetornaIDSaldo(Currency()).isEmpty())
        lados << ctb::frame::RetornaIDSaldo(Currency());
    EXPECT_EQ(p.textsOf("rllbIDSmSaldo"), lados + QStringList({"D", "C"}));
    EXPECT_EQ(p.textsOf("rllbIDSmSaldoMvto"), lados + QStringList({"D", "C"}));
    // A credit line prints its amount without the sign, its side beside it.
    EXPECT_EQ(p.textsOf("rldbSaldo").mid(p.textsOf("rldbSaldo").size() - 3),
              QStringList({"180,00", "150,00", "80,00"}));
    EXPECT_EQ(p.textsOf("rldbIDSldAtual").mid(p.textsOf("rldbIDSldAtual").size() - 3),
              QStringList({"D", "C", "C"}));
}
