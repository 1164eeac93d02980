// The SPED table import under "Sobrepor", whole process: start, attach, the file
// read and parsed, every row deleted and the table's codes inserted as one unit,
// commit, exit. Prints the rows and the time measured inside; with --sql prints
// instead the same delete and inserts as one isql-fb script, for comparison.
//
//   bench_clas_monofasicos DATABASE FILE [--sql]
#include "InicioBench.h"
#include "uClasMonofasico.h"
#include "uDados.h"
#include "uLFClasMonofasicos.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

namespace {

QString literal(const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }

}  // namespace

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    InicioBench inicio(argc, argv, 2, "DATABASE FILE [--sql]");
    const bool sqlOnly = argc > 3 && QByteArray(argv[3]) == "--sql";
    QFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    const QByteArray conteudo = f.readAll();
    if (sqlOnly) {
        qint64 codigo = ug::MaximoDado(QStringLiteral("NCNTCODIGO"), QStringLiteral("ACEC16NCNT"));
        std::printf("delete from ACEC16NCNT;\n");
        for (const ug::LinhaTabelaSPED& l : ug::LerTabelaSPED(conteudo))
            std::printf("insert into ACEC16NCNT (NCNTCODIGO, NCNTCODIGOSPED, NCNTDESCRICAO, NCNTNCM, NCNTNCMEX, "
                        "NCNTALQPIS, NCNTALQCOFINS, FLNUMEROCFISCAL) values (%lld, %s, %s, %s, %s, %s, %s, '');\n",
                        static_cast<long long>(++codigo), qPrintable(literal(l.codigo)),
                        qPrintable(literal(l.descricao)), qPrintable(literal(l.ncm)), qPrintable(literal(l.ncmEx)),
                        l.pis.toString().c_str(), l.cofins.toString().c_str());
        std::printf("commit;\n");
        return 0;
    }
    const qint64 antes = clock.nsecsElapsed();
    const int linhas = ctb::fiscal_books::ImportaTabelaSPED(conteudo, true);
    std::printf("%d rows, import %.1f ms, whole %.1f ms\n", linhas, (clock.nsecsElapsed() - antes) / 1e6,
                clock.nsecsElapsed() / 1e6);
    return linhas > 0 ? 0 : 1;
}
