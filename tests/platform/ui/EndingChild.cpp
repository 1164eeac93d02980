// Helper process for the signal test of the window layer: a run offering
// "&Cancelar" with a row typed in a memory table beside it. It says "pronto" once
// the run is going and waits for the signal; then it reports, a line each, how
// the run ended, what a question asked afterwards got, and whether the typed row
// was kept when its window's datasets were settled.
#include "ClientDataSet.h"
#include "Ending.h"
#include "Messages.h"
#include "PendingRow.h"
#include "ProgressWindow.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ctb::ui::endOnSignals();
    ctb::db::ClientDataSet linhas(QStringLiteral("cdsLinhas"));
    linhas.addField(QStringLiteral("DESCRICAO"), ctb::db::FieldType::String, 60);
    linhas.createDataSet();
    linhas.append();
    linhas.fieldByName(QStringLiteral("DESCRICAO")).setValue(QStringLiteral("Digitada"));

    ctb::ui::ProgressWindow janela;
    QTimer::singleShot(0, &janela, [&] {
        janela.start(1000000, QStringLiteral("Lendo"), true);
        std::printf("pronto\n");
        std::fflush(stdout);
        // A minute of steps at most, the events taken between them as a run does.
        for (int passo = 0; passo < 60000 && !janela.cancelled(); ++passo) {
            janela.step();
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        std::printf("%s\n", janela.cancelled() ? "cancelada" : "terminada");
        const QString resposta =
            ctb::ui::msg::question(QStringLiteral("Continuar?"), {QStringLiteral("Sim"), QStringLiteral("Não")});
        std::printf("resposta: [%s]\n", qUtf8Printable(resposta));
        ctb::db::settlePendingRowsOfWindow({&linhas}, QStringLiteral("fmTeste"));
        std::printf("linhas: %d\n", linhas.recordCount());
        std::fflush(stdout);
        janela.finish();
    });
    return app.exec();
}
