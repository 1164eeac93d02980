// Posting 10,000 rows through a Query with an update object and a BeforePost rule,
// against the engine's own interface inserting the same rows in-process; once in
// one transaction and once with commit-retaining after every row.
#include "Connection.h"
#include "Query.h"
#include "Statement.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <firebird/Interface.h>

using namespace ctb;
using namespace ctb::db;

namespace {

constexpr int Rows = 10000;

Connection& database()
{
    static QTemporaryDir dir;
    static Connection conn([] {
        ConnectionParams p;
        p.database = dir.filePath("bench.fdb");
        return p;
    }());
    if (!conn.isOpen()) {
        conn.create();
        conn.execute("create table T (ID integer not null primary key, CO smallint, ACC integer, "
                     "DEBIT numeric(18,4), NOTE varchar(40), DT date)");
        conn.shared().commit();
    }
    return conn;
}

void emptyTable(Connection& conn)
{
    conn.execute("delete from T");
    conn.shared().commit();
    conn.scalar("select count(*) from T");  // sweeps the deleted versions now, not while timing
    conn.shared().commit();
}

void raw(benchmark::State& state, bool commitEachRow)
{
    Connection& conn = database();
    Firebird::IMaster* master = Firebird::fb_get_master_interface();
    Firebird::ThrowStatusWrapper st(master->getStatus());
    for (auto _ : state) {
        state.PauseTiming();
        emptyTable(conn);
        state.ResumeTiming();
        Firebird::ITransaction* tra = conn.shared().handle();
        Firebird::IStatement* stmt = conn.handle()->prepare(
            &st, tra, 0, "insert into T (ID, CO, ACC, DEBIT, NOTE, DT) values (?, ?, ?, ?, ?, ?)", 3,
            Firebird::IStatement::PREPARE_PREFETCH_METADATA);
        Firebird::IMessageMetadata* meta = stmt->getInputMetadata(&st);
        std::vector<unsigned char> buf(meta->getMessageLength(&st), 0);
        auto at = [&](unsigned i) { return buf.data() + meta->getOffset(&st, i); };
        for (unsigned i = 0; i < 6; ++i)
            std::memset(buf.data() + meta->getNullOffset(&st, i), 0, sizeof(short));
        for (int r = 1; r <= Rows; ++r) {
            const int id = r;
            const short co = 1;
            const int acc = r % 50;
            const std::int64_t debit = std::int64_t(r) * 12345;
            std::memcpy(at(0), &id, 4);
            std::memcpy(at(1), &co, 2);
            std::memcpy(at(2), &acc, 4);
            std::memcpy(at(3), &debit, 8);
            const char note[] = "Lançamento de teste";
            const unsigned short len = sizeof note - 1;
            std::memcpy(at(4), &len, 2);
            std::memcpy(at(4) + 2, note, len);
            const ISC_DATE date = 60000 + r % 365;
            std::memcpy(at(5), &date, 4);
            stmt->execute(&st, tra, meta, buf.data(), nullptr, nullptr);
            if (commitEachRow)
                tra->commitRetaining(&st);
        }
        meta->release();
        stmt->free(&st);
        conn.shared().commitRetaining();
    }
    st.dispose();
    state.SetItemsProcessed(state.iterations() * Rows);
}

void viaQuery(benchmark::State& state, bool commitEachRow)
{
    Connection& conn = database();
    for (auto _ : state) {
        state.PauseTiming();
        emptyTable(conn);
        state.ResumeTiming();
        Query q(conn, "quBench");
        q.setSql("select * from T where ID < 0");
        q.setUpdateSql({{}, "insert into T (ID, CO, ACC, DEBIT, NOTE, DT) values (:ID, :CO, :ACC, :DEBIT, :NOTE, :DT)",
                        {}, {}});
        q.beforePost = [](DataSet& d) {
            if (d.fieldByName("DEBIT").asCurrency().isZero())
                throw std::runtime_error("zero");
            d.fieldByName("CO").setValue(1);
        };
        if (commitEachRow)
            q.afterPost = [&](DataSet&) { conn.shared().commitRetaining(); };
        q.open();
        Field& id = q.fieldByName("ID");
        Field& acc = q.fieldByName("ACC");
        Field& debit = q.fieldByName("DEBIT");
        Field& note = q.fieldByName("NOTE");
        Field& dt = q.fieldByName("DT");
        for (int r = 1; r <= Rows; ++r) {
            q.append();
            id.setValue(r);
            acc.setValue(r % 50);
            debit.setValue(Currency::fromRaw(std::int64_t(r) * 12345));
            note.setValue("Lançamento de teste");
            dt.setValue(QDate(2023, 1, 1).addDays(r % 365));
            q.post();
        }
        conn.shared().commitRetaining();
    }
    state.SetItemsProcessed(state.iterations() * Rows);
}

}  // namespace

BENCHMARK_CAPTURE(raw, one_transaction, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(viaQuery, one_transaction, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(raw, commit_retaining_each_row, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(viaQuery, commit_retaining_each_row, true)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::AddCustomContext("Floor", "the engine interface inserting the same rows in the same transactions:"
                                         " the same writes");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    database().close();
    return 0;
}
