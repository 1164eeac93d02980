// "Apuração > GIA" searched in the fiscal-book report window, then "&Exportar":
// the file loads the rows again through the window's filters as they are then,
// whatever the grid shows; the notice, and the file in the text viewer.
#include "LFApuracaoJanela.h"
#include "ArquivosEntrega.h"
#include "LFExportaGIAFixture.h"

#include "Controls.h"
#include "uArquivoTexto.h"
#include "uLFExportaGIA.h"

#include <QPlainTextEdit>

using namespace ctb;
using namespace ctb::fiscal_reports;
using namespace ctb::test;

using LFExportaGIAJanelaTest = ExportaGIATest<LFApuracaoTest>;

TEST_F(LFExportaGIAJanelaTest, ASeriesListChangesTheFileWhileTheGridStays)
{
    lancarGIA(*fx, EntradaGIA);
    lancarGIA(*fx, SaidaGIA);
    // This is the entry the later series filter must leave out, so its CFOP 02102 marks whether a
    // row list still includes it.
    lancarGIA(*fx, {.cfop = "02102", .operacao = "201", .valor = "10", .base = "10", .icms = "1", .serie = "02"});
    pesquisar("Apuração > GIA", QDate(2024, 2, 1), QDate(2024, 2, 29));
    const QStringList grade = linhas();
    ASSERT_TRUE(grade.join(u'\n').contains("02102"));

    // Typed after the search with no new search, so only the export can pick it up; the quotes are
    // part of the filter's text.
    fm().edSerie->setText("'01'");
    const QString arquivo = ArquivoGIA(ctb::today());
    // The expected dialogs are queued before the click, because the click runs them.
    esperarExportacao("Não", arquivo);
    fm().btExportar->click();
    driver.verify();

    EXPECT_EQ(linhas(), grade);
    const QStringList l = linhasCrLf(lerArquivo(arquivo));
    ASSERT_EQ(l.size(), 6);
    // Positions count both ends: 31 to 40 is the ten characters of "X01 011102".
    EXPECT_EQ(posicoes(l[3], 31, 40), "X01 011102");
    EXPECT_EQ(posicoes(l[0], 44, 58), "000000000018000");
    EXPECT_EQ(mostrados, QStringList{arquivo});
}

TEST_F(LFExportaGIAJanelaTest, TheButtonSaysWhereTheFileIsAndShowsIt)
{
    ug::DefinirMostrarArquivo(nullptr);
    lancarGIA(*fx, EntradaGIA);
    lancarGIA(*fx, SaidaGIA);
    pesquisar("Apuração > GIA", QDate(2024, 2, 1), QDate(2024, 2, 29));
    const QString arquivo = ArquivoGIA(ctb::today());
    esperarExportacao("Sim", arquivo);
    fm().btExportar->click();
    driver.verify();
    QWidget* visor = visorTexto();
    ASSERT_NE(visor, nullptr);
    // The viewer's text breaks lines with a bare newline and the file with CRLF, so each is split
    // its own way.
    EXPECT_EQ(visor->findChild<QPlainTextEdit*>("meTexto")->toPlainText().split(u'\n').value(0),
              linhasCrLf(lerArquivo(arquivo)).value(0));
    // Two empty texts would pass the comparison above; this rules that out. The prefix ends in
    // 29022024, the searched period's last day.
    EXPECT_TRUE(linhasCrLf(lerArquivo(arquivo)).value(0).startsWith("****0800000000S0129022024"));
    visor->close();
}
