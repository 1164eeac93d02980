// The exits ICMS/IPI register over 10,000 documents with its summaries, from
// the opener's call (statements taken, book totalled, report laid out): time to
// the first page shown in the preview and to the whole PDF. The like-for-like
// floor runs the same read (the opener's four statements, every row) and draws
// the same register's pages, as our engine laid them out once beforehand,
// straight to a QPdfWriter (same lines, page size and fonts; the font and pen
// set only when they change): the ratio measures our layout and drawing. The
// read alone is timed too, for the first page after it. The report benchmark's
// register floor (RegisterFloor.h, another document) runs beside them. The
// database is a copy of the sample one with the documents added, embedded.
// Run with QT_QPA_PLATFORM=offscreen.
#include "ConsultasLivrosFiscais.h"
#include "RegisterFloor.h"

#include "Application.h"
#include "Modal.h"
#include "Output.h"
#include "Preview.h"
#include "SampleDatabase.h"
#include "Statement.h"
#include "Udatamod.h"
#include "udmRelCTB.h"

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <QTimer>
#include <benchmark/benchmark.h>

using namespace ctb;

namespace {

constexpr int Documentos = 10000;

struct Banco {
    QTemporaryDir dir;
    std::unique_ptr<ug::TdmGlobal> dm;
    std::unique_ptr<db::Query> livro, porOperacao, porUfOperacao, porUf;
    report::Document paginas;  // the register as our engine laid it out, for the floor
};

// Documents of one month over five days, states and operations, every tenth
// cancelled, with amounts in cents that binary floats do not hold.
void documentos(db::Connection& c)
{
    for (const QString& op : test::Operacoes)
        c.execute(test::insereOperacao(op));
    db::Statement s(c, QStringLiteral(
                           "insert into ALFM2001 (CODIGO, IAUX2, FILIAL, TIPO_MOVIMENTO_ESC, AUX1, ESPECIE, SERIE, "
                           "NUMERO_DOCUMENTO, EMITENTE, ESTADO, DATA_MOV_ENT, DATA_DOC_FIS, CODIGO_FISCAL, OPERACAO, "
                           "FMCANCELADO, VALOR_CONTABIL, BASE_CALCULO, ALIQ_ICMS, VL_ICMS, VL_ISENTO, VL_OUTRAS, "
                           "BASE_CALCULO_IPI, ALIQ_IPI, VALOR_IPI, FMOBSERVACAO) values (gen_id(GEN_FMCODIGO, 1), 1, '01', "
                           "'S', 'IMP', 'NF', '1', :numero, :cliente, :uf, :data, :data, :cfop, :op, :cancelado, :valor, "
                           ":valor, 17, :icms, 0, :outras, :valor, 5, :ipi, :obs)"));
    for (int i = 0; i < Documentos; ++i) {
        const bool fora = i % 4 == 0;
        const Currency valor = Currency::fromRaw((std::int64_t(i) * 7919 % 250000 + 1) * 100);
        s.setParams({{QStringLiteral("numero"), QStringLiteral("%1").arg(i + 1, 6, 10, QChar(u'0'))},
                     {QStringLiteral("cliente"), QStringLiteral("0000%1").arg(i % 3 + 1)},
                     {QStringLiteral("uf"), fora ? QStringLiteral("PR") : QStringLiteral("SC")},
                     {QStringLiteral("data"), QDateTime(QDate(2024, 3, 1 + i % 28), QTime())},
                     {QStringLiteral("cfop"), fora ? QStringLiteral("06102") : QStringLiteral("05102")},
                     {QStringLiteral("op"), fora ? QStringLiteral("601") : QStringLiteral("501")},
                     {QStringLiteral("cancelado"), i % 10 == 9 ? QStringLiteral("S") : QStringLiteral("N")},
                     {QStringLiteral("valor"), valor},
                     {QStringLiteral("icms"), Currency::fromRaw(valor.raw() * 17 / 100)},
                     {QStringLiteral("outras"), Currency::fromRaw(valor.raw() / 10)},
                     {QStringLiteral("ipi"), Currency::fromRaw(valor.raw() / 20)},
                     {QStringLiteral("obs"), i % 7 == 0 ? QStringLiteral("Entrega parcial conforme pedido %1").arg(i)
                                                        : QString()}});
        s.execute();
    }
    c.shared().commitRetaining();
}

Banco* g_banco = nullptr;

// The database with the documents, and the caller's four statements over it:
// summaries by state and CFOP and by state, and by operation, which the exits
// register always prints. `arquivo`: a database built before (--db).
void preparar(Banco& b, const QString& arquivo = {})
{
    db::ConnectionParams p;
    if (arquivo.isEmpty())
        p = test::sampleDatabase(QStringLiteral("bench_livro"));
    else
        p.database = arquivo;
    b.dm = std::make_unique<ug::TdmGlobal>(p, b.dir.filePath(QStringLiteral("maquina.ini")));
    b.dm->AtivarEmpresa(1);
    if (arquivo.isEmpty())
        documentos(b.dm->Database1);
    test::Cabecalho cab;
    cab.resuf = QStringLiteral("S");
    cab.resestado = QStringLiteral("S");
    auto q = [&](const QString& sql) {
        auto c = std::make_unique<db::Query>(b.dm->Database1);
        c->setSql(sql);
        test::ligar(*c, test::Livro::SaidaIcmsIpi, cab);
        return c;
    };
    b.livro = q(test::livroSql(test::Livro::SaidaIcmsIpi));
    b.porOperacao = q(test::porOperacaoSql(test::Livro::SaidaIcmsIpi));
    b.porUfOperacao = q(test::porUfOperacaoSql(test::Livro::SaidaIcmsIpi));
    b.porUf = q(test::porUfSql(test::Livro::SaidaIcmsIpi));
}

// Acts on the preview once it runs, then closes it.
class NaVisualizacao : public ui::ModalObserver {
public:
    explicit NaVisualizacao(std::function<void(report::PreviewWindow&)> acao) : m_acao(std::move(acao))
    {
        ui::setModalObserver(this);
    }
    ~NaVisualizacao() override { ui::setModalObserver(nullptr); }
    void modalStarting(QDialog& dialog, const ui::Shown&) override
    {
        QTimer::singleShot(0, &dialog, [this, d = &dialog] {
            m_acao(dynamic_cast<report::PreviewWindow&>(*d));
            d->QDialog::done(QDialog::Accepted);
        });
    }

private:
    std::function<void(report::PreviewWindow&)> m_acao;
};

// The opener's whole road with `acao` on the preview; the time to the end of acao.
double abrir(const std::function<void(report::PreviewWindow&)>& acao)
{
    Banco& b = *g_banco;
    frame::TdmRelCTB rel;
    QElapsedTimer relogio;
    double segundos = 0;
    NaVisualizacao observador([&](report::PreviewWindow& w) {
        acao(w);
        segundos = relogio.nsecsElapsed() / 1e9;
    });
    relogio.start();
    rel.AbreFrxLFSaidaIcmsIpi(*b.livro, *b.porOperacao, *b.porUfOperacao, *b.porUf);
    return segundos;
}

// The opener's read: its four statements, every row.
void lerTudo(Banco& b)
{
    for (const db::Query* origem : {b.livro.get(), b.porOperacao.get(), b.porUfOperacao.get(), b.porUf.get()}) {
        db::Query q(b.dm->Database1);
        q.copyFrom(*origem);
        for (q.open(); !q.eof(); q.next())
            benchmark::DoNotOptimize(q.recNo());
    }
}

void BM_Read(benchmark::State& state)
{
    for (auto _ : state)
        lerTudo(*g_banco);
}

void BM_FloorSameRegisterWholePdf(benchmark::State& state)
{
    Banco& b = *g_banco;
    for (auto _ : state) {
        lerTudo(b);
        report::savePdf(b.paginas, bench::pdfPath());
    }
    state.counters["pages"] = b.paginas.pageCount();
}

void BM_FloorFirstPage(benchmark::State& state)
{
    for (auto _ : state)
        bench::drawStraight(1);
}

void BM_RegisterFirstPage(benchmark::State& state)
{
    int pages = 0;
    for (auto _ : state)
        state.SetIterationTime(abrir([&](report::PreviewWindow& w) {
            benchmark::DoNotOptimize(w.shownImage().width());
            pages = w.pageCount();
        }));
    state.counters["pages"] = pages;
}

void BM_FloorWholePdf(benchmark::State& state)
{
    for (auto _ : state)
        bench::drawStraight(1 << 30);
}

void BM_RegisterWholePdf(benchmark::State& state)
{
    for (auto _ : state)
        state.SetIterationTime(abrir([](report::PreviewWindow& w) { report::savePdf(w.document(), bench::pdfPath()); }));
}

BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorSameRegisterWholePdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorFirstPage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_FloorWholePdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegisterWholePdf)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

// --db=FILE builds the database with the documents there when it is missing
// and exits; given again with --mode=M it does one thing and exits, for timing
// whole processes: "read" attaches and reads the book through the opener's
// statements, "pdf" runs the opener and writes the whole PDF from its preview,
// "floor-pdf" draws the 10,000-row register straight (no database). Each
// prints to stderr its milliseconds after the start of main.
int porModo(const QString& arquivo, const QString& modo)
{
    QElapsedTimer relogio;
    relogio.start();
    if (modo == u"floor-pdf") {
        bench::drawStraight(1 << 30);
    } else {
        Banco b;
        preparar(b, arquivo);
        g_banco = &b;
        if (modo == u"pdf")
            abrir([](report::PreviewWindow& w) { report::savePdf(w.document(), bench::pdfPath()); });
        else if (modo == u"first-page")
            abrir([](report::PreviewWindow& w) { benchmark::DoNotOptimize(w.shownImage().width()); });
        else if (modo == u"read")
            for (b.livro->open(); !b.livro->eof(); b.livro->next()) {
            }
        g_banco = nullptr;
    }
    std::fprintf(stderr, "%s: %.1f ms\n", qPrintable(modo), relogio.nsecsElapsed() / 1e6);
    return 0;
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ui::setupApplication(app);
    QString arquivo, modo;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--db=", 5) == 0)
            arquivo = QString::fromLocal8Bit(argv[i] + 5);
        else if (std::strncmp(argv[i], "--mode=", 7) == 0)
            modo = QString::fromLatin1(argv[i] + 7);
    }
    if (!arquivo.isEmpty() && !QFileInfo::exists(arquivo)) {
        QFile::copy(test::sampleFile(), arquivo);
        QFile(arquivo).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        Banco b;
        b.dm = std::make_unique<ug::TdmGlobal>(db::ConnectionParams{arquivo},
                                               b.dir.filePath(QStringLiteral("maquina.ini")));
        documentos(b.dm->Database1);
        b.dm->Database1.shared().commit();
        return 0;
    }
    if (!modo.isEmpty())
        return porModo(arquivo, modo);
    benchmark::AddCustomContext("Floor", "the same read, then the same register's pages (as our engine laid them "
                                         "out beforehand) drawn straight to a QPdfWriter; it leaves out the layout "
                                         "and the totals");
    benchmark::Initialize(&argc, argv);
    {
        Banco b;
        preparar(b);
        g_banco = &b;
        abrir([&](report::PreviewWindow& w) { b.paginas = w.document(); });
        benchmark::RunSpecifiedBenchmarks();
        g_banco = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
