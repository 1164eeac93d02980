// Layout 7 of the entry export over a year, whole process: start, attach, the
// dates and each date's rows read, the lines built and written as the export
// writes them (the message and the viewer left out). Prints the time of the lines and of the
// whole, measured inside; with --sql prints instead one statement selecting the
// same rows, as isql-fb runs it for comparison.
//
//   bench_exporta_lancamentos DATABASE [--sql]
#include "InicioBench.h"
#include "uExportacaoLayouts.h"
#include "uGeraTexto.h"

#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    InicioBench inicio(argc, argv, 1, "DATABASE [--sql]");
    if (argc > 2 && QByteArray(argv[2]) == "--sql") {
        std::printf("select PCCODIGO, LCCONTRAPARTIDA, LCDATALANCAMENTO, coalesce(LCVALORDEBITO, 0), "
                    "coalesce(LCVALORCREDITO, 0), LCHISTORICO from ACBM19LC where PACODIGO = 1 and "
                    "LCDATALANCAMENTO between '2023-01-01' and '2023-12-31' and (coalesce(LCVALORDEBITO, 0) <> 0 "
                    "or coalesce(LCVALORCREDITO, 0) <> 0) order by LCDATALANCAMENTO, LCSEQUENCIA;\n");
        return 0;
    }
    const qint64 antes = clock.nsecsElapsed();
    ug::GravadorTexto arquivo(inicio.arquivo(QStringLiteral("ExpLanc_Contabil.txt")));
    qint64 linhas = 0;
    ctb::monthly_routines::LinhasLayout07(QDate(2023, 1, 1), QDate(2023, 12, 31), QString(), QString(),
                                          [&](const QString& l) {
                                              arquivo.linha(l);
                                              ++linhas;
                                          });
    arquivo.concluir();
    std::printf("lines and file %.1f ms (%lld lines), whole %.1f ms\n", (clock.nsecsElapsed() - antes) / 1e6, linhas,
                clock.nsecsElapsed() / 1e6);
    return linhas == 100000 ? 0 : 1;
}
