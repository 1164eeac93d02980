// Posting 10,000 debit and credit pairs as the monthly routines post them: each
// pair through LancamentoContabil inside the run driver's unit, made durable by
// commit-retaining, on a copy of the sample database, embedded.
// Floor: the engine's own interface running the same statements (sequence and
// group generators, the entry routine's insert twice, the two group rows, the
// three updates) with one prepared statement each and a commit-retaining per
// pair: the same writes, first without the savepoints that make a pair one unit,
// then with them. The copy's forced writes are off unless ESCRITA_FORCADA=1.
// Run interleaved: --benchmark_enable_random_interleaving=true.
#include "SampleDatabase.h"
#include "Statement.h"
#include "Udatamod.h"
#include "uCtbRotinaMensalDocumentos.h"
#include "uCtbRotinaMensalLancamento.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <firebird/Interface.h>
#include <ibase.h>
#include <variant>

using namespace ctb;

namespace {

constexpr int Pares = 10000;

struct Banco {
    QTemporaryDir dir;
    std::unique_ptr<ug::TdmGlobal> dm;
};

// Forced writes off on the copy: with them on, a pair's commit waits for a
// dozen synchronous page writes, and on this shared disk that wait (tens of
// milliseconds) is nearly all of both sides' time, hiding the work compared.
void semEscritaForcada(const db::ConnectionParams& p)
{
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::ThrowStatusWrapper st(master->getStatus());
    Firebird::IXpbBuilder* dpb = master->getUtilInterface()->getXpbBuilder(&st, Firebird::IXpbBuilder::DPB, nullptr, 0);
    dpb->insertString(&st, isc_dpb_user_name, p.user.toUtf8().constData());
    if (!p.password.isEmpty())
        dpb->insertString(&st, isc_dpb_password, p.password.toUtf8().constData());
    dpb->insertInt(&st, isc_dpb_force_write, 0);
    Firebird::IAttachment* att = master->getDispatcher()->attachDatabase(
        &st, p.database.toUtf8().constData(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
    att->detach(&st);
    dpb->dispose();
    st.dispose();
}

Banco& banco()
{
    static Banco b;
    if (!b.dm) {
        const db::ConnectionParams p = test::sampleDatabase(QStringLiteral("bench_pares"));
        if (qEnvironmentVariableIntValue("ESCRITA_FORCADA") == 0)
            semEscritaForcada(p);
        b.dm = std::make_unique<ug::TdmGlobal>(p, b.dir.filePath(QStringLiteral("maquina.ini")));
        b.dm->AtivarEmpresa(1);
    }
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

struct Data {
    ISC_DATE dias;  // since 17/11/1858, as the engine keeps dates
};

// One prepared statement of the floor, its input set by position.
class Preparado {
public:
    using Valor = std::variant<std::monostate, std::int64_t, QByteArray, Data>;
    Preparado(Firebird::ThrowStatusWrapper& st, Firebird::IAttachment* att, Firebird::ITransaction* tra, const char* sql)
        : m_st(st), m_stmt(att->prepare(&st, tra, 0, sql, 3, Firebird::IStatement::PREPARE_PREFETCH_METADATA)),
          m_in(m_stmt->getInputMetadata(&st)), m_out(m_stmt->getOutputMetadata(&st)),
          m_buf(std::max(1u, m_in->getMessageLength(&st))), m_res(std::max(1u, m_out->getMessageLength(&st)))
    {
    }
    // Never throws: it also runs while a failure unwinds, and a throw from a
    // destructor ends the program before the failure's text is shown.
    ~Preparado()
    {
        m_in->release();
        m_out->release();
        Firebird::CheckStatusWrapper st(Firebird::fb_get_master_interface()->getStatus());
        m_stmt->free(&st);
        if (st.getState() & Firebird::IStatus::STATE_ERRORS)
            m_stmt->release();
        st.dispose();
    }
    Preparado(const Preparado&) = delete;
    Preparado& operator=(const Preparado&) = delete;
    // Runs with the values; a select gives its first column as a whole number.
    std::int64_t run(Firebird::ITransaction* tra, std::initializer_list<Valor> valores)
    {
        unsigned i = 0;
        for (const Valor& v : valores) {
            unsigned char* at = m_buf.data() + m_in->getOffset(&m_st, i);
            short nulo = std::holds_alternative<std::monostate>(v) ? -1 : 0;
            std::memcpy(m_buf.data() + m_in->getNullOffset(&m_st, i), &nulo, sizeof nulo);
            if (auto* n = std::get_if<std::int64_t>(&v)) {
                const unsigned tamanho = m_in->getLength(&m_st, i);
                if (tamanho == 2) {
                    const short s = short(*n);
                    std::memcpy(at, &s, 2);
                } else if (tamanho == 4) {
                    const int s = int(*n);
                    std::memcpy(at, &s, 4);
                } else {
                    std::memcpy(at, n, 8);
                }
            } else if (auto* t = std::get_if<QByteArray>(&v)) {
                const unsigned short len = t->size();
                std::memcpy(at, &len, 2);
                std::memcpy(at + 2, t->constData(), len);
            } else if (auto* d = std::get_if<Data>(&v)) {
                std::memcpy(at, &d->dias, 4);
            }
            ++i;
        }
        if (m_out->getCount(&m_st) == 0) {
            m_stmt->execute(&m_st, tra, m_in, m_buf.data(), nullptr, nullptr);
            return 0;
        }
        Firebird::IResultSet* rs = m_stmt->openCursor(&m_st, tra, m_in, m_buf.data(), m_out, 0);
        std::int64_t r = 0;
        if (rs->fetchNext(&m_st, m_res.data()) == Firebird::IStatus::RESULT_OK) {
            const unsigned char* at = m_res.data() + m_out->getOffset(&m_st, 0);
            if (m_out->getLength(&m_st, 0) == 8)
                std::memcpy(&r, at, 8);
            else {
                int v;
                std::memcpy(&v, at, 4);
                r = v;
            }
        }
        rs->close(&m_st);
        return r;
    }

private:
    Firebird::ThrowStatusWrapper& m_st;
    Firebird::IStatement* m_stmt;
    Firebird::IMessageMetadata *m_in, *m_out;
    std::vector<unsigned char> m_buf, m_res;
};

void piso(benchmark::State& state, bool unidades)
{
    Banco& b = banco();
    db::Connection& conn = b.dm->Database1;
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::ThrowStatusWrapper st(master->getStatus());
    const Data hoje{ISC_DATE(QDate(1858, 11, 17).daysTo(QDate::currentDate()))};
    for (auto _ : state) {
        state.PauseTiming();
        esvaziar(conn);
        state.ResumeTiming();
        Firebird::ITransaction* tra = conn.shared().handle();
        Firebird::IAttachment* att = conn.handle();
        Preparado sequencia(st, att, tra, "select gen_id(GEN_LCSEQUENCIA, 1) from rdb$database");
        Preparado grupoNovo(st, att, tra, "select gen_id(GEN_LCRECODIGO, 1) from rdb$database");
        Preparado grupoDe(st, att, tra, "select first 1 LCRECODIGO from ACBM19LCRE where PACODIGO = ? and LCCODIGO = ?");
        Preparado lancamento(
            st, att, tra,
            "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCHISTORICO, LCVALORDEBITO, LCVALORCREDITO, "
            "LCDATALANCAMENTO, LCDOCUMENTO, LCCONTRAPARTIDA, LCCONTRAPARTIDASEQ, PACODIGO, HCCODIGO, CCCODIGO, "
            "XMCODIGO, XMCONTRAPARTIDA, FMNFCODIGO, FMNFMEITCFOP, LCTIPO, LCMOVIMENTOTIPO, LCDATAINCLUSAO, LCID, "
            "LCLOCAL, LCEMITENTE, PGSEQUENCIA, CRSEQUENCIA) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        Preparado membro(st, att, tra,
                         "insert into ACBM19LCRE (LCRECODIGO, PACODIGO, LCCODIGO, LCCONTRAPARTIDASEQ) values (?, ?, ?, ?)");
        Preparado grupo(st, att, tra, "update ACBM19LC set LCRECODIGO = ? where PACODIGO = ? and LCSEQUENCIA = ?");
        Preparado contra(st, att, tra, "update ACBM19LC set LCCONTRAPARTIDASEQ = ? where PACODIGO = ? and LCSEQUENCIA = ?");
        // Our unit of work per document and per pair: two savepoints set and released.
        Preparado documentoAbre(st, att, tra, "SAVEPOINT UOW_1"), parAbre(st, att, tra, "SAVEPOINT UOW_2");
        Preparado parFecha(st, att, tra, "RELEASE SAVEPOINT UOW_2"), documentoFecha(st, att, tra, "RELEASE SAVEPOINT UOW_1");
        const QByteArray historico = QByteArray("Lançamento de teste");
        const Preparado::Valor nulo;
        for (int i = 1; i <= Pares; ++i) {
            const std::int64_t valor = std::int64_t(i) * 12345 / 100 * 100;  // cut to cents
            const Data data{ISC_DATE(QDate(1858, 11, 17).daysTo(QDate(2024, 3, 1 + i % 28)))};
            const QByteArray documento = QByteArray::number(i);
            const std::int64_t d = sequencia.run(tra, {});
            if (unidades) {
                documentoAbre.run(tra, {});
                parAbre.run(tra, {});
            }
            lancamento.run(tra, {d, 5, 777, historico, valor, std::int64_t(0), data, documento, 6, std::int64_t(0), 1,
                                 nulo, nulo, nulo, nulo, nulo, nulo, QByteArray("P"), QByteArray("AT"), hoje,
                                 QByteArray("N"), nulo, nulo, nulo, nulo});
            const std::int64_t g = grupoNovo.run(tra, {});
            membro.run(tra, {g, 1, d, d});
            grupo.run(tra, {g, 1, d});
            const std::int64_t c = sequencia.run(tra, {});
            lancamento.run(tra, {c, 6, 777, historico, std::int64_t(0), valor, data, documento, 5, d, 1, nulo, nulo,
                                 nulo, nulo, nulo, nulo, QByteArray("C"), QByteArray("AT"), hoje, QByteArray("N"), nulo,
                                 nulo, nulo, nulo});
            const std::int64_t g2 = grupoDe.run(tra, {1, d});
            membro.run(tra, {g2, 1, c, d});
            grupo.run(tra, {g2, 1, c});
            contra.run(tra, {c, 1, d});
            if (unidades) {
                parFecha.run(tra, {});
                documentoFecha.run(tra, {});
            }
            tra->commitRetaining(&st);
        }
    }
    st.dispose();
    state.SetItemsProcessed(state.iterations() * Pares);
}

}  // namespace

void pisoComErro(benchmark::State& state, bool unidades)
{
    try {
        piso(state, unidades);
    } catch (const Firebird::FbException& e) {
        char texto[1024];
        Firebird::fb_get_master_interface()->getUtilInterface()->formatStatus(texto, sizeof texto, e.getStatus());
        state.SkipWithError(texto);
    }
}

BENCHMARK_CAPTURE(pisoComErro, mesmas_escritas, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(pisoComErro, com_savepoints, true)->Unit(benchmark::kMillisecond);
BENCHMARK(nosso)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    banco().dm.reset();
    return 0;
}
