// The EPP guide's print forms: the guide's boxes and computed texts, the month's
// movement with its totals, F3 without them, the simplified form, and the files
// the preview saves, read back.
#include "Controls.h"
#include "DbControls.h"
#include "GuiaEPPFixture.h"
#include "Output.h"
#include "Preview.h"
#include "SearchRows.h"
#include "TavoCtb70.h"
#include "TestDirs.h"
#include "uLFGuiaEPPImpressao.h"
#include "uLFGuiaEPPSimples.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace ctb;
using namespace ctb::fiscal_books;
using namespace ctb::test::epp;
using ctb::test::LinhaLivro;

namespace {

// Period given to most guides below. The dates in movimentoDeMarco and the month limits in the SQL
// of somas spell out March 2024 on their own, so changing this constant alone would leave the
// guide without its movement.
const QDate Marco(2024, 3, 1);

// The texts an object printed, on every page.
QStringList textos(const report::Document& doc, const QString& objeto)
{
    // Results follow page order, then the order within the page. An object that printed nowhere
    // adds nothing, so comparing with a one-element list also proves that the object printed
    // exactly once in the whole document.
    QStringList out;
    for (const report::Page& p : doc.pages)
        out << p.textsOf(objeto);
    return out;
}

// Items printed by a band, on every page.
int itensDaBanda(const report::Document& doc, const QString& banda)
{
    // Counts printed items, not rows: a movement line with several texts adds several. The result
    // is therefore only compared with zero.
    int n = 0;
    for (const report::Page& p : doc.pages)
        n += int(std::count_if(p.items.begin(), p.items.end(), [&](const report::Item& i) { return i.band == banda; }));
    return n;
}

QString pdfTexto(const QString& pdf)
{
    // Needs the pdftotext program on the PATH; if it cannot start, waitForFinished returns false
    // and the expectation fails. "-layout" keeps the columns side by side and "-" sends the text
    // to standard output. Each page ends with a form feed, which the callers use to count and
    // split pages.
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    EXPECT_TRUE(p.waitForFinished());
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace

// Tests write their rows first, then load a guide in a window, press a print key and inspect the
// document that the preview held. Expected totals come from SQL over the same rows, so the printed
// sums are checked against a second calculation.
class GuiaEPPImpressaoTest : public GuiaEPPFixture {
protected:
    void TearDown() override
    {
        // Both windows are closed whichever of them the test opened, and before the base fixture
        // takes down what it set up for them.
        fechar(fmLFGuiaEPP);
        fechar(fmLFGuiaEPPSimples);
        GuiaEPPFixture::TearDown();
    }

    // The month of March 2024 of company 1 with entries typed "E" and "e", an
    // exit, a line without type of an operation of type "A", and lines of
    // another company, of the ISS book and of April that are not its own.
    void movimentoDeMarco()
    {
        // Code 00009 exists both as a customer and as a supplier, with different names and CNPJs,
        // so the printed party shows which of the two tables a line was looked up in.
        dm->Database1.execute("insert into AUGC0301 (CODIGO_CLIENTE, NOME, CGC_CNPJ) values ('00007', 'Cliente Sete', '11.111.111/0001-11')");
        dm->Database1.execute("insert into AUGC0301 (CODIGO_CLIENTE, NOME, CGC_CNPJ) values ('00009', 'Cliente Nove', '33.333.333/0001-33')");
        dm->Database1.execute("insert into AUGC0501 (FCOD, FNOME, FCNPJ_CIC) values ('00009', 'Fornecedor Nove', '22.222.222/0001-22')");
        fx->operacao({.codigo = "502", .cfop = "05102", .tipo = "1"});
        fx->operacao({.codigo = "503", .cfop = "01102", .tipo = "A"});
        // Fills what the lines have in common: March 2024 and operation 502. Amounts are written
        // with a decimal comma, as in "100,5". Lines that differ in company, book, month or
        // operation are changed after the call.
        auto l = [](const char* numero, int dia, const char* movimento, const char* emitente, const char* base,
                    const char* icms, const char* outras, const char* isento) {
            return LinhaLivro{.movimento = movimento, .data = QDate(2024, 3, dia), .base = valor(base),
                              .icms = valor(icms), .outras = valor(outras), .numero = numero, .emitente = emitente,
                              .operacao = "502", .isento = valor(isento)};
        };
        // With no movement type, its operation 503 of type "A" is what sets this line apart. The
        // form names the supplier for it, while the totals count it as an exit.
        LinhaLivro semTipo = l("000004", 20, "", "00009", "300", "36", "0", "0");
        semTipo.operacao = "503";
        // Each stray line breaks just one condition of the month's selection: company 2, book
        // "ISS" or a date in April. Their large round amounts would stand out in any list or total
        // they slipped into.
        LinhaLivro outraEmpresa = l("000009", 5, "E", "00009", "9000", "900", "0", "0"),
                   iss = l("000008", 5, "S", "00007", "8000", "800", "0", "0"),
                   abril = l("000007", 5, "E", "00009", "7000", "700", "0", "0");
        outraEmpresa.empresa = 2;
        iss.tipo = "ISS";
        abril.data = QDate(2024, 4, 5);
        linhas({l("000001", 2, "S", "00007", "1000", "170", "50", "10"), l("000002", 5, "E", "00009", "400", "48", "20", "0"),
                l("000003", 5, "e", "00009", "100,5", "12,06", "0", "5"), semTipo, outraEmpresa, iss, abril});
    }

    // The guide of March 2024 with known boxes, loaded in the full guide window.
    TfmLFGuiaEPP& guiaDeMarco(const Valores& extra = {})
    {
        // The range must match the guide's EFCODIGO of 2, since the caption of box 27 is built
        // from it: "Faixa 2 - Desconto 10".
        faixa(2, "0", "100", "10");
        // The amounts form a chain: 1234,56 less 37,03 is 1197,53; less 119,75 is 1077,78; less
        // 12,5 is 1065,28, the value stored in EGAPOSDEVEDORICMS. The two middle balances are not
        // stored here, so the form has to compute them.
        Valores v = {{"EGLIVRO", "3"},
                     {"EGPAGINA", "5"},
                     {"EFCODIGO", "2"},
                     {"EGNUMEROEMPREGADOS1", "3"},
                     {"EGNUMEROEMPREGADOS4", "6"},
                     {"EGENTRADASCOMICMS", "500,5"},
                     {"EGANTESDEVEDORICMS", "1234,56"},
                     {"EGBENEFICIODECRETO", "37,03"},
                     {"EGBENEFICIODESCONTO", "119,75"},
                     {"EGBENEFICIOOUTROS", "12,5"},
                     {"EGAPOSDEVEDORICMS", "1065,28"},
                     {"EGAPOSICMSSUBSTITUICAO", "44"}};
        // A column given in extra replaces the default above or is added to it.
        for (const auto& [coluna, texto] : extra)
            v[coluna] = texto;
        // The guide is saved before the window opens and is then loaded by its code. The returned
        // reference is to the global window, so it is good only until fechar or TearDown closes
        // it.
        const int codigo = guiaGravada(1, Marco, v);
        ShowJanelaCtb("fmLFGuiaEPP");
        ctb::test::Aberta(fmLFGuiaEPP).CarregarLFGuiaEPP(codigo);
        return *fmLFGuiaEPP;
    }

    // A key on the guide window, or "Imprimir" for Key_unknown.
    static void pressionar(TfmLFGuiaEPPComum& f, Qt::Key tecla)
    {
        // Key_unknown stands for the button, which lets one loop cover all the ways to print. Real
        // keys are sent to the period box, not to the window, as when the user presses them while
        // editing.
        if (tecla == Qt::Key_unknown)
            f.bbImprimir->click();
        else
            QTest::keyClick(f.dbedPeriodo, tecla);
    }

    // The form a key gives (none: "Imprimir"), as its modal preview shows it;
    // `salvar`, when given, is saved through the preview's "Salvar".
    report::Document imprimir(TfmLFGuiaEPPComum& f, Qt::Key tecla, const QString& salvar = {})
    {
        // Filled inside the handler, because the preview is modal and its window need not outlive
        // the key press.
        report::Document doc;
        // The handler is registered before the key is pressed: the press does not return until the
        // modal preview closes, so nothing could be registered in between.
        driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& w) {
            auto& preview = dynamic_cast<report::PreviewWindow&>(w);
            doc = preview.document();
            // While the preview is open the button must be disabled and impressao set, so that a
            // second print cannot start. Both are checked again after it closes, when they must be
            // back as they were.
            EXPECT_FALSE(f.bbImprimir->isEnabled());
            EXPECT_TRUE(f.impressao);
            if (!salvar.isEmpty())
                QTest::mouseClick(preview.bbSalvar, Qt::LeftButton);
        });
        // The file name is queued ahead as well, since the save dialog opens from the click made
        // inside the preview's handler.
        if (!salvar.isEmpty())
            driver.expectSaveFile(salvar);
        pressionar(f, tecla);
        driver.verify();
        EXPECT_TRUE(f.bbImprimir->isEnabled());
        EXPECT_FALSE(f.impressao);
        return doc;
    }

    // The form saved as PDF through the preview, and its text read back.
    report::Document imprimirPdf(TfmLFGuiaEPPComum& f, Qt::Key tecla, QString& texto)
    {
        // The directory and the PDF in it are deleted when this function returns, so the text is
        // read here and handed back through the parameter.
        QTemporaryDir dir;
        const QString pdf = dir.filePath("guia.pdf");
        report::Document doc = imprimir(f, tecla, pdf);
        texto = pdfTexto(pdf);
        // One form feed per page, so this compares the pages in the saved file with the pages in
        // the preview.
        EXPECT_EQ(texto.count(u'\f'), doc.pageCount());
        return doc;
    }

    // The month's own sums of the four columns over the entries or the other
    // lines, as the database adds them.
    QStringList somas(bool entradas)
    {
        // Cancelled and denied lines are not left out, so this suits only months without them; the
        // test that has them uses somaQueConta. The coalesce on the type matters: a null compared
        // with 'E' gives neither true nor false, and the line would drop out of both sums.
        QStringList out;
        // The order base, others, ICMS, exempt must stay the same as in the loops over "Base",
        // "Out", "Icms" and "Isento", because the lists are compared position by position.
        for (const char* coluna : {"BASE_CALCULO", "VL_OUTRAS", "VL_ICMS", "VL_ISENTO"})
            out << ptbr::formatNumber(
                scalar(QString("select coalesce(sum(%1), 0) from ALFM2001 where IAUX2 = 1 and DATA_DOC_FIS >= '2024-03-01' "
                               "and DATA_DOC_FIS < '2024-04-01' and coalesce(AUX1, '') in ('IMP', '') and "
                               "upper(coalesce(TIPO_MOVIMENTO_ESC, '')) %2 'E'")
                           .arg(coluna, entradas ? "=" : "<>"))
                    .asCurrency(),
                FormatoTotalEPP);
        return out;
    }
};

TEST_F(GuiaEPPImpressaoTest, TheSecondFormListsTheMonthWithItsOtherPartyAndTotals)
{
    movimentoDeMarco();
    QString texto;
    // The movement is already stored at this point; the form reads it when F2 is pressed.
    const report::Document doc = imprimirPdf(guiaDeMarco(), Qt::Key_F2, texto);
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.name, "rlLFGuiaEPPImpressao");

    // The company's lines of the month, kind "IMP" or none, by date and number.
    EXPECT_EQ(textos(doc, "rldbNUMERO_DOCUMENTO"), (QStringList{"000001", "000002", "000003", "000004"}));
    // Code 00009 prints as the supplier for "E" and for the untyped line of operation 503, but as
    // the customer for the lowercase "e" of 000003, although the totals count that line as an
    // entry.
    EXPECT_EQ(textos(doc, "rldbNomeEmitente"),
              (QStringList{"Cliente Sete", "Fornecedor Nove", "Cliente Nove", "Fornecedor Nove"}));
    EXPECT_EQ(textos(doc, "rldbCNPJEmitente"), (QStringList{"11.111.111/0001-11", "22.222.222/0001-22",
                                                            "33.333.333/0001-33", "22.222.222/0001-22"}));
    EXPECT_EQ(textos(doc, "rldbBASE_CALCULO"), (QStringList{"1.000,00", "400,00", "100,50", "300,00"}));

    // "E" and "e" are entries; every other line an exit. The database's sums.
    const QStringList entradas = somas(true), saidas = somas(false);
    // The sums are also pinned as figures, so a mistake in somas cannot agree with the same
    // mistake on the form. Entry base: 400 + 100,50 = 500,50; exit base: 1000 + 300 = 1.300,00,
    // the 300 coming from the untyped line.
    EXPECT_EQ(entradas, (QStringList{"500,50", "20,00", "60,06", "5,00"}));
    EXPECT_EQ(saidas, (QStringList{"1.300,00", "50,00", "206,00", "10,00"}));
    QStringList impressasE, impressasS;
    // Printed totals are gathered in the column order of somas. A total printed twice would make
    // the list longer and fail the comparison.
    for (const char* s : {"Base", "Out", "Icms", "Isento"}) {
        impressasE << textos(doc, QString("qrlaE") + s);
        impressasS << textos(doc, QString("qrlaS") + s);
    }
    EXPECT_EQ(impressasE, entradas);
    EXPECT_EQ(impressasS, saidas);
    EXPECT_TRUE(doc.pages[0].findText("Totalizador - Saídas"));

    // The page read back from the saved PDF: the header, the book's page and the totals.
    for (const QString& t : {QString("Estadodo Rio Grande do Sul"), QString("Guia Informativa Simplificada"),
                             QString("Página: 5"), QString("Livro: 3"), QString("Totalizador - Saídas")})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
    for (const QString& v : entradas + saidas)
        EXPECT_TRUE(texto.contains(v)) << v.toStdString();
    // 9.000,00 is the base of 000009, the line of company 2.
    EXPECT_FALSE(texto.contains("9.000,00"));
    // Saving an image does not create missing folders, so the directory is made first.
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(report::renderPage(doc.pages[0], 100).save(QString(CTB_SCREENSHOT_DIR) + "/epp_guide_f2_page.png"));
}

// Covers lines that stay in the list but lose their figures. The expected labels are worked out
// here in SQL, apart from the code that prints them.
TEST_F(GuiaEPPImpressaoTest, ALineThatCountsNowherePrintsItsLabelAndAddsToNoTotal)
{
    mesComLinhasForaDosTotais();
    const report::Document doc = imprimir(guiaDeMarco(), Qt::Key_F2);

    // Every line of the month listed by number; one that counts with its
    // figures, one that does not with its label in their place, denied over
    // cancelled, as the test's own SQL tells them.
    db::Query q(dm->Database1);
    // The fiscal note's own situation wins over the line's when there is a note, and the left join
    // keeps lines without one. Situation '04' is tested first, so a line both denied and cancelled
    // is denied. There is no filter by month, so the table must hold only the lines of this one.
    q.setSql("select l.NUMERO_DOCUMENTO, l.BASE_CALCULO, case "
             "when coalesce(d.FMNFCODSITUACAO, l.FMCODSITUACAO, '') = '04' then 'D E N E G A D A' "
             "when coalesce(l.FMCANCELADO, 'N') = 'S' or l.TIPO_MOVIMENTO_ESC = 'C' "
             "or coalesce(d.FMNFCANCELADO, 'N') = 'S' then 'C A N C E L A D A' else '' end as ROTULO "
             "from ALFM2001 l left join ALFM20NF d on d.FMNFCODIGO = l.FMNFCODIGO order by l.NUMERO_DOCUMENTO");
    q.open();
    QStringList numeros, bases, rotulos;
    for (q.first(); !q.eof(); q.next()) {
        numeros << q.fieldByName("NUMERO_DOCUMENTO").asString();
        // Literals of different lengths in a CASE can come back padded with blanks, so the label
        // is trimmed before it is tested for empty.
        const QString rotulo = q.fieldByName("ROTULO").asString().trimmed();
        // A line goes to one list or the other, never both: the form prints either its base or its
        // label, so these lists are shorter than the list of numbers.
        if (rotulo.isEmpty())
            bases << texto(q.fieldByName("BASE_CALCULO").asCurrency());
        else
            rotulos << rotulo;
    }
    q.close();
    // Fixed counts keep the comparisons below from passing on empty lists. Of 13 lines, 4 denied
    // and 5 cancelled leave 4 with figures.
    ASSERT_EQ(numeros.size(), 13);
    EXPECT_EQ(rotulos.count("D E N E G A D A"), 4);
    EXPECT_EQ(rotulos.count("C A N C E L A D A"), 5);
    EXPECT_EQ(textos(doc, "rldbNUMERO_DOCUMENTO"), numeros);
    EXPECT_EQ(textos(doc, "rldbBASE_CALCULO"), bases);
    EXPECT_EQ(textos(doc, "rllaSituacao"), rotulos);

    // The totals add only the lines that count.
    const std::pair<const char*, const char*> colunas[] = {
        {"Base", "l.BASE_CALCULO"}, {"Out", "l.VL_OUTRAS"}, {"Icms", "l.VL_ICMS"}, {"Isento", "l.VL_ISENTO"}};
    // Pairs the suffix of each total's object with its column. The "l." prefix is the alias of the
    // book's lines in the conditions passed to somaQueConta.
    for (const auto& [soma, coluna] : colunas) {
        // No coalesce is needed for entries, since a null type can never equal 'E'. The exits
        // below need it, or lines without a type would be lost.
        EXPECT_EQ(textos(doc, QString("qrlaE") + soma),
                  QStringList{texto(somaQueConta(coluna, "upper(l.TIPO_MOVIMENTO_ESC) = 'E'"))}) << soma;
        EXPECT_EQ(textos(doc, QString("qrlaS") + soma),
                  QStringList{texto(somaQueConta(coluna, "upper(coalesce(l.TIPO_MOVIMENTO_ESC, '')) <> 'E'"))}) << soma;
    }
    // A fixed figure beside the SQL sums, so that the two sides cannot be wrong in the same way
    // unnoticed.
    EXPECT_EQ(textos(doc, "qrlaEBase"), QStringList{"400.004,00"});
}

// Runs each form with a different stored page, including zero, and checks the four captions that
// carry the employee dates.
TEST_F(GuiaEPPImpressaoTest, PageNumberAndEmployeeDatesFollowTheGuide)
{
    struct Caso {
        Qt::Key tecla;
        QDate periodo;
        // Page as stored in the guide; primeira is the number expected on the first sheet. A
        // stored 5 prints as 5, while a stored 0 starts at 1.
        const char* pagina;
        int primeira;
        QStringList datas;
        QString objetoPagina;
    };
    // The dates share the last day of the month before the period, cut where a month is shorter.
    // For May 2025 that is 30/04, which gives 30/03 and 30/05 but 28/02. For March 2024 it is
    // 29/02, so every date falls on the 29th.
    const Caso casos[] = {
        {Qt::Key_unknown, QDate(2025, 5, 1), "1", 1, {"28/02/25", "30/03/25", "30/04/25", "30/05/25"}, "QRSysData3"},
        {Qt::Key_F2, QDate(2024, 3, 1), "5", 5, {"29/12/23", "29/01/24", "29/02/24", "29/03/24"}, "RLSystemInfo1"},
        {Qt::Key_F3, QDate(2024, 3, 1), "0", 1, {"29/12/23", "29/01/24", "29/02/24", "29/03/24"}, "RLSystemInfo1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.objetoPagina.toStdString() + " " + c.pagina);
        // Two cases use the same company and period, so the previous guide is removed before the
        // next is saved.
        dm->Database1.execute("delete from ALFC26EG");
        const int codigo = guiaGravada(1, c.periodo, {{"EGPAGINA", c.pagina}});
        ShowJanelaCtb("fmLFGuiaEPP");
        ctb::test::Aberta(fmLFGuiaEPP).CarregarLFGuiaEPP(codigo);
        const report::Document doc = imprimir(*fmLFGuiaEPP, c.tecla);
        EXPECT_EQ(doc.firstPageNumber, c.primeira);
        // value(0) gives an empty text when nothing was printed, so the check fails instead of
        // reading past the end of the list.
        EXPECT_EQ(textos(doc, c.objetoPagina).value(0), QString("Página: %1").arg(c.primeira));
        QStringList rotulos;
        // Listed from the oldest date to the newest, which is not the order of the label numbers.
        for (const char* n : {"QRLabel8", "QRLabel7", "QRLabel13", "QRLabel12"})
            rotulos << textos(doc, n);
        QStringList esperados;
        for (const QString& d : c.datas)
            esperados << "Nº Empregados em " + d;
        EXPECT_EQ(rotulos, esperados);
    }
}

TEST_F(GuiaEPPImpressaoTest, TheBoxesAndTheComputedBalances)
{
    // No movement is stored in this test, so the boxes are checked on an empty month. The values
    // come from guiaDeMarco.
    TfmLFGuiaEPP& f = guiaDeMarco();
    for (Qt::Key tecla : {Qt::Key_unknown, Qt::Key_F2}) {
        SCOPED_TRACE(tecla == Qt::Key_unknown ? "Imprimir" : "F2");
        const report::Document doc = imprimir(f, tecla);
        ASSERT_GE(doc.pageCount(), 1);
        EXPECT_EQ(textos(doc, "qrlaLivro"), QStringList{"Livro: 3"});
        // Read from the company's row instead of being written here, so the check follows whatever
        // the fixture registered.
        EXPECT_EQ(textos(doc, "rldbCNPJ"),
                  QStringList{"CNPJ: " + scalar("select PAEMPCNPJ from AUGC01PA where PACODIGO = 1").asString()});
        EXPECT_EQ(textos(doc, "rldbRazao"), QStringList{"Razão: Serra Azul Comércio de Alimentos Ltda"});
        EXPECT_EQ(textos(doc, "rldbPeriodo"), QStringList{"Período: 03/24"});
        EXPECT_EQ(textos(doc, "qrdbEGNUMEROEMPREGADOS1"), QStringList{"3"});
        EXPECT_EQ(textos(doc, "qrdbEGNUMEROEMPREGADOS4"), QStringList{"6"});
        EXPECT_EQ(textos(doc, "qrdbEGENTRADASCOMICMS"), QStringList{"500,50"});
        EXPECT_EQ(textos(doc, "qrdbEGANTESDEVEDORICMS"), QStringList{"1.234,56"});
        EXPECT_EQ(textos(doc, "rldbAntesBeneficios"), QStringList{"1.234,56"});
        // 1234,56 less the 37,03 of EGBENEFICIODECRETO. Taking off the discount of 119,75 as well
        // gives the 1.077,78 expected in QRDBText32.
        EXPECT_EQ(textos(doc, "QRDBText24"), QStringList{"1.197,53"});
        EXPECT_EQ(textos(doc, "QRLabel40"), QStringList{"27.Benefícios Art. 11, II (Faixa 2 - Desconto 10)"});
        EXPECT_EQ(textos(doc, "qrdbEGBENEFICIODESCONTO"), QStringList{"119,75"});
        EXPECT_EQ(textos(doc, "QRDBText32"), QStringList{"1.077,78"});
        // "ICMS a Recolher": the month's row only.
        EXPECT_EQ(textos(doc, "rldbRecolherData"), QStringList{"03/24"});
        EXPECT_EQ(textos(doc, "rldbRecolherProprio"), QStringList{"1.065,28"});
        EXPECT_EQ(textos(doc, "rldbRecolherST"), QStringList{"44,00"});
        // The first form's own boxes.
        const bool primeiro = tecla == Qt::Key_unknown;
        // The second form prints nothing under these names, so textos returns an empty list for
        // F2.
        EXPECT_EQ(textos(doc, "QRDBText30"), primeiro ? QStringList{"1.197,53"} : QStringList{});
        EXPECT_EQ(textos(doc, "QRLabel42"),
                  primeiro ? QStringList{"28.Benefícios Art.11, II"} : QStringList{});
        EXPECT_EQ(textos(doc, "QRDBText33"), primeiro ? QStringList{"12,50"} : QStringList{});
    }

    // Without a range, the caption alone (its closing blank not printed); a
    // balance below the benefits prints negative.
    dm->Database1.execute("update ALFC26EG set EFCODIGO = 0, EGBENEFICIODESCONTO = 2000");
    // The update went straight to the table, so the guide is loaded again for the window to see
    // it. The balance becomes 1197,53 - 2000 = -802,47.
    f.CarregarLFGuiaEPP(int(guia().fieldByName("EGCODIGO").asInteger()));
    const report::Document doc = imprimir(f, Qt::Key_F3);
    EXPECT_EQ(textos(doc, "QRLabel40"), QStringList{"27.Benefícios Art. 11, II"});
    EXPECT_EQ(textos(doc, "QRDBText32"), QStringList{"-802,47"});
}

TEST_F(GuiaEPPImpressaoTest, F3PrintsNoMovementAndNoTotalsWhateverTheMonthHolds)
{
    movimentoDeMarco();
    TfmLFGuiaEPP& f = guiaDeMarco();
    // Printing with F2 first proves that the month has lines to show; without that, the zeros
    // expected for F3 would also hold for an empty month.
    const report::Document comMovimento = imprimir(f, Qt::Key_F2);
    ASSERT_GT(itensDaBanda(comMovimento, "rlbnMov"), 0);
    const report::Document doc = imprimir(f, Qt::Key_F3);
    ASSERT_EQ(doc.pageCount(), 1);
    for (const char* banda : {"rlbnMovCab", "rlbnMov", "rlbnMovRod"})
        EXPECT_EQ(itensDaBanda(doc, banda), 0) << banda;
    EXPECT_FALSE(doc.pages[0].findText("Totalizador - Saídas"));
    EXPECT_TRUE(textos(doc, "qrlaEBase").isEmpty());
    // The header and the guide's boxes print as with the movement.
    EXPECT_EQ(textos(doc, "QRDBText32"), QStringList{"1.077,78"});
    EXPECT_TRUE(doc.pages[0].findText("Estadodo Rio Grande do Sul"));
}

// The button's form also lists the movement and its totals, and is told apart from the F2 form by
// its document name.
TEST_F(GuiaEPPImpressaoTest, TheFirstFormSavedAsPDF)
{
    movimentoDeMarco();
    QString texto;
    const report::Document doc = imprimirPdf(guiaDeMarco(), Qt::Key_unknown, texto);
    EXPECT_EQ(doc.name, "qrLFGuiaEPPImpressao");
    EXPECT_EQ(textos(doc, "rldbNUMERO_DOCUMENTO").size(), 4);
    for (const QString& t : {QString("Página: 5"), QString("28.Benefícios Art.11, II"),
                             QString("1.197,53"), QString("1.077,78"), QString("Fornecedor Nove")})
        EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
    for (const QString& v : somas(true) + somas(false))
        EXPECT_TRUE(texto.contains(v)) << v.toStdString();
    // Box 28 prints no employees or discount that are not the guide's.
    EXPECT_FALSE(texto.contains("Emp.:")) << texto.toStdString();
}

// A month longer than a page: each page numbered on from the guide's page, the
// rows in order over the pages, the totals once after the last row and equal to
// the database's sums, whatever case or absence the movement type has.
TEST_F(GuiaEPPImpressaoTest, AMovementOverSeveralPagesKeepsTheBooksNumberingAndItsTotals)
{
    dm->Database1.execute("insert into AUGC0301 (CODIGO_CLIENTE, NOME, CGC_CNPJ) values ('00007', 'Cliente Sete', '11.111.111/0001-11')");
    dm->Database1.execute("insert into AUGC0501 (FCOD, FNOME, FCNPJ_CIC) values ('00009', 'Fornecedor Nove', '22.222.222/0001-22')");
    fx->operacao({.codigo = "502", .cfop = "05102", .tipo = "1"});
    // Six spellings repeated over 90 lines, 15 of each. Only "E" and "e" count as entries; the
    // empty type and the "X" fall among the exits.
    const char* const tipos[] = {"E", "e", "S", "s", "", "X"};
    std::vector<LinhaLivro> ls;
    // Takes whole cents, so the amounts are exact and no rounding can separate the printed sums
    // from the database's.
    auto centavos = [](std::int64_t c) { return Currency::fromRaw(c * 100); };
    // Days run from 1 to 28 and start again, so date order differs from number order: day 1 holds
    // 000001, 000029, 000057 and 000085. The "others" and exempt amounts are zero on some lines.
    for (int i = 0; i < 90; ++i)
        ls.push_back({.movimento = tipos[i % 6], .data = QDate(2024, 3, 1 + i % 28),
                      .base = centavos(12345 * (i + 1)), .icms = centavos(2099 * (i + 1)),
                      .outras = centavos(701 * (i % 5)), .numero = QString("%1").arg(i + 1, 6, 10, QChar('0')),
                      .emitente = i % 2 ? "00009" : "00007", .operacao = "502", .isento = centavos(333 * (i % 3))});
    linhas(ls);
    // A type the book left null counts as an exit too.
    dm->Database1.execute("update ALFM2001 set TIPO_MOVIMENTO_ESC = null where NUMERO_DOCUMENTO = '000005'");
    // Commits the null while keeping the transaction open for the queries that follow.
    dm->IBTransaction1().commitRetaining();

    QString texto;
    const report::Document doc = imprimirPdf(guiaDeMarco(), Qt::Key_F2, texto);
    // Three pages at least, so there is one that is neither the first nor the last.
    ASSERT_GE(doc.pageCount(), 3);
    for (int p = 0; p < doc.pageCount(); ++p) {
        // The count goes on from the guide's page 5, so the second sheet prints 6 and the third 7.
        // The book number repeats on every sheet.
        EXPECT_EQ(doc.pages[p].textsOf("RLSystemInfo1"), QStringList{QString("Página: %1").arg(5 + p)}) << p;
        EXPECT_EQ(doc.pages[p].textsOf("qrlaLivro"), QStringList{"Livro: 3"}) << p;
        EXPECT_TRUE(texto.section(u'\f', p, p).contains(QString("Página: %1").arg(5 + p))) << p;
    }
    QStringList numeros = textos(doc, "rldbNUMERO_DOCUMENTO"), esperados;
    for (int i = 1; i <= 90; ++i)
        esperados << QString("%1").arg(i, 6, 10, QChar('0'));
    // Rebuilds the form's order from the numbers alone: line n was dated day (n - 1) % 28 + 1, so
    // 29 shares day 1 with 1. On the same day the texts can be compared directly because they are
    // all padded to six digits.
    std::sort(esperados.begin(), esperados.end(), [&](const QString& a, const QString& b) {
        const int da = (a.toInt() - 1) % 28, db = (b.toInt() - 1) % 28;
        return da != db ? da < db : a < b;
    });
    EXPECT_EQ(numeros, esperados);
    // The totals: once, on the last page, as the database adds the lines.
    const QStringList entradas = somas(true), saidas = somas(false);
    QStringList impressasE, impressasS;
    for (const char* s : {"Base", "Out", "Icms", "Isento"}) {
        impressasE << textos(doc, QString("qrlaE") + s);
        impressasS << textos(doc, QString("qrlaS") + s);
        // One on the last page here, and one in the whole document by the list comparison below,
        // which rules out a total repeated on earlier pages.
        EXPECT_EQ(doc.pages.back().textsOf(QString("qrlaE") + s).size(), 1) << s;
    }
    EXPECT_EQ(impressasE, entradas);
    EXPECT_EQ(impressasS, saidas);
    // The last page is taken by its index, not as the last section: the text ends in a form feed,
    // so an empty section follows it.
    const QString ultima = texto.section(u'\f', doc.pageCount() - 1, doc.pageCount() - 1);
    for (const QString& v : entradas + saidas)
        EXPECT_TRUE(ultima.contains(v)) << v.toStdString();
    EXPECT_EQ(texto.count("Totalizador - Saídas"), 1);
}

// The preview's other outputs carry the same month: its rows and its totals.
TEST_F(GuiaEPPImpressaoTest, TheSecondFormSavedAsTextWebPageAndRichText)
{
    movimentoDeMarco();
    TfmLFGuiaEPP& f = guiaDeMarco();
    const QStringList totais = somas(true) + somas(false);
    for (const char* extensao : {"txt", "html", "rtf"}) {
        SCOPED_TRACE(extensao);
        // A new directory on each pass, so a file left by an earlier format cannot be read by
        // mistake. Only the extension changes between passes, so it alone decides the format
        // saved.
        QTemporaryDir dir;
        const QString arquivo = dir.filePath(QString("guia.") + extensao);
        imprimir(f, Qt::Key_F2, arquivo);
        QFile a(arquivo);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly));
        // The searched texts are plain ASCII, which reads the same whatever encoding the format
        // uses. An accented text in this list would depend on it.
        const QString conteudo = QString::fromLatin1(a.readAll());
        for (const QString& t : totais + QStringList{"000004", "22.222.222/0001-22", "1.077,78"})
            EXPECT_TRUE(conteudo.contains(t)) << t.toStdString();
    }
}

// A guide that cannot be saved is not printed: every print key of both windows
// says why and leaves the typed guide as it was, "Imprimir" usable.
TEST_F(GuiaEPPImpressaoTest, AGuideThatCannotBeSavedSaysWhyAndPrintsNothing)
{
    ShowJanelaCtb("fmLFGuiaEPP");
    TfmLFGuiaEPPComum* completa = fmLFGuiaEPP;
    // The null entry stands for the simplified window, which does not exist yet when this list is
    // built. It is created on its turn, after the full window is closed, and completa must not be
    // used from then on.
    for (TfmLFGuiaEPPComum* f : {completa, static_cast<TfmLFGuiaEPPComum*>(nullptr)}) {
        if (!f) {
            fechar(fmLFGuiaEPP);
            ::CriaJanelaCtb("fmLFGuiaEPPSimples");
            f = fmLFGuiaEPPSimples;
        }
        for (Qt::Key tecla : {Qt::Key_unknown, Qt::Key_F2, Qt::Key_F3}) {
            SCOPED_TRACE(f->objectName().toStdString() + " " + std::to_string(int(tecla)));
            f->bbNovo->click();
            // An empty period is what stops the guide from being saved. The book number is typed
            // only to see whether it survives the refused print.
            guia().fieldByName("EGPERIODO").clear();
            guia().fieldByName("EGLIVRO").setText("4");
            // Counted before the press, so the check below sees just the windows this key opened.
            const std::size_t vistos = driver.seen().size();
            driver.expectWarning("Selecione um período válido");
            pressionar(*f, tecla);
            driver.verify();
            // The warning alone: no preview opened behind it.
            EXPECT_EQ(driver.seen().size(), vistos + 1);
            // Still in insertion with the typed value: the failed save neither posted nor dropped
            // the record.
            EXPECT_EQ(guia().state(), db::DataSetState::Insert);
            EXPECT_EQ(guia().fieldByName("EGLIVRO").asInteger(), 4);
            EXPECT_TRUE(f->bbImprimir->isEnabled());
            EXPECT_FALSE(f->impressao);
            // Drops the refused guide, so that the next key starts from a new one.
            guia().cancel();
        }
    }
    // None of the six attempts, three keys in each of two windows, may leave a guide in the table.
    EXPECT_EQ(scalar("select count(*) from ALFC26EG").asInt(), 0);
}

TEST_F(GuiaEPPImpressaoTest, TheSimplifiedFormOnEveryKey)
{
    movimentoDeMarco();
    // 300 + 25 + 1,5 makes the 326,5 of EGAPOSICMSPROPRIO, which is stored here along with its
    // parts.
    const int codigo = guiaGravada(1, Marco,
                                   {{"EGLIVRO", "2"},
                                    {"EGPAGINA", "7"},
                                    {"EGRECEITATRIBUTAVEL", "10000"},
                                    {"EGICMSCALCULADO", "300"},
                                    {"EGAPOSDEVEDORICMS", "25"},
                                    {"EGAPOSATUALIZACAOMONETARIA", "1,5"},
                                    {"EGAPOSICMSPROPRIO", "326,5"}});
    ::CriaJanelaCtb("fmLFGuiaEPPSimples");
    TfmLFGuiaEPPSimples& f = *fmLFGuiaEPPSimples;
    f.CarregarLFGuiaEPP(codigo);
    // In this window all three ways of printing give the same form, so the same checks run for
    // each. Only the first pass also saves a PDF; texto stays empty in the others.
    for (Qt::Key tecla : {Qt::Key_unknown, Qt::Key_F2, Qt::Key_F3}) {
        QString texto;
        const report::Document doc = tecla == Qt::Key_unknown ? imprimirPdf(f, tecla, texto) : imprimir(f, tecla);
        ASSERT_EQ(doc.pageCount(), 1);
        EXPECT_EQ(doc.name, "qrLFGuiaEPPImpressaoSimples");
        EXPECT_EQ(textos(doc, "qrlaEGRECEITATRIBUTAVEL"), QStringList{"18. Receita Bruta Mensal Tributável:"});
        EXPECT_EQ(textos(doc, "qrdbEGRECEITATRIBUTAVEL"), QStringList{"10.000,00"});
        EXPECT_EQ(textos(doc, "qrdbEGICMSCALCULADO"), QStringList{"300,00"});
        EXPECT_EQ(textos(doc, "qrdbEGAPOSICMSPROPRIO"), QStringList{"326,50"});
        EXPECT_EQ(textos(doc, "QRSysData1"), QStringList{"Página: 7"});
        EXPECT_EQ(textos(doc, "qrlaLivro"), QStringList{"Livro: 2"});
        EXPECT_EQ(textos(doc, "qrdbRazao"), QStringList{"Razão: Serra Azul Comércio de Alimentos Ltda"});
        // The 24 boxes in the window's order, and no movement.
        QStringList numeros;
        // Reads the box numbers from the start of each caption, in the order the page holds them.
        // A caption without a number would add an empty text and break the comparison. The 24
        // boxes give 28 entries, because 06, 07, 11 and 17 also have an ".a".
        for (const report::Item* i : doc.pages[0].texts())
            if (i->name.startsWith("qrlaEG"))
                numeros << QRegularExpression("^\\d\\d(\\.a)?").match(i->text).captured(0);
        EXPECT_EQ(numeros, (QStringList{"01", "02", "03", "04", "05", "06", "06.a", "07", "07.a", "08", "09", "10", "11",
                                        "11.a", "12", "13", "14", "15", "16", "17", "17.a", "18", "19", "20", "21",
                                        "22", "23", "24"}));
        // 000001 is a document of the month stored above, so its absence shows that the movement
        // was left out and not merely empty.
        EXPECT_FALSE(doc.pages[0].findText("000001"));
        if (tecla == Qt::Key_unknown) {
            for (const QString& t : {QString("18. Receita Bruta Mensal Tributável:"), QString("10.000,00"),
                                     QString("19. Valor do ICMS Calculado:"), QString("300,00"),
                                     QString("22. ICMS a Recolher Próprio"), QString("326,50"), QString("Página: 7")})
                EXPECT_TRUE(texto.contains(t)) << t.toStdString() << "\n" << texto.toStdString();
            QDir().mkpath(CTB_SCREENSHOT_DIR);
            EXPECT_TRUE(
                report::renderPage(doc.pages[0], 100).save(QString(CTB_SCREENSHOT_DIR) + "/epp_simplified_page.png"));
        }
    }
}

// Covers a print that fails while reading the movement, and checks that the same window can still
// print afterwards.
TEST_F(GuiaEPPImpressaoTest, AFailingMovementFreesTheFormAndGivesImprimirBack)
{
    movimentoDeMarco();
    // Every line of the book now fails to be read.
    dm->Database1.execute("alter table ALFM2001 add FALHA computed by (1 / (IAUX2 - IAUX2))");
    // A change to a table takes effect only on commit, so it is committed before the window opens
    // and reads the book. The lines were inserted earlier, while the table was still as usual.
    dm->IBTransaction1().commitRetaining();
    TfmLFGuiaEPP& f = guiaDeMarco();
    // F3 is expected to fail as well, although it prints no movement: the month is read for that
    // form too.
    for (Qt::Key tecla : {Qt::Key_unknown, Qt::Key_F2, Qt::Key_F3}) {
        driver.expectError("");
        pressionar(f, tecla);
        driver.verify();
        // Stops the test here if no window was seen, because back() on an empty list is undefined.
        ASSERT_FALSE(driver.seen().empty());
        // The user's sentence, and the database's own reason as the box's detail.
        EXPECT_TRUE(driver.seen().back().shown.text.contains("Valor numérico fora dos limites permitidos."));
        EXPECT_TRUE(driver.seen().back().shown.detail.contains("Integer divide by zero"));
        EXPECT_TRUE(f.bbImprimir->isEnabled());
        EXPECT_FALSE(f.impressao);
    }
    // The guide window goes on: with the book readable again, it prints.
    dm->Database1.execute("alter table ALFM2001 drop FALHA");
    // Committed so that the next read no longer meets the failing column. The print below uses the
    // same window that failed three times, and imprimir checks its button and impressao once more.
    dm->IBTransaction1().commitRetaining();
    EXPECT_EQ(textos(imprimir(f, Qt::Key_F2), "rldbNUMERO_DOCUMENTO").size(), 4);
}
