// The GIA file of one month (March 2024) as a user exports it, whole process:
// start, attach, the two loads by CFOP, the records, the question and the due
// date answered, the file written, exit. Prints the export's time and the file's
// line count measured inside; with --sql prints instead the two statements with
// their values, as isql-fb runs them.
//
//   bench_exporta_gia DATABASE [--sql]
#include "InicioBench.h"
#include "Controls.h"
#include "Modal.h"
#include "Query.h"
#include "uArquivoTexto.h"
#include "uDados.h"
#include "uLFCarregaMvtoFiscal.h"
#include "uLFExportaGIA.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <cstdio>

using namespace ctb::fiscal_reports;

namespace {

// "Não" to the question, 20/04/2024 as the due date, the notice closed; anything
// else is kept and closed.
class Respostas : public ctb::ui::ModalObserver {
public:
    QString inesperado;
    void modalStarting(QDialog& d, const ctb::ui::Shown& shown) override
    {
        QTimer::singleShot(0, &d, [this, &d, shown] {
            if (shown.kind == ctb::ui::DialogKind::Question) {
                for (QAbstractButton* b : d.findChildren<QAbstractButton*>())
                    if (b->text().remove(u'&') == QStringLiteral("Não"))
                        return b->click();
            } else if (shown.name == QStringLiteral("fmSelecionaData")) {
                d.findChild<ctb::ui::DateEdit*>(QStringLiteral("deData"))->setDate(QDate(2024, 4, 20));
                return d.findChild<ctb::ui::Button*>(QStringLiteral("btOK"))->click();
            } else if (shown.text.startsWith(QStringLiteral("Arquivo de exportação gerado com sucesso"))) {
                return d.accept();
            }
            inesperado = shown.text;
            d.reject();
        });
    }
};

}  // namespace

int main(int argc, char** argv)
{
    InicioBench inicio(argc, argv, 1, "DATABASE [--sql]");
    ContextoRelatorio ctx;
    ctx.relatorio = QStringLiteral("Apuração > GIA");
    ctx.serieCupom = QStringLiteral("RZ");
    const FiltroLF filtro{QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}, {}, {}, QStringLiteral("A"), {}, {}, {}};
    if (argc > 2 && QByteArray(argv[2]) == "--sql") {
        for (const FlagsLF& f :
             {FlagsLF{.bEntrada = true, .bAgruparCFOP = true}, FlagsLF{.bSaida = true, .bAgruparCFOP = true}})
            std::printf("%s;\n", qPrintable(ug::GetSQLtextComParametros(*CarregaMvtoFiscal(ctx, filtro, f))));
        return 0;
    }
    inicio.dm().sCaminhoSistema = inicio.arquivo(QStringLiteral("sistema/"));
    ug::DefinirMostrarArquivo([](const QString&) {});
    Respostas respostas;
    ctb::ui::setModalObserver(&respostas);

    QElapsedTimer clock;
    clock.start();
    ExportarDadosGIA(ctx, filtro, QDate(2024, 4, 5));
    const double ms = clock.nsecsElapsed() / 1e6;
    QFile arquivo(ArquivoGIA(QDate(2024, 4, 5)));
    const qint64 linhas = arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll().count('\n') : 0;
    std::printf("export %.1f ms, %lld lines\n", ms, linhas);
    ctb::ui::setModalObserver(nullptr);
    if (!respostas.inesperado.isEmpty())
        std::fprintf(stderr, "shown: %s\n", qPrintable(respostas.inesperado));
    return linhas > 4 && respostas.inesperado.isEmpty() ? 0 : 1;
}
