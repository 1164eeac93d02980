// A year's general ledger of every account of company 1, ungrouped, whole
// process: start, attach, generate, exit. Prints the rows and the time the
// generation took inside the process.
//
//   bench_razao DATABASE YEAR
#include "Application.h"
#include "Udatamod.h"
#include "uCTBRelatoriosNovosListagens.h"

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

    const int ano = QString::fromLocal8Bit(argv[2]).toInt();
    QElapsedTimer clock;
    clock.start();
    ctb::reports::DadosRelatorio dados;
    ctb::reports::GerarRazao(dados, {}, 1, 0, 0, 0, 0, 0, 0, 0, {}, {}, {}, QStringLiteral("Reduzido"), {},
                             QDate(ano, 1, 1), QDate(ano, 12, 31));
    std::printf("%d rows in %.0f ms\n", dados.cdsRazao.recordCount(), clock.nsecsElapsed() / 1e6);
    return 0;
}
