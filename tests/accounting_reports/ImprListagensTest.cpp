// The print forms of the listings on the page model, over the listings' fixture:
// the ledger's accounts, totals and simplified layout; the journal's sheets and
// carried sums; the cost centre's unsigned sums with their sides; titles,
// periods and version labels; the character prints read back as text, each
// value whole in its column; the company-list mode; the ledger of the sample
// company from a day after the 1st; and the spreadsheets their previews save.
#include "ListagensFixture.h"
#include "Controls.h"
#include "Output.h"
#include "Preview.h"
#include "TestDirs.h"
#include "TextoRelatorio.h"
#include "XlsxSheet.h"
#include "uDataCtb.h"
#include "uImprDiario.h"
#include "uImprMvtoCCus.h"
#include "uImprRazao.h"
#include "PtBr.h"
#include "Statement.h"
#include "uImprRelatorio.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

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

// Where `valor` stands whole on `linha`, from its first column to the one after its last.
struct Lugar {
    int de = -1, ate = -1;
};
Lugar lugar(const QString& linha, const QString& valor, int de = 0)
{
    const int i = inteiro(linha, valor, de);
    return {i, i < 0 ? -1 : i + int(valor.size())};
}

// A value of a text row under its column's title: a text starts where its title
// starts, an amount ends where its title ends (its side letter right after it).
struct NaColuna {
    QString titulo, valor;
    bool direita = false;
    QString lado = {};
};
// Each value whole, in the order given from column `de`, in its column: no two texts run into each other.
void emColunas(const QString& titulos, const QString& linha, const std::vector<NaColuna>& colunas, int de = 0)
{
    for (const NaColuna& c : colunas) {
        const Lugar t = lugar(titulos, c.titulo);
        ASSERT_GE(t.de, 0) << c.titulo.toStdString() << " in [" << titulos.toStdString() << "]";
        const Lugar v = lugar(linha, c.valor + c.lado, de);
        ASSERT_GE(v.de, 0) << (c.valor + c.lado).toStdString() << " in [" << linha.toStdString() << "]";
        if (c.direita)
            EXPECT_EQ(v.ate - int(c.lado.size()), t.ate)
                << c.valor.toStdString() << " in [" << linha.toStdString() << "]";
        else
            EXPECT_EQ(v.de, t.de) << c.valor.toStdString() << " in [" << linha.toStdString() << "]";
        de = v.ate;
    }
}
// The first line from `de` that starts with `inicio` (after its blanks when `aparado`); -1 when none.
int linhaQueComeca(const QStringList& linhas, const QString& inicio, int de = 0, bool aparado = false)
{
    for (int i = de; i < linhas.size(); ++i)
        if ((aparado ? linhas[i].trimmed() : linhas[i]).startsWith(inicio))
            return i;
    return -1;
}
int linhaCom(const QStringList& linhas, const QString& texto, int de = 0)
{
    for (int i = de; i < linhas.size(); ++i)
        if (linhas[i].contains(texto))
            return i;
    return -1;
}
QString valorImpr(Currency c) { return ptbr::formatNumber(c, FormatoValorImpr); }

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

TEST_F(ImprListagensTest, LedgerTextKeepsEachValueInItsColumnAndWrapsTheHistoryOnTheLinesBelow)
{
    const QString historico = QString::fromUtf8(
        "PAGTO DA NOTA 1234 AO BANCO COM JUROS DE MORA E MULTA POR ATRASO DE TRINTA DIAS, CONFORME O CONTRATO "
        "ASSINADO ENTRE AS PARTES NO MÊS ANTERIOR E O ADITIVO DE PRAZO");
    par(1, 4, 3, QDate(2024, 3, 15), "25.55", {"NF123456", 12, 9001, historico.toUtf8().constData()});
    razao(3, QDate(2024, 3, 15), QDate(2024, 3, 15));
    // On screen the history takes the width the other columns leave: from the
    // contra-account to the debits, which hold the largest amount.
    const Document tela = preparar(FormRazao(dados, impressao));
    const Item* caixaHistorico = tela.pages.at(0).find("rldbmeHistorico");
    const Item* contrapartida = tela.pages.at(0).find("rldbCtPart");
    const Item* debito = tela.pages.at(0).find("rldbVlrDebito");
    ASSERT_NE(caixaHistorico, nullptr);
    ASSERT_NE(contrapartida, nullptr);
    ASSERT_NE(debito, nullptr);
    EXPECT_GE(caixaHistorico->rect.left(), contrapartida->rect.right());
    EXPECT_LT(caixaHistorico->rect.left() - contrapartida->rect.right(), 2);
    EXPECT_LE(caixaHistorico->rect.right(), debito->rect.left());
    EXPECT_LT(debito->rect.left() - caixaHistorico->rect.right(), 2);
    EXPECT_GE(caixaHistorico->rect.width(), 40);

    impressao.impressoraTexto = true;
    const Document d = preparar(FormRazao(dados, impressao));
    ASSERT_EQ(d.pageCount(), 1);
    const Page& p = d.pages[0];
    const QStringList linhas = toText(d).split('\n');
    for (const QString& l : linhas)
        EXPECT_LE(l.size(), 78) << l.toStdString();

    // The account's title: its name whole on its line, the ordering and the
    // opening balance whole on the next.
    const int titulo = linhaQueComeca(linhas, "Conta: 3");
    ASSERT_GE(titulo, 0);
    EXPECT_GE(inteiro(linhas[titulo], p.textsOf("rldbDescConta").value(0)), 0) << linhas[titulo].toStdString();
    EXPECT_GE(inteiro(linhas[titulo + 1], p.textsOf("rldbOrdenacao").value(0)), 0) << linhas[titulo + 1].toStdString();
    EXPECT_GE(inteiro(linhas[titulo + 1], p.textsOf("rldbSldAnterior").value(0)), 0)
        << linhas[titulo + 1].toStdString();

    // The entry: its values under their titles, the batch, the cost centre, the
    // contra-account and the history on the line below, the history going on
    // over the next lines.
    const int titulos = linhaQueComeca(linhas, "Data ");
    const int i = linhaQueComeca(linhas, "15/03/2024");
    ASSERT_GE(titulos, 0);
    ASSERT_GE(i, 0);
    // Each title line keeps the columns' order: the amounts end the first, and
    // the batch and the cost centre come before the contra-account.
    const std::vector<std::vector<const char*>> ordem = {
        {"Data", "Documento", "Vlr. Débito", "Vlr. Crédito", "Sld. Conta"}, {"Lote", "CCus", "Ct. Par.", "Histórico"}};
    for (std::size_t n = 0; n < ordem.size(); ++n) {
        int de = 0;
        for (const char* t : ordem[n]) {
            const Lugar l = lugar(linhas[titulos + int(n)], QString::fromUtf8(t), de);
            EXPECT_GE(l.de, 0) << t << " in [" << linhas[titulos + int(n)].toStdString() << "]";
            de = std::max(de, l.ate);
        }
    }
    emColunas(linhas[titulos], linhas[i],
              {{"Data", "15/03/2024"},
               {"Documento", "NF123456"},
               {"Vlr. Débito", "0,00", true},
               {"Vlr. Crédito", "25,55", true},
               {"Sld. Conta", p.textsOf("rldbSldAtual").value(0), true}});
    const QString primeira = historico.section(' ', 0, 0);
    emColunas(linhas[titulos + 1], linhas[i + 1],
              {{"Lote", "12"}, {"CCus", "9001"}, {"Ct. Par.", "4"}, {"Histórico", primeira}});
    const int coluna = lugar(linhas[titulos + 1], "Histórico").de;
    QStringList partes{linhas[i + 1].mid(coluna).trimmed()};
    int j = i + 2;
    for (; j < linhas.size() && !linhas[j].contains("Totais"); ++j) {
        EXPECT_EQ(linhas[j].size() - linhas[j].trimmed().size(), coluna) << linhas[j].toStdString();
        partes << linhas[j].trimmed();
    }
    EXPECT_GE(partes.size(), 3);
    EXPECT_EQ(partes.join(' '), historico);
    ASSERT_LT(j, linhas.size());
    EXPECT_GE(inteiro(linhas[j], "Totais/Saldo Atual"), 0) << linhas[j].toStdString();
}

TEST_F(ImprListagensTest, LedgerTextGivesEachAmountTheWidthOfTheLargestItCanHold)
{
    // APLICAÇÕES: 13.580.246,79 credited on the 2nd, 12.345.678,90 debited on the 3rd.
    contaNova(14, "1103", "A", "3", "APLICAÇÕES");
    par(1, 3, 14, QDate(2024, 3, 2), "13580246.79", {"NF1", 1, 0, "RESGATE"});
    par(1, 14, 3, QDate(2024, 3, 3), "12345678.90", {"NF123456", 12345, 9001, "APLICAÇÃO"});
    // A bank account of a long name: 1.234.567.890,12 debited on the 2nd and
    // 2.234.567.890,11 credited on the 3rd, a balance of -999.999.999,99; a
    // trillion on the 4th, wider than the debits' column.
    const char* banco = "BANCO DO BRASIL S.A. - CONTA MOVIMENTO 12345-6 AGENCIA 1234";
    contaNova(15, "1104", "A", "3", banco);
    par(1, 15, 3, QDate(2024, 3, 2), "1234567890.12", {"NF2", 7, 9001, "DEPÓSITO"});
    par(1, 3, 15, QDate(2024, 3, 3), "2234567890.11", {"NF123457", 12346, 9001, "SAQUE"});
    par(1, 15, 3, QDate(2024, 3, 4), "1000000000000", {"NF3", 8, 9001, "APORTE"});
    impressao.impressoraTexto = true;
    struct Entrada {
        QString data, documento, lote, debito, credito, saldo;
        QString custo = "9001";  // empty: none
    };
    const struct {
        int conta;
        QString nome;
        QDate inicio;
        QString anterior;
        std::vector<Entrada> entradas;
        QString debitos, creditos, saldo;  // the totals
    } casos[] = {
        {14, "APLICAÇÕES", QDate(2024, 3, 2), "0,00",
         {{"02/03/2024", "NF1", "1", "0,00", "13.580.246,79", "-13.580.246,79", ""},
          {"03/03/2024", "NF123456", "12345", "12.345.678,90", "0,00", "-1.234.567,89"}},
         "12.345.678,90", "13.580.246,79", "-1.234.567,89"},
        {14, "APLICAÇÕES", QDate(2024, 3, 3), "-13.580.246,79",
         {{"03/03/2024", "NF123456", "12345", "12.345.678,90", "0,00", "-1.234.567,89"}},
         "12.345.678,90", "0,00", "-1.234.567,89"},
        {15, banco, QDate(2024, 3, 2), "0,00",
         {{"02/03/2024", "NF2", "7", "1.234.567.890,12", "0,00", "1.234.567.890,12"},
          {"03/03/2024", "NF123457", "12346", "0,00", "2.234.567.890,11", "-999.999.999,99"},
          {"04/03/2024", "NF3", "8", "não cabe", "0,00", "999.000.000.000,01"}},
         "não cabe", "2.234.567.890,11", "999.000.000.000,01"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.inicio.toString("dd/MM").toStdString() + " " + std::to_string(c.conta));
        razao(c.conta, c.inicio, QDate(2024, 3, 31));
        const Document d = preparar(FormRazao(dados, impressao));
        const QStringList linhas = toText(d).split('\n');
        for (const QString& l : linhas)
            EXPECT_LE(l.size(), 78) << l.toStdString();
        // The account's name whole on its line; the ordering and the opening balance below.
        const int conta = linhaQueComeca(linhas, QStringLiteral("Conta: %1").arg(c.conta));
        ASSERT_GE(conta, 0);
        EXPECT_GE(inteiro(linhas[conta], c.nome), 0) << linhas[conta].toStdString();
        EXPECT_GE(inteiro(linhas[conta + 1], "Sld. Anterior: " + c.anterior), 0) << linhas[conta + 1].toStdString();
        EXPECT_GE(inteiro(linhas[conta + 1], d.pages[0].textsOf("rldbOrdenacao").value(0)), 0)
            << linhas[conta + 1].toStdString();

        const int titulos = linhaQueComeca(linhas, "Data ");
        ASSERT_GE(titulos, 0);
        int i = titulos;
        for (const Entrada& e : c.entradas) {
            i = linhaQueComeca(linhas, e.data, i + 1);
            ASSERT_GE(i, 0) << e.data.toStdString();
            emColunas(linhas[titulos], linhas[i],
                      {{"Data", e.data},
                       {"Documento", e.documento},
                       {"Vlr. Débito", e.debito, true},
                       {"Vlr. Crédito", e.credito, true},
                       {"Sld. Conta", e.saldo, true}});
            std::vector<NaColuna> segunda = {{"Lote", e.lote}};
            if (!e.custo.isEmpty())
                segunda.push_back({"CCus", e.custo});
            segunda.push_back({"Ct. Par.", "3"});
            emColunas(linhas[titulos + 1], linhas[i + 1], segunda);
        }
        // The totals on one line under their columns.
        const int totais = linhaCom(linhas, "Totais/Saldo Atual", i);
        ASSERT_GE(totais, 0);
        emColunas(linhas[titulos], linhas[totais],
                  {{"Vlr. Débito", c.debitos, true}, {"Vlr. Crédito", c.creditos, true}, {"Sld. Conta", c.saldo, true}});
    }
}

TEST_F(ImprListagensTest, CostCentreTextKeepsTheSideLettersBesideLongAmounts)
{
    perna(3, QDate(2024, 2, 10), "0", "7", 9002);
    perna(3, QDate(2024, 3, 12), "100000", "0", 9002);
    centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31));
    const Document d = preparar(FormMvtoCCus(dados, impressao));
    const QStringList linhas = toText(d).split('\n');
    // The row: opening, debit, credit and movement, each side right after its
    // amount, the balance on the line below under the movement; then its cost
    // centre's sums laid the same way.
    std::vector<int> linha;
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].contains("7,00C"))
            linha.push_back(i);
    ASSERT_EQ(linha.size(), 2u) << toText(d).toStdString();
    for (const int i : linha) {
        EXPECT_TRUE(linhas[i].contains(QRegularExpression("^ +7,00C +100\\.000,00 +0,00 +100\\.000,00D$")))
            << linhas[i].toStdString();
        EXPECT_TRUE(linhas.value(i + 1).contains(QRegularExpression("^ +99\\.993,00D$")))
            << linhas.value(i + 1).toStdString();
        EXPECT_EQ(linhas.value(i + 1).size(), linhas[i].size());
    }
}

// ---------------------------------------------------------------- journal

TEST_F(ImprListagensTest, JournalSheetsCountFromTheTypedOneAndEachFootCarriesTheSumsSoFar)
{
    for (int i = 0; i < 30; ++i)
        par(1, 3, 4, QDate(2024, 3, 10 + i % 5), QString::number(10 + i).toLatin1().constData());
    diario(QDate(2024, 3, 1), QDate(2024, 3, 31));
    impressao.rxspFolha = 5;
    const Document d = preparar(FormDiario(dados, impressao));
    ASSERT_GE(d.pageCount(), 2);
    for (int i = 0; i < d.pageCount(); ++i)
        EXPECT_EQ(d.pages[i].textsOf(objimpr::Folha), QStringList{QString("%1").arg(5 + i, 3, 10, QChar('0'))});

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
    EXPECT_EQ(valorImpresso(d.pages.back().textsOf("rlsmCredAcum")[0]), R("390") + R("735"));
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
    EXPECT_EQ(p.textsOf("rldbCCusto"), QStringList({"Código: ", "Código: 9001", "Código: 9002"}));
    EXPECT_EQ(p.textsOf("rldbCCDescricao"),
              QStringList({"C. Custo: Não Especificado", "C. Custo: LOJA CENTRO", "C. Custo: LOJA BAIRRO"}));
    // Without a cost centre: CAIXA 800 brought in, 40 debited and 200 credited;
    // FORNECEDOR X 200 debited; VENDAS 1000 brought in and 40 credited. Cost
    // centre 9001: CAIXA 150 + 30 debited, VENDAS 150 credited; 9002: VENDAS 80 credited.
    EXPECT_EQ(p.textsOf("rlsmSaldo"), QStringList({"200,00", "30,00", "80,00"}));
    EXPECT_EQ(p.textsOf("rlsmSaldoMvto"), QStringList({"0,00", "30,00", "80,00"}));
    QStringList lados;
    if (!ctb::frame::RetornaIDSaldo(Currency()).isEmpty())
        lados << ctb::frame::RetornaIDSaldo(Currency());
    EXPECT_EQ(p.textsOf("rllbIDSmSaldo"), QStringList({"C", "D", "C"}));
    EXPECT_EQ(p.textsOf("rllbIDSmSaldoMvto"), lados + QStringList({"D", "C"}));
    // A credit line prints its amount without the sign, its side beside it.
    EXPECT_EQ(p.textsOf("rldbSaldo").mid(p.textsOf("rldbSaldo").size() - 3),
              QStringList({"180,00", "150,00", "80,00"}));
    EXPECT_EQ(p.textsOf("rldbIDSldAtual").mid(p.textsOf("rldbIDSldAtual").size() - 3),
              QStringList({"D", "C", "C"}));
}

TEST_F(ImprListagensTest, JournalTitlesStandApartAndEachAmountIsWholeInItsColumn)
{
    par(1, 3, 4, QDate(2024, 3, 25), "999999999.99", {"NF123456", 12345, 0, "TRANSFERÊNCIA ENTRE CONTAS"});
    diario(QDate(2024, 3, 25), QDate(2024, 3, 25));
    const Document d = preparar(FormDiario(dados, impressao));
    const QStringList linhas = toText(d).split('\n');
    const int titulos = linhaQueComeca(linhas, "Data Mvto.");
    ASSERT_GE(titulos, 0);
    // Every title whole, in order, a blank at least between two; the batch and
    // the history over the entries' second line.
    const std::vector<std::vector<const char*>> ordem = {
        {"Data Mvto.", "Conta", "Cta. Part.", "Documento", "Vlr. Débito", "Vlr. Crédito"}, {"Lote", "Histórico"}};
    for (std::size_t n = 0; n < ordem.size(); ++n) {
        int de = 0;
        for (const char* t : ordem[n]) {
            const Lugar l = lugar(linhas[titulos + int(n)], QString::fromUtf8(t), de);
            ASSERT_GE(l.de, 0) << t << " in [" << linhas[titulos + int(n)].toStdString() << "]";
            de = l.ate;
        }
    }
    // The two legs, each with its batch and history on the line below; the day's sums.
    const QString historico = QString::fromUtf8("TRANSFERÊNCIA ENTRE CONTAS");
    const int debito = linhaQueComeca(linhas, "25/03/2024 3 ");
    const int credito = linhaQueComeca(linhas, "25/03/2024 4 ");
    ASSERT_GE(debito, 0);
    ASSERT_GE(credito, 0);
    emColunas(linhas[titulos], linhas[debito],
              {{"Data Mvto.", "25/03/2024"},
               {"Conta", "3"},
               {"Cta. Part.", "4"},
               {"Documento", "NF123456"},
               {"Vlr. Débito", "999.999.999,99", true},
               {"Vlr. Crédito", "0,00", true}});
    emColunas(linhas[titulos], linhas[credito],
              {{"Conta", "4"},
               {"Cta. Part.", "3"},
               {"Vlr. Débito", "0,00", true},
               {"Vlr. Crédito", "999.999.999,99", true}});
    for (const int linha : {debito, credito})
        emColunas(linhas[titulos + 1], linhas[linha + 1], {{"Lote", "12345"}, {"Histórico", historico}});
    const int dia = linhaQueComeca(linhas, "999.999.999,99", credito + 2, true);
    ASSERT_GE(dia, 0);
    emColunas(linhas[titulos], linhas[dia],
              {{"Vlr. Débito", "999.999.999,99", true}, {"Vlr. Crédito", "999.999.999,99", true}});
}

TEST_F(ImprListagensTest, CostCentreAccountTakesTheLineAboveItsWholeAmounts)
{
    const char* descricao = "APLICAÇÕES FINANCEIRAS DE LIQUIDEZ IMEDIATA EM BANCOS";
    contaNova(14, "1103", "A", "3", descricao);
    perna(14, QDate(2024, 3, 12), "999999999.99", "0", 9002);
    centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31));
    const Document d = preparar(FormMvtoCCus(dados, impressao));
    const QStringList linhas = toText(d).split('\n');
    // The titles of the account's line, then those of its amounts.
    const int titulos = linhaQueComeca(linhas, "Código Conta");
    ASSERT_GE(titulos, 0);
    const int conta = linhaQueComeca(linhas, "14 ", 0, true);
    ASSERT_GE(conta, 0);
    emColunas(linhas[titulos], linhas[conta], {{"Conta", QString::fromUtf8(descricao)}});
    EXPECT_LT(lugar(linhas[conta], "14").ate, lugar(linhas[titulos], "Conta").de);
    const QString zero = ctb::frame::RetornaIDSaldo(Currency()).trimmed();
    const std::vector<NaColuna> valores{{"Saldo Anterior", "0,00", true, zero},
                                        {"Vlr. Débito", "999.999.999,99", true},
                                        {"Vlr. Crédito", "0,00", true},
                                        {"Saldo Mvto.", "999.999.999,99", true, "D"}};
    const NaColuna saldo{"Saldo Conta", "999.999.999,99", true, "D"};
    emColunas(linhas[titulos + 1], linhas[conta + 1], valores);
    emColunas(linhas[titulos + 2], linhas[conta + 2], {saldo});
    // The cost centre's sums below its last row, laid as the row's amounts.
    const int somas = linhaQueComeca(linhas, "0,00", conta + 3, true);
    ASSERT_GE(somas, 0);
    emColunas(linhas[titulos + 1], linhas[somas], valores);
    emColunas(linhas[titulos + 2], linhas[somas + 1], {saldo});
}

// The journal's and the cost centre's character prints, as the ledger's: each
// amount's column holds 999.999.999.999,99 (1.234.567.890,12 and that whole,
// beside its neighbours), and a larger one prints "não cabe" rather than lose a
// digit or run into the next column; a sum likewise.
TEST_F(ImprListagensTest, JournalTextHoldsAmountsUpToATrillionInTheirColumns)
{
    const struct {
        const char* valor;
        QDate dia;
        QString impresso;
    } casos[] = {{"1234567890.12", QDate(2024, 3, 25), "1.234.567.890,12"},
                 {"999999999999.99", QDate(2024, 3, 26), "999.999.999.999,99"},
                 {"1000000000000", QDate(2024, 3, 27), "não cabe"}};
    for (const auto& c : casos)
        par(1, 3, 4, c.dia, c.valor, {"NF123456", 12345, 0, "TRANSFERÊNCIA"});
    diario(QDate(2024, 3, 25), QDate(2024, 3, 27));
    const QStringList linhas = toText(preparar(FormDiario(dados, impressao))).split('\n');
    const int titulos = linhaQueComeca(linhas, "Data Mvto.");
    ASSERT_GE(titulos, 0);
    int de = titulos;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        const QString data = ptbr::formatDate(c.dia, "dd/mm/yyyy");
        const int debito = linhaQueComeca(linhas, data + " 3 ", de);
        const int credito = linhaQueComeca(linhas, data + " 4 ", de);
        ASSERT_GE(debito, 0);
        ASSERT_GE(credito, 0);
        for (const int l : {debito, credito, debito + 1})
            EXPECT_LE(linhas[l].size(), 78) << linhas[l].toStdString();
        emColunas(linhas[titulos], linhas[debito],
                  {{"Data Mvto.", data},
                   {"Conta", "3"},
                   {"Cta. Part.", "4"},
                   {"Documento", "NF123456"},
                   {"Vlr. Débito", c.impresso, true},
                   {"Vlr. Crédito", "0,00", true}});
        emColunas(linhas[titulos], linhas[credito],
                  {{"Conta", "4"}, {"Cta. Part.", "3"}, {"Vlr. Débito", "0,00", true}, {"Vlr. Crédito", c.impresso, true}});
        emColunas(linhas[titulos + 1], linhas[debito + 1], {{"Lote", "12345"}, {"Histórico", "TRANSFERÊNCIA"}});
        // The day's sums under their columns.
        const int dia = linhaCom(linhas, c.impresso, std::max(debito, credito) + 2);
        ASSERT_GE(dia, 0);
        emColunas(linhas[titulos], linhas[dia], {{"Vlr. Débito", c.impresso, true}, {"Vlr. Crédito", c.impresso, true}});
        de = dia + 1;
    }
}

TEST_F(ImprListagensTest, CostCentreTextHoldsAmountsUpToATrillionInTheirColumns)
{
    const struct {
        int conta;
        const char* valor;
        QString impresso;
    } casos[] = {{14, "1234567890.12", "1.234.567.890,12"},
                 {15, "999999999999.99", "999.999.999.999,99"},
                 {16, "1000000000000", "não cabe"}};
    for (const auto& c : casos) {
        contaNova(c.conta, QString("110%1").arg(c.conta).toLatin1().constData(), "A", "3", "APLICAÇÕES");
        perna(c.conta, QDate(2024, 3, 12), c.valor, "0", 9002);
    }
    centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31));
    const QStringList linhas = toText(preparar(FormMvtoCCus(dados, impressao))).split('\n');
    const int titulos = linhaQueComeca(linhas, "Código Conta");
    ASSERT_GE(titulos, 0);
    const QString zero = ctb::frame::RetornaIDSaldo(Currency()).trimmed();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        const int conta = linhaQueComeca(linhas, QString::number(c.conta) + " ", 0, true);
        ASSERT_GE(conta, 0);
        for (const int l : {conta + 1, conta + 2})
            EXPECT_LE(linhas[l].size(), 78) << linhas[l].toStdString();
        // A balance that does not fit keeps its side letter after "não cabe".
        emColunas(linhas[titulos + 1], linhas[conta + 1],
                  {{"Saldo Anterior", "0,00", true, zero},
                   {"Vlr. Débito", c.impresso, true},
                   {"Vlr. Crédito", "0,00", true},
                   {"Saldo Mvto.", c.impresso, true, "D"}});
        emColunas(linhas[titulos + 2], linhas[conta + 2], {{"Saldo Conta", c.impresso, true, "D"}});
    }
}

// ---------------------------------------------------------------- sums past a billion

// Every entry within its column (at most 999.999.999,99, the ledger's running
// balance down to -999.999.999,99) and the sums past a billion: a cost centre's
// five over four accounts, the journal's days and page foot, the ledger's totals.
// In the character print each sum reads back whole, equal to the entries' sum,
// under its column's title (its side letter after it), or from the margin where
// its column ends too near it for the largest sum.
TEST_F(ImprListagensTest, TextSumsPastABillionStandWholeUnderTheirColumns)
{
    // Cost centre 9002: four accounts opening at 0.3 billion, each debited 0.9 and credited 0.5.
    const struct {
        int conta;
        const char *abertura, *debito, *credito;
        QDate dia;
    } contas[] = {
        {3, "300000000.03", "900000000.03", "500000000.03", QDate(2024, 3, 11)},
        {4, "300000000.04", "900000000.04", "500000000.04", QDate(2024, 3, 11)},
        {7, "300000000.07", "900000000.07", "500000000.07", QDate(2024, 3, 12)},
        {11, "300000000.11", "900000000.11", "500000000.11", QDate(2024, 3, 12)},
    };
    for (const auto& c : contas) {
        perna(c.conta, QDate(2024, 2, 10), c.abertura, "0", 9002);
        perna(c.conta, c.dia, c.debito, "0", 9002);
        perna(c.conta, c.dia, "0", c.credito, 9002);
    }
    // APLICAÇÕES: the largest entry five times, ending at the lowest balance its column holds.
    contaNova(14, "1103", "A", "3", "APLICAÇÕES");
    perna(14, QDate(2024, 3, 11), "999999999.99", "0", 9001);
    perna(14, QDate(2024, 3, 12), "0", "999999999.99", 9001);
    perna(14, QDate(2024, 3, 13), "999999999.99", "0", 9002);
    perna(14, QDate(2024, 3, 14), "0", "999999999.99", 9002);
    perna(14, QDate(2024, 3, 15), "0", "999999999.99", 0);
    razao(14, QDate(2024, 3, 1), QDate(2024, 3, 31));
    diario(QDate(2024, 3, 1), QDate(2024, 3, 31));
    centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31));

    const QString marco = "LCDATALANCAMENTO between '2024-03-01' and '2024-03-31'";
    const QString debito = "LCVALORDEBITO", credito = "LCVALORCREDITO", saldo = "LCVALORDEBITO - LCVALORCREDITO";
    enum Impressao { Assinada, Absoluta, ComLado };
    struct Soma {
        QString titulo, valor, onde;  // its column's title; what is summed and over which entries of company 1
        Impressao impressao = Absoluta;
        bool margem = false;
        int linhaTitulo = 0;  // its title that many lines below the first titles' line
    };
    struct Caso {
        const char* nome;
        std::unique_ptr<Report> (*form)(DadosRelatorio&, const OpcoesImpressao&);
        QString titulos;      // the line of the amounts' titles starts so
        int depois;           // and is this many lines below it
        QString legenda;      // on the first sum's line, before it
        std::vector<Soma> somas;
    };
    const Caso casos[] = {
        {"journal",
         FormDiario,
         "Data Mvto.",
         0,
         {},
         {{"Vlr. Débito", debito, "LCDATALANCAMENTO = '2024-03-11'"},
          {"Vlr. Crédito", credito, "LCDATALANCAMENTO = '2024-03-11'"},
          {"Vlr. Débito", debito, "LCDATALANCAMENTO = '2024-03-12'"},
          {"Vlr. Crédito", credito, "LCDATALANCAMENTO = '2024-03-12'"},
          {"Vlr. Débito", debito, marco},
          {"Vlr. Crédito", credito, marco}}},
        {"ledger",
         FormRazao,
         "Data ",
         0,
         "Totais/Saldo Atual",
         {{"Vlr. Débito", debito, "PCCODIGO = 14 and " + marco},
          {"Vlr. Crédito", credito, "PCCODIGO = 14 and " + marco},
          {"Sld. Conta", saldo, "PCCODIGO = 14 and LCDATALANCAMENTO <= '2024-03-31'", Assinada}}},
        {"cost centre",
         FormMvtoCCus,
         "Código Conta",
         1,
         {},
         {{"Saldo Anterior", saldo, "CCCODIGO = 9002 and LCDATALANCAMENTO between '2024-01-01' and '2024-02-29'",
           ComLado, true},
          {"Vlr. Débito", debito, "CCCODIGO = 9002 and " + marco},
          {"Vlr. Crédito", credito, "CCCODIGO = 9002 and " + marco},
          {"Saldo Mvto.", saldo, "CCCODIGO = 9002 and " + marco, ComLado},
          {"Saldo Conta", saldo, "CCCODIGO = 9002 and LCDATALANCAMENTO between '2024-01-01' and '2024-03-31'",
           ComLado, false, 1}}},
    };
    impressao.impressoraTexto = true;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString texto = toText(preparar(c.form(dados, impressao)));
        const QStringList linhas = texto.split('\n');
        int titulos = linhaQueComeca(linhas, c.titulos);
        ASSERT_GE(titulos, 0) << texto.toStdString();
        titulos += c.depois;
        // The sums below the titles; the ledger's from its totals' caption on, past the balance of its last row.
        const int de = c.legenda.isEmpty() ? titulos + 2 : linhaCom(linhas, c.legenda, titulos + 1);
        ASSERT_GT(de, titulos) << texto.toStdString();
        for (std::size_t i = 0; i < c.somas.size(); ++i) {
            const Soma& s = c.somas[i];
            const QString sql = "select coalesce(sum(%1), 0) from ACBM19LC where PACODIGO = 1 and %2";
            const Currency v = scalar(sql.arg(s.valor, s.onde)).asCurrency();
            // The ledger's balance: the lowest its entries' column holds.
            if (s.impressao == Assinada)
                ASSERT_LT(v, Currency()) << s.onde.toStdString();
            else
                ASSERT_GT(v.abs(), R("1000000000")) << s.onde.toStdString();
            const QString lado = s.impressao == ComLado ? ctb::frame::RetornaIDSaldo(v) : QString();
            const QString figura = (s.impressao == Assinada ? valorImpr(v) : valorImpr(v.abs())) + lado;
            // Once, whole.
            std::vector<std::pair<int, Lugar>> achados;
            for (int l = de; l < linhas.size(); ++l)
                for (Lugar p = lugar(linhas[l], figura); p.de >= 0; p = lugar(linhas[l], figura, p.ate))
                    achados.push_back({l, p});
            ASSERT_EQ(achados.size(), 1u) << figura.toStdString() << "\n" << texto.toStdString();
            const auto [linha, onde] = achados[0];
            const int fim = s.margem ? LarguraSomaImpr : lugar(linhas[titulos + s.linhaTitulo], s.titulo).ate;
            EXPECT_EQ(onde.ate - int(lado.size()), fim)
                << figura.toStdString() << " in [" << linhas[linha].toStdString() << "]";
            EXPECT_LE(onde.ate, 78) << linhas[linha].toStdString();
            if (i == 0 && !c.legenda.isEmpty()) {
                EXPECT_EQ(linha, de) << linhas[linha].toStdString();
                EXPECT_LT(inteiro(linhas[linha], c.legenda), onde.de) << linhas[linha].toStdString();
            }
        }
    }
}

// ---------------------------------------------------------------- company list

// ---------------------------------------------------------------- page feet

namespace {

// A heading never ends a page, and a page whose rows go on from the page before
// starts with their heading again. True when some heading was printed again.
bool cabecalhosNoLugar(const Document& d, const std::string& nome)
{
    bool repetido = false;
    for (std::size_t i = 0; i < d.pages.size(); ++i) {
        const Page& p = d.pages[i];
        const Item* ultimo = nullptr;
        const Item* primeiraLinha = nullptr;
        double primeiroCabecalho = 1e9;
        for (const Item& it : p.items) {
            if (it.bandType == BandType::GroupHeader) {
                primeiroCabecalho = std::min(primeiroCabecalho, it.rect.top());
                repetido = repetido || it.repeated;
            }
            const bool corpo = it.bandType == BandType::GroupHeader || it.bandType == BandType::Detail
                               || it.bandType == BandType::GroupFooter;
            if (corpo && (!ultimo || it.rect.top() > ultimo->rect.top()))
                ultimo = &it;
            if (it.bandType == BandType::Detail && (!primeiraLinha || it.rect.top() < primeiraLinha->rect.top()))
                primeiraLinha = &it;
        }
        if (ultimo) {
            EXPECT_NE(ultimo->bandType, BandType::GroupHeader)
                << nome << ": page " << i + 1 << " ends with " << ultimo->name.toStdString();
        }
        if (primeiraLinha) {
            EXPECT_LT(primeiroCabecalho, primeiraLinha->rect.top())
                << nome << ": page " << i + 1 << " starts with rows under no heading";
        }
    }
    return repetido;
}

}  // namespace

// One more entry pair at a time moves every heading down a line, so over the runs
// each heading falls on every line of a page, the last one too.
TEST_F(ImprListagensTest, LedgerAndJournalHeadingsNeverEndAPageAndComeAgainWhereTheirRowsRunOn)
{
    bool razaoRepetiu = false, diarioRepetiu = false;
    for (int n = 1; n <= 60; ++n) {
        par(1, 3, 4, QDate(2024, 3, 10 + n % 3), "10", {"NF", 0, 0, "VENDA"});
        if (n < 20)
            continue;
        razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}, 4);
        razaoRepetiu = cabecalhosNoLugar(preparar(FormRazao(dados, impressao)), "ledger " + std::to_string(n))
                       || razaoRepetiu;
        diario(QDate(2024, 3, 1), QDate(2024, 3, 31));
        diarioRepetiu = cabecalhosNoLugar(preparar(FormDiario(dados, impressao)), "journal " + std::to_string(n))
                        || diarioRepetiu;
        if (HasFailure())
            return;
    }
    EXPECT_TRUE(razaoRepetiu);
    EXPECT_TRUE(diarioRepetiu);
}

// A month of long histories on the character printer: no text page runs past the
// paper, every entry prints once, and each page starts under the page header.
TEST_F(ImprListagensTest, LedgerTextOfManyLongHistoriesNeverRunsPastThePaper)
{
    const int pares = 200;
    for (int i = 0; i < pares; ++i) {
        const QByteArray historico = QStringLiteral("NF %1 pagamento parcial conforme contrato de fornecimento de "
                                                    "mercadorias e servicos prestados no periodo")
                                         .arg(1000 + i)
                                         .repeated(1 + i % 3)
                                         .toUtf8();
        par(1, 3, 4, QDate(2024, 3, 1 + i % 28), "10", {"NF", 0, 0, historico.constData()});
    }
    razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31));
    impressao.impressoraTexto = true;
    const Document d = preparar(FormRazao(dados, impressao));
    const QStringList paginas = toText(d).split(QStringLiteral("\n\f"));
    const int papel = int((d.setup.pageHeight() - d.setup.topMm) / (25.4 / 6));
    ASSERT_GT(paginas.size(), 1);
    const QString empresa = d.pages[0].find(objimpr::Empresa)->text;
    QSet<QString> notas;
    for (int p = 0; p < paginas.size(); ++p) {
        const QStringList linhas = paginas[p].split(u'\n');
        EXPECT_LE(linhas.size(), papel) << "page " << p + 1;
        EXPECT_TRUE(linhas.value(0).contains(empresa)) << "page " << p + 1 << ": " << linhas.value(0).toStdString();
        static const QRegularExpression nota("NF (\\d{4}) pagamento");
        for (const QString& l : linhas)
            if (const auto m = nota.match(l); m.hasMatch())
                notas.insert(m.captured(1));
    }
    EXPECT_EQ(notas.size(), pares);
}

// Long histories on the character printer: its pages are the preview's, so every
// page after the first starts under the column titles with an entry's first line,
// and each entry's history prints on its page.
TEST_F(ImprListagensTest, LedgerAndJournalTextPagesAreThePreviewsWithTheirHeadings)
{
    for (int i = 0; i < 120; ++i) {
        const QByteArray historico = QStringLiteral("NF %1 pagamento parcial conforme contrato de fornecimento de "
                                                    "mercadorias e servicos prestados no periodo ")
                                         .arg(1000 + i)
                                         .repeated(1 + i % 3)
                                         .toUtf8();
        par(1, 3, 4, QDate(2024, 3, 1 + i % 28), "10", {"NF", 0, 0, historico.constData()});
    }
    struct Caso {
        const char* nome;
        std::function<std::unique_ptr<Report>()> form;
        QString titulos;  // the first line of the column titles
    };
    const std::vector<Caso> casos = {
        {"ledger",
         [&] {
             razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31));
             impressao.impressoraTexto = true;
             return FormRazao(dados, impressao);
         },
         "Data       Documento"},
        {"journal",
         [&] {
             diario(QDate(2024, 3, 1), QDate(2024, 3, 31));
             impressao.impressoraTexto = false;
             return FormDiario(dados, impressao);
         },
         "Data Mvto. Conta"},
    };
    static const QRegularExpression nota("NF (\\d{4}) pagamento");
    // An entry's first line, or the sums of a group whose last row ended the page
    // before: the ledger's caption, the journal's day debit and credit.
    static const QRegularExpression inicio(
        "^(\\d\\d/\\d\\d/\\d{4} |Totais/Saldo Atual|\\s+[\\d.,]+\\s+[\\d.,]+$)");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Document d = preparar(c.form());
        const QStringList paginas = toText(d).split(QStringLiteral("\n\f"));
        ASSERT_GT(d.pageCount(), 2);
        ASSERT_EQ(paginas.size(), d.pageCount());
        for (int p = 0; p < d.pageCount(); ++p) {
            SCOPED_TRACE(p + 1);
            const QStringList linhas = paginas[p].split(u'\n');
            // The column titles, their closing rule, then a line of its own, never a history's rest.
            const int titulos = linhaQueComeca(linhas, c.titulos);
            ASSERT_GE(titulos, 0) << paginas[p].toStdString();
            const int regra = linhaQueComeca(linhas, QStringLiteral("-----"), titulos);
            ASSERT_GE(regra, 0);
            EXPECT_TRUE(inicio.match(linhas.value(regra + 1)).hasMatch()) << linhas.value(regra + 1).toStdString();
            // The notes of the page's histories, as the preview's page holds them.
            QSet<QString> noTexto, naPagina;
            for (const QString& l : linhas)
                if (const auto m = nota.match(l); m.hasMatch())
                    noTexto.insert(m.captured(1));
            for (const Item& it : d.pages[p].items)
                if (const auto m = nota.match(it.text); m.hasMatch())
                    naPagina.insert(m.captured(1));
            EXPECT_FALSE(naPagina.isEmpty());
            EXPECT_EQ(noTexto, naPagina);
        }
    }
}

TEST_F(ImprListagensTest, CompanyListLedgerPrintsEachCompanysAccountWithItsOwnFigures)
{
    dm->GravarConfigEmpresa("RELATORIOS_LISTA_EMPRESAS", "S");
    if (scalar("select count(*) from AUGC01PA where PACODIGO = 3").asInt() == 0)
        dm->Database1.execute("insert into AUGC01PA (PACODIGO, PAEMPRAZAO) values (3, 'TERCEIRA')");
    // Both companies move CAIXA (3) on 10/01; company 1 opens January with 800.
    razao(3, QDate(2024, 1, 1), QDate(2024, 1, 31), {}, "1, 3");

    // What the entries say: each company's opening, its running balance and totals.
    QStringList esperado;
    for (const int empresa : {1, 3}) {
        const db::Params e{{"e", empresa}};
        esperado << QString("Empresa: %1 - %2")
                        .arg(empresa)
                        .arg(scalar("select PAEMPRAZAO from AUGC01PA where PACODIGO = :e", e).asString().trimmed());
        Currency saldo = scalar("select coalesce(sum(LCVALORDEBITO - LCVALORCREDITO), 0) from ACBM19LC "
                                "where PACODIGO = :e and PCCODIGO = 3 and LCDATALANCAMENTO < '2024-01-01'",
                                e)
                             .asCurrency();
        esperado << "Conta: 3" << "Sld. Anterior: " + valorImpr(saldo);
        Currency debitos, creditos;
        db::Statement q(dm->Database1, "select LCVALORDEBITO, LCVALORCREDITO from ACBM19LC where PACODIGO = :e "
                                       "and PCCODIGO = 3 and LCDATALANCAMENTO between '2024-01-01' and '2024-01-31' "
                                       "order by LCDATALANCAMENTO, LCSEQUENCIA");
        q.setParams(e);
        q.execute();
        while (q.fetch()) {
            debitos += q.value(0).asCurrency();
            creditos += q.value(1).asCurrency();
            saldo += q.value(0).asCurrency() - q.value(1).asCurrency();
            esperado << valorImpr(saldo);
        }
        esperado << valorImpr(debitos) << valorImpr(creditos) << valorImpr(saldo);
    }
    ASSERT_EQ(esperado.size(), 14);

    for (const bool texto : {false, true}) {
        SCOPED_TRACE(texto);
        impressao.impressoraTexto = texto;
        const Document d = preparar(FormRazao(dados, impressao));
        QStringList impresso;
        for (const Page& p : d.pages)
            for (const Item& it : p.items)
                if (QStringList{"rldbEmpresaLista", "rldbConta", "rldbSldAnterior", "rldbSldAtual", "rlsmVlrDebito",
                                "rlsmVlrCredito", "rldbSldFinal"}
                        .contains(it.name))
                    impresso << it.text;
        EXPECT_EQ(impresso, esperado);
        // Read as text: each company's heading once, and an account heading under each.
        const QStringList linhas = toText(d).split('\n');
        const int primeira = linhaQueComeca(linhas, esperado[0]);
        const int segunda = linhaQueComeca(linhas, "Empresa: 3 - TERCEIRA");
        ASSERT_GE(primeira, 0);
        ASSERT_GT(segunda, primeira);
        EXPECT_GT(linhaQueComeca(linhas, "Conta: 3", primeira), primeira);
        EXPECT_GT(linhaQueComeca(linhas, "Conta: 3", segunda), segunda);
    }

    // Outside the list mode the ledger has no company headings.
    dm->GravarConfigEmpresa("RELATORIOS_LISTA_EMPRESAS", "N");
    razao(3, QDate(2024, 1, 1), QDate(2024, 1, 31));
    EXPECT_TRUE(textos(preparar(FormRazao(dados, impressao)), "rldbEmpresaLista").isEmpty());
}

TEST_F(ImprListagensTest, InCompanyListModeTheJournalAndTheCostCentrePrintTheActiveCompanyAlone)
{
    dm->GravarConfigEmpresa("RELATORIOS_LISTA_EMPRESAS", "S");
    // On 12/01 both companies sell through cost centre 9001.
    par(1, 3, 10, QDate(2024, 1, 12), "7", {nullptr, 0, 9001, nullptr});
    par(3, 3, 10, QDate(2024, 1, 12), "5", {nullptr, 0, 9001, nullptr});
    const auto soma = [this](const char* sql) {
        return valorImpr(scalar(QString("select coalesce(sum(LCVALORDEBITO), 0) from ACBM19LC where PACODIGO = 1 "
                                        "and LCDATALANCAMENTO between '2024-01-01' and '2024-01-31' ") + sql)
                             .asCurrency());
    };

    // The journal: the active company's entries, a day's sums its own.
    diario(QDate(2024, 1, 1), QDate(2024, 1, 31));
    const Document diarioImpr = preparar(FormDiario(dados, impressao));
    EXPECT_EQ(textos(diarioImpr, "rlsmDebDia"),
              QStringList({soma("and LCDATALANCAMENTO = '2024-01-10'"), soma("and LCDATALANCAMENTO = '2024-01-12'")}));
    EXPECT_EQ(textos(diarioImpr, "rldbVlrDeb").size(),
              scalar("select count(*) from ACBM19LC where PACODIGO = 1 and LCDATALANCAMENTO between '2024-01-01' "
                     "and '2024-01-31'")
                  .asInt());

    // The cost centres: the active company's sums.
    centrosCusto(QDate(2024, 1, 1), QDate(2024, 1, 31));
    const Document cc = preparar(FormMvtoCCus(dados, impressao));
    EXPECT_EQ(textos(cc, "rldbCCusto"), QStringList({"Código: ", "Código: 9001"}));
    EXPECT_EQ(textos(cc, "rlsmVlrDebito").value(1), soma("and CCCODIGO = 9001"));
    EXPECT_EQ(textos(cc, "rlsmVlrCredito").value(1), soma("and CCCODIGO = 9001"));
}

// ---------------------------------------------------------------- the sample company

namespace {

// The sample company as it comes, its March balances rebuilt.
class RazaoAmostraTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        OpcoesSaldos o;
        for (const QDate m : {QDate(2024, 2, 1), QDate(2024, 3, 1)})
            AtualizaSaldoContas(o, "00", m, m.addDays(m.daysInMonth() - 1), m);
    }
    DadosRelatorio dados;
};

}  // namespace

TEST_F(RazaoAmostraTest, FromADayAfterTheFirstEveryAccountWithABalanceKeepsItsLine)
{
    OpcoesImpressao impressao;
    impressao.dDataFinal = QDate(2024, 3, 31);
    // From the 2nd the capital alone has a balance and no entry left in March; from the 15th six accounts.
    const struct {
        QDate inicio;
        int contas;
    } casos[] = {{QDate(2024, 3, 2), 1}, {QDate(2024, 3, 15), 6}};
    for (const auto& [inicio, contas] : casos) {
        SCOPED_TRACE(inicio.toString("dd/MM").toStdString());
        // From the entries: each analytic account's balance at the start, and
        // which of them have no entry from the start to the end of March.
        QMap<qint64, QString> esperado;
        db::Statement q(dm->Database1,
                        "select pc.PCCODIGO, coalesce((select sum(lc.LCVALORDEBITO - lc.LCVALORCREDITO) from "
                        "ACBM19LC lc where lc.PACODIGO = 1 and lc.PCCODIGO = pc.PCCODIGO and lc.LCDATALANCAMENTO < "
                        ":ini), 0) from ACBC15PC pc where pc.PACODIGO = 1 and pc.PCTIPO = 'A' and not exists "
                        "(select 1 from ACBM19LC lc where lc.PACODIGO = 1 and lc.PCCODIGO = pc.PCCODIGO and "
                        "lc.LCDATALANCAMENTO between :ini and '2024-03-31')");
        q.setParam("ini", inicio);
        q.execute();
        while (q.fetch())
            if (q.value(1).asCurrency() != Currency())
                esperado.insert(q.value(0).asInt(), valorImpr(q.value(1).asCurrency()));
        EXPECT_EQ(esperado.size(), contas);
        const qint64 capital =
            scalar("select PCCODIGO from ACBC15PC where PACODIGO = 1 and PCDESCRICAO = 'Capital Social Integralizado'")
                .asInt();
        EXPECT_TRUE(esperado.contains(capital));

        GerarRazao(dados, {}, 1, 0, 0, 0, 0, 0, 0, 0, {}, {}, {}, "Reduzido", {}, inicio, QDate(2024, 3, 31));
        impressao.dDataInicial = inicio;
        const Document d = FormRazao(dados, impressao)->prepare();
        // Each printed account: its opening and its last balance.
        QMap<qint64, QStringList> impresso;
        qint64 conta = 0;
        for (const Page& p : d.pages)
            for (const Item& it : p.items) {
                if (it.name == "rldbConta")
                    conta = it.text.section(' ', 1).toLongLong();
                else if (it.name == "rldbSldAnterior")
                    impresso[conta] << it.text.section(": ", 1);
                else if (it.name == "rldbSldFinal")
                    impresso[conta] << it.text;
            }
        for (auto it = esperado.begin(); it != esperado.end(); ++it)
            EXPECT_EQ(impresso.value(it.key()), QStringList({*it, *it})) << it.key();
    }
}

// ---------------------------------------------------------------- spreadsheets

TEST_F(ImprListagensTest, SpreadsheetsSavedFromThePreviewHoldEachAmountAsTheNumberThePageShows)
{
    // Large and negative balances, credits printed unsigned with their sides.
    par(1, 4, 3, QDate(2024, 3, 15), "1234567.89", {"NF1", 5, 9001, "PAGTO BANCO"});
    perna(10, QDate(2024, 3, 12), "0", "80", 9002);
    razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}, 10);
    diario(QDate(2024, 3, 1), QDate(2024, 3, 31));
    centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31));
    const struct {
        const char* nome;
        int tipo;
        QStringList valores;  // the form's amounts; page and column footers stay out of a sheet
    } casos[] = {
        {"razao", 4,
         {"rldbSldAnterior", "rldbVlrDebito", "rldbVlrCredito", "rldbSldAtual", "rlsmVlrDebito", "rlsmVlrCredito",
          "rldbSldFinal"}},
        {"diario", 8, {"rldbVlrDeb", "rldbVlrCred", "rlsmDebDia", "rlsmCredDia"}},
        {"centro_custo", 9,
         {"rldbSaldoAnterior", "rldbVlrDeb", "rldbVlrCred", "rldbSaldoMvto", "rldbSaldo", "rlsmSaldoAnterior",
          "rlsmVlrDebito", "rlsmVlrCredito", "rlsmSaldoMvto", "rlsmSaldo"}},
    };
    QTemporaryDir pasta;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        impressao.tipoRelatorio = c.tipo;
        const QString arquivo = pasta.filePath(QString(c.nome) + ".xlsx");
        Document d;
        driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& f) {
            auto& w = dynamic_cast<PreviewWindow&>(f);
            d = w.document();
            QTest::mouseClick(w.bbSalvar, Qt::LeftButton);
        });
        driver.expectSaveFile(arquivo);
        VisualizarRelatorio(dados, impressao, QString(), QString());
        ASSERT_EQ(d.pageCount(), 1);
        const ctb::test::XlsxSheet planilha = ctb::test::XlsxSheet::read(arquivo);

        // The page's amounts in reading order, as printed ("Sld. Anterior: -1.000,00", "80,00").
        std::vector<const Item*> itens;
        for (const Item& it : d.pages[0].items)
            if (c.valores.contains(it.name))
                itens.push_back(&it);
        std::stable_sort(itens.begin(), itens.end(), [](const Item* a, const Item* b) {
            return a->rect.top() != b->rect.top() ? a->rect.top() < b->rect.top() : a->rect.left() < b->rect.left();
        });
        std::vector<double> pagina, celulas;
        for (const Item* it : itens)
            pagina.push_back(valorImpresso(QString(it->text).remove("Sld. Anterior: ")).toDouble());
        // The sheet's amount cells, row by row and left to right: numbers in the amounts' format.
        for (const auto& [linha, celulasLinha] : planilha.rows)
            for (const auto& [coluna, celula] : celulasLinha)
                if (celula.number && celula.numberFormat.contains("#,##0.00"))
                    celulas.push_back(celula.value.toDouble());
        EXPECT_GE(pagina.size(), 20u);
        EXPECT_EQ(celulas, pagina);
        for (const auto& [linha, celulasLinha] : planilha.rows)
            for (const auto& [coluna, celula] : celulasLinha)
                if (!celula.number) {
                    EXPECT_FALSE(celula.value.contains(QRegularExpression("\\d,\\d\\d$"))) << celula.value.toStdString();
                }

        if (c.tipo != 4)
            continue;
        // The ledger's account lines keep their captions: "Conta:" on the first and
        // "Sld. Anterior:" on the next, with the ordering, stand in the cells'
        // formats, before numbers a sum reads.
        int contas = 0;
        for (auto l = planilha.rows.begin(); l != planilha.rows.end(); ++l) {
            const ctb::test::XlsxCell* conta = planilha.cell(l->first, 0);
            if (!conta || !conta->number || !conta->numberFormat.startsWith("\"Conta: \""))
                continue;
            ++contas;
            QStringList formatos, textos;
            auto t = l;
            for (int n = 0; n < 2 && t != planilha.rows.end(); ++n, ++t)
                for (const auto& [coluna, celula] : t->second)
                    (celula.number ? formatos : textos) << (celula.number ? celula.numberFormat : celula.value);
            EXPECT_EQ(formatos.filter(QRegularExpression("^\"Sld\\. Anterior: \"#,##0\\.00;")).size(), 1)
                << formatos.join(" | ").toStdString();
            EXPECT_EQ(textos.filter(QRegularExpression("^Ordenação: \\d+$")).size(), 1) << textos.join(" | ").toStdString();
        }
        EXPECT_EQ(contas, d.pages[0].textsOf("rldbConta").size());
        EXPECT_EQ(contas, 4);  // CAIXA, BANCO, FORNECEDOR X, VENDAS DE MERCADORIAS
    }
}
