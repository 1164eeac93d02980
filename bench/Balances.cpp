// The twelve-month rebuild of the stored balances in the company's currency, as
// a statement runs it over a year whose balances were never built, whole
// process: start, attach, rebuild January to December of YEAR for company 1 and
// record them current, exit. Prints the time the twelve months took inside the
// process.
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
    ctb::reports::SaldosEmDia(1, QDate(inicio.ano(), 12, 1));
    inicio.dm().IBTransaction1().commit();
    std::printf("twelve months %.0f ms\n", clock.nsecsElapsed() / 1e6);
    return 0;
}
