// A logout, a shutdown or Ctrl+C in a terminal signal the program: it ends by
// itself within seconds, what was saved stays, what was being typed does not,
// nobody is asked anything, nothing is answered for the user, and the next start
// is as clean as the one before. The real program runs offscreen on a copy of
// the sample database with a user at its keyboard (Roteiro.cpp).
#include "Connection.h"
#include "FiscalFixture.h"
#include "LFDocumentosApuracao.h"
#include "Programa.h"
#include "SaldosGravados.h"
#include "SampleDatabase.h"
#include "TabelasLidas.h"

#include <QElapsedTimer>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/types.h>
#include <tuple>

namespace {

// The program's data folder over a copy of the sample database.
struct Copia {
    QTemporaryDir dir;
    QString data = dir.filePath("dados"), machine = machineIn(dir), database = QDir(data).filePath("ctb.fdb");

    Copia()
    {
        QDir().mkpath(data);
        EXPECT_TRUE(QFile::copy(ctb::test::sampleFile(), database));
        QFile(database).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // One attachment at a time to an embedded file: the program's or the test's.
    ctb::db::ConnectionParams params() const
    {
        ctb::db::ConnectionParams p;
        p.database = database;
        return p;
    }
};

// The program started with the user's script; false (the test failed) unless
// the script got to where the test takes over ("pronto").
bool iniciar(QProcess& programa, const Copia& c, const QString& script)
{
    programa.setProcessEnvironment(environment(
        c.data, c.machine, {"QT_PLUGIN_PATH=" CTB_TEST_PLUGINS, QStringLiteral("QT_QPA_GENERIC_PLUGINS=ctbroteiro:") + script}));
    programa.start(CTB_PROGRAM, {});
    if (!programa.waitForStarted(10000)) {
        ADD_FAILURE() << "the program did not start";
        return false;
    }
    QByteArray linha;
    while (!linha.endsWith('\n') && programa.waitForReadyRead(90000))
        linha += programa.readAllStandardOutput();
    if (linha.trimmed() == "pronto")
        return true;
    programa.kill();
    programa.waitForFinished(10000);
    ADD_FAILURE() << linha.toStdString() << programa.readAllStandardError().toStdString();
    return false;
}

// The signal sent: the program must end by itself within five seconds with
// 128 + the signal, nothing of the engine failing on the way out. Its error
// output, for what it says.
QString encerrar(QProcess& programa, int sinal)
{
    QElapsedTimer relogio;
    relogio.start();
    ::kill(pid_t(programa.processId()), sinal);
    const bool terminou = programa.waitForFinished(5000);
    if (!terminou) {
        programa.kill();
        programa.waitForFinished(10000);
    }
    const QString err = QString::fromUtf8(programa.readAllStandardError());
    if (!terminou) {
        ADD_FAILURE() << "still running 5 s after the signal\n" << err.toStdString();
        return err;
    }
    EXPECT_LT(relogio.elapsed(), 5000);
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(programa.exitCode(), 128 + sinal) << err.toStdString();
    // The engine was not shut down under the windows: nothing failed on the way out.
    EXPECT_FALSE(err.contains("ctb.db:")) << err.toStdString();
    return err;
}

// A start without windows prints what it printed before the run, the database's
// path aside, and nothing more.
void inicioLimpo(const Copia& c, const Saida& antes, const QString& bancoAntes)
{
    const Saida depois = run(c.data, c.machine);
    EXPECT_EQ(depois.code, 0);
    EXPECT_EQ(QString(depois.out).replace(c.database, bancoAntes), antes.out);
    EXPECT_EQ(depois.err, antes.err);
}

}  // namespace

TEST(Sinais, ASignalEndsTheProgramKeepingWhatWasSavedAndDroppingWhatWasTyped)
{
    const struct Case {
        int signal;
        const char* name;
        const char* script;  // "pergunta": a closing question on the screen too
    } cases[] = {
        {SIGTERM, "SIGTERM", "digitado"},
        {SIGINT, "SIGINT", "digitado"},
        {SIGHUP, "SIGHUP", "digitado"},
        {SIGTERM, "SIGTERM", "pergunta"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.script);
        Copia copia;
        const Saida antes = run(copia.data, copia.machine);
        ASSERT_EQ(antes.code, 0) << antes.err.toStdString();
        QProcess programa;
        if (!iniciar(programa, copia, QString::fromLatin1(c.script)))
            continue;
        encerrar(programa, c.signal);
        {
            ctb::db::Connection conn(copia.params());
            conn.open();
            EXPECT_EQ(conn.scalar("select HCDESCRICAO from ACBC16HC where HCCODIGO = 901").asString(),
                      "Salvo antes do sinal");
            EXPECT_EQ(conn.scalar("select count(*) from ACBC16HC where HCCODIGO = 902").asInt(), 0);
            EXPECT_EQ(conn.scalar("select count(*) from ALFM20AP where APFILIAL = '91'").asInt(), 0);
        }
        inicioLimpo(copia, antes, copia.database);
    }
}

namespace {

// Lot 900 holds a typed entry, and March's stored balances a result account's
// balance to transfer into it.
void loteComLancamento(ctb::db::Connection& c)
{
    c.execute("insert into ACBC21SC (PCCODIGO, PACODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, SCSALDOATUAL, "
              "SCVALORDEBITO, SCVALORCREDITO) values (38, 1, '00', '2024-03-01', 0, -5000, 0, 5000)");
    c.execute("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, "
              "LCHISTORICO, LCDATALANCAMENTO, LCDATAINCLUSAO, PACODIGO, LCTIPO) values (gen_id(GEN_LCSEQUENCIA, 1), 5, 0, "
              "900, 10, 0, 'Digitado no lote', '2024-03-05', '2024-03-05', 1, 'P')");
    // The transfer reads March's balances as they are: nothing is rebuilt before its questions.
    ctb::test::SaldosGravadosEmDia(c);
}

// Cash accounts 000030 (its ledger account 21) and 000060 (none), linked for
// branch 01, and a payment of March between them.
void fluxoSemContaContabil(ctb::db::Connection& c)
{
    for (const char* conta : {"000030", "000060"}) {
        c.execute("insert into ACXC9001 (CONTA, DESCRICAO, CONTA_CONTABIL, CONTA_DE_BANCO, XCMODO) values (:c, :c, :k, "
                  "'N', 'A')",
                  {{"c", conta}, {"k", QByteArray(conta) == "000030" ? ctb::db::Value("21") : ctb::db::Value()}});
        c.execute("insert into ACXC94XP (XPID, XPLOCAL, XCCODIGO, PCCODIGODEBITO, PCCODIGOCREDITO) "
                  "values ('F', '01', :c, 5, 6)",
                  {{"c", conta}});
    }
    for (const auto& [controle, lancamento, conta, contra, saida, entrada] :
         {std::tuple{3, 4, "000030", "000060", "0", "5"}, std::tuple{4, 3, "000060", "000030", "5", "0"}})
        c.execute("insert into ACXM9201 (CONTROLE, LANCAMENTO, CONTA, CODIGO_BANCO, LOCAL, DATA_MVTO, NUMERO_DOCUMENTO, "
                  "VALOR_SAIDA, VALOR_ENTRADA, HISTORICO) values (:k, :l, :c, :b, '01', '2024-03-10', 'B1', :s, :e, "
                  "'Hist B1')",
                  {{"k", controle}, {"l", lancamento}, {"c", conta}, {"b", contra}, {"s", saida}, {"e", entrada}});
}

// Every account of the chart already has a cash-flow account, under a code of its own.
void planoNoFluxo(ctb::db::Connection& c)
{
    c.execute("insert into ACXC9001 (CONTA, DESCRICAO, CONTA_CONTABIL, CONTA_DE_BANCO, XCMODO) "
              "select lpad(PCCODIGO + 500, 6, '0'), substring(PCDESCRICAO from 1 for 30), lpad(PCCODIGO, 6, '0'), 'N', "
              "'A' from ACBC15PC where PACODIGO = 1");
}

// A purchase and a sale of March with their ICMS on branch 01, as the ICMS
// assessment and the GIA read them.
void livroDeMarco(ctb::db::Connection& c)
{
    ctb::test::FiscalFixture fx(c);
    fx.operacao({.codigo = "501", .cfop = "05102"});
    fx.operacao({.codigo = "101", .cfop = "01102", .tipo = "5"});
    fx.cliente({.codigo = "00050", .uf = "PR", .nome = "Cliente do Parana"});
    ctb::test::lancarApuracao(fx, {.numero = "000001", .movimento = "E",
                                   .itens = {ctb::test::ItemApuracao{.operacao = "101", .cfop = "01102"}}});
    ctb::test::lancarApuracao(fx, {.numero = "000010", .emitente = "00050"});
    c.execute("update ALFM2001 set VL_ICMS = 17, BASE_CALCULO = 100");
}

// ... and March's carried ICMS balances stored before with other amounts.
void saldosGravadosDiferentes(ctb::db::Connection& c)
{
    livroDeMarco(c);
    c.execute("insert into AUGC80SPSLTR (PACODIGO, SLTRCODIGO, SLTRPERIODO, SLTRLOCAL, SLTRICMSDEBITO, SLTRICMSCREDITO, "
              "SLTRICMSSALDO, SLTROBS) values (1, gen_id(GEN_SLTRCODIGO, 1), '032024', '01', 99, 1, 0, 'gravado antes')");
}

}  // namespace

// SIGTERM while each question or prompt that guards a write waits for its
// answer, over data its writing answer would change: unanswered, it takes the
// answer that writes nothing, and every table reads as before (for the run
// already under way when the signal came, the transfer the user answered "Sim"
// to twice: the lot the user chose to empty is empty, and the run is cancelled
// before its first pair). The program ends within five seconds and the next
// start is clean.
TEST(Sinais, UnansweredEveryQuestionAndPromptTakesTheAnswerThatWritesNothing)
{
    const auto semLancamentoDigitado = [](TabelasLidas& t) {
        t["ACBM19LC"].removeIf([](const QString& l) { return l.contains(u"Digitado no lote"); });
    };
    const struct Caso {
        const char* script;
        std::function<void(ctb::db::Connection&)> dados;
        std::function<void(TabelasLidas&)> mudanca;  // what the user's answers before the signal changed
        const char* arquivos = nullptr;              // a folder of the system folder the answer would write into
        // The answers emptied entries: the stored balances read again are the entries'.
        bool saldosReconstruidos = false;
    } casos[] = {
        {"lote", loteComLancamento, {}},
        {"lote_certeza", loteComLancamento, {}},
        {"transferencia", loteComLancamento, semLancamentoDigitado, nullptr, true},
        {"fluxo", fluxoSemContaContabil, {}},
        {"saldos_exercicio", {}, {}},
        {"plano_fluxo", planoNoFluxo, {}},
        {"motivo", saldosGravadosDiferentes, {}},
        {"gia", livroDeMarco, {}, "GIA"},
    };
    std::optional<Saida> inicio;
    QString bancoDoInicio;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.script);
        Copia copia;
        if (!inicio) {
            inicio = run(copia.data, copia.machine);
            bancoDoInicio = copia.database;
            ASSERT_EQ(inicio->code, 0) << inicio->err.toStdString();
        }
        TabelasLidas esperadas;
        {
            ctb::db::Connection conn(copia.params());
            conn.open();
            if (c.dados) {
                c.dados(conn);
                conn.shared().commit();
            }
            esperadas = LerTabelas(conn);
        }
        if (c.mudanca)
            c.mudanca(esperadas);
        QProcess programa;
        if (!iniciar(programa, copia, QString::fromLatin1(c.script)))
            continue;
        encerrar(programa, SIGTERM);
        {
            ctb::db::Connection conn(copia.params());
            conn.open();
            TabelasLidas lidas = LerTabelas(conn);
            if (c.saldosReconstruidos) {
                for (const char* t : {"ACBC21SC", "ACBC21SD", "ACBC21SE"}) {
                    esperadas.erase(t);
                    lidas.erase(t);
                }
                EXPECT_EQ(conn.scalar("select count(*) from ACBC21SC s where s.PACODIGO = 1 and s.MOMOEDA = '00' "
                                      "and s.SCPERIODO = '2024-03-01' and s.SCSALDOATUAL <> (select "
                                      "coalesce(sum(coalesce(l.LCVALORDEBITO, 0) - coalesce(l.LCVALORCREDITO, 0)), 0) "
                                      "from ACBM19LC l where l.PACODIGO = 1 and l.PCCODIGO = s.PCCODIGO "
                                      "and l.LCDATALANCAMENTO <= '2024-03-31')")
                              .asInt(),
                          0);
            }
            const QStringList diferencas = DiferencasEntre(esperadas, lidas);
            EXPECT_TRUE(diferencas.isEmpty()) << diferencas.join(u'\n').toStdString();
            EXPECT_EQ(conn.scalar("select count(*) from ACBM19LC where LCMOVIMENTOTIPO = 'TS'").asInt(), 0);
        }
        if (c.arquivos)
            EXPECT_EQ(QDir(copia.dir.filePath(QStringLiteral("sistema/") + c.arquivos)).entryList(QDir::Files),
                      QStringList());
        inicioLimpo(copia, *inicio, bancoDoInicio);
    }
}
