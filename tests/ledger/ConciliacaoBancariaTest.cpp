// The bank reconciliation window: loading a statement, searching the bank's cash
// movements, and narrowing them to a statement line's candidates.
#include "TestDirs.h"
#include "ConciliacaoFixture.h"
#include "ProgressWindow.h"
#include "PtBr.h"
#include "SanitizerBuild.h"
#include "uJanela.h"

#include <QElapsedTimer>
#include <QProgressBar>
#include <QTimer>

// Nothing but the opening itself has happened here: janela() shows the window by its dispatcher
// name and chooses neither bank nor period. That is why no history entry is selected (itemIndex
// -1), while quBanco is already open.
TEST_F(ConciliacaoBancariaTest, OpensAsTheDispatcherNamesIt)
{
    auto& f = janela();
    EXPECT_EQ(f.caption(), "Conciliação Bancária");
    EXPECT_EQ(f.formStyle(), ui::FormStyle::StayOnTop);
    EXPECT_EQ(f.pcFiltro->activePage(), f.tsFiltro);
    EXPECT_EQ(f.cbHistorico->count(), 6);
    EXPECT_EQ(f.cbHistorico->itemIndex(), -1);
    EXPECT_TRUE(dm->quBanco.isActive());
    EXPECT_TRUE(f.dbgdArquivoOFX->multiSelect());
    EXPECT_TRUE(f.dbgdCXMovimentoConciliacao->multiSelect());
}

// The two lines of the standard file are checked field by field. The amount is held without a
// sign, so the debit reads 200.10 and CredDeb "D" is what tells it from an inflow.
TEST_F(ConciliacaoBancariaTest, LoadingFillsTheLinesAndTheStatementBar)
{
    auto& f = janelaDoBanco();
    escolher(f, ofxPadrao());
    ASSERT_EQ(f.cdsArquivo.recordCount(), 2);
    f.cdsArquivo.first();
    EXPECT_EQ(f.cdsArquivo.fieldByName("Data").asDate(), QDate(2024, 3, 5));
    EXPECT_EQ(f.cdsArquivo.fieldByName("descricao").asString(), "Depósito ação Conceição");
    EXPECT_EQ(f.cdsArquivo.fieldByName("Valor").asCurrency(), Currency(1500));
    EXPECT_EQ(f.cdsArquivo.fieldByName("CredDeb").asString(), "C");
    EXPECT_EQ(f.cdsArquivo.fieldByName("Conciliado").displayText(), "Não");
    f.cdsArquivo.next();
    // The quote and the SQL in this description have to reach the dataset unchanged, as ordinary
    // text.
    EXPECT_EQ(f.cdsArquivo.fieldByName("descricao").asString(), "Pagto d'água'; DROP TABLE ACXM9201; --");
    EXPECT_EQ(f.cdsArquivo.fieldByName("Valor").asCurrency(), *Currency::parse("200.10"));
    EXPECT_EQ(f.cdsArquivo.fieldByName("CredDeb").asString(), "D");
    EXPECT_EQ(f.cdsArquivo.fieldByName("FTID").asString(), "F002");
    EXPECT_EQ(f.cdsArquivo.fieldByName("CheckNum").asString(), "000123");
    EXPECT_EQ(f.cdsArquivo.fieldByName("Tipo").asString(), "DEBIT");
    // The panels come in the order count, outflows, inflows, balance: 1500.00 - 200.10 = 1299.90,
    // written in the Brazilian number format.
    EXPECT_EQ(barra(*f.stbInfoExtrato),
              QStringList({"Total de Lançamentos: 2", "Total de Saídas: R$ 200,10", "Total de Entradas: R$ 1.500,00",
                           "Saldo: R$ 1.299,90"}));
}

// Each case starts from a loaded two-line statement, so the count afterwards tells two outcomes
// apart: 2 means the old lines were kept, 0 that they were dropped although the new file gave
// none.
TEST_F(ConciliacaoBancariaTest, AFileThatGivesNoLinesStopsTheLoad)
{
    movimento(1, ContaBanco, QDate(2024, 3, 5), "1500", "0", dm->sFilial);
    const QString vazio = dir.filePath("vazio.ofx");
    test::escreverOFX1(vazio, {});
    const QString truncado = dir.filePath("truncado.ofx");
    test::escreverOFXTruncado(truncado, test::extratoPadrao());
    const QString ausente = dir.filePath("ausente.ofx");
    struct Caso {
        const char* nome;
        QString arquivo;
        QStringList avisos;
        int linhas;  // left in the statement: a missing file leaves the last one loaded
    };
    const Caso casos[] = {
        {"missing", ausente, {"Arquivo " + ausente + " não encontrado."}, 2},
        {"no transactions", vazio, {"Não foram encontradas transações Bancárias no Arquivo."}, 0},
        // One message with the file and the line, not the parser's output and then "no transactions".
        {"truncated", truncado, {"Erro ao converter transações Bancárias do Arquivo.\rArquivo " + truncado + ", linha "}, 0},
    };
    const QString padrao = ofxPadrao();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto& f = janelaDoBanco();
        escolher(f, padrao);
        // The good load has just run the search and opened quCXMov. Closing it here makes the
        // check below show whether the failed load ran one.
        dm->quCXMov.close();
        // The dialog picks existing files only: a missing one is named as the dialog names it.
        if (c.arquivo != ausente)
            driver.expectOpenFile(c.arquivo);
        for (const QString& a : c.avisos)
            driver.expectWarning(a);
        if (c.arquivo != ausente)
            f.edCaminhoArquivo->browse();
        else
            f.edCaminhoArquivo->setFileName(ausente);
        driver.verify();
        EXPECT_EQ(f.cdsArquivo.recordCount(), c.linhas);
        EXPECT_FALSE(dm->quCXMov.isActive());  // no search after a failed load
        f.Close();
    }
}

// Both writers get the same transactions as the bank statement, so the refusal must come from the
// kind of statement and not from its lines. No load succeeds here, so quCXMov needs no closing
// before it is checked.
TEST_F(ConciliacaoBancariaTest, CardAndInvestmentStatementsAreRefusedWithOneMessage)
{
    movimento(1, ContaBanco, QDate(2024, 3, 5), "1500", "0", dm->sFilial);
    using Escritor = void (*)(const QString&, const QList<test::LinhaExtrato>&);
    struct Caso {
        const char* arquivo;
        Escritor escrever;
        const char* tipo;
    };
    const Caso casos[] = {
        {"cartao.ofx", test::escreverCartao, "cartão de crédito"},
        {"investimentos.ofx", test::escreverInvestimento, "investimentos"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.arquivo);
        const QString arquivo = dir.filePath(c.arquivo);
        c.escrever(arquivo, test::extratoPadrao());
        auto& f = janelaDoBanco();
        // The message names the file, so it is built per case. The bytes behind constData() belong
        // to a temporary that lasts until this statement ends, which covers the whole escolher()
        // call; keeping the pointer in a variable would leave it dangling.
        escolher(f, arquivo,
                 {QString("O arquivo %1 é um extrato de %2, não de conta bancária.").arg(arquivo, c.tipo).toUtf8().constData()});
        driver.verify();
        EXPECT_EQ(f.cdsArquivo.recordCount(), 0);
        EXPECT_FALSE(dm->quCXMov.isActive());
        f.Close();
    }
}

TEST_F(ConciliacaoBancariaTest, ALargeStatementReadsUnderTheProgressWindowInAFewSeconds)
{
    const QString arquivo = dir.filePath("grande.ofx");
    const auto grande = test::escreverExtratoGrande(arquivo, 40000);
    auto& f = janelaDoBanco();
    // Each move of the gauge: was the window up, with its "&Cancelar"?
    int movimentos = 0, comCancelar = 0;
    QMetaObject::Connection conexao =
        QObject::connect(ug::SplashForm().gauge(), &QProgressBar::valueChanged, [&](int valor) {
            if (valor == 0)
                return;
            ++movimentos;
            auto* cancelar = ug::SplashForm().findChild<ui::Button*>("bbCancelar");
            comCancelar += ug::SplashForm().isVisible() && cancelar && cancelar->isVisible();
        });
    QElapsedTimer relogio;
    relogio.start();
    escolher(f, arquivo);
    const qint64 ms = relogio.elapsed();
    // The slot writes to this test's counters by reference. Left connected, a later move of the
    // gauge would write to variables that no longer exist.
    QObject::disconnect(conexao);
    // Generous for a loaded two-core machine: it took 27 s before.
    if (!test::sanitizerBuild) {
        // Sanitizer builds run much slower, so the limit is not applied to them.
        EXPECT_LT(ms, 10000);
    }
    // Without this the equality below would also hold as 0 = 0, with a gauge that never moved.
    EXPECT_GT(movimentos, 2);
    EXPECT_EQ(comCancelar, movimentos);
    EXPECT_FALSE(ug::SplashForm().isVisible());
    EXPECT_EQ(f.cdsArquivo.recordCount(), grande.linhas);
    const Currency entradas = *Currency::parse(grande.entradas.toStdString());
    const Currency saidas = *Currency::parse(grande.saidas.toStdString());
    auto reais = [](Currency v) { return ptbr::formatNumber(v, "###,###,###,###,##0.00"); };
    EXPECT_EQ(barra(*f.stbInfoExtrato),
              QStringList({"Total de Lançamentos: 40000", QString("Total de Saídas: R$ ") + reais(saidas),
                           QString("Total de Entradas: R$ ") + reais(entradas),
                           QString("Saldo: R$ ") + reais(entradas - saidas)}));
    f.cdsArquivo.last();
    // The writer numbers its lines from 0, so the last of 40000 is 39999.
    EXPECT_EQ(f.cdsArquivo.fieldByName("FTID").asString(), "G0039999");
    EXPECT_TRUE(dm->quCXMov.isActive());
}

// Cancelling gives up the statement as a whole: the two lines loaded before are gone as well, the
// bar counts 0 and no search runs.
TEST_F(ConciliacaoBancariaTest, CancellingTheReadOfALargeStatementLeavesNothingLoaded)
{
    const QString arquivo = dir.filePath("grande.ofx");
    test::escreverExtratoGrande(arquivo, 40000);
    const QString padrao = ofxPadrao();
    // Cancelled while the file is read, and while its lines are loaded.
    for (const char* fase : {"Lendo", "Carregando"}) {
        SCOPED_TRACE(fase);
        auto& f = janelaDoBanco();
        escolher(f, padrao);
        ASSERT_EQ(f.cdsArquivo.recordCount(), 2);
        dm->quCXMov.close();
        // "&Cancelar" is pressed once the gauge has moved in that phase.
        bool pedido = false;
        // Moves in the other phase and the reset to 0 are ignored, and pedido keeps it to one
        // click per load.
        QMetaObject::Connection conexao =
            QObject::connect(ug::SplashForm().gauge(), &QProgressBar::valueChanged, [&](int valor) {
                if (pedido || valor == 0 || !ug::SplashForm().text().startsWith(fase))
                    return;
                pedido = true;
                // The click is queued instead of made inside the gauge's own signal, so it arrives
                // when the load next lets the event loop run. A load that handled no events would
                // finish without seeing it.
                QTimer::singleShot(0, [] {
                    if (auto* cancelar = ug::SplashForm().findChild<ui::Button*>("bbCancelar"))
                        cancelar->click();
                });
            });
        escolher(f, arquivo);
        QObject::disconnect(conexao);
        // If the phase's text never appeared, no click was made, and the checks below would be
        // judging something else.
        EXPECT_TRUE(pedido);
        EXPECT_FALSE(ug::SplashForm().isVisible());
        EXPECT_EQ(f.cdsArquivo.recordCount(), 0);
        EXPECT_EQ(barra(*f.stbInfoExtrato).first(), "Total de Lançamentos: 0");
        EXPECT_FALSE(dm->quCXMov.isActive());
        f.Close();
    }
}

// One refused line must not end the load: the warning joins a fixed heading and the exception's
// text with \r, and the reader goes on to the next line.
TEST_F(ConciliacaoBancariaTest, ALineThatFailsIsReportedAndTheNextIsRead)
{
    auto& f = janelaDoBanco();
    f.cdsArquivo.beforePost = [](db::DataSet& d) {
        if (d.fieldByName("descricao").asString().startsWith("Depósito"))
            throw std::runtime_error("linha recusada");
    };
    escolher(f, ofxPadrao(), {"Erro ao carregar transações Bancárias do Arquivo.\rlinha recusada"});
    ASSERT_EQ(f.cdsArquivo.recordCount(), 1);
    f.cdsArquivo.first();
    EXPECT_EQ(f.cdsArquivo.fieldByName("FTID").asString(), "F002");
    // The refused deposit is not in the totals: 0.00 - 200.10 = -200.10.
    EXPECT_EQ(barra(*f.stbInfoExtrato),
              QStringList({"Total de Lançamentos: 1", "Total de Saídas: R$ 200,10", "Total de Entradas: R$ 0,00",
                           "Saldo: R$ -200,10"}));
    EXPECT_TRUE(dm->quCXMov.isActive());
}

// The path stays the same while the file gains a third line, so a window that reacted to a changed
// path alone would still show 2.
TEST_F(ConciliacaoBancariaTest, ChoosingTheSameFileAgainReadsItAgain)
{
    auto& f = janelaDoBanco();
    const QString arquivo = ofxPadrao();
    escolher(f, arquivo);
    ASSERT_EQ(f.cdsArquivo.recordCount(), 2);
    QList<test::LinhaExtrato> linhas = test::extratoPadrao();
    linhas.append({"CREDIT", "20240320", "10.00", "F003", "", "Estorno"});
    test::escreverOFX1(arquivo, linhas);
    escolher(f, arquivo);
    EXPECT_EQ(f.cdsArquivo.recordCount(), 3);
    EXPECT_EQ(barra(*f.stbInfoExtrato).first(), "Total de Lançamentos: 3");
}

TEST_F(ConciliacaoBancariaTest, SearchAsksForBankAndDatesOnlyWithStatementLines)
{
    struct Caso {
        const char* nome;
        bool banco, linhas, inicio, fim;
        const char* aviso;  // nullptr: the list loads, or stays closed without lines
        bool carrega;
    };
    // The "no lines" row also leaves both dates empty, and still no warning is expected: without
    // statement lines the search ends before it asks for the dates.
    const Caso casos[] = {
        {"no bank", false, true, true, true, "O banco deve ser preenchido.", false},
        {"no lines", true, false, false, false, nullptr, false},
        {"no start", true, true, false, true, "Data inicial deve ser preenchida.", false},
        {"no end", true, true, true, false, "Data final deve ser preenchida.", false},
        {"all", true, true, true, true, nullptr, true},
    };
    movimento(1, ContaBanco, QDate(2024, 3, 5), "1500", "0", dm->sFilial);
    const QString arquivo = ofxPadrao();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        auto& f = janelaDoBanco();
        if (c.linhas)
            escolher(f, arquivo);
        // escolher() has run a search of its own; with the query closed, what is open afterwards
        // comes from the button.
        dm->quCXMov.close();
        f.DefinirBanco(c.banco ? "001" : "");
        f.deDataIni->setDate(c.inicio ? std::optional(QDate(2024, 3, 1)) : std::nullopt);
        f.deDataFim->setDate(c.fim ? std::optional(QDate(2024, 3, 31)) : std::nullopt);
        if (c.aviso)
            driver.expectWarning(QString::fromUtf8(c.aviso));
        f.BtPesqFluxo->click();
        driver.verify();
        EXPECT_EQ(dm->quCXMov.isActive(), c.carrega);
        f.Close();
    }
}

// Movement 4 falls one day after the period and 5 is on the other account, so neither appears
// under either setting. Movement 3 is from branch "99": "N" lists it and "T" leaves it out. Its
// 50.25 is the difference between the two outflow totals, 200.10 + 50.25 = 250.35.
TEST_F(ConciliacaoBancariaTest, SearchListsTheBanksMovementsOfThePeriodWithTheirTotals)
{
    movimento(1, ContaBanco, QDate(2024, 3, 5), "1500", "0", dm->sFilial);
    movimento(2, ContaBanco, QDate(2024, 3, 10), "0", "200.10", dm->sFilial);
    movimento(3, ContaBanco, QDate(2024, 3, 12), "0", "50.25", "99");  // another branch
    movimento(4, ContaBanco, QDate(2024, 4, 1), "10", "0", dm->sFilial);  // after the period
    movimento(5, OutraConta, QDate(2024, 3, 5), "0", "1500", dm->sFilial);
    const QString arquivo = ofxPadrao();
    struct Caso {
        const char* filial;  // FILIAL_CAIXA
        QStringList lista;
        QStringList totais;
    };
    const Caso casos[] = {
        {"N",
         {"1", "2", "3"},
         {"Total de Lançamentos: 3", "Total de Saídas: R$ 250,35", "Total de Entradas: R$ 1.500,00",
          "Saldo: R$ 1.249,65"}},
        {"T",
         {"1", "2"},
         {"Total de Lançamentos: 2", "Total de Saídas: R$ 200,10", "Total de Entradas: R$ 1.500,00",
          "Saldo: R$ 1.299,90"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.filial);
        dm->GravarConfigEmpresa("FILIAL_CAIXA", c.filial);
        auto& f = janelaDoBanco();
        // No search button is pressed: the load runs the search itself, so the branch setting has
        // to be written before the file is chosen.
        escolher(f, arquivo);
        EXPECT_EQ(movimentos(), c.lista);
        EXPECT_EQ(barra(*f.stbInfo), c.totais);
        f.Close();
    }
}

// The match is on one side of the movement and allows 0.01 either way. For a credit of 100.00 that
// keeps 99.99, 100.00 and 100.01 and drops 99.98 and 100.02; movement 6 has the right amount but
// as an outflow. For the debit of 200.10 only 7 is left, since 8 is an inflow.
TEST_F(ConciliacaoBancariaTest, CandidatesKeepTheLinesSideWithinACent)
{
    const QDate d(2024, 3, 15);
    movimento(1, ContaBanco, d, "99.99", "0", dm->sFilial);
    movimento(2, ContaBanco, d, "100", "0", dm->sFilial);
    movimento(3, ContaBanco, d, "100.01", "0", dm->sFilial);
    movimento(4, ContaBanco, d, "100.02", "0", dm->sFilial);
    movimento(5, ContaBanco, d, "99.98", "0", dm->sFilial);
    movimento(6, ContaBanco, d, "0", "100", dm->sFilial);
    movimento(7, ContaBanco, d, "0", "200.10", dm->sFilial, "Pagto d'água'; DROP TABLE ACXM9201; --");
    movimento(8, ContaBanco, d, "200.10", "0", dm->sFilial);
    QList<test::LinhaExtrato> linhas = test::extratoPadrao();
    // The new line goes in front, so the standard deposit moves to index 1 and the debit to index
    // 2, the position used in the second case.
    linhas.prepend({"CREDIT", "20240315", "100.00", "F000", "", "Cem"});
    const QString arquivo = dir.filePath("cem.ofx");
    test::escreverOFX1(arquivo, linhas);

    auto& f = janelaDoBanco();
    escolher(f, arquivo);
    const QStringList totais = barra(*f.stbInfo);
    ASSERT_EQ(movimentos().size(), 8);

    struct Caso {
        int linha;
        QStringList candidatos;
    };
    const Caso casos[] = {{0, {"1", "2", "3"}}, {2, {"7"}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        f.cdsArquivo.first();
        for (int i = 0; i < c.linha; ++i)
            f.cdsArquivo.next();
        // The second case starts from a list already narrowed to 1, 2 and 3. Getting 7 shows that
        // a new filter replaces the last one instead of being applied on top of it.
        f.FiltrarCandidatos();
        EXPECT_EQ(movimentos(), c.candidatos);
        EXPECT_EQ(barra(*f.stbInfo), totais);  // not recomputed
    }
    // Narrowing hides movements without deleting them, and the SQL in the history of movement 7
    // stays plain text.
    EXPECT_EQ(scalar("select count(*) from ACXM9201").asInt(), 8);
}

// OnPopup() is called by hand before each caption check, as opening the menu would do. The same
// item selects the lines and, once they are selected, clears the selection.
TEST_F(ConciliacaoBancariaTest, MenuCaptionFollowsTheCurrentLinesSelection)
{
    auto& f = janelaDoBanco();
    escolher(f, ofxPadrao());
    f.pmArquivo->OnPopup();
    EXPECT_EQ(f.MiSelecionarTodos->text(), "Selecionar todos");
    f.MiSelecionarTodos->trigger();
    EXPECT_EQ(f.dbgdArquivoOFX->selectedCount(), 2);
    f.pmArquivo->OnPopup();
    EXPECT_EQ(f.MiSelecionarTodos->text(), "Deselecionar todos");
    f.MiSelecionarTodos->trigger();
    EXPECT_EQ(f.dbgdArquivoOFX->selectedCount(), 0);
}

// The movements come in pairs that point at each other through the last argument, 1 with 11 and 2
// with 12. An inflow of 1500 to the bank's account is an outflow of 1500 from the other one.
TEST_F(ConciliacaoBancariaTest, Screenshot)
{
    movimento(1, ContaBanco, QDate(2024, 3, 5), "1500", "0", dm->sFilial, "Depósito em conta", 11);
    movimento(2, ContaBanco, QDate(2024, 3, 10), "0", "200.10", dm->sFilial, "Pagamento de água", 12);
    movimento(11, OutraConta, QDate(2024, 3, 5), "0", "1500", dm->sFilial, "Depósito em conta", 1);
    movimento(12, OutraConta, QDate(2024, 3, 10), "200.10", "0", dm->sFilial, "Pagamento de água", 2);
    dm->Database1.execute("update ACXM9201 set XMCONCILIADO = 'S' where CONTROLE = 1");
    auto& f = janelaDoBanco();
    escolher(f, ofxPadrao());
    f.resize(1100, 650);
    // save() does not create folders and would return false without this one.
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/bank_reconciliation.png"));
}
