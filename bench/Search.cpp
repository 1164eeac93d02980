// The two searches as a user runs them, whole process: start, attach, build the
// window, search (open and count), fetch the first 50 rows, exit. Prints the time
// to the first rows and to the count, measured inside; with --sql prints instead
// the two statements with their values, as isql-fb runs them for comparison.
//
// The journal-entry window's F4 runs the same way: "f4" a two-year period with
// lot 0 (every lot) to the first screen, "f4lote" one lot to its last row; and
// "iss" the general lookup of ISS lines, "&OK" with nothing typed, through the
// lookup's own road (dialog built, searched, 50 rows read, cancelled).
//
//   bench_search conta|lanc|f4|f4lote|iss DATABASE [--sql]
#include "Controls.h"
#include "DbGrid.h"
#include "Application.h"
#include "PtBr.h"
#include "Udatamod.h"
#include "uLog.h"
#include "uPesqCtbConta.h"
#include "uPesqCtbLanc.h"
#include "TavoCtb70.h"
#include "uCtbLancamento.h"
#include "uDataCtb.h"
#include "uPesqGeralCtb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s conta|lanc DATABASE [--sql]\n", argv[0]);
        return 2;
    }
    const QString mode = QString::fromLatin1(argv[1]);
    const bool sqlOnly = argc > 3 && QByteArray(argv[3]) == "--sql";
    QApplication app(argc, argv);
    ctb::ui::setupApplication(app);
    QTemporaryDir dir;
    ctb::db::ConnectionParams p;
    p.database = QString::fromLocal8Bit(argv[2]);
    ug::TdmGlobal dm(p, dir.filePath("maquina.ini"));
    dm.AtivarEmpresa(1);

    // The open's end is the first screen: the trace's closing line marks it.
    qint64 firstRows = -1;
    ug::DefinirDestinoLog([&](const ug::LinhaLog& l) {
        if (l.text == QLatin1String("***FIM") && firstRows < 0)
            firstRows = clock.nsecsElapsed();
    });

    ctb::db::Query* consulta = nullptr;
    std::unique_ptr<QWidget> form;
    if (mode == u"iss") {
        int rows = 0;
        qint64 counted = -1;
        QTimer::singleShot(0, [&] {
            ctb::frame::TfmPesquisaGeralCtb* f = ctb::frame::fmPesquisaGeralCtb;
            f->quConsulta.afterOpen = [&, previous = f->quConsulta.afterOpen](ctb::db::DataSet& d) {
                previous(d);
                if (firstRows < 0)
                    firstRows = clock.nsecsElapsed();
            };
            firstRows = -1;
            f->bbPesquisa->click();
            counted = clock.nsecsElapsed();
            for (f->quConsulta.first(); rows < 50 && !f->quConsulta.eof(); f->quConsulta.next())
                ++rows;
            if (sqlOnly)
                std::printf("set rowcount 50;\n%s;\nset rowcount 0;\n%s;\nselect count(*) from ALFM2001;\n",
                            qPrintable(f->quConsulta.sqlWithParams()), qPrintable(dm.quGeral.sqlWithParams()));
            f->setModalResult(ctb::ui::ModalResult::Cancel);
        });
        QString codigo, descricao, extra;
        ctb::frame::SelecionaPesquisaGeralCtb(TpLancamentoISSQNctb, codigo, descricao, extra, "CODIGO", {}, {});
        ug::DefinirDestinoLog(nullptr);
        if (!sqlOnly)
            std::printf("first rows %.1f ms, count %.1f ms, rows %d\n", firstRows / 1e6, counted / 1e6, rows);
        return rows == 50 ? 0 : 1;
    }
    if (mode == u"conta") {
        auto* f = new ctb::ledger::TfmPesquisaCtbConta;
        form.reset(f);
        f->rgOnde->setItemIndex(1);
        f->Pesquisar({}, QStringLiteral("conta 1"), {}, {}, {});
        consulta = &f->quConsulta;
    } else if (mode.startsWith(u"f4")) {
        ::CriarDataCtb();
        auto* f = new ctb::ledger::TfmCtbLancamento;
        form.reset(f);
        firstRows = -1;
        f->AbrirPeriodo(QDate(2023, 1, 1), QDate(2024, 12, 31), mode == u"f4lote" ? 1 : 0);
        consulta = &ctb::frame::dmCtb->quCtbLanc;
    } else {
        auto* f = new ctb::ledger::TfmPesquisaCtbLancamento;
        form.reset(f);
        f->rgOnde->setItemIndex(1);
        f->Pesquisar({}, QStringLiteral("  /  /  "), QStringLiteral("  /  /  "), QStringLiteral("  /  /  "),
                     QStringLiteral("  /  /  "), {}, QStringLiteral("venda"), *ctb::ptbr::parseCurrency(QStringLiteral("100,00")),
                     ctb::Currency());
        consulta = &f->quConsulta;
    }
    const qint64 counted = clock.nsecsElapsed();
    int rows = 1;
    if (mode == u"f4lote") {
        consulta->last();  // Ctrl+End in the grid
        rows = consulta->recNo();
    } else
        while (rows < 50 && (consulta->next(), !consulta->eof()))
            ++rows;
    ug::DefinirDestinoLog(nullptr);
    if (sqlOnly && mode.startsWith(u"f4")) {
        std::printf("%s%s;\n", mode == u"f4" ? "set rowcount 50;\n" : "", qPrintable(consulta->sqlWithParams()));
        return 0;
    }
    if (sqlOnly) {
        // The count's statement stays on the general query after it is closed.
        // ... and the window's first search also counts the whole table.
        std::printf("set rowcount 50;\n%s;\nset rowcount 0;\n%s;\n", qPrintable(consulta->sqlWithParams()),
                    qPrintable(dm.quGeral.sqlWithParams()));
        if (!dm.PularContagemTotal())
            std::printf("select count(*) from %s;\n", mode == u"conta" ? "ACBC15PC" : "ACBM19LC");
        return 0;
    }
    std::printf("first rows %.1f ms, count %.1f ms, rows %d\n", firstRows / 1e6, counted / 1e6, rows);
    if (mode.startsWith(u"f4")) {
        form.reset();
        ::DestruirDataCtb();
    }
    return rows == 50 || mode == u"f4lote" ? 0 : 1;
}
