// The income-statement print form on the page model: the period of each page,
// the comparative's years and column order, the standard emission's stepped
// values, the vertical spacing with a row of look-ahead, the letter and ordering
// columns, the forecast layout and an empty statement.
#include "DREFixture.h"
#include "TestDirs.h"
#include "TextoRelatorio.h"
#include "uCTBRelatoriosNovosComparativos.h"
#include "uImpDRE.h"
#include "uImpDemonstrativos.h"
#include "uImprComum.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace ctb::report;

namespace {

// Each test first fills dados with gerar or comparativo and then calls imprimir, because the form
// lays out whatever rows and texts the last generation left there. The pages are examined as item
// lists with names, positions and texts, so no window is opened.
class ImpDRETest : public DREFixture {
protected:
    // Writes the type into the shared options, builds the form from dados and returns the laid-out
    // pages by value. The report object dies on return, so tests work on the Document alone. The
    // period argument matters to the accumulated statement, whose heading comes from the
    // generator.
    Document imprimir(int tipo, const QString& periodo = {})
    {
        o.tipoRelatorio = tipo;
        std::unique_ptr<Report> r = FormDRE(dados, o, periodo);
        // A fixed emission time keeps the page the same on every run.
        r->setPrintDateTime(QDateTime(QDate(2024, 4, 2), QTime(9, 15)));
        return r->prepare();
    }
    // Runs one of the two comparative generators and gives the form the same grid flag and year.
    // The two sides must agree, since the generator fills the rows while the options decide the
    // order of the year columns.
    void comparativo(bool itg)
    {
        OpcoesComparativos c;
        c.rxspExercicio = 2024;
        // Both generators have the same signature, so one function pointer can hold either. A call
        // through a pointer cannot use default arguments, which is why the call below spells out
        // its whole argument list.
        auto gerar = itg ? GerarDREComparativoITG1000 : GerarDREComparativo;
        gerar(dados, c, 1, 3, 1, {}, "2024", "DRE Comparativo", 0, 0, 0, {}, {}, "Reduzido", "Todos Lançamentos",
              "Todas as Contas", false);
        o.gradeITG1000 = itg;
        o.rxspExercicio = 2024;
    }
    // Items of one object on a page, top to bottom.
    static std::vector<const Item*> itens(const Page& p, const char* nome)
    {
        // The result points into p.items, so the page must outlive it. Callers keep the Page in a
        // local variable for that reason.
        std::vector<const Item*> out;
        for (const Item& it : p.items)
            if (it.name == nome)
                out.push_back(&it);
        return out;
    }
    // Settings stay in force between calls of imprimir within one test, and a loop changes just
    // the ones it is about. Another test starts with a new fixture and so with default options.
    OpcoesImpressao o;
};

}  // namespace

TEST_F(ImpDRETest, HeaderPeriodIsTheWholeYearForDecemberAndTheMonthOtherwise)
{
    // December 2023 gives 01/01 to 31/12, while March 2024 gives 01/03 to 31/03. The forecast is
    // printed with an empty period text and shows the bare label.
    const struct {
        int tipo;
        const char* relatorio;
        int mes;
        const char* exercicio;
        const char* periodo;  // empty: the generator's text
    } casos[] = {
        {7, "DRE Gerencial", 12, "2023", "Período: 01/01/2023 à 31/12/2023"},
        {7, "DRE Gerencial", 3, "2024", "Período: 01/03/2024 à 31/03/2024"},
        {5, "DRE Acumulativo", 1, "2024", nullptr},
        {11, "Previsão", 3, "2024", "Período:"},
    };
    for (const auto& c : casos) {
        gerar(c.relatorio, c.mes, c.tipo == 5 ? 3 : 1, c.exercicio);
        const QString esperado =
            c.periodo ? QString::fromUtf8(c.periodo) : dados.sPeriodoIMPRESSAO_DRE_ACUMULATIVO;
        // For the accumulated statement the expected text is taken from the generator itself, so
        // it has to hold something before the comparison can prove anything.
        ASSERT_FALSE(esperado.isEmpty());
        const Document d = imprimir(c.tipo, dados.sPeriodoIMPRESSAO_DRE_ACUMULATIVO);
        ASSERT_EQ(d.pageCount(), 1) << c.relatorio;
        // Comparing with a list of one element also requires that the period appears exactly once
        // on the page.
        EXPECT_EQ(d.pages[0].textsOf(objimpr::Periodo), QStringList{esperado}) << c.relatorio << " " << c.mes;
    }
    // The forecast case runs last, right after the accumulated one filled this text. Finding it
    // empty shows that the earlier period did not survive the next generation.
    EXPECT_EQ(dados.sPeriodoIMPRESSAO_DRE_ACUMULATIVO, "");
}

TEST_F(ImpDRETest, ComparativeTitlesEachYearAndPutsTheCurrentYearFirstWithITG1000)
{
    for (bool itg : {true, false}) {
        comparativo(itg);
        // The page is copied out of the temporary Document, which is gone after this statement. A
        // reference into it would dangle, and so would the item pointers taken below.
        const Page p = imprimir(6).pages.at(0);
        const Item* tituloAtual = p.find("rllbSldAcumulado");
        const Item* tituloAnterior = p.find("rllbSldAnterior");
        ASSERT_TRUE(tituloAtual && tituloAnterior) << itg;
        EXPECT_EQ(tituloAtual->text, "Saldo 2024");
        EXPECT_EQ(tituloAnterior->text, "Saldo 2023");
        EXPECT_EQ(tituloAtual->align, Align::Right);
        // 2023 was closed: 3101 shows its 500,00 under 2023; 2024's December holds
        // what its entries give, the sales of January to March, not closed.
        const std::vector<const Item*> atual = itens(p, "rldbSldAcumulado"), anterior = itens(p, "rldbSldAnterior");
        ASSERT_EQ(atual.size(), 6u);
        ASSERT_EQ(anterior.size(), 6u);
        // The row is found by its account text, and its index then serves for the other columns,
        // which print one item per row in the same order. The text is trimmed because the account
        // may be indented by level.
        int vendas = 0;
        while (vendas < 6 && p.textsOf("rlmeConta")[vendas].trimmed() != "10 - VENDAS DE MERCADORIAS")
            ++vendas;
        // Reaching 6 means that the account was not printed, and indexing the columns with it
        // would run past their end.
        ASSERT_LT(vendas, 6);
        EXPECT_EQ(anterior[vendas]->text, "500,00");
        EXPECT_EQ(p.textsOf("rldbIDSldAnterior")[vendas], "C");
        // March alone moves 190,00 on this account, as the management statement's test shows, so
        // 1.190,00 means that the other 1.000,00 comes from the months before it.
        EXPECT_EQ(atual[vendas]->text, "1.190,00");
        // Titles and amounts are aligned by their right edges, so these are compared instead of
        // the left ones. The tolerance absorbs floating-point rounding.
        EXPECT_NEAR(atual[0]->rect.right(), tituloAtual->rect.right(), 1e-6);
        EXPECT_NEAR(anterior[0]->rect.right(), tituloAnterior->rect.right(), 1e-6);
        // Comparing the order with the flag covers both layouts: the current year must stand on
        // the left with ITG 1000 and must not without it.
        EXPECT_EQ(atual[0]->rect.left() < anterior[0]->rect.left(), itg) << itg;
        // The standard emission: no level, ordering or account title.
        EXPECT_EQ(p.find("rldbNivel"), nullptr);
        EXPECT_EQ(p.find("rllbConta"), nullptr);
    }
}

TEST_F(ImpDRETest, VerticalSpacingLooksOneRowAheadAndBoldsSyntheticRows)
{
    // 3901 one level up, beside its parent: RESULTADO BRUTO goes up a level and
    // stays there.
    dm->Database1.execute("update ACBC15PC set PCNIVEL = '2' where PCCODIGO = 13");
    // The level change has to be in the table before this call, which builds the rows that both
    // passes of the loop print.
    gerar("DRE Gerencial", 3, 1);
    // espaco tells whether the step down to the next row is enlarged, so the value given for the
    // last row is not read.
    const struct {
        const char* conta;
        bool negrito, espaco;
    } esperado[] = {{"8 - RECEITAS", true, false},        {"9 - VENDAS", true, false},
                    {"10 - VENDAS DE MERCADORIAS", false, false}, {"11 - SERVIÇOS", false, true},
                    {"12 - RESULTADO BRUTO", true, true}, {"13 - RESULTADO LÍQUIDO", true, false}};
    // The same rows are printed twice. With the option off, neither bold type nor extra space may
    // remain.
    for (bool vertical : {true, false}) {
        o.ckIdentaVertDRE = vertical;
        const Page p = imprimir(7).pages.at(0);
        const std::vector<const Item*> c = itens(p, "rlmeConta");
        // The loop indexes esperado by the printed row, so the two sizes must match first.
        ASSERT_EQ(c.size(), std::size(esperado));
        const double linha = LinhaTextoImpr;
        for (std::size_t i = 0; i < c.size(); ++i) {
            EXPECT_EQ(c[i]->text.trimmed(), QString::fromUtf8(esperado[i].conta));
            EXPECT_EQ(c[i]->font.bold, vertical && esperado[i].negrito) << esperado[i].conta;
            if (i + 1 < c.size()) {
                // The step is measured from top to top. From 11 - SERVIÇOS to 12 - RESULTADO BRUTO
                // it is one line plus 20 points with the option on, and exactly one line with it
                // off.
                EXPECT_NEAR(c[i + 1]->rect.top() - c[i]->rect.top(),
                            linha + (vertical && esperado[i].espaco ? Pontos(20) : 0), 1e-6)
                    << esperado[i].conta << " " << vertical;
            }
        }
    }
}

TEST_F(ImpDRETest, AccumulatedStandardEmissionStepsTheValueColumnByLevel)
{
    gerar("DRE Acumulativo", 1, 3);
    for (bool identar : {true, false}) {
        o.ckIdentaCtaDRE = identar;
        const Page p = imprimir(5, dados.sPeriodoIMPRESSAO_DRE_ACUMULATIVO).pages.at(0);
        const std::vector<const Item*> valor = itens(p, "rldbSldAcumulado"), lado = itens(p, "rldbIDSldAcumulado");
        const QStringList contas = p.textsOf("rlmeConta");
        ASSERT_EQ(valor.size(), 6u);
        ASSERT_EQ(lado.size(), 6u);
        // RECEITAS level 1, VENDAS level 2, VENDAS DE MERCADORIAS level 3.
        EXPECT_EQ(contas[0], identar ? "   8 - RECEITAS" : "8 - RECEITAS");
        // The text is compared untrimmed because its leading spaces are the indentation: three at
        // level 1 and seven at level 3.
        EXPECT_EQ(contas[2], identar ? "       10 - VENDAS DE MERCADORIAS" : "10 - VENDAS DE MERCADORIAS");
        // At level 1 the side letter starts 80 points right of the amount, with or without
        // indentation.
        EXPECT_NEAR(lado[0]->rect.left() - valor[0]->rect.left(), Pontos(80), 1e-6);
        EXPECT_NEAR(valor[1]->rect.left() - valor[0]->rect.left(), identar ? Pontos(20) : 0, 1e-6);
        // The steps are uneven: 20 points at level 2, then only 8 more at level 3.
        EXPECT_NEAR(valor[2]->rect.left() - valor[0]->rect.left(), identar ? Pontos(28) : 0, 1e-6);
        // The side letter moves on its own scale. At level 3 it has gone 35 points against the
        // amount's 28, so the distance between them grows from 80 to 87 points.
        EXPECT_NEAR(lado[2]->rect.left() - lado[0]->rect.left(), identar ? Pontos(35) : 0, 1e-6);
        EXPECT_EQ(valor[2]->text, "1.190,00");
        EXPECT_EQ(lado[2]->text, "C");
    }
}

TEST_F(ImpDRETest, ManagementStatementColumnsFollowTheLetterAndOrderingBoxes)
{
    gerar("DRE Gerencial", 3, 1);
    // Leaving the standard emission brings in the titled layout with level, ordering and both
    // movements, which the checks below rely on.
    o.ckImpPadraoDRE = false;
    // Each case turns one box on and the other off. Without the standard ordering box, 3101 shows
    // its position in the statement, 02, under "Ordenação DRE"; with it, the account's own
    // ordering appears.
    const struct {
        bool letras, ordenacaoPadrao;
        const char* tituloOrdem;
        const char* ordem;  // 3101's
    } casos[] = {{true, false, "Ordenação DRE", "02"}, {false, true, "Ordenação", "3101"}};
    for (const auto& c : casos) {
        o.ckLetrasDRE = c.letras;
        o.ckDREOrdenacao = c.ordenacaoPadrao;
        const Page p = imprimir(7).pages.at(0);
        EXPECT_EQ(p.textsOf("rllbOrdenacao"), QStringList{QString::fromUtf8(c.tituloOrdem)});
        // Index 2 is the third row, 10 - VENDAS DE MERCADORIAS, here and in the amounts below.
        // Dots are removed so that the digits are compared without their grouping.
        EXPECT_EQ(QString(p.textsOf("rldbOrdenacao").at(2)).remove('.'), c.ordem);
        // 3101 is A, 3102 B and 39 the total X.
        EXPECT_EQ(p.textsOf("rldbLetraConta"), c.letras ? QStringList({"A", "B", "X"}) : QStringList());
        for (const char* t : {"Código/Descrição da Conta", "Nível", "Mov.Débito", "Mov.Crédito", "Diferença"})
            EXPECT_NE(p.findText(QString::fromUtf8(t)), nullptr) << t;
        EXPECT_EQ(p.textsOf("rldbMovCredito").at(2), "190,00");
        // The difference equals the credit movement of 190,00 and therefore stands on side C.
        EXPECT_EQ(p.textsOf("rldbSldAcumulado").at(2), "190,00");
        EXPECT_EQ(p.textsOf("rldbIDSldAcumulado").at(2), "C");
        // The debit column's side letter is hidden.
        EXPECT_EQ(p.find("rldbIDSldAtual"), nullptr);
    }
}

TEST_F(ImpDRETest, ForecastShowsTheForecastAndTheDebitMovement)
{
    // The forecast belongs to account 10 and to 01/2024, so it must be stored before January is
    // generated below.
    dm->Database1.execute(
        "insert into ACXC94XP (XPID, XCCODIGO, XPDOCUMENTO, XPVALOR) values ('C', '10', '01/2024', 1234.5)");
    gerar("Previsão", 1, 1);
    for (bool padrao : {true, false}) {
        o.ckImpPadraoDRE = padrao;
        const Page p = imprimir(11).pages.at(0);
        EXPECT_EQ(p.textsOf("rllbPrevisao"), QStringList{"Previsão"});
        // The first row has a debit of 1.000,00 and no forecast, the second a forecast of 1.234,50
        // and no debit. A missing amount prints as 0,00, which keeps both columns at two items.
        EXPECT_EQ(p.textsOf("rldbPrevisao"), QStringList({"0,00", "1.234,50"})) << padrao;
        EXPECT_EQ(p.textsOf("rldbSldAtual"), QStringList({"1.000,00", "0,00"})) << padrao;
        // The debit amounts print in both layouts, but their title and the balance column belong
        // to the non-standard one.
        EXPECT_EQ(p.findText("Mov.Débito") != nullptr, !padrao);
        EXPECT_EQ(p.find("rldbSldAcumulado") != nullptr, !padrao);
    }
}

TEST_F(ImpDRETest, TheColumnTitlesBandPrintsBetweenItsRulesInEveryLayout)
{
    // An empty list means that the band prints its two rules with no title between them. The
    // management statement appears twice to show that the standard emission is what removes its
    // titles.
    const struct {
        int tipo;
        const char* relatorio;
        bool padrao;
        QStringList titulos;  // what the layout leaves
    } casos[] = {
        {5, "DRE Acumulativo", true, {}},
        {7, "DRE Gerencial", true, {}},
        {7, "DRE Gerencial", false,
         {"Código/Descrição da Conta", "Nível", "Ordenação", "Mov.Débito", "Mov.Crédito", "Diferença"}},
        {11, "Previsão", true, {"Previsão"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.tipo) + (c.padrao ? " padrão" : ""));
        gerar(c.relatorio, 3, c.tipo == 5 ? 3 : 1);
        o.ckImpPadraoDRE = c.padrao;
        const Page p = imprimir(c.tipo, dados.sPeriodoIMPRESSAO_DRE_ACUMULATIVO).pages.at(0);
        const Item* acima = p.find(objimpr::RegraAcima);
        const Item* abaixo = p.find(objimpr::RegraAbaixo);
        ASSERT_TRUE(acima && abaixo);
        EXPECT_GT(abaixo->rect.top(), acima->rect.top());
        // The rules stand between the header and the first row.
        EXPECT_LT(abaixo->rect.top(), p.find("rlmeConta")->rect.top());
        // Titles are gathered by band and not by object name, so an unexpected one fails the test
        // too. The kind filter leaves the rules out, and the list comparison also fixes the order
        // of the titles.
        QStringList titulos;
        for (const Item& it : p.items)
            if (it.bandType == BandType::ColumnHeader && it.kind == Item::Kind::Text)
                titulos << it.text;
        EXPECT_EQ(titulos, c.titulos);
    }
}

TEST_F(ImpDRETest, ForecastColumnStandsRightOfTheAccountBeforeLetterLevelAndOrdering)
{
    gerar("Previsão", 1, 1);
    o.ckLetrasDRE = true;
    for (bool padrao : {true, false}) {
        o.ckImpPadraoDRE = padrao;
        const Page p = imprimir(11).pages.at(0);
        // The names are listed from left to right. The standard layout has four columns; the other
        // adds level and ordering before the debit and the balance after it, which makes seven.
        QStringList colunas = {"rlmeConta", "rldbPrevisao", "rldbLetraConta"};
        if (!padrao)
            colunas << "rldbNivel" << "rldbOrdenacao";
        colunas << "rldbSldAtual";
        if (!padrao)
            colunas << "rldbSldAcumulado";
        // Each column is compared with its left neighbour, hence the start at 1. Edges may touch
        // but not overlap.
        for (qsizetype i = 1; i < colunas.size(); ++i) {
            const Item* antes = p.find(colunas[i - 1]);
            const Item* depois = p.find(colunas[i]);
            ASSERT_TRUE(antes && depois) << colunas[i].toStdString() << " " << padrao;
            EXPECT_LE(antes->rect.right(), depois->rect.left())
                << colunas[i - 1].toStdString() << " / " << colunas[i].toStdString() << " " << padrao;
        }
        // "Previsão" over its column.
        EXPECT_NEAR(p.find("rllbPrevisao")->rect.right(), p.find("rldbPrevisao")->rect.right(), 1e-6);
    }
}

TEST_F(ImpDRETest, OnlyTheAccountLevelLetterAndDebitColumnsFollowTheWindowsFontSize)
{
    // The debit's side letter is listed for the forecast alone, since the management statement
    // hides it and a search would find nothing.
    const struct {
        int tipo;
        const char* relatorio;
        bool padrao;
        QStringList janela, desenho;  // objects at the window's size, at the design size
    } casos[] = {
        {7, "DRE Gerencial", false, {"rlmeConta", "rldbLetraConta", "rldbNivel", "rldbSldAtual"},
         {"rldbOrdenacao", "rldbMovCredito", "rldbSldAcumulado", "rldbIDSldAcumulado"}},
        {11, "Previsão", false, {"rlmeConta", "rldbLetraConta", "rldbNivel", "rldbSldAtual", "rldbIDSldAtual"},
         {"rldbPrevisao", "rldbOrdenacao", "rldbSldAcumulado", "rldbIDSldAcumulado"}},
        {5, "DRE Acumulativo", true, {"rlmeConta", "rldbLetraConta"}, {"rldbSldAcumulado", "rldbIDSldAcumulado"}},
    };
    // "Grande" gives 9 points against the design's 8, so the two groups can be told apart.
    // "Normal" is also 8 and would let a wrong column pass.
    o.cbTamFonte = "Grande";
    o.ckLetrasDRE = true;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        gerar(c.relatorio, 3, c.tipo == 5 ? 3 : 1);
        o.ckImpPadraoDRE = c.padrao;
        const Page p = imprimir(c.tipo, dados.sPeriodoIMPRESSAO_DRE_ACUMULATIVO).pages.at(0);
        for (const QString& nome : c.janela) {
            ASSERT_NE(p.find(nome), nullptr) << nome.toStdString();
            EXPECT_EQ(p.find(nome)->font.size, 9) << nome.toStdString();
        }
        for (const QString& nome : c.desenho) {
            ASSERT_NE(p.find(nome), nullptr) << nome.toStdString();
            EXPECT_EQ(p.find(nome)->font.size, 8) << nome.toStdString();
        }
    }
    // The comparative's two years keep the design size, unsigned.
    comparativo(false);
    // The large font is still selected here, so finding 8 points below shows that these columns
    // ignore the choice.
    const Page p = imprimir(6).pages.at(0);
    for (const char* nome : {"rldbSldAnterior", "rldbIDSldAnterior", "rldbSldAcumulado", "rldbIDSldAcumulado"}) {
        ASSERT_NE(p.find(nome), nullptr) << nome;
        EXPECT_EQ(p.find(nome)->font.size, 8) << nome;
    }
    for (const QString& valor : p.textsOf("rldbSldAnterior") + p.textsOf("rldbSldAcumulado"))
        EXPECT_FALSE(valor.contains('-')) << valor.toStdString();
}

TEST_F(ImpDRETest, AnEmptyStatementPrintsNoPage)
{
    gerar("DRE Gerencial", 3, 1);
    // The rows are removed after a normal generation, so the lack of rows is the one thing that
    // differs from a printable statement.
    LimparClientDataSet(dados.cdsDRE);
    EXPECT_EQ(imprimir(7).pageCount(), 0);
}

TEST_F(ImpDRETest, SavedAsPdfAndPicture)
{
    // December 2023 is chosen because its heading covers the whole year, the period text searched
    // for in the PDF below.
    gerar("DRE Gerencial", 12, 1, "2023");
    const Document d = imprimir(7);
    // The directory is deleted with this object, so it must stay in scope until pdftotext has read
    // the file.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("dre.pdf");
    ASSERT_TRUE(savePdf(d, pdf));
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    // This fails when the tool cannot be started or does not finish in time, so the test needs
    // pdftotext on the machine. The output is read only after the process has ended and is
    // complete.
    ASSERT_TRUE(p.waitForFinished());
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends each page with a form feed, so one of them means one page.
    EXPECT_EQ(texto.count(u'\f'), 1);
    for (const char* t : {"DEMONSTRAÇÃO DO RESULTADO DO EXERCÍCIO", "Período: 01/01/2023 à 31/12/2023",
                          "10 - VENDAS DE MERCADORIAS", "(Versão: 110713.11)"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    // Saving does not create folders, so the path is made first; mkpath also succeeds when it
    // already exists.
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(renderPage(d.pages[0], 100).save(QString(CTB_SCREENSHOT_DIR) + "/dre_page.png"));
}
