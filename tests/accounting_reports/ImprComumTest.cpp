// The page layout every accounting print form shares: the window's settings
// (font size, page indicator, paper, book and first sheet), the page header,
// the column titles between rules, the footer's version label and unsigned amounts.
#include "FrameFixture.h"
#include "TextoRelatorio.h"
#include "uImprComum.h"

using namespace ctb;
using namespace ctb::report;
using namespace ctb::reports;

namespace {

// The small form built here has the parts that the print forms share, so a test varies only the
// options or the design and looks at the resulting page. Sections, titles and footer must all be
// added before pronto hands over the report.
class ImprComumTest : public FrameTest {
protected:
    // A one-page form: the shared header, column titles, one detail line printed
    // once, and the page footer.
    Document imprimir(const OpcoesImpressao& opcoes, const DesenhoForm& desenho = Desenho())
    {
        FormImpressao f(desenho, opcoes);
        Section& s = f.relatorio().addSection(QStringLiteral("rlbDetalhe"), nullptr, 5);
        // The left edge and width of each title repeat those of its field below, 0 and 40, then
        // 150 and 30. The amount's title is right-aligned like the amount.
        f.titulosColunas(f.relatorio().columnHeader(7), 0,
                         {{"rllbDescricao", "Descrição", 0, 40}, {"rllbValor", "Vlr. Débito", 150, 30, true}});
        // Only this field goes through fonteDetalhe, which is what makes it follow the chosen font
        // size.
        f.fonteDetalhe(s.detail().text(QStringLiteral("rldbDescricao"), {0, 0, 40, 4}, QStringLiteral("LINHA")));
        // The amount is negative on purpose: -1234.56 must print as 1.234,56 once ImprimirSemSinal
        // has been applied.
        s.detail()
            .expression(QStringLiteral("rldbValor"), {150, 0, 30, 4},
                        [](Context&) { return db::Value(*Currency::parse("-1234.56")); }, FormatoValorImpr)
            .right();
        // The object is looked up by name, so the field has to exist already.
        ImprimirSemSinal(*s.detail().object(QStringLiteral("rldbValor")));
        f.rodapePagina();
        std::unique_ptr<Report> r = f.pronto();
        r->setPrintDateTime(QDateTime(QDate(2026, 12, 15), QTime(10, 30)));
        return r->prepare();
    }
    // The title has a space at each end to show that the header trims it.
    static DesenhoForm Desenho() { return {QStringLiteral("RLTeste"), QStringLiteral(" TÍTULO DO TESTE ")}; }
};

// A full calendar month gives a known period heading, and the other settings keep their defaults.
OpcoesImpressao opcoesMarco()
{
    OpcoesImpressao o;
    o.dDataInicial = QDate(2024, 3, 1);
    o.dDataFinal = QDate(2024, 3, 31);
    return o;
}

}  // namespace

TEST_F(ImprComumTest, TheFontChoiceSizesTheDetailFieldsOnly)
{
    // An empty choice counts as "Normal", 8 points.
    const struct {
        const char* escolha;
        double pontos;
    } casos[] = {{"Pequena", 7}, {"Normal", 8}, {"Grande", 9}, {"", 8}};
    for (const auto& c : casos) {
        OpcoesImpressao o = opcoesMarco();
        o.cbTamFonte = c.escolha;
        const Document d = imprimir(o);
        ASSERT_EQ(d.pageCount(), 1) << c.escolha;
        EXPECT_DOUBLE_EQ(d.pages[0].find("rldbDescricao")->font.size, c.pontos) << c.escolha;
        // The header's period keeps 8 points while the detail field goes from 7 to 9.
        EXPECT_DOUBLE_EQ(d.pages[0].find(objimpr::Periodo)->font.size, 8) << c.escolha;
    }
}

TEST_F(ImprComumTest, TheIndicatorCaptionFollowsTheChoiceAndTheSheetNumberAlwaysShows)
{
    // "Página " ends in a space, yet the caption must be "Página:" with none before the colon.
    const struct {
        const char* escolha;
        const char* legenda;
    } casos[] = {{"Nenhum", ""}, {"Folha", "Folha:"}, {"Página ", "Página:"}};
    for (const auto& c : casos) {
        OpcoesImpressao o = opcoesMarco();
        o.cbPagIndicador = c.escolha;
        // Single digits show the padding to three places: sheet 7 prints as 007 and book 3 as 003.
        o.rxspFolha = 7;
        o.rxspLivro = 3;
        const Page p = imprimir(o).pages.at(0);
        // Joining the texts lets "Nenhum" pass whether the caption is absent or printed empty.
        EXPECT_EQ(p.textsOf(objimpr::Indicador).join(""), c.legenda) << c.escolha;
        EXPECT_EQ(p.textsOf(objimpr::Folha), QStringList{"007"}) << c.escolha;
        EXPECT_EQ(p.textsOf(objimpr::Livro), QStringList{"Livro:"}) << c.escolha;
        EXPECT_EQ(p.textsOf(objimpr::NumLivro), QStringList{"003"}) << c.escolha;
    }
}

TEST_F(ImprComumTest, ThePaperIsTheWindowsChoiceOrTheFormsDesign)
{
    // Only "Custom" reads the two size settings. Their height of 279 differs from the design's
    // 280, so the fallback for an empty or unknown choice cannot be mistaken for the custom size.
    const struct {
        const char* escolha;
        double largura, altura;
    } casos[] = {{"Custom", 210, 279}, {"A4", 210, 297}, {"Carta", 215.9, 279.4}, {"", 210, 280},
                 {"Outro", 210, 280}};
    for (const auto& c : casos) {
        OpcoesImpressao o = opcoesMarco();
        o.cbPagina = c.escolha;
        o.rxspPagLargura = 210;
        o.rxspPagAltura = 279;
        const Document d = imprimir(o);
        EXPECT_DOUBLE_EQ(d.pages.at(0).widthMm, c.largura) << c.escolha;
        EXPECT_DOUBLE_EQ(d.pages.at(0).heightMm, c.altura) << c.escolha;
        // The margins belong to the form's design and stay at 5 mm whatever the paper.
        EXPECT_DOUBLE_EQ(d.setup.rightMm, 5) << c.escolha;
        EXPECT_DOUBLE_EQ(d.setup.bottomMm, 5) << c.escolha;
    }
    // The ledger's wider design and right margin.
    const Document razao = imprimir(opcoesMarco(), {"RLImpRazao", "RAZÃO ANALÍTICO", 210, 297, 6, VersaoRazao});
    // The design passed above gives its own height and right margin, 297 and 6, in place of the
    // 280 and 5 seen in the loop.
    EXPECT_DOUBLE_EQ(razao.pages.at(0).heightMm, 297);
    EXPECT_DOUBLE_EQ(razao.setup.rightMm, 6);
}

TEST_F(ImprComumTest, TheHeaderCarriesCompanyTitlePeriodAndEmissionAndTheFooterTheVersion)
{
    // The expected name and number are read from the company record, so the test does not depend
    // on particular data. The check that follows rules out a blank name, which would prove little.
    dm->AbreEmpProc();
    const QString razao = dm->quEmpProc.fieldByName("PAEMPRAZAO").asString();
    const QString cnpj = dm->quEmpProc.fieldByName("PAEMPCNPJ").asString();
    ASSERT_FALSE(razao.trimmed().isEmpty());

    const Page p = imprimir(opcoesMarco()).pages.at(0);
    EXPECT_EQ(p.textsOf(objimpr::Empresa), QStringList{razao});
    EXPECT_TRUE(p.find(objimpr::Empresa)->font.bold);
    EXPECT_EQ(p.textsOf(objimpr::CNPJ), QStringList{cnpj});
    EXPECT_EQ(p.textsOf(objimpr::Titulo), QStringList{"TÍTULO DO TESTE"});
    EXPECT_TRUE(p.find(objimpr::Titulo)->font.bold);
    EXPECT_EQ(p.find(objimpr::Titulo)->align, Align::Center);
    EXPECT_EQ(p.textsOf(objimpr::Periodo), QStringList{"Período: 01/03/2024 à 31/03/2024"});
    EXPECT_EQ(p.textsOf(objimpr::Emissao), QStringList{"Emissão: 15/12/2026 10:30"});
    EXPECT_EQ(p.textsOf(objimpr::Versao), QStringList{"(Versão: 110713.11)"});
    EXPECT_EQ(p.find(objimpr::Versao)->bandType, BandType::PageFooter);
    // Every "-" goes from an unsigned amount.
    EXPECT_EQ(p.textsOf("rldbValor"), QStringList{"1.234,56"});

    // Column titles stand between the two rules.
    const double titulo = p.find("rllbDescricao")->rect.top();
    // Vertical positions grow down the page, so the upper rule has the smaller top.
    EXPECT_LT(p.find(objimpr::RegraAcima)->rect.top(), titulo);
    EXPECT_GT(p.find(objimpr::RegraAbaixo)->rect.top(), titulo);
}

TEST_F(ImprComumTest, AFormsOwnPeriodReplacesTheWindowsDates)
{
    // The second text is empty: the heading must then be the bare label and not fall back to the
    // March dates held in the options.
    for (const QString& texto : {QStringLiteral("Período: 01/01/2024 à 31/12/2024"), QString()}) {
        OpcoesImpressao o = opcoesMarco();
        FormImpressao f(Desenho(), o);
        f.relatorio().addSection(QStringLiteral("rlbDetalhe"), nullptr, 5);
        // The lambda holds its own copy of the text, so it does not matter when the form calls it.
        f.definirPeriodo([texto](BandPrint&) { return texto; });
        const Document d = f.pronto()->prepare();
        EXPECT_EQ(d.pages.at(0).textsOf(objimpr::Periodo),
                  QStringList{texto.isEmpty() ? QStringLiteral("Período:") : texto});
    }
}
