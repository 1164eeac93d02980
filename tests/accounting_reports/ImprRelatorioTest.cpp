// Previewing and printing the listings as the report window does: the form by
// report type, the preview on top with the datasets' controls off, the fast
// print's text handed to the machine's print command, the graphic print read
// back from a PDF, cancelled dialogs, and a type without a form.
#include "ListagensFixture.h"
#include "TextoHostil.h"
#include "Controls.h"
#include "Preview.h"
#include "Report.h"
#include "uImprComum.h"
#include "uImprRelatorio.h"

#include "Output.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace ctb::report;

namespace {

class ImprRelatorioTest : public ListagensFixture {
protected:
    void SetUp() override
    {
        ListagensFixture::SetUp();
        if (IsSkipped())
            return;
        // A print command that keeps the bytes it is given.
        QFile s(dir.filePath("lp.sh"));
        ASSERT_TRUE(s.open(QIODevice::WriteOnly));
        s.write("cat > \"$1/bytes\"\n");
        s.close();
        dm->ConfigMaquina().setValue("Relatorios/ComandoImpressao",
                                     QStringLiteral("/bin/sh \"%1\" \"%2\"").arg(dir.filePath("lp.sh"), dir.path()));
        impressao.dDataInicial = QDate(2024, 3, 1);
        impressao.dDataFinal = QDate(2024, 3, 31);
    }
    void TearDown() override
    {
        if (dm)
            dm->ConfigMaquina().remove("Relatorios/ComandoImpressao");
        ListagensFixture::TearDown();
    }
    QByteArray impresso() const
    {
        QFile f(dir.filePath("bytes"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    OpcoesImpressao impressao;
};

}  // namespace

TEST_F(ImprRelatorioTest, EveryReportTypeHasAForm)
{
    for (int tipo = 0; tipo <= 11; ++tipo)
        EXPECT_TRUE(TemFormImpressao(tipo)) << tipo;
    EXPECT_FALSE(TemFormImpressao(12));
    // Nothing shows for a type without one (the driver fails on anything shown).
    impressao.tipoRelatorio = 12;
    VisualizarRelatorio(dados, impressao, QString(), QString());
}

TEST_F(ImprRelatorioTest, ThePreviewShowsTheTypesFormOnTopWithTheDatasetsControlsOff)
{
    const struct {
        int tipo;
        ClientDataSet* conjunto;
        const char* titulo;
    } casos[] = {
        {4, &dados.cdsRazao, "RAZÃO ANALÍTICO"},
        {8, &dados.cdsDiario, "DIÁRIO GERAL CONTÁBIL"},
        {9, &dados.cdsMvtoCCus, "MOVIMENTO CENTRO CUSTO/CONTA"},
    };
    razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31));
    diario(QDate(2024, 3, 1), QDate(2024, 3, 31));
    centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31));
    for (const auto& c : casos) {
        impressao.tipoRelatorio = c.tipo;
        bool mostrou = false;
        driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& f) {
            auto& w = dynamic_cast<PreviewWindow&>(f);
            mostrou = true;
            EXPECT_EQ(w.formStyle(), ui::FormStyle::StayOnTop) << c.tipo;
            EXPECT_EQ(w.document().pages.at(0).textsOf(objimpr::Titulo), QStringList{c.titulo}) << c.tipo;
            EXPECT_TRUE(c.conjunto->controlsDisabled()) << c.tipo;
        });
        VisualizarRelatorio(dados, impressao, "  ", dados.sPeriodoIMPRESSAO_DRE_ACUMULATIVO);
        EXPECT_TRUE(mostrou) << c.tipo;
        EXPECT_FALSE(c.conjunto->controlsDisabled()) << c.tipo;
    }
}

TEST_F(ImprRelatorioTest, FastPrintHandsTheTextToThePrintCommandAndSoDoesThePreview)
{
    diario(QDate(2024, 3, 1), QDate(2024, 3, 31));
    impressao.tipoRelatorio = 8;
    impressao.rxspFolha = 5;
    // No print queue exists headless: the dialog prints to a file, as a user may choose.
    driver.expectPrintToPdf(dir.filePath("bytes"));
    VisualizarRelatorio(dados, impressao, QStringLiteral("Rápida"), QString());
    const QByteArray b = impresso();
    EXPECT_TRUE(b.contains("DI\xC1RIO GERAL CONT\xC1" "BIL\r\n")) << QString::fromLatin1(b).toStdString();
    EXPECT_TRUE(b.contains("Per\xEDodo: 01/03/2024 \xE0 31/03/2024"));
    EXPECT_TRUE(b.contains("005\r\n"));
    EXPECT_TRUE(b.contains("(Vers\xE3o: 110713.11)"));
    EXPECT_TRUE(b.endsWith("\r\n\f"));
    EXPECT_EQ(b.count('\f'), 1);
    EXPECT_FALSE(dados.cdsDiario.controlsDisabled());

    QFile::remove(dir.filePath("bytes"));
    driver.expectForm("fmVisualizadorRelatorio", [](ui::Form& f) {
        QTest::mouseClick(dynamic_cast<PreviewWindow&>(f).bbImprimir, Qt::LeftButton);
    });
    driver.expectPrintToPdf(dir.filePath("bytes"));
    VisualizarRelatorio(dados, impressao, QString(), QString());
    EXPECT_TRUE(impresso().contains("DI\xC1RIO GERAL CONT\xC1" "BIL\r\n"));
}

TEST_F(ImprRelatorioTest, TheLedgerPreviewsWideAndPrintsItsCharacterPrinterLayout)
{
    par(1, 4, 3, QDate(2024, 3, 15), "25.55", {"NF1", 12, 9001, "PAGTO AO BANCO"});
    razao(3, QDate(2024, 3, 15), QDate(2024, 3, 15));
    impressao.tipoRelatorio = 4;
    driver.expectForm("fmVisualizadorRelatorio", [](ui::Form& f) {
        auto& w = dynamic_cast<PreviewWindow&>(f);
        // On screen the history stands on the entry's line, in the width the other columns leave.
        const Item* historico = w.document().pages.at(0).find("rldbmeHistorico");
        const Item* data = w.document().pages.at(0).find("rldbData");
        const Item* debito = w.document().pages.at(0).find("rldbVlrDebito");
        ASSERT_NE(historico, nullptr);
        ASSERT_NE(data, nullptr);
        ASSERT_NE(debito, nullptr);
        EXPECT_GE(historico->rect.width(), 40);
        EXPECT_NEAR(historico->rect.right(), debito->rect.left(), 2);
        EXPECT_DOUBLE_EQ(historico->rect.top(), data->rect.top());
        QTest::mouseClick(w.bbImprimir, Qt::LeftButton);
    });
    driver.expectPrintToPdf(dir.filePath("bytes"));
    VisualizarRelatorio(dados, impressao, QString(), QString());
    // The date whole and the document in its own column, the batch, the cost
    // centre, the contra-account and the history on the line below, as "Rápida" prints them.
    const QByteArray b = impresso();
    EXPECT_TRUE(b.contains("\r\n15/03/2024 NF1")) << QString::fromLatin1(b).toStdString();
    EXPECT_TRUE(b.contains("\r\n12    9001  4          PAGTO AO BANCO\r\n")) << QString::fromLatin1(b).toStdString();

    QFile::remove(dir.filePath("bytes"));
    driver.expectPrintToPdf(dir.filePath("bytes"));
    VisualizarRelatorio(dados, impressao, QStringLiteral("Rápida"), QString());
    EXPECT_TRUE(impresso().contains("\r\n15/03/2024 NF1"));
    EXPECT_TRUE(impresso().contains("\r\n12    9001  4          PAGTO AO BANCO\r\n"));
}

// The statements printed "Rápida", and printed from the preview, go out in their
// character printer layout, not as the text of the page on screen.
TEST_F(ImprRelatorioTest, TheStatementsPrintTheirCharacterPrinterLayoutFastAndFromThePreview)
{
    DadosRelatorio& demonstrativos = BalanceteFixture::dados;
    const struct {
        int tipo;
        const char* gerar;
    } casos[] = {{0, "Balancete"}, {2, "Balanço"}, {7, "DRE Gerencial"}};
    // The emission's minute is the print's own.
    const auto semEmissao = [](const QByteArray& b) {
        static const QRegularExpression emissao(QStringLiteral("Emiss.o: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"));
        return QString::fromLatin1(b).replace(emissao, QStringLiteral("Emissão:"));
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.gerar);
        gerar(QString::fromUtf8(c.gerar), 3, 1);
        impressao.tipoRelatorio = c.tipo;
        const ImpressaoTipo* tipo = ImpressaoDoTipo(c.tipo);
        ASSERT_NE(tipo, nullptr);
        if (tipo->preparar)
            tipo->preparar(demonstrativos);
        OpcoesImpressao texto = impressao;
        texto.impressoraTexto = true;
        const QString esperado = semEmissao(textForPrinter(tipo->form(demonstrativos, texto, {})->prepare()));
        ASSERT_TRUE(esperado.contains(u'\f'));
        ASSERT_NE(esperado, semEmissao(textForPrinter(tipo->form(demonstrativos, impressao, {})->prepare())));

        driver.expectPrintToPdf(dir.filePath("bytes"));
        VisualizarRelatorio(demonstrativos, impressao, QStringLiteral("Rápida"), QString());
        EXPECT_EQ(semEmissao(impresso()), esperado);

        QFile::remove(dir.filePath("bytes"));
        driver.expectForm("fmVisualizadorRelatorio", [](ui::Form& f) {
            QTest::mouseClick(dynamic_cast<PreviewWindow&>(f).bbImprimir, Qt::LeftButton);
        });
        driver.expectPrintToPdf(dir.filePath("bytes"));
        VisualizarRelatorio(demonstrativos, impressao, QString(), QString());
        EXPECT_EQ(semEmissao(impresso()), esperado);
        QFile::remove(dir.filePath("bytes"));
    }
}

// Every fast print, with the hostile text in the entries' histories and the
// accounts' names: every amount and date printed with plain texts is printed in
// the same column (a history may take more lines), and the printer gets the
// texts a byte a character, "?" for what the code page lacks.
TEST_F(ImprRelatorioTest, EveryFastPrintKeepsItsColumnsWhateverTheTextsHold)
{
    const struct {
        int tipo;
        const char* gerar;  // the statement generated; none: the three listings
    } casos[] = {{4, nullptr}, {8, nullptr}, {9, nullptr}, {0, "Balancete"}, {2, "Balanço"}, {7, "DRE Gerencial"}};
    // Amounts and dates, each with the column it ends at, in print order.
    static const QRegularExpression numeros(QStringLiteral("-?\\d[\\d.]*,\\d\\d|\\d\\d/\\d\\d/\\d{4}"));
    static const QRegularExpression emissao(QStringLiteral("Emiss.o: \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d"));
    auto imprimir = [&](const auto& c, QByteArray& bytes) {
        DadosRelatorio& d = c.gerar ? BalanceteFixture::dados : dados;
        if (c.gerar)
            gerar(QString::fromUtf8(c.gerar), 3, 1);
        else {
            razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31));
            diario(QDate(2024, 3, 1), QDate(2024, 3, 31));
            centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31));
        }
        impressao.tipoRelatorio = c.tipo;
        QFile::remove(dir.filePath("bytes"));
        driver.expectPrintToPdf(dir.filePath("bytes"));
        VisualizarRelatorio(d, impressao, QStringLiteral("Rápida"), QString());
        driver.verify();
        bytes = impresso();
        QStringList colunas;
        for (const QByteArray& l : bytes.split('\n')) {
            // The emission's minute is the print's own.
            const QString linha = QString::fromLatin1(l).replace(emissao, QStringLiteral("Emissão:"));
            for (auto m = numeros.globalMatch(linha); m.hasNext();) {
                const auto n = m.next();
                colunas << n.captured() + u'@' + QString::number(n.capturedEnd());
            }
        }
        return colunas;
    };
    std::vector<QStringList> simples;
    QByteArray bytes;
    for (const auto& c : casos)
        simples.push_back(imprimir(c, bytes));
    test::GravarTextoHostil(dm->Database1, {{"ACBM19LC", "LCHISTORICO", "PACODIGO = 1"},
                                            {"ACBC15PC", "PCDESCRICAO", "PACODIGO = 1"}});
    dm->IBTransaction1().commitRetaining();
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        SCOPED_TRACE(casos[i].tipo);
        const QStringList hostis = imprimir(casos[i], bytes);
        ASSERT_GT(simples[i].size(), 3);
        EXPECT_EQ(hostis, simples[i]) << bytes.constData();
        // The texts as the printer gets them: the look-alike a "?", the accent composed.
        EXPECT_TRUE(bytes.contains("\"a;b,c|d;?\xE9")) << bytes.constData();
    }
}

TEST_F(ImprRelatorioTest, NormalPrintGoesGraphicallyToThePrinterChosen)
{
    razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31));
    impressao.tipoRelatorio = 4;
    const QString pdf = dir.filePath("razao.pdf");
    driver.expectPrintToPdf(pdf);
    VisualizarRelatorio(dados, impressao, QStringLiteral("Normal"), QString());
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    ASSERT_TRUE(p.waitForFinished());
    const QString texto = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* t : {"RAZÃO ANALÍTICO", "Período: 01/03/2024 à 31/03/2024", "Totais/Saldo Atual", "1.590,00",
                          "(Versão: 160713.14)"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    EXPECT_FALSE(QFile::exists(dir.filePath("bytes")));
}

TEST_F(ImprRelatorioTest, ANormalPrintThatCannotBeWrittenRaisesAndLeavesTheControlsOn)
{
    razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31));
    impressao.tipoRelatorio = 4;
    const QString pdf = dir.filePath("nao/existe/razao.pdf");
    driver.expectPrintToPdf(pdf);
    try {
        VisualizarRelatorio(dados, impressao, QStringLiteral("Normal"), QString());
        ADD_FAILURE() << "no error";
    } catch (const ReportError& e) {
        EXPECT_EQ(e.text(), "Não foi possível gravar a impressão em " + pdf + ".");
    }
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(dados.cdsRazao.controlsDisabled());
}

TEST_F(ImprRelatorioTest, ACancelledPrintDialogPrintsNothingAndAFailedPrintLeavesTheControlsOn)
{
    centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31));
    impressao.tipoRelatorio = 9;
    for (const char* modo : {"Normal", "Rápida"}) {
        // Neither the graphic print nor the text may reach the file the printer points at, nor the command.
        const QString arquivo = dir.filePath(QStringLiteral("cancelado-%1.pdf").arg(modo[0]));
        driver.expectPrintToPdf(arquivo, false);
        VisualizarRelatorio(dados, impressao, QString::fromUtf8(modo), QString());
        EXPECT_FALSE(QFile::exists(arquivo)) << modo;
        EXPECT_FALSE(QFile::exists(dir.filePath("bytes"))) << modo;
        EXPECT_FALSE(dados.cdsMvtoCCus.controlsDisabled()) << modo;
    }
    driver.expectPrintToPdf(dir.filePath("nao/existe/bytes"));
    EXPECT_THROW(VisualizarRelatorio(dados, impressao, QStringLiteral("Rápida"), QString()), ReportError);
    EXPECT_FALSE(dados.cdsMvtoCCus.controlsDisabled());
}
