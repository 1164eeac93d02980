// The cash-flow import's grouped search as a user runs it, whole process: start,
// attach, the monthly routines window, a year's movements grouped by cheque and
// date, the first screen of the grid painted, exit. Prints the time to the first
// screen measured inside; with --sql prints instead the statement with its
// values, as isql-fb runs it for comparison (the same first 50 rows).
//
//   bench_fluxo_caixa DATABASE [--sql]
#include "Controls.h"
#include "DbGrid.h"
#include "InicioBench.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalFluxoCaixa.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace ctb::monthly_routines;

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    InicioBench inicio(argc, argv, 1, "DATABASE [--sql]");
    const bool sqlOnly = argc > 2 && QByteArray(argv[2]) == "--sql";

    auto* f = static_cast<TfmCtbRotinaMensal*>(InstanciaCtbRotinaMensal());
    f->Show();
    f->pcRotinas->setActivePage(f->tsImportacaoFluxo);
    f->ckCXAgrupaDoc->setChecked(true);
    PesquisarCxMovimento(*f, QStringLiteral("01/01/24"), QStringLiteral("31/12/24"), QString(), QString(),
                         QStringLiteral("Não"), QString(), QString());
    f->dbgdImpFluxo->repaint();
    QCoreApplication::processEvents();
    const qint64 tela = clock.nsecsElapsed();
    int rows = 1;
    while (rows < 50 && (f->quPesquisa.next(), !f->quPesquisa.eof()))
        ++rows;
    if (sqlOnly) {
        std::printf("set rowcount 50;\n%s;\n", qPrintable(f->quPesquisa.sqlWithParams()));
        return 0;
    }
    f->quPesquisa.first();
    std::printf("first screen %.1f ms, first group of %lld movements, rows %d\n", tela / 1e6,
                static_cast<long long>(f->quPesquisa.fieldByName(QStringLiteral("Contador")).asInteger()), rows);
    f->Close();
    return rows == 50 ? 0 : 1;
}
