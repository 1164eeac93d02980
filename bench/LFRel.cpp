// "ALFM20.Txt" of a year as the fiscal-book report window writes it, whole
// process: start, attach, the "Livro de Saída" search over 2024 in the order of
// the movement date, every row with its `Registros`, the file with its block
// written (into FOLDER when given, to compare its bytes). Prints the time of the
// search, of the file and of the whole, measured inside; with --sql prints
// instead the search's statement with its values and the grouped count behind
// `Registros`, the two statements the floor runs.
//
//   bench_lfrel DATABASE [--sql | FOLDER]
#include "InicioBench.h"
#include "Controls.h"
#include "uLFRel.h"

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>

using namespace ctb::fiscal_books;

int main(int argc, char** argv)
{
    QElapsedTimer clock;
    clock.start();
    InicioBench inicio(argc, argv, 1, "DATABASE [--sql | FOLDER]");
    const bool sqlOnly = argc > 2 && QByteArray(argv[2]) == "--sql";
    const QString pasta = argc > 2 && !sqlOnly ? QString::fromLocal8Bit(argv[2]) : inicio.arquivo(QString());
    inicio.dm().sCaminhoSistema = pasta + u'/';
    auto* w = ctb::ui::formInstance(fmLFRelatorios);
    w->edEmpresaProcessada->setText(QStringLiteral("1"));
    w->cbRelatorio->setItemIndex(0);
    w->RelatorioEscolhido();
    w->cbOrdem->setItemIndex(0);
    w->mdDataMovIni->setDate(QDate(2024, 1, 1));
    w->mdDataMovFim->setDate(QDate(2024, 12, 31));
    const qint64 antes = clock.nsecsElapsed();
    w->Pesquisar();
    if (sqlOnly) {
        std::printf("%s;\n%s;\n", qPrintable(w->quRelLF.sqlWithParams()), qPrintable(InstrucaoRegistrosLivro(false)));
        return 0;
    }
    const qint64 pesquisa = clock.nsecsElapsed();
    w->EscreverArquivos();
    const qint64 arquivo = clock.nsecsElapsed();
    QFile f(pasta + u'/' + QString::fromLatin1(arquivosLF::Movimento));
    // The quick view was read once into the file and is closed by now.
    std::printf("search %.1f ms, file %.1f ms (%lld bytes), whole %.1f ms\n", (pesquisa - antes) / 1e6,
                (arquivo - pesquisa) / 1e6, qint64(f.size()), clock.nsecsElapsed() / 1e6);
    return f.size() > 0 ? 0 : 1;
}
