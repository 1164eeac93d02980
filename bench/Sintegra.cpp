// The SINTEGRA file of a year as the window writes it, whole process: start,
// attach, records 10 to 90 with every option (with --sem74 without records 74),
// the file written. Prints the time of the records and of the whole, measured
// inside; with --sql prints instead the statements of records 50, 54 and 75 and
// of the 88 partners with their values, as isql-fb runs them for comparison.
//
//   bench_sintegra DATABASE [--sql | --sem74]
#include "InicioBench.h"
#include "uGeraTexto.h"
#include "uLFSintegraRegistros.h"

#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    InicioBench inicio(argc, argv, 1, "DATABASE [--sql | --sem74]");
    const bool sqlOnly = argc > 2 && QByteArray(argv[2]) == "--sql";
    ctb::fiscal_books::OpcoesSintegra opcoes;
    opcoes.inicio = QDate(2024, 1, 1);
    opcoes.fim = QDate(2024, 12, 31);
    opcoes.registros74 = !(argc > 2 && QByteArray(argv[2]) == "--sem74");
    if (sqlOnly) {
        for (QString sql : {ctb::fiscal_books::InstrucaoRegistro50(), ctb::fiscal_books::InstrucaoRegistro54(),
                            ctb::fiscal_books::InstrucaoRegistro75(), ctb::fiscal_books::InstrucaoParceirosRegistro88()}) {
            sql.replace(QStringLiteral(":empresa"), QString::number(inicio.dm().iEmpresaAtiva))
                .replace(QStringLiteral(":inicio"), QStringLiteral("'2024-01-01'"))
                .replace(QStringLiteral(":fim"), QStringLiteral("'2024-12-31'"));
            std::printf("%s;\n", qPrintable(sql));
        }
        return 0;
    }
    const qint64 antes = clock.nsecsElapsed();
    const ctb::fiscal_books::ArquivoSintegra a = ctb::fiscal_books::MontaArquivoSintegra(opcoes);
    const qint64 registros = clock.nsecsElapsed();
    ug::GravaTexto(a.linhas.join(u'\n') + u'\n', inicio.arquivo(QStringLiteral("SINTEGRA.TXT")));
    QString tipos;
    for (const auto& [tipo, quantos] : a.registros)
        tipos += QStringLiteral(", %1 of type %2").arg(quantos).arg(tipo);
    std::printf("records %.1f ms (%lld lines%s), file %.1f ms, whole %.1f ms\n", (registros - antes) / 1e6,
                qint64(a.linhas.size()), qPrintable(tipos), (clock.nsecsElapsed() - registros) / 1e6,
                clock.nsecsElapsed() / 1e6);
    return a.linhas.size() > 3 ? 0 : 1;
}
