// The fiscal-book report window: the catalogue and what a selection shows
// (description, options, filters, the grid's header line), the whole-month
// period, the series and CFOP pickers, the company's first SPED month, the
// window's life in the dispatcher, and the fixed-width text helpers.
#include "LFRelatoriosJanela.h"

#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "Statement.h"
#include "TestDirs.h"
#include "udmRelCTB.h"
#include "uLFRelatorios64.h"
#include "uLFRelatoriosTexto.h"
#include "uRegistro.h"
#include "uTextos.h"

#include <QApplication>
#include <QDir>
#include <QRadioButton>
#include <functional>
#include <QTest>

using namespace ctb;
using namespace ctb::fiscal_reports;

namespace {

// Stands both in the status text and in sRelatorioSelecionado while the selected node is no
// report, so the code that reads the key gets this text and not an empty one.
const QString Prompt = QStringLiteral("<Selecione o Relatório Desejado>");

}  // namespace

// Adds helpers that act as the user does, typing into edits, and helpers that look at the result
// from outside the window, such as a second database connection.
class LFRelatorios64Test : public LFRelatoriosJanelaTest {
protected:
    // Reads the captions in list order. The order matters because an option is ticked and read by
    // its index.
    QStringList opcoes()
    {
        QStringList out;
        for (int i = 0; i < fm().cklsOpcoesRel->count(); ++i)
            out << fm().cklsOpcoesRel->itemText(i);
        return out;
    }
    // Typed by the user into a date edit, then left for the next control.
    void digitarData(ui::DateEdit* data, const QString& texto)
    {
        // The slashes belong to the edit's mask, so "15/02/24" is typed as 150224 from position 0.
        // Moving the focus away at the end is part of the input: the period is checked and
        // adjusted when the edit is left.
        data->setFocus();
        data->setCursorPosition(0);
        QTest::keyClicks(data, QString(texto).remove(u'/'));
        fm().edNroDctoDe->setFocus();
    }
    void digitar(ui::DbEdit* edit, const QString& texto)
    {
        // Selecting the whole text makes the typed keys replace it. The edit is not left
        // afterwards, so a save or a close that follows has to deal with text that is still being
        // edited.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, texto);
    }
    QString comprometido(const QString& coluna)
    {
        // A connection of its own sees what was committed and not what the window's connection
        // still holds open, so this tells a stored value from one merely posted. The column name
        // goes into the SQL as it is and has to be a plain identifier.
        db::Connection outra(params);
        outra.open();
        return outra.scalar("select " + coluna + " from AUGC01PA where PACODIGO = 1").asString();
    }
    void primeiroMesSPED(const QString& mes, const QString& ano)
    {
        // The row is changed behind the dataset's back, so quEmpresa is closed and opened again to
        // read it. A test calls this before it opens the window, because the SPED box is set from
        // these values at opening.
        dm->Database1.execute(
            QStringLiteral("update AUGC01PA set UGSALDOSPEDMES = :m, UGSALDOSPEDANO = :a where PACODIGO = 1"),
            {{"m", mes}, {"a", ano}});
        dm->quEmpresa.close();
        dm->AbreEmpresa();
    }
    static bool pintado(QWidget* w)
    {
        // The window shows the state of an edit by its background: an enabled one has the
        // application's Base colour, a disabled one takes the Button colour as its Base.
        const QPalette::ColorRole esperado = w->isEnabled() ? QPalette::Base : QPalette::Button;
        return w->palette().color(QPalette::Base) == QApplication::palette().color(esperado);
    }
};

TEST_F(LFRelatorios64Test, ASelectionShowsItsDescriptionOptionsFiltersAndGrid)
{
    const QString legenda = QStringLiteral(
        "(a) CÓDIGO DE VALORES FISCAIS\n1 - Operações com Crédito de Imposto\n2 - Operações sem Crédito do Imposto\n"
        "    Isentas ou Não Tributadas\n3 - Operações sem Crédito do Imposto\n    Outras\n  - Complementar/Crédito/Ajuste");
    struct Caso {
        QString no;
        QString status;
        bool grade;          // bound and shown
        bool colunaVisivel;
        QString titulo;
        QString descricao;
        bool filtros;
        QStringList opcoes;
        QString dataDe;
    };
    const QStringList apuracao = {"Outras Informações", "Descrição da Natureza",
                                  "Mostrar Saldos a Transportar para o SPED"};
    // Three states are covered. The root and plain groups show the prompt and no grid. "Livros >
    // Entrada" is in between: grid and buttons are there, but the column is hidden and the filters
    // are disabled. A full report has the column, the filters and its options. The ICMS title has
    // 28 characters and is padded with 172 blanks to 200.
    const std::vector<Caso> casos = {
        {"", Prompt, false, false, {}, {}, false, {}, "Data Dcto. de:"},
        {"Livros", Prompt, false, false, {}, {}, false, {}, "Data Dcto. de:"},
        {"Apuração", Prompt, false, false, {}, {}, false, {}, "Data Dcto. de:"},
        {"Livros > Entrada", "Livros > Entrada", true, false, {}, legenda, false, {}, "Data Dcto. de:"},
        {"Livros > Entrada > PIS/COFINS", "Livros > Entrada > PIS/COFINS", true, true, {}, {}, true,
         {"Ordenar Data Entrada", "Resumo por UF/CFOP", "Mostrar Nome Emitente"}, "Data Entrada de:"},
        {"Apuração > ICMS", "Apuração > ICMS", true, true,
         QStringLiteral("REGISTRO DE APURAÇÃO DE ICMS") + QString(172, u' '),
         "Quando houver ICMS de Partilha Interestadual o valor do ICMS do Remetente será somado no Imposto a Debitar.",
         true, apuracao, "Data Dcto. de:"},
    };
    TfmLFRelatorios64& w = fm();
    EXPECT_EQ(w.stRelatorio->text(), Prompt);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.no.toStdString());
        selecionar("Apuração > IR");  // options, a title and filters to be replaced
        selecionar(c.no);
        EXPECT_EQ(w.stRelatorio->text(), c.status);
        EXPECT_EQ(w.sRelatorioSelecionado, c.status);
        for (ui::Button* b : {w.btPesquisar, w.btImprimir, w.btVisualizar, w.btExportar})
            EXPECT_EQ(b->isEnabled(), c.grade) << b->objectName().toStdString();
        // isVisibleTo asks whether the control would show within the window, so the answer does
        // not hang on the window itself being on the screen.
        EXPECT_EQ(w.dbgdFISRelatorios->isVisibleTo(&w), c.grade);
        EXPECT_EQ(w.dsDadosRelatorio.dataSet() == &w.cdsVertical, c.grade);
        EXPECT_TRUE(w.cdsVertical.isEmpty());
        if (c.grade) {
            ASSERT_EQ(w.dbgdFISRelatorios->columnCount(), 1);
            EXPECT_EQ(w.dbgdFISRelatorios->column(0).fieldName(), "DESCRICAO");
            EXPECT_EQ(w.dbgdFISRelatorios->column(0).visible(), c.colunaVisivel);
            // An empty title in a case means that it is not compared, not that the column has
            // none.
            if (!c.titulo.isEmpty())
                EXPECT_EQ(w.dbgdFISRelatorios->column(0).title(), c.titulo);
        }
        EXPECT_EQ(w.meRelatorioDescricao->text(), c.descricao);
        EXPECT_EQ(opcoes(), c.opcoes);
        EXPECT_EQ(w.gbConfig->isVisibleTo(&w), !c.opcoes.isEmpty());
        for (QWidget* f : std::initializer_list<QWidget*>{w.deDataDe, w.deDataAte, w.edNroDctoDe, w.edNroDctoAte,
                                                          w.edCodCliForDe, w.edCodCliForAte, w.edSerie, w.btAddSerie,
                                                          w.edFilial, w.edCFOP, w.btCFOP}) {
            EXPECT_EQ(f->isEnabled(), c.filtros) << f->objectName().toStdString();
            // The two picker buttons are left out of the colour check, which holds for the edits.
            if (!qobject_cast<QPushButton*>(f))
                EXPECT_TRUE(pintado(f)) << f->objectName().toStdString();
        }
        // The movement box stays disabled in every case, even for reports whose other filters are
        // open.
        EXPECT_FALSE(w.cbMovimento->isEnabled());
        EXPECT_TRUE(pintado(w.cbMovimento));
        EXPECT_EQ(w.lbDataDe->text(), c.dataDe);
    }

    // Unticking the SPED box takes its option away again.
    w.ckGravarSaldosTranspSPED->setChecked(false);
    // The last case left "Apuração > ICMS" selected, so the third of its options has to go, and
    // the month edit is disabled along with the box.
    EXPECT_EQ(opcoes(), apuracao.mid(0, 2));
    EXPECT_FALSE(w.dbMesIniSaldo->isEnabled());
    EXPECT_TRUE(pintado(w.dbMesIniSaldo));

    // Nothing searched yet: nothing to export.
    driver.expectWarning("Aviso: Não Existem Dados para Exportação do Relatório!");
    // The export button is enabled by the selection alone, so the empty table is noticed only when
    // the button is clicked.
    w.btExportar->click();
    driver.verify();

    w.ckGravarSaldosTranspSPED->setChecked(true);
    w.pcFiltros->setActivePage(w.tsFiltro);
    // The window leaves the maximized state before it is resized, so that the picture gets the
    // fixed size. The directory is created first because saving does not create it.
    w.setFormWindowState(ui::WindowState::Normal);
    w.resize(1280, 860);
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(w.grab().save(QString(CTB_SCREENSHOT_DIR) + "/fiscal_report_window.png"));
}

TEST_F(LFRelatorios64Test, TheSpedItemAndTheNewViewerFollowTheReport)
{
    TfmLFRelatorios64& w = fm();
    // The steps below rest on this: with the box ticked, the SPED item is in the list from the
    // start.
    ASSERT_TRUE(w.ckGravarSaldosTranspSPED->isChecked());  // the sample company's first month, 01/2024
    selecionar("Apuração > PIS/COFINS");
    EXPECT_EQ(opcoes(), QStringList({"Outras Informações", "Descrição da Natureza",
                                     "Mostrar Saldos a Transportar para o SPED",
                                     "Mostrar Outras Deduções da Base PIS/COFINS"}));
    // Index 3 is the deductions item while the SPED item stands at 2. Taking the SPED item out
    // moves the deductions to 2, tick included; putting it back at 2 moves them to 3 again, so the
    // check at 2 then reads the new, unticked SPED item.
    w.cklsOpcoesRel->setChecked(3, true);
    w.ckGravarSaldosTranspSPED->setChecked(false);
    EXPECT_EQ(opcoes(), QStringList({"Outras Informações", "Descrição da Natureza",
                                     "Mostrar Outras Deduções da Base PIS/COFINS"}));
    EXPECT_TRUE(w.cklsOpcoesRel->checked(2));  // the deductions kept their tick
    w.ckGravarSaldosTranspSPED->setChecked(true);
    EXPECT_EQ(opcoes().indexOf("Mostrar Saldos a Transportar para o SPED"), 2);
    EXPECT_FALSE(w.cklsOpcoesRel->checked(2));

    // This book has no SPED item, and its index 2 is an option of its own, "Ordenar Data Entrada".
    // Unticking and ticking the box must not remove or add anything here.
    selecionar("Livros > Saída > ICMS/IPI");
    const QStringList oito = opcoes();
    ASSERT_EQ(oito.size(), 8);
    EXPECT_EQ(oito.last(), "Mostrar ICMS Partilha Interestadual");
    w.ckGravarSaldosTranspSPED->setChecked(false);
    w.ckGravarSaldosTranspSPED->setChecked(true);
    EXPECT_EQ(opcoes(), oito);

    struct Caso {
        const char* no;
        bool novoVisualizador;
    };
    const Caso casos[] = {
        {"Livros > Entrada > ICMS/IPI", true},
        {"Livros > Entrada > PIS/COFINS", true},
        {"Livros > Entrada > ISSQN", true},
        {"Livros > Saída > ICMS/IPI", true},
        {"Livros > Saída > PIS/COFINS", true},
        {"Livros > Saída > ISSQN", true},
        {"Apuração > ICMS", true},
        {"Apuração > IPI", true},
        {"Apuração > PIS/COFINS", true},
        {"Apuração > Adjudicação de Crédito de ICMS por Subst.", true},
        {"Apuração > Apuração por Estado", true},
        {"Apuração > Apuração por Município", true},
        {"Apuração > IR", false},
        {"Apuração > CSLL", false},
        {"Apuração > GIA", false},
        {"Apuração > Partilha de ICMS", false},
        {"Consolidação > PIS/COFINS por CST", true},
        {"Outros > DIRF", true},
        {"Outros", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.no);
        // A group is selected first and the box is ticked by hand, so the selection that follows
        // has something to undo. Each selection clears the tick, also for reports where the box
        // stays enabled.
        selecionar("Livros");
        w.ckVisualizadorFAST->setChecked(true);
        selecionar(QString::fromUtf8(c.no));
        EXPECT_FALSE(w.ckVisualizadorFAST->isChecked());
        EXPECT_EQ(w.ckVisualizadorFAST->isEnabled(), c.novoVisualizador);
    }
}

TEST_F(LFRelatorios64Test, TheTreeHoldsTheCatalogueInItsOrder)
{
    // Every leaf as the path the window reads back, in the tree's order, and each
    // step of a path one node.
    QStringList folhas;
    // The nodes are counted besides the paths because two groups with the same caption would give
    // the same leaf paths. The expected sum is 25.
    int nos = 0;
    // Passes each child the path down to it. The root starts with an empty path and its caption is
    // left out, so the paths begin at "Livros", as the window's keys do. The std::function is what
    // lets the lambda call itself.
    std::function<void(QTreeWidgetItem*, const QString&)> andar = [&](QTreeWidgetItem* no, const QString& caminho) {
        ++nos;
        if (no->childCount() == 0)
            folhas << caminho;
        for (int i = 0; i < no->childCount(); ++i)
            andar(no->child(i), caminho.isEmpty() ? no->child(i)->text(0)
                                                  : caminho + " > " + no->child(i)->text(0));
    };
    ctb::ui::TreeView& tv = *fm().tvRelatorios;
    ASSERT_EQ(tv.topLevelItemCount(), 1);
    EXPECT_EQ(tv.topLevelItem(0)->text(0), "Relatórios dos Livros Fiscais");
    andar(tv.topLevelItem(0), QString());
    EXPECT_EQ(folhas, QStringList({"Livros > Entrada > ICMS/IPI", "Livros > Entrada > PIS/COFINS",
                                   "Livros > Entrada > ISSQN", "Livros > Saída > ICMS/IPI",
                                   "Livros > Saída > PIS/COFINS", "Livros > Saída > ISSQN", "Apuração > ICMS",
                                   "Apuração > IPI", "Apuração > PIS/COFINS",
                                   "Apuração > Adjudicação de Crédito de ICMS por Subst.",
                                   "Apuração > Apuração por Estado", "Apuração > Apuração por Município",
                                   "Apuração > IR", "Apuração > CSLL", "Apuração > GIA", "Apuração > Partilha de ICMS",
                                   "Consolidação > PIS/COFINS por CST", "Outros > DIRF"}));
    // The root, Livros with its two sides, Apuração, Consolidação, Outros, and the leaves.
    EXPECT_EQ(nos, 1 + 3 + 3 + 18);
}

TEST_F(LFRelatorios64Test, TheRegistersHeadersKeepTheirColumns)
{
    struct Caso {
        const char* no;
        QString cabecalho;
    };
    const Caso casos[] = {
        {"Livros > Entrada > ICMS/IPI",
         QStringLiteral("Dt Entrada  Eps.Ser.Dcto.       Data Dcto.  Emitente  UF   Vl. Contáb.CFOP   Codif.Con.Fi  "
                        "ICMS IPI  Cod (A) Base Cálc.   Alíq.     Crédito  Observação")
             + QString(110, u' ')},
        {"Livros > Saída > ICMS/IPI",
         QStringLiteral("Espécie Série Número               Dia UF   Valor Contábil   Código Fiscal      Base Cálculo   "
                        "Alíquota   Imp. Debitado    Isentos         Outras     Observações")
             + QString(189, u' ')},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.no);
        selecionar(QString::fromUtf8(c.no));
        const QString titulo = fm().dbgdFISRelatorios->column(0).title();
        // The lengths have to agree before the loop, which indexes both texts. Comparing character
        // by character then names the first column that is off, which a whole-line comparison of
        // padded text would hide.
        ASSERT_EQ(titulo.size(), c.cabecalho.size());
        for (int i = 0; i < titulo.size(); ++i)
            ASSERT_EQ(titulo.at(i), c.cabecalho.at(i)) << "column " << i;
        // The window remembers the report its grid was set up for, apart from the one that is
        // selected.
        EXPECT_EQ(fm().sRelatorioConfigurado, QString::fromUtf8(c.no));
        EXPECT_EQ(fm().dbgdFISRelatorios->column(0).alignment(), Qt::AlignLeft);
    }
    // Thirteen columns per report, only the first one set.
    EXPECT_FALSE(fm().RetornaConfiguracaoColunasGridDados("Apuração > ICMS", 12).Visible);
    EXPECT_TRUE(fm().RetornaConfiguracaoColunasGridDados("Apuração > ICMS", 0).Visible);
    // A group has no column settings of its own, so even its first column is hidden.
    EXPECT_FALSE(fm().RetornaConfiguracaoColunasGridDados("Livros", 0).Visible);
}

TEST_F(LFRelatorios64Test, WithTheSpedBoxAnAssessmentTakesWholeMonths)
{
    TfmLFRelatorios64& w = fm();
    selecionar("Apuração > ICMS");
    // The edit that was left decides the month for both ends. 15/02/24 as the end gives 01/02 to
    // 29/02, 2024 being a leap year, and 20/03/24 as the start then moves both to March.
    digitarData(w.deDataAte, "15/02/24");
    EXPECT_EQ(w.deDataDe->displayText(), "01/02/24");
    EXPECT_EQ(w.deDataAte->displayText(), "29/02/24");
    digitarData(w.deDataDe, "20/03/24");
    EXPECT_EQ(w.deDataDe->displayText(), "01/03/24");
    EXPECT_EQ(w.deDataAte->displayText(), "31/03/24");

    digitarData(w.deDataAte, "31/02/24");  // no such day
    // A day that does not exist blanks both ends and not just the edit it was typed in, so no half
    // of the old period remains.
    EXPECT_TRUE(w.deDataDe->isBlank());
    EXPECT_TRUE(w.deDataAte->isBlank());
    EXPECT_EQ(w.deDataAte->storedText(), "  /  /  ");

    // Without the box, or for a book, the dates stay as typed.
    w.ckGravarSaldosTranspSPED->setChecked(false);
    digitarData(w.deDataDe, "03/01/24");
    digitarData(w.deDataAte, "15/02/24");
    EXPECT_EQ(w.deDataDe->date(), QDate(2024, 1, 3));
    EXPECT_EQ(w.deDataAte->date(), QDate(2024, 2, 15));
    w.ckGravarSaldosTranspSPED->setChecked(true);
    selecionar("Livros > Saída > ICMS/IPI");
    // The 16th differs from the 15th typed before, so this shows the book took the new date as
    // typed. The start keeps 3 January although the SPED box is ticked again.
    digitarData(w.deDataAte, "16/02/24");
    EXPECT_EQ(w.deDataDe->date(), QDate(2024, 1, 3));
    EXPECT_EQ(w.deDataAte->date(), QDate(2024, 2, 16));
}

TEST_F(LFRelatorios64Test, ThePickersAppendQuotedCodes)
{
    struct Caso {
        const char* nome;
        bool cfop;
        std::vector<std::optional<QString>> respostas;  // nothing: the box closed
        QString texto;
    };
    // Each answer belongs to one click on the picker. In the second case "05" gives '05', and the
    // box closed without an answer then appends the default '01'. The CFOP picker works the same
    // way with '01552' as its default. A quote inside a code is doubled, the form the search
    // accepts.
    const std::vector<Caso> casos = {
        {"two series", false, {"01", "02"}, "'01', '02'"},
        {"a cancelled box gives the default", false, {"05", std::nullopt}, "'05', '01'"},
        {"inner quotes doubled", false, {"0'1"}, "'0''1'"},
        {"CFOP", true, {"5102", std::nullopt}, "'5102', '01552'"},
    };
    TfmLFRelatorios64& w = fm();
    selecionar("Livros > Saída > ICMS/IPI");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ui::Edit* edit = c.cfop ? w.edCFOP : w.edSerie;
        edit->setText("  ");  // blank: the first code replaces it
        for (const auto& r : c.respostas) {
            driver.expectInput(c.cfop ? "Informe a CFOP do(s) Documento(s)." : "Informe a Série do(s) Documento(s).", r);
            (c.cfop ? w.btCFOP : w.btAddSerie)->click();
        }
        driver.verify();
        EXPECT_EQ(edit->text(), c.texto);
    }
    EXPECT_EQ(driver.seen().front().shown.title, "Entrada de Dados");
}

TEST_F(LFRelatorios64Test, OpeningTicksTheSpedBoxForAGivenFirstMonth)
{
    struct Caso {
        const char* mes;
        const char* ano;
        bool marcado;
        bool semData;  // "01/" + month + "/" + year is no date
    };
    // Month and year both have to be other than zero for the box to be ticked. "03" with year "0"
    // sets the two conditions apart: the box stays unticked, yet 01/03/0 passes as a date, so
    // ticking it by hand gives no warning.
    const Caso casos[] = {
        {"", "", false, true}, {"0", "2024", false, true}, {"03", "0", false, false}, {"03", "2024", true, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.mes) + "/" + c.ano);
        primeiroMesSPED(c.mes, c.ano);
        // Cleared before the window opens, so the FormShow entries compared below come from this
        // opening and not from the one before it.
        trace.clear();
        TfmLFRelatorios64& w = fm();
        EXPECT_EQ(w.ckGravarSaldosTranspSPED->isChecked(), c.marcado);
        EXPECT_EQ(w.dbMesIniSaldo->isEnabled(), c.marcado);
        EXPECT_EQ(w.dbAnoIniSaldo->isEnabled(), c.marcado);
        EXPECT_EQ(w.dbMesIniSaldo->text(), c.mes);
        EXPECT_EQ(w.caption(), "Relatórios dos Livros Fiscais");
        EXPECT_TRUE(w.tvRelatorios->topLevelItem(0)->isExpanded());
        EXPECT_EQ(w.edLivro->text(), "000");
        EXPECT_EQ(w.edPagina->text(), "001");
        const QDate hoje = QDate::currentDate();
        // The period starts out as the whole current month, from its first day to its last,
        // whatever the day is.
        EXPECT_EQ(w.deDataDe->date(), QDate(hoje.year(), hoje.month(), 1));
        EXPECT_EQ(w.deDataAte->date(), QDate(hoje.year(), hoje.month(), hoje.daysInMonth()));
        EXPECT_EQ(w.pcFiltros->activePage(), w.tsFiltro);
        EXPECT_EQ(w.edFilial->text(), dm->sFilial);
        EXPECT_EQ(w.stRelatorio->text(), Prompt);
        EXPECT_FALSE(w.btPesquisar->isEnabled());
        EXPECT_FALSE(w.dbgdFISRelatorios->isVisibleTo(&w));
        EXPECT_TRUE(w.rdbRZ->isChecked());
        EXPECT_EQ(traceOf("[TfmLFRelatorios64.FormShow]"), QStringList({"***INICIO", "***FIM"}));
        if (!c.marcado) {
            // Ticked by hand: a first month that makes no date is warned of, and the box stays ticked.
            if (c.semData)
                driver.expectWarning("Para gravar os saldos, deve ser informado o filtro de filial.");
            w.ckGravarSaldosTranspSPED->setChecked(true);
            driver.verify();
            EXPECT_TRUE(w.dbMesIniSaldo->isEnabled());
        }
        w.Close();
        // Closing leaves the window to be deleted later, and no event loop runs between two cases.
        // Handling the deferred deletion here lets the next case open a new window that reads its
        // own first month.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(LFRelatorios64Test, SavingTheFirstMonthStoresItAndSetsTheBox)
{
    // Without a first month the window opens with the box unticked and the edits disabled, so the
    // box has to be ticked by hand before anything can be typed.
    primeiroMesSPED("", "");
    TfmLFRelatorios64& w = fm();
    ASSERT_FALSE(w.ckGravarSaldosTranspSPED->isChecked());
    w.pcFiltros->setActivePage(w.tsOutrosDados);
    // The edits open with the box.
    driver.expectWarning("Para gravar os saldos, deve ser informado o filtro de filial.");
    w.ckGravarSaldosTranspSPED->setChecked(true);
    driver.verify();
    digitar(w.dbMesIniSaldo, "05");
    digitar(w.dbAnoIniSaldo, "2025");
    // Saving commits the two values and sets the box from them: 05/2025 keeps it ticked, and month
    // 0 below unticks it and disables the edits, although the 0 itself is stored.
    w.BitBtn1->click();
    EXPECT_TRUE(w.ckGravarSaldosTranspSPED->isChecked());
    EXPECT_EQ(comprometido("UGSALDOSPEDMES"), "05");
    EXPECT_EQ(comprometido("UGSALDOSPEDANO"), "2025");

    digitar(w.dbMesIniSaldo, "0");
    w.BitBtn1->click();
    EXPECT_FALSE(w.ckGravarSaldosTranspSPED->isChecked());
    EXPECT_FALSE(w.dbMesIniSaldo->isEnabled());
    EXPECT_EQ(comprometido("UGSALDOSPEDMES"), "0");

    // Typed and not saved: closing drops it.
    driver.expectWarning("Para gravar os saldos, deve ser informado o filtro de filial.");  // month 0
    w.ckGravarSaldosTranspSPED->setChecked(true);
    digitar(w.dbMesIniSaldo, "07");
    // The company dataset is shared with the rest of the program, so the window must not leave it
    // in edit state. The typed 07 is dropped and the stored 0 remains.
    w.Close();
    EXPECT_EQ(dm->quEmpresa.state(), db::DataSetState::Browse);
    EXPECT_EQ(comprometido("UGSALDOSPEDMES"), "0");
}

TEST_F(LFRelatorios64Test, TheContextCarriesTheWindowsValues)
{
    TfmLFRelatorios64& w = fm();
    selecionar("Apuração > PIS/COFINS");
    // The report has four options while the SPED box is ticked, and the list in the context
    // follows their order, so ticking index 1 gives false, true, false, false.
    w.cklsOpcoesRel->setChecked(1, true);
    w.deDataDe->setDate(QDate(2024, 2, 1));
    w.deDataAte->setDate(std::nullopt);
    // The leading blank has to arrive in the context as it was typed.
    w.edNroDctoDe->setText(" 12");
    w.edCodCliForAte->setText("00042");
    w.edSerie->setText("'01', '02'");
    w.edFilial->setText("01");
    w.rdb03->setChecked(true);
    w.ckSomarICMSUFREM->setChecked(true);
    w.edLivro->setText("007");
    const ContextoRelatorio c = w.Contexto();
    EXPECT_EQ(c.relatorio, "Apuração > PIS/COFINS");
    EXPECT_EQ(c.opcoes, QList<bool>({false, true, false, false}));
    EXPECT_TRUE(c.opcao(1));
    // An index past the end reads as not ticked, so a builder can ask for an option the selected
    // report does not have.
    EXPECT_FALSE(c.opcao(9));
    EXPECT_EQ(c.dataDe, QDate(2024, 2, 1));
    EXPECT_FALSE(c.dataAte.has_value());
    EXPECT_EQ(c.nroDctoDe, " 12");
    EXPECT_EQ(c.codCliForAte, "00042");
    // The movement box is disabled, but its value "A" still goes into the context.
    EXPECT_EQ(c.movimento, "A");
    EXPECT_EQ(c.serie, "'01', '02'");
    EXPECT_EQ(c.filial, "01");
    EXPECT_EQ(c.serieCupom, "03");
    EXPECT_TRUE(c.gravarSaldosSPED);
    // Month and year come from the company's record, since the test sets neither of them.
    EXPECT_EQ(c.mesIniSaldo, "01");
    EXPECT_EQ(c.anoIniSaldo, "2024");
    EXPECT_TRUE(c.somarICMSUFRemetente);
    EXPECT_FALSE(c.visualizadorFAST);
    EXPECT_EQ(c.livro, "007");
    EXPECT_EQ(c.pagina, "001");
    EXPECT_EQ(c.filialCorrente, dm->sFilial);
}

TEST_F(LFRelatorios64Test, TheDispatcherKeepsOneWindowUntilItCloses)
{
    data();
    ShowJanelaCtb("fmLFRelatorios64");
    auto* primeira = dynamic_cast<TfmLFRelatorios64*>(frame::fmLFRelatorios64.get());
    ASSERT_NE(primeira, nullptr);
    EXPECT_TRUE(primeira->isVisible());
    EXPECT_TRUE(primeira->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(primeira->formWindowState(), ui::WindowState::Maximized);
    EXPECT_FALSE(primeira->isModal());
    selecionar("Apuração > ICMS");
    ShowJanelaCtb("fmLFRelatorios64");
    // The second call for the same name brings back the window already held, with its selection,
    // and does not build another.
    EXPECT_EQ(frame::fmLFRelatorios64.get(), primeira);
    EXPECT_EQ(primeira->stRelatorio->text(), "Apuração > ICMS");  // nothing reset

    // The pointer turns null when the widget is destroyed. Two steps are told apart with it: the
    // click empties the holder at once, while the window goes with the deferred deletion, since
    // deleting it directly would take the button away during its own click.
    QPointer<QWidget> vigia(primeira);
    primeira->btSair->click();
    EXPECT_FALSE(frame::fmLFRelatorios64);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigia.isNull());
    ShowJanelaCtb("fmLFRelatorios64");
    ASSERT_TRUE(frame::fmLFRelatorios64);
    EXPECT_EQ(fm().stRelatorio->text(), Prompt);
}

TEST(LFRelatoriosTexto, FieldsKeepTheirWidthAndAmountsPrintWhole)
{
    struct Campo {
        QString texto, preenchimento;
        int largura;
        bool direita;
        QString esperado;
    };
    // The fill goes on the right, or on the left when direita is true. Text that is too long loses
    // its end in both cases: "abcdef" in 3 gives "abc" with either alignment. A width of 0 gives
    // an empty text.
    const Campo campos[] = {
        {"", "-", 300, false, QString(300, u'-')},
        {"abc", " ", 0, false, ""},
        {"abc", " ", 6, false, "abc   "},
        {"abc", "0", 6, true, "000abc"},
        {"abcdef", " ", 3, false, "abc"},
        {"abcdef", " ", 3, true, "abc"},
    };
    for (const Campo& c : campos)
        EXPECT_EQ(ug::RetornaCampoTamanho(c.texto, c.preenchimento, c.largura, c.direita), c.esperado)
            << c.texto.toStdString() << " " << c.largura;
    EXPECT_EQ(ug::RetornaCampoTamanho("UF", 4), "UF  ");

    struct Valor {
        qint64 centavos;
        int largura;
        QString esperado;
    };
    // A blank at least before the figure: one that fills its field or passes it
    // prints whole after a blank, so it never runs into the figure before it.
    const Valor valores[] = {
        {123456789, 14, "  1.234.567,89"},
        {123456789, 13, " 1.234.567,89"},
        {123456789, 12, " 1.234.567,89"},
        {123456789, 10, " 1.234.567,89"},
        {-5, 8, "   -0,05"},
        {0, 6, "  0,00"},
        {0, 4, " 0,00"},
    };
    // Raw values have four decimals, so the cents are multiplied by 100: -5 cents becomes -500,
    // which prints as -0,05.
    for (const Valor& v : valores)
        EXPECT_EQ(TextoValor(Currency::fromRaw(v.centavos * 100), "###,###,##0.00", v.largura), v.esperado)
            << v.centavos;

    // Lines stay in the order appended, blanks and all.
    db::ClientDataSet linhas;
    // The field takes 999 characters, so the rule of 300 below is stored uncut.
    linhas.addField("DESCRICAO", db::FieldType::String, 999);
    linhas.createDataSet();
    const QStringList texto = {QString(300, u'-'), "  b  ", "a"};
    for (const QString& l : texto)
        ug::AdicionaRegistroClientDataSet(linhas, l, 0);
    QStringList lidas;
    for (linhas.first(); !linhas.eof(); linhas.next())
        lidas << linhas.fieldByName("DESCRICAO").asString();
    EXPECT_EQ(lidas, texto);
}

// A line wider than what landscape holds goes on below between its fields,
// what passes the width ending where the width ends, each piece held with the
// next; a rule, and a line whose blanks alone pass the width, stay as they are.
TEST_F(LFRelatorios64Test, ALineWiderThanLandscapeGoesOnBelowWholeAndHeldTogether)
{
    const QString campo = QStringLiteral("  1.999.999.999.999,98");  // 22 characters
    // The name fills 60 characters and each figure adds 22, so the loop stops after nine figures,
    // at 60 + 198 = 258.
    QString larga = QStringLiteral("Município do Estado/SP").leftJustified(60, u' ');
    while (larga.size() < 249)
        larga += campo;
    const struct {
        const char* nome;
        QString linha;
        int pedacos;
    } casos[] = {
        {"fields", larga, 2},
        {"one long word", QString(500, u'9'), 3},
        {"rule", QString(300, u'-'), 1},
        {"blanks past the width", QString(230, u'x') + QString(20, u' '), 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        db::ClientDataSet linhas;
        linhas.addField("DESCRICAO", db::FieldType::String, 999);
        // This second field carries the mark that holds a piece to the one after it: "S" on each
        // piece but the last, and empty on the last one and on a line that was not broken.
        linhas.addField(CampoJunto, db::FieldType::String, 1);
        linhas.createDataSet();
        AdicionarLinha(linhas, c.linha);
        QStringList lidas, juntas;
        for (linhas.first(); !linhas.eof(); linhas.next()) {
            lidas << linhas.fieldByName("DESCRICAO").asString();
            juntas << linhas.fieldByName(CampoJunto).asString();
        }
        // The number of pieces is asserted before any of them is indexed, and the text of the
        // table is printed when it is wrong.
        ASSERT_EQ(lidas.size(), c.pedacos) << lidas.join('\n').toStdString();
        if (c.pedacos == 1) {
            EXPECT_EQ(lidas[0], c.linha);
            EXPECT_EQ(juntas[0], "");
            continue;
        }
        for (qsizetype i = 0; i < lidas.size(); ++i) {
            EXPECT_LE(lidas[i].size(), LarguraTextoLivre) << lidas[i].toStdString();
            EXPECT_EQ(juntas[i], i + 1 < lidas.size() ? "S" : "") << i;
        }
        // What goes on ends at the width's end, and nothing of the line is lost.
        EXPECT_EQ(lidas.back().size(), LarguraTextoLivre);
        // Blanks are taken out on both sides because breaking the line changes them: the last
        // piece is moved right so that it ends at the width. The remaining characters must be the
        // same and in the same order.
        EXPECT_EQ(QString(lidas.join(u' ')).remove(u' '), QString(c.linha).remove(u' '));
    }
    // Between fields: no figure is broken.
    const QStringList pedacos = LinhasNaLargura(larga);
    // Split at blanks, each part has to be a whole figure or a word of the name at the start. A
    // figure cut in two would be neither.
    for (const QString& p : pedacos)
        for (const QString& f : p.split(u' ', Qt::SkipEmptyParts))
            EXPECT_TRUE(f == campo.trimmed() || QStringLiteral("Município do Estado/SP").contains(f)) << f.toStdString();
}

TEST_F(LFRelatorios64Test, EveryReportGetsItsOptionsWithTheSpedItemAtTwo)
{
    const QStringList apuracao = {"Outras Informações", "Descrição da Natureza"};
    const QStringList sped = apuracao + QStringList{"Mostrar Saldos a Transportar para o SPED"};
    // The third entry, "Ordenar Data Entrada", has the index that the SPED item takes in the
    // assessments, so a change made by index alone would show up in this list.
    const QStringList icmsIpi = {"Resumo por Estado", "Apenas c/ Diferença", "Ordenar Data Entrada",
                                 "Resumo por UF/CFOP", "Mostrar Nome Emitente", "Base ICMS com 4 decimais",
                                 "Mostrar ICMS ST", "Mostrar ICMS Partilha Interestadual"};
    const QStringList resumo = {"Resumo por UF/CFOP", "Mostrar Nome Emitente"};
    struct Caso {
        const char* no;
        QStringList comSped, semSped;  // the box ticked, then unticked
    };
    // The SPED item belongs to some of the assessments: ICMS, IPI and GIA gain it with the box,
    // while IR and CSLL keep the same two options either way. Reports with an empty list hide the
    // options box altogether.
    const std::vector<Caso> casos = {
        {"Livros > Entrada > ICMS/IPI", icmsIpi, icmsIpi},
        {"Livros > Entrada > ISSQN", resumo, resumo},
        {"Livros > Saída > PIS/COFINS", resumo, resumo},
        {"Livros > Saída > ISSQN", resumo, resumo},
        {"Apuração > ICMS", sped, apuracao},
        {"Apuração > IPI", sped, apuracao},
        {"Apuração > GIA", sped, apuracao},
        {"Apuração > IR", apuracao, apuracao},
        {"Apuração > CSLL", apuracao, apuracao},
        {"Apuração > Adjudicação de Crédito de ICMS por Subst.", {}, {}},
        {"Apuração > Apuração por Estado", {}, {}},
        {"Apuração > Apuração por Município", {}, {}},
        {"Apuração > Partilha de ICMS", {}, {}},
        {"Consolidação > PIS/COFINS por CST", {}, {}},
        {"Outros > DIRF", {}, {}},
    };
    TfmLFRelatorios64& w = fm();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.no);
        // Every case starts with the box ticked, whatever the one before left. The box is then
        // unticked and ticked without selecting the report again, so the list has to follow the
        // box alone and get the item back in its old place.
        w.ckGravarSaldosTranspSPED->setChecked(true);
        selecionar(QString::fromUtf8(c.no));
        EXPECT_EQ(opcoes(), c.comSped);
        EXPECT_EQ(w.gbConfig->isVisibleTo(&w), !c.comSped.isEmpty());
        w.ckGravarSaldosTranspSPED->setChecked(false);
        EXPECT_EQ(opcoes(), c.semSped);
        w.ckGravarSaldosTranspSPED->setChecked(true);
        EXPECT_EQ(opcoes(), c.comSped);
    }
}
