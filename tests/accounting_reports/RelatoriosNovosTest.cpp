// The accounting report window over the trial balance's data: its checks and
// messages, the period and presets per type, the search into the grid with the
// range filters, the balance check that stops it, the options file, the grid
// colours, the export and the layouts.
#include "BalanceteFixture.h"
#include "Controls.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "PtBr.h"
#include "uImprComum.h"
#include "Preview.h"
#include "Output.h"
#include "TestDirs.h"
#include "XlsxSheet.h"
#include "RelatoriosNovosFixture.h"
#include "uCTBRelatoriosNovos.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

const QString Aviso = QStringLiteral("Aviso: \r");

}  // namespace


TEST_F(RelatoriosNovosTest, EachCheckStopsTheSearchWithItsMessage)
{
    struct Caso {
        const char* nome;
        bool listaEmpresas;
        std::function<void(RelatoriosNovosTest&, TfmCTBRelatoriosNovos&)> preparar;
        ui::Button* TfmCTBRelatoriosNovos::*botao;
        QString mensagem;
    };
    const std::vector<Caso> casos = {
        {"no type", false, [](auto&, auto&) {}, &TfmCTBRelatoriosNovos::btPesquisar,
         Aviso + "Selecione um Tipo de Relatório!"},
        {"blank month", false, [](auto& t, auto& w) { t.preparar(0); w.cbMes->setEditText(""); },
         &TfmCTBRelatoriosNovos::btPesquisar, "Aviso: Você deve selecionar um mês!"},
        {"consolidated without a list", false, [](auto& t, auto& w) { t.preparar(0); w.ckEmiteConsolidados->setChecked(true); },
         &TfmCTBRelatoriosNovos::btPesquisar,
         "Verifique os códigos das Empresas Consolidadas na Empresa Processada. Operação Cancelada."},
        {"blank company list", true, [](auto& t, auto&) { t.preparar(0); }, &TfmCTBRelatoriosNovos::btPesquisar,
         "Aviso: operação abortada.\rCódigo da(s) Empresa(s) não informado!"},
        {"company list with other signs", true, [](auto& t, auto& w) { t.preparar(0); w.edEmpresaProc->setText("1; 3"); },
         &TfmCTBRelatoriosNovos::btPesquisar, "Aviso: operação abortada.\rInforme somente os códigos"},
        {"ledger dates", false, [](auto& t, auto& w) { t.preparar(4); w.deDtInicial->setDate(QDate(2024, 3, 1)); },
         &TfmCTBRelatoriosNovos::btPesquisar, "Aviso: operação abortada.\rO período informado é inválido!"},
        {"preview", false, [](auto& t, auto&) { t.tipo(0); }, &TfmCTBRelatoriosNovos::btVisualizar,
         Aviso + "Não Existem Dados para Visualização do Relatório!"},
        {"print", false, [](auto& t, auto&) { t.tipo(0); }, &TfmCTBRelatoriosNovos::btImprimir,
         Aviso + "Não Existem Dados para Impressão do Relatório!"},
        {"export", false, [](auto& t, auto&) { t.tipo(8); }, &TfmCTBRelatoriosNovos::btExportar,
         Aviso + "Não Existem Dados para Exportação do Relatório!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dm->GravarConfigEmpresa("RELATORIOS_LISTA_EMPRESAS", c.listaEmpresas ? "S" : "N");
        TfmCTBRelatoriosNovos& w = fm();
        EXPECT_EQ(w.edEmpresaProc->isVisibleTo(&w), c.listaEmpresas);
        EXPECT_EQ(w.dbteEmpresaProc->isVisibleTo(&w), !c.listaEmpresas);
        c.preparar(*this, w);
        driver.expectWarning(c.mensagem);
        (w.*c.botao)->click();
        driver.verify();
        EXPECT_TRUE(w.btPesquisar->isEnabled());
        EXPECT_TRUE(!w.DadosGrade() || w.DadosGrade()->isEmpty());
        w.Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(RelatoriosNovosTest, IntervalOfMonthsCountsTheMonthsAndAFinalMonthBeforeTheFirstIsMended)
{
    preparar(0);
    escolher(fm().cbPeriodo, "Intervalo de Meses");
    EXPECT_TRUE(fm().cbMesFinal->isVisibleTo(&fm()));
    EXPECT_EQ(fm().laMes->text(), "Mês de:");
    EXPECT_EQ(fm().cbMesFinal->text(), "Março");
    escolher(fm().cbMesFinal, "Maio");
    pesquisar();
    EXPECT_EQ(fm().iMeses, 3);
    EXPECT_EQ(fm().dDataInicial, QDate(2024, 3, 1));
    EXPECT_EQ(fm().dDataFinal, QDate(2024, 5, 31));

    escolher(fm().cbMes, "Maio");
    fm().cbMesFinal->setText("Março");
    driver.expectWarning("Mês Final não pode ser anterior ao mês inicial.");
    pesquisar();
    EXPECT_EQ(fm().cbMesFinal->text(), "Maio");
    EXPECT_EQ(fm().iMeses, 1);
    EXPECT_EQ(fm().dDataFinal, QDate(2024, 5, 31));

    // Changing the final month alone only warns.
    driver.expectWarning("Mês Final não pode ser anterior ao mês inicial.");
    escolher(fm().cbMesFinal, "Abril");
    EXPECT_EQ(fm().cbMesFinal->text(), "Abril");
    escolher(fm().cbPeriodo, "Mensal");
    EXPECT_FALSE(fm().cbMesFinal->isVisibleTo(&fm()));
    EXPECT_EQ(fm().laMes->text(), "Mês:");
}

TEST_F(RelatoriosNovosTest, PresetsFixThePeriodOfTheComparativesAndTheManagementStatement)
{
    struct Caso {
        int tipo;
        const char *periodo, *mes;
        int meses;
        bool periodoLigado, mesLigado;
        const char* tipoConta;
        QDate inicio;
    };
    const std::vector<Caso> casos = {
        {3, "Anual", "Dezembro", 12, false, false, "Todas as Contas", QDate(2024, 12, 1)},
        {6, "Anual", "Dezembro", 12, false, false, "Contas Sintéticas", QDate(2024, 12, 1)},
        {7, "Mensal", "Maio", 1, false, true, "Contas Sintéticas", QDate(2024, 5, 1)},
        {5, "Mensal", "Maio", 1, true, true, "Contas Sintéticas", QDate(2024, 5, 1)},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        escolher(fm().cbPeriodo, "Trimestral");
        escolher(fm().cbMes, "Maio");
        fm().edOrdenacaoIni->setText("1");
        tipo(c.tipo);
        fm().ckAtualizaSaldos->setChecked(false);
        fm().rxspExercicio->setValue(2024);
        EXPECT_EQ(fm().edOrdenacaoIni->text(), "");
        EXPECT_EQ(fm().cbPeriodo->text(), c.periodo);
        EXPECT_EQ(fm().cbMes->text(), c.mes);
        EXPECT_EQ(fm().cbPeriodo->isEnabled(), c.periodoLigado);
        EXPECT_EQ(fm().cbMes->isEnabled(), c.mesLigado);
        EXPECT_EQ(fm().cbTipoConta->text(), c.tipoConta);
        EXPECT_FALSE(fm().deDtInicial->isEnabled());
        EXPECT_EQ(fm().cbNivel->count(), 9);
        pesquisar();
        EXPECT_EQ(fm().iMeses, c.meses);
        EXPECT_EQ(fm().dDataInicial, c.inicio);
        EXPECT_NE(fm().DadosGrade(), nullptr);
    }
    // The DRE types tick and lock the standard print; the management one frees it.
    EXPECT_TRUE(fm().ckImpPadraoDRE->isChecked());
    EXPECT_FALSE(fm().ckImpPadraoDRE->isEnabled());
    tipo(7);
    EXPECT_TRUE(fm().ckImpPadraoDRE->isEnabled());
}

TEST_F(RelatoriosNovosTest, ListingsTakeTheTwoDatesAndRebuildFromTheFirstDatesMonth)
{
    for (int t : {4, 8, 9}) {
        SCOPED_TRACE(t);
        dm->Database1.execute("delete from ACBC21SC");
        tipo(t);
        EXPECT_TRUE(fm().deDtInicial->isEnabled());
        EXPECT_TRUE(fm().edLotesIni->isEnabled());
        EXPECT_FALSE(fm().cbPeriodo->isEnabled());
        fm().rxspExercicio->setValue(2023);
        escolher(fm().cbMes, "Dezembro");
        fm().ckAtualizaSaldos->setChecked(true);
        fm().ckDataProc->setChecked(false);
        fm().deDtInicial->setDate(QDate(2024, 2, 10));
        fm().deDtFinal->setDate(QDate(2024, 3, 25));
        driver.expectQuestion("Deseja Realmente Atualizar os Saldos das Contas?", "Sim");
        pesquisar();
        driver.verify();
        EXPECT_EQ(fm().dDataInicial, QDate(2024, 2, 10));
        EXPECT_EQ(fm().dDataFinal, QDate(2024, 3, 25));
        // January and February of 2024 rebuilt, nothing after.
        EXPECT_EQ(scalar("select max(SCPERIODO) from ACBC21SC").asDate(), QDate(2024, 2, 1));
        EXPECT_EQ(scalar("select min(SCPERIODO) from ACBC21SC").asDate(), QDate(2024, 1, 1));
        EXPECT_NE(fm().DadosGrade(), nullptr);
    }
}

TEST_F(RelatoriosNovosTest, AfterTheRebuildTheKeyboardIsBackInTheWindowWhereItWas)
{
    dm->Database1.execute("delete from ACBC21SC");
    preparar(0);
    fm().ckAtualizaSaldos->setChecked(true);
    fm().ckDataProc->setChecked(false);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&fm()));
    // The user was typing the codes on "Seleção".
    fm().pcControles->setActivePage(fm().tsSelecao);
    fm().edCodResumidoIni->setFocus();
    ASSERT_TRUE(test::waitFor([&] { return QApplication::focusWidget() == fm().edCodResumidoIni; }));
    // "Sim" starts the rebuild and its progress window as the question closes.
    driver.expectQuestion("Deseja Realmente Atualizar os Saldos das Contas?", "Sim");
    pesquisar();
    driver.verify();
    ASSERT_GT(scalar("select count(*) from ACBC21SC where SCPERIODO = '2024-03-01'").asInt(), 0);
    ASSERT_EQ(fm().DadosGrade(), &fm().dados.cdsBalancete);

    EXPECT_TRUE(test::waitFor([&] { return QApplication::activeWindow() == &fm(); }))
        << (QApplication::activeWindow() ? QApplication::activeWindow()->objectName().toStdString()
                                           : std::string("no window active"));
    EXPECT_EQ(QApplication::focusWidget(), fm().edCodResumidoIni)
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    QTest::keyClicks(nullptr, "3");
    EXPECT_EQ(fm().edCodResumidoIni->text(), "3");
}

TEST_F(RelatoriosNovosTest, NoRebuildQuestionWithoutTheBoxOrForTheChart)
{
    preparar(0);
    pesquisar();
    EXPECT_EQ(fm().DadosGrade(), &fm().dados.cdsBalancete);

    tipo(10);
    fm().ckAtualizaSaldos->setChecked(true);
    driver.expectQuestion("Qual o tipo de Ordenação do Plano desejada?", "Alfabética");
    pesquisar();
    driver.verify();
    ASSERT_EQ(fm().DadosGrade(), &fm().dados.cdsPlanoCtas);
    db::DataSet& plano = *fm().DadosGrade();
    plano.first();
    EXPECT_EQ(plano.fieldByName("PCDESCRICAO").asString().trimmed(), "ATIVO");
}

TEST_F(RelatoriosNovosTest, TheFirstClassificationHidesWhatSortsBeforeItAsText)
{
    preparar(0);
    fm().edOrdenacaoIni->setText("2");
    pesquisar();
    const QStringList linhas = linhasGrade();
    EXPECT_TRUE(linhas.contains("5 2")) << linhas.join(" | ").toStdString();
    EXPECT_TRUE(linhas.contains("6 21")) << linhas.join(" | ").toStdString();
    EXPECT_TRUE(linhas.contains("9 31"));
    for (const QString& l : linhas)
        EXPECT_GE(l.section(' ', 1), "2") << l.toStdString();

    // Both ends, codes as whole numbers; a code that is no number is ignored.
    fm().edOrdenacaoIni->setText("");
    fm().edCodResumidoIni->setText("3");
    fm().edCodResumidoFin->setText("x");
    pesquisar();
    QStringList codigos;
    for (const QString& l : linhasGrade())
        codigos << l.section(' ', 0, 0);
    codigos.removeDuplicates();
    EXPECT_EQ(codigos, QStringList({"3", "4", "5", "6", "7", "8", "9", "10", "11"}));

    // Over the generator's own filter ("Com Movimento"), an upper bound alone
    // still reaches the rows the grid shows.
    fm().edCodResumidoIni->setText("");
    fm().edCodResumidoFin->setText("");
    fm().cbLancamentos->setText("Com Movimento");
    fm().edOrdenacaoFin->setText("1");
    pesquisar();
    const QStringList ate1 = linhasGrade();
    ASSERT_FALSE(ate1.isEmpty());
    for (const QString& l : ate1)
        EXPECT_LE(l.section(' ', 1), "1") << l.toStdString();
    EXPECT_EQ(fm().dbgdBalancete->model()->rowCount(), ate1.size());
}

TEST_F(RelatoriosNovosTest, CostCentreRowsShowCCAndTheCompanyLookupPutsTheNewCodeFirst)
{
    preparar(0);
    fm().ckDetalharCentroCusto->setChecked(true);
    pesquisar();
    EXPECT_TRUE(linhasGrade().join("|").contains("CC ")) << linhasGrade().join(" | ").toStdString();

    fm().Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dm->GravarConfigEmpresa("RELATORIOS_LISTA_EMPRESAS", "S");
    if (scalar("select count(*) from AUGC01PA where PACODIGO = 3").asInt() == 0)
        dm->Database1.execute("insert into AUGC01PA (PACODIGO, PAEMPRAZAO) values (3, 'TERCEIRA')");
    // The typed companies each with their own rows.
    preparar(0, "Janeiro");
    fm().edEmpresaProc->setText("1, 3");
    pesquisar();
    QSet<int> empresas;
    db::DataSet& d = *fm().DadosGrade();
    for (d.first(); !d.eof(); d.next())
        empresas << int(d.fieldByName("PACODIGO").asInteger());
    EXPECT_EQ(empresas, QSet<int>({1, 3}));

    fm().edEmpresaProc->setText("1, 2");
    driver.expectForm("fmPesquisaGeral", [](ui::Form& s) {
        auto* ed = s.findChild<ui::Edit*>("edFiltro");
        ed->setText("3");
        ed->OnChange();
    });
    fm().btPesqEmpresaProc->click();
    EXPECT_EQ(fm().edEmpresaProc->text(), "3, 1, 2");
    EXPECT_EQ(fm().laEmpresa->text(), "Empresa(s):");
}

TEST_F(RelatoriosNovosTest, ACompanyListLedgerShowsEachRowsCompanyInTheGrid)
{
    const auto titulos = [this] {
        QStringList out;
        for (int c = 0; c < fm().dbgdBalancete->columnCount(); ++c)
            if (fm().dbgdBalancete->column(c).visible())
                out << fm().dbgdBalancete->model()->headerData(c, Qt::Horizontal).toString();
        return out;
    };
    const auto pesquisarRazao = [this](const QString& empresas) {
        preparar(4);
        fm().deDtInicial->setDate(QDate(2024, 1, 1));
        fm().deDtFinal->setDate(QDate(2024, 1, 31));
        if (!empresas.isEmpty())
            fm().edEmpresaProc->setText(empresas);
        pesquisar();
        ASSERT_EQ(fm().DadosGrade(), &fm().dados.cdsRazao);
    };
    pesquisarRazao({});
    EXPECT_FALSE(titulos().contains("Empresa")) << titulos().join(", ").toStdString();

    fm().Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dm->GravarConfigEmpresa("RELATORIOS_LISTA_EMPRESAS", "S");
    if (scalar("select count(*) from AUGC01PA where PACODIGO = 3").asInt() == 0)
        dm->Database1.execute("insert into AUGC01PA (PACODIGO, PAEMPRAZAO) values (3, 'TERCEIRA')");
    pesquisarRazao("3, 1");
    EXPECT_EQ(titulos().value(0), "Empresa") << titulos().join(", ").toStdString();
    // Each company's accounts together, by company code whatever the typed order.
    QStringList linhas;
    db::DataSet& d = *fm().DadosGrade();
    for (d.first(); !d.eof(); d.next())
        linhas << d.fieldByName("PACODIGO").asString() + "/" + d.fieldByName("PCCODIGO").asString();
    linhas.removeDuplicates();
    EXPECT_EQ(linhas.first(), "1/3") << linhas.join(" ").toStdString();
    EXPECT_TRUE(linhas.contains("3/3")) << linhas.join(" ").toStdString();
    for (int i = 1; i < linhas.size(); ++i)
        EXPECT_LE(linhas[i - 1].section('/', 0, 0).toInt(), linhas[i].section('/', 0, 0).toInt())
            << linhas.join(" ").toStdString();
}

TEST_F(RelatoriosNovosTest, AStoppedBalanceCheckDisablesTheOutputsAndEmptiesTheGrid)
{
    preparar(0);
    pesquisar();
    ASSERT_NE(fm().DadosGrade(), nullptr);
    EXPECT_TRUE(fm().btExportar->isEnabled());

    dm->Database1.execute(
        "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, PACODIGO) "
        "values (9999, 3, 10, 0, '2024-03-12', 1)");
    driver.expectLongText("O Balancete não será gerado.");
    pesquisar();
    driver.verify();
    EXPECT_EQ(fm().DadosGrade(), nullptr);
    for (ui::Button* b : {fm().btImprimir, fm().btVisualizar, fm().btExportar})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(fm().btPesquisar->isEnabled());
    EXPECT_TRUE(fm().lblMensDiferenca->isVisibleTo(&fm()));
    EXPECT_TRUE(fm().lblMensDiferenca->text().startsWith("Total dos Débitos: ")) << fm().lblMensDiferenca->text().toStdString();

    // With "Imprimir Balancete com Diferença" it runs, the label still shown.
    fm().ImpBalanceteComDiferenca->setChecked(true);
    driver.expectLongText("Diferença 10,00");
    pesquisar();
    EXPECT_EQ(fm().DadosGrade(), &fm().dados.cdsBalancete);
    EXPECT_TRUE(fm().lblMensDiferenca->isVisibleTo(&fm()));
}

TEST_F(RelatoriosNovosTest, TheOptionsFileHoldsItsTwentyOneLinesAndIsReadAtShow)
{
    fm().ckAtualizaSaldos->setChecked(false);
    fm().ckLetrasDRE->setChecked(true);
    escolher(fm().cbPagina, "A4");
    fm().btSair->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(fmCTBRelatoriosNovos);

    QFile f(sistema("CTBRelCfg.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    QStringList linhas = report::fromWindows1252(bytes).split("\r\n");
    ASSERT_EQ(linhas.takeLast(), "");
    EXPECT_EQ(linhas, QStringList({"ckAtualizaSaldos=0",
                                   "ckComOrdeDRE=0",
                                   "ckLetrasDRE=-1",
                                   "ckDREOrdenacao=-1",
                                   "ckImpPadraoDRE=-1",
                                   "ckImpSldAnteriorBalancete=-1",
                                   "ckImpMvtoDebBalancete=-1",
                                   "ckImpMvtoCreBalancete=-1",
                                   "ckImpSldAtualBalancete=-1",
                                   "ckIdentaCtaBalancete=-1",
                                   "ckImpSldAnteriorBalanco=-1",
                                   "ckImpMvtoDebBalanco=-1",
                                   "ckImpMvtoCreBalanco=-1",
                                   "ckImpSldAtualBalanco=-1",
                                   "ckIdentaCtaBalanco=-1",
                                   "rxspPagLargura=210",
                                   "rxspPagAltura=297",
                                   "ckIdentaVertDRE=-1",
                                   "cbPagina=A4",
                                   "ckDataProc=-1",
                                   "ckQuebraDescCtaBalancete=-1"}));

    // A fresh window reads it back; ckDataProc is ticked whatever the file says.
    linhas.replace(linhas.indexOf("ckDataProc=-1"), "ckDataProc=0");
    linhas.replace(linhas.indexOf("cbPagina=A4"), "cbPagina=Custom");
    linhas << "cbTamFonte=Grande" << "rxspLivro=12" << "naoExiste=1" << "sem igual" << "ckDREOrdenacao=talvez"
           << "ckComOrdeDRE=-1";
    ASSERT_TRUE(report::saveTextFile(linhas.join("\n") + "\n", sistema("CTBRelCfg.ini")));
    EXPECT_FALSE(fm().ckAtualizaSaldos->isChecked());
    EXPECT_TRUE(fm().ckLetrasDRE->isChecked());
    EXPECT_TRUE(fm().ckDataProc->isChecked());
    EXPECT_EQ(fm().cbTamFonte->text(), "Grande");
    EXPECT_EQ(fm().rxspLivro->value(), 12);
    EXPECT_TRUE(fm().ckDREOrdenacao->isChecked());
    EXPECT_TRUE(fm().ckComOrdeDRE->isChecked());
    EXPECT_EQ(fm().cbPagina->text(), "Custom");
    EXPECT_TRUE(fm().rxspPagLargura->isEnabled());

    // No file: every box at its default; "Salvar" writes it at once.
    fm().Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(QFile::remove(sistema("CTBRelCfg.ini")));
    EXPECT_TRUE(fm().ckAtualizaSaldos->isChecked());
    EXPECT_EQ(fm().cbPagina->text(), "");
    EXPECT_FALSE(fm().rxspPagLargura->isEnabled());
    fm().sbSalvarCfg->click();
    EXPECT_TRUE(QFile::exists(sistema("CTBRelCfg.ini")));
}

TEST_F(RelatoriosNovosTest, SyntheticRowsArePaintedInTheTrialBalanceNotInTheLedger)
{
    preparar(0);
    pesquisar();
    db::DataSet& d = *fm().DadosGrade();
    int sinteticas = 0, analiticas = 0;
    for (d.first(); !d.eof(); d.next()) {
        ui::CellStyle s;
        fm().dbgdBalancete->OnCellStyle(0, 0, false, s);
        if (d.fieldByName("PCTIPO").asString() == "S") {
            ++sinteticas;
            EXPECT_EQ(s.background, QColor(0x87, 0xCE, 0xEB));
            EXPECT_EQ(s.text, QColor(0, 0, 0x80));
        } else {
            ++analiticas;
            EXPECT_EQ(s.background, QColor(Qt::white));
            EXPECT_EQ(s.text, QColor(Qt::black));
        }
    }
    EXPECT_GT(sinteticas, 0);
    EXPECT_GT(analiticas, 0);

    tipo(4);
    fm().ckAtualizaSaldos->setChecked(false);
    fm().deDtInicial->setDate(QDate(2024, 1, 1));
    fm().deDtFinal->setDate(QDate(2024, 3, 31));
    pesquisar();
    ASSERT_EQ(fm().DadosGrade(), &fm().dados.cdsRazao);
    ASSERT_FALSE(fm().DadosGrade()->isEmpty());
    ui::CellStyle s;
    fm().dbgdBalancete->OnCellStyle(0, 0, false, s);
    EXPECT_FALSE(s.background.isValid());
    EXPECT_FALSE(s.text.isValid());
}

TEST_F(RelatoriosNovosTest, ExportWritesTheVisibleRowsAndACancelWritesNothing)
{
    preparar(0);
    fm().edOrdenacaoIni->setText("2");
    pesquisar();
    const QStringList linhas = linhasGrade();
    ASSERT_FALSE(linhas.isEmpty());

    const QString caminho = dir.filePath("balancete.xlsx");
    driver.expectSaveFile(std::nullopt);
    fm().btExportar->click();
    EXPECT_FALSE(QFile::exists(caminho));
    EXPECT_TRUE(dm->sdGeral.Filter.isEmpty());

    driver.expectSaveFile(caminho);
    fm().btExportar->click();
    driver.verify();
    EXPECT_TRUE(dm->sdGeral.Filter.isEmpty());
    const test::XlsxSheet folha = test::XlsxSheet::read(caminho);
    ASSERT_EQ(folha.rows.size(), std::size_t(linhas.size() + 1));
    // Columns: the grid's visible fields in order; find the code and classification.
    int colCodigo = -1, colOrdenacao = -1;
    for (const auto& [coluna, celula] : folha.rows.at(0)) {
        if (celula.value == fm().dados.cdsBalancete.fieldByName("PCCODIGO").displayLabel())
            colCodigo = coluna;
        if (celula.value == fm().dados.cdsBalancete.fieldByName("PCORDENACAO").displayLabel())
            colOrdenacao = coluna;
    }
    ASSERT_GE(colCodigo, 0);
    ASSERT_GE(colOrdenacao, 0);
    for (int i = 0; i < linhas.size(); ++i)
        EXPECT_EQ(folha.text(i + 1, colCodigo) + " " + folha.text(i + 1, colOrdenacao).trimmed(), linhas[i]) << i;
}

TEST_F(RelatoriosNovosTest, ALayoutChosenForTheTrialBalanceFillsTheTmpTabAndOtherTypesRunNone)
{
    preparar(0, "Janeiro");
    escolher(fm().cbPeriodo, "Trimestral");
    EXPECT_TRUE(fm().cbOptRelatorio->isEnabled());
    EXPECT_EQ(fm().cbOptRelatorio->count(), 4);
    escolher(fm().cbOptRelatorio, "Horizontal (MM)");
    pesquisar();
    EXPECT_TRUE(fm().pcDados->isTabVisible(fm().tsTmp));
    EXPECT_EQ(fm().pcDados->tabText(fm().pcDados->indexOf(fm().tsTmp)), "Balancete (Horizontal - MM)");
    ASSERT_EQ(fm().dbgdTmp->dataSet(), &fm().dados.cdsTmp);
    EXPECT_GT(fm().dados.cdsTmp.recordCount(), 0);
    ASSERT_NE(fm().dados.cdsTmp.findField("TIPO"), nullptr);
    db::ClientDataSet& tmp = fm().dados.cdsTmp;
    for (tmp.first(); !tmp.eof(); tmp.next()) {
        ui::CellStyle s;
        fm().dbgdTmp->OnCellStyle(0, 0, false, s);
        EXPECT_EQ(s.background, tmp.fieldByName("TIPO").asString() == "S" ? QColor(0x87, 0xCE, 0xEB) : QColor(Qt::white));
    }

    // The tab's popup exports the layout grid.
    const QString caminho = dir.filePath("horizontal.xlsx");
    driver.expectSaveFile(caminho);
    ASSERT_EQ(fm().puTmp->actions().size(), 1);
    EXPECT_EQ(fm().puTmp->actions().at(0)->text(), "Exportar Excel");
    fm().puTmp->actions().at(0)->trigger();
    driver.verify();
    EXPECT_EQ(test::XlsxSheet::read(caminho).rows.size(), std::size_t(tmp.recordCount() + 1));

    tipo(5);
    EXPECT_EQ(fm().cbOptRelatorio->text(), "Normal");
    EXPECT_FALSE(fm().cbOptRelatorio->isEnabled());
    fm().ckAtualizaSaldos->setChecked(false);
    escolher(fm().cbMes, "Março");
    fm().dados.cdsTmp.close();
    pesquisar();
    EXPECT_FALSE(fm().pcDados->isTabVisible(fm().tsTmp));
    EXPECT_FALSE(fm().dados.cdsTmp.isActive());
    EXPECT_EQ(fm().DadosGrade(), &fm().dados.cdsDRE);
}

TEST_F(RelatoriosNovosTest, ThePrintOptionsAreTheWindowsControlsAndPeriod)
{
    preparar(0);
    escolher(fm().cbPeriodo, "Trimestral");
    fm().rxspLivro->setValue(4);
    fm().rxspFolha->setValue(17);
    escolher(fm().cbPagina, "Custom");
    fm().rxspPagLargura->setValue(300);
    fm().cbTamFonte->setText("Pequena");
    fm().cbPagIndicador->setText("Página");
    fm().ckImpMvtoDebBalancete->setChecked(false);
    fm().ckIdentaCtaBalanco->setChecked(false);
    fm().ckLetrasDRE->setChecked(true);
    fm().ckRazaoSimples->setChecked(true);
    fm().ImpBalancoColITG1000->setChecked(false);
    pesquisar();
    const OpcoesImpressao o = fm().OpcoesImpressaoJanela();
    EXPECT_EQ(o.tipoRelatorio, 0);
    EXPECT_EQ(o.rxspLivro, 4);
    EXPECT_EQ(o.rxspFolha, 17);
    EXPECT_EQ(o.cbPagina, "Custom");
    EXPECT_EQ(o.rxspPagLargura, 300);
    EXPECT_EQ(o.rxspPagAltura, 297);
    EXPECT_EQ(o.cbTamFonte, "Pequena");
    EXPECT_EQ(o.cbPagIndicador, "Página");
    EXPECT_EQ(o.dDataInicial, QDate(2024, 3, 1));
    EXPECT_EQ(o.dDataFinal, QDate(2024, 5, 31));
    EXPECT_EQ(o.iMeses, 3);
    EXPECT_EQ(o.cbPeriodo, "Trimestral");
    EXPECT_EQ(o.cbMes, "Março");
    EXPECT_EQ(o.rxspExercicio, 2024);
    EXPECT_EQ(o.cbLancamentos, "Todos Lançamentos");
    EXPECT_EQ(o.cbTipoConta, "Todas as Contas");
    EXPECT_FALSE(o.ckImpMvtoDebBalancete);
    EXPECT_TRUE(o.ckImpMvtoCreBalancete);
    EXPECT_FALSE(o.ckIdentaCtaBalanco);
    EXPECT_TRUE(o.ckLetrasDRE);
    EXPECT_TRUE(o.ckRazaoSimples);
    EXPECT_FALSE(o.gradeITG1000);
}

TEST_F(RelatoriosNovosTest, ShowAndTheDispatcherRow)
{
    ShowJanelaCtb("fmCtbRelatoriosNovo");
    ASSERT_TRUE(fmCTBRelatoriosNovos);
    TfmCTBRelatoriosNovos& w = *fmCTBRelatoriosNovos.get();
    EXPECT_EQ(w.caption(), "Relatórios Contábeis");
    EXPECT_EQ(w.rxspExercicio->value(), QDate::currentDate().year());
    EXPECT_EQ(w.cbTipoRelatorio->itemIndex(), -1);
    EXPECT_EQ(w.pcControles->activePage(), w.tsOpcoes);
    EXPECT_FALSE(w.pcDados->isTabVisible(w.tsTmp));
    EXPECT_TRUE(w.btPesquisar->isDefault());
    EXPECT_EQ(w.DadosGrade(), &w.dados.cdsBalancete);
    EXPECT_EQ(w.dbteEmpresaProc->text(), dm->quEmpProc.fieldByName("PAEMPRAZAO").asString());
    w.activateWindow();
    test::waitFor([&] { return !w.LbDataProcessamento->text().isEmpty(); });
    EXPECT_EQ(w.LbDataProcessamento->text(), "Data Processamento: " + dm->dDataProcessamento.toString("dd/MM/yyyy"));

    // The consolidation caption follows the box and the company's list.
    tipo(0);
    w.ckEmiteConsolidados->setChecked(true);
    EXPECT_EQ(w.ckEmiteConsolidados->text(),
              "Emitir Relatórios Consolidados (Empresas: Não há empresas para consolidação)");
    w.ckEmiteConsolidados->setChecked(false);
    dm->GravarConfigEmpresa("EMPRESAS_CONSOLIDACAO", "1, 3");
    w.ckEmiteConsolidados->setChecked(true);
    EXPECT_EQ(w.ckEmiteConsolidados->text(), "Emitir Relatórios Consolidados (Empresas: 1, 3)");
    EXPECT_TRUE(w.ckEmiteConsolidados->font().bold());
    tipo(10);
    EXPECT_FALSE(w.ckEmiteConsolidados->isChecked());
    EXPECT_FALSE(w.ckEmiteConsolidados->isEnabled());
    EXPECT_EQ(w.ckEmiteConsolidados->text(), "Emitir Relatórios Consolidados");
    EXPECT_FALSE(w.ckEmiteConsolidados->font().bold());

    EXPECT_EQ(NumeroMes("Março"), 3);
    EXPECT_EQ(NumeroMes("março"), 0);
    EXPECT_EQ(ExtensoMes(12), "Dezembro");
    EXPECT_EQ(ExtensoMes(13), "");
}

TEST_F(RelatoriosNovosTest, Screenshot)
{
    preparar(0);
    escolher(fm().cbPeriodo, "Trimestral");
    escolher(fm().cbMes, "Janeiro");
    pesquisar();
    ASSERT_EQ(fm().DadosGrade(), &fm().dados.cdsBalancete);
    fm().showNormal();
    fm().resize(1280, 800);
    QCoreApplication::processEvents();
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(fm().grab().save(QString(CTB_SCREENSHOT_DIR) + "/accounting_report_window.png"));
}

TEST_F(RelatoriosNovosTest, TheReportQueriesAreTracedWheneverTheyOpen)
{
    struct Caso {
        int tipo;
        bool centrosCusto;
        QStringList consultas;
        int exercicio = 2024;
        const char* mes = "Março";
    };
    const std::vector<Caso> casos = {
        {0, false, {"quContas"}},
        {0, true, {"quContas", "quCentroCusto"}},
        {1, false, {"quContas", "quSaldos"}},
        // December 2023 carries closing entries: the statement reads them.
        {5, false, {"quContas", "quSldAnterior"}, 2023, "Dezembro"},
        {4, false, {"quContas", "quMvto"}},
        {8, false, {"quMvto"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        preparar(c.tipo, c.mes);
        fm().rxspExercicio->setValue(c.exercicio);
        fm().ckDetalharCentroCusto->setChecked(c.centrosCusto);
        fm().deDtInicial->setDate(QDate(2024, 1, 1));
        fm().deDtFinal->setDate(QDate(2024, 3, 31));
        trace.clear();
        pesquisar();
        ASSERT_NE(fm().DadosGrade(), nullptr);
        for (const QString& consulta : c.consultas) {
            const QStringList linhas = traceOf("[" + consulta + "Open]");
            ASSERT_GE(linhas.size(), 3) << consulta.toStdString();
            ASSERT_EQ(linhas.size() % 3, 0) << consulta.toStdString();
            for (int i = 0; i < linhas.size(); i += 3) {
                EXPECT_EQ(linhas[i], "***INICIO");
                EXPECT_TRUE(linhas[i + 1].startsWith("select", Qt::CaseInsensitive)) << linhas[i + 1].toStdString();
                // Every parameter written in as its value.
                EXPECT_FALSE(linhas[i + 1].contains(QRegularExpression(" :[A-Za-z]"))) << linhas[i + 1].toStdString();
                EXPECT_EQ(linhas[i + 2], "***FIM");
            }
        }
    }
}

TEST_F(RelatoriosNovosTest, EachStatementGoesToItsDatasetWithItsColumns)
{
    using Dados = db::ClientDataSet DadosRelatorio::*;
    struct Caso {
        int tipo;
        bool itg;
        const char* nivel;
        Dados esperado;
        std::function<void(db::ClientDataSet&)> verificar;
    };
    auto colunas = [](std::vector<std::pair<const char*, bool>> visiveis) {
        return [visiveis](db::ClientDataSet& d) {
            for (const auto& [campo, visivel] : visiveis)
                EXPECT_EQ(d.fieldByName(campo).visible(), visivel) << campo;
        };
    };
    const std::vector<Caso> casos = {
        {7, false, "", &DadosRelatorio::cdsDRE,
         [&](db::ClientDataSet& d) {
             colunas({{"SLD_ANTERIOR", false}, {"ID_SLD_ANTERIOR", false}, {"MVTO_DEBITO", true}})(d);
             EXPECT_EQ(d.fieldByName("PCDESCRICAO").displayWidth(), 50);
             EXPECT_EQ(d.fieldByName("SLD_ATUAL").displayWidth(), 15);
         }},
        {5, false, "", &DadosRelatorio::cdsDRE,
         [&](db::ClientDataSet& d) {
             colunas({{"SLD_ANTERIOR", true}, {"ID_SLD_ANTERIOR", true}, {"MVTO_CREDITO", true}})(d);
             EXPECT_EQ(d.fieldByName("PCDESCRICAO").displayWidth(), 40);
         }},
        {6, false, "", &DadosRelatorio::cdsDRE,
         colunas({{"SLD_ANTERIOR", true}, {"MVTO_DEBITO", false}, {"MVTO_CREDITO", false}})},
        {6, true, "", &DadosRelatorio::cdsDREComparativo,
         colunas({{"SLD_ANTERIOR", true}, {"ID_SLD_ANTERIOR", true}, {"MVTO_DEBITO", false}})},
        {3, true, "", &DadosRelatorio::cdsBalancoComparativo, {}},
        {3, false, "1", &DadosRelatorio::cdsBalanco,
         [](db::ClientDataSet& d) {
             for (d.first(); !d.eof(); d.next())
                 EXPECT_EQ(d.fieldByName("PCNIVEL").asString().trimmed(), "1");
         }},
        {2, false, "", &DadosRelatorio::cdsBalancete, {}},
        {9, false, "", &DadosRelatorio::cdsMvtoCCus, {}},
        {11, false, "", &DadosRelatorio::cdsBalancete, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        preparar(c.tipo);
        fm().rxspExercicio->setValue(2024);
        fm().ImpBalancoColITG1000->setChecked(c.itg);
        fm().cbNivel->setText(c.nivel);
        fm().deDtInicial->setDate(QDate(2024, 1, 1));
        fm().deDtFinal->setDate(QDate(2024, 3, 31));
        pesquisar();
        db::ClientDataSet& d = fm().dados.*c.esperado;
        ASSERT_EQ(fm().DadosGrade(), &d);
        EXPECT_GT(d.recordCount(), 0);
        if (c.verificar)
            c.verificar(d);
        if (&d == &fm().dados.cdsDRE) {
            for (d.first(); !d.eof(); d.next())
                EXPECT_EQ(d.fieldByName("ID_SLD_ATUAL").asString(),
                          frame::RetornaIDSaldo(d.fieldByName("SLD_ATUAL").asCurrency()));
        }
    }
}

TEST_F(RelatoriosNovosTest, TheStatementGridsShowNoInternalColumns)
{
    // The titles a user reads across the grid, in order.
    auto titulos = [this] {
        QStringList t;
        const ui::DbGrid* g = fm().dbgdBalancete;
        for (int i = 0; i < g->model()->columnCount(); ++i)
            if (!g->isColumnHidden(i))
                t << g->model()->headerData(i, Qt::Horizontal).toString();
        return t;
    };
    const struct {
        int tipo;
        bool itg;
    } casos[] = {{0, false}, {1, false}, {2, false}, {3, false}, {3, true}, {5, false},
                 {6, false}, {6, true},  {7, false}, {11, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.tipo) + (c.itg ? " ITG" : ""));
        preparar(c.tipo, "Dezembro");
        fm().ImpBalancoColITG1000->setChecked(c.itg);
        pesquisar();
        ASSERT_NE(fm().DadosGrade(), nullptr);
        const QStringList t = titulos();
        for (const char* interna : {"PRINT", "Imprimir", "Periodo"})
            EXPECT_FALSE(t.contains(interna)) << interna << ": " << t.join(" | ").toStdString();
        if (fm().DadosGrade() == &fm().dados.cdsBalancete) {
            EXPECT_TRUE(t.contains("Período")) << t.join(" | ").toStdString();
        }
    }
}

TEST_F(RelatoriosNovosTest, DisabledBoxesTakeTheButtonFaceBesidesThoseOfTheComparatives)
{
    const QColor janela = QApplication::palette().color(QPalette::Base);
    const QColor botao = QApplication::palette().color(QPalette::Button);
    tipo(4);
    EXPECT_EQ(fm().cbPeriodo->palette().color(QPalette::Base), botao);
    EXPECT_EQ(fm().rxspExercicio->palette().color(QPalette::Base), botao);
    EXPECT_EQ(fm().deDtInicial->palette().color(QPalette::Base), janela);
    tipo(3);
    EXPECT_FALSE(fm().cbPeriodo->isEnabled());
    EXPECT_EQ(fm().cbPeriodo->palette().color(QPalette::Base), janela);
    EXPECT_EQ(fm().cbMes->palette().color(QPalette::Base), janela);
    EXPECT_EQ(fm().deDtInicial->palette().color(QPalette::Base), botao);
    EXPECT_EQ(fm().edLotesIni->palette().color(QPalette::Base), botao);
}

TEST_F(RelatoriosNovosTest, WithRowsPreviewAndPrintGoThroughThePrintFormOfTheType)
{
    preparar(4);
    fm().deDtInicial->setDate(QDate(2024, 3, 1));
    fm().deDtFinal->setDate(QDate(2024, 3, 31));
    fm().rxspFolha->setValue(7);
    pesquisar();
    ASSERT_FALSE(fm().DadosGrade()->isEmpty());
    for (ui::Button* b : {fm().btImprimir, fm().btVisualizar, fm().btExportar})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

    // The print question closed, or the print dialog cancelled: nothing printed.
    driver.expectQuestion("Selecione o Tipo de Impressão Desejada.", "");
    fm().btImprimir->click();
    driver.verify();
    ASSERT_FALSE(driver.seen().empty());
    EXPECT_EQ(driver.seen().back().buttons, QStringList({"Rápida", "Normal"}));
    driver.expectQuestion("Selecione o Tipo de Impressão Desejada.", "Normal");
    driver.expectPrint(false);
    fm().btImprimir->click();
    driver.verify();

    // The preview: the ledger's form with the window's period and first sheet,
    // the grid's dataset not following the printing.
    bool mostrou = false;
    driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& f) {
        const auto& pagina = dynamic_cast<report::PreviewWindow&>(f).document().pages.at(0);
        EXPECT_EQ(pagina.textsOf(reports::objimpr::Titulo), QStringList{"RAZÃO ANALÍTICO"});
        EXPECT_EQ(pagina.textsOf(reports::objimpr::Periodo), QStringList{"Período: 01/03/2024 à 31/03/2024"});
        EXPECT_EQ(pagina.textsOf(reports::objimpr::Folha), QStringList{"007"});
        EXPECT_TRUE(fm().dados.cdsRazao.controlsDisabled());
        mostrou = true;
    });
    fm().btVisualizar->click();
    driver.verify();
    EXPECT_TRUE(mostrou);
    EXPECT_FALSE(fm().dados.cdsRazao.controlsDisabled());
}

TEST_F(RelatoriosNovosTest, TheComparativesPrintTheDatasetTheGridShowsWhateverTheITG1000BoxSaysSince)
{
    const struct {
        int tipo;
        bool itg;  // the box at the search; the opposite when printing
        db::ClientDataSet DadosRelatorio::*grade;
        const char *atual, *anterior;  // the two year columns' titles
    } casos[] = {
        {3, true, &DadosRelatorio::cdsBalancoComparativo, "rllbSldAtual", "rllbSldAnterior"},
        {3, false, &DadosRelatorio::cdsBalanco, "rllbSldAtual", "rllbSldAnterior"},
        {6, true, &DadosRelatorio::cdsDREComparativo, "rllbSldAcumulado", "rllbSldAnterior"},
        {6, false, &DadosRelatorio::cdsDRE, "rllbSldAcumulado", "rllbSldAnterior"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::to_string(c.tipo) + (c.itg ? " ITG" : ""));
        preparar(c.tipo, "Dezembro");
        fm().ImpBalancoColITG1000->setChecked(c.itg);
        pesquisar();
        ASSERT_EQ(fm().DadosGrade(), &(fm().dados.*c.grade));
        fm().ImpBalancoColITG1000->setChecked(!c.itg);
        EXPECT_EQ(fm().OpcoesImpressaoJanela().gradeITG1000, c.itg);
        bool mostrou = false;
        driver.expectForm("fmVisualizadorRelatorio", [&](ui::Form& f) {
            const auto& pagina = dynamic_cast<report::PreviewWindow&>(f).document().pages.at(0);
            EXPECT_FALSE(pagina.textsOf("rlmeConta").isEmpty());
            const report::Item* atual = pagina.find(c.atual);
            const report::Item* anterior = pagina.find(c.anterior);
            ASSERT_TRUE(atual && anterior);
            EXPECT_EQ(atual->text, "Saldo 2024");
            // ITG 1000 puts the current year first.
            EXPECT_EQ(atual->rect.left() < anterior->rect.left(), c.itg);
            mostrou = true;
        });
        fm().btVisualizar->click();
        driver.verify();
        EXPECT_TRUE(mostrou);
    }
}
