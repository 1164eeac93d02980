// The program killed (SIGKILL) in the middle of a long update of the book, and
// started again. Its own ctest entry (host_update_killed): it builds a book large
// enough to be caught in the middle, and runs beside the other suites.
#include "Connection.h"
#include "DatabaseChecksum.h"
#include "Programa.h"
#include "ScriptRunner.h"
#include "SemEscritaForcada.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QThread>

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

}  // namespace

// Killed while 0044 moves the lines of a large book (the column added and its
// step recorded, the move not yet committed), the program's next start finishes
// the update and opens the book, which is exactly what an update never stopped
// makes of the same book.
TEST(HostUpdate, KilledInTheMiddleOfALongUpdateTheNextStartFinishesIt)
{
    QTemporaryDir dir;
    const QString antes = dir.filePath("antes.fdb"), inteiro = dir.filePath("inteiro.fdb"),
                  morto = dir.filePath("morto.fdb");
    {
        QTemporaryDir pasta;
        const QDir esquema(CTB_SCHEMA_DIR);
        for (const QString& nome : esquema.entryList({"*.sql"}, QDir::Files, QDir::Name))
            if (nome < Alvo) {
                ASSERT_TRUE(QFile::copy(esquema.filePath(nome), QDir(pasta.path()).filePath(nome)));
            }
        db::Connection(arquivo(antes)).create();
        // Forced writes off: the book is written in seconds, and a kill of the
        // process loses nothing the system was given either way.
        test::semEscritaForcada(arquivo(antes));
        db::Connection c(arquivo(antes));
        c.open();
        db::applyScripts(c, pasta.path());
        c.execute(LivroGrande.arg(Linhas));
        c.shared().commit();
    }
    ASSERT_TRUE(QFile::copy(antes, inteiro));
    ASSERT_TRUE(QFile::copy(antes, morto));

    const Saida inteira = run(dir.filePath("dados"), machineIn(dir), {"CTB_DATABASE=" + inteiro});
    ASSERT_EQ(inteira.code, 0) << inteira.err.toStdString();

    // Started with the trace on, and killed once the trace shows the move begun.
    QTemporaryDir maquina;
    const QString sistema = maquina.filePath("sistema");
    QProcess programa;
    programa.setProcessEnvironment(environment(dir.filePath("dados"),
                                                    machineIn(maquina, "[Rastreamento]\nAtivo=true\n"),
                                                    {"CTB_DATABASE=" + morto}));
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
    programa.kill();
    ASSERT_TRUE(programa.waitForFinished(10000));
    EXPECT_EQ(programa.exitStatus(), QProcess::CrashExit);
    {
        // Caught in the middle: the column's step committed and recorded, no line moved.
        db::Connection c(arquivo(morto));
        c.open();
        ASSERT_EQ(c.scalar("select STATEMENTS_DONE from SCHEMA_SCRIPTS where NAME = :n", {{"n", Alvo}}).asString(), "2")
            << "the update was not caught in the middle: make the book larger";
        EXPECT_EQ(c.scalar("select count(*) from ALFM2001 where FMCODSITUACAO is not null").asInt(), 0);
    }

    const Saida segunda = run(dir.filePath("dados"), machineIn(dir), {"CTB_DATABASE=" + morto});
    ASSERT_EQ(segunda.code, 0) << segunda.err.toStdString();
    EXPECT_EQ(segunda.out, QString(inteira.out).replace(inteiro, morto));

    db::Connection a(arquivo(inteiro)), b(arquivo(morto));
    a.open();
    b.open();
    EXPECT_EQ(b.scalar("select count(*) from ALFM2001 where FMCODSITUACAO = '04'").asInt(), Linhas / 8 + Linhas / 4);
    EXPECT_EQ(test::checksumDifferences(test::databaseChecksum(a), test::databaseChecksum(b)), QString());
}
