// The approximate-tax rate file's two imports, whole process: start, attach, the
// file read and parsed, then per classification the updates of every
// classification whose number starts with each NCM, or per branch the rows of
// branch 01 inserted or updated, each commit-retained. Prints the lines and the
// time measured inside; with --sql prints instead the same statements as an
// isql-fb script with a commit after each, for comparison.
//
//   bench_impostos_ibpt DATABASE FILE classificacao|filial [--sql]
#include "InicioBench.h"
#include "uDados.h"
#include "uTabelaIBPT.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

using namespace ctb::fiscal_books;

namespace {

QString literal(const QString& s) { return u'\'' + QString(s).replace(u'\'', QStringLiteral("''")) + u'\''; }

void imprimeSQL(const ArquivoIBPT& arquivo, bool porFilial)
{
    if (!porFilial) {
        for (const LinhaIBPT& l : arquivo.linhas)
            std::printf("update AFVC1201 set FLALIQIMPOSTONAC = %s, FLALIQIMPOSTOIMP = %s where NUMERO_CF starting "
                        "with '%s' or NUMERO_CF starting with '%s' or NUMERO_CF starting with '%s';\ncommit;\n",
                        l.nacional.toString().c_str(), l.importado.toString().c_str(), qPrintable(l.ncm),
                        qPrintable(l.comPontos()), qPrintable(l.meioPonto()));
        return;
    }
    qint64 codigo = ug::MaximoDado(QStringLiteral("IBPTCODIGO"), QStringLiteral("AFVC1201IBPT"));
    for (const LinhaIBPT& l : arquivo.linhas)
        std::printf("insert into AFVC1201IBPT (IBPTCODIGO, IBPTFILIAL, IBPTUF, IBPTCLASSIFICACAO, IBPTNACIONAL, "
                    "IBPTIMPORTADO, IBPTESTADUAL, IBPTMUNICIPAL, IBPTVERSAO) values (%lld, '01', 'SC', '%s', %s, %s, "
                    "%s, %s, %s);\ncommit;\n",
                    static_cast<long long>(++codigo), qPrintable(l.ncm), l.nacional.toString().c_str(),
                    l.importado.toString().c_str(), l.estadual.toString().c_str(), l.municipal.toString().c_str(),
                    qPrintable(literal(l.versao)));
}

}  // namespace

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    InicioBench inicio(argc, argv, 3, "DATABASE FILE classificacao|filial [--sql]");
    const bool porFilial = QByteArray(argv[3]) == "filial";
    const bool sqlOnly = argc > 4 && QByteArray(argv[4]) == "--sql";
    QFile f(QString::fromLocal8Bit(argv[2]));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[2]);
        return 2;
    }
    const qint64 antes = clock.nsecsElapsed();
    const ArquivoIBPT arquivo = LerArquivoIBPT(f.readAll());
    if (sqlOnly) {
        imprimeSQL(arquivo, porFilial);
        return 0;
    }
    ResultadoIBPT r;
    const bool ok = porFilial ? ImportaImpostosFilial(arquivo, QStringLiteral("01"), &r)
                              : AtualizaImpostosClassificacao(arquivo);
    std::printf("%zu lines (%d inserted, %d updated), import %.1f ms, whole %.1f ms\n", arquivo.linhas.size(),
                r.inseridos, r.atualizados, (clock.nsecsElapsed() - antes) / 1e6, clock.nsecsElapsed() / 1e6);
    return ok ? 0 : 1;
}
