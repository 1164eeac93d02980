// A typed row met by an operation that would drop it: the caller's decision
// (post or cancel) goes first; without one, test builds fail naming the dataset
// and the operation, and the program saves the row first.
#include "ClientDataSet.h"
#include "DbFixture.h"
#include "PendingRow.h"
#include "Query.h"

#include <functional>
#include <string>

using namespace ctb;
using namespace ctb::db;

namespace {

// Sets the process-wide policy for one scope and puts the previous one back even when an assertion
// or an exception leaves early. It cannot be copied, since a second destructor would restore the
// policy again at the wrong moment.
class PolicyScope {
public:
    explicit PolicyScope(PendingRowPolicy p) : m_saved(pendingRowPolicy()) { setPendingRowPolicy(p); }
    ~PolicyScope() { setPendingRowPolicy(m_saved); }
    PolicyScope(const PolicyScope&) = delete;
    PolicyScope& operator=(const PolicyScope&) = delete;

private:
    PendingRowPolicy m_saved;
};

// The operations, each on the kind of dataset that has it.
struct Operation {
    const char* name;
    const char* text;  // as the error names it
    bool memory;       // on the memory table; otherwise on the query
    std::function<void(DataSet&)> run;
    bool dropsEveryRow = false;  // the program then cancels the typed row: nothing would keep it
};

// The casts rely on the memory flag: fresh() hands over the ClientDataSet when it is true and the
// Query when it is false. An entry with the wrong flag would cast to a type the object does not
// have.
const Operation Operations[] = {
    {"close", "fechar", false, [](DataSet& d) { d.close(); }},
    {"reopen", "fechar", false,
     [](DataSet& d) {
         // The close is what meets the typed row, so the error says "fechar" here too and open()
         // is not reached.
         d.close();
         d.open();
     }},
    {"refresh", "atualizar", false, [](DataSet& d) { d.refresh(); }},
    {"statement change", "trocar a instrução", false,
     [](DataSet& d) {
         auto& q = static_cast<Query&>(d);
         // The refusal has to come from setSql() itself, before the new text is stored:
         // expectStillTyped() compares the statement with the one read before the operation.
         q.setSql("select SEQ, NOTE from ENT order by SEQ desc");
         q.open();
     }},
    {"sort", "ordenar", true, [](DataSet& d) { static_cast<ClientDataSet&>(d).setIndexFieldNames("NOTE", "NOTE"); }},
    {"empty", "esvaziar", true, [](DataSet& d) { static_cast<ClientDataSet&>(d).emptyDataSet(); }, true},
    {"memory close", "fechar", true, [](DataSet& d) { d.close(); }, true},
};

// The two ways a row can be pending. The table-driven tests cross them with the seven operations,
// giving 14 cases.
enum class Typed { Edit, Insert };
const Typed Rows[] = {Typed::Edit, Typed::Insert};

class PendingRowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip in the base SetUp only returns from that function, so conn is still null here and
        // ddl() would use it.
        if (IsSkipped())
            return;
        ddl("create table ENT (SEQ integer not null primary key, NOTE varchar(40))");
    }

    // Each case starts from three stored rows, the same three in memory, and the
    // dataset of its operation open.
    DataSet& fresh(const Operation& op)
    {
        // The datasets of the previous case go before their rows are deleted; one of them may
        // still be open on the table.
        quNotas.reset();
        cdsNotas.reset();
        posted.clear();
        exec("delete from ENT");
        for (int i = 1; i <= 3; ++i)
            exec("insert into ENT values (:s, :n)", {{"s", i}, {"n", QString("nota %1").arg(i)}});
        conn->shared().commitRetaining();

        quNotas = std::make_unique<Query>(*conn, "quNotas");
        quNotas->setSql("select SEQ, NOTE from ENT order by SEQ");
        quNotas->setUpdateSql({"update ENT set NOTE = :NOTE where SEQ = :OLD_SEQ",
                               "insert into ENT (SEQ, NOTE) values (:SEQ, :NOTE)",
                               "delete from ENT where SEQ = :OLD_SEQ", {}});
        // Both datasets are built whatever the operation, because expectStillTyped() reads the
        // statement of one and the index of the other.
        cdsNotas = std::make_unique<ClientDataSet>("cdsNotas");
        cdsNotas->addField("SEQ", FieldType::Integer);
        cdsNotas->addField("NOTE", FieldType::String, 40);
        cdsNotas->createDataSet();
        for (int i = 1; i <= 3; ++i) {
            cdsNotas->append();
            cdsNotas->fieldByName("SEQ").setValue(i);
            cdsNotas->fieldByName("NOTE").setValue(QString("nota %1").arg(i));
            cdsNotas->post();
        }
        DataSet& d = op.memory ? static_cast<DataSet&>(*cdsNotas) : *quNotas;
        // Attached only after the three starting rows were posted, so the list holds nothing but
        // what the test itself causes to be saved, for example "2=digitada".
        d.afterPost = [this](DataSet& d) {
            posted << d.fieldByName("SEQ").asString() + "=" + d.fieldByName("NOTE").asString();
        };
        d.open();
        return d;
    }

    // Row 2 changed, or row 10 added; untouched, the edit or insert only starts.
    static void type(DataSet& d, Typed row, bool typed = true)
    {
        // Without typed, the dataset enters edit or insert but no field is set. Key 10 is free, as
        // the stored rows are 1 to 3.
        if (row == Typed::Edit) {
            d.locate("SEQ", {2});
            d.edit();
        } else {
            d.append();
            if (typed)
                d.fieldByName("SEQ").setValue(10);
        }
        if (typed)
            d.fieldByName("NOTE").setValue("digitada");
    }

    // Must agree with the keys used in type().
    static int seqOf(Typed row) { return row == Typed::Edit ? 2 : 10; }

    QString stored(int seq)
    {
        // An aggregate returns a row even when nothing matches, so a missing record reads as "-"
        // instead of null.
        return conn->scalar("select coalesce(max(NOTE), '-') from ENT where SEQ = :s", {{"s", seq}}).asString();
    }

    // Where the operation leaves it: the row saved, dropped, or still in edit.
    void expectSaved(const Operation& op, Typed row)
    {
        const QString key = QString::number(seqOf(row));
        // Compares the whole list, so a row posted twice fails as well as one not posted.
        EXPECT_EQ(posted, QStringList{key + "=digitada"});
        if (!op.memory) {
            EXPECT_EQ(stored(seqOf(row)), "digitada");  // read back from the table
        }
    }

    void expectDropped(const Operation& op, DataSet& d, Typed row)
    {
        EXPECT_FALSE(d.isEditing());
        EXPECT_TRUE(posted.isEmpty());
        if (!op.memory) {
            // A dropped edit leaves the original note, and a dropped insert leaves no row 10,
            // which stored() reports as "-".
            EXPECT_EQ(stored(seqOf(row)), row == Typed::Edit ? "nota 2" : "-");
        }
        // After a close there is nothing to look at, and after emptying the table row 2 is not
        // found; both skip the check.
        if (d.isActive() && d.locate("SEQ", {2})) {
            EXPECT_EQ(d.fieldByName("NOTE").asString(), "nota 2");
        }
        EXPECT_TRUE(pendingRowViolations().isEmpty());
    }

    // The caller reads sql, index and rows after typing and before the operation, so any
    // difference means the operation went part of the way before it was refused.
    void expectStillTyped(DataSet& d, Typed row, const QString& sql, const QString& index, int rows)
    {
        EXPECT_TRUE(d.isActive());
        EXPECT_EQ(d.state(), row == Typed::Edit ? DataSetState::Edit : DataSetState::Insert);
        EXPECT_EQ(d.fieldByName("NOTE").asString(), "digitada");
        EXPECT_EQ(d.fieldByName("SEQ").asInteger(), seqOf(row));
        EXPECT_EQ(quNotas->sql(), sql);  // no statement changed
        EXPECT_EQ(cdsNotas->indexFieldNames(), index);  // nothing sorted
        EXPECT_EQ(d.fetchedCount(), rows);  // nothing emptied
        EXPECT_TRUE(posted.isEmpty());
    }

    std::unique_ptr<Query> quNotas;
    std::unique_ptr<ClientDataSet> cdsNotas;
    QStringList posted;
};

std::string caseName(const Operation& op, Typed row)
{
    return std::string(op.name) + (row == Typed::Edit ? ", edit" : ", insert");
}

}  // namespace

TEST_F(PendingRowTest, WithoutADecisionTestBuildsFailNamingDataSetAndOperation)
{
    PolicyScope fail(PendingRowPolicy::Fail);
    for (const Operation& op : Operations)
        for (Typed row : Rows) {
            SCOPED_TRACE(caseName(op, row));
            DataSet& d = fresh(op);
            type(d, row);
            const QString sql = quNotas->sql(), index = cdsNotas->indexFieldNames();
            const int rows = d.fetchedCount();
            const QString expected = QString("Registro digitado pendente em %1 ao %2: salve ou cancele antes.")
                                         .arg(d.name(), QString::fromUtf8(op.text));
            try {
                op.run(d);
                ADD_FAILURE() << "no error";
            } catch (const PendingRowError& e) {
                EXPECT_EQ(e.text(), expected);
            }
            expectStillTyped(d, row, sql, index, rows);
            // Recorded too, so a caller that swallows the error is still found.
            EXPECT_EQ(takePendingRowViolations(), QStringList{expected});
            d.cancel();
        }
}

TEST_F(PendingRowTest, TheCallersDecisionGoesFirst)
{
    PolicyScope fail(PendingRowPolicy::Fail);
    for (const Operation& op : Operations)
        for (Typed row : Rows) {
            SCOPED_TRACE(caseName(op, row) + ", posted");
            DataSet& saved = fresh(op);
            type(saved, row);
            saved.post();
            // The row was posted just before, so the operation finds nothing pending and must run
            // even under the Fail policy.
            op.run(saved);
            expectSaved(op, row);

            // The first trace is still in scope, so a failure from here on prints both lines. The
            // data is built anew because the posted half has already changed it.
            SCOPED_TRACE(caseName(op, row) + ", cancelled");
            DataSet& dropped = fresh(op);
            type(dropped, row);
            dropped.cancel();
            op.run(dropped);
            expectDropped(op, dropped, row);
        }
}

TEST_F(PendingRowTest, AnEditNobodyChangedIsCancelledUnderEitherPolicy)
{
    for (PendingRowPolicy policy : {PendingRowPolicy::Fail, PendingRowPolicy::SaveFirst}) {
        PolicyScope scope(policy);
        for (const Operation& op : Operations)
            for (Typed row : Rows) {
                SCOPED_TRACE(caseName(op, row) + (policy == PendingRowPolicy::Fail ? ", fail" : ", save first"));
                DataSet& d = fresh(op);
                // Nothing was typed, so there is nothing to save or to protect: neither policy may
                // post, raise or record anything.
                type(d, row, false);
                op.run(d);
                expectDropped(op, d, row);
            }
    }
}

// Emptying or closing a memory table cancels the row instead: no row outlives them.
TEST_F(PendingRowTest, TheProgramSavesTheRowFirstAndARefusedRowStopsTheOperation)
{
    PolicyScope saveFirst(PendingRowPolicy::SaveFirst);
    for (const Operation& op : Operations)
        for (Typed row : Rows) {
            SCOPED_TRACE(caseName(op, row));
            DataSet& d = fresh(op);
            // Makes the automatic save fail, which shows that the operation waits for the save and
            // passes its error on.
            d.beforePost = [](DataSet&) { throw DataSetError("Nota recusada."); };
            type(d, row);
            const QString sql = quNotas->sql(), index = cdsNotas->indexFieldNames();
            const int rows = d.fetchedCount();
            // These operations cancel the row without posting it, so the refusing hook has no
            // effect on them. Under the Fail policy they raise the error like the others.
            if (op.dropsEveryRow) {
                op.run(d);
                expectDropped(op, d, row);
                continue;
            }
            try {
                op.run(d);
                ADD_FAILURE() << "no error";
            } catch (const PendingRowError&) {
                ADD_FAILURE() << "the policy is to save";
            } catch (const DataSetError& e) {
                EXPECT_EQ(e.text(), "Nota recusada.");
            }
            expectStillTyped(d, row, sql, index, rows);

            // The row is still typed from before, so running the same operation again, now without
            // the refusal, must save it and go through.
            d.beforePost = nullptr;
            op.run(d);
            expectSaved(op, row);
            EXPECT_FALSE(d.isEditing());
        }
    EXPECT_TRUE(pendingRowViolations().isEmpty());
}

TEST_F(PendingRowTest, ADestructorClosesWithoutTheGuard)
{
    PolicyScope fail(PendingRowPolicy::Fail);
    {
        // Called only for the three stored rows; the dataset it returns is not used.
        fresh(Operations[0]);
        Query q(*conn, "quDescartada");
        q.setSql("select SEQ, NOTE from ENT");
        q.setUpdateSql({"update ENT set NOTE = :NOTE where SEQ = :OLD_SEQ", {}, {}, {}});
        q.open();
        q.edit();
        // Left in edit on purpose: the scope ends here and the destructor meets a changed row.
        // Destructors are noexcept by default, so an error raised there would end the program.
        q.fieldByName("NOTE").setValue("perdida");
    }
    EXPECT_TRUE(pendingRowViolations().isEmpty());
    // The typed note was dropped, neither saved nor reported.
    EXPECT_EQ(stored(1), "nota 1");
}
