// Helper process for the signal test of the window layer: a run offering
// "&Cancelar" with a row typed in a memory table beside it. It says "pronto" once
// the run is going and waits for the signal; then it reports, a line each, how
// the run ended, what is asked afterwards got (a question, one no answer of which
// stops its caller, an input, a prompt asked until answered, a new run), and
// whether the typed row was kept when its window's datasets were settled.
// With the argument "preso", it spins after the signal without taking events,
// as a loop that never ends would: only a second signal can end it.
#include "Abort.h"
#include "ClientDataSet.h"
#include "Ending.h"
#include "Messages.h"
#include "PendingRow.h"
#include "ProgressWindow.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {

// "abortada" when `f` stops the operation with the silent abort.
const char* stopped(const std::function<void()>& f)
{
    try {
        f();
    } catch (const ctb::Abort&) {
        return "abortada";
    }
    return "seguiu";
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool preso = argc > 1 && QByteArray(argv[1]) == "preso";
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
        std::fflush(stdout);
        while (preso)
            QThread::msleep(10);
        const QStringList simNao{QStringLiteral("Sim"), QStringLiteral("Não")};
        const QString resposta = ctb::ui::msg::question(QStringLiteral("Continuar?"), simNao, u"Não");
        std::printf("resposta: [%s]\n", qUtf8Printable(resposta));
        std::printf("sem resposta que pare: %s\n", stopped([&] {
            ctb::ui::msg::question(QStringLiteral("Gravar assim mesmo?"), simNao,
                                   ctb::ui::msg::Unanswered::stopsTheOperation());
        }));
        QString valor = QStringLiteral("digitado");
        const bool informado = ctb::ui::msg::inputQuery(QStringLiteral("Motivo"), QStringLiteral("Informe:"), valor);
        std::printf("entrada: %s [%s]\n", informado ? "informada" : "cancelada", qUtf8Printable(valor));
        std::printf("até responder: %s\n", stopped([&] {
            ctb::ui::msg::askUntilAnswered(
                [&] { return ctb::ui::msg::inputQuery(QStringLiteral("Motivo"), QStringLiteral("Informe:"), valor); });
        }));
        janela.finish();
        std::printf("nova execução: %s\n", stopped([&] { janela.start(10, QStringLiteral("Outra"), true); }));
        ctb::db::settlePendingRowsOfWindow({&linhas}, QStringLiteral("fmTeste"));
        std::printf("linhas: %d\n", linhas.recordCount());
        std::fflush(stdout);
    });
    return app.exec();
}
