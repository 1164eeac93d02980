// The bank reconciliation window's writing actions: reconcile (one by one and
// several at once), undo, and the cash movements inserted from statement lines.
#include "ConciliacaoFixture.h"

namespace {

// A bank account that is not the bank's own, for movements between banks.
const char* const Aplicacao = "000103";
// Text of the first line of the default statement, the credit of 1500,00 that is current after
// loading. Its accents make a wrong conversion between file, window and database show up as a
// failed comparison.
const char* const TextoCredito = "Depósito ação Conceição";

}  // namespace

// Each test queues the dialogs it expects in `driver`, in the order the window shows them, before
// it clicks; afterwards it reads the table through the helpers here and the marks through
// `conciliadas`. Queueing after the click would be too late, since the dialogs run inside it.
class ConciliacaoAcoesTest : public ConciliacaoBancariaTest {
protected:
    void SetUp() override
    {
        ConciliacaoBancariaTest::SetUp();
        // A skip raised in the base SetUp only returns from that function, so it has to be asked
        // for here before `dm` is used.
        if (IsSkipped())
            return;
        // BCCODIGO is left unset, so this account is not tied to a bank. The row also counts among
        // the three accounts that StatementTextsAreDataAndALineCanBeInsertedAgain expects at its
        // end.
        dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO, TIPO_CONTA, CONTA_DE_BANCO) "
                              "values (:c, 'Aplicação', 'A', 'S')",
                              {{"c", Aplicacao}});
    }

    // The window with the statement of `linhas` loaded and the movements of March listed.
    TfmCtbConciliacaoBancaria& carregada(const QList<test::LinhaExtrato>& linhas = test::extratoPadrao())
    {
        // The window is opened first and the file written just before it is chosen. Each call
        // rewrites the same file, so a loop that calls this closes its window at the end of every
        // pass and gets a new one here.
        auto& f = janelaDoBanco();
        const QString arquivo = dir.filePath("acoes.ofx");
        test::escreverOFX1(arquivo, linhas);
        escolher(f, arquivo);
        return f;
    }
    QString coluna(int controle, const char* nome)
    {
        // A column name cannot be a bound parameter, so it is spliced into the text; pass literals
        // only. Null becomes an empty string, which is how the tests read a movement that is not
        // reconciled.
        return scalar(QString("select coalesce(%1, '') from ACXM9201 where CONTROLE = :k").arg(nome), {{"k", controle}})
            .asString();
    }
    // The reconciled marks of the statement lines, in order.
    std::vector<bool> conciliadas(TfmCtbConciliacaoBancaria& f)
    {
        std::vector<bool> out;
        for (f.cdsArquivo.first(); !f.cdsArquivo.eof(); f.cdsArquivo.next())
            out.push_back(f.cdsArquivo.fieldByName("Conciliado").asBoolean());
        f.cdsArquivo.first();
        return out;
    }
    // The general lookup answered with the account typed, or cancelled.
    void conta(const char* codigo)
    {
        // A null code stands for the user giving up the lookup. Like the warnings, this only
        // queues the answer, so its place among the other expectations is part of the test.
        if (!codigo) {
            driver.expectForm("fmPesquisaGeral", {}, ui::ModalResult::Cancel);
            return;
        }
        // The lambda runs later, when the lookup opens inside the click, and it holds just the
        // pointer: `codigo` must still be alive then, as the literals and constants passed here
        // are.
        driver.expectForm("fmPesquisaGeral", [codigo](ui::Form& s) {
            auto* ed = s.findChild<ui::Edit*>("edFiltro");
            ed->setText(codigo);
            ed->OnChange();
        });
    }
    void aprender(const char* conta, const char* texto, const char* destino, const char* historico)
    {
        // The account is part of the key, and which one counts depends on the action: reconciling
        // and the automatic insert look the text up under the bank's account, while the insert
        // with a chosen destination looks it up under that destination.
        dm->Database1.execute("insert into ACXC90HS (CONTA, CODIGO_BANCO, HSHISTCONCILIACAO, HSCONTADESTINO, HSHISTFLUXO) "
                              "values (:c, '001', :t, :d, :h)",
                              {{"c", conta}, {"t", texto}, {"d", destino}, {"h", historico}});
    }
    // The movements of the bank's account made by the window: "destination|entry|exit|history", in key order.
    QStringList inseridos()
    {
        QStringList out;
        // Movements written by `movimento` have no XMCONTADESTINO and drop out here, and the other
        // half of each pair drops out because it belongs to another account. Amounts come with
        // four decimals, so 100 reads as "100.0000".
        db::Statement s(dm->Database1,
                        "select XMCONTADESTINO || '|' || VALOR_ENTRADA || '|' || VALOR_SAIDA || '|' || HISTORICO "
                        "from ACXM9201 where CONTA = :c and XMCONTADESTINO is not null order by CONTROLE");
        s.setParam("c", ContaBanco);
        s.execute();
        while (s.fetch())
            out << s.value(0).asString();
        return out;
    }
    void selecionar(ui::DbGrid& g, std::initializer_list<int> linhas)
    {
        // Without this, rows chosen by an earlier call would stay selected and be added to the new
        // ones. Row numbers count from zero.
        g.clearRowSelection();
        for (int l : linhas)
            g.setRowSelected(l, true);
    }
    bool botoesLigados(TfmCtbConciliacaoBancaria& f)
    {
        // These are the four buttons the window turns off while an action runs. Tests ask this
        // after success, failure and cancelling alike, since a path that left one off would lock
        // the user out, even from leaving.
        return f.bbConciliar->isEnabled() && f.bbDesfazer->isEnabled() && f.bbInserirNovoLancamento->isEnabled()
               && f.bbSair->isEnabled();
    }
};

TEST_F(ConciliacaoAcoesTest, SingleReconcileMarksTheCurrentLineAndMovementWithTheOptionsHistory)
{
    struct Caso {
        int opcao;  // 0: none chosen
        bool aprendido;
        const char* historico;
    };
    // Options 1 and 3 write the statement's text; 5 and 6 write the learned history and fall back
    // to the statement's text when none is learned; 0, 2 and 4 leave the movement's own history as
    // it was.
    const Caso casos[] = {
        {0, false, "Movimento"},       {0, true, "Movimento"},       {1, false, TextoCredito},
        {1, true, TextoCredito},       {2, true, "Movimento"},       {3, true, TextoCredito},
        {4, true, "Movimento"},        {5, false, TextoCredito},     {5, true, "Histórico aprendido"},
        {6, false, TextoCredito},      {6, true, "Histórico aprendido"},
    };
    // Single mode takes the current movement whatever its value.
    movimento(1, ContaBanco, QDate(2024, 3, 20), "0", "7.77", dm->sFilial);
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "option " << c.opcao << (c.aprendido ? " learned" : ""));
        // All cases share movement 1, and the case before left it reconciled, perhaps with another
        // history. Both are put back so that each result comes from this click.
        dm->Database1.execute("update ACXM9201 set HISTORICO = 'Movimento', XMCONCILIADO = null");
        dm->Database1.execute("delete from ACXC90HS");
        if (c.aprendido)
            aprender(ContaBanco, TextoCredito, OutraConta, "Histórico aprendido");
        auto& f = carregada();
        // The combo counts from zero and the options from one, so option 1 is item 0, and option 0
        // gives -1, which is no choice at all.
        f.cbHistorico->setItemIndex(c.opcao - 1);
        EXPECT_EQ(f.acoes.OpcaoHistorico(), c.opcao);
        trace.clear();
        driver.expectWarning("Lançamento Conciliado com Sucesso!");
        f.bbConciliar->click();
        driver.verify();
        EXPECT_EQ(coluna(1, "XMCONCILIADO"), "S");
        EXPECT_EQ(coluna(1, "HISTORICO"), c.historico);
        // The values read above could also be seen inside an open transaction; this shows the
        // click committed them.
        EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
        EXPECT_EQ(conciliadas(f), std::vector<bool>({true, false}));
        EXPECT_EQ(traceOf("[TfmCtbConciliacaoBancaria.bbConciliarClick]"), QStringList({"***INICIO", "***FIM"}));
        EXPECT_TRUE(botoesLigados(f));
        f.Close();
    }
}

TEST_F(ConciliacaoAcoesTest, MultipleReconcileNeedsSumsEqualToTheCent)
{
    struct Caso {
        const char* nome;
        const char* saida2;  // the exit of movement 2, against the statement's debit of 200,10
        bool selecionar;
        const char* aviso;
        bool grava;
    };
    // Exits and entries are compared apart. In the second case the entries agree at 1500,00 and
    // the exits differ, 200,10 against 200,09, which is enough to refuse. With nothing selected
    // there is no difference to find, so the check passes, yet no row is written.
    const Caso casos[] = {
        {"equal", "200.10", true, "Lançamento Conciliado com Sucesso!", true},
        {"a cent apart", "200.09", true,
         "Valores com diferença.\rNão é possível realizar conciliação\r\rValores selecionados no arquivo:\r    "
         "Saída:200,10\r    Entrada:1.500,00\rValores selecionados no fluxo de caixa:\r    Saída:200,09\r    "
         "Entrada:1.500,00",
         false},
        {"nothing selected", "200.10", false, "Lançamento Conciliado com Sucesso!", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dm->Database1.execute("delete from ACXM9201");
        movimento(1, ContaBanco, QDate(2024, 3, 5), "1500", "0", dm->sFilial);
        movimento(2, ContaBanco, QDate(2024, 3, 10), "0", c.saida2, dm->sFilial);
        // Movement 3 is listed but not selected in any case. It must stay unreconciled, which
        // shows that the action keeps to the selected rows and does not take the whole list.
        movimento(3, ContaBanco, QDate(2024, 3, 11), "0", "5", dm->sFilial);
        auto& f = carregada();
        f.CkMultiplaSelecao->setChecked(true);
        f.cbHistorico->setItemIndex(0);  // option 1: the current line's text
        if (c.selecionar) {
            selecionar(*f.dbgdArquivoOFX, {0, 1});
            selecionar(*f.dbgdCXMovimentoConciliacao, {0, 1});
        }
        trace.clear();
        driver.expectWarning(c.aviso);
        f.bbConciliar->click();
        driver.verify();
        for (int k : {1, 2}) {
            EXPECT_EQ(coluna(k, "XMCONCILIADO"), c.grava ? "S" : "") << k;
            // Every selected movement gets the text of the current line, so movement 2 carries the
            // credit's text although it matches the debit.
            EXPECT_EQ(coluna(k, "HISTORICO"), c.grava ? TextoCredito : "Movimento") << k;
        }
        EXPECT_EQ(coluna(3, "XMCONCILIADO"), "");
        EXPECT_EQ(conciliadas(f), std::vector<bool>(2, c.grava));
        // `c.grava` cannot decide the expected result here: the case with nothing selected passes
        // validation and still writes nothing.
        EXPECT_EQ(traceOf("[TfmCtbConciliacaoBancaria.ValidaConciliacao]"),
                  QStringList({std::string(c.nome) == "a cent apart" ? "Resultado: False" : "Resultado: True"}));
        f.Close();
    }
}

TEST_F(ConciliacaoAcoesTest, AMultipleReconcileThatFailsLeavesNoneReconciled)
{
    movimento(1, ContaBanco, QDate(2024, 3, 5), "1500", "0", dm->sFilial);
    movimento(2, ContaBanco, QDate(2024, 3, 10), "0", "200.10", dm->sFilial);
    auto& f = carregada();
    f.CkMultiplaSelecao->setChecked(true);
    selecionar(*f.dbgdArquivoOFX, {0, 1});
    selecionar(*f.dbgdCXMovimentoConciliacao, {0, 1});
    // Another user removes the second movement after the list was read.
    dm->Database1.execute("delete from ACXM9201 where CONTROLE = 2");
    // Two dialogs come from one failure: first the error itself, then the action's warning with
    // the same message after its own heading.
    driver.expectError("O registro foi alterado ou excluído por outro usuário.");
    driver.expectWarning("Falha ao realizar conciliação Bancária\rO registro foi alterado ou excluído por outro usuário.");
    f.bbConciliar->click();
    driver.verify();
    // Movement 1 still exists and could have been updated on its own. Finding it unreconciled
    // shows that the failure on movement 2 took back the whole batch.
    EXPECT_EQ(coluna(1, "XMCONCILIADO"), "");
    EXPECT_EQ(conciliadas(f), std::vector<bool>({false, false}));
    // The list shows what the database kept.
    ASSERT_TRUE(dm->quCXMov.isActive());
    dm->quCXMov.first();
    EXPECT_EQ(dm->quCXMov.fieldByName("XMCONCILIADO").asString(), "");
    EXPECT_TRUE(botoesLigados(f));
}

TEST_F(ConciliacaoAcoesTest, UndoClearsTheSelectedMovementsAndLines)
{
    movimento(1, ContaBanco, QDate(2024, 3, 5), "1500", "0", dm->sFilial);
    movimento(2, ContaBanco, QDate(2024, 3, 10), "0", "200.10", dm->sFilial);
    movimento(3, ContaBanco, QDate(2024, 3, 11), "0", "5", dm->sFilial);
    // Movement 3 starts reconciled too, though it is not selected below. It is the control: it has
    // to keep its mark when the other two lose theirs.
    dm->Database1.execute("update ACXM9201 set XMCONCILIADO = 'S'");
    auto& f = carregada();
    f.CkMultiplaSelecao->setChecked(true);
    selecionar(*f.dbgdArquivoOFX, {0, 1});
    selecionar(*f.dbgdCXMovimentoConciliacao, {0, 1});
    driver.expectWarning("Lançamento Conciliado com Sucesso!");
    f.bbConciliar->click();
    // The statement's marks exist only after a reconcile through the window, since the update
    // above touches just the table. Without both marks set, the undo below would have nothing to
    // prove.
    ASSERT_EQ(conciliadas(f), std::vector<bool>({true, true}));

    // Only the second line is selected, while both movements are. The first line can therefore
    // lose its mark only by being the current one.
    selecionar(*f.dbgdArquivoOFX, {1});
    selecionar(*f.dbgdCXMovimentoConciliacao, {0, 1});
    f.cdsArquivo.first();  // the current line is cleared too
    driver.expectWarning("Alteração efetuada com Sucesso!");
    f.bbDesfazer->click();
    driver.verify();
    EXPECT_EQ(coluna(1, "XMCONCILIADO"), "");
    EXPECT_EQ(coluna(2, "XMCONCILIADO"), "");
    EXPECT_EQ(coluna(3, "XMCONCILIADO"), "S");
    EXPECT_EQ(conciliadas(f), std::vector<bool>({false, false}));
    EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
}

TEST_F(ConciliacaoAcoesTest, InsertPutsEachLinesValueOnTheBankAccountsSide)
{
    // The sign picks the column: 100.00 goes in as an entry of 100, and -40.00 as an exit of 40
    // with the sign dropped.
    const QList<test::LinhaExtrato> linhas = {
        {"CREDIT", "20240311", "100.00", "F010", "", "Recebimento"},
        {"DEBIT", "20240312", "-40.00", "F011", "", "Tarifa"},
    };
    // The same rows are expected for both destinations: the choice changes the other account of
    // the pair, not the side the value takes on the bank's account.
    for (const char* destino : {Aplicacao, OutraConta}) {
        SCOPED_TRACE(destino);
        dm->Database1.execute("delete from ACXM9201");
        auto& f = carregada(linhas);
        f.cbHistorico->setItemIndex(1);  // option 2: the line's text
        selecionar(*f.dbgdArquivoOFX, {0, 1});
        trace.clear();
        driver.expectWarning("Informe a conta Destino.");
        conta(destino);
        driver.expectWarning("Lançamentos efetuados com sucesso.");
        f.bbInserirNovoLancamento->click();
        driver.verify();
        EXPECT_EQ(inseridos(), QStringList({QString(destino) + "|100.0000|0.0000|Recebimento",
                                            QString(destino) + "|0.0000|40.0000|Tarifa"}));
        EXPECT_EQ(conciliadas(f), std::vector<bool>({true, true}));
        EXPECT_FALSE(dm->IBTransaction1().hasPendingWork());
        // The list and its totals read again.
        EXPECT_EQ(dm->quCXMov.recordCount(), 2);
        // Entries of 100,00 less exits of 40,00. The panel could not show this before the click,
        // as the table was emptied at the start of the pass.
        EXPECT_EQ(f.stbInfo->panelText(3), "Saldo: R$ 60,00");
        EXPECT_EQ(traceOf("[TfmCtbConciliacaoBancaria.bbInserirNovoLancamentoClick]"),
                  QStringList({"***INICIO", "***FIM"}));
        EXPECT_TRUE(botoesLigados(f));
        f.Close();
    }
}

TEST_F(ConciliacaoAcoesTest, LinesWithoutADateAreSkippedCountedAndNeverInserted)
{
    // The lines to be dropped sit between two good ones and have a null, an empty and a four-digit
    // date. This also shows that loading goes on after a bad line.
    const QList<test::LinhaExtrato> linhas = {
        {"CREDIT", "20240311", "100.00", "F010", "", "Recebimento"},
        {"DEBIT", nullptr, "-5.00", "F011", "", "Sem data"},
        {"DEBIT", "", "-6.00", "F012", "", "Data vazia"},
        {"DEBIT", "2024", "-7.00", "F013", "", "Data curta"},
        {"DEBIT", "20240312", "-40.00", "F014", "", "Tarifa"},
    };
    struct Caso {
        const char* nome;
        QList<test::LinhaExtrato> linhas;
        const char* aviso;
    };
    // Two cases because the warning has separate wording for one line and for several.
    const Caso casos[] = {
        {"three", linhas, "3 lançamentos do arquivo não têm data e não foram carregados."},
        {"one", {linhas[0], linhas[1], linhas[4]}, "1 lançamento do arquivo não tem data e não foi carregado."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        dm->Database1.execute("delete from ACXM9201");
        // `carregada` is not used here because choosing this file raises a warning, which has to
        // be handed to `escolher`.
        auto& f = janelaDoBanco();
        const QString arquivo = dir.filePath("sem_data.ofx");
        test::escreverOFX1(arquivo, c.linhas);
        escolher(f, arquivo, {c.aviso});
        driver.verify();
        ASSERT_EQ(f.cdsArquivo.recordCount(), 2);
        // Only dated lines count: 100,00 - 40,00. Had the dropped ones been added in, the first
        // case would show 42,00 (5 + 6 + 7 less) and the second 55,00.
        EXPECT_EQ(f.stbInfoExtrato->panelText(3), "Saldo: R$ 60,00");
        f.cbHistorico->setItemIndex(1);
        // Selecting everything the grid holds leaves no way for an undated line to escape the
        // insert merely by not being chosen.
        f.dbgdArquivoOFX->selectAllRows();
        driver.expectWarning("Informe a conta Destino.");
        conta(OutraConta);
        driver.expectWarning("Lançamentos efetuados com sucesso.");
        f.bbInserirNovoLancamento->click();
        driver.verify();
        EXPECT_EQ(inseridos(), QStringList({QString(OutraConta) + "|100.0000|0.0000|Recebimento",
                                            QString(OutraConta) + "|0.0000|40.0000|Tarifa"}));
        // `inseridos` sees just the bank's account; this count covers the other half of each pair
        // as well.
        EXPECT_EQ(scalar("select count(*) from ACXM9201 where DATA_MVTO is null").asInt(), 0);
        f.Close();
    }
}

TEST_F(ConciliacaoAcoesTest, InsertTakesTheOptionsHistory)
{
    struct Caso {
        int opcao;
        bool aprendido;
        const char* historico;
    };
    // The options do not mean the same here as when reconciling. Options 2 and 3 write the
    // statement's text, 4 and 6 the learned history or, lacking it, the text, and 0, 1 and 5 a
    // fixed history. There is no earlier movement whose history could be kept.
    const Caso casos[] = {
        {0, true, "Conciliação Bancária"}, {1, true, "Conciliação Bancária"}, {2, true, TextoCredito},
        {3, true, TextoCredito},           {4, false, TextoCredito},          {4, true, "Histórico aprendido"},
        {5, true, "Conciliação Bancária"}, {6, false, TextoCredito},          {6, true, "Histórico aprendido"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << "option " << c.opcao << (c.aprendido ? " learned" : ""));
        dm->Database1.execute("delete from ACXM9201");
        dm->Database1.execute("delete from ACXC90HS");
        if (c.aprendido)  // by the destination, not by the bank's account
            aprender(OutraConta, TextoCredito, Aplicacao, "Histórico aprendido");
        auto& f = carregada();
        f.cbHistorico->setItemIndex(c.opcao - 1);
        driver.expectWarning("Informe a conta Destino.");
        conta(OutraConta);
        driver.expectWarning("Lançamento efetuado com sucesso.");
        f.bbInserirNovoLancamento->click();  // the current line alone
        driver.verify();
        EXPECT_EQ(inseridos(), QStringList({QString(OutraConta) + "|1500.0000|0.0000|" + c.historico}));
        EXPECT_EQ(conciliadas(f), std::vector<bool>({true, false}));
        f.Close();
    }
}

TEST_F(ConciliacaoAcoesTest, ACancelledDestinationInsertsAndShowsNothing)
{
    auto& f = carregada();
    driver.expectWarning("Informe a conta Destino.");
    conta(nullptr);
    f.bbInserirNovoLancamento->click();
    driver.verify();
    // The whole table can be counted because this test adds no movement of its own.
    EXPECT_EQ(scalar("select count(*) from ACXM9201").asInt(), 0);
    EXPECT_EQ(conciliadas(f), std::vector<bool>({false, false}));
    EXPECT_TRUE(botoesLigados(f));
}

TEST_F(ConciliacaoAcoesTest, AutomaticInsertUsesAndLearnsDestinationsByText)
{
    const QList<test::LinhaExtrato> linhas = {
        {"CREDIT", "20240311", "100.00", "F010", "", "Recebimento"},
        {"DEBIT", "20240312", "-40.00", "F011", "", "Tarifa"},
        {"CREDIT", "20240313", "10.00", "F012", "", "Estorno"},
    };
    // Stored under the bank's account, since the automatic insert has no destination yet to look
    // under. The history is left empty; only the destination matters here.
    aprender(ContaBanco, "Tarifa", OutraConta, "");
    auto& f = carregada(linhas);
    selecionar(*f.dbgdArquivoOFX, {0, 1, 2});
    // "Recebimento" is asked and learned; "Tarifa" is known; "Estorno" is cancelled and skipped.
    driver.expectWarning("Conta destino não encontrada. Seleciona conta destino para:\r--> Recebimento");
    conta(Aplicacao);
    driver.expectWarning("Conta destino não encontrada. Seleciona conta destino para:\r--> Estorno");
    conta(nullptr);
    driver.expectWarning("Lançamentos efetuados com sucesso.");
    f.MmiLancamentoAutomatica->trigger();
    driver.verify();
    EXPECT_EQ(inseridos(), QStringList({QString(Aplicacao) + "|100.0000|0.0000|Conciliação Bancária",
                                        QString(OutraConta) + "|0.0000|40.0000|Conciliação Bancária"}));
    // Cancelling one lookup skips that line alone: the lines before it stay inserted and marked,
    // and the run still ends with the success message.
    EXPECT_EQ(conciliadas(f), std::vector<bool>({true, true, false}));
    EXPECT_EQ(scalar("select HSCONTADESTINO from ACXC90HS where CONTA = :c and HSHISTCONCILIACAO = 'Recebimento'",
                     {{"c", ContaBanco}})
                  .asString(),
              Aplicacao);
    // One row is the "Tarifa" stored above and the other the "Recebimento" just learned. The
    // cancelled "Estorno" leaves none, so it would be asked again.
    EXPECT_EQ(scalar("select count(*) from ACXC90HS").asInt(), 2);

    // Learned: the second run asks nothing.
    selecionar(*f.dbgdArquivoOFX, {0});
    driver.expectWarning("Lançamento efetuado com sucesso.");
    f.MmiLancamentoAutomatica->trigger();
    driver.verify();
    // The line was already reconciled by the first run, and that does not stop it: it adds a third
    // movement.
    EXPECT_EQ(inseridos().size(), 3);
    EXPECT_EQ(inseridos().last(), QString(Aplicacao) + "|100.0000|0.0000|Conciliação Bancária");
}

TEST_F(ConciliacaoAcoesTest, AFailureIsReportedAndWritesNothing)
{
    const char* const Alterado = "O registro foi alterado ou excluído por outro usuário.";
    struct Caso {
        const char* metodo;
        const char* falha;
        const char* erro;
        // Makes the failure ready and queues the dialogs before it.
        std::function<void(TfmCtbConciliacaoBancaria&)> preparar;
        // A pointer to member, because the table is built before any window exists and every case
        // opens its own.
        ui::Button* TfmCtbConciliacaoBancaria::*botao;
    };
    const Caso casos[] = {
        {"bbConciliarClick", "Falha ao realizar a conciliação Bancária\r", Alterado,
         [this](TfmCtbConciliacaoBancaria& f) {
             Q_UNUSED(f);
             // Single mode takes the current movement, which is the first in the list. Deleting it
             // behind the list's back makes the update find no row.
             dm->Database1.execute("delete from ACXM9201 where CONTROLE = 1");
         },
         &TfmCtbConciliacaoBancaria::bbConciliar},
        {"bbDesfazerClick", "Falha ao desfazer a conciliação Bancária\r", Alterado,
         [this](TfmCtbConciliacaoBancaria& f) {
             // Both movements are selected but only the second is removed, so the undo has a row
             // it can change before it meets the one it cannot.
             selecionar(*f.dbgdCXMovimentoConciliacao, {0, 1});
             dm->Database1.execute("delete from ACXM9201 where CONTROLE = 2");
         },
         &TfmCtbConciliacaoBancaria::bbDesfazer},
        // The next key is taken by a movement written past the generator.
        {"bbInserirNovoLancamentoClick", "Falha ao Inserir Lançamentos\r", "",
         [this](TfmCtbConciliacaoBancaria& f) {
             selecionar(*f.dbgdArquivoOFX, {0, 1});
             // gen_id moves the generator and returns its new value. If that is 50, the movement
             // is planted at 52; keys drawn one by one are then 51, which is free, and 52, which
             // clashes, so the failure comes after the work has begun. The planted row belongs to
             // another account and stays out of the count on the bank's account below.
             const qint64 proximo = scalar("select gen_id(GEN_XMCONTROLE, 10) + 2 from rdb$database").asInt();
             movimento(int(proximo), OutraConta, QDate(2024, 2, 1), "1", "0", dm->sFilial);
             driver.expectWarning("Informe a conta Destino.");
             conta(OutraConta);
         },
         &TfmCtbConciliacaoBancaria::bbInserirNovoLancamento},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.metodo);
        dm->Database1.execute("delete from ACXM9201");
        movimento(1, ContaBanco, QDate(2024, 3, 5), "1500", "0", dm->sFilial);
        movimento(2, ContaBanco, QDate(2024, 3, 10), "0", "200.10", dm->sFilial);
        // Movement 1 needs a mark for the undo case to have something to lose and get back.
        dm->Database1.execute("update ACXM9201 set XMCONCILIADO = 'S' where CONTROLE = 1");
        auto& f = carregada();
        trace.clear();
        // This has to follow `carregada`, or the deleted rows would simply be missing from the
        // list and nothing would fail. It also has to precede the two expectations below, because
        // the dialogs it queues are shown first.
        c.preparar(f);
        driver.expectError(c.erro);
        driver.expectWarning(QString(c.falha) + c.erro);
        (f.*c.botao)->click();
        driver.verify();
        const QStringList linhas = traceOf(QString("[TfmCtbConciliacaoBancaria.%1]").arg(c.metodo));
        // Start, exception, end: the closing line is logged even when the action fails.
        ASSERT_EQ(linhas.size(), 3);
        EXPECT_EQ(linhas.first(), "***INICIO");
        EXPECT_TRUE(linhas.at(1).startsWith(" EXCEPTION --> "));
        EXPECT_EQ(linhas.last(), "***FIM");
        // `traceOf` gives the texts alone, so the entry itself is searched for in `trace` to reach
        // its detail.
        const auto excecao = std::find_if(trace.begin(), trace.end(), [](const ug::LinhaLog& l) {
            return l.text.startsWith(" EXCEPTION --> ");
        });
        ASSERT_NE(excecao, trace.end());
        EXPECT_TRUE(excecao->detail.startsWith("Geral"));
        // No movement inserted, no line marked, and an undo undone whole.
        EXPECT_EQ(scalar("select count(*) from ACXM9201 where CONTA = :c and XMCONTADESTINO is not null", {{"c", ContaBanco}})
                      .asInt(),
                  0);
        EXPECT_EQ(conciliadas(f), std::vector<bool>({false, false}));
        // Asked of the undo alone: in the reconcile case movement 1 was deleted as part of the
        // setup.
        if (std::string(c.metodo) == "bbDesfazerClick") {
            EXPECT_EQ(coluna(1, "XMCONCILIADO"), "S");
        }
        EXPECT_TRUE(botoesLigados(f));
        f.Close();
    }
}

TEST_F(ConciliacaoAcoesTest, ABankWithoutCashAccountAsksForTheOrigin)
{
    // With no account tied to a bank, the window cannot find the origin by itself and has to ask
    // for it after the destination.
    dm->Database1.execute("update ACXC9001 set BCCODIGO = null");
    auto& f = carregada();
    driver.expectWarning("Informe a conta Destino.");
    // Written out instead of calling `conta`, because the moment this lookup is open is the one
    // chance to see the buttons while the action is still running.
    driver.expectForm("fmPesquisaGeral", [&f](ui::Form& s) {
        // The writing buttons and "S&air" are off while the action runs.
        EXPECT_FALSE(f.bbConciliar->isEnabled() || f.bbDesfazer->isEnabled() || f.bbInserirNovoLancamento->isEnabled()
                     || f.bbSair->isEnabled());
        auto* ed = s.findChild<ui::Edit*>("edFiltro");
        ed->setText(OutraConta);
        ed->OnChange();
    });
    driver.expectWarning("Conta banco não encontrada. Seleciona conta Origem.");
    conta(Aplicacao);
    driver.expectWarning("Lançamento efetuado com sucesso.");
    f.bbInserirNovoLancamento->click();
    driver.verify();
    // The two movements of a pair point at each other through LANCAMENTO. The inner select finds
    // the destination's half, and the outer one the half that refers to it, which must be on the
    // chosen origin and carry the 1500 as an entry. The inner select relies on that account having
    // a single movement.
    EXPECT_EQ(scalar("select CONTA || '|' || CODIGO_BANCO || '|' || VALOR_ENTRADA from ACXM9201 where LANCAMENTO = "
                     "(select CONTROLE from ACXM9201 where CONTA = :c)",
                     {{"c", OutraConta}})
                  .asString(),
              QString(Aplicacao) + "|" + OutraConta + "|1500.0000");
    EXPECT_TRUE(botoesLigados(f));
}

TEST_F(ConciliacaoAcoesTest, UndoWithNothingSelectedWritesNothing)
{
    movimento(1, ContaBanco, QDate(2024, 3, 5), "1500", "0", dm->sFilial);
    dm->Database1.execute("update ACXM9201 set XMCONCILIADO = 'S'");
    auto& f = carregada();
    driver.expectWarning("Lançamento Conciliado com Sucesso!");
    f.bbConciliar->click();  // the current line, reconciled
    ASSERT_EQ(conciliadas(f), std::vector<bool>({true, false}));
    driver.expectWarning("Alteração efetuada com Sucesso!");
    // No movement row is selected, so the table is left alone, even for the movement just
    // reconciled as the current one. The statement side differs, as its current line counts
    // without being selected.
    f.bbDesfazer->click();
    driver.verify();
    EXPECT_EQ(coluna(1, "XMCONCILIADO"), "S");
    EXPECT_EQ(conciliadas(f), std::vector<bool>({false, false}));  // the current line is cleared
}

// A statement text that looks like SQL is learned, found and written as it is; a line
// already reconciled is inserted again.
TEST_F(ConciliacaoAcoesTest, StatementTextsAreDataAndALineCanBeInsertedAgain)
{
    // Taken from the default statement itself, so the comparisons below hold for whatever its
    // second line says.
    const QString texto = QString::fromUtf8(test::extratoPadrao().at(1).memo);
    auto& f = carregada();
    f.cbHistorico->setItemIndex(1);  // option 2: the line's text
    selecionar(*f.dbgdArquivoOFX, {1});
    driver.expectWarning("Conta destino não encontrada. Seleciona conta destino para:\r--> " + texto);
    conta(OutraConta);
    driver.expectWarning("Lançamento efetuado com sucesso.");
    f.MmiLancamentoAutomatica->trigger();
    driver.verify();
    ASSERT_EQ(conciliadas(f), std::vector<bool>({false, true}));
    EXPECT_EQ(scalar("select HSHISTCONCILIACAO from ACXC90HS").asString(), texto);

    driver.expectWarning("Lançamento efetuado com sucesso.");
    // `conciliadas` moved the current line back to the first, but the second is still selected,
    // and the selection decides. The text is known by now, so no lookup is queued.
    f.MmiLancamentoAutomatica->trigger();
    driver.verify();
    const QString esperado = QString(OutraConta) + "|0.0000|200.1000|" + texto;
    EXPECT_EQ(inseridos(), QStringList({esperado, esperado}));
    // The account table still has all its rows, one of them from SetUp: the text was stored as a
    // value and not run against it.
    EXPECT_EQ(scalar("select count(*) from ACXC9001").asInt(), 3);
}

TEST_F(ConciliacaoAcoesTest, ALineOfNoValueIsNotInserted)
{
    const QList<test::LinhaExtrato> linhas = {
        {"CREDIT", "20240311", "0.00", "F010", "", "Aviso sem valor"},
        {"DEBIT", "20240312", "-40.00", "F011", "", "Tarifa"},
    };
    auto& f = carregada(linhas);
    selecionar(*f.dbgdArquivoOFX, {0, 1});
    driver.expectWarning("Informe a conta Destino.");
    conta(OutraConta);
    // The plural follows the two lines selected, not the single movement inserted.
    driver.expectWarning("Lançamentos efetuados com sucesso.");
    f.bbInserirNovoLancamento->click();
    driver.verify();
    EXPECT_EQ(inseridos(), QStringList({QString(OutraConta) + "|0.0000|40.0000|Conciliação Bancária"}));
    // The skipped line is left unmarked, so a mark made by this action still means that a movement
    // was written.
    EXPECT_EQ(conciliadas(f), std::vector<bool>({false, true}));
}
