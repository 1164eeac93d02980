// Posting 10,000 debit and credit pairs as the monthly routines post them: each
// pair through LancamentoContabil inside the run driver's unit, made durable by
// commit-retaining, on a copy of the sample database, embedded.
// Floor: the engine's own interface running the same statements (sequence and
// group generators, the entry routine's insert twice, the two group rows, the
// three updates) with one prepared statement each and a commit-retaining per
// pair: the same writes, first without the savepoints that make a pair one unit,
// then with them. The copy's forced writes are off unless ESCRITA_FORCADA=1.
// Run interleaved: --benchmark_enable_random_interleaving=true.
#include "Preparado.h"
#include "SampleDatabase.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uCtbRotinaMensalDocumentos.h"
#include "uCtbRotinaMensalLancamento.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace ctb;

namespace {

using bench::Data;

constexpr int Pares = 10000;

struct Banco {
    QTemporaryDir dir;
    std::unique_ptr<ug::TdmGlobal> dm;
};

Banco& banco()
{
    static Banco b;
    if (!b.dm)
        b.dm = bench::dadosSobreCopia(QStringLiteral("bench_pares"), b.dir);
    return b;
}

void esvaziar(db::Connection& c)
{
    c.execute(QStringLiteral("delete from ACBM19LCRE where LCCODIGO in (select LCSEQUENCIA from ACBM19LC where LCLOTE = 777)"));
    c.execute(QStringLiteral("delete from ACBM19LC where LCLOTE = 777"));
    c.shared().commit();
    c.scalar(QStringLiteral("select count(*) from ACBM19LC"));  // sweeps the deleted versions now
    c.shared().commit();
}

void nosso(benchmark::State& state)
{
    Banco& b = banco();
    for (auto _ : state) {
        state.PauseTiming();
        esvaziar(b.dm->Database1);
        state.ResumeTiming();
        monthly_routines::ExecucaoDocumentos execucao(Pares, QStringLiteral("Lançando"));
        for (int i = 1; i <= Pares; ++i)
            execucao.Documento([i] {
                monthly_routines::DadosPar p;
                p.contaDebito = 5;
                p.contaCredito = 6;
                p.lote = 777;
                p.empresa = 1;
                p.historicoDebito = p.historicoCredito = QStringLiteral("Lançamento de teste");
                p.documento = QString::number(i);
                p.data = QDate(2024, 3, 1 + i % 28);
                p.valor = Currency::fromRaw(std::int64_t(i) * 12345);
                p.origem = QStringLiteral("AT");
                monthly_routines::LancamentoContabil(p);
            });
    }
    state.SetItemsProcessed(state.iterations() * Pares);
}

void piso(benchmark::State& state, bool unidades)
{
    Banco& b = banco();
    db::Connection& conn = b.dm->Database1;
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::ThrowStatusWrapper st(master->getStatus());
    for (auto _ : state) {
        state.PauseTiming();
        esvaziar(conn);
        state.ResumeTiming();
        Firebird::ITransaction* tra = conn.shared().handle();
        bench::PisoPar par(st, conn.handle(), tra, unidades);
        bench::PisoPar::Par p;
        p.contaP = 5;
        p.contaC = 6;
        p.lote = 777;
        p.historico = QByteArray("Lançamento de teste");
        p.origem = QByteArray("AT");
        for (int i = 1; i <= Pares; ++i) {
            p.valor = std::int64_t(i) * 12345 / 100 * 100;  // cut to cents
            p.data = Data{bench::diasMotor(QDate(2024, 3, 1 + i % 28))};
            p.documento = QByteArray::number(i);
            if (unidades)
                par.documentoAbre.run(tra, {});
            par.lancar(tra, p);
            if (unidades)
                par.documentoFecha.run(tra, {});
            tra->commitRetaining(&st);
        }
    }
    st.dispose();
    state.SetItemsProcessed(state.iterations() * Pares);
}

}  // namespace

void pisoComErro(benchmark::State& state, bool unidades)
{
    bench::semFalhaDoMotor(state, [&] { piso(state, unidades); });
}

BENCHMARK_CAPTURE(pisoComErro, mesmas_escritas, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pisoComErro, com_savepoints, true)->Unit(benchmark::kMillisecond);
BENCHMARK(nosso)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::AddCustomContext("Floor", "the engine's own interface running the same statements, each prepared "
                                         "once, a commit-retaining per pair, without and with the two savepoints; "
                                         "it leaves out the data layer and the run driver");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    banco().dm.reset();
    return 0;
}
