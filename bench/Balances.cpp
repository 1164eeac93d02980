// The twelve-month rebuild of the stored balances in the company's currency, as
// the report window runs it, whole process: start, attach, rebuild January to
// December of YEAR for company 1, commit, exit. Prints the time the twelve months
// took inside the process.
//
//   bench_balances DATABASE YEAR
#include "Application.h"
#include "Udatamod.h"
#include "uCTBRelatoriosNovosSaldos.h"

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
    const int ano = QByteArray(argv[2]).toInt();
    ug::TdmGlobal dm(p, dir.filePath("maquina.ini"));
    dm.AtivarEmpresa(1);

    QElapsedTimer clock;
    clock.start();
    const ctb::reports::OpcoesSaldos opcoes;
    for (int m = 1; m <= 12; ++m) {
        const QDate primeiro(ano, m, 1);
        ctb::reports::AtualizaSaldoContas(opcoes, QStringLiteral("00"), primeiro,
                                          primeiro.addDays(primeiro.daysInMonth() - 1), primeiro);
    }
    dm.IBTransaction1().commit();
    std::printf("twelve months %.0f ms\n", clock.nsecsElapsed() / 1e6);
    return 0;
}
