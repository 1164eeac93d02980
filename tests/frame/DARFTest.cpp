// The DARF: its dates, the dialog with its two openers, the print of two copies
// and the two exports.
#include "TestDirs.h"
#include "Controls.h"
#include "FrameFixture.h"
#include "Output.h"
#include "Preview.h"
#include "PtBr.h"
#include "uCtbDARF.h"
#include "uCtbDatasDARF.h"
#include "uCtbImpDARF.h"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <dlfcn.h>
#include <stdexcept>

using namespace ctb;
using namespace ctb::frame;

namespace {

// Dereferences the parse result directly, so pass only literals that are real dates in dd/mm/yyyy.
QDate dia(const char* ddmmyyyy) { return *ptbr::parseDate(QString::fromLatin1(ddmmyyyy)); }

// What one label printed, the lines of a wrapped text joined again.
QString impresso(const report::Page& p, const QString& rotulo) { return p.textsOf(rotulo).join(u' '); }

// The widget must really be a QLineEdit, as the static_cast checks nothing. Selecting the whole
// text first makes the keys replace the old content instead of adding to it, and sending keys
// rather than setting the text takes the same input path as a user.
void digitar(QWidget* campo, const char* texto)
{
    auto* edit = static_cast<QLineEdit*>(campo);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromUtf8(texto));
}

// What the tests expect in fields 01 and 03 for the active company of the sample database.
const QString Empresa = "Serra Azul Comércio de Alimentos Ltda / (48) 3222-4150";
const QString CNPJEmpresa = "34.567.891/0001-84";

}  // namespace

// The table pins the edges of the rules. For "A", rule 1 gives the last day of the month and rule
// 2 the 15th or the last day, by half-month. For "V", the date falls in the next month: the 20th
// under rule 1, the 15th or the last day under rule 2. The 15th still belongs to the first half,
// so 15/01/2024 gives 15/02/2024 while 20/01/2024 gives 29/02/2024. Types are case-sensitive, and
// "12" is not taken for rule "1".
TEST(DatasDARF, FollowTheTaxRules)
{
    const struct Case {
        const char *tipo, *regra, *data, *esperada;  // "" esperada: outside the rules
    } cases[] = {
        {"A", "2", "15/03/2024", "15/03/2024"}, {"A", "2", "16/03/2024", "31/03/2024"},
        {"A", "1", "10/02/2025", "28/02/2025"}, {"A", "1", "01/02/2024", "29/02/2024"},
        {"V", "1", "10/12/2024", "20/01/2025"}, {"V", "1", "31/01/2024", "20/02/2024"},
        {"V", "2", "05/11/2024", "15/12/2024"}, {"V", "2", "05/12/2024", "15/01/2025"},
        {"V", "2", "15/01/2024", "15/02/2024"}, {"V", "2", "20/01/2024", "29/02/2024"},
        {"V", "2", "16/12/2024", "31/01/2025"}, {"A", "3", "10/03/2024", ""},
        {"X", "1", "10/03/2024", ""},           {"a", "1", "10/03/2024", ""},
        {"V", "", "10/03/2024", ""},            {"V", "12", "10/03/2024", ""},
    };
    for (const Case& c : cases) {
        // An empty optional becomes an empty text, so cases inside and outside the rules go
        // through the same comparison.
        const auto r = CalcularDatasDARF(c.tipo, c.regra, dia(c.data));
        const QString texto = r ? ptbr::formatDate(*r, "dd/mm/yyyy") : QString();
        EXPECT_EQ(texto, QString::fromLatin1(c.esperada)) << c.tipo << " " << c.regra << " " << c.data;
    }
    // A null date yields no result even under a type and rule that are in the table.
    EXPECT_FALSE(CalcularDatasDARF("A", "1", QDate()).has_value());
}

// Exercises the C entry point that callers reach by name. It separates two outcomes: a rule
// outside the table still succeeds and writes the zero date, while a malformed date, a short
// buffer or a result past year 9999 returns 0 and leaves the buffer alone.
TEST(DatasDARF, TheExportReadsAndWritesYyyyMmDdOnly)
{
    // RTLD_NOLOAD loads nothing: it returns a handle only when the library is already in the
    // process, so the test runs against that same instance. The handle still counts as a
    // reference, which the dlclose at the end gives back.
    void* modulo = dlopen("libTavoCtb70.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(modulo, nullptr) << dlerror();
    // dlsym returns an untyped address, so this signature has to be kept equal to the export's by
    // hand; neither the compiler nor the linker would notice a difference.
    auto* calcular = reinterpret_cast<int (*)(const char*, const char*, const char*, char*, int)>(
        dlsym(modulo, "CalcularDatasDARF"));
    ASSERT_NE(calcular, nullptr);
    const struct Case {
        const char *tipo, *regra, *data;
        // The buffer size passed to the export, terminator included: ten characters of date need
        // 11, so 10 is refused.
        int tamanho;
        int resultado;
        const char* escrito;  // "antes": left as it was
    } cases[] = {
        {"A", "2", "2024-03-16", 11, 1, "2024-03-31"},
        {"V", "2", "2024-01-20", 11, 1, "2024-02-29"},
        {"V", "1", "2024-12-10", 32, 1, "2025-01-20"},
        {"X", "1", "2024-03-10", 11, 1, "1899-12-30"},  // the zero date
        {"A", "3", "2024-03-10", 11, 1, "1899-12-30"},
        {"A", "1", "16/03/2024", 11, 0, "antes"},
        {"A", "1", "2024-02-30", 11, 0, "antes"},
        {"A", "1", "2024-3-16", 11, 0, "antes"},
        {"A", "1", "2024-03-16T00:00", 11, 0, "antes"},
        {"A", "1", "", 11, 0, "antes"},
        {"A", "1", "2024-03-16", 10, 0, "antes"},  // no room for the date and its end
        {"V", "1", "9999-12-10", 11, 0, "antes"},  // the due date falls past year 9999
    };
    for (const Case& c : cases) {
        // Filled with a marker before the call, so that a refused call can be shown to have
        // written nothing. Its 32 bytes also cover the largest size in the table.
        char saida[32] = "antes";
        EXPECT_EQ(calcular(c.tipo, c.regra, c.data, saida, c.tamanho), c.resultado) << c.data;
        EXPECT_STREQ(saida, c.escrito) << c.data;
    }
    // Null pointers for both the date and the output are answered with 0, although the size given
    // would be enough.
    EXPECT_EQ(calcular("A", "1", nullptr, nullptr, 11), 0);
    dlclose(modulo);
}

// Adds two assessments to the sample data and wraps both ways into the dialog. abrirApuracao
// returns the dialog while it stays open without being modal; abrirRetencao runs a callback inside
// the modal one. In either case visualizar then prints and hands back the page, which vias and
// esperado turn into comparable lists.
class DARFTest : public FrameTest {
protected:
    void SetUp() override
    {
        // A skip raised in the base set-up only returns from that function, so it has to be tested
        // here before the database is used.
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        // An IR assessment of March 2024 with its payable title of 100,00.
        dm->Database1.execute(
            "insert into ACPC6001 (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, SEQUENCIA_DOCUMENTO, DATA_EMISSAO, "
            "DATA_VCTO, VALOR_DCTO) values ('01', '0000077', '00901', '1', '2024-04-01', '2024-04-19', 100)");
        // The last four columns repeat the key of the title inserted above; through them the
        // dialog finds the due date 19/04/2024 and the amount 100,00.
        dm->Database1.execute(
            "insert into ALFM20AP (APCODIGO, APDATA_INICIO, APDATA_FIM, APFILIAL, IMCODIGO, PGLOCAL, "
            "CODIGO_FORNECEDOR, NUMERO_DOCUMENTO, SEQUENCIA_DOCUMENTO) "
            "values (10, '2024-03-01', '2024-03-31', '01', 1, '01', '00901', '0000077', '1')");
        // One without period end nor title.
        dm->Database1.execute("insert into ALFM20AP (APCODIGO, APFILIAL, IMCODIGO) values (11, '01', 4)");
    }

    // The assessment window's print button on assessment `codigo`.
    TfmDARF& abrirApuracao(int codigo, const QString& mensagem, const QString& vencimento = {})
    {
        // The assessment has to be loaded first, because the dialog fills itself from the row this
        // query stands on.
        data().CarregaApuracaoImpostos(QString::number(codigo));
        MostrarDARFApuracao(mensagem, vencimento);
        // Throws instead of asserting: the fatal gtest assertions need a void function, and there
        // would be no dialog to return a reference to.
        if (!fmDARF)
            throw std::runtime_error("the DARF dialog was not created");
        EXPECT_TRUE(fmDARF->isVisible());
        EXPECT_FALSE(fmDARF->isShownModal());
        return *fmDARF;
    }
    // A withholding DARF of 1234,50, its dialog handed to `agir` while it is modal.
    void abrirRetencao(const std::function<void(TfmDARF&)>& agir, const QString& regraApuracao = "1")
    {
        // Registered before the call below, which does not return until the modal dialog is
        // closed. The callback therefore has to close it, as visualizar does.
        driver.expectForm("fmDARF", [&](ui::Form& f) {
            EXPECT_TRUE(f.isShownModal());
            agir(dynamic_cast<TfmDARF&>(f));
        });
        // The first date and the last rule give the due date, the second date and regraApuracao
        // the period. With both rules at "1", 15/03/2024 falls due on 20/04/2024 and 10/03/2024
        // gives the period 31/03/2024.
        ImprimirDARF("1708", "0000042", "NF 123", *Currency::parse("1234.5"), dia("15/03/2024"),
                     dia("10/03/2024"), "12.345.678/0001-90", regraApuracao, "1");
    }
    // "Visualizar": the page the preview shows; the dialog is closed.
    report::Page visualizar(TfmDARF& f)
    {
        // The click both prints and closes the dialog, so fields of `f` have to be checked or
        // typed before this call.
        QTest::mouseClick(f.btVisualizar, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
        report::PreviewWindow* preview = qrCtbDARF ? qrCtbDARF->Visualizador() : nullptr;
        if (!preview) {
            // Records the failure and returns an empty page, since a fatal assertion cannot be
            // used in a function that returns a value.
            ADD_FAILURE() << "no preview";
            return {};
        }
        EXPECT_TRUE(preview->isVisible());
        // One DARF preview at a time: the latest print's.
        int abertas = 0;
        // Walks the application's windows rather than trusting qrCtbDARF, which knows one preview:
        // a window left visible by an earlier print would make the count 2.
        for (QWidget* w : QApplication::topLevelWidgets())
            abertas += w->objectName() == "fmVisualizadorRelatorio" && w->isVisible();
        EXPECT_EQ(abertas, 1);
        EXPECT_FALSE(preview->isShownModal());
        EXPECT_EQ(preview->objectName(), "fmVisualizadorRelatorio");
        EXPECT_EQ(preview->pageCount(), 1);
        // Returned by value, so a test can go on checking the page after the modal callback has
        // ended.
        return preview->document().pages.at(0);
    }
    // Each field as both copies print it, "01=..." to "10=...", then both message lines.
    static QStringList vias(const report::Page& p)
    {
        // The position in the label list gives the field number: index 0 becomes "01=" and index 9
        // "10=". The first copy's fields come before the second's.
        QStringList out;
        for (const QStringList* rotulos : {&TqrCtbDARF::RotulosPrimeiraVia(), &TqrCtbDARF::RotulosSegundaVia()})
            for (int i = 0; i < rotulos->size(); ++i)
                out << QStringLiteral("%1=%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(impresso(p, rotulos->at(i)));
        out << "msg=" + impresso(p, "qrlaMsg") << "msg2=" + impresso(p, "QRLabel46");
        return out;
    }
    // Builds the list in the same order as vias, repeating `campos` for the second copy. Both must
    // change together, or correct pages will compare as different.
    static QStringList esperado(const QStringList& campos, const QString& mensagem)
    {
        QStringList out;
        for (int via = 0; via < 2; ++via)
            for (int i = 0; i < campos.size(); ++i)
                out << QStringLiteral("%1=%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(campos[i]);
        out << "msg=" + mensagem << "msg2=" + mensagem;
        return out;
    }
};

TEST_F(DARFTest, AWithholdingDARFPrintsTwoCopiesWithItsReferenceLine)
{
    // Declared outside the callback because the page is examined after the modal dialog has
    // closed.
    report::Page pagina;
    abrirRetencao([&](TfmDARF& f) {
        EXPECT_EQ(f.caption(), "Formulário de Preenchimento DARF");
        EXPECT_EQ(f.formStyle(), ui::FormStyle::StayOnTop);
        EXPECT_EQ(f.width(), 687);
        EXPECT_EQ(f.height(), 360);
        EXPECT_EQ(f.ed01->text(), Empresa);
        EXPECT_EQ(f.ma02->text(), "31/03/2024");
        EXPECT_EQ(f.ma03->text(), CNPJEmpresa);
        EXPECT_EQ(f.ma04->text(), "1708");
        EXPECT_EQ(f.ma06->text(), "20/04/2024");
        EXPECT_EQ(f.ce07->text(), "1.234,50");
        EXPECT_EQ(f.ce10->text(), "1.234,50");
        EXPECT_EQ(f.Memo1->text().split('\n').size(), 11);
        EXPECT_TRUE(f.Memo1->text().split('\n').at(3).contains("Agenda Tributária"));
        digitar(f.ma05, "REF-77");
        // Saving an image does not create missing directories, so the folder is made first; the
        // page image at the end of this test goes there too.
        QDir().mkpath(CTB_SCREENSHOT_DIR);
        EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/darf_dialog.png"));
        pagina = visualizar(f);
    });
    // Fields 08 and 09 were never typed, yet they print as "R$ 0,00" rather than blank.
    EXPECT_EQ(vias(pagina), esperado({Empresa, "31/03/2024", CNPJEmpresa, "1708", "REF-77", "20/04/2024",
                                      "R$ 1.234,50", "R$ 0,00", "R$ 0,00", "R$ 1.234,50"},
                                     "Referente Documento: 0000042 - NF 123 / 12.345.678/0001-90"));
    // Once per field: 07 and 10 in each copy.
    int vezes = 0;
    for (const report::Item* t : pagina.texts())
        vezes += t->text == "R$ 1.234,50";
    EXPECT_EQ(vezes, 4);

    // Saved from the preview as PDF and read back.
    QTemporaryDir dir;
    const QString pdf = dir.filePath("darf.pdf");
    // The answer to the save dialog must be in place before the click that opens it.
    driver.expectSaveFile(pdf);
    QTest::mouseClick(qrCtbDARF->Visualizador()->bbSalvar, Qt::LeftButton);
    QProcess p;
    // Needs the pdftotext program on the path; "-" sends the text to standard output, where it is
    // read below.
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished());
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    // pdftotext ends a page with a form feed, so one form feed means a single page.
    EXPECT_EQ(texto.count(u'\f'), 1);
    // The same four as on the page in memory: fields 07 and 10, in two copies.
    EXPECT_EQ(texto.count("R$ 1.234,50"), 4) << texto.toStdString();
    EXPECT_EQ(texto.count("REF-77"), 2);
    EXPECT_EQ(texto.count("Referente Documento: 0000042"), 2);
    EXPECT_EQ(texto.count("AUTENTICAÇÃO BANCÁRIA (Somente nas 1º e 2º vias)"), 2);
    EXPECT_TRUE(report::renderPage(pagina, 100).save(QString(CTB_SCREENSHOT_DIR) + "/darf_page.png"));
}

// Covers the filling from assessment 10, the total that is not recalculated, the precedence of the
// window's due date and the refilling of an open dialog.
TEST_F(DARFTest, AnAssessmentDARFFillsFromTheAssessmentAndItsTitleAndKeepsTheTotalAsShown)
{
    TfmDARF& f = abrirApuracao(10, "IRRF a recolher 03/2024");
    EXPECT_EQ(f.ed01->text(), Empresa);
    EXPECT_EQ(f.ma03->text(), CNPJEmpresa);
    EXPECT_EQ(f.ma02->text(), "31/03/2024");
    EXPECT_EQ(f.ma04->text(), "1708");
    EXPECT_EQ(f.ma06->text(), "19/04/2024");  // the title's due date
    EXPECT_EQ(f.ce07->text(), "100,00");
    EXPECT_EQ(f.ce10->text(), "100,00");
    // Fine and interest typed afterwards leave the total until the user types it.
    digitar(f.ce08, "10");
    // With 100,00 of principal, 10 of fine and 1 of interest the sum would be 111,00, but field 10
    // has to stay at 100,00 until 111 is typed into it.
    digitar(f.ce09, "1");
    EXPECT_EQ(f.ce10->text(), "100,00");
    digitar(f.ce10, "111");
    digitar(f.ma05, "12345");
    EXPECT_EQ(vias(visualizar(f)),
              esperado({Empresa, "31/03/2024", CNPJEmpresa, "1708", "12345", "19/04/2024", "R$ 100,00", "R$ 10,00",
                        "R$ 1,00", "R$ 111,00"},
                       "IRRF a recolher 03/2024"));
    // The dialog reads the assessment where it stands and leaves it there.
    EXPECT_EQ(data().quLFApuracaoImp.fieldByName("APCODIGO").asInteger(), 10);

    // The window's due date, written day/mm/yyyy, goes before the title's.
    TfmDARF& g = abrirApuracao(10, "IRRF", "5/04/2024");
    // The one-digit day is accepted and shown with two digits, and it wins over the title's
    // 19/04/2024.
    EXPECT_EQ(g.ma06->text(), "05/04/2024");
    // Shown again while it is open: filled again.
    data().CarregaApuracaoImpostos("11");
    // Called directly, without closing the dialog, so the checks through `g` show that the same
    // object was refilled. Assessment 11 has no title, hence the amount of zero.
    MostrarDARFApuracao("CSLL", "");
    EXPECT_EQ(g.ma04->text(), "2372");
    EXPECT_EQ(g.ce07->text(), "0,00");
}

// Alternates the two openers, so that every step after the first follows one of the other kind.
// The third step has an empty message between two withholdings: a reference line left over from
// the step before would show up there.
TEST_F(DARFTest, EveryOpeningStartsWithoutTheLastDocumentsReferenceFineAndInterestAndPrintsItsOwnMessage)
{
    const QString referente = "Referente Documento: 0000042 - NF 123 / 12.345.678/0001-90";
    const struct Passo {
        // Chooses the opener; `mensagem` is used only when this is true, as a withholding builds
        // its own line.
        bool apuracao;
        QString mensagem;  // the assessment window's
        QString linha;     // the message line printed
        QString principal;
    } passos[] = {
        {true, "IRRF a recolher 03/2024", "IRRF a recolher 03/2024", "100,00"},
        {false, {}, referente, "1.234,50"},
        {true, "", "", "100,00"},
        {false, {}, referente, "1.234,50"},
        {true, "IRRF", "IRRF", "100,00"},
    };
    int n = 0;
    for (const Passo& passo : passos) {
        SCOPED_TRACE(n++);
        // Checks the fresh state first and then types values into 05, 08 and 09, which the next
        // step would find if an opening failed to clear them.
        auto agir = [&](TfmDARF& f) {
            EXPECT_EQ(f.ma05->text(), "");
            EXPECT_EQ(f.ce08->text(), "0,00");
            EXPECT_EQ(f.ce09->text(), "0,00");
            EXPECT_EQ(f.ce07->text(), passo.principal);
            EXPECT_EQ(f.ce10->text(), passo.principal);
            digitar(f.ma05, "999");
            digitar(f.ce08, "5");
            digitar(f.ce09, "2");
            const report::Page p = visualizar(f);
            EXPECT_EQ(impresso(p, "qrlaMsg"), passo.linha);
            EXPECT_EQ(impresso(p, "QRLabel46"), passo.linha);
            EXPECT_EQ(impresso(p, "qrlaNumReferencia2"), "999");
            EXPECT_EQ(impresso(p, "qrlaVlrMulta2"), "R$ 5,00");
            EXPECT_EQ(impresso(p, "qrlaVlrJuros"), "R$ 2,00");
        };
        // The assessment dialog is handed over directly, while the modal one has to run the same
        // lambda from inside the driver's callback.
        if (passo.apuracao)
            agir(abrirApuracao(10, passo.mensagem));
        else
            abrirRetencao(agir);
    }
}

// Three sources of a missing date are tried: an assessment without data, a text that is no
// calendar date and a rule outside the table. The field must stay blank in each, and the other
// fields must still be filled.
TEST_F(DARFTest, DatesThatCannotBeHadLeaveTheirFieldsBlank)
{
    // No period end, no title, no due date from the window.
    TfmDARF& f = abrirApuracao(11, "CSLL");
    EXPECT_TRUE(f.ma02->isBlank());
    EXPECT_TRUE(f.ma06->isBlank());
    EXPECT_EQ(f.ma04->text(), "2372");
    EXPECT_EQ(f.ce07->text(), "0,00");
    // Blank dates must print as empty text in both copies, while the missing amount prints as
    // zero.
    report::Page p = visualizar(f);
    for (const char* rotulo : {"qrlaPeriodoApur", "qrlaDataVcto", "qrlaPeriodoApur2", "qrlaDataVcto2"})
        EXPECT_EQ(impresso(p, rotulo), "") << rotulo;
    EXPECT_EQ(impresso(p, "qrlaVlrPrincipal2"), "R$ 0,00");

    // A due date from the window that is no date.
    TfmDARF& g = abrirApuracao(10, "IRRF", "31/02/2024");
    // Assessment 10 does have a title due on 19/04/2024, but an invalid date from the window is
    // not replaced by it.
    EXPECT_TRUE(g.ma06->isBlank());

    // A withholding while the dialog shows: written into it, not shown again.
    ImprimirDARF("1708", "0000042", "NF 123", *Currency::parse("1234.5"), dia("15/03/2024"), dia("10/03/2024"),
                 "12.345.678/0001-90", "1", "1");
    // No form was announced to the driver for the call above, because with the dialog already open
    // ImprimirDARF fills it and returns.
    EXPECT_FALSE(g.isShownModal());
    EXPECT_EQ(g.ma06->text(), "20/04/2024");
    // The message is now the withholding's, no longer "IRRF". Printing also closes the dialog, so
    // the next withholding opens it as modal again.
    EXPECT_EQ(impresso(visualizar(g), "qrlaMsg"), "Referente Documento: 0000042 - NF 123 / 12.345.678/0001-90");

    // A rule outside the table gives no period, rather than 30/12/1899.
    abrirRetencao(
        [&](TfmDARF& h) {
            // Rule "3" affects the period alone; the due date has its own rule, still "1", and
            // comes out as before.
            EXPECT_TRUE(h.ma02->isBlank());
            EXPECT_EQ(h.ma06->text(), "20/04/2024");
            EXPECT_EQ(impresso(visualizar(h), "qrlaPeriodoApur"), "");
        },
        "3");
}

// Guards the printed geometry. The second copy repeats the first 107.5 mm lower: the frame moves
// from 5.6 to 113.1 and the value box of field 10 from 69.1 to 176.6.
TEST_F(DARFTest, TheFirstCopysBoxesStandAtTheirMillimetresAndTheSecondCopyBelow)
{
    report::Page p;
    abrirRetencao([&](TfmDARF& f) { p = visualizar(f); });
    EXPECT_EQ(p.widthMm, 210);
    EXPECT_EQ(p.heightMm, 297);
    // Band coordinates; the band starts at the 10 mm margins.
    const struct Caixa {
        QString nome;
        double x, y, w, h;
    } caixas[] = {
        {"qrshMoldura", 6.6, 5.6, 177.9, 94.9},      {"qrshColuna", 6.6, 5.6, 78.7, 94.9},
        {"qrshCabecalho", 6.6, 5.6, 78.7, 28.1},     {"qrimLogo", 8.3, 7.3, 13.9, 13.6},
        {"qrshCampo01", 6.6, 33.1, 78.7, 12.2},      {"qrshMensagem", 6.6, 45.0, 78.7, 16.5},
        {"qrshLegenda02", 85.0, 5.6, 47.0, 8.3},     {"qrshValor02", 131.3, 5.6, 53.3, 8.3},
        {"qrshLegenda03", 85.0, 13.6, 47.0, 8.3},    {"qrshValor06", 131.3, 37.4, 53.3, 8.3},
        {"qrshLegenda07", 85.0, 45.3, 47.0, 8.3},    {"qrshValor09", 131.3, 61.2, 53.3, 8.3},
        {"qrshLegenda10", 85.0, 69.1, 47.0, 8.3},    {"qrshValor10", 131.3, 69.1, 53.3, 8.3},
        {"qrshMolduraVia2", 6.6, 113.1, 177.9, 94.9}, {"QRImage1", 8.3, 114.8, 13.9, 13.6},
        {"qrshValor10Via2", 131.3, 176.6, 53.3, 8.3},
    };
    for (const Caixa& c : caixas) {
        const report::Item* item = p.find(c.nome);
        // A fatal assertion, because the lines below dereference the item.
        ASSERT_NE(item, nullptr) << c.nome.toStdString();
        // Moves band coordinates to page coordinates by adding the margins: the frame at 6.6, 5.6
        // is expected at 16.6, 15.6 on the page.
        const QRectF esperado(10 + c.x, 10 + c.y, c.w, c.h);
        EXPECT_NEAR(item->rect.left(), esperado.left(), 1e-6) << c.nome.toStdString();
        EXPECT_NEAR(item->rect.top(), esperado.top(), 1e-6) << c.nome.toStdString();
        EXPECT_NEAR(item->rect.width(), esperado.width(), 1e-6) << c.nome.toStdString();
        EXPECT_NEAR(item->rect.height(), esperado.height(), 1e-6) << c.nome.toStdString();
    }
    // Box 11 of the second copy, and its caption.
    const report::Item* onze = p.find("qrlaNum11Via2");
    ASSERT_NE(onze, nullptr);
    EXPECT_EQ(onze->text, "11");
    EXPECT_NEAR(onze->rect.left(), 10 + 85.3, 1e-6);
    EXPECT_NEAR(onze->rect.top(), 10 + 185.9, 1e-6);
    EXPECT_EQ(onze->font, (report::Font{"Arial", 12, true}));
    const report::Item* legenda = p.find("qrlaLegenda11Via2");
    ASSERT_NE(legenda, nullptr);
    EXPECT_EQ(legenda->text, QString("AUTENTICAÇÃO BANCÁRIA (Somente nas 1º e 2º vias)"));
    EXPECT_NEAR(legenda->rect.left(), 10 + 91.6, 1e-6);
    EXPECT_NEAR(legenda->rect.top(), 10 + 186.5, 1e-6);
    EXPECT_EQ(legenda->font, (report::Font{"Arial", 7, true}));
    // Items keep the family they ask for, "Arial", as checked above; this mapping names the font
    // that stands in for it.
    EXPECT_EQ(report::fontFamilyFor("Arial"), "Liberation Sans");
}

// Amounts cross the C interface as integers with four decimal places, so 12345678 means 1234.5678.
// Dates are taken as yyyy-mm-dd, and a bad one ends in a warning that names which date it was.
TEST_F(DARFTest, TheExportTakesItsAmountAsTenThousandthsAndRefusesAMalformedDate)
{
    void* modulo = dlopen("libTavoCtb70.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(modulo, nullptr) << dlerror();
    using Imprimir = void(const char*, const char*, const char*, int64_t, const char*, const char*, const char*,
                          const char*, const char*);
    // As with the date export, the type written above must match the real function argument by
    // argument, since nothing checks the cast.
    auto* imprimir = reinterpret_cast<Imprimir*>(dlsym(modulo, "ImprimirDARF"));
    ASSERT_NE(imprimir, nullptr);

    driver.expectWarning("DARF não emitido: a data de vencimento \"15/03/2024\" não é uma data no formato aaaa-mm-dd.");
    imprimir("1708", "0000042", "NF 123", 12345000, "15/03/2024", "2024-03-10", "12.345.678/0001-90", "1", "1");
    // This text has the right shape but names a day that does not exist, so checking the pattern
    // alone would let it through.
    driver.expectWarning("DARF não emitido: a data de apuração \"2024-02-30\" não é uma data no formato aaaa-mm-dd.");
    imprimir("1708", "0000042", "NF 123", 12345000, "2024-03-15", "2024-02-30", "12.345.678/0001-90", "1", "1");
    // Both refusals came before a dialog was created. This check has to stay ahead of the
    // successful call below.
    EXPECT_FALSE(fmDARF);

    driver.expectForm("fmDARF", [&](ui::Form& form) {
        auto& f = dynamic_cast<TfmDARF&>(form);
        // Rule 2 applied to 10/03/2024, in the first half, gives the 15th; applied to the due
        // date's 16/03/2024, in the second half, it gives the last day of April.
        EXPECT_EQ(f.ma02->text(), "15/03/2024");
        EXPECT_EQ(f.ma06->text(), "30/04/2024");
        EXPECT_EQ(f.ce07->text(), "1.234,57");  // shown to the cent
        EXPECT_EQ(f.ce10->text(), "1.234,57");
        EXPECT_EQ(impresso(visualizar(f), "QRLabel46"), "Referente Documento: 0000042 - NF 123 / 12.345.678/0001-90");
    });
    imprimir("1708", "0000042", "NF 123", 12345678, "2024-03-16", "2024-03-10", "12.345.678/0001-90", "2", "2");
    dlclose(modulo);
}
