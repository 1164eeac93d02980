// The text import of the monthly routines over a 10,000-line entry file in row
// mode, on a copy of the sample database, embedded, forced writes off: ours
// through the tab's routine (the file read, each line cut and checked, one unit
// with a commit-retaining per line, the listing at the end), against the engine's
// own interface running the same writes per line (sequence, the entry's insert,
// its group and group row, the group's update), each statement prepared once,
// with the same savepoint and commit per line. The floor reads no file and lists
// nothing. Rounds alternate which side runs first; medians printed.
//
//   bench_importa_texto [ROUNDS]
#include "Atendente.h"
#include "Output.h"
#include "PisoUnidade.h"
#include "Rodadas.h"
#include "SampleDatabase.h"
#include "TavoCtb70.h"
#include "Udatamod.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalImportarTexto.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace ctb;
using bench::Data;
using bench::Preparado;

namespace {

constexpr int Linhas = 10000;
constexpr int Lote = 950;

// The run ends with a message that counts every line converted, its breaks
// as the message box shows them.
const QString Sucesso = QStringLiteral("Operação efetuada com sucesso!\nNº de lançamentos Convertidos: %1\n"
                                       "Nº de lançamentos com Erro: 0")
                            .arg(Linhas);

// Date 1-6, account 7-12, debit 13-24, credit 25-36, history 37-66, cost
// centre 67-68, document 69-76, contra-account 77-82.
QString gerarArquivo(const QTemporaryDir& dir)
{
    QString texto;
    for (int i = 1; i <= Linhas; ++i)
        texto += QStringLiteral("%1%2%3%4%5%6%7%8\n")
                     .arg(QStringLiteral("%1").arg(1 + i % 28, 2, 10, QChar(u'0')) + QStringLiteral("0324"))
                     .arg(5, 6)
                     .arg(100 + i, 12)
                     .arg(0, 12)
                     .arg(QStringLiteral("Lançamento importado %1").arg(i), -30)
                     .arg(QStringLiteral("1 "))
                     .arg(QString::number(i), -8)
                     .arg(9, 6);
    const QString caminho = dir.filePath(QStringLiteral("lancamentos.txt"));
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly) || f.write(report::toWindows1252Lines(texto)) < 0)
        std::exit(1);
    return caminho;
}

void layout(monthly_routines::TfmCtbRotinaMensal& j)
{
    const int valores[] = {1, 6, 7, 6, 13, 12, 25, 12, 37, 30, 67, 2, 69, 8, 77, 6, 0, 0, 0, 0, 2, 2};
    const auto edits = monthly_routines::AbaTexto(j).numeros();
    for (int i = 0; i < 22; ++i)
        edits[i]->setValue(Currency(valores[i]));
    monthly_routines::AbaTexto(j).edTxtCodEmpProc->setText(QStringLiteral("001"));
}

void esvaziar(db::Connection& c)
{
    bench::LimparLote(c, Lote);
    bench::comVarredura(c);
}

double nosso(monthly_routines::TfmCtbRotinaMensal& j, const QString& arquivo)
{
    QElapsedTimer t;
    t.start();
    monthly_routines::ImportarCtbTexto(j, arquivo, QString::number(Lote), false);
    return bench::segundos(t);
}

double piso(db::Connection& conn)
{
    bench::PisoPorUnidade piso(conn);
    auto& [sequencia, grupoNovo, lancamento, membro, grupo] = piso.entrada;
    Firebird::ITransaction* tra = piso.tra;
    const auto& [hoje, nulo, um] = std::tie(piso.hoje, piso.nulo, piso.um);
    for (int i = 1; i <= Linhas; ++i) {
        const QByteArray historico = QStringLiteral("Lançamento importado %1").arg(i).leftJustified(30).toUtf8();
        const QByteArray documento = QByteArray::number(i).leftJustified(8);
        piso.abre.run(tra, {});
        const std::int64_t s = sequencia.run(tra, {});
        lancamento.run(tra, {s, std::int64_t(5), std::int64_t(Lote), historico, std::int64_t(100 + i) * 100,
                             std::int64_t(0), Data{bench::diasMotor(QDate(2024, 3, 1 + i % 28))}, documento,
                             std::int64_t(9), std::int64_t(0), um, nulo, um, nulo, nulo, nulo, nulo, QByteArray("P"),
                             QByteArray("AT"), hoje, QByteArray("N"), nulo, nulo, nulo, nulo});
        const std::int64_t g = grupoNovo.run(tra, {});
        membro.run(tra, {g, um, s, s});
        grupo.run(tra, {g, um, s});
        piso.fecha.run(tra, {});
        tra->commitRetaining(&piso.m.st);
    }
    return piso.segundos();
}

}  // namespace

int main(int argc, char** argv)
{
    bench::ProgramaRodadas programa(argc, argv, QStringLiteral("bench_importa_texto"),
                                    "the engine's own interface running the same writes per line, each "
                                    "statement prepared once, the same savepoint and commit; it reads no file "
                                    "and lists nothing");
    db::Connection& c = programa.dm->Database1;
    bench::Atendente atendente(Sucesso);
    monthly_routines::TfmCtbRotinaMensal& janela = programa.Janela(atendente);
    layout(janela);
    const QString arquivo = gerarArquivo(programa.dir);
    return programa.Alternar([&] { esvaziar(c); }, [&] { return nosso(janela, arquivo); }, [&] { return piso(c); },
                             [&]() -> QString {
                                 if (!atendente.inesperado.isEmpty())
                                     return QStringLiteral("shown: ") + atendente.inesperado;
                                 const qint64 linhas = bench::LancamentosDoLote(c, Lote);
                                 return linhas == Linhas ? QString()
                                                         : QStringLiteral("lot %1: %2 rows, expected %3")
                                                               .arg(Lote)
                                                               .arg(linhas)
                                                               .arg(Linhas);
                             },
                             QStringLiteral("%1 lines in row mode").arg(Linhas));
}
