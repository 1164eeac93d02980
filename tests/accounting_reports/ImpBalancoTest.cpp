// The balance-sheet print form on the page model: page breaks and each page's
// month over "Intervalo de Meses", the row filters on the two balances, bold
// synthetic rows, the comparative's years in either order and an empty statement.
#include "BalanceteFixture.h"
#include "TextoRelatorio.h"
#include "uCTBRelatoriosNovosComparativos.h"
#include "uImpBalanco.h"
#include "uImpDemonstrativos.h"
#include "uImprComum.h"

using namespace ctb::report;

namespace {

// Covers two layouts that print from different rows: type 2, the balance sheet filled by gerar,
// and type 3, the comparative of two years filled by comparativo. A test has to call the one that
// matches the type it passes to imprimir.
class ImpBalancoTest : public BalanceteFixture {
protected:
    // Sets the type, builds a new form over the current rows and options, and fixes the print time
    // so that the pages do not depend on the clock.
    Document imprimir(int tipo = 2)
    {
        o.tipoRelatorio = tipo;
        std::unique_ptr<Report> r = FormBalanco(dados, o);
        r->setPrintDateTime(QDateTime(QDate(2024, 4, 2), QTime(9, 15)));
        return r->prepare();
    }
    void comparativo(bool itg)
    {
        OpcoesComparativos c;
        c.rxspExercicio = 2024;
        // Both generators share one signature, so a function pointer can choose between them. A
        // call through it cannot use default arguments, which is why all are written out. The
        // local name hides the fixture's gerar inside this method.
        auto gerar = itg ? GerarBalancoComparativoITG1000 : GerarBalancoComparativo;
        gerar(dados, c, 1, 1, 1, {}, "2024", "Balanço Comparativo", 0, 0, 0, {}, {}, "Reduzido", "Todos Lançamentos",
              "Todas as Contas");
        // The form is told which grid to use, and this must agree with the generator that filled
        // the rows. The year is also given twice, to the generator and to the form.
        o.gradeITG1000 = itg;
        o.rxspExercicio = 2024;
    }
    static QStringList codigos(const Document& d)
    {
        // Account texts start with blanks when indented, so they are trimmed before the code is
        // cut off: "     2 - CIRCULANTE" gives "2".
        QStringList out;
        for (const Page& p : d.pages)
            for (const QString& conta : p.textsOf("rlmeConta"))
                out << conta.trimmed().section(" - ", 0, 0);
        return out;
    }
    OpcoesImpressao o;
};

}  // namespace

TEST_F(ImpBalancoTest, MonthIntervalTitlesEachPageWithTheMonthOfItsRows)
{
    gerar("Balanço", 1, 3);
    const QStringList meses = {"Janeiro", "Fevereiro", "Março"};
    // The same rows are printed both ways, with the months set in both passes, so cbPeriodo alone
    // makes the difference. With the interval the month goes to the title and the period names the
    // whole range; without it the title is plain and the period follows the page's month.
    for (bool intervalo : {true, false}) {
        o.cbPeriodo = intervalo ? "Intervalo de Meses" : "Mensal";
        o.cbMes = "Janeiro";
        o.cbMesFinal = "Março";
        const Document d = imprimir();
        // Classes 1 and 2 of each month, each from a new page.
        ASSERT_EQ(d.pageCount(), 6) << test::tudo(d).toStdString();
        const QStringList periodos = {"Período: 01/01/2024 à 31/01/2024", "Período: 01/02/2024 à 29/02/2024",
                                      "Período: 01/03/2024 à 31/03/2024"};
        // Two pages a month: i / 2 is the month and i % 2 the class. Page 3 is February's
        // liabilities, starting at "5 - PASSIVO".
        for (int i = 0; i < 6; ++i) {
            const Page& p = d.pages[i];
            EXPECT_EQ(p.textsOf(objimpr::Titulo),
                      QStringList{intervalo ? "BALANÇO PATRIMONIAL (" + meses[i / 2] + "/2024)" : "BALANÇO PATRIMONIAL"})
                << i;
            EXPECT_EQ(p.textsOf(objimpr::Periodo),
                      QStringList{intervalo ? "Período: Janeiro a Março de 2024" : periodos[i / 2]})
                << i;
            EXPECT_EQ(p.textsOf("rlmeConta").first().trimmed(), i % 2 ? "5 - PASSIVO" : "1 - ATIVO") << i;
        }
    }
}

TEST_F(ImpBalancoTest, RowFiltersLookAtTheTwoBalances)
{
    // 14 moves in January but both its balances are zero: no movement here.
    contaMovimentoAnulado();
    // Generated once; each case below filters the same rows as they print.
    gerar("Balanço", 1, 1);
    const struct {
        const char* lancamentos;
        const char* tipo;
        QStringList codigos;
    } casos[] = {
        {"Todos Lançamentos", "Todas as Contas", {"1", "2", "3", "4", "14", "5", "6", "7"}},
        {"Sem Movimento", "Todas as Contas", {"4", "14"}},
        {"Com Movimento", "Todas as Contas", {"1", "2", "3", "5", "6", "7"}},
        {"Todos Lançamentos", "Contas Sintéticas", {"1", "2", "5", "6"}},
        {"Com Movimento", "Contas Analíticas", {"3", "7"}},
    };
    for (const auto& c : casos) {
        o.cbLancamentos = c.lancamentos;
        o.cbTipoConta = c.tipo;
        EXPECT_EQ(codigos(imprimir()), c.codigos) << c.lancamentos << " / " << c.tipo;
    }
}

TEST_F(ImpBalancoTest, SyntheticRowsBoldIndentedTextAndColumnsByTheBoxes)
{
    gerar("Balanço", 1, 1);
    // Switches off one movement column, so that the debit's title and values can be checked as
    // present and the credit's as absent.
    o.ckImpMvtoCreBalanco = false;
    Document d = imprimir();
    const Page& p = d.pages.at(0);
    const QStringList contas = p.textsOf("rlmeConta");
    // Indentation here is blanks in the text itself, three, five and seven for levels 1 to 3,
    // where the trial balance moves the item instead.
    EXPECT_EQ(contas.mid(0, 3), QStringList({"   1 - ATIVO", "     2 - CIRCULANTE", "       3 - CAIXA"}));
    for (const Item& it : p.items) {
        if (it.name == "rlmeConta") {
            // CAIXA and BANCO are the analytic accounts on this page; the others are synthetic and
            // must be bold.
            EXPECT_EQ(it.font.bold, !it.text.contains("CAIXA") && !it.text.contains("BANCO")) << it.text.toStdString();
        }
    }
    // The movement titles print with their values.
    EXPECT_EQ(p.textsOf("rllbMvtoDebito"), QStringList{"Mvto. Débito"});
    EXPECT_EQ(p.textsOf("rldbMvtoDebito").at(2), "1.000,00");
    EXPECT_TRUE(p.textsOf("rllbMvtoCredito").isEmpty());
    EXPECT_TRUE(p.textsOf("rldbMvtoCredito").isEmpty());
    EXPECT_EQ(p.textsOf("rldbSldAtual").at(2), "1.800,00");

    o.ckIdentaCtaBalanco = false;
    // Replaces the document that p refers to, so p must not be used from here on.
    d = imprimir();
    EXPECT_EQ(d.pages.at(0).textsOf("rlmeConta").at(0), "1 - ATIVO");
}

TEST_F(ImpBalancoTest, ComparativeTitlesEachYearWithTheCurrentYearFirstForITG1000)
{
    for (bool itg : {false, true}) {
        comparativo(itg);
        // Asks for the debit movement on purpose, to show below that the comparative leaves it out
        // even then.
        o.ckImpMvtoDebBalanco = true;
        const Document d = imprimir(3);
        ASSERT_EQ(d.pageCount(), 1) << itg;
        const Page& p = d.pages[0];
        EXPECT_EQ(p.textsOf(objimpr::Periodo), QStringList{"Período: 01/01/2024 à 31/12/2024"});
        const Item* anterior = p.find("rllbSldAnterior");
        const Item* atual = p.find("rllbSldAtual");
        ASSERT_TRUE(anterior && atual);
        EXPECT_EQ(anterior->text, "Saldo 2023");
        EXPECT_EQ(atual->text, "Saldo 2024");
        // The ITG 1000 grid puts 2024 to the left of 2023 and the plain one the other way round.
        // The item names stay with their year, so the checks below hold for both.
        EXPECT_EQ(atual->rect.left() < anterior->rect.left(), itg) << itg;
        // No movement columns; the side letter 5 points after its value.
        EXPECT_EQ(p.find("rldbMvtoDebito"), nullptr);
        const Item* valor = p.find("rldbSldAnterior");
        const Item* lado = p.find("rldbIDSldAnterior");
        ASSERT_TRUE(valor && lado);
        EXPECT_NEAR(lado->rect.left() - valor->rect.right(), Pontos(5), 1e-6);
        EXPECT_NEAR(valor->rect.right(), anterior->rect.right(), 1e-6);
        // Classes 1 and 2 on one page, December 2023's balances on the left or right.
        EXPECT_EQ(codigos(d), QStringList({"1", "2", "3", "4", "5", "6", "7"}));
        EXPECT_EQ(p.textsOf("rldbSldAnterior").at(2), "800,00") << itg;
        EXPECT_EQ(p.textsOf("rldbIDSldAnterior").at(2), "D");
    }
}

TEST_F(ImpBalancoTest, ThePreviousBalancesSideAlwaysPrintsTheCurrentOnesWithItsBalance)
{
    const struct {
        int tipo;
        bool itg;
    } formas[] = {{2, false}, {3, false}, {3, true}};
    for (const auto& forma : formas) {
        // The rows are generated once for each layout; the inner loops change print options and
        // nothing else.
        if (forma.tipo == 2)
            gerar("Balanço", 1, 1);
        else
            comparativo(forma.itg);
        for (bool anterior : {true, false}) {
            for (bool atual : {true, false}) {
                SCOPED_TRACE(std::to_string(forma.tipo) + (forma.itg ? " ITG" : "") + (anterior ? " anterior" : "") +
                             (atual ? " atual" : ""));
                // Both boxes are set in each pass, so nothing carries over from the combination
                // before.
                o.ckImpSldAnteriorBalanco = anterior;
                o.ckImpSldAtualBalanco = atual;
                const Page p = imprimir(forma.tipo).pages.at(0);
                const qsizetype linhas = p.textsOf("rlmeConta").size();
                ASSERT_GT(linhas, 0);
                EXPECT_EQ(p.textsOf("rllbSldAnterior").size(), anterior ? 1 : 0);
                EXPECT_EQ(p.textsOf("rldbSldAnterior").size(), anterior ? linhas : 0);
                // Expected on all rows even when the previous balance is switched off; the current
                // balance's letter, below, goes with its value.
                EXPECT_EQ(p.textsOf("rldbIDSldAnterior").size(), linhas);
                EXPECT_EQ(p.textsOf("rldbSldAtual").size(), atual ? linhas : 0);
                EXPECT_EQ(p.textsOf("rldbIDSldAtual").size(), atual ? linhas : 0);
            }
        }
    }
}

TEST_F(ImpBalancoTest, AnEmptyStatementPrintsNoPage)
{
    gerar("Balanço", 1, 1);
    // Each layout is checked against its own dataset: type 2 after cdsBalancete is emptied, type 3
    // after cdsBalanco is.
    LimparClientDataSet(dados.cdsBalancete);
    EXPECT_EQ(imprimir(2).pageCount(), 0);
    LimparClientDataSet(dados.cdsBalanco);
    EXPECT_EQ(imprimir(3).pageCount(), 0);
}
