// Previewing and printing the statements as the report window does: each type's
// form and dataset, the dataset's controls off meanwhile and back on at its first
// row, the group gaps marked first for the trial balance, and an empty statement
// that shows and prints nothing.
#include "DREFixture.h"
#include "Controls.h"
#include "Preview.h"
#include "Report.h"
#include "uCTBRelatoriosNovosComparativos.h"
#include "uCTBRelatoriosNovosListagens.h"
#include "uImpBalancete.h"
#include "uImpBalanco.h"
#include "uImpDRE.h"
#include "uImpDemonstrativos.h"
#include "uImprComum.h"
#include "uImprRelatorio.h"

using namespace ctb::report;

namespace {

// Adds only the print options. The tests generate a statement into dados, set the type here and
// then either call VisualizarRelatorio or build the form directly.
class ImprDemonstrativosTest : public DREFixture {
protected:
    OpcoesImpressao impressao;
};

}  // namespace

TEST_F(ImprDemonstrativosTest, ThePreviewShowsEachStatementTypesFormOnItsDataset)
{
    OpcoesComparativos comparativos;
    comparativos.rxspExercicio = 2024;
    // Each case pairs a generator with the dataset its form runs over. The pairing is not obvious
    // from the title: the forecast carries the income statement's title but prints the rows of
    // cdsBalancete.
    const struct {
        int tipo;
        std::function<void()> gerar;
        ClientDataSet* conjunto;
        QString titulo;
        QString conta;  // the first account printed
    } casos[] = {
        {0, [&] { gerar("Balancete", 3, 1); }, &dados.cdsBalancete, TituloBalancete, "1 - ATIVO"},
        {2, [&] { gerar("Balanço", 3, 1); }, &dados.cdsBalancete, TituloBalanco, "1 - ATIVO"},
        {3,
         [&] {
             GerarBalancoComparativo(dados, comparativos, 1, 1, 1, {}, "2024", "Balanço Comparativo", 0, 0, 0, {}, {},
                                     "Reduzido", "Todos Lançamentos", "Todas as Contas");
         },
         &dados.cdsBalanco, TituloBalanco, "1 - ATIVO"},
        {7, [&] { gerar("DRE Gerencial", 3, 1); }, &dados.cdsDRE, TituloDRE, "8 - RECEITAS"},
        {11, [&] { gerar("Previsão", 3, 1); }, &dados.cdsBalancete, TituloDRE, "3 - CAIXA"},
        {10, [&] { GerarPlanoContas(dados, OpcoesListagens{}, 1, {}, OrdemPlanoOrdenacao); }, &dados.cdsPlanoCtas,
         TituloPlanoContas, "1 - ATIVO"},
    };
    // The comparative case uses the generator without ITG 1000, so the grid flag must say the
    // same.
    impressao.gradeITG1000 = false;
    // The flag is set on account 3, the first one the forecast case expects, before any statement
    // is generated.
    dm->Database1.execute("update ACBC15PC set PCDISPONIVELDFC = 'S' where PCCODIGO = 3");
    for (const auto& c : casos) {
        c.gerar();
        impressao.tipoRelatorio = c.tipo;
        // Starting from the last row makes a return to the first one visible afterwards.
        c.conjunto->last();
        bool mostrou = false;
        // The handler is registered before the preview opens and runs while it is showing, which
        // is the only time the disabled controls can be observed.
        driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& f) {
            // A cast to a reference throws if the window is of another class, so the test cannot
            // go on with the wrong form.
            auto& w = dynamic_cast<PreviewWindow&>(f);
            mostrou = true;
            const Page& p = w.document().pages.at(0);
            EXPECT_EQ(p.textsOf(objimpr::Titulo), QStringList{c.titulo}) << c.tipo;
            // value(0) yields an empty text when no account was printed, so the comparison fails
            // without reading past the list.
            EXPECT_EQ(p.textsOf("rlmeConta").value(0).trimmed(), c.conta) << c.tipo;
            EXPECT_TRUE(c.conjunto->controlsDisabled()) << c.tipo;
        });
        VisualizarRelatorio(dados, impressao, QString(), dados.sPeriodoIMPRESSAO_DRE_ACUMULATIVO);
        // Without this flag, a preview that never opened would leave the checks inside the handler
        // unrun and unnoticed.
        EXPECT_TRUE(mostrou) << c.tipo;
        EXPECT_FALSE(c.conjunto->controlsDisabled()) << c.tipo;
        // The trial balance, balance sheet and chart go back to their first row.
        EXPECT_EQ(c.conjunto->recNo() == 1, c.tipo != 7 && c.tipo != 11) << c.tipo;
    }
}

TEST_F(ImprDemonstrativosTest, EveryLayoutKeepsItsObjectsWithinThePrintableWidth)
{
    OpcoesComparativos comparativos;
    comparativos.rxspExercicio = 2024;
    using Form = std::function<std::unique_ptr<Report>()>;
    // These lambdas hold references, so they read the options and the period text as they are when
    // the form is built, not as they were when the table was made.
    const auto balancete = [&] { return FormBalancete(dados, impressao); };
    const auto balanco = [&] { return FormBalanco(dados, impressao); };
    const auto dre = [&] { return FormDRE(dados, impressao, dados.sPeriodoIMPRESSAO_DRE_ACUMULATIVO); };
    const struct {
        int tipo;
        bool padrao, itg;
        std::function<void()> gerar;
        Form form;
    } casos[] = {
        {0, true, false, [&] { gerar("Balancete", 3, 1); }, balancete},
        {10, true, false, [&] { GerarPlanoContas(dados, OpcoesListagens{}, 1, {}, OrdemPlanoOrdenacao); }, balancete},
        {2, true, false, [&] { gerar("Balanço", 3, 1); }, balanco},
        {3, true, false,
         [&] {
             GerarBalancoComparativo(dados, comparativos, 1, 1, 1, {}, "2024", "Balanço Comparativo", 0, 0, 0, {}, {},
                                     "Reduzido", "Todos Lançamentos", "Todas as Contas");
         },
         balanco},
        {3, true, true,
         [&] {
             GerarBalancoComparativoITG1000(dados, comparativos, 1, 1, 1, {}, "2024", "Balanço Comparativo", 0, 0, 0,
                                            {}, {}, "Reduzido", "Todos Lançamentos", "Todas as Contas");
         },
         balanco},
        {5, true, false, [&] { gerar("DRE Acumulativo", 1, 3); }, dre},
        {6, true, false,
         [&] {
             GerarDREComparativo(dados, comparativos, 1, 3, 1, {}, "2024", "DRE Comparativo", 0, 0, 0, {}, {},
                                 "Reduzido", "Todos Lançamentos", "Todas as Contas", false);
         },
         dre},
        {6, true, true,
         [&] {
             GerarDREComparativoITG1000(dados, comparativos, 1, 3, 1, {}, "2024", "DRE Comparativo", 0, 0, 0, {}, {},
                                        "Reduzido", "Todos Lançamentos", "Todas as Contas", false);
         },
         dre},
        {7, true, false, [&] { gerar("DRE Gerencial", 3, 1); }, dre},
        {7, false, false, [&] { gerar("DRE Gerencial", 3, 1); }, dre},
        {11, true, false, [&] { gerar("Previsão", 3, 1); }, dre},
        {11, false, false, [&] { gerar("Previsão", 3, 1); }, dre},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.tipo) + (c.padrao ? " padrão" : "") + (c.itg ? " ITG" : ""));
        c.gerar();
        // Fresh options keep one case's settings from reaching the next. Assigning to the same
        // object matters, because the form lambdas refer to it.
        impressao = OpcoesImpressao{};
        impressao.tipoRelatorio = c.tipo;
        impressao.ckImpPadraoDRE = c.padrao;
        impressao.gradeITG1000 = c.itg;
        impressao.rxspExercicio = 2024;
        // The letter column is switched on so that the income statement layouts are measured with
        // it in place.
        impressao.ckLetrasDRE = true;
        const Document d = c.form()->prepare();
        // A document without pages would pass the loops below with nothing measured.
        ASSERT_GT(d.pageCount(), 0);
        // The limit is the page width less the right margin: on a 210 mm page with a 5 mm margin,
        // objects may reach 205 mm.
        const double direita = d.setup.pageWidth() - d.setup.rightMm;
        for (const Page& p : d.pages)
            for (const Item& it : p.items)
                EXPECT_LE(it.rect.right(), direita + 1e-6) << it.name.toStdString() << " " << it.text.toStdString();
    }
}

TEST_F(ImprDemonstrativosTest, TheTrialBalanceMarksItsGroupGapsBeforePrinting)
{
    gerar("Balancete", 3, 1);
    ClientDataSet& b = dados.cdsBalancete;
    ASSERT_TRUE(b.locate("PCCODIGO", {4}));
    // The mark is still null after generation, which shows that printing sets it and not the
    // generator.
    EXPECT_TRUE(b.fieldByName("SALTO").isNull());
    impressao.tipoRelatorio = 0;
    // The empty handler only accepts the window, since the marks are read from the dataset
    // afterwards.
    driver.expectForm("fmVisualizadorRelatorio", [](ui::Form&) {});
    // Showing the trial balance moves the dataset's cursor, so the account has to be located again
    // before its mark is read.
    VisualizarRelatorio(dados, impressao, QString(), QString());
    // BANCO, the last analytic row before PASSIVO.
    ASSERT_TRUE(b.locate("PCCODIGO", {4}));
    EXPECT_EQ(b.fieldByName("SALTO").asString(), "S");
}

TEST_F(ImprDemonstrativosTest, AnEmptyStatementShowsAndPrintsNothing)
{
    gerar("DRE Gerencial", 3, 1);
    LimparClientDataSet(dados.cdsDRE);
    impressao.tipoRelatorio = 7;
    // The driver fails on any window or dialog.
    for (const char* modo : {"", "Normal", "Rápida"})
        VisualizarRelatorio(dados, impressao, QString::fromUtf8(modo), QString());
    // Leaving early because there are no rows must not keep the controls switched off.
    EXPECT_FALSE(dados.cdsDRE.controlsDisabled());
}

TEST_F(ImprDemonstrativosTest, ALevelClassOrYearThatIsNoNumberCountsAsZero)
{
    ClientDataSet& d = dados.cdsBalancete;
    // No statement is generated in this test, so the dataset may still be closed, and a row can
    // only be added to an open one.
    if (!d.isActive())
        d.open();
    // The class is the first digit of the ordering, so 2101 gives 2. One bad character spoils the
    // whole number: 20x4 gives 0 and not 20, and x1 gives 0 although a digit follows.
    const struct {
        const char *nivel, *ordenacao, *ano;
        int esperadoNivel, esperadaClasse, esperadoAno;
    } casos[] = {
        {"3", "2101", "2024", 3, 2, 2024},
        {"2", "1", "2023", 2, 1, 2023},
        {"x", "x1", "20x4", 0, 0, 0},
        {"", "", "", 0, 0, 0},
    };
    for (const auto& c : casos) {
        // The three functions read the current row, so a new one is enough and need not be posted.
        d.append();
        d.fieldByName("PCNIVEL").setAsString(c.nivel);
        d.fieldByName("PCORDENACAO").setAsString(c.ordenacao);
        d.fieldByName("ANO").setAsString(c.ano);
        EXPECT_EQ(NivelConta(d), c.esperadoNivel) << c.nivel;
        EXPECT_EQ(ClasseConta(d), c.esperadaClasse) << c.ordenacao;
        EXPECT_EQ(AnoLinha(d), c.esperadoAno) << c.ano;
        // Cancelling drops the unposted row, so each case starts from the same dataset.
        d.cancel();
    }
}
