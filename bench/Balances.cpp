// The twelve-month rebuild of the stored balances in the company's currency, as
// the report window runs it, whole process: start, attach, rebuild January to
// December of YEAR for company 1, commit, exit. Prints the time the twelve months
// took inside the process.
//
//   bench_balances DATABASE YEAR
#include "InicioBench.h"
#include "uCTBRelatoriosNovosSaldos.h"

#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    InicioBench inicio(argc, argv);

    QElapsedTimer clock;
    clock.start();
    const ctb::reports::OpcoesSaldos opcoes;
    for (int m = 1; m <= 12; ++m) {
        const QDate primeiro(inicio.ano(), m, 1);
        ctb::reports::AtualizaSaldoContas(opcoes, QStringLiteral("00"), primeiro,
                                          primeiro.addDays(primeiro.daysInMonth() - 1), primeiro);
    }
    inicio.dm().IBTransaction1().commit();
    std::printf("twelve months %.0f ms\n", clock.nsecsElapsed() / 1e6);
    return 0;
}
