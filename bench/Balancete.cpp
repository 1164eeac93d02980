// A year's trial balance ("Balancete", twelve monthly blocks rolled up) of
// company 1 over the stored balances, whole process: start, attach, generate,
// exit. Prints the rows and the time the generation took inside the process.
//
//   bench_balancete DATABASE YEAR
#include "Application.h"
#include "Udatamod.h"
#include "uCTBRelatoriosNovosBalancete.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DATABASE YEAR\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    ctb::ui::setupApplication(app);
    QTemporaryDir dir;
    ctb::db::ConnectionParams p;
    p.database = QString::fromLocal8Bit(argv[1]);
    ug::TdmGlobal dm(p, dir.filePath("maquina.ini"));
    dm.AtivarEmpresa(1);

    QElapsedTimer clock;
    clock.start();
    ctb::reports::DadosRelatorio dados;
    ctb::reports::GerarBalancete(dados, {}, 1, 1, 12, {}, QString::fromLocal8Bit(argv[2]),
                                 QStringLiteral("Balancete"), 0, 0, 0, {}, {}, QStringLiteral("Reduzido"),
                                 QStringLiteral("Todos Lançamentos"), QStringLiteral("Todas as Contas"), false);
    std::printf("%d rows in %.0f ms\n", dados.cdsBalancete.recordCount(), clock.nsecsElapsed() / 1e6);
    return 0;
}
