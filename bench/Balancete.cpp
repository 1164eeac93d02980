// A year's trial balance ("Balancete", twelve monthly blocks rolled up) of
// company 1 over the stored balances, whole process: start, attach, generate,
// exit. Prints the rows and the time the generation took inside the process.
//
//   bench_balancete DATABASE YEAR
#include "InicioBench.h"
#include "uCTBRelatoriosNovosBalancete.h"

#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    InicioBench inicio(argc, argv);

    QElapsedTimer clock;
    clock.start();
    ctb::reports::DadosRelatorio dados;
    ctb::reports::GerarBalancete(dados, {}, 1, 1, 12, {}, QString::number(inicio.ano()),
                                 QStringLiteral("Balancete"), 0, 0, 0, {}, {}, QStringLiteral("Reduzido"),
                                 QStringLiteral("Todos Lançamentos"), QStringLiteral("Todas as Contas"), false);
    std::printf("%d rows in %.0f ms\n", dados.cdsBalancete.recordCount(), clock.nsecsElapsed() / 1e6);
    return 0;
}
