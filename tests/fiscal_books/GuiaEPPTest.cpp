// The EPP guide: its calculation from the fiscal book, its window, the movement
// its printouts read and the search of guides.
#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "GuiaEPPFixture.h"
#include "Preview.h"
#include "SearchRows.h"
#include "uLFGuiaEPPImpressao.h"

#include <QTest>
#include <algorithm>

using namespace ctb;
using namespace ctb::fiscal_books;
using namespace ctb::test::epp;
using ctb::test::LinhaLivro;

namespace {

const QString SemUPF = "UPF Não cadastrada no mês. Informe o valor da moeda no dia 1 do mês corrente.";
const QDate Marco(2024, 3, 1);

// A book line of March 2024 of company 1.
LinhaLivro linha(const char* movimento, const char* icms, const char* base = "0", const char* outras = "0")
{
    return {.movimento = movimento, .data = QDate(2024, 3, 10), .base = valor(base), .icms = valor(icms),
            .outras = valor(outras)};
}

}  // namespace

class GuiaEPPTest : public GuiaEPPFixture {
protected:
    void TearDown() override
    {
        fechar(fmLFGuiaEPP);
        GuiaEPPFixture::TearDown();
    }

    TfmLFGuiaEPP& janela()
    {
        ShowJanelaCtb("fmLFGuiaEPP");
        return ctb::test::Aberta(fmLFGuiaEPP);
    }
    TfmLFGuiaEPP& novaGuia(const Valores& valores = {})
    {
        TfmLFGuiaEPP& f = janela();
        GuiaEPPFixture::novaGuia(f, valores);
        return f;
    }
};

TEST_F(GuiaEPPTest, TheMonthsBookSumsTheBalanceAndTheDecreeBenefit)
{
    upf("U3", "202403", "100");
    struct Caso {
        const char* nome;
        std::vector<LinhaLivro> linhas;
        Valores antes;  // typed before the calculation
        Valores esperados;
    };
    LinhaLivro outraEmpresa = linha("E", "900"), iss = linha("E", "900"), abril = linha("S", "900"),
               semTipo = linha("E", "40"), tipoVazio = linha("S", "60");
    outraEmpresa.empresa = 2;
    iss.tipo = "ISS";
    abril.data = QDate(2024, 4, 1);
    semTipo.tipo.reset();
    tipoVazio.tipo = "";
    const Caso casos[] = {
        {"debits 500 and credits 200",
         {linha("E", "150", "800", "30"), linha("E", "50", "200", "20"), linha("S", "500", "2500", "70")},
         {{"EGANTESCREDITOTRANSPORTAR", "11"}},
         {{"EGENTRADASCOMICMS", "1.000,00"},
          {"EGENTRADASSEMICMS", "50,00"},
          {"EGCREDITOPORENTRADA", "200,00"},
          {"EGSAIDASCOMICMS", "2.500,00"},
          {"EGSAIDASSEMICMS", "70,00"},
          {"EGDEBITOSAIDA", "500,00"},
          {"EGANTESDEVEDORICMS", "300,00"},
          {"EGANTESCREDITOTRANSPORTAR", "11,00"},
          {"EGBENEFICIODECRETO", "6,00"}}},
        {"credits 1.000,00", {linha("E", "1000"), linha("S", "1500")}, {}, {{"EGBENEFICIODECRETO", "30,00"}}},
        {"credits 0,33 above debits keep the former debit balance",
         {linha("E", "0,33")},
         {{"EGANTESDEVEDORICMS", "77"}},
         {{"EGCREDITOPORENTRADA", "0,33"},
          {"EGDEBITOSAIDA", "0,00"},
          {"EGANTESCREDITOTRANSPORTAR", "0,33"},
          {"EGANTESDEVEDORICMS", "77,00"},
          {"EGBENEFICIODECRETO", "0,00"},
          {"EGAPOSDEVEDORICMS", "77,00"}}},
        {"another company's, ISS and April's lines left out; no kind counted",
         {linha("E", "10"), outraEmpresa, iss, abril, semTipo, tipoVazio},
         {},
         {{"EGCREDITOPORENTRADA", "50,00"}, {"EGDEBITOSAIDA", "60,00"}, {"EGANTESDEVEDORICMS", "10,00"}}},
        {"amounts truncated", {linha("E", "10,129", "100,999"), linha("S", "20,555")}, {},
         {{"EGENTRADASCOMICMS", "100,99"}, {"EGCREDITOPORENTRADA", "10,12"}, {"EGDEBITOSAIDA", "20,55"},
          {"EGANTESDEVEDORICMS", "10,43"}, {"EGBENEFICIODECRETO", "0,30"}}},
    };
    TfmLFGuiaEPP& f = novaGuia();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        linhas(c.linhas);
        digitar(c.antes);
        calcular(f);
        EXPECT_EQ(mostrados(c.esperados), c.esperados);
        // Typed values the calculation does not name stay as they were.
        EXPECT_EQ(guia().fieldByName("EGSAIDASMESREFERENCIA").displayText(), "0,00");
        guia().cancel();
    }
    // Nothing of it was saved.
    EXPECT_EQ(scalar("select EGCREDITOPORENTRADA from ALFC26EG").asCurrency(), Currency());
}

TEST_F(GuiaEPPTest, ADeniedOrCancelledDocumentOrACancelledLineCountsInNoFigure)
{
    upf("U3", "202403", "100");
    mesComLinhasForaDosTotais();
    const QString entradas = "l.TIPO_MOVIMENTO_ESC = 'E'", saidas = "l.TIPO_MOVIMENTO_ESC = 'S'";
    const Valores esperados = {
        {"EGENTRADASSEMICMS", texto(somaQueConta("l.VL_OUTRAS", entradas))},
        {"EGENTRADASCOMICMS", texto(somaQueConta("l.BASE_CALCULO", entradas))},
        {"EGCREDITOPORENTRADA", texto(somaQueConta("l.VL_ICMS", entradas))},
        {"EGSAIDASSEMICMS", texto(somaQueConta("l.VL_OUTRAS", saidas))},
        {"EGSAIDASCOMICMS", texto(somaQueConta("l.BASE_CALCULO", saidas))},
        {"EGDEBITOSAIDA", texto(somaQueConta("l.VL_ICMS", saidas))},
        {"EGANTESDEVEDORICMS", texto(somaQueConta("l.VL_ICMS", saidas) - somaQueConta("l.VL_ICMS", entradas))},
    };
    // The lines that count: the sound line and the sound document's, no other.
    EXPECT_EQ(esperados.at("EGCREDITOPORENTRADA"), "100.001,00");
    TfmLFGuiaEPP& f = novaGuia();
    calcular(f);
    EXPECT_EQ(mostrados(esperados), esperados);
}

TEST_F(GuiaEPPTest, ThePreviousMonthsGuideOfTheActiveCompany)
{
    upf("U3", "202403", "100");
    struct Caso {
        const char* nome;
        int empresaAnterior;  // 0: no guide in February
        Valores anterior;
        Valores digitados;
        Valores esperados;
    };
    const Valores fevereiro = {{"EGNUMEROEMPREGADOS1", "3"}, {"EGNUMEROEMPREGADOS2", "4"},
                               {"EGNUMEROEMPREGADOS3", "5"}, {"EGNUMEROEMPREGADOS4", "6"},
                               {"EGMEDIAEMPREGADOS", "7"},   {"EGSAIDASANOANTERIOR", "1234,56"},
                               {"EGAPOSDEVEDORICMS", "-150"}};
    const Caso casos[] = {
        {"a previous guide fills what is 0 and carries its credit balance",
         1,
         fevereiro,
         {{"EGNUMEROEMPREGADOS2", "9"}, {"EGSAIDASANOANTERIOR", "500"}, {"EGANTESCREDITOANTERIOR", "-20"}},
         {{"EGNUMEROEMPREGADOS1", "3"},
          {"EGNUMEROEMPREGADOS2", "9"},
          {"EGNUMEROEMPREGADOS3", "5"},
          {"EGNUMEROEMPREGADOS4", "6"},
          {"EGMEDIAEMPREGADOS", "7"},
          {"EGSAIDASANOANTERIOR", "1.234,56"},
          {"EGANTESCREDITOANTERIOR", "-150,00"}}},
        {"a debit balance before carries nothing",
         1,
         {{"EGAPOSDEVEDORICMS", "50"}},
         {{"EGANTESCREDITOANTERIOR", "-20"}},
         {{"EGANTESCREDITOANTERIOR", "-20,00"}, {"EGSAIDASANOANTERIOR", "0,00"}}},
        {"the first guide keeps what was typed; another company's February is not its own",
         2,
         fevereiro,
         {{"EGNUMEROEMPREGADOS1", "2"}, {"EGNUMEROEMPREGADOS3", "4"}, {"EGSAIDASANOANTERIOR", "500"},
          {"EGANTESCREDITOANTERIOR", "-20"}},
         {{"EGNUMEROEMPREGADOS1", "2"},
          {"EGNUMEROEMPREGADOS2", "0"},
          {"EGNUMEROEMPREGADOS3", "4"},
          {"EGMEDIAEMPREGADOS", "0"},
          {"EGSAIDASANOANTERIOR", "0,00"},
          {"EGANTESCREDITOANTERIOR", "-20,00"}}},
    };
    TfmLFGuiaEPP& f = janela();
    for (const Caso& c : casos)
        EXPECT_EQ(calculadaDepoisDe(f, c.empresaAnterior, c.anterior, c.digitados, c.esperados), c.esperados) << c.nome;
}

TEST_F(GuiaEPPTest, TheRangeByEmployeesElseByExitsInUPF)
{
    faixa(1, "0", "10", "5");
    faixa(2, "10,01", "20", "10");
    faixa(5, "15", "16", "7");  // overlaps range 2
    faixa(3, "0", "0", "20", 5);
    faixa(4, "0", "0", "30", 10);
    faixa(6, "0", "0", "40", 20, "S");  // a simplified range counts the same
    struct Caso {
        const char* valor;
        int empregados;
        int faixa;
        const char* desconto;
    } casos[] = {
        {"1", 12, 4, "30"},     {"1", 7, 3, "20"},       {"1", 25, 6, "40"},     {"0", 5, 3, "20"},
        {"5", 3, 1, "5"},       {"10", 0, 1, "5"},       {"10,009", 0, 1, "5"},  {"10,01", 0, 2, "10"},
        {"20", 0, 2, "10"},     {"15,5", 0, 2, "10"},    {"20,01", 0, 0, "0"},   {"-1", 0, 0, "0"},
    };
    for (const auto& c : casos) {
        int f = -1;
        Currency d = valor("-1");
        VerificarFaixaDescontoEPP(valor(c.valor), c.empregados, f, d);
        EXPECT_EQ(f, c.faixa) << c.valor << " " << c.empregados;
        EXPECT_EQ(d, valor(c.desconto)) << c.valor << " " << c.empregados;
    }
}

TEST_F(GuiaEPPTest, TheDiscountBenefitAndTheBalanceAfterTheBenefits)
{
    upf("U3", "202403", "100");
    faixa(1, "0", "10", "5");
    faixa(2, "10,01", "20", "10");
    faixa(3, "0", "0", "20", 5);
    faixa(4, "0", "0", "30", 10);
    struct Caso {
        const char* nome;
        const char* saidas;  // exits with ICMS
        Valores digitados;
        int faixa;
        const char* desconto, *apos;
        QString rotulo;
    } casos[] = {
        {"12 employees", "500", {{"EGNUMEROEMPREGADOS4", "12"}}, 4, "238,20", "555,80",
         "Benefícios Art. 11, II (Faixa 4 - Desconto 30)"},
        {"no employees in the month: by UPF, on a bound",
         "1000",
         {{"EGMEDIAEMPREGADOS", "8"}, {"EGNUMEROEMPREGADOS3", "8"}},
         1,
         "39,70",
         "754,30",
         "Benefícios Art. 11, II (Faixa 1 - Desconto 5)"},
        {"exits truncated in UPF", "2000,99", {{"EGBENEFICIOOUTROS", "4,60"}}, 2, "79,40", "710,00",
         "Benefícios Art. 11, II (Faixa 2 - Desconto 10)"},
        {"no range", "5000", {}, 0, "0,00", "794,00", "Benefícios Art. 11, II "},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        linhas({linha("E", "200"), linha("S", "1000", c.saidas)});
        dm->Database1.execute("delete from ALFC26EG");
        TfmLFGuiaEPP& f = novaGuia(c.digitados);
        calcular(f);
        EXPECT_EQ(guia().fieldByName("EFCODIGO").asInteger(), c.faixa);
        const Valores esperados = {{"EGANTESDEVEDORICMS", "800,00"},
                                   {"EGBENEFICIODECRETO", "6,00"},
                                   {"EGBENEFICIODESCONTO", c.desconto},
                                   {"EGAPOSDEVEDORICMS", c.apos},
                                   {"EGAPOSICMSNAOCOMPENSADO", c.apos}};
        EXPECT_EQ(mostrados(esperados), esperados);
        // The label follows the range while the guide is still in edit, and once saved.
        EXPECT_EQ(f.lbBeneficioDesconto->text(), c.rotulo);
        guia().post();
        EXPECT_EQ(f.lbBeneficioDesconto->text(), c.rotulo);
        f.CarregarLFGuiaEPP(0);
    }
}

TEST_F(GuiaEPPTest, WithoutTheMonthsUPFTheGuideStaysInEdit)
{
    struct Caso {
        const char* nome;
        std::function<void()> preparar;
    } casos[] = {
        {"no currency", [] {}},
        {"a UPF of 0", [this] { upf("U3", "202403", "0"); }},
        {"only another month's", [this] { upf("U2", "202402", "100"); }},
        {"another description", [this] { upf("U4", "202403", "100", "UFIR"); }},
    };
    linhas({linha("E", "200"), linha("S", "500")});
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dm->Database1.execute("delete from AGPC7601 where MOEDA starting with 'U'");
        c.preparar();
        TfmLFGuiaEPP& f = novaGuia({{"EFCODIGO", "3"}});
        driver.expectQuestion(Pergunta, "Sim").expectWarning(SemUPF);
        f.bbCalcular->click();
        EXPECT_EQ(guia().state(), db::DataSetState::Edit);
        // What was computed before the UPF stays; the range is not chosen.
        EXPECT_EQ(guia().fieldByName("EGANTESDEVEDORICMS").displayText(), "300,00");
        EXPECT_EQ(guia().fieldByName("EFCODIGO").asInteger(), 3);
        guia().cancel();
        dm->Database1.execute("delete from ALFC26EG");
        f.CarregarLFGuiaEPP(0);
    }
}

TEST_F(GuiaEPPTest, AnsweringNaoChangesNothing)
{
    upf("U3", "202403", "100");
    linhas({linha("E", "200"), linha("S", "500")});
    TfmLFGuiaEPP& f = novaGuia({{"EGNUMEROEMPREGADOS1", "2"}});
    driver.expectQuestion(Pergunta, "Não");
    f.bbCalcular->click();
    // The typed guide was saved by "Calcular", then left alone.
    EXPECT_EQ(guia().state(), db::DataSetState::Browse);
    EXPECT_EQ(guia().fieldByName("EGDEBITOSAIDA").displayText(), "0,00");
    EXPECT_EQ(scalar("select EGNUMEROEMPREGADOS1 || '/' || EGDEBITOSAIDA from ALFC26EG").asString(), "2/0.0000");
}

TEST_F(GuiaEPPTest, TheWindowItsPagesAndLabels)
{
    dm->Database1.execute("insert into AUGC01PA (PACODIGO, PAEMPRAZAO, PAEMPRESAATIVA) values (2, 'Mar Azul', 'S')");
    faixa(2, "10,01", "20", "10");
    const int maio = guiaGravada(1, QDate(2025, 5, 1), {{"EFCODIGO", "2"}, {"EGCREDITOPORENTRADA", "1234567,8"}});
    const int janeiro = guiaGravada(2, QDate(2024, 1, 1));

    TfmLFGuiaEPP& f = janela();
    EXPECT_EQ(f.caption(), "Plf26 - Guia Informativa de EPP");
    EXPECT_EQ(f.formStyle(), ui::FormStyle::StayOnTop);
    EXPECT_EQ(f.position(), ui::Position::ScreenCenter);
    EXPECT_TRUE(f.keyPreview());
    EXPECT_TRUE(guia().isActive());
    EXPECT_TRUE(guia().isEmpty());
    QStringList paginas;
    for (int i = 0; i < f.pcGuia->count(); ++i)
        paginas << f.pcGuia->tabText(i);
    EXPECT_EQ(paginas, (QStringList{"Informações Gerais", "Resumo Operações e Prestações", "ICMS Mês Referência",
                                    "Antes Benefícios", "Cálculo dos Benefícios", "Após Benefícios"}));

    f.CarregarLFGuiaEPP(maio);
    EXPECT_EQ(f.dbedPeriodo->text(), "05/25");
    EXPECT_EQ(f.dbtxRazao->text(), "Serra Azul Comércio de Alimentos Ltda");
    EXPECT_EQ(f.edit("EGCREDITOPORENTRADA")->text(), "1.234.567,80");
    QStringList rotulos;
    for (auto* l : f.lbEmpregados)
        rotulos << l->text();
    EXPECT_EQ(rotulos, (QStringList{"Nº de Empregados em 02/2025", "Nº de Empregados em 03/2025",
                                    "Nº de Empregados em 04/2025", "Nº de Empregados em 05/2025"}));
    EXPECT_EQ(f.lbBeneficioDesconto->text(), "Benefícios Art. 11, II (Faixa 2 - Desconto 10)");

    f.CarregarLFGuiaEPP(janeiro);
    EXPECT_EQ(f.lbEmpregados[0]->text(), "Nº de Empregados em 10/2023");
    EXPECT_EQ(f.lbBeneficioDesconto->text(), "Benefícios Art. 11, II ");
    EXPECT_EQ(f.dbtxRazao->text(), "Mar Azul");

    // A period typed moves the labels with it.
    guia().edit();
    guia().fieldByName("EGPERIODO").setText("12/24");
    EXPECT_EQ(f.lbEmpregados[3]->text(), "Nº de Empregados em 12/2024");
    EXPECT_EQ(f.lbEmpregados[0]->text(), "Nº de Empregados em 09/2024");
    guia().cancel();
}

TEST_F(GuiaEPPTest, APeriodAndAnAmountTypedInTheWindow)
{
    TfmLFGuiaEPP& f = janela();
    f.bbNovo->click();
    const std::pair<ui::DbEdit*, const char*> digitados[] = {{f.dbedPeriodo, "0424"},
                                                             {f.edit("EGCREDITOPORENTRADA"), "1234,5"}};
    for (const auto& [edit, texto] : digitados) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, texto);
    }
    f.bbSalvar->click();
    EXPECT_EQ(f.dbedPeriodo->text(), "04/24");
    EXPECT_EQ(f.edit("EGCREDITOPORENTRADA")->text(), "1.234,50");
    EXPECT_EQ(f.lbEmpregados[0]->text(), "Nº de Empregados em 01/2024");
    EXPECT_EQ(scalar("select EGPERIODO from ALFC26EG").asDate(), QDate(2024, 4, 1));
    EXPECT_EQ(scalar("select EGCREDITOPORENTRADA from ALFC26EG").asCurrency(), valor("1234,50"));
}

TEST_F(GuiaEPPTest, TheMovementOfTheGuidesMonth)
{
    dm->Database1.execute("insert into AUGC0301 (CODIGO_CLIENTE, NOME, CGC_CNPJ) values ('00007', 'Cliente Sete', '11.111.111/0001-11')");
    dm->Database1.execute("insert into AUGC0501 (FCOD, FNOME, FCNPJ_CIC) values ('00009', 'Fornecedor Nove', '22.222.222/0001-22')");
    fx->operacao({.codigo = "502", .cfop = "05102", .tipo = "1"});
    auto l = [](const char* numero, int dia, const char* emitente) {
        LinhaLivro x = linha("S", "1");
        x.numero = numero;
        x.data = QDate(2024, 3, dia);
        x.emitente = emitente;
        x.operacao = "502";
        return x;
    };
    LinhaLivro outraEmpresa = l("000009", 5, "00007"), iss = l("000008", 5, "00007"), abril = l("000007", 5, "00007"),
               semTipo = l("000002", 20, "00009");
    outraEmpresa.empresa = 2;
    iss.tipo = "ISS";
    abril.data = QDate(2024, 4, 5);
    semTipo.tipo.reset();
    linhas({l("000005", 12, "00007"), l("000003", 12, "00009"), outraEmpresa, iss, abril, semTipo,
            l("000001", 2, "00007")});

    std::unique_ptr<db::Query> q = MovimentoEPP(1, Marco);
    q->open();
    EXPECT_EQ(columnOf(*q, "NUMERO_DOCUMENTO"), (QStringList{"000001", "000003", "000005", "000002"}));
    EXPECT_EQ(columnOf(*q, "NOME"), (QStringList{"Cliente Sete", "", "Cliente Sete", ""}));
    EXPECT_EQ(columnOf(*q, "FNOME"), (QStringList{"", "Fornecedor Nove", "", "Fornecedor Nove"}));
    EXPECT_EQ(columnOf(*q, "TIPO_OP"), (QStringList{"1", "1", "1", "1"}));
    q->close();

    // "Imprimir", F2 and F3 save the guide and print the same movement.
    TfmLFGuiaEPP& f = novaGuia();
    for (auto tecla : {Qt::Key_unknown, Qt::Key_F2, Qt::Key_F3}) {
        qsizetype lidas = -1;
        driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& w) {
            dynamic_cast<report::PreviewWindow&>(w).document();
            lidas = columnOf(f.impressao->quRelLancamento(), "NUMERO_DOCUMENTO").size();
        });
        if (tecla == Qt::Key_unknown)
            f.bbImprimir->click();
        else
            QTest::keyClick(f.dbedPeriodo, tecla);
        EXPECT_EQ(driver.pending(), 0u);
        EXPECT_EQ(guia().state(), db::DataSetState::Browse);
        EXPECT_EQ(scalar("select count(*) from ALFC26EG").asInt(), 1);
        EXPECT_EQ(lidas, 4);
        EXPECT_TRUE(f.bbImprimir->isEnabled());
    }
}

// ---------------------------------------------------------------- the search

class PesquisaGuiaEPPTest : public GuiaEPPTest {
protected:
    void SetUp() override
    {
        GuiaEPPTest::SetUp();
        if (IsSkipped())
            return;
        dm->Database1.execute("insert into AUGC01PA (PACODIGO, PAEMPRAZAO, PAEMPCNPJ, PAEMPRESAATIVA) "
                              "values (2, 'D''Avila Pescados Ltda', '12.345.678/0001-90', 'S')");
        faixa(1, "0", "10", "5");
        faixa(12, "10,01", "20", "10");
        fevereiro1 = guiaGravada(1, QDate(2024, 2, 1), {{"EFCODIGO", "12"}});
        marco1 = guiaGravada(1, Marco, {{"EFCODIGO", "1"}, {"EGAPOSDEVEDORICMS", "1500,5"}});
        marco2 = guiaGravada(2, Marco);
        maio2 = guiaGravada(2, QDate(2024, 5, 1), {{"EFCODIGO", "1"}});
    }
    // The search as the user runs it, answered with `act`.
    int selecionar(std::function<void(TfmPesquisaLFGuiaEPP&)> act, ui::ModalResult result = ui::ModalResult::Ok)
    {
        driver.expectForm(
            "fmPesquisaLFGuiaEPP", [act](ui::Form& f) { act(static_cast<TfmPesquisaLFGuiaEPP&>(f)); }, result);
        int codigo = -1;
        const int escolheu = ::SelecionaLFGuiaEPP(&codigo);
        EXPECT_EQ(escolheu == 1, codigo != -1);
        return codigo;
    }
    int fevereiro1 = 0, marco1 = 0, marco2 = 0, maio2 = 0;
};

TEST_F(PesquisaGuiaEPPTest, EachFieldSelectsItsGuides)
{
    dm->GravarConfigEmpresa("PULAR_CONTAGEM", "N");
    struct Caso {
        const char* nome;
        const char* faixa = "";
        const char* empresa = "";
        const char* de = "  /  /  ";
        const char* ate = "  /  /  ";
        int onde = 1;
        int ordem = 2;
        std::vector<int> guias;
    };
    const std::vector<Caso> casos = {
        {.nome = "nothing", .guias = {fevereiro1, marco1, marco2, maio2}},
        {.nome = "starting with, a quote in it", .empresa = "d'av", .onde = 0, .guias = {marco2, maio2}},
        {.nome = "a quote only", .empresa = "'", .guias = {marco2, maio2}},
        {.nome = "containing", .empresa = "azul", .guias = {fevereiro1, marco1}},
        {.nome = "ending with", .empresa = "ltda", .onde = 2, .guias = {fevereiro1, marco1, marco2, maio2}},
        {.nome = "starting with, not at the start", .empresa = "azul", .onde = 0, .guias = {}},
        {.nome = "the period", .de = "01/03/24", .ate = "31/03/24", .guias = {marco1, marco2}},
        {.nome = "from a date", .de = "01/04/24", .guias = {maio2}},
        {.nome = "the range, by company", .faixa = "1", .onde = 0, .ordem = 1, .guias = {fevereiro1, marco1, maio2}},
        {.nome = "the range exactly", .faixa = "12", .onde = 2, .guias = {fevereiro1}},
        {.nome = "hostile text", .empresa = "x' or '1'='1", .guias = {}},
    };
    selecionar(
        [&](TfmPesquisaLFGuiaEPP& f) {
            EXPECT_EQ(f.caption(), "Pesquisa de Guias de EPP");
            EXPECT_EQ(f.rgOnde->itemIndex(), 1);
            EXPECT_EQ(f.rgOrdem->itemIndex(), 0);
            EXPECT_EQ(f.rgOrdem->items(), (QStringList{"Faixa", "Empresa", "Período"}));
            for (const Caso& c : casos) {
                SCOPED_TRACE(c.nome);
                f.edDoc->setText(c.faixa);
                f.edObs->setText(QString::fromUtf8(c.empresa));
                f.mdDataInicio->setText(c.de);
                f.mdDataFinal->setText(c.ate);
                f.rgOnde->setItemIndex(c.onde);
                f.rgOrdem->setItemIndex(c.ordem);
                f.bbPesquisa->click();
                QStringList esperadas, achadas = columnOf(f.quConsulta, "EGCODIGO");
                for (int g : c.guias)
                    esperadas << QString::number(g);
                // Guides of one month or range tie in the order: compared as sets.
                std::sort(esperadas.begin(), esperadas.end());
                std::sort(achadas.begin(), achadas.end());
                EXPECT_EQ(achadas, esperadas);
                EXPECT_EQ(f.stInformacao->panelText(1), QString("Registros Encontrados: %1").arg(c.guias.size()));
                EXPECT_EQ(f.stInformacao->panelText(0), "Total de Registros: 4");
                EXPECT_EQ(gridRows(*f.dbgdPesquisa), int(c.guias.size()));
            }
            // Each order.
            const std::pair<const char*, int> ordens[] = {{"azul", 0}, {"avila", 2}};
            const QStringList ordenadas[] = {{QString::number(marco1), QString::number(fevereiro1)},
                                             {QString::number(marco2), QString::number(maio2)}};
            for (int i = 0; i < 2; ++i) {
                f.edObs->setText(ordens[i].first);
                f.rgOnde->setItemIndex(1);
                f.rgOrdem->setItemIndex(ordens[i].second);
                f.bbPesquisa->click();
                EXPECT_EQ(columnOf(f.quConsulta, "EGCODIGO"), ordenadas[i]) << ordens[i].first;
            }
            // The grid as the user reads it.
            f.edDoc->clear();
            f.edObs->clear();
            f.mdDataInicio->setText("01/03/24");
            f.mdDataFinal->setText("01/03/24");
            f.rgOrdem->setItemIndex(1);
            f.bbPesquisa->click();
            QStringList titulos, linha;
            for (int i = 0; i < f.dbgdPesquisa->columnCount(); ++i) {
                titulos << f.dbgdPesquisa->column(i).title();
                linha << f.dbgdPesquisa->model()->index(0, i).data().toString();
            }
            EXPECT_EQ(titulos, (QStringList{"Período", "Empresa", "CNPJ", "Faixa", "Desconto", "Próp.Resp.Não Comp.",
                                            "Subst.Trib.", "Média Empregados", "Livro", "Pág."}));
            EXPECT_EQ(linha, (QStringList{"03/24", "Serra Azul Comércio de Alimentos Ltda", "34.567.891/0001-84", "1",
                                          "5,00", "1.500,50", "", "", "1", "1"}));
            // A date that is none stops the search.
            f.mdDataInicio->setText("31/02/24");
            driver.expectError("Erro na pesquisa. Verifique a validade dos parâmetros");
            f.bbPesquisa->click();
        },
        ui::ModalResult::Cancel);
}

TEST_F(PesquisaGuiaEPPTest, TheTotalCountFollowsTheSetting)
{
    const std::pair<const char*, const char*> casos[] = {{"S", ""}, {"N", "Total de Registros: 4"}};
    for (const auto& [pular, total] : casos) {
        SCOPED_TRACE(pular);
        dm->GravarConfigEmpresa("PULAR_CONTAGEM", pular);
        selecionar(
            [total](TfmPesquisaLFGuiaEPP& f) {
                f.edObs->setText("avila");
                f.bbPesquisa->click();
                EXPECT_EQ(f.stInformacao->panelText(1), "Registros Encontrados: 2");
                EXPECT_EQ(f.stInformacao->panelText(0), total);
            },
            ui::ModalResult::Cancel);
    }
}

TEST_F(PesquisaGuiaEPPTest, TheChosenGuideComesBackAndLoads)
{
    // A double click chooses the row.
    EXPECT_EQ(selecionar([](TfmPesquisaLFGuiaEPP& f) {
                  f.edObs->setText("avila");
                  f.rgOrdem->setItemIndex(2);
                  f.bbPesquisa->click();
                  f.dbgdPesquisa->OnDblClick();
              }),
              marco2);
    EXPECT_FALSE(fmPesquisaLFGuiaEPP);
    // Cancel, and OK with nothing listed, choose nothing.
    EXPECT_EQ(selecionar([](TfmPesquisaLFGuiaEPP& f) { f.bbPesquisa->click(); }, ui::ModalResult::Cancel), -1);
    EXPECT_EQ(selecionar([](TfmPesquisaLFGuiaEPP& f) {
                  f.edObs->setText("ninguém");
                  f.bbPesquisa->click();
              }),
              -1);
    // Enter on the grid chooses; Esc anywhere leaves.
    EXPECT_EQ(selecionar([](TfmPesquisaLFGuiaEPP& f) {
                  f.edDoc->setText("12");
                  f.bbPesquisa->click();
                  f.dbgdPesquisa->setFocus();
                  QTest::keyClick(f.dbgdPesquisa, Qt::Key_Return);
                  EXPECT_EQ(f.modalResult(), ui::ModalResult::Ok);
              }),
              fevereiro1);
    EXPECT_EQ(selecionar([](TfmPesquisaLFGuiaEPP& f) {
                  f.bbPesquisa->click();
                  QTest::keyClick(f.edObs, Qt::Key_Escape);
                  EXPECT_EQ(f.modalResult(), ui::ModalResult::Cancel);
              }),
              -1);

    // The window's search loads the chosen guide.
    TfmLFGuiaEPP& f = janela();
    driver.expectForm("fmPesquisaLFGuiaEPP", [](ui::Form& p) {
        auto& s = static_cast<TfmPesquisaLFGuiaEPP&>(p);
        s.mdDataInicio->setText("01/05/24");
        s.bbPesquisa->click();
    });
    f.sbPesquisa->click();
    EXPECT_EQ(guia().fieldByName("EGCODIGO").asInteger(), maio2);
    EXPECT_EQ(f.dbedPeriodo->text(), "05/24");
}

TEST_F(GuiaEPPTest, TheKeyboardReachesEveryFieldInReadingOrder)
{
    TfmLFGuiaEPP& f = janela();
    f.bbNovo->click();
    const QStringList caminho = ctb::test::tabWalk(f);
    EXPECT_EQ(caminho, (QStringList{"dbedPeriodo", "qt_tabwidget_tabbar", "ScrollRightButton",
                                    "dbedEGNUMEROEMPREGADOS1", "dbedEGNUMEROEMPREGADOS2", "dbedEGNUMEROEMPREGADOS3",
                                    "dbedEGNUMEROEMPREGADOS4", "dbedEGMEDIAEMPREGADOS", "dbedEGSAIDASANOANTERIOR",
                                    "dbedEGSAIDASMESREFERENCIA", "dbedLivro", "dbedPagina", "bbCalcular", "bbImprimir",
                                    "bbNovo", "bbSalvar", "bbCancelar", "bbExcluir", "bbSair", "sbPesquisa",
                                    "dbedCodigo"}));
    EXPECT_EQ(ctb::test::notReached(f, caminho), QStringList{});
    guia().cancel();
}
