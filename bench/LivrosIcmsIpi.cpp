// The ICMS/IPI register of entries or of exits over a year, as a user runs it,
// whole process: start, attach, the report window, "&Pesquisar" from the click
// to the last line in the grid's lines, exit. "nome" ticks "Mostrar Nome
// Emitente". Prints the search's time and line count measured inside; with
// --sql prints instead the register's statements with their values (the
// entries' summary by operation nature included), as isql-fb runs them.
//
// "todas" clears the branch the window fills in, so every branch counts.
//
//   bench_livros_icms_ipi DATABASE entradas|saidas [nome] [todas] [--sql]
#include "InicioBench.h"
#include "Controls.h"
#include "uDados.h"
#include "uJanelasRelatoriosFiscais.h"
#include "uLFCarregaMvtoFiscalPorItem.h"
#include "uLFRelatorios64.h"
#include "uLFRelatoriosLivros.h"

#include <QElapsedTimer>
#include <QTreeWidgetItem>
#include <cstdio>

using namespace ctb::fiscal_reports;

int main(int argc, char** argv)
{
    InicioBench inicio(argc, argv, 2, "DATABASE entradas|saidas [nome] [todas] [--sql]");
    const bool entradas = QByteArray(argv[2]) == "entradas";
    bool nome = false, todas = false, sqlOnly = false;
    for (int i = 3; i < argc; ++i) {
        nome = nome || QByteArray(argv[i]) == "nome";
        todas = todas || QByteArray(argv[i]) == "todas";
        sqlOnly = sqlOnly || QByteArray(argv[i]) == "--sql";
    }
    RegistrarJanelasRelatoriosFiscais();
    auto* w = dynamic_cast<TfmLFRelatorios64*>(InstanciaLFRelatorios64());
    w->Show();
    // "Livros > Entrada|Saída > ICMS/IPI" in the tree.
    QTreeWidgetItem* no = w->tvRelatorios->topLevelItem(0);
    for (const QString& parte : {QStringLiteral("Livros"), entradas ? QStringLiteral("Entrada") : QStringLiteral("Saída"),
                                 QStringLiteral("ICMS/IPI")}) {
        QTreeWidgetItem* filho = nullptr;
        for (int i = 0; no && i < no->childCount() && !filho; ++i)
            if (no->child(i)->text(0) == parte)
                filho = no->child(i);
        no = filho;
    }
    if (!no)
        return 2;
    w->tvRelatorios->setCurrentItem(no);
    w->cklsOpcoesRel->setChecked(4, nome);
    if (todas)
        w->edFilial->clear();
    w->deDataDe->setDate(QDate(2024, 1, 1));
    w->deDataAte->setDate(QDate(2024, 12, 31));

    QElapsedTimer clock;
    clock.start();
    w->btPesquisar->click();
    const double ms = clock.nsecsElapsed() / 1e6;
    if (sqlOnly) {
        for (const auto& q : w->quFastLivroIcmsIpi)
            std::printf("%s;\n", qPrintable(ug::GetSQLtextComParametros(*q)));
        if (entradas) {
            const ContextoRelatorio c = w->Contexto();
            const auto q = CarregaMvtoFiscal_CFOP_porItem(c, livro::FiltroDoContexto(c), FlagsLF{.bEntrada = true});
            std::printf("%s;\n", qPrintable(ug::GetSQLtextComParametros(*q)));
        }
        return 0;
    }
    std::printf("search %.1f ms, %lld lines\n", ms, qint64(w->cdsVertical.recordCount()));
    return w->cdsVertical.recordCount() > 0 ? 0 : 1;
}
