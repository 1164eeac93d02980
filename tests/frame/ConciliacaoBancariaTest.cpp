// The bank reconciliation window: loading a statement, searching the bank's cash
// movements, and narrowing them to a statement line's candidates.
#include "Controls.h"
#include "DbGrid.h"
#include "ExtratosOFX.h"
#include "FrameFixture.h"
#include "uCtbConciliacaoBancaria.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

using namespace ctb;
using namespace ctb::ledger;

namespace {

// The bank's cash account and another one, for movements that must never show.
const char* const ContaBanco = "000101";
const char* const OutraConta = "000102";

}  // namespace

// Each test gets two accounts from SetUp, and the helpers build on each other: `janela` opens the
// window, `janelaDoBanco` fills in bank and period, and `escolher` loads a statement into it.
// Movements have to be inserted before `escolher`, because loading already fills the movement
// list.
class ConciliacaoBancariaTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A skip raised in the base SetUp leaves only that function, so without this return the
        // inserts below would still run.
        if (IsSkipped())
            return;
        // BCCODIGO '001' ties this account to the bank that the tests pass to `DefinirBanco`. The
        // second account gets no bank code and CONTA_DE_BANCO 'N'.
        dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO, TIPO_CONTA, CONTA_DE_BANCO, BCCODIGO) "
                              "values (:c, 'Banco do Brasil c/c', 'A', 'S', '001')",
                              {{"c", ContaBanco}});
        dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO, TIPO_CONTA, CONTA_DE_BANCO) "
                              "values (:c, 'Fornecedores', 'A', 'N')",
                              {{"c", OutraConta}});
    }
    void TearDown() override
    {
        // Several tests end with the window still open. It is closed here, before the base class
        // takes down what it set up.
        if (fmCtbConciliacaoBancaria)
            fmCtbConciliacaoBancaria->Close();
        FrameTest::TearDown();
    }

    // A movement of `conta`; `contrapartida`, when given, is the movement on the other side.
    void movimento(int controle, const char* conta, const QDate& data, const char* entrada, const char* saida,
                   const QString& local, const QString& historico = QStringLiteral("Movimento"), int contrapartida = 0)
    {
        // CODIGO_BANCO is '001' for every movement, those of the other account included, so only
        // CONTA tells the two apart. A `contrapartida` of 0 is stored as a null LANCAMENTO. Both
        // amounts must be text that `Currency::parse` accepts, with "0" for the unused side, since
        // the result is dereferenced unchecked.
        dm->Database1.execute(
            "insert into ACXM9201 (CONTROLE, CONTA, CODIGO_BANCO, LOCAL, DATA_MVTO, VALOR_ENTRADA, VALOR_SAIDA, HISTORICO, "
            "LANCAMENTO) values (:k, :c, '001', :l, :dt, :e, :s, :h, :p)",
            {{"k", controle},
             {"c", conta},
             {"p", contrapartida ? db::Value(contrapartida) : db::Value()},
             {"l", local},
             {"dt", data},
             {"e", *Currency::parse(entrada)},
             {"s", *Currency::parse(saida)},
             {"h", historico}});
    }

    TfmCtbConciliacaoBancaria& janela()
    {
        ShowJanelaCtb("fmCtbConciliacaoBancaria");
        EXPECT_TRUE(fmCtbConciliacaoBancaria);
        return *fmCtbConciliacaoBancaria;
    }
    // The window with the bank and March 2024 chosen.
    TfmCtbConciliacaoBancaria& janelaDoBanco()
    {
        auto& f = janela();
        f.DefinirBanco("001");
        f.deDataIni->setDate(QDate(2024, 3, 1));
        f.deDataFim->setDate(QDate(2024, 3, 31));
        return f;
    }
    // Chooses the file in the window's dialog; the warnings it should bring, in order.
    void escolher(TfmCtbConciliacaoBancaria& f, const QString& arquivo, const std::vector<const char*>& avisos = {})
    {
        // The file choice and the warnings are queued first because `browse()` sets off the dialog
        // and the loading in one go.
        driver.expectOpenFile(arquivo);
        for (const char* a : avisos)
            driver.expectWarning(QString::fromUtf8(a));
        f.edCaminhoArquivo->browse();
    }
    QString ofxPadrao()
    {
        const QString caminho = dir.filePath("extrato.ofx");
        test::escreverOFX1(caminho, test::extratoPadrao());
        return caminho;
    }
    QStringList barra(const ui::StatusBar& b)
    {
        QStringList t;
        for (int i = 0; i < b.panelCount(); ++i)
            t << b.panelText(i);
        return t;
    }
    // The movements listed, as "CONTROLE" texts in list order.
    QStringList movimentos()
    {
        QStringList out;
        auto& q = dm->quCXMov;
        if (!q.isActive())
            return out;
        // Called for its effect, not its result: the loop below runs to `rowCount()`, which has to
        // cover the whole result.
        q.recordCount();  // every row
        for (int r = 0; r < q.rowCount(); ++r)
            out << q.rowValue(r, q.fieldByName("CONTROLE")).asString();
        return out;
    }
};

TEST_F(ConciliacaoBancariaTest, OpensAsTheDispatcherNamesIt)
{
    auto& f = janela();
    EXPECT_EQ(f.caption(), "Conciliação Bancária");
    EXPECT_EQ(f.formStyle(), ui::FormStyle::StayOnTop);
    EXPECT_EQ(f.pcFiltro->activePage(), f.tsFiltro);
    EXPECT_EQ(f.cbHistorico->count(), 6);
    // The six history choices are there, but none is preselected.
    EXPECT_EQ(f.cbHistorico->itemIndex(), -1);
    EXPECT_TRUE(dm->quBanco.isActive());
    EXPECT_TRUE(f.dbgdArquivoOFX->multiSelect());
    EXPECT_TRUE(f.dbgdCXMovimentoConciliacao->multiSelect());
}

TEST_F(ConciliacaoBancariaTest, LoadingFillsTheLinesAndTheStatementBar)
{
    auto& f = janelaDoBanco();
    escolher(f, ofxPadrao());
    // Fatal on a wrong count, since the checks below read the first line and then step to the
    // second.
    ASSERT_EQ(f.cdsArquivo.recordCount(), 2);
    f.cdsArquivo.first();
    EXPECT_EQ(f.cdsArquivo.fieldByName("Data").asDate(), QDate(2024, 3, 5));
    EXPECT_EQ(f.cdsArquivo.fieldByName("descricao").asString(), "Depósito ação Conceição");
    EXPECT_EQ(f.cdsArquivo.fieldByName("Valor").asCurrency(), Currency(1500));
    EXPECT_EQ(f.cdsArquivo.fieldByName("CredDeb").asString(), "C");
    EXPECT_EQ(f.cdsArquivo.fieldByName("Conciliado").displayText(), "Não");
    f.cdsArquivo.next();
    // The apostrophe and the SQL in the description are plain data and must arrive in the line
    // unchanged.
    EXPECT_EQ(f.cdsArquivo.fieldByName("descricao").asString(), "Pagto d'água'; DROP TABLE ACXM9201; --");
    EXPECT_EQ(f.cdsArquivo.fieldByName("Valor").asCurrency(), *Currency::parse("200.10"));
    EXPECT_EQ(f.cdsArquivo.fieldByName("CredDeb").asString(), "D");
    EXPECT_EQ(f.cdsArquivo.fieldByName("FTID").asString(), "F002");
    EXPECT_EQ(f.cdsArquivo.fieldByName("CheckNum").asString(), "000123");
    EXPECT_EQ(f.cdsArquivo.fieldByName("Tipo").asString(), "DEBIT");
    // The debit counts as a positive outflow and is subtracted for the balance: 1500.00 - 200.10 =
    // 1299.90.
    EXPECT_EQ(barra(*f.stbInfoExtrato),
              QStringList({"Total de Lançamentos: 2", "Total de Saídas: R$ 200,10", "Total de Entradas: R$ 1.500,00",
                           "Saldo: R$ 1.299,90"}));
}

TEST_F(ConciliacaoBancariaTest, SearchAsksForBankAndDatesOnlyWithStatementLines)
{
    struct Caso {
        const char* nome;
        bool banco, linhas, inicio, fim;
        const char* aviso;  // nullptr: the list loads, or stays closed without lines
        bool carrega;
    };
    // Each case leaves out one thing. "no lines" also has both dates empty and still expects no
    // warning, so the check for statement lines has to come before the date checks.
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
        // Loading the statement can already have opened the list. Closing it makes the
        // `isActive()` check below speak for the click alone.
        dm->quCXMov.close();
        // The fields are blanked only after the statement has been loaded with everything filled
        // in, so the single warning expected is the one from the search.
        f.DefinirBanco(c.banco ? "001" : "");
        f.deDataIni->setDate(c.inicio ? std::optional(QDate(2024, 3, 1)) : std::nullopt);
        f.deDataFim->setDate(c.fim ? std::optional(QDate(2024, 3, 31)) : std::nullopt);
        if (c.aviso)
            driver.expectWarning(QString::fromUtf8(c.aviso));
        f.BtPesqFluxo->click();
        // Verified inside the loop, so a warning that failed to appear is reported under its own
        // case.
        driver.verify();
        EXPECT_EQ(dm->quCXMov.isActive(), c.carrega);
        // The next case needs a fresh window; "no lines" would otherwise find the statement loaded
        // by the case before it.
        f.Close();
    }
}

TEST_F(ConciliacaoBancariaTest, SearchListsTheBanksMovementsOfThePeriodWithTheirTotals)
{
    movimento(1, ContaBanco, QDate(2024, 3, 5), "1500", "0", dm->sFilial);
    movimento(2, ContaBanco, QDate(2024, 3, 10), "0", "200.10", dm->sFilial);
    movimento(3, ContaBanco, QDate(2024, 3, 12), "0", "50.25", "99");  // another branch
    movimento(4, ContaBanco, QDate(2024, 4, 1), "10", "0", dm->sFilial);  // after the period
    // Same date and amount as movement 1 but on the other account, so it must stay out under both
    // settings.
    movimento(5, OutraConta, QDate(2024, 3, 5), "0", "1500", dm->sFilial);
    const QString arquivo = ofxPadrao();
    struct Caso {
        const char* filial;  // FILIAL_CAIXA
        QStringList lista;
        QStringList totais;
    };
    // With "N" the movement of branch 99 is listed too: outflows 200.10 + 50.25 = 250.35, balance
    // 1500.00 - 250.35 = 1249.65. With "T" only the current branch counts, which leaves 200.10 and
    // 1299.90.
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
        // No click on the search button follows: loading the statement is enough to list the
        // movements and fill the bar.
        escolher(f, arquivo);
        EXPECT_EQ(movimentos(), c.lista);
        EXPECT_EQ(barra(*f.stbInfo), c.totais);
        f.Close();
    }
}

TEST_F(ConciliacaoBancariaTest, CandidatesKeepTheLinesSideWithinACent)
{
    const QDate d(2024, 3, 15);
    // Movements 1 to 5 surround 100.00: 99.99 and 100.01 are the last amounts accepted, 99.98 and
    // 100.02 the first refused. Movement 6 has the exact amount on the outflow side, and 8 mirrors
    // 7 on the inflow side, so both fail on side alone.
    movimento(1, ContaBanco, d, "99.99", "0", dm->sFilial);
    movimento(2, ContaBanco, d, "100", "0", dm->sFilial);
    movimento(3, ContaBanco, d, "100.01", "0", dm->sFilial);
    movimento(4, ContaBanco, d, "100.02", "0", dm->sFilial);
    movimento(5, ContaBanco, d, "99.98", "0", dm->sFilial);
    movimento(6, ContaBanco, d, "0", "100", dm->sFilial);
    movimento(7, ContaBanco, d, "0", "200.10", dm->sFilial, "Pagto d'água'; DROP TABLE ACXM9201; --");
    movimento(8, ContaBanco, d, "200.10", "0", dm->sFilial);
    QList<test::LinhaExtrato> linhas = test::extratoPadrao();
    linhas.prepend({"CREDIT", "20240315", "100.00", "F000", "", "Cem"});
    const QString arquivo = dir.filePath("cem.ofx");
    test::escreverOFX1(arquivo, linhas);

    auto& f = janelaDoBanco();
    escolher(f, arquivo);
    // Taken while all eight movements are listed, to compare with the bar after each narrowing.
    const QStringList totais = barra(*f.stbInfo);
    ASSERT_EQ(movimentos().size(), 8);

    struct Caso {
        int linha;
        QStringList candidatos;
    };
    // The cases share one window with no reload between them, so the second must find movement 7
    // although the first narrowed the list to 1, 2 and 3.
    const Caso casos[] = {{0, {"1", "2", "3"}}, {2, {"7"}}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.linha);
        f.cdsArquivo.first();
        for (int i = 0; i < c.linha; ++i)
            f.cdsArquivo.next();
        f.FiltrarCandidatos();
        EXPECT_EQ(movimentos(), c.candidatos);
        EXPECT_EQ(barra(*f.stbInfo), totais);  // not recomputed
    }
    // The table still holds its eight rows after a search for the line whose description contains
    // a DROP TABLE.
    EXPECT_EQ(scalar("select count(*) from ACXM9201").asInt(), 8);
}

TEST_F(ConciliacaoBancariaTest, MenuCaptionFollowsTheCurrentLinesSelection)
{
    auto& f = janelaDoBanco();
    escolher(f, ofxPadrao());
    // The handler is called directly, without showing the menu; it sets the caption from the
    // selection, so it is called again after the selection changes.
    f.pmArquivo->OnPopup();
    EXPECT_EQ(f.MiSelecionarTodos->text(), "Selecionar todos");
    f.MiSelecionarTodos->trigger();
    EXPECT_EQ(f.dbgdArquivoOFX->selectedCount(), 2);
    f.pmArquivo->OnPopup();
    EXPECT_EQ(f.MiSelecionarTodos->text(), "Deselecionar todos");
    // The same action now clears the selection, because the current line is selected.
    f.MiSelecionarTodos->trigger();
    EXPECT_EQ(f.dbgdArquivoOFX->selectedCount(), 0);
}

TEST_F(ConciliacaoBancariaTest, Screenshot)
{
    // Two transfers, each entered on both accounts with the sides swapped and each LANCAMENTO
    // holding the number of its counterpart: 1 with 11, 2 with 12.
    movimento(1, ContaBanco, QDate(2024, 3, 5), "1500", "0", dm->sFilial, "Depósito em conta", 11);
    movimento(2, ContaBanco, QDate(2024, 3, 10), "0", "200.10", dm->sFilial, "Pagamento de água", 12);
    movimento(11, OutraConta, QDate(2024, 3, 5), "0", "1500", dm->sFilial, "Depósito em conta", 1);
    movimento(12, OutraConta, QDate(2024, 3, 10), "200.10", "0", dm->sFilial, "Pagamento de água", 2);
    // Done before the statement is loaded, so the picture has one reconciled movement next to an
    // open one.
    dm->Database1.execute("update ACXM9201 set XMCONCILIADO = 'S' where CONTROLE = 1");
    auto& f = janelaDoBanco();
    escolher(f, ofxPadrao());
    f.resize(1100, 650);
    // Saving an image does not create missing folders, so the directory has to exist first.
    QDir().mkpath(CTB_SCREENSHOT_DIR);
    EXPECT_TRUE(f.grab().save(QString(CTB_SCREENSHOT_DIR) + "/bank_reconciliation.png"));
}
