// Printing a report's text to a character printer: the bytes it gets, the print
// dialog before it, the print command that takes them, and the preview printing
// through it.
#include "SampleRegister.h"
#include "TextoHostil.h"

#include "Controls.h"
#include "Output.h"
#include "Preview.h"
#include "QtPrinters.h"
#include "Report.h"
#include "UiDriver.h"

#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace ctb;
using namespace ctb::report;
using test::UiTest;

namespace {

Document twoPages()
{
    db::ClientDataSet cds(QStringLiteral("cdsDiario"));
    sample::load(cds, sample::entries(90, 3));
    Report r(QStringLiteral("rlDiario"));
    sample::buildRegister(r, cds, 1);
    return r.prepare();
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A print command that keeps what it is given: its printer argument and the bytes.
class TextPrint : public UiTest {
protected:
    void SetUp() override
    {
        QFile s(dir.filePath("lp.sh"));
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("printf '%s' \"$1\" > \"$2/printer\"\ncat > \"$2/bytes\"\nexit \"$3\"\n");
    }
    QString command(int exitCode = 0) const
    {
        return QStringLiteral("/bin/sh \"%1\" %p \"%2\" %3").arg(dir.filePath("lp.sh"), dir.path()).arg(exitCode);
    }
    QByteArray bytes() const { return readAll(dir.filePath("bytes")); }
    QTemporaryDir dir;
};

}  // namespace

TEST_F(TextPrint, ThePrinterGetsWindows1252LinesEndedByCrLfAndAFormFeedPerPage)
{
    const Document doc = twoPages();
    ASSERT_GE(doc.pageCount(), 2);
    const QByteArray b = textForPrinter(doc);
    EXPECT_EQ(b.count('\f'), doc.pageCount());
    EXPECT_TRUE(b.endsWith("\r\n\f"));
    EXPECT_EQ(b.count('\n'), b.count("\r\n"));
    EXPECT_TRUE(b.contains("DI\xC1RIO GERAL CONT\xC1" "BIL"));
    EXPECT_EQ(fromWindows1252(b).remove('\r').remove('\f'), toText(doc).remove('\f') + "\n");
}

TEST_F(TextPrint, ThePrinterAndTheBytesOfEachCopyGoToThePrintCommand)
{
    // No print queue exists headless: the dialog's choices are given as it leaves them.
    const QByteArray b = textForPrinter(twoPages());
    const struct {
        int copias;
        QByteArray esperado;
    } casos[] = {{1, b}, {2, b + b}, {0, b}};
    for (const auto& c : casos) {
        sendText(b, {QStringLiteral("Fila1"), QString(), c.copias}, command());
        EXPECT_EQ(bytes(), c.esperado) << c.copias;
        EXPECT_EQ(readAll(dir.filePath("printer")), "Fila1") << c.copias;
    }
}

TEST_F(TextPrint, PrintingToAFileWritesTheCopiesThereAndRunsNoCommand)
{
    const Document doc = twoPages();
    const QString arquivo = dir.filePath("impresso.prn");
    QPrinter printer;
    printer.setCopyCount(2);
    driver.expectPrintToPdf(arquivo);
    EXPECT_TRUE(printText(doc, printer, command()));
    EXPECT_EQ(readAll(arquivo), textForPrinter(doc) + textForPrinter(doc));
    EXPECT_FALSE(QFile::exists(dir.filePath("bytes")));

    try {
        sendText("x", {QStringLiteral("Fila1"), dir.filePath("nao/existe.prn"), 1}, command());
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.text(), "Não foi possível gravar a impressão em " + dir.filePath("nao/existe.prn") + ".");
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("bytes")));
}

TEST_F(TextPrint, ACancelledDialogPrintsNothingAndNoPrinterAFailingCommandRaise)
{
    const Document doc = twoPages();
    QPrinter printer;
    driver.expectPrint(false);
    EXPECT_FALSE(printText(doc, printer, command()));
    EXPECT_FALSE(QFile::exists(dir.filePath("bytes")));

    try {
        sendText("x", {}, command());
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.text(), "Nenhuma impressora escolhida.");
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("bytes")));
    EXPECT_THROW(sendText("x", {QStringLiteral("Fila1"), {}}, command(3)), ReportError);
    EXPECT_THROW(sendText("x", {QStringLiteral("Fila1"), {}}, QStringLiteral("/nao/existe/lp %p")), ReportError);
}

TEST_F(TextPrint, ThePreviewPrintsTheTextWhenGivenACommand)
{
    const Document doc = twoPages();
    driver.expectForm("fmVisualizadorRelatorio", [](ui::Form& f) {
        QTest::mouseClick(dynamic_cast<PreviewWindow&>(f).bbImprimir, Qt::LeftButton);
    });
    driver.expectPrintToPdf(dir.filePath("impresso.prn"));
    preview(doc, {}, command());
    EXPECT_EQ(readAll(dir.filePath("impresso.prn")), textForPrinter(doc));
}

TEST(TextPrintCommand, ThePrinterNameIsOneWholeArgumentAndNoShellReadsIt)
{
    const struct {
        const char* comando;
        const char* impressora;
        QStringList argumentos;
    } casos[] = {
        {"lp -d %p -o raw", "HP Laser; rm x", {"lp", "-d", "HP Laser; rm x", "-o", "raw"}},
        {"lp -d %p -o raw", "a\"b c", {"lp", "-d", "a\"b c", "-o", "raw"}},
        {"lp -d %p", "$HOME *", {"lp", "-d", "$HOME *"}},
        {"/bin/sh \"/a b/lp.sh\" -P%p", "a\"b c", {"/bin/sh", "/a b/lp.sh", "-Pa\"b c"}},
        {"  ", "Fila1", {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(printCommand(QString::fromUtf8(c.comando), QString::fromUtf8(c.impressora)), c.argumentos)
            << c.comando << " / " << c.impressora;
}

TEST_F(TextPrint, APrinterNameWithShellSyntaxReachesTheCommandWhole)
{
    const QString nome = "Fila; touch \"" + dir.filePath("tocado") + "\"";
    sendText("x", {nome, {}}, command());
    EXPECT_EQ(QString::fromUtf8(readAll(dir.filePath("printer"))), nome);
    EXPECT_EQ(bytes(), "x");
    EXPECT_FALSE(QFile::exists(dir.filePath("tocado")));
}

TEST_F(TextPrint, ARuleOnATextsLineLeavesTheTextsBlanksAlone)
{
    Report r(QStringLiteral("rlRodape"));
    r.setPage(PageSetup::a4().margins(10, 10, 10, 10));
    Band& b = r.pageFooter(5);
    b.line("rldrRegra", 0, 0, 190, 0);
    b.text("rllbVersao", {140, 0.5, 50, 4}, QStringLiteral("(Versão: 110713.11)")).right();
    const QString texto = toText(r.prepare());
    EXPECT_TRUE(texto.endsWith(QStringLiteral("-(Versão: 110713.11)"))) << texto.toStdString();
}

// Files of other programs are read and written back byte for byte, the five
// bytes the code page leaves without a letter included.
TEST(Windows1252, EveryByteReadIsWrittenBackAsItWas)
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes += char(b);
    EXPECT_EQ(toWindows1252(fromWindows1252(bytes)), bytes);
    EXPECT_EQ(toWindows1252(QStringLiteral("ação € \u0081\u009d 中")), QByteArray("a\xe7\xe3o \x80 \x81\x9d ?"));
}

// Every character one byte of the file, in its composed form, "?" where the code
// page has none: a look-alike never becomes the separator it resembles, and a
// width counted in characters is the width in bytes.
TEST(Windows1252, EachCharacterIsOneByteAndNoLookAlikeBecomesASeparator)
{
    const struct {
        QString texto;
        QByteArray bytes;
    } casos[] = {
        {QStringLiteral("a\uFF0Cb\uFF1Bc\uFE54d\uFF5Ce\u2223f"), "a?b?c?d?e?f"},
        {QStringLiteral("Pedido 12\uFF1B parc 1"), "Pedido 12? parc 1"},
        {QStringLiteral("e\u0301 \u00E9 E\u0301"), "\xE9 \xE9 \xC9"},
        {QStringLiteral("Compra \u2153 \uFB01m \U0001F600 x\u200By"), "Compra ? ?m ? x?y"},
        {QStringLiteral("\u4E2D\u6587 \u20AC \u0301"), "?? \x80 ?"},
        {test::kTextoHostil, "?\r\n?\t\"a;b,c|d;?\xE9\re\nf??\tg ?h\r\n??x?yi"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(toWindows1252(c.texto), c.bytes) << c.texto.toStdString();
        EXPECT_EQ(codePageText(c.texto), fromWindows1252(c.bytes)) << c.texto.toStdString();
    }
    EXPECT_EQ(toWindows1252Lines(QStringLiteral("e\u0301\nx\uFF0C")), QByteArray("\xE9\r\nx?"));
}

// A file another program or a person wrote, read as it was written: a UTF-8
// mark dropped and the rest UTF-8; a file that is UTF-8 and holds a character
// beyond ASCII as UTF-8; any other as Windows-1252.
TEST(TextFile, IsReadInTheEncodingItWasWrittenIn)
{
    const QString acao = QStringLiteral("Venda à vista; ação");
    const struct {
        const char* nome;
        QByteArray bytes;
        QString texto;
    } casos[] = {
        {"Windows-1252", toWindows1252(acao), acao},
        {"UTF-8", acao.toUtf8(), acao},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + acao.toUtf8(), acao},
        {"ASCII with a UTF-8 mark", "\xEF\xBB\xBF" "abc\r\n", QStringLiteral("abc\r\n")},
        {"ASCII", "abc", QStringLiteral("abc")},
        {"only the mark", "\xEF\xBB\xBF", QString()},
        {"Windows-1252 ending in a letter UTF-8 would start a sequence with", "pre\xE7", QStringLiteral("preç")},
        {"Windows-1252 that starts like a mark", "\xEF\xBB", QStringLiteral("ï»")},
        {"UTF-8 outside the code page", QStringLiteral("\u4E2D \U0001F600").toUtf8(), QStringLiteral("\u4E2D \U0001F600")},
    };
    for (const auto& c : casos)
        EXPECT_EQ(fromTextFile(c.bytes), c.texto) << c.nome;
}

// A text print counts its columns as the printer gets them: a history holding
// what the code page lacks, a decomposed accent and an emoji leaves the amount
// in the column where a plain history leaves it.
TEST(TextPrintColumns, AHistoryOfAnyCharactersLeavesTheAmountInItsColumn)
{
    auto detalhes = [](const QString& historico) {
        std::vector<sample::Entry> linhas = sample::entries(3, 1);
        for (sample::Entry& e : linhas)
            e.history = historico;
        db::ClientDataSet cds(QStringLiteral("cdsDiario"));
        sample::load(cds, linhas);
        Report r(QStringLiteral("rlDiario"));
        sample::buildRegister(r, cds, 1);
        QList<QByteArray> out;
        for (const QByteArray& l : textForPrinter(r.prepare()).split('\n'))
            if (l.size() > 2 && l.at(2) == '/')
                out << l;
        return out;
    };
    const QList<QByteArray> simples = detalhes(QStringLiteral("Compra a prazo"));
    const QList<QByteArray> hostis = detalhes(QStringLiteral("Compra \u2153 \uFB01m \U0001F600 x\u200By e\u0301") +
                                              test::TextoHostilAte(25));
    ASSERT_EQ(hostis.size(), 3);
    ASSERT_EQ(hostis.size(), simples.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hostis[i].size(), simples[i].size()) << hostis[i].constData();
        EXPECT_EQ(hostis[i].right(20), simples[i].right(20));
        const qsizetype historico = simples[i].indexOf("Compra");
        EXPECT_EQ(hostis[i].mid(historico, 43), QByteArray("Compra ? ?m ? x?y \xE9?  ? \"a;b,c|d;?\xE9 e f?? g"))
            << QString::fromLatin1(hostis[i].mid(historico, 43)).toStdString();
    }
}
