// The Domínio file import over a file of 10,000 entry lines as export layout 2
// writes them (one batch "X" a line, a debit and a credit account each), on a
// copy of the sample database, embedded, forced writes off: ours reads the file
// into the memory tables, maps its accounts and posts it, each batch one unit
// with a commit-retaining (a "P" and "C" pair linked both ways in a group of its
// own); the floor runs the same writes per batch through the engine's own
// interface (two sequences, two inserts, a new group and its two rows, each
// row's group code and the pair's link), each statement prepared once, with the
// same savepoint and commit per batch. The floor reads no file and maps nothing.
// Rounds alternate which side runs first; medians printed.
//
//   bench_importa_dominio [ROUNDS]
#include "Atendente.h"
#include "Output.h"
#include "PisoUnidade.h"
#include "Rodadas.h"
#include "SampleDatabase.h"
#include "Udatamod.h"
#include "uArquivoDominio.h"
#include "uCtbRotinaMensalDominioImportacao.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

using namespace ctb;
using bench::Data;
using bench::Preparado;

namespace {

constexpr int Linhas = 10000;

QDate dia(int i) { return QDate(2024, 5, 1 + i % 28); }
QString historico(int i) { return QStringLiteral("Lançamento importado %1").arg(i); }

QString gerarArquivo(const QTemporaryDir& dir)
{
    QStringList linhas{ug::LinhaDominio(ug::DominioCabecalho{QStringLiteral("900"), QStringLiteral("34567891000184"),
                                                             QDate(2024, 5, 1), QDate(2024, 5, 31), QStringLiteral("N"),
                                                             QStringLiteral("01"), QStringLiteral("00000"),
                                                             QStringLiteral("1"), QStringLiteral("17")})};
    for (int i = 1; i <= Linhas; ++i) {
        linhas << ug::LinhaDominio(ug::DominioLote{QString::number(2 * i - 1), QStringLiteral("X"), dia(i),
                                                   QStringLiteral("GERENTE")});
        linhas << ug::LinhaDominio(ug::DominioLancamento{QString::number(2 * i), QStringLiteral("5"),
                                                         QStringLiteral("9"), Currency::fromRaw(qint64(100 + i) * 100),
                                                         QStringLiteral("0"), historico(i), QStringLiteral("1")});
    }
    linhas << ug::LinhaDominio(ug::DominioFim{});
    const QString caminho = dir.filePath(QStringLiteral("dominio.txt"));
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(report::toWindows1252(linhas.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"))) < 0)
        std::exit(1);
    return caminho;
}

// Both messages of a run answered; anything else kept.
class Respostas : public ui::ModalObserver {
public:
    QString inesperado;
    void modalStarting(QDialog& dialog, const ui::Shown& shown) override
    {
        const QString texto = shown.text.trimmed();
        if (texto != u"Arquivo aberto com sucesso." && texto != u"Arquivo importado com sucesso.")
            inesperado = shown.text;
        QTimer::singleShot(0, &dialog, [d = &dialog] { d->done(QDialog::Accepted); });
    }
};

void esvaziar(db::Connection& c, int base)
{
    c.execute(QStringLiteral("delete from ACBM19LCRE where LCCODIGO > %1").arg(base));
    c.execute(QStringLiteral("delete from ACBM19LC where LCSEQUENCIA > %1").arg(base));
    bench::comVarredura(c);
}

double nosso(const QString& arquivo)
{
    QElapsedTimer t;
    t.start();
    monthly_routines::AbreArquivoDominio(arquivo);
    monthly_routines::ImportaArquivoDominio();
    return bench::segundos(t);
}

double piso(db::Connection& conn)
{
    bench::PisoPorUnidade piso(conn);
    auto& [sequencia, grupoNovo, lancamento, membro, grupo] = piso.entrada;
    Firebird::ITransaction* tra = piso.tra;
    const auto& [hoje, nulo, um] = std::tie(piso.hoje, piso.nulo, piso.um);
    Preparado vinculo(piso.m.st, piso.att, tra,
                      "update ACBM19LC set LCCONTRAPARTIDASEQ = ? where PACODIGO = ? and LCSEQUENCIA = ?");
    const std::int64_t zero = 0;
    for (int i = 1; i <= Linhas; ++i) {
        const QByteArray h = historico(i).toUtf8();
        const std::int64_t valor = std::int64_t(100 + i) * 100, lote = i;
        const Data data{bench::diasMotor(dia(i))};
        piso.abre.run(tra, {});
        const std::int64_t p = sequencia.run(tra, {});
        lancamento.run(tra, {p, std::int64_t(5), lote, h, valor, zero, data, QByteArray(), std::int64_t(9), zero, um,
                             nulo, nulo, nulo, nulo, nulo, nulo, QByteArray("P"), nulo, hoje, QByteArray("N"), nulo,
                             nulo, nulo, nulo});
        const std::int64_t g = grupoNovo.run(tra, {});
        membro.run(tra, {g, um, p, p});
        grupo.run(tra, {g, um, p});
        const std::int64_t c = sequencia.run(tra, {});
        lancamento.run(tra, {c, std::int64_t(9), lote, h, zero, valor, data, QByteArray(), std::int64_t(5), p, um,
                             nulo, nulo, nulo, nulo, nulo, nulo, QByteArray("C"), nulo, hoje, QByteArray("N"), nulo,
                             nulo, nulo, nulo});
        membro.run(tra, {g, um, c, p});
        grupo.run(tra, {g, um, c});
        vinculo.run(tra, {c, um, p});
        piso.fecha.run(tra, {});
        tra->commitRetaining(&piso.m.st);
    }
    return piso.segundos();
}

}  // namespace

int main(int argc, char** argv)
{
    bench::ProgramaRodadas programa(argc, argv, QStringLiteral("bench_importa_dominio"),
                                    "the engine's own interface running the same writes per batch, each "
                                    "statement prepared once, the same savepoint and commit; it reads no file "
                                    "and maps nothing");
    db::Connection& c = programa.dm->Database1;
    c.execute(QStringLiteral("update ACBC15PC set PCCODIGOEXPORTACAO = PCCODIGO where PACODIGO = 1"));
    c.shared().commit();
    const int base = int(c.scalar(QStringLiteral("select coalesce(max(LCSEQUENCIA), 0) from ACBM19LC")).asInt());
    Respostas respostas;
    programa.Janela(respostas);
    const QString arquivo = gerarArquivo(programa.dir);
    return programa.Alternar([&] { esvaziar(c, base); }, [&] { return nosso(arquivo); }, [&] { return piso(c); },
                             [&]() -> QString {
                                 if (!respostas.inesperado.isEmpty())
                                     return QStringLiteral("shown: ") + respostas.inesperado;
                                 const qint64 linhas =
                                     c.scalar(QStringLiteral("select count(*) from ACBM19LC where LCSEQUENCIA > %1")
                                                  .arg(base))
                                         .asInt();
                                 return linhas == 2 * Linhas
                                            ? QString()
                                            : QStringLiteral("%1 rows, expected %2").arg(linhas).arg(2 * Linhas);
                             },
                             QStringLiteral("%1 entry lines").arg(Linhas));
}
