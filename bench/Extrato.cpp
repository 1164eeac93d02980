// A large bank statement (40,000 lines, about 5 MB) read through the bank
// reconciliation window's road (the file chosen, read under the progress
// window, its lines put in the grid, the totals and the search), against the
// floor: the statement reader alone parsing the same file. The two run in turn,
// RUNS times each in one process; prints the medians and their ratio.
//
//   bench_extrato DATABASE [RUNS]
// Floor: the statement reader parsing the same file; it does less (no window, grid or totals).
#include "Controls.h"
#include "ExtratosOFX.h"
#include "InicioBench.h"
#include "uCtbConciliacaoBancaria.h"
#include "uOFXReader.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    InicioBench inicio(argc, argv, 1, "DATABASE [RUNS]");
    const int runs = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 5;

    const QString arquivo = inicio.arquivo("extrato.ofx");
    const auto grande = ctb::test::escreverExtratoGrande(arquivo, 40000);
    std::printf("%d lines, %.1f MB\n", grande.linhas, QFileInfo(arquivo).size() / 1e6);

    // Each returns its time in ms, or -1 when it did not read every line.
    auto soLeitor = [&] {
        QElapsedTimer relogio;
        relogio.start();
        ug::TOFXReader r;
        r.ParseOFXFile(arquivo);
        ug::TListaTransacaoBancaria lista;
        r.PegaTransacoesBancarias(lista);
        const double ms = relogio.nsecsElapsed() / 1e6;
        return lista.size() == grande.linhas ? ms : -1;
    };
    auto pelaJanela = [&] {
        auto* f = static_cast<ctb::ledger::TfmCtbConciliacaoBancaria*>(ctb::ledger::InstanciaCtbConciliacaoBancaria());
        f->Show();
        f->DefinirBanco(QStringLiteral("001"));
        f->deDataIni->setDate(QDate(2024, 3, 1));
        f->deDataFim->setDate(QDate(2024, 3, 31));
        QElapsedTimer relogio;
        relogio.start();
        f->edCaminhoArquivo->setFileName(arquivo);
        const double ms = relogio.nsecsElapsed() / 1e6;
        const bool inteiro = f->cdsArquivo.recordCount() == grande.linhas;
        f->Close();
        QCoreApplication::processEvents();
        return inteiro ? ms : -1;
    };
    // In turn, each first every other run, so neither pays for the other's leftovers.
    std::vector<double> leitor, janela;
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            const bool primeiroLeitor = (i + k) % 2 == 0;
            const double ms = primeiroLeitor ? soLeitor() : pelaJanela();
            if (ms < 0)
                return 1;
            (primeiroLeitor ? leitor : janela).push_back(ms);
        }
    }
    const double l = mediana(leitor), j = mediana(janela);
    std::printf("reader alone %8.0f ms   window %8.0f ms   ratio %.2f   (medians of %d)\n", l, j, j / l, runs);
    return 0;
}
