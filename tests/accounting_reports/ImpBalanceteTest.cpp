// The trial-balance print form on the page model: page breaks by month and by
// account class, each page's period, indentation, the vertical spacing and bold
// rows, the row filters, the differences of the period's entries, the chart of
// accounts layout and an empty statement.
#include "BalanceteFixture.h"
#include "TestDirs.h"
#include "TextoRelatorio.h"
#include "uCTBRelatoriosNovosAcumulado.h"
#include "uCTBRelatoriosNovosListagens.h"
#include "uImpBalancete.h"
#include "uImpDemonstrativos.h"
#include "uImprComum.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace ctb::report;

namespace {

// Each test fills the fixture's dados with gerar or another generator, sets the print options in
// o, and has imprimir lay the rows out as a Document. The checks then look up page items by the
// names the form gives them, so a renamed item breaks these tests even if the page looks the same.
// The options that generate the rows (the fixture's opcoes) and those that print them (o) are
// separate, and a setting both need has to be put in both.
class ImpBalanceteTest : public BalanceteFixture {
protected:
    // Builds a new form over the current dados and o on each call, so a test can generate once,
    // change an option and print again. The tests use type 0 for the monthly trial balance, 1 for
    // the accumulated one and 10 for the chart of accounts.
    Document imprimir(int tipo = 0)
    {
        o.tipoRelatorio = tipo;
        // The class breaks are worked out on the rows before the form is built, and for type 0
        // alone; the other layouts get their rows as generated.
        if (tipo == 0)
            VerificaSaltoGrupoContas(dados.cdsBalancete);
        std::unique_ptr<Report> r = FormBalancete(dados, o);
        // A fixed print time keeps the pages independent of the day the test runs.
        r->setPrintDateTime(QDateTime(QDate(2024, 4, 2), QTime(9, 15)));
        return r->prepare();
    }
    // The account column's items of a page, top to bottom.
    static std::vector<const Item*> contas(const Page& p)
    {
        // The pointers lead into the page's own items, so the page must outlive the result. An
        // account that wraps gives one item for each printed line, which shifts the indexes of the
        // accounts after it.
        std::vector<const Item*> out;
        for (const Item& it : p.items)
            if (it.name == "rlmeConta")
                out.push_back(&it);
        return out;
    }
    // Every account printed, page after page.
    static QStringList todasContas(const Document& d)
    {
        QStringList out;
        for (const Page& p : d.pages)
            out << p.textsOf("rlmeConta");
        return out;
    }
    // Account code → class, from company 1's chart.
    int classe(const QString& conta)
    {
        // Takes the text before " - " as the account code and returns the first digit of its
        // ordering code. "4 - BANCO" gives account 4, whose ordering code starts with 1, so class
        // 1.
        return scalar("select PCORDENACAO from ACBC15PC where PACODIGO = 1 and PCCODIGO = :c",
                      {{"c", conta.section(" - ", 0, 0).toInt()}})
            .asString()
            .left(1)
            .toInt();
    }
    // GoogleTest builds a new fixture for each test, so the options start from their defaults
    // there; inside a test they keep what earlier passes of a loop set.
    OpcoesImpressao o;
};

}  // namespace

// Three months of three classes make nine pages, ordered by month and then by class.
TEST_F(ImpBalanceteTest, ThreeMonthsEachMonthAndEachClassFromANewPageUnderItsMonthsPeriod)
{
    gerar("Balancete", 1, 3);
    const Document d = imprimir();
    const QStringList periodos = {"Período: 01/01/2024 Até 31/01/2024", "Período: 01/02/2024 Até 29/02/2024",
                                  "Período: 01/03/2024 Até 31/03/2024"};
    ASSERT_EQ(d.pageCount(), 9) << test::tudo(d).toStdString();
    for (int i = 0; i < d.pageCount(); ++i) {
        const Page& p = d.pages[i];
        // The page index gives both parts: i / 3 is the month and i % 3 + 1 the class. Page 4 is
        // therefore February (4 / 3 = 1) and class 2 (4 % 3 + 1).
        EXPECT_EQ(p.textsOf(objimpr::Periodo), QStringList{periodos[i / 3]}) << i;
        const QStringList linhas = p.textsOf("rlmeConta");
        // Without this an empty page would pass, as the loop below would have nothing to check.
        ASSERT_FALSE(linhas.isEmpty()) << i;
        for (const QString& l : linhas)
            EXPECT_EQ(classe(l), i % 3 + 1) << i << " " << l.toStdString();
    }
    EXPECT_EQ(d.pages[0].textsOf("rlmeConta"), QStringList({"1 - ATIVO", "2 - CIRCULANTE", "3 - CAIXA", "4 - BANCO"}));
    // Unsigned amounts with their sides.
    EXPECT_EQ(d.pages[4].textsOf("rldbSldAtual"), QStringList({"800,00", "800,00", "800,00"}));
    EXPECT_EQ(d.pages[4].textsOf("rldbIDSldAtual"), QStringList({"C", "C", "C"}));
}

TEST_F(ImpBalanceteTest, AStatementInAnotherCurrencySaysWhichInItsTitleAndPeriod)
{
    // A single quote is left, dated a year before the entries, so that the converted amounts
    // depend on one known rate.
    dm->Database1.execute("delete from AUGC05CM where MOEDA = '02'");
    dm->Database1.execute("insert into AUGC05CM (MOEDA, CMDATA, CMVALOR) values ('02', '2023-01-01', 5)");
    OpcoesSaldos emEuros;
    emEuros.ckAtualizaSaldos = true;
    // The answer has to be queued before the call that asks, since updating the balances first
    // asks for confirmation.
    driver.expectQuestion("Deseja Realmente Atualizar os Saldos das Contas?", "Sim");
    CtbVerificarSaldosPeriodo(emEuros, 3, "2024", "02");
    // The currency is set twice: in opcoes for the amounts the rows are generated with, and in o
    // for the words the form adds to the title and period.
    opcoes.moeda = "02";
    gerar("Balancete", 3, 1);
    o.moeda = "02";
    const Document d = imprimir();
    // Guards the loop below, which would pass on a document without pages.
    ASSERT_GT(d.pageCount(), 0);
    for (const Page& p : d.pages) {
        ASSERT_EQ(p.textsOf(objimpr::Titulo).size(), 1);
        EXPECT_TRUE(p.textsOf(objimpr::Titulo).front().endsWith(" - Moeda 02"))
            << p.textsOf(objimpr::Titulo).front().toStdString();
        EXPECT_EQ(p.textsOf(objimpr::Periodo), QStringList{"Período: 01/03/2024 Até 31/03/2024 - Moeda 02"});
    }
    // CAIXA's March debits in euros: 150,00 and 40,00 at 5.
    ASSERT_TRUE(dados.cdsBalancete.locate("PCCODIGO", {3}));
    EXPECT_EQ(dados.cdsBalancete.fieldByName("MVTO_DEBITO").asCurrency(), R("38"));
}

TEST_F(ImpBalanceteTest, AccumulatedTrialBalanceStartsItsPeriodAtTheWindowsFirstMonth)
{
    // Starts in February and covers two months, which cbMes and iMeses repeat below for the form.
    GerarBalanceteAcumulativo(dados, opcoes, 1, 2, 2, {}, "2024", {}, {}, "Reduzido", "Todos Lançamentos",
                              "Todas as Contas", 0, 0, 0, "Balancete Acumulativo");
    dados.cdsBalancete.first();
    // A precondition of the case: the rows carry no period text, so the one printed has to come
    // from the options. February and two months give 01/02 to 31/03.
    ASSERT_TRUE(dados.cdsBalancete.fieldByName("Periodo").asString().isEmpty());
    o.cbMes = "Fevereiro";
    o.iMeses = 2;
    const Document d = imprimir(1);
    // One page for each of the three classes; the two months are added up in the same rows and
    // cause no break of their own.
    ASSERT_EQ(d.pageCount(), 3);
    for (const Page& p : d.pages)
        EXPECT_EQ(p.textsOf(objimpr::Periodo), QStringList{"Período: 01/02/2024 à 31/03/2024"});
}

TEST_F(ImpBalanceteTest, IndentationMovesTheAccountFivePointsPerBlankAndNarrowsIt)
{
    gerar("Balancete", 1, 1);
    for (bool identar : {true, false}) {
        o.ckIdentaCtaBalancete = identar;
        // The page is copied out because the Document is a temporary; pointers into its pages
        // would dangle after this statement.
        const Page p = imprimir().pages.at(0);
        const std::vector<const Item*> c = contas(p);
        ASSERT_EQ(c.size(), 4u);
        // ATIVO level 1, CIRCULANTE level 2, CAIXA level 3.
        const double nivel2 = identar ? Pontos(25) : 0, nivel3 = identar ? Pontos(35) : 0;
        EXPECT_NEAR(c[1]->rect.left() - c[0]->rect.left(), nivel2, 1e-6) << identar;
        EXPECT_NEAR(c[2]->rect.left() - c[0]->rect.left(), nivel3, 1e-6) << identar;
        // The right edge stays where it is, so the column loses in width what it gains in
        // indentation and does not run into the amounts.
        EXPECT_NEAR(c[2]->rect.right(), c[0]->rect.right(), 1e-6) << identar;
    }
}

TEST_F(ImpBalanceteTest, VerticalSpacingLeavesTwentyPointsAfterAGroupAndBoldsSyntheticRows)
{
    // Adds a second synthetic group with an account of its own after BANCO, so that class 1 has a
    // place where one group ends and another starts.
    contaNova(14, "12", "S", "2", "NÃO CIRCULANTE");
    contaNova(15, "1201", "A", "3", "IMOBILIZADO");
    gerar("Balancete", 1, 1);
    const struct {
        const char* conta;
        bool negrito;
    } esperado[] = {{"1 - ATIVO", true},    {"2 - CIRCULANTE", true},      {"3 - CAIXA", false},
                    {"4 - BANCO", false},   {"14 - NÃO CIRCULANTE", true}, {"15 - IMOBILIZADO", false}};
    for (bool vertical : {true, false}) {
        o.ckIdentaVertCtaBalancete = vertical;
        const Page p = imprimir().pages.at(0);
        const std::vector<const Item*> c = contas(p);
        ASSERT_EQ(c.size(), std::size(esperado));
        for (std::size_t i = 0; i < c.size(); ++i) {
            EXPECT_EQ(c[i]->text, QString::fromUtf8(esperado[i].conta));
            // Bold needs both the vertical spacing option and a synthetic account; with the option
            // off no row is bold.
            EXPECT_EQ(c[i]->font.bold, vertical && esperado[i].negrito) << esperado[i].conta;
        }
        // The plain distance between rows is measured on ATIVO and CIRCULANTE, two synthetic rows
        // in sequence, which get no extra space between them. The checks below compare with it
        // instead of a fixed height.
        const double linha = c[1]->rect.top() - c[0]->rect.top();
        // BANCO closes its group before the next synthetic account.
        EXPECT_NEAR(c[4]->rect.top() - c[3]->rect.top(), linha + (vertical ? Pontos(20) : 0), 1e-6) << vertical;
        EXPECT_NEAR(c[5]->rect.top() - c[4]->rect.top(), linha, 1e-6) << vertical;
    }
    // The first row printed is bold whatever its type.
    o.ckIdentaVertCtaBalancete = true;
    // Filtering out the synthetic accounts leaves CAIXA, an analytic one, as the first row.
    o.cbTipoConta = "Contas Analíticas";
    const Page p = imprimir().pages.at(0);
        const std::vector<const Item*> c = contas(p);
    ASSERT_GE(c.size(), 2u);
    EXPECT_EQ(c[0]->text, "3 - CAIXA");
    EXPECT_TRUE(c[0]->font.bold);
    EXPECT_FALSE(c[1]->font.bold);
}

// Switches off one amount column at a time, in both spacing modes, and checks that its title and
// values go while the other three stay.
TEST_F(ImpBalanceteTest, EachBoxHidesItsTitleAndValueWithOrWithoutVerticalSpacing)
{
    gerar("Balancete", 1, 1);
    const struct {
        // A pointer to member ties each option to the names of the items it controls, so one loop
        // can switch any of them and tell which column it belongs to.
        bool OpcoesImpressao::*caixa;
        const char *titulo, *valor;
    } colunas[] = {{&OpcoesImpressao::ckImpSldAnteriorBalancete, "rllbSldAnterior", "rldbSldAnterior"},
                   {&OpcoesImpressao::ckImpMvtoDebBalancete, "rllbMvtoDebito", "rldbMvtoDebito"},
                   {&OpcoesImpressao::ckImpMvtoCreBalancete, "rllbMvtoCredito", "rldbMvtoCredito"},
                   {&OpcoesImpressao::ckImpSldAtualBalancete, "rllbSldAtual", "rldbSldAtual"}};
    for (bool vertical : {true, false}) {
        for (const auto& desligada : colunas) {
            // Back to the defaults first; otherwise the columns switched off in earlier passes
            // would stay off.
            o = OpcoesImpressao{};
            o.ckIdentaVertCtaBalancete = vertical;
            o.*desligada.caixa = false;
            const Page p = imprimir().pages.at(0);
            SCOPED_TRACE(std::string(desligada.valor) + (vertical ? " vertical" : ""));
            const qsizetype linhas = p.textsOf("rlmeConta").size();
            ASSERT_EQ(linhas, 4);
            for (const auto& c : colunas) {
                // A column is expected unless its option is the one switched off in this pass.
                const bool ver = c.caixa != desligada.caixa;
                EXPECT_EQ(p.textsOf(c.titulo).size(), ver ? 1 : 0) << c.titulo;
                EXPECT_EQ(p.textsOf(c.valor).size(), ver ? linhas : 0) << c.valor;
                // The synthetic first row bolds what prints of it.
                if (ver) {
                    // The item found belongs to ATIVO, the page's first row, so its bold follows
                    // the vertical spacing option.
                    EXPECT_EQ(p.find(c.valor)->font.bold, vertical) << c.valor;
                }
            }
            // The previous balance's side always prints; the current one's with its balance.
            EXPECT_EQ(p.textsOf("rldbIDSldAnterior").size(), linhas);
            // The side letter of the current balance depends on the same option as its value,
            // unlike the previous balance's letter, which is expected in all passes.
            EXPECT_EQ(p.textsOf("rldbIDSldAtual").size(),
                      desligada.caixa == &OpcoesImpressao::ckImpSldAtualBalancete ? 0 : linhas);
            EXPECT_EQ(p.find("rldbIDSldAnterior")->font.bold, vertical);
        }
    }
}

TEST_F(ImpBalanceteTest, LongDescriptionsWrapOnlyWhenAsked)
{
    // The name is changed before gerar, so that the generated rows carry the long one.
    dm->Database1.execute("update ACBC15PC set PCDESCRICAO = :d where PCCODIGO = 3",
                          {{"d", QString("CAIXA GERAL DA MATRIZ E DAS FILIAIS NO ESTADO DE SANTA CATA")}});
    gerar("Balancete", 1, 1);
    for (bool quebrar : {true, false}) {
        o.ckQuebraDescCtaBalancete = quebrar;
        const Page p = imprimir().pages.at(0);
        const std::vector<const Item*> c = contas(p);
        const QStringList linhas = p.textsOf("rlmeConta");
        // The wrapped name adds a second rlmeConta item: four accounts give five lines, with
        // CAIXA's continuation at index 3 and BANCO moved to index 4.
        ASSERT_EQ(linhas.size(), quebrar ? 5 : 4) << linhas.join('|').toStdString();
        EXPECT_TRUE(linhas[2].startsWith("3 - CAIXA GERAL"));
        // Cut at its column otherwise.
        EXPECT_EQ(linhas[2].endsWith("SANTA CATA"), false);
        if (quebrar) {
            EXPECT_TRUE(QString("3 - CAIXA GERAL DA MATRIZ E DAS FILIAIS NO ESTADO DE SANTA CATA")
                            .endsWith(linhas[3]));
            // BANCO moves down by the second line.
            EXPECT_GT(c[4]->rect.top() - c[2]->rect.top(), c[2]->rect.top() - c[1]->rect.top());
        }
    }
}

// For a character printer the amounts take the line under the account's last:
// under its second when it wraps, right under it when it is cut.
TEST_F(ImpBalanceteTest, OnTheCharacterPrinterTheAmountsFollowTheAccountsLastLine)
{
    // Eight levels deep the account's column holds less than the name.
    dm->Database1.execute("update ACBC15PC set PCDESCRICAO = :d, PCNIVEL = '8' where PCCODIGO = 3",
                          {{"d", QString("CAIXA GERAL DA MATRIZ E DAS FILIAIS NO ESTADO DE SANTA CATA")}});
    gerar("Balancete", 1, 1);
    // Chooses the character printer's layout, where an account and its amounts no longer share a
    // line.
    o.impressoraTexto = true;
    for (bool quebrar : {true, false}) {
        SCOPED_TRACE(quebrar);
        o.ckQuebraDescCtaBalancete = quebrar;
        const Page p = imprimir().pages.at(0);
        const std::vector<const Item*> c = contas(p);
        ASSERT_EQ(c.size(), quebrar ? 5u : 4u) << p.textsOf("rlmeConta").join('|').toStdString();
        std::vector<const Item*> saldos;
        for (const Item& it : p.items)
            if (it.name == "rldbSldAtual")
                saldos.push_back(&it);
        // Amounts are one per account, wrapped or not, so index 2 is CAIXA's in both passes while
        // the account items shift.
        ASSERT_EQ(saldos.size(), 4u);
        // CAIXA's last printed line: index 3, the continuation, when it wraps, and index 2, its
        // single line, when it is cut.
        const Item* ultima = c[quebrar ? 3 : 2];
        EXPECT_NEAR(saldos[2]->rect.top(), ultima->rect.top() + LinhaTextoImpr, 0.01);
        // BANCO, the page's last account, starts one text line below CAIXA's amounts, so the two
        // do not overlap.
        EXPECT_NEAR(c.back()->rect.top(), saldos[2]->rect.top() + LinhaTextoImpr, 0.01);
    }
}

TEST_F(ImpBalanceteTest, RowFiltersByAccountTypeAndMovement)
{
    // 14 moves in January and ends where it began, at zero: it has movement.
    contaMovimentoAnulado();
    // Generated once with all the accounts; the filters below act when the form prints, over the
    // same rows.
    gerar("Balancete", 1, 1);
    const struct {
        const char* lancamentos;
        const char* tipo;
        QStringList codigos;
    } casos[] = {
        {"Todos Lançamentos", "Todas as Contas", {"1", "2", "3", "4", "14", "5", "6", "7", "8", "9", "10", "11"}},
        {"Sem Movimento", "Todas as Contas", {"4", "11"}},
        {"Com Movimento", "Todas as Contas", {"1", "2", "3", "14", "5", "6", "7", "8", "9", "10"}},
        {"Todos Lançamentos", "Contas Sintéticas", {"1", "2", "5", "6", "8", "9"}},
        {"Com Movimento", "Contas Analíticas", {"3", "14", "7", "10"}},
        {"Sem Movimento", "Contas Sintéticas", {}},
    };
    for (const auto& c : casos) {
        o.cbLancamentos = c.lancamentos;
        o.cbTipoConta = c.tipo;
        const Document d = imprimir();
        QStringList codigos;
        for (const QString& conta : todasContas(d))
            codigos << conta.section(" - ", 0, 0);
        EXPECT_EQ(codigos, c.codigos) << c.lancamentos << " / " << c.tipo;
        // Only the classes that print start pages.
        QSet<int> classes;
        // The expected pages come from the expected accounts: 4 and 11 lie in classes 1 and 3,
        // which makes two pages.
        for (const QString& codigo : c.codigos)
            classes << classe(codigo + " - ");
        // When the filters leave out all the rows one page is still printed, hence the minimum of
        // 1. A statement with no rows at all is another case and prints none.
        EXPECT_EQ(d.pageCount(), std::max<qsizetype>(1, classes.size())) << c.lancamentos << " / " << c.tipo;
    }
}

// Prints the same rows twice, before and after the entries change, to show the warning block both
// absent and present.
TEST_F(ImpBalanceteTest, DifferencesOfThePeriodsEntriesPrintOnlyWhenTheyDoNotBalance)
{
    gerar("Balancete", 3, 1);
    Document d = imprimir();
    EXPECT_FALSE(test::imprimiu(d, "bdSumario") && test::tudo(d).contains("Atenção")) << test::tudo(d).toStdString();
    for (const char* nome : {"rllbAtencao", "rllbVlrDebitos", "rllbDebitos"})
        EXPECT_EQ(d.pages.back().find(nome), nullptr) << nome;

    // March's entries replaced by a debit of 100,00 and a credit of 90,00;
    // another company's entry and one outside the month do not count.
    dm->Database1.execute("delete from ACBM19LC where LCDATALANCAMENTO between '2024-03-01' and '2024-03-31'");
    // Company, account, debit, credit and date. Only the first two rows belong to company 1 in
    // March.
    const char* lancamentos[][5] = {{"1", "3", "100", "0", "2024-03-10"},
                                    {"1", "10", "0", "90", "2024-03-31"},
                                    {"3", "3", "50", "0", "2024-03-10"},
                                    {"1", "3", "7", "0", "2024-04-01"}};
    // Numbering goes on from the highest sequence left in the table, so the new entries do not
    // collide with those of other months.
    int seq = int(scalar("select coalesce(max(LCSEQUENCIA), 0) from ACBM19LC").asInt());
    for (const auto& l : lancamentos)
        dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PACODIGO, PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, "
                              "LCDATALANCAMENTO) values (:s, :e, :c, :d, :k, :dt)",
                              {{"s", ++seq},
                               {"e", QString(l[0]).toInt()},
                               {"c", QString(l[1]).toInt()},
                               {"d", R(l[2])},
                               {"k", R(l[3])},
                               {"dt", QDate::fromString(l[4], Qt::ISODate)}});
    // No new gerar here: the differences are read from the entries at print time, not from the
    // generated rows.
    d = imprimir();
    // The block is looked for on the last page, after all the accounts.
    const Page& ultima = d.pages.back();
    const Item* atencao = ultima.find("rllbAtencao");
    ASSERT_NE(atencao, nullptr);
    EXPECT_EQ(atencao->text, AtencaoDiferencas);
    EXPECT_TRUE(atencao->font.bold);
    EXPECT_TRUE(atencao->font.underline);
    const struct {
        const char *titulo, *legenda, *valor, *texto;
    } valores[] = {{"rllbDebitos", "Débitos", "rllbVlrDebitos", "100,00"},
                   {"rllbCreditos", "Créditos", "rllbVlrCreditos", "90,00"},
                   {"rllbDiferencas", "Diferenças", "rllbVlrDiferencas", "10,00"}};
    // 100,00 less 90,00 gives 10,00. Had the other company's entry and April's been counted, the
    // debits would read 157,00.
    for (const auto& v : valores) {
        const Item* titulo = ultima.find(v.titulo);
        const Item* valor = ultima.find(v.valor);
        ASSERT_TRUE(titulo && valor) << v.titulo;
        EXPECT_EQ(titulo->text, QString::fromUtf8(v.legenda));
        EXPECT_EQ(valor->text, v.texto);
        // Each value under its own title.
        EXPECT_GT(valor->rect.top(), titulo->rect.top());
        EXPECT_NEAR(valor->rect.right(), titulo->rect.right(), 1e-6);
    }
}

TEST_F(ImpBalanceteTest, AMonthThatIsNoDateWarnsOnEachPageAndLeavesTheDifferencesOut)
{
    gerar("Balancete", 3, 1);
    // An unbalanced entry in March would show if the days could be formed.
    dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PACODIGO, PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, "
                          "LCDATALANCAMENTO) values (999, 1, 3, 100, 0, '2024-03-10')");
    ClientDataSet& b = dados.cdsBalancete;
    // Month 0 makes it impossible to form the first and last day, while the rest of the row, its
    // period text included, stays as generated.
    for (b.first(); !b.eof(); b.next()) {
        b.edit();
        b.fieldByName("MES").setAsInteger(0);
        b.post();
    }
    // Two warnings for each of the three pages, the first day's before the last day's, queued
    // ahead of the printing that raises them.
    for (int pagina = 0; pagina < 3; ++pagina)
        driver.expectWarning("Erro ao gerar data inicial para verificação de diferenças.")
            .expectWarning("Erro ao gerar data final para verificação de diferenças.");
    const Document d = imprimir();
    // The class breaks stay; the header keeps the row's own period text.
    ASSERT_EQ(d.pageCount(), 3);
    EXPECT_EQ(d.pages[2].textsOf(objimpr::Periodo), QStringList{"Período: 01/03/2024 Até 31/03/2024"});
    // The unbalanced entry above is in the table, yet no block prints, because without the two
    // dates there is no period to check.
    EXPECT_EQ(d.pages[2].find("rllbAtencao"), nullptr);
}

TEST_F(ImpBalanceteTest, ChartLayoutShowsItsTitleAndColumnsWithoutPeriodOrClassBreaks)
{
    GerarPlanoContas(dados, OpcoesListagens{}, 1, {}, OrdemPlanoOrdenacao);
    const Document d = imprimir(10);
    // The chart has accounts of three classes, but this layout runs on without starting a page for
    // each.
    ASSERT_EQ(d.pageCount(), 1) << test::tudo(d).toStdString();
    const Page& p = d.pages[0];
    EXPECT_EQ(p.textsOf(objimpr::Titulo), QStringList{"Plano de Contas Contábil"});
    EXPECT_TRUE(p.textsOf(objimpr::Periodo).isEmpty());
    EXPECT_TRUE(p.textsOf(objimpr::Emissao).isEmpty());
    EXPECT_EQ(p.textsOf(objimpr::NumLivro), QStringList{"000"});
    EXPECT_EQ(p.textsOf(objimpr::Folha), QStringList{"001"});
    for (const char* titulo : {"Código/Descrição da Conta", "Nível", "Tipo", "Ordenação", "Cod. C.Custo"})
        EXPECT_NE(p.findText(QString::fromUtf8(titulo)), nullptr) << titulo;
    // These titles belong to the trial balance and must not be left over on the same form's chart
    // layout.
    for (const char* titulo : {"Sld. Anterior", "Sld. Atual", "Mvto. Débito"})
        EXPECT_EQ(p.findText(QString::fromUtf8(titulo)), nullptr) << titulo;
    EXPECT_EQ(p.textsOf("rlmeConta").size(), 11);
    EXPECT_EQ(p.textsOf("rldbTipo").mid(0, 3), QStringList({"Sintético", "Sintético", "Analítico"}));
    EXPECT_EQ(p.find("rllbAtencao"), nullptr);
}

TEST_F(ImpBalanceteTest, AnEmptyStatementPrintsNoPage)
{
    gerar("Balancete", 1, 1);
    // Emptied after generating, so the form gets a dataset with its fields in place and no rows.
    LimparClientDataSet(dados.cdsBalancete);
    EXPECT_EQ(imprimir(0).pageCount(), 0);
    EXPECT_EQ(imprimir(10).pageCount(), 0);
}

TEST_F(ImpBalanceteTest, SavedAsPdfAndPicture)
{
    gerar("Balancete", 3, 1);
    const Document d = imprimir();
    QTemporaryDir dir;
    const QString pdf = dir.filePath("balancete.pdf");
    ASSERT_TRUE(savePdf(d, pdf));
    QProcess p;
    // Reads the PDF back with the external pdftotext program, which must be installed; if it
    // cannot start, waitForFinished returns false and the test stops here.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished());
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so the count is the number of pages, one for each
    // class of March.
    EXPECT_EQ(texto.count(u'\f'), 3);
    EXPECT_EQ(texto.count("Folha:"), 3);
    for (const char* t : {"BALANCETE DE VERIFICAÇÃO", "Período: 01/03/2024 Até 31/03/2024", "3 - CAIXA",
                          "1.590,00", "(Versão: 110713.11)"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    // The character printers' text keeps each account on a line of its own.
    const QStringList linhas = toText(d).split('\n');
    for (const char* conta : {"1 - ATIVO", "2 - CIRCULANTE", "3 - CAIXA", "4 - BANCO"})
        EXPECT_EQ(linhas.filter(conta).size(), 1) << conta;
    // The folder is made first because saving an image does not create it. Unlike the PDF, which
    // goes with the temporary folder, the picture stays for viewing.
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(renderPage(d.pages[0], 100).save(QString(CTB_SCREENSHOT_DIR) + "/balancete_page.png"));
}
