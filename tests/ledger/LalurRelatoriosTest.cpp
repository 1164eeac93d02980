// The LALUR report form: the Part A lines made from the window's rows, the terms,
// Part A and Part B laid out from handed-over data, and their preview and print.
#include "TestDirs.h"
#include "FrameFixture.h"
#include "Output.h"
#include "Preview.h"
#include "uCtbLalurRelatorios.h"
#include "uTextos.h"

#include <QDir>
#include <QImage>
#include <QProcess>

using namespace ctb;
using namespace ctb::ledger;
using namespace ctb::test;

namespace {

// Each test gets a fresh form held in the global fmCtbLalurRelatorios, set to book 3, pages 1 to
// 12 and March 2024. The tests overwrite only the fields they are about, so the exact texts they
// expect rest on these defaults.
class LalurRelatoriosTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be checked
        // here, or the form would be built for a test that will not run. TearDown still runs after
        // a skip.
        if (IsSkipped())
            return;
        // The global has to be set before any row is added: AdicionarRegistroParteA takes no form
        // argument, yet its rows end up in this form's cdsParteA.
        fmCtbLalurRelatorios = new TfmCtbLalurRelatorios();
        fm().spLivro = 3;
        fm().PaginaInicial = 1;
        fm().PaginaFinal = 12;
        fm().PeriodoInicial = QDate(2024, 3, 1);
        fm().PeriodoFinal = QDate(2024, 3, 31);
    }
    void TearDown() override
    {
        // The form goes before the base fixture is torn down, the reverse of the order in SetUp.
        // Clearing the pointer keeps the next test from seeing a deleted form, and makes a second
        // delete harmless.
        delete fmCtbLalurRelatorios;
        fmCtbLalurRelatorios = nullptr;
        FrameTest::TearDown();
    }
    TfmCtbLalurRelatorios& fm() { return *fmCtbLalurRelatorios; }

    // Stores the signers and the address in the company's configuration, from where the reports
    // take them, so it must run before prepare(). The blanks around the street and "Sala 2 " are
    // deliberate: the term has to print "Rua Felipe Schmidt 315 Sala 2" with single blanks.
    void assinaturas()
    {
        const std::pair<const char*, const char*> valores[] = {
            {"RESPONSAVEL_NOME", "Marta Lins"}, {"RESPONSAVEL_CARGO", "Sócia-gerente"}, {"RESPONSAVEL_CPF", "123.456.789-09"},
            {"CONTADOR_NOME", "Rui Prado"},     {"CONTADOR_CRC", "SC-012345/O-6"},      {"ENDERECO_1", " Rua Felipe Schmidt "},
            {"ENDERECO_2", "315"},              {"ENDERECO_3", "Sala 2 "},              {"CIDADE", "Florianópolis"},
            {"UF", "SC"}};
        for (const auto& [chave, valor] : valores)
            dm->GravarConfigEmpresa(chave, QString::fromUtf8(valor));
    }

    // An analytic row of the window, as GerarDadosParteA hands it over.
    void analitica(const QDate& dia, const QString& historico, qint64 conta, const QString& ordenacao,
                   const QString& descricao, int nivel, Currency adicao, Currency exclusao, bool lancamentos)
    {
        // The addition is passed twice, once as the entry's value and once as the amount to add
        // up, so an exclusion prints with an empty value column. Of the two flags at the end, the
        // first would clear the table and the second chooses entries mode (true) or assessment
        // mode (false).
        AdicionarRegistroParteA(QDateTime(dia, QTime(0, 0)), historico, "A", descricao, ordenacao, nivel, conta, adicao,
                                adicao, exclusao, false, lancamentos);
    }
    void sintetica(const QString& ordenacao, const QString& descricao, qint64 conta, int nivel)
    {
        // A group row is stamped with the current time, which must not show in print: the expected
        // group lines have an empty date. Its history is built here as "2 - ADIÇÕES", while an
        // analytic row gets its "code - description" heading from the report.
        AdicionarRegistroParteA(QDateTime::currentDateTime(), ordenacao + " - " + descricao, "S", descricao, ordenacao,
                                nivel, conta, Currency(), Currency(), Currency(), false, true);
    }
};

// The parse result is dereferenced unchecked, so the text must be a valid amount, written with a
// decimal point as in "1234.5".
Currency reais(const char* texto) { return *Currency::parse(texto); }

// Collects the object's texts from all pages, joined by one blank. An object printed on several
// pages therefore appears several times, which is why tests of longer reports ask pages[0] for the
// title instead.
QString texto(const report::Document& d, const QString& objeto)
{
    QStringList out;
    for (const auto& p : d.pages)
        out << p.textsOf(objeto);
    return out.join(' ');
}

// The Part A detail lines as "date|history|value|additions|exclusions", with a
// "*" before the history of a bold line.
QStringList linhasParteA(const report::Document& d)
{
    // Rebuilds the printed lines from loose items by position. Tops are rounded to a tenth of a
    // millimetre, so 42.02 and 42.04 share the key 420 and count as one line, and the ordered map
    // then yields the lines from top to bottom.
    QStringList out;
    for (const auto& p : d.pages) {
        std::map<double, std::map<QString, const report::Item*>> linhas;
        for (const auto& it : p.items)
            if (it.band == u"rlbDetalhe" && it.kind == report::Item::Kind::Text && it.line == 0)
                linhas[std::round(it.rect.top() * 10)][it.name] = &it;
        for (const auto& [topo, itens] : linhas) {
            // An item that was not printed on the line gives an empty field, so the bars stay in
            // place and a blank amount can be told from "0,00".
            auto t = [&itens](const char* n) {
                const auto i = itens.find(QString::fromLatin1(n));
                return i == itens.end() ? QString() : i->second->text;
            };
            // Only the history's font decides whether a line counts as bold; the other columns are
            // not looked at.
            const auto h = itens.find("rldbHistorico");
            const bool negrito = h != itens.end() && h->second->font.bold;
            out << t("rldbData") + "|" + (negrito ? "*" : "") + t("rldbHistorico") + "|" + t("rldbValor") + "|"
                       + t("rldbAdicoes") + "|" + t("rldbExclusoes");
        }
    }
    return out;
}

// The place and date line as the reports print it, with no "de" between day and month. City and
// state are the ones assinaturas() stores, so a test comparing with this must have called it
// first.
QString hojeEscrito()
{
    const QDate hoje = QDate::currentDate();
    return "Florianópolis/SC, " + hoje.toString("dd") + " " + ug::RetornaMesExtenso(hoje.month()).toLower() + " de "
           + hoje.toString("yyyy");
}

// ---------------------------------------------------------------- Part A lines

TEST_F(LalurRelatoriosTest, FormataNivelContaIndentsTwoBlanksPerLevelFromLevelTwo)
{
    // Levels 2 to 8 give twice the level in blanks, so 3 gives 6. Levels 0 and 1 give none, and
    // neither do the values outside the range, 9 and -1.
    const std::pair<int, int> casos[] = {{0, 0}, {1, 0}, {2, 4}, {3, 6}, {5, 10}, {8, 16}, {9, 0}, {-1, 0}};
    for (const auto& [nivel, brancos] : casos)
        EXPECT_EQ(FormataNivelConta(nivel), QString(brancos, ' ')) << nivel;
}

// Account 501 has additions of 100, 50 and 30. Each line shows its own value, but the sum of
// 180,00 stands only on the entry of 20/03, the account's last. Exclusions are not carried: 40,00
// and 60,00 stay on their own lines. An account's heading comes once, before its first entry, and
// is not printed again when 501 returns on 09/03.
TEST_F(LalurRelatoriosTest, EntriesModeCarriesTheAdditionsToTheNewestLine)
{
    sintetica("2", "ADIÇÕES", 500, 1);
    analitica({2024, 3, 4}, "Multa de trânsito", 501, "2.1.01", "Multas indedutíveis", 3, reais("100"), {}, true);
    analitica({2024, 3, 5}, "Brindes", 601, "3.1.01", "Dividendos recebidos", 3, {}, reais("40"), true);
    analitica({2024, 3, 9}, "Multa fiscal", 501, "2.1.01", "Multas indedutíveis", 3, reais("50"), {}, true);
    analitica({2024, 3, 20}, "Multa de mora", 501, "2.1.01", "Multas indedutíveis", 3, reais("30"), {}, true);
    analitica({2024, 3, 21}, "Dividendos", 601, "3.1.01", "Dividendos recebidos", 3, {}, reais("60"), true);
    // The title also selects the subtitle. This one gives "ANALÍTICO" and a period counted from
    // 01/01/2024, although PeriodoInicial is 1 March.
    fm().Titulo = "Lançamentos do Registro de Apuração do Lucro";
    const report::Document d = fm().rlrpImpParteA()->prepare();
    const QString n3(6, ' ');
    EXPECT_EQ(linhasParteA(d), (QStringList{
                                   "|*2 - ADIÇÕES|||",
                                   "|" + n3 + "2.1.01 - Multas indedutíveis|||",
                                   "04/03/2024|" + n3 + "Multa de trânsito|100,00||",
                                   "|" + n3 + "3.1.01 - Dividendos recebidos|||",
                                   "05/03/2024|" + n3 + "Brindes|||40,00",
                                   "09/03/2024|" + n3 + "Multa fiscal|50,00||",
                                   "20/03/2024|" + n3 + "Multa de mora|30,00|180,00|",
                                   "21/03/2024|" + n3 + "Dividendos|||60,00",
                               }));
    EXPECT_EQ(texto(d, "rllSubTitulo"), "ANALÍTICO - 01/01/2024 a 31/03/2024");
    // Preparing the report must leave no filter on cdsParteA, or whoever reads the table next
    // would see only part of the rows.
    EXPECT_FALSE(fm().cdsParteA.filtered());
}

// With the last flag false the five entries shrink to one line per account, without date or
// separate heading. Additions sum to 100 + 50 + 30 = 180,00 and exclusions to 40 + 60 = 100,00,
// while the value column keeps the first entry's 100,00.
TEST_F(LalurRelatoriosTest, AssessmentModeSumsEachAccountOnOneLine)
{
    analitica({2024, 3, 4}, "Multa de trânsito", 501, "2.1.01", "Multas indedutíveis", 1, reais("100"), {}, false);
    analitica({2024, 3, 5}, "Brindes", 601, "3.1.01", "Dividendos recebidos", 1, {}, reais("40"), false);
    analitica({2024, 3, 9}, "Multa fiscal", 501, "2.1.01", "Multas indedutíveis", 1, reais("50"), {}, false);
    analitica({2024, 3, 20}, "Multa de mora", 501, "2.1.01", "Multas indedutíveis", 1, reais("30"), {}, false);
    analitica({2024, 3, 21}, "Dividendos", 601, "3.1.01", "Dividendos recebidos", 1, {}, reais("60"), false);
    // Any other type adds nothing.
    AdicionarRegistroParteA(QDateTime::currentDateTime(), "x", "X", "x", "9", 1, 9, reais("1"), reais("1"), {}, false,
                            false);
    // With this title the subtitle is the plain period from PeriodoInicial to PeriodoFinal,
    // without the "ANALÍTICO" prefix and the January start of the entries report.
    fm().Titulo = "Apuracao do Lucro Real (Parte A)";
    const report::Document d = fm().rlrpImpParteA()->prepare();
    EXPECT_EQ(linhasParteA(d), (QStringList{
                                   "|2.1.01 - Multas indedutíveis|100,00|180,00|",
                                   "|3.1.01 - Dividendos recebidos|||100,00",
                               }));
    EXPECT_EQ(texto(d, "rllTitulo"), "Apuracao do Lucro Real (Parte A)");
    EXPECT_EQ(texto(d, "rllSubTitulo"), "01/03/2024 a 31/03/2024");
    // Clearing empties the table.
    AdicionarRegistroParteA({}, {}, {}, {}, {}, 0, 0, {}, {}, {}, true, false);
    // The clearing call, the only one here with the first flag true, must not add its own empty
    // row either, hence a count of 0 and not 1.
    EXPECT_EQ(fm().cdsParteA.recordCount(), 0);
}

TEST_F(LalurRelatoriosTest, GroupLinesAreBoldWithoutDateOrAmountsAndTinyAmountsDoNotPrint)
{
    // The group row is given a date and three amounts of 5 on purpose, to show that the report
    // suppresses them because of the type "S" and not because they are empty.
    AdicionarRegistroParteA(QDateTime({2024, 3, 1}, QTime(10, 0)), "2.1 - GRUPO", "S", "GRUPO", "2.1", 2, 510,
                            reais("5"), reais("5"), reais("5"), false, true);
    // 0.004 would round to 0,00 at two decimals. It prints as blank in both the value and the
    // additions column, not as a zero.
    analitica({2024, 3, 4}, "Ajuste de centavos", 501, "2.1.01", "Multas indedutíveis", 1, reais("0.004"), {}, true);
    const report::Document d = fm().rlrpImpParteA()->prepare();
    EXPECT_EQ(linhasParteA(d), (QStringList{
                                   "|*    2.1 - GRUPO|||",
                                   "|2.1.01 - Multas indedutíveis|||",
                                   "04/03/2024|Ajuste de centavos|||",
                               }));
    // A title text of neither Part A report leaves the subtitle empty.
    EXPECT_EQ(texto(d, "rllSubTitulo"), "");
}

// ---------------------------------------------------------------- layouts

TEST_F(LalurRelatoriosTest, TheTermCountsItsPagesInFiguresAndFeminineWords)
{
    assinaturas();
    // The sheet count is final - inicial + 1, so 5 to 6 gives 2 and 1 to 1 gives 1. The words
    // agree with the feminine "folha": UMA, DUAS, VINTE E UMA. The title picks the verb, "servirá"
    // for opening and "serviu" for closing; any other title leaves it empty, which is why the last
    // case expects two blanks after "que".
    struct Caso {
        int inicial, final;
        const char* titulo;
        const char* trecho;
    } casos[] = {
        {1, 12, "Termo de Abertura", "Contém este Livro 000012 (DOZE) FOLHA(S) numeradas automaticamente por "
                                     "Processamento de Dados do Nº 000001 até 000012 que servirá para o Registro de "
                                     "Apuração do Lucro Real - LALUR Nº 000003 da Empresa abaixo identificada:"},
        {1, 1, "Termo de Abertura", "000001 (UMA) FOLHA(S)"},
        {5, 6, "Termo de Encerramento", "000002 (DUAS) FOLHA(S) numeradas automaticamente por Processamento de Dados "
                                        "do Nº 000005 até 000006 que serviu para o Registro"},
        {1, 21, "Termo de Encerramento", "000021 (VINTE E UMA) FOLHA(S)"},
        {1, 2, "Outro", "até 000002 que  para o Registro"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.trecho);
        fm().PaginaInicial = c.inicial;
        fm().PaginaFinal = c.final;
        fm().Titulo = c.titulo;
        const report::Document d = fm().rlrpImpTermos()->prepare();
        ASSERT_EQ(d.pageCount(), 1);
        // The paragraph can come back as several texts, so they are joined with a blank before
        // searching; an expected passage may run across a line break.
        const QString paragrafo = d.pages[0].textsOf("rlmParagrafo").join(' ');
        EXPECT_TRUE(paragrafo.contains(c.trecho)) << paragrafo.toStdString();
        EXPECT_EQ(texto(d, "rllTitulo"), QString("LIVRO DE APURAÇÃO DO LUCRO REAL - LALUR Nº 000003"));
        EXPECT_EQ(texto(d, "rllSubTitulo"), c.titulo);
    }
    // Back to the opening term, since the loop leaves the form on its last case, the title
    // "Outro".
    fm().PaginaInicial = 1;
    fm().PaginaFinal = 12;
    fm().Titulo = "Termo de Abertura";
    const report::Document d = fm().rlrpImpTermos()->prepare();
    EXPECT_EQ(texto(d, "rlRazaoSocial"), "Serra Azul Comércio de Alimentos Ltda");
    EXPECT_EQ(texto(d, "rlEndereco"), "Rua Felipe Schmidt 315 Sala 2");
    EXPECT_EQ(texto(d, "rlCidadeUF"), "Florianópolis/SC");
    EXPECT_EQ(texto(d, "rlCNPJ"), "34.567.891/0001-84");
    // The labels of the state registration and the trade board record print even when the company
    // has no value for them; only the value stays empty.
    EXPECT_EQ(texto(d, "lbInscEstadual"), "Inscr. Estadual");
    EXPECT_EQ(texto(d, "rlInscEstadual"), "");
    EXPECT_EQ(texto(d, "lbRegistroJunta"), "Registro Junta Comercial");
    EXPECT_EQ(texto(d, "rlRegistroJunta"), "");
    EXPECT_EQ(texto(d, "rllLocalData"), hojeEscrito());
    EXPECT_EQ(texto(d, "rllResponsavel"), "Responsável: Marta Lins");
    EXPECT_EQ(texto(d, "rllCargoCPF"), "Sócia-gerente - 123.456.789-09");
    EXPECT_EQ(texto(d, "rllContador"), "Rui Prado");
    EXPECT_EQ(texto(d, "rllContadorTitulo"), "(Contador)");
    EXPECT_EQ(d.pages[0].textsOf("rllLinhaResponsavel").size(), 1);
    EXPECT_EQ(d.pages[0].textsOf("rllLinhaContador").size(), 1);

    // A PNG of the page for a person to look at.
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    const QImage png = report::renderPage(d.pages[0], 96);
    EXPECT_FALSE(png.isNull());
    // The suffix keeps a run against the server from overwriting the picture of the local run.
    EXPECT_TRUE(png.save(QString(CTB_SCREENSHOT_DIR) + "/lalur_termo" + (serverRun() ? "-servidor" : "") + ".png"));
}

TEST_F(LalurRelatoriosTest, ALastPageBeforeTheFirstPrintsNoTermAndWarns)
{
    fm().PaginaInicial = 10;
    fm().PaginaFinal = 9;
    fm().Titulo = "Termo de Abertura";
    // The warning has to be announced to the driver before the call that raises it. Only a last
    // page below the first is refused; equal pages are valid, as the 1 to 1 term shows.
    driver.expectWarning("A página final deve ser maior ou igual à página inicial.");
    fm().ImprimirTermos(true);  // a preview would fail the driver
    EXPECT_EQ(fm().PaginaInicial, 10);
    EXPECT_EQ(fm().PaginaFinal, 9);
    EXPECT_EQ(fm().Titulo, "Termo de Abertura");
}

// Sheet numbering starts at PaginaInicial, hence "Folha: 7" on the first page. The signature block
// does not depend on the title, which is left unset here.
TEST_F(LalurRelatoriosTest, PartASummaryCarriesThePlaceAndTheSignatures)
{
    assinaturas();
    fm().PaginaInicial = 7;
    analitica({2024, 3, 4}, "Multa", 501, "2.1.01", "Multas indedutíveis", 1, reais("100"), {}, true);
    const report::Document d = fm().rlrpImpParteA()->prepare();
    EXPECT_EQ(texto(d, "rllParteA"), "PARTE A - REGISTRO DOS AJUSTES DO LUCRO LÍQUIDO DO EXERCÍCIO");
    EXPECT_EQ(texto(d, "rllAdicoes") + "|" + texto(d, "rllExclusoes"), "ADIÇÕES|EXCLUSÕES");
    EXPECT_EQ(texto(d, "rldbEmpresa"), "Serra Azul Comércio de Alimentos Ltda");
    EXPECT_EQ(texto(d, "rldbCNPJ"), "CNPJ: 34.567.891/0001-84");
    EXPECT_EQ(texto(d, "rlsFolha"), "Folha: 7");
    EXPECT_EQ(texto(d, "rllExatidao"), "Reconhecemos a exatidão desta demonstração.");
    EXPECT_EQ(texto(d, "rllLocalData"), hojeEscrito());
    EXPECT_EQ(texto(d, "rllResponsavel"), "Responsável: Marta Lins");
    EXPECT_EQ(texto(d, "rllCargoCPF"), "Sócia-gerente - 123.456.789-09");
    EXPECT_EQ(texto(d, "rllContadorCRC"), "(Contador) - CRC: SC-012345/O-6");
}

// The accounts alternate 701, 702, 701, 702, 702, and four headings are expected, not two: a group
// starts when the account differs from the row before, and rows are neither sorted nor gathered by
// account. Unlike Part A, a zero amount prints as "0,00".
TEST_F(LalurRelatoriosTest, PartBStartsAGroupAtEveryChangeOfAccountOnLandscapePages)
{
    struct Linha {
        QDate data;
        const char* conta;
        const char* debito;
        const char* credito;
    } linhas[] = {
        {{2024, 3, 1}, "701Prejuízos a compensar", "100", "0"},
        {{2024, 3, 2}, "702Depreciação acelerada", "0", "20"},
        {{2024, 3, 3}, "701Prejuízos a compensar", "0", "30"},
        {{2024, 3, 4}, "702Depreciação acelerada", "5", "0"},
        {{2024, 3, 5}, "702Depreciação acelerada", "7", "0"},
    };
    auto& b = fm().cdsParteB;
    for (const Linha& l : linhas) {
        // The fields may only be set between append() and post(), which open and store the new
        // row.
        b.append();
        b.fieldByName("DATA").setValue(l.data);
        b.fieldByName("HISTORICO").setValue("Lançamento");
        b.fieldByName("MES").setValue(l.data.month());
        for (const char* zero : {"VALORCORRIGIR", "COEFICIENTE", "SALDO"})
            b.fieldByName(zero).setAsCurrency({});
        b.fieldByName("DEBITO").setAsCurrency(reais(l.debito));
        b.fieldByName("CREDITO").setAsCurrency(reais(l.credito));
        b.fieldByName("CONTA").setValue(QString::fromUtf8(l.conta));
        b.post();
    }
    // The blanks at both ends are there to be trimmed; the printed title is expected without them.
    fm().Titulo = " Controle de Valores (Parte B) ";
    const report::Document d = fm().rlrpImpParteB()->prepare();
    ASSERT_GE(d.pageCount(), 1);
    for (const auto& p : d.pages)
        EXPECT_GT(p.widthMm, p.heightMm);
    EXPECT_EQ(texto(d, "rldbConta"), "701Prejuízos a compensar 702Depreciação acelerada 701Prejuízos a compensar "
                                     "702Depreciação acelerada");
    EXPECT_EQ(texto(d, "rldbDEBITO"), "100,00 0,00 0,00 5,00 7,00");
    EXPECT_EQ(texto(d, "rldbMES"), "3 3 3 3 3");
    EXPECT_EQ(d.pages[0].textsOf("rllTitulo").join(" "), "Controle de Valores (Parte B)");
    EXPECT_EQ(d.pages[0].textsOf("rllSubTitulo").join(" "), "01/03/2024 a 31/03/2024");
    for (const char* h : {"PARA EFEITO DE CORREÇÃO MONETÁRIA", "CONTROLE DE VALORES", "(1)", "(9)", "LANÇAMENTO",
                          "REFERÊNCIA", "COEFICIENTE", "R$", "D/C"})
        EXPECT_NE(d.pages[0].findText(QString::fromUtf8(h)), nullptr) << h;

    // Its preview stays on top.
    bool noTopo = false;
    // The handler is registered first and runs when the preview opens inside ImprimirParteB. As
    // noTopo starts false, the check fails both for a preview without the flag and for a handler
    // that was never called.
    driver.expectForm("fmVisualizadorRelatorio",
                      [&](ui::Form& f) { noTopo = f.windowFlags().testFlag(Qt::WindowStaysOnTopHint); });
    fm().ImprimirParteB(true);
    EXPECT_TRUE(noTopo);
}

TEST_F(LalurRelatoriosTest, HeadingsNeverEndAPageAndPartBRepeatsItsAccountWhereItRunsOn)
{
    // Part A: a group line, an account's heading and 50 entries, then the next
    // account's heading on the page's last line, with room for no entry under it.
    sintetica("2", "ADIÇÕES", 500, 1);
    // 1 + i % 28 keeps the days between 1 and 28, so all dates are valid in March. The dates wrap
    // around: "Multa 28" falls on the 1st and "Multa 50" on the 23rd, yet "Multa 50" must print
    // last, so the rows keep the order they were added in.
    for (int i = 1; i <= 50; ++i)
        analitica({2024, 3, 1 + i % 28}, QString("Multa %1").arg(i), 501, "2.1.01", "Multas indedutíveis", 3, reais("10"), {},
                  true);
    analitica({2024, 3, 29}, "Dividendos", 601, "3.1.01", "Dividendos recebidos", 3, {}, reais("60"), true);
    fm().Titulo = "Lançamentos do Registro de Apuração do Lucro";
    const report::Document a = fm().rlrpImpParteA()->prepare();
    ASSERT_EQ(a.pageCount(), 2);
    const QString n3(6, ' ');
    const QStringList primeira = a.pages[0].textsOf("rldbHistorico"), segunda = a.pages[1].textsOf("rldbHistorico");
    // 52 lines are the group line, the heading of 501 and its 50 entries.
    EXPECT_EQ(primeira.size(), 52);
    EXPECT_EQ(primeira.last(), n3 + "Multa 50");
    EXPECT_EQ(segunda, (QStringList{n3 + "3.1.01 - Dividendos recebidos", n3 + "Dividendos"}));
    // The heading had room on page 1 (A4 less 10 mm margins: 287 mm).
    double fim = 0;
    for (const auto& it : a.pages[0].items)
        if (it.band == u"rlbDetalhe")
            fim = std::max(fim, it.rect.bottom());
    // One more line of 4.5 mm would still fit below the last entry. That proves the heading of 601
    // moved to page 2 to stay with its entry, not for lack of room; 1e-6 absorbs rounding in the
    // positions.
    EXPECT_LE(fim + 4.5, 287 + 1e-6);

    // Part B: 20 lines of one account, 30 of the next. The second heading would
    // fit under the first account's lines, but no line under it.
    auto& b = fm().cdsParteB;
    QStringList historicos;
    for (int i = 1; i <= 50; ++i) {
        b.append();
        b.fieldByName("DATA").setValue(QDate(2024, 3, 1 + i % 28));
        // The numbered texts let the last check tell whether the page breaks lost, doubled or
        // reordered a line.
        historicos << QString("Lançamento %1").arg(i);
        b.fieldByName("HISTORICO").setValue(historicos.back());
        b.fieldByName("MES").setValue(3);
        for (const char* zero : {"VALORCORRIGIR", "COEFICIENTE", "CREDITO", "SALDO"})
            b.fieldByName(zero).setAsCurrency({});
        b.fieldByName("DEBITO").setAsCurrency(reais("1"));
        b.fieldByName("CONTA").setValue(QString(i <= 20 ? "701Prejuízos a compensar" : "702Depreciação acelerada"));
        b.post();
    }
    fm().Titulo = "Controle de Valores (Parte B)";
    const report::Document d = fm().rlrpImpParteB()->prepare();
    ASSERT_EQ(d.pageCount(), 3);
    fim = 0;
    for (const auto& it : d.pages[0].items)
        if (it.band == u"rlbDetalhe")
            fim = std::max(fim, it.rect.bottom());
    // The same proof for Part B: 38 mm are still free under the 20 lines of account 701, so the
    // heading of 702 was held back because no line would fit beneath it.
    EXPECT_LE(fim + 38, 200 + 1e-6);  // landscape A4 less 10 mm margins
    EXPECT_EQ(d.pages[0].textsOf("rldbConta"), QStringList{"701Prejuízos a compensar"});
    EXPECT_EQ(d.pages[1].textsOf("rldbConta"), QStringList{"702Depreciação acelerada"});
    EXPECT_EQ(d.pages[1].textsOf("rldbHISTORICO").value(0), "Lançamento 21");
    // On page 2 the heading of 702 is printed for the first time, so it must not carry the mark of
    // a repeated one; on page 3 it must.
    EXPECT_FALSE(d.pages[1].find("rldbConta")->repeated);
    // The second account runs on to page 3 under its heading, printed again.
    EXPECT_EQ(d.pages[2].textsOf("rldbConta"), QStringList{"702Depreciação acelerada"});
    EXPECT_TRUE(d.pages[2].find("rldbConta")->repeated);
    EXPECT_NE(d.pages[2].findText("PARA EFEITO DE CORREÇÃO MONETÁRIA"), nullptr);
    // All 50 entries appear once and in order across the three pages.
    EXPECT_EQ(texto(d, "rldbHISTORICO"), historicos.join(' '));
}

TEST_F(LalurRelatoriosTest, PartAPrintedGoesThroughThePrintDialogAndReadsBackAsPdf)
{
    analitica({2024, 3, 4}, "Multa de trânsito", 501, "2.1.01", "Multas indedutíveis", 1, reais("100"), {}, true);
    analitica({2024, 3, 9}, "Multa fiscal", 501, "2.1.01", "Multas indedutíveis", 1, reais("1234.5"), {}, true);
    fm().Titulo = "Lançamentos do Registro de Apuração do Lucro";
    // The print dialog is announced before the call. The false passed to ImprimirParteA asks for
    // printing, where true asks for the preview.
    driver.expectPrint(false);
    fm().ImprimirParteA(false);

    const QString pasta = QString(CTB_REGISTERS_DIR);
    QDir().mkpath(pasta);
    const QString pdf = QDir(pasta).filePath(QString("LalurParteA") + (serverRun() ? "-servidor" : "") + ".pdf");
    ASSERT_TRUE(report::savePdf(fm().rlrpImpParteA()->prepare(), pdf));
    QProcess p;
    // Needs pdftotext on the path. "-layout" keeps the columns of a line together and the last "-"
    // sends the text to standard output. If the program cannot start, waitForFinished() returns
    // false and the test stops there.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished());
    // simplified() reduces the column padding to single blanks, so a printed line can be searched
    // as one phrase. The line of 09/03 ends with its own value and the account's sum, 100,00 +
    // 1.234,50 = 1.334,50.
    const QString t = QString::fromUtf8(p.readAllStandardOutput()).simplified();
    for (const char* trecho : {"PARTE A - REGISTRO DOS AJUSTES DO LUCRO LÍQUIDO DO EXERCÍCIO",
                               "ANALÍTICO - 01/01/2024 a 31/03/2024", "04/03/2024 Multa de trânsito 100,00",
                               "09/03/2024 Multa fiscal 1.234,50 1.334,50", "Reconhecemos a exatidão"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(trecho))) << trecho << "\n" << t.toStdString();
}

}  // namespace
