// The conversion window's invoice selection as a user runs it, whole process:
// start, attach, search one month (open and count), fetch the first 50 rows,
// exit. Prints the time to the first rows and to the count, measured inside;
// with --sql prints instead the two statements with their values, as isql-fb
// runs them for comparison.
//
//   bench_selecao_notas DATABASE [--sql]
#include "InicioBench.h"
#include "uLFConv.h"

#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    InicioBench inicio(argc, argv, 1, "DATABASE [--sql]");
    const bool sqlOnly = argc > 2 && QByteArray(argv[2]) == "--sql";
    ug::TdmGlobal& dm = inicio.dm();

    ctb::fiscal_conversion::FiltroConversao f;
    f.DataInicial = QStringLiteral("01/03/24");
    f.DataFinal = QStringLiteral("31/03/24");
    ctb::db::Query quMovimento(dm.Database1, QStringLiteral("quMovimento"));
    qint64 firstRows = -1;
    quMovimento.afterOpen = [&](ctb::db::DataSet&) { firstRows = clock.nsecsElapsed(); };
    const int total = ctb::fiscal_conversion::PesquisarMovimentoNotas(quMovimento, f);
    const qint64 counted = clock.nsecsElapsed();
    int rows = 1;
    while (rows < 50 && (quMovimento.next(), !quMovimento.eof()))
        ++rows;
    if (sqlOnly) {
        // The count's statement stays on the general query after it is closed.
        std::printf("set rowcount 50;\n%s;\nset rowcount 0;\n%s;\n", qPrintable(quMovimento.sqlWithParams()),
                    qPrintable(dm.quGeral.sqlWithParams()));
        return 0;
    }
    std::printf("first rows %.1f ms, count %.1f ms (%d documents), rows %d\n", firstRows / 1e6, counted / 1e6, total,
                rows);
    return rows == 50 ? 0 : 1;
}
