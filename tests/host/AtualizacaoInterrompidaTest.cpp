// The program stopped in the middle of a long update of the book (killed, ended
// by a signal, meeting another attachment on the server), and started again. Its
// own ctest entry (host_update_killed): it builds a book large enough to be
// caught in the middle, and runs beside the other suites.
#include "Connection.h"
#include "DatabaseChecksum.h"
#include "Programa.h"
#include "ScriptRunner.h"
#include "SemEscritaForcada.h"
#include "TestDatabase.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>
#include <csignal>
#include <sys/types.h>
#include <vector>

using namespace ctb;

namespace {

const QString Alvo = QStringLiteral("0044_book_line_situation.sql");
// Lines enough for the move to take seconds on any machine the suite runs on.
constexpr int Linhas = 80000;

// The lines of a book converted before the lines kept their invoice's situation,
// each with its invoice's series as the conversions give it: a quarter of them
// with an invoice of their key (half of those denied), a quarter pointed to by
// the items of a denied invoice of another emitter.
const QString LivroGrande = QStringLiteral(R"(
execute block as
  declare i integer = 0;
  declare n varchar(6);
begin
  while (i < %1) do begin
    n = lpad(i, 6, '0');
    insert into ALFM2001 (CODIGO, IAUX2, FILIAL, NUMERO_DOCUMENTO, EMITENTE, OPERACAO, SERIE, VALOR_CONTABIL)
      values (:i + 1, 1, '01', :n, '00001', '00501', '1', 10);
    if (mod(i, 4) = 0) then
      insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC, MEDENEGADO)
        values (:n, '00001', '1', '00501', '01', iif(mod(:i, 8) = 0, 'S', 'N'));
    if (mod(i, 4) = 1) then begin
      insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC, MEDENEGADO)
        values (:n, '00002', '1', '00501', '01', 'S');
      insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA, FMCODIGO)
        values (:n, '00002', '1', '00501', '01', 1, :i + 1);
    end
    i = i + 1;
  end
end)");

db::ConnectionParams arquivo(const QString& caminho)
{
    db::ConnectionParams p;
    p.database = caminho;
    return p;
}

// The trace's lines so far, every file of the system folder's log.
QString rastro(const QString& sistema)
{
    QString out;
    QDirIterator it(QDir(sistema).filePath("log"), {"*.log"}, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        if (f.open(QIODevice::ReadOnly))
            out += QString::fromUtf8(f.readAll());
    }
    return out;
}

// The large book before the target script, and the same book brought up to date
// by a start never stopped, with what that start printed: made once, copied by
// each test.
struct Livros {
    QTemporaryDir dir;
    QString antes, inteiro;
    Saida saida;
};

const Livros& livros()
{
    static Livros* l = [] {
        auto* l = new Livros;
        l->antes = l->dir.filePath("antes.fdb");
        l->inteiro = l->dir.filePath("inteiro.fdb");
        QTemporaryDir pasta;
        const QDir esquema(CTB_SCHEMA_DIR);
        for (const QString& nome : esquema.entryList({"*.sql"}, QDir::Files, QDir::Name))
            if (nome < Alvo)
                QFile::copy(esquema.filePath(nome), QDir(pasta.path()).filePath(nome));
        db::Connection(arquivo(l->antes)).create();
        // Forced writes off: the book is written in seconds, and a kill of the
        // process loses nothing the system was given either way.
        test::semEscritaForcada(arquivo(l->antes));
        {
            db::Connection c(arquivo(l->antes));
            c.open();
            db::applyScripts(c, pasta.path());
            c.execute(LivroGrande.arg(Linhas));
            c.shared().commit();
        }
        QFile::copy(l->antes, l->inteiro);
        l->saida = run(l->dir.filePath("dados"), machineIn(l->dir), {"CTB_DATABASE=" + l->inteiro});
        return l;
    }();
    return *l;
}

// A copy of the book before the update in `dir`.
QString copiaDoLivro(const QTemporaryDir& dir)
{
    const QString copia = dir.filePath("livro.fdb");
    QFile::copy(livros().antes, copia);
    return copia;
}

// The program started with the trace on, once the trace shows the move begun.
void comecarAteOMovimento(QProcess& programa, const QTemporaryDir& maquina, const QStringList& env)
{
    const QString sistema = maquina.filePath("sistema");
    programa.setProcessEnvironment(
        environment(maquina.filePath("dados"), machineIn(maquina, "[Rastreamento]\nAtivo=true\n"), env));
    programa.start(CTB_PROGRAM, {"--verificar"});
    ASSERT_TRUE(programa.waitForStarted(10000));
    const QString movendo = QStringLiteral("Atualizando o banco de dados: %1 (instrução 3 de 4).").arg(Alvo);
    QElapsedTimer espera;
    espera.start();
    while (!rastro(sistema).contains(movendo)) {
        ASSERT_EQ(programa.state(), QProcess::Running)
            << "the program ended before the move: " << programa.readAllStandardError().toStdString();
        ASSERT_LT(espera.elapsed(), 120000) << rastro(sistema).toStdString();
        QThread::msleep(20);
    }
    QThread::msleep(300);
}

// Caught in the middle: the column's step committed and recorded, no line moved.
void paradaNoMeio(db::Connection& c)
{
    ASSERT_EQ(c.scalar("select STATEMENTS_DONE from SCHEMA_SCRIPTS where NAME = :n", {{"n", Alvo}}).asString(), "2")
        << "the update was not caught in the middle: make the book larger";
    EXPECT_EQ(c.scalar("select count(*) from ALFM2001 where FMCODSITUACAO is not null").asInt(), 0);
}

// The book opened by the next start, which printed what a start never stopped
// printed, ends as that start left its book.
void aProximaAberturaTermina(const QTemporaryDir& dir, const db::ConnectionParams& livro, const QStringList& env)
{
    const Saida proxima = run(dir.filePath("dados"), machineIn(dir), env);
    ASSERT_EQ(proxima.code, 0) << proxima.err.toStdString();
    EXPECT_EQ(proxima.out, QString(livros().saida.out).replace(livros().inteiro, livro.database));
    db::Connection a(arquivo(livros().inteiro)), b(livro);
    a.open();
    b.open();
    EXPECT_EQ(b.scalar("select count(*) from ALFM2001 where FMCODSITUACAO = '04'").asInt(), Linhas / 8 + Linhas / 4);
    EXPECT_EQ(test::checksumDifferences(test::databaseChecksum(a), test::databaseChecksum(b)), QString());
}

}  // namespace

// Killed while 0044 moves the lines of a large book (the column added and its
// step recorded, the move not yet committed), the program's next start finishes
// the update and opens the book, which is exactly what an update never stopped
// makes of the same book.
TEST(HostUpdate, KilledInTheMiddleOfALongUpdateTheNextStartFinishesIt)
{
    ASSERT_EQ(livros().saida.code, 0) << livros().saida.err.toStdString();
    QTemporaryDir dir;
    const QString morto = copiaDoLivro(dir);
    QProcess programa;
    ASSERT_NO_FATAL_FAILURE(comecarAteOMovimento(programa, dir, {"CTB_DATABASE=" + morto}));
    programa.kill();
    ASSERT_TRUE(programa.waitForFinished(10000));
    EXPECT_EQ(programa.exitStatus(), QProcess::CrashExit);
    {
        db::Connection c(arquivo(morto));
        c.open();
        ASSERT_NO_FATAL_FAILURE(paradaNoMeio(c));
    }
    aProximaAberturaTermina(dir, arquivo(morto), {"CTB_DATABASE=" + morto});
}

// A logout or a shutdown (SIGTERM) while 0044 moves the lines: the program
// cancels the statement under way, says the update goes on at the next start,
// and ends within 5 s with 128 + the signal; the next start finishes the update.
TEST(HostUpdate, ASignalInTheMiddleOfALongUpdateEndsTheProgramAndTheNextStartFinishesIt)
{
    ASSERT_EQ(livros().saida.code, 0) << livros().saida.err.toStdString();
    QTemporaryDir dir;
    const QString livro = copiaDoLivro(dir);
    QProcess programa;
    ASSERT_NO_FATAL_FAILURE(comecarAteOMovimento(programa, dir, {"CTB_DATABASE=" + livro}));
    QElapsedTimer relogio;
    relogio.start();
    ::kill(pid_t(programa.processId()), SIGTERM);
    const bool terminou = programa.waitForFinished(5000);
    if (!terminou) {
        programa.kill();
        programa.waitForFinished(10000);
    }
    const QString err = QString::fromUtf8(programa.readAllStandardError());
    ASSERT_TRUE(terminou) << "still running 5 s after the signal\n" << err.toStdString();
    EXPECT_LT(relogio.elapsed(), 5000);
    EXPECT_EQ(programa.exitStatus(), QProcess::NormalExit) << err.toStdString();
    EXPECT_EQ(programa.exitCode(), 128 + SIGTERM) << err.toStdString();
    EXPECT_TRUE(err.contains("A atualização do banco de dados foi interrompida; continua na próxima abertura.\n"))
        << err.toStdString();
    {
        db::Connection c(arquivo(livro));
        c.open();
        ASSERT_NO_FATAL_FAILURE(paradaNoMeio(c));
    }
    aProximaAberturaTermina(dir, arquivo(livro), {"CTB_DATABASE=" + livro});
}

// Another attachment on the server while the program brings the book up to date:
// a user holding a line the update moves, or a second program started at the
// same moment. A start that meets it says, in Portuguese, that the book is in use
// and the update goes on at the next start (the engine's words on the line
// below, none of the runner's English before them); the next start finishes it.
TEST(HostUpdate, AnUpdateThatMeetsAnotherAttachmentSaysTheBookIsInUseAndTheNextStartFinishesIt)
{
    if (qEnvironmentVariable("CTB_TEST_SERVER").isEmpty())
        GTEST_SKIP() << "NOTICE: the tests' server is not running";
    ASSERT_EQ(livros().saida.code, 0) << livros().saida.err.toStdString();
    const QString emUso =
        QStringLiteral("O banco de dados está em uso por outro programa; a atualização continua na próxima abertura.");
    enum class Outro { LinhaPresa, SegundoPrograma };
    for (const Outro outro : {Outro::LinhaPresa, Outro::SegundoPrograma}) {
        SCOPED_TRACE(outro == Outro::LinhaPresa ? "a user holding a line" : "a second program at the same moment");
        QTemporaryDir dir;
        const db::ConnectionParams livro = test::newServerDatabase("emuso");
        ASSERT_TRUE(QFile::copy(livros().antes, test::databaseFile(livro)));
        const QStringList env = {"CTB_DATABASE=" + livro.database, "CTB_DB_USER=" + livro.user,
                                 "CTB_DB_PASSWORD=" + livro.password, "CTB_LOCK_TIMEOUT=1"};
        std::vector<Saida> saidas;
        if (outro == Outro::LinhaPresa) {
            // The first line is one of a denied invoice's, which 0044 marks.
            db::Connection usuario(livro);
            usuario.open();
            auto linha = usuario.beginTransaction();
            usuario.execute("update ALFM2001 set VALOR_CONTABIL = 11 where CODIGO = 1", {}, linha.get());
            saidas.push_back(run(dir.filePath("dados"), machineIn(dir), env));
            linha->rollback();
        } else {
            QProcess programas[2];
            for (QProcess& p : programas) {
                p.setProcessEnvironment(environment(dir.filePath("dados"), machineIn(dir), env));
                p.start(CTB_PROGRAM, {"--verificar"});
            }
            for (QProcess& p : programas) {
                p.waitForFinished(120000);
                saidas.push_back({p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
                                  QString::fromUtf8(p.readAllStandardError())});
            }
        }
        int emUsoVistos = 0;
        for (const Saida& s : saidas) {
            if (s.code == 0)
                continue;
            // The program's message, after whatever Qt said of its platform, and
            // the detail on the line below.
            const QStringList linhas = s.err.split(u'\n');
            const qsizetype i = linhas.indexOf(emUso);
            EXPECT_EQ(s.code, 1);
            EXPECT_GE(i, 0) << s.err.toStdString();
            EXPECT_FALSE(linhas.value(i + 1).isEmpty()) << "no detail: " << s.err.toStdString();
            for (const QString& l : linhas.mid(0, i))
                EXPECT_FALSE(l.contains("statement") || l.contains("line")) << s.err.toStdString();
            emUsoVistos += i >= 0;
        }
        EXPECT_GE(emUsoVistos, 1) << "no start met the other attachment";
        aProximaAberturaTermina(dir, livro, env);
    }
}
