// The conversion window's invoice selection as a user runs it, whole process:
// start, attach, search one month (open and count), fetch the first 50 rows,
// exit. Prints the time to the first rows and to the count, measured inside;
// with --sql prints instead the two statements with their values, as isql-fb
// runs them for comparison.
//
//   bench_selecao_notas DATABASE [--sql]
#include "Application.h"
#include "Udatamod.h"
#include "uLFConv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DATABASE [--sql]\n", argv[0]);
        return 2;
    }
    const bool sqlOnly = argc > 2 && QByteArray(argv[2]) == "--sql";
    QApplication app(argc, argv);
    ctb::ui::setupApplication(app);
    QTemporaryDir dir;
    ctb::db::ConnectionParams p;
    p.database = QString::fromLocal8Bit(argv[1]);
    ug::TdmGlobal dm(p, dir.filePath("maquina.ini"));
    dm.AtivarEmpresa(1);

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
