// A year's general ledger of every account of company 1, ungrouped, whole
// process: start, attach, generate, exit. Prints the rows and the time the
// generation took inside the process.
//
//   bench_razao DATABASE YEAR
#include "InicioBench.h"
#include "uCTBRelatoriosNovosListagens.h"

#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    InicioBench inicio(argc, argv);

    const int ano = inicio.ano();
    QElapsedTimer clock;
    clock.start();
    ctb::reports::DadosRelatorio dados;
    ctb::reports::GerarRazao(dados, {}, 1, 0, 0, 0, 0, 0, 0, 0, {}, {}, {}, QStringLiteral("Reduzido"), {},
                             QDate(ano, 1, 1), QDate(ano, 12, 31));
    std::printf("%d rows in %.0f ms\n", dados.cdsRazao.recordCount(), clock.nsecsElapsed() / 1e6);
    return 0;
}
