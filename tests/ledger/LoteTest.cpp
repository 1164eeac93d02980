/*
 * Tests the lot search of accounting entries: the grouped rows and totals, the checks on its
 * bounds, the report with its saved files, and the window's life under the dispatcher. The fixture
 * adds a few entries with known odd values to the seeded ledger, so totals by lot, date and month
 * can be worked out by hand. Most tests set the filters on a form, click search, and compare the
 * grid's query and totals bar as displayed text. The last one also runs the form as a picker that
 * hands a lot back to its caller.
 */
#include "Controls.h"
#include "DbGrid.h"
#include "FrameFixture.h"
#include "uCtbLancamentoLote.h"
#include "uRegistroJanelas.h"
#include "Preview.h"
#include "XlsxSheet.h"

#include <QTemporaryDir>

using namespace ctb;
using namespace ctb::ledger;

namespace {

// Each grid row as "group|debit|credit|difference|entries", as the grid shows it.
QStringList linhas(db::Query& q)
{
    QStringList out;
    // Leaves the cursor past the last row, so code that needs a current row has to place it again.
    for (q.first(); !q.eof(); q.next()) {
        QStringList cells;
        // Uses the display text, so number and date formats are tested together with the values.
        for (const char* f : {"TIPO", "TOTDEB", "TOTCRED", "TOTDIF", "TOTLCTO"})
            cells << q.fieldByName(f).displayText();
        out << cells.join('|');
    }
    return out;
}

// The label, then debit, credit, difference and number of entries, in the order of the panels.
QStringList totais(const ui::StatusBar& s)
{
    return {s.panelText(0), s.panelText(1), s.panelText(2), s.panelText(3), s.panelText(4)};
}

}  // namespace

class LoteTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so without this check the
        // inserts would still run.
        if (IsSkipped())
            return;
        // Lot 5 gets an extra credit in March; two entries of lot 5 fall on the
        // first and the last day of February 2024, one on the first of April.
        const char* insert =
            "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, "
            "LCDATAINCLUSAO, PACODIGO) values (:s, :c, :l, :d, :cr, :dt, :dt, 1)";
        struct Row {
            int seq, conta, lote;
            const char* deb;
            const char* cred;
            QDate data;
        };
        // March gains a credit of 100.00 in lot 5, which gives that lot its only difference there:
        // 8,600 - 8,500. The February and April rows must stay out of March; they sit on the edges
        // of their months to show that both ends are included.
        for (const Row& r : {Row{100, 9, 5, "0", "100.00", QDate(2024, 3, 15)},
                             Row{101, 9, 5, "10.25", "0", QDate(2024, 2, 1)},
                             Row{102, 6, 5, "0", "0.25", QDate(2024, 2, 29)},
                             Row{103, 6, 5, "7", "0", QDate(2024, 4, 1)}})
            dm->Database1.execute(insert, {{"s", r.seq}, {"c", r.conta}, {"l", r.lote},
                                           {"d", *Scaled::parse(r.deb)}, {"cr", *Scaled::parse(r.cred)},
                                           {"dt", r.data}});
        // The search form takes its first period from this date, hence "03/2024" in a new form.
        dm->dDataProcessamento = QDate(2024, 3, 10);
        ::CriarDataCtb();
    }
};

TEST_F(LoteTest, TotalsPerLotAndPerDate)
{
    TfmCtbLancamentoLote f;
    EXPECT_EQ(f.caption(), "Pesquisa Lotes de Lançamentos Contábeis");
    EXPECT_EQ(f.mdPeriodo->storedText(), "03/2024");
    EXPECT_EQ(f.rgTipo->items(), (QStringList{"Por Lote", "Por Data"}));
    EXPECT_FALSE(f.quPesquisa.isActive());  // nothing runs before "Pesquisar"

    struct Caso {
        const char* nome;
        int tipo;
        const char* periodo;
        const char* loteI;
        const char* loteF;
        const char* titulo;
        QStringList linhas;
        QStringList totais;
    };
    // The difference is credit minus debit: February gives 0.25 - 10.25 = -10.00. With the month
    // left blank, lot 5 takes in all its dates: debits 8,500 + 10.25 + 7, credits 8,600 + 0.25,
    // and 3 + 2 + 1 entries. A month without entries must still show zero totals.
    const std::vector<Caso> casos = {
        {"março por lote", 0, "03/2024", "", "", "Lote",
         {"1|50.000,00|50.000,00|0,00|2", "2|12.000,00|12.000,00|0,00|2", "3|15.045,00|15.045,00|0,00|6",
          "4|10.974,00|10.974,00|0,00|6", "5|8.500,00|8.600,00|100,00|3", "6|12.000,00|12.000,00|0,00|2",
          "7|3.235,78|3.235,78|0,00|4", "8|6.350,00|6.350,00|0,00|2", "9|1.380,00|1.380,00|0,00|4",
          "10|536,55|536,55|0,00|4"},
         {"Totalizador", "R$ 120.021,33", "R$ 120.121,33", "R$ 100,00", "35"}},
        {"lotes 5 a 7 por lote", 0, "03/2024", "5", "7", "Lote",
         {"5|8.500,00|8.600,00|100,00|3", "6|12.000,00|12.000,00|0,00|2", "7|3.235,78|3.235,78|0,00|4"},
         {"Totalizador", "R$ 23.735,78", "R$ 23.835,78", "R$ 100,00", "9"}},
        {"lotes 5 a 7 por data", 1, "03/2024", "5", "7", "Data",
         {"15/03/2024|8.500,00|8.600,00|100,00|3", "18/03/2024|12.000,00|12.000,00|0,00|2",
          "20/03/2024|2.800,00|2.800,00|0,00|2", "22/03/2024|435,78|435,78|0,00|2"},
         {"Totalizador", "R$ 23.735,78", "R$ 23.835,78", "R$ 100,00", "9"}},
        {"fevereiro bissexto por data", 1, "02/2024", "", "", "Data",
         {"01/02/2024|10,25|0,00|-10,25|1", "29/02/2024|0,00|0,25|0,25|1"},
         {"Totalizador", "R$ 10,25", "R$ 0,25", "R$ -10,00", "2"}},
        {"sem mês: todas as datas", 0, "  /    ", "5", "5", "Lote",
         {"5|8.517,25|8.600,25|83,00|6"},
         {"Totalizador", "R$ 8.517,25", "R$ 8.600,25", "R$ 83,00", "6"}},
        {"mês sem lançamentos", 0, "05/2024", "", "", "Lote", {}, {"Totalizador", "R$ 0,00", "R$ 0,00", "R$ 0,00", "0"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // One form serves all cases, so each sets every filter, and a row or total left from the
        // search before would show up as a mismatch.
        f.rgTipo->setItemIndex(c.tipo);
        f.mdPeriodo->setStoredText(c.periodo);
        f.edLoteI->setText(c.loteI);
        f.edLoteF->setText(c.loteF);
        f.bbPesquisar->click();
        EXPECT_EQ(f.dbgdPesquisa->column(0).title(), c.titulo);
        EXPECT_EQ(linhas(f.quPesquisa), c.linhas);
        EXPECT_EQ(totais(*f.stTotalizador), c.totais);
        // The shared query must be closed again after each search, ready for its next user.
        EXPECT_FALSE(ug::dmGlobal->quGeral.isActive());
    }
    // The 35 entries of March plus two in February and one in April.
    EXPECT_EQ(scalar("select count(*) from ACBM19LC").asInt(), 38);  // nothing changed
}

// A bad month or lot number stops the search before the grid is touched, so the user keeps the
// last good result beside the warning.
TEST_F(LoteTest, InvalidBoundsStopTheSearchAndKeepTheGrid)
{
    TfmCtbLancamentoLote f;
    // With no final lot the range is open upwards, which leaves lots 9 and 10.
    f.edLoteI->setText("9");
    f.bbPesquisar->click();
    const QStringList antes = linhas(f.quPesquisa);
    ASSERT_EQ(antes.size(), 2);

    struct Caso {
        const char* periodo;
        const char* loteI;
        const char* loteF;
        const char* mensagem;
    };
    // The bound has to be an integer as a whole: "5,5" and "1 or 1=1" both begin with a digit and
    // are still refused, with the text quoted as typed.
    for (const Caso& c : {Caso{"13/2024", "", "", "Período Inválido"}, Caso{"00/2024", "", "", "Período Inválido"},
                          Caso{"03/2024", "abc", "", "O lote inicial \"abc\" não é um número inteiro."},
                          Caso{"03/2024", "", "5,5", "O lote final \"5,5\" não é um número inteiro."},
                          Caso{"03/2024", "1 or 1=1", "", "O lote inicial \"1 or 1=1\" não é um número inteiro."}}) {
        f.mdPeriodo->setStoredText(c.periodo);
        f.edLoteI->setText(c.loteI);
        f.edLoteF->setText(c.loteF);
        driver.expectWarning(c.mensagem);
        f.bbPesquisar->click();
        EXPECT_EQ(linhas(f.quPesquisa), antes) << c.mensagem;
    }
}

TEST_F(LoteTest, TheReportListsTheGridRowsAndTheTotals)
{
    TfmCtbLancamentoLote f;
    f.edLoteI->setText("9");
    f.bbPesquisar->click();
    // Built from the search already on the form. The footer adds lots 9 and 10: 1,380.00 + 536.55
    // = 1,916.55, with 4 + 4 entries.
    const report::ListReport r = f.RelatorioCtbLote();
    EXPECT_EQ(r.title, "Pesquisa de Lotes dos Lançamentos Contábeis");
    EXPECT_EQ(r.subtitle, ug::dmGlobal->sEmpresaNome + " - Período:03/2024");
    EXPECT_EQ(r.screenCode, "Pcb18");
    EXPECT_EQ(r.footer, "Totalizador: Déb. R$ 1.916,55 Créd. R$ 1.916,55 Dif. R$ 0,00 Lcto. 8");
    // A fixed time keeps the prepared pages independent of the clock.
    const report::Document doc = r.prepare(QDateTime(QDate(2024, 4, 2), QTime(9, 0)));
    // Must hold before the first page is read.
    ASSERT_EQ(doc.pageCount(), 1);
    const QString text = doc.pages[0].plainText();
    for (const char* s : {"Pesquisa de Lotes dos Lançamentos Contábeis", "Lote", "Débito", "Crédito", "Diferença",
                          "Lançamentos", "1.380,00", "536,55", "Totalizador: Déb. R$ 1.916,55"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
}

TEST_F(LoteTest, ThePreviewSavesTheListAsAWebPageRtfOrSpreadsheet)
{
    TfmCtbLancamentoLote f;
    f.edLoteI->setText("9");
    f.bbPesquisar->click();
    QTemporaryDir dir;
    // Runs when the preview opens, further down. Each of the three clicks on save uses one of the
    // file names queued next, in that order.
    driver.expectForm("fmVisualizadorRelatorio", [](ui::Form& preview) {
        for (int i = 0; i < 3; ++i)
            static_cast<report::PreviewWindow&>(preview).bbSalvar->click();
    });
    for (const char* name : {"lotes.html", "lotes.rtf", "lotes.xlsx"})
        driver.expectSaveFile(dir.filePath(name));
    f.bbVisualizar->click();
    // Confirms that the preview and all three save dialogs came up before the files are opened.
    driver.verify();
    QFile html(dir.filePath("lotes.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(html.readAll()).contains("Totalizador: Déb. R$ 1.916,55"));
    const test::XlsxSheet sheet = test::XlsxSheet::read(dir.filePath("lotes.xlsx"));
    // The title, centred across the page from the area's column, in a cell of its own.
    EXPECT_EQ(sheet.text(0, 1), "Pesquisa de Lotes dos Lançamentos Contábeis");
    EXPECT_EQ(sheet.text(2, 1), "Débito");
    ASSERT_NE(sheet.cell(4, 1), nullptr);
    EXPECT_TRUE(sheet.cell(4, 1)->number);
    // Rows count from zero: title in 0, headings in 2, lot 9 in 3 and lot 10 in 4. The amount must
    // be a numeric cell, not formatted text, so that a spreadsheet can calculate with it.
    EXPECT_EQ(sheet.text(4, 1).toDouble(), 536.55);
    EXPECT_TRUE(QFile::exists(dir.filePath("lotes.rtf")));
}

// Leaving the window hides it and keeps its instance, so the dispatcher can bring back the same
// search. Picking a lot in between works on a separate form and must not disturb it.
TEST_F(LoteTest, TheDispatcherShowsTheHiddenWindowWithItsLastSearch)
{
    ShowJanelaCtb("fmCtbLancamentoLote");
    TfmCtbLancamentoLote* first = fmCtbLancamentoLote.get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    first->edLoteI->setText("7");
    first->edLoteF->setText("7");
    first->bbPesquisar->click();
    first->bbSair->click();
    EXPECT_FALSE(first->isVisible());
    ASSERT_EQ(fmCtbLancamentoLote.get(), first);

    // A routine picking a lot meanwhile uses an instance of its own.
    driver.expectForm(
        "fmCtbLancamentoLote",
        [&](ui::Form& form) {
            auto& f = static_cast<TfmCtbLancamentoLote&>(form);
            EXPECT_NE(&f, first);
            f.edLoteI->setText("5");
            f.edLoteF->setText("7");
            f.bbPesquisar->click();
            // The search leaves the cursor on lot 5, so one step reaches lot 6, the value the
            // double-click must return.
            f.quPesquisa.next();
            f.dbgdPesquisa->OnDblClick();
        },
        ui::ModalResult::None);
    int lote = 0;
    EXPECT_TRUE(SelecionaCtbLote(lote));
    EXPECT_EQ(lote, 6);

    // "Por Data" confirms and leaves the lot alone; cancelling says false.
    driver.expectForm(
        "fmCtbLancamentoLote",
        [&](ui::Form& form) {
            auto& f = static_cast<TfmCtbLancamentoLote&>(form);
            // Grouped by date, a row stands for a day and not a lot. The double-click still
            // confirms, so the caller gets true and its variable keeps the 6.
            f.rgTipo->setItemIndex(1);
            f.bbPesquisar->click();
            f.dbgdPesquisa->OnDblClick();
        },
        ui::ModalResult::None);
    EXPECT_TRUE(SelecionaCtbLote(lote));
    EXPECT_EQ(lote, 6);
    driver.expectForm("fmCtbLancamentoLote", {}, ui::ModalResult::Cancel);
    EXPECT_FALSE(SelecionaCtbLote(lote));

    ShowJanelaCtb("fmCtbLancamentoLote");
    EXPECT_EQ(fmCtbLancamentoLote.get(), first);
    EXPECT_TRUE(first->isVisible());
    // Still the search for lot 7, although the picker has since searched other ranges.
    EXPECT_EQ(linhas(first->quPesquisa), (QStringList{"7|3.235,78|3.235,78|0,00|4"}));
    EXPECT_EQ(first->stTotalizador->panelText(4), "4");
    first->bbSair->click();
    // The exit button merely hid the window, so it is deleted here to keep the instance and its
    // search out of later tests.
    delete first;
}
