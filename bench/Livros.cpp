// A book register of entries or of exits over a year, as a user runs it, whole
// process: start, attach, the report window, "&Pesquisar" from the click to the
// last line in the grid's lines, exit. The book is ICMS/IPI unless "pis"
// (PIS/COFINS) or "iss" (ISSQN) is given; "nome" ticks "Mostrar Nome
// Emitente". Prints the search's time and line count measured inside; with
// --sql prints instead the register's statements with their values (for the
// ICMS/IPI entries the summary by operation nature too), as isql-fb runs them,
// and the search's time on the error output.
//
// "todas" clears the branch the window fills in, so every branch counts.
//
//   bench_livros DATABASE entradas|saidas [pis|iss] [nome] [todas] [--sql]
#include "InicioBench.h"
#include "Controls.h"
#include "uDados.h"
#include "uJanelasRelatoriosFiscais.h"
#include "uLFCarregaMvtoFiscalPorItem.h"
#include "uLFRelatorios64.h"
#include "uLFRelatoriosLivros.h"
#include "uLFRelatoriosRotinas.h"

#include <QElapsedTimer>
#include <QTreeWidgetItem>
#include <cstdio>

using namespace ctb::fiscal_reports;

namespace {

void imprimir(const ctb::db::Query& q) { std::printf("%s;\n", qPrintable(ug::GetSQLtextComParametros(q))); }

// The ISSQN entries' four statements, as the search makes them (the window keeps no copy).
void imprimirPorItem(const ContextoRelatorio& c, bool entradas, bool iss)
{
    FlagsLF lado{.bEntrada = entradas, .bSaida = !entradas};
    FlagsLF porOperacao = lado, porUF = lado, porUFCFOP = lado;
    porOperacao.bAgruparCFOPItem = porUF.bAgruparCFOPItem = true;
    porUF.bAgruparUF = true;
    porUFCFOP.bAgruparUFCFOP = true;
    for (const FlagsLF& f : {lado, porOperacao, porUF, porUFCFOP})
        imprimir(*(iss ? CarregaMvtoFiscalISSQN : CarregaMvtoFiscalPIS_COFINS_porItem)(c, FiltroDe(c), f));
}

}  // namespace

int main(int argc, char** argv)
{
    InicioBench inicio(argc, argv, 2, "DATABASE entradas|saidas [pis|iss] [nome] [todas] [--sql]");
    const bool entradas = QByteArray(argv[2]) == "entradas";
    bool pis = false, iss = false, nome = false, todas = false, sqlOnly = false;
    for (int i = 3; i < argc; ++i) {
        const QByteArray a(argv[i]);
        pis = pis || a == "pis";
        iss = iss || a == "iss";
        nome = nome || a == "nome";
        todas = todas || a == "todas";
        sqlOnly = sqlOnly || a == "--sql";
    }
    RegistrarJanelasRelatoriosFiscais();
    auto* w = dynamic_cast<TfmLFRelatorios64*>(InstanciaLFRelatorios64());
    w->Show();
    // "Livros > Entrada|Saída > <book>" in the tree.
    QTreeWidgetItem* no = w->tvRelatorios->topLevelItem(0);
    const QString livro = pis ? QStringLiteral("PIS/COFINS") : iss ? QStringLiteral("ISSQN") : QStringLiteral("ICMS/IPI");
    for (const QString& parte :
         {QStringLiteral("Livros"), entradas ? QStringLiteral("Entrada") : QStringLiteral("Saída"), livro}) {
        QTreeWidgetItem* filho = nullptr;
        for (int i = 0; no && i < no->childCount() && !filho; ++i)
            if (no->child(i)->text(0) == parte)
                filho = no->child(i);
        no = filho;
    }
    if (!no)
        return 2;
    w->tvRelatorios->setCurrentItem(no);
    // "Mostrar Nome Emitente": 4 in the ICMS/IPI books, 2 in the PIS/COFINS entries, 1 elsewhere.
    w->cklsOpcoesRel->setChecked(pis || iss ? (pis && entradas ? 2 : 1) : 4, nome);
    if (todas)
        w->edFilial->clear();
    w->deDataDe->setDate(QDate(2024, 1, 1));
    w->deDataAte->setDate(QDate(2024, 12, 31));

    QElapsedTimer clock;
    clock.start();
    w->btPesquisar->click();
    const double ms = clock.nsecsElapsed() / 1e6;
    if (sqlOnly) {
        std::fprintf(stderr, "search %.1f ms, %lld lines\n", ms, qint64(w->cdsVertical.recordCount()));
        const ContextoRelatorio c = w->Contexto();
        // The search's own copies where the key has them, else the loaders again.
        const auto& copias = pis ? w->quFastLivroPisCofins : iss ? w->quFastLivroSaidaIssqn : w->quFastLivroIcmsIpi;
        if (iss && entradas) {
            imprimirPorItem(c, entradas, iss);
            return 0;
        }
        for (const auto& q : copias)
            imprimir(*q);
        if (pis || iss)
            return 0;
        if (entradas)
            imprimir(*CarregaMvtoFiscal_CFOP_porItem(c, FiltroDe(c), FlagsLF{.bEntrada = true}));
        return 0;
    }
    std::printf("search %.1f ms, %lld lines\n", ms, qint64(w->cdsVertical.recordCount()));
    return w->cdsVertical.recordCount() > 0 ? 0 : 1;
}
