/*
 * Checks how accounting pairs are posted into ACBM19LC and grouped in ACBM19LCRE, by running the
 * posting routines and reading the stored rows back with SQL. Par builds a valid debit and credit
 * pair that a test then spoils in one respect, and LancamentoRotinaTest supplies the row counts
 * and column reads that the assertions rest on. ExecucaoDocumentosTest reuses both to post a run
 * of documents, where a failure, a cancel or a killed process must leave whole documents behind.
 * Row counts are mostly compared with a baseline read earlier in the same test, so the order of
 * reading, posting and reading again matters.
 */
#include "Abort.h"
#include "Form.h"
#include "FrameFixture.h"
#include "ProcessoRotina.h"
#include "ProgressWindow.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalDocumentos.h"
#include "uCtbRotinaMensalLancamento.h"
#include "uJanela.h"

#include <QTest>

using namespace ctb;
using namespace ctb::monthly_routines;

namespace {

const QString kMarca = QStringLiteral("[TfmCtbRotinaMensal.LancamentoContabil]");

// The asserts on stored columns further down repeat these literals (NF77, 31, 5102, LF, lot 500),
// so a change here must be made there too.
DadosPar Par(int debito, int credito, const char* valor, int lote = 500)
{
    DadosPar p;
    p.contaDebito = debito;
    p.contaCredito = credito;
    p.lote = lote;
    p.empresa = 1;
    p.historicoDebito = QStringLiteral("Débito");
    p.historicoCredito = QStringLiteral("Crédito");
    p.documento = QStringLiteral("NF77");
    p.data = QDate(2024, 3, 15);
    // The parse result is dereferenced unchecked, so valor has to be text that Currency can parse.
    p.valor = *Currency::parse(valor);
    p.vinculoNumero = 31;
    p.vinculoTexto = QStringLiteral("5102");
    p.origem = QStringLiteral("LF");
    return p;
}

}  // namespace

class LancamentoRotinaTest : public FrameTest {
protected:
    qint64 contar(const QString& sql, const db::Params& p = {}) { return scalar(sql, p).asInt(); }
    qint64 linhasDoLote(int lote)
    {
        // Counts rows, not pairs: one whole pair in a lot gives 2, and an odd number would mean a
        // half pair.
        return contar("select count(*) from ACBM19LC where LCLOTE = :l", {{"l", lote}});
    }
    // One column of an entry, as text ("" for null).
    QString coluna(int sequencia, const QString& nome)
    {
        // The column name is joined into the statement because SQL parameters can stand for values
        // but not for identifiers. Pass column names written in the test itself.
        return scalar("select " + nome + " from ACBM19LC where LCSEQUENCIA = :s", {{"s", sequencia}}).asString();
    }
};

TEST_F(LancamentoRotinaTest, APairIsPostedWholeOrNotAtAll)
{
    // gravado decides which half of the loop a case takes: null means the pair must be refused
    // with motivo as its trace line, otherwise it is the exact text expected in the value column
    // of both rows.
    struct Caso {
        const char* nome;
        int debito, credito;
        const char* valor;
        bool validar;
        const char* vinculo;   // VINCULO_CONTRAPARTIDA
        const char* motivo;    // the trace line when nothing is written
        const char* gravado;   // the value on both rows
    } casos[] = {
        {"zero", 5, 6, "0", true, "", "Não vai fazer lançamento, pois o valor é 0", nullptr},
        // Cut to cents, as both rows would carry it: a pair of nothing.
        {"menos de um centavo", 5, 6, "0.0099", true, "", "Não vai fazer lançamento, pois o valor é 0", nullptr},
        {"negativo de menos de um centavo", 5, 6, "-0.0090", false, "", "Não vai fazer lançamento, pois o valor é 0",
         nullptr},
        {"débito fora do plano", 9999, 6, "10", true, "",
         "Não vai fazer lançamento, pois não encontrou o cadastro da conta de débito", nullptr},
        {"crédito fora do plano", 5, 9999, "10", true, "",
         "Não vai fazer lançamento, pois não encontrou o cadastro da conta de Crédito", nullptr},
        {"sem validar", 5, 6, "10", false, "", nullptr, "10.0000"},
        {"validado", 5, 6, "10.129", true, "", nullptr, "10.1200"},
        {"vínculo C", 5, 6, "10", true, "C", nullptr, "10.0000"},
        {"negativo", 5, 6, "-50.00", false, "", nullptr, "-50.0000"},
        {"negativo cortado", 5, 6, "-0.019", false, "", nullptr, "-0.0100"},
    };
    // Read once before the loop and compared after it, so a single audit line written by any case
    // in the table fails the test.
    const qint64 auditoria = contar("select count(*) from AUGC04LG");
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // Written on every pass, the empty value included, so that the "C" of one case does not
        // carry over into the cases after it.
        dm->GravarConfigEmpresa("VINCULO_CONTRAPARTIDA", c.vinculo);
        trace.clear();
        // Rows of earlier cases stay in the table, so the baseline is taken afresh for each case.
        // One taken before the loop would be wrong from the second posted pair on.
        const qint64 antes = contar("select count(*) from ACBM19LC");
        const qint64 gruposAntes = contar("select count(*) from ACBM19LCRE");
        DadosPar par = Par(c.debito, c.credito, c.valor);
        par.validar = c.validar;
        const SequenciasPar s = LancamentoContabil(par);
        if (!c.gravado) {
            EXPECT_EQ(s.debito, 0);
            EXPECT_EQ(s.credito, 0);
            EXPECT_EQ(contar("select count(*) from ACBM19LC"), antes);
            EXPECT_EQ(contar("select count(*) from ACBM19LCRE"), gruposAntes);
            // The whole trace is compared, not just searched: a refused pair leaves its reason
            // between the start and end marks and nothing else.
            EXPECT_EQ(traceOf(kMarca), (QStringList{"***INICIO", c.motivo, "***FIM"}));
            continue;
        }
        EXPECT_EQ(traceOf(kMarca), (QStringList{"***INICIO", "***FIM"}));
        // These stop the test instead of going on, because both sequences serve as keys for all
        // the reads below.
        ASSERT_GT(s.debito, 0);
        ASSERT_GT(s.credito, 0);
        EXPECT_EQ(contar("select count(*) from ACBM19LC"), antes + 2);
        // The two sides mirror each other: accounts swap places and the value moves to the other
        // column. The link is the exception: with VINCULO_CONTRAPARTIDA "C" the debit row must
        // hold 0 as its LCCONTRAPARTIDASEQ, while the credit row still points at the debit row.
        struct Lado {
            int seq;
            const char *tipo, *colunaValor, *colunaZero, *historico;
            int conta, contra, contraSeq;
        } lados[] = {
            {s.debito, "P", "LCVALORDEBITO", "LCVALORCREDITO", "Débito", c.debito, c.credito,
             *c.vinculo == 'C' ? 0 : s.credito},
            {s.credito, "C", "LCVALORCREDITO", "LCVALORDEBITO", "Crédito", c.credito, c.debito, s.debito},
        };
        // Taken from the debit row, then demanded of both rows. In ACBM19LCRE both members carry
        // the debit's sequence, also in the "C" case: a debit 10 and a credit 11 must read "10:10
        // 11:10".
        const QString grupo = coluna(s.debito, "LCRECODIGO");
        EXPECT_FALSE(grupo.isEmpty());
        for (const auto& l : lados) {
            SCOPED_TRACE(l.tipo);
            // Values are cut to cents, not rounded: 10.129 is stored as 10.1200, where rounding
            // would give 10.1300, and -0.019 becomes -0.0100, cut towards zero.
            EXPECT_EQ(coluna(l.seq, l.colunaValor), c.gravado);
            EXPECT_EQ(coluna(l.seq, l.colunaZero), "0.0000");
            EXPECT_EQ(coluna(l.seq, "PCCODIGO"), QString::number(l.conta));
            EXPECT_EQ(coluna(l.seq, "LCCONTRAPARTIDA"), QString::number(l.contra));
            EXPECT_EQ(coluna(l.seq, "LCCONTRAPARTIDASEQ"), QString::number(l.contraSeq));
            EXPECT_EQ(coluna(l.seq, "LCRECODIGO"), grupo);
            EXPECT_EQ(coluna(l.seq, "LCTIPO"), l.tipo);
            EXPECT_EQ(coluna(l.seq, "LCMOVIMENTOTIPO"), "LF");
            EXPECT_EQ(coluna(l.seq, "LCHISTORICO"), l.historico);
            EXPECT_EQ(coluna(l.seq, "LCLOTE"), "500");
            EXPECT_EQ(coluna(l.seq, "LCDOCUMENTO"), "NF77");
            EXPECT_EQ(coluna(l.seq, "LCDATALANCAMENTO"), "2024-03-15");
            EXPECT_EQ(coluna(l.seq, "FMNFCODIGO"), "31");
            EXPECT_EQ(coluna(l.seq, "FMNFMEITCFOP"), "5102");
            EXPECT_EQ(coluna(l.seq, "HCCODIGO"), "");
            EXPECT_EQ(coluna(l.seq, "CCCODIGO"), "");
            EXPECT_EQ(coluna(l.seq, "LCID"), "N");
        }
        // One group of the two rows, opened by the debit row.
        EXPECT_EQ(scalar("select list(LCCODIGO || ':' || LCCONTRAPARTIDASEQ, ' ') from "
                         "(select LCCODIGO, LCCONTRAPARTIDASEQ from ACBM19LCRE where LCRECODIGO = :g order by LCCODIGO)",
                         {{"g", grupo}})
                      .asString(),
                  QString("%1:%1 %2:%1").arg(s.debito).arg(s.credito));
    }
    // Machine postings write no audit line of their own.
    EXPECT_EQ(contar("select count(*) from AUGC04LG"), auditoria);
}

// Without its own check, a pair on an account the chart lacks is refused by the
// entry routine, and nothing of it is written.
TEST_F(LancamentoRotinaTest, APairOnAnAccountTheChartLacksIsRefusedWhole)
{
    DadosPar foraDoPlano = Par(5, 9999, "10");
    // With validar on, the same missing credit account ends in a trace line and zero sequences, as
    // the table above shows. With it off, the refusal arrives as an exception instead.
    foraDoPlano.validar = false;
    const qint64 antes = contar("select count(*) from ACBM19LC");
    const qint64 grupos = contar("select count(*) from ACBM19LCRE");
    try {
        LancamentoContabil(foraDoPlano);
        // Reached only if the call returns normally. Without it a pair that was wrongly accepted
        // would skip the catch, and the message would go unchecked.
        ADD_FAILURE() << "posted";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  "Conta Inválida. Lançamentos devem ser realizados apenas em contas analíticas.\rConta: 9999");
    }
    // Account 5 is in the chart, so the debit row alone would have been acceptable. Unchanged
    // counts show that it was not left behind without its credit.
    EXPECT_EQ(contar("select count(*) from ACBM19LC"), antes);
    EXPECT_EQ(contar("select count(*) from ACBM19LCRE"), grupos);
}

// The window's method is the same posting.
TEST_F(LancamentoRotinaTest, TheWindowPostsThroughTheSameRoutine)
{
    // Called on the class, with no window open. The credit row's link and the two rows in lot 501
    // show that a complete pair came out of it.
    const SequenciasPar s = TfmCtbRotinaMensal::LancamentoContabil(5, 6, 501, 1, "D", "C", "9", QDate(2024, 3, 2),
                                                                   Currency(3), 0, {}, true, "AT");
    EXPECT_EQ(coluna(s.credito, "LCCONTRAPARTIDASEQ"), QString::number(s.debito));
    EXPECT_EQ(linhasDoLote(501), 2);
}

TEST_F(LancamentoRotinaTest, AFailureOnTheCreditRowLeavesNoHalfPair)
{
    // Firebird makes metadata changes effective at commit, so the exception is committed before
    // the trigger that names it, and the trigger before the inserts it has to catch.
    dm->Database1.execute("create exception E_TESTE 'crédito recusado'");
    dm->IBTransaction1().commitRetaining();
    // Fires for a credit row with this one history, so the debit row gets past it and the failure
    // falls in the middle of the pair. The retry below uses the ordinary history and is let
    // through.
    dm->Database1.execute("create trigger T_TESTE for ACBM19LC before insert as begin "
                          "if (new.LCTIPO = 'C' and new.LCHISTORICO = 'Recusado') then exception E_TESTE; end");
    dm->IBTransaction1().commitRetaining();
    // A row another window posted and left uncommitted.
    dm->Database1.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, PACODIGO) values (99001, 5, 321, 1)");
    // This count includes the uncommitted row of lot 321. Undoing the whole transaction instead of
    // just the pair would leave one row fewer and fail the comparison.
    const qint64 linhas = contar("select count(*) from ACBM19LC");
    const qint64 grupos = contar("select count(*) from ACBM19LCRE");
    DadosPar recusado = Par(5, 6, "20");
    recusado.historicoCredito = "Recusado";
    EXPECT_ANY_THROW(LancamentoContabil(recusado));
    EXPECT_EQ(contar("select count(*) from ACBM19LC"), linhas);
    EXPECT_EQ(contar("select count(*) from ACBM19LCRE"), grupos);
    EXPECT_EQ(linhasDoLote(321), 1);
    // The next pair posts.
    const SequenciasPar s = LancamentoContabil(Par(5, 6, "20"));
    EXPECT_GT(s.credito, 0);
    EXPECT_EQ(contar("select count(*) from ACBM19LC"), linhas + 2);
    EXPECT_EQ(contar("select count(*) from ACBM19LCRE"), grupos + 2);
}

TEST_F(LancamentoRotinaTest, ATitleEntryCarriesItsKeyAndIsFoundAgain)
{
    DadosTitulo t;
    t.conta = 5;
    t.lote = 600;
    t.historico = QStringLiteral("Recebimento NF 123");
    t.credito = *Currency::parse("150.75");
    t.data = QDate(2024, 3, 12);
    t.documento = QStringLiteral("123");
    t.local = QStringLiteral("01");
    t.emitente = QStringLiteral("00042");
    t.sequenciaTitulo = QStringLiteral("123/1");
    t.tipo = QStringLiteral("R");
    t.contraPartida = 6;
    t.empresa = 1;
    const int r = InserirCtbLancamentoCPCR(t);
    ASSERT_GT(r, 0);
    // Kind "R" puts the title's key in CRSEQUENCIA and leaves PGSEQUENCIA empty; the "P" entry
    // further down is checked for the opposite column. LCTIPO and LCMOVIMENTOTIPO stay empty here,
    // unlike in a posted pair.
    const struct {
        const char *coluna, *valor;
    } esperado[] = {{"CRSEQUENCIA", "123/1"}, {"PGSEQUENCIA", ""},         {"LCLOCAL", "01"},
                    {"LCEMITENTE", "00042"},  {"LCTIPO", ""},              {"LCMOVIMENTOTIPO", ""},
                    {"LCVALORCREDITO", "150.7500"}, {"LCDATALANCAMENTO", "2024-03-12"}, {"LCCONTRAPARTIDA", "6"}};
    for (const auto& e : esperado)
        EXPECT_EQ(coluna(r, e.coluna), e.valor) << e.coluna;

    // A kind other than "P" or "R" stops before writing.
    const qint64 linhas = contar("select count(*) from ACBM19LC");
    t.tipo = QStringLiteral("X");
    // The expected message is registered before the call, since it appears while the call is still
    // running.
    driver.expectError("Erro: Identificador da Rotina não definido!");
    EXPECT_THROW(InserirCtbLancamentoCPCR(t), Abort);
    EXPECT_EQ(contar("select count(*) from ACBM19LC"), linhas);

    // The month-end flag closes the month: 01/03/2024 is stored 31/03/2024, "E".
    t.tipo = QStringLiteral("P");
    // The remaining fields of t keep their earlier values, so this entry also has the credit of
    // 150.75 and the same history. The searches below count on that.
    t.sequenciaTitulo = QStringLiteral("2");
    t.local = QString();  // a title without branch: stored null, found as empty
    t.data = QDate(2024, 3, 1);
    t.fimDeMes = true;
    const int p = InserirCtbLancamentoCPCR(t);
    EXPECT_EQ(coluna(p, "LCDATALANCAMENTO"), "2024-03-31");
    EXPECT_EQ(coluna(p, "LCID"), "E");
    EXPECT_EQ(coluna(p, "LCLOCAL"), "");
    EXPECT_EQ(coluna(p, "PGSEQUENCIA"), "2");

    // achado is the sequence to be found, or 0. When a value is given it must match on its own
    // side: 150.75 as a credit finds r, the same amount as a debit finds nothing. With both values
    // 0 the title's key alone identifies the entry, which needs kind "R" or "P"; given a value,
    // another kind still finds the row.
    struct Busca {
        const char* nome;
        const char *local, *titulo, *tipo, *historico;
        const char *credito, *debito;
        int achado;
    } buscas[] = {
        {"o recebimento", "01", "123/1", "R", "Recebimento NF 123", "150.75", "0", r},
        {"outro valor", "01", "123/1", "R", "Recebimento NF 123", "150.74", "0", 0},
        {"valor no débito", "01", "123/1", "R", "Recebimento NF 123", "0", "150.75", 0},
        {"outro título", "01", "123/2", "R", "Recebimento NF 123", "150.75", "0", 0},
        {"outro histórico", "01", "123/1", "R", "Recebimento", "150.75", "0", 0},
        {"sem valores, pelo título", "01", "123/1", "R", "Recebimento NF 123", "0", "0", r},
        {"pagar sem local", "", "2", "P", "Recebimento NF 123", "0", "0", p},
        {"pagar sem local com valor", "", "2", "P", "Recebimento NF 123", "150.75", "0", p},
        // Nothing to match: 0 without reading, though a row matches the rest.
        {"sem valores nem tipo", "01", "123/1", "X", "Recebimento NF 123", "0", "0", 0},
        {"com valor e outro tipo", "01", "123/1", "X", "Recebimento NF 123", "150.75", "0", r},
    };
    for (const auto& b : buscas)
        EXPECT_EQ(VerificaLctoCPCR("00042", "123", b.local, b.titulo, b.tipo, b.historico,
                                   *Currency::parse(b.credito), *Currency::parse(b.debito)),
                  b.achado)
            << b.nome;
}

class ExecucaoDocumentosTest : public LancamentoRotinaTest {
protected:
    // Static, so a lambda that captures nothing but the document number can call it. Each call
    // writes two rows to the lot, which is why the tests expect twice the number of documents.
    static void lancar(int i, int lote = 700)
    {
        DadosPar p = Par(5, 6, "10", lote);
        p.documento = QString::number(i);
        LancamentoContabil(p);
    }
};

// Each document is durable when it ends; a failing one is undone alone.
TEST_F(ExecucaoDocumentosTest, AFailingDocumentIsUndoneAloneAndTheEarlierStayPosted)
{
    // A second connection sees committed rows only, so its counts prove that a document is durable
    // and not merely visible to the connection that wrote it.
    db::Connection outra(params);
    outra.open();
    const QString sql = "select count(*) from ACBM19LC where LCLOTE = 700";
    ExecucaoDocumentos execucao(5, "Lançando");
    // Declared outside the try so that its value survives the exception and shows which document
    // stopped the loop.
    int i = 1;
    try {
        for (; i <= 5; ++i) {
            execucao.Documento([i] {
                // The pair is posted before the throw, so document 3 has two rows to undo when it
                // fails. Throwing first would prove nothing.
                lancar(i);
                if (i == 3)
                    throw std::runtime_error("documento 3 recusado");
            });
            // Holds for documents 1 and 2, with 2 and 4 rows. The third leaves through the catch
            // before reaching this line.
            EXPECT_EQ(outra.scalar(sql).asInt(), 2 * i) << "after document " << i;
        }
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "documento 3 recusado");
    }
    EXPECT_EQ(i, 3);
    EXPECT_EQ(execucao.Gravados(), 2);
    // Read on the writing connection, which would still see rows of document 3 if they had been
    // left pending. The other connection must agree on 4.
    EXPECT_EQ(linhasDoLote(700), 4);
    EXPECT_EQ(outra.scalar(sql).asInt(), 4);
    EXPECT_EQ(contar("select count(*) from ACBM19LCRE r join ACBM19LC l on l.LCSEQUENCIA = r.LCCODIGO "
                     "where l.LCLOTE = 700"),
              4);
}

TEST_F(ExecucaoDocumentosTest, ACancelStopsAfterTheCurrentDocument)
{
    ExecucaoDocumentos execucao(5, "Lançando");
    ui::ProgressWindow& janela = ug::SplashForm();
    EXPECT_TRUE(janela.isVisible());
    driver.expectWarning("Operação cancelada pelo usuário.\rDocumentos lançados: 2 de 5.");
    int documentos = 0;
    for (int i = 1; i <= 5; ++i) {
        // Asked before a document starts, so Esc during document 2 lets that one finish and the
        // loop ends at i = 3.
        if (execucao.Cancelada())
            break;
        execucao.Documento([&, i] {
            lancar(i);
            ++documentos;
            if (i == 2)  // the user presses Esc while the second is written
                QTest::keyClick(janela.windowHandle(), Qt::Key_Escape);
        });
    }
    // The run's later pass (the other side of every row) stops too, unsaid.
    for (int i = 1; i <= 5 && !execucao.Cancelada(); ++i)
        execucao.Documento([&, i] {
            // Numbers 11 to 15 keep this pass apart from the first. If one of them ran, both the
            // counter and the row count of the lot would rise above the values asserted below.
            lancar(10 + i);
            ++documentos;
        });
    EXPECT_EQ(documentos, 2);
    EXPECT_EQ(execucao.Gravados(), 2);
    EXPECT_EQ(linhasDoLote(700), 4);
    // Checked while execucao is still alive, so it is the cancel that hides the window and not the
    // end of the run object.
    EXPECT_FALSE(janela.isVisible());
}

// A program killed halfway through a document leaves the documents before it whole.
TEST_F(ExecucaoDocumentosTest, AKilledProgramLeavesWholeDocuments)
{
    dm.reset();  // embedded: one process at a time may hold the file
    test::RodarProcessoRotina(params, dir.filePath("maquina.ini"), {}, true);

    // dm was released above, so the result is read through a connection opened just for it.
    db::Connection depois(params);
    depois.open();
    // Lists document number and side in posting order. A document cut in half would show up as a
    // "4P" with no "4C" after it.
    EXPECT_EQ(depois.scalar("select list(LCDOCUMENTO || LCTIPO, ' ') from "
                            "(select LCDOCUMENTO, LCTIPO from ACBM19LC where LCLOTE = 900 order by LCSEQUENCIA)")
                  .asString(),
              "1P 1C 2P 2C 3P 3C");
    // Three documents of two rows each: the group table must have stopped at the same document as
    // the entries.
    EXPECT_EQ(depois.scalar("select count(*) from ACBM19LCRE r join ACBM19LC l on l.LCSEQUENCIA = r.LCCODIGO "
                            "where l.LCLOTE = 900")
                  .asInt(),
              6);
}
