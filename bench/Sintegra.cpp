// The SINTEGRA file of a year as the window writes it, whole process: start,
// attach, records 10 to 90 with every option (with --sem74 without records 74),
// the file written as the lines are made. Prints the time of the records with
// the file and of the whole, and the peak resident memory, measured inside;
// with --sql prints instead, as isql-fb runs them for comparison, the
// statements of records 50 (51 and 70 are made from its rows), 54, 75 and of
// the 88 partners with their values, and record 74's balance rows with the
// stock and cost lookups of each in one block (the same statements, none of our
// per-row round trips).
//
//   bench_sintegra DATABASE [--sql | --sem74]
#include "InicioBench.h"
#include "TavoEst70.h"
#include "uLFSintegraRegistros.h"

#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

// Record 74's statements as one block: for each balance row the stock, and
// the cost where there is stock; the lookups bind :produto and :data, here the
// block's own variables.
QString bloco74()
{
    return QStringLiteral("set term ^ ;\n"
                          "execute block returns (DATA date, PRODUTO varchar(60), QUANTIDADE numeric(18,4),\n"
                          "  CUSTO numeric(18,4)) as\n"
                          "begin\n"
                          "  for %1\n"
                          "  into :DATA, :PRODUTO do begin\n"
                          "    QUANTIDADE = null;\n"
                          "    %2\n"
                          "    into :QUANTIDADE;\n"
                          "    if (QUANTIDADE > 0) then begin\n"
                          "      CUSTO = 0;\n"
                          "      %3\n"
                          "      into :CUSTO;\n"
                          "      suspend;\n"
                          "    end\n"
                          "  end\n"
                          "end^\n"
                          "set term ; ^\n")
        .arg(ctb::fiscal_books::InstrucaoRegistro74(), ug::InstrucaoPosicaoEstoque(),
             ctb::fiscal_books::InstrucaoCustoRegistro74());
}

}  // namespace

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
        for (QString sql : {ctb::fiscal_books::InstrucaoRegistro50() + u';',
                            ctb::fiscal_books::InstrucaoRegistro54() + u';', bloco74(),
                            ctb::fiscal_books::InstrucaoRegistro75() + u';',
                            ctb::fiscal_books::InstrucaoParceirosRegistro88(true) + u';'}) {
            sql.replace(QStringLiteral(":empresa"), QString::number(inicio.dm().iEmpresaAtiva))
                .replace(QStringLiteral(":inicio"), QStringLiteral("'2024-01-01'"))
                .replace(QStringLiteral(":fim"), QStringLiteral("'2024-12-31'"));
            std::printf("%s\n", qPrintable(sql));
        }
        return 0;
    }
    const qint64 antes = clock.nsecsElapsed();
    const ctb::fiscal_books::ArquivoSintegra a =
        ctb::fiscal_books::GravaArquivoSintegra(opcoes, inicio.arquivo(QStringLiteral("SINTEGRA.TXT")));
    const qint64 registros = clock.nsecsElapsed();
    QString tipos;
    int linhas = 0;
    for (const auto& [tipo, quantos] : a.registros) {
        tipos += QStringLiteral(", %1 of type %2").arg(quantos).arg(tipo);
        linhas += quantos;
    }
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    std::printf("records and file %.1f ms (%d lines%s), whole %.1f ms, peak %.0f MB\n", (registros - antes) / 1e6,
                linhas, qPrintable(tipos), clock.nsecsElapsed() / 1e6, uso.ru_maxrss / 1024.0);
    return linhas > 3 ? 0 : 1;
}
