/*
 * Runs a query dataset against a freshly built small database and checks what the caller sees
 * together with what the database really holds. Each test takes a closed query from the fixture,
 * hangs handlers on it, opens it and drives it by insert, edit, delete, move and post. The results
 * are then compared twice: through the dataset's fields, state and counts, and through separate
 * SQL on the fixture's connection. That second look tells a value still in the edit buffer from
 * one that was written. Handlers stay on a query until replaced, so steps within one test depend
 * on their order.
 */
#include "Abort.h"
#include "ClientDataSet.h"
#include "DataSource.h"
#include "DbFixture.h"
#include "PendingRow.h"
#include "Query.h"

#include <string>

using namespace ctb;
using namespace ctb::db;

namespace {

// The statements stand in the order modify, insert, delete, refresh. The :OLD_ parameters carry
// the key as it was read, which lets an edit change the key itself. DESCR comes from the join and
// appears in none of the three writes; the refresh select repeats the join so that it is read back
// with the row.
const UpdateSql entryUpdates{
    "update ENT set SEQ = :SEQ, CO = :CO, ACC = :ACC, DEBIT = :DEBIT, KIND = :KIND, NOTE = :NOTE, DT = :DT "
    "where SEQ = :OLD_SEQ and CO = :OLD_CO and ACC = :OLD_ACC",
    "insert into ENT (SEQ, CO, ACC, DEBIT, KIND, NOTE, DT) values (:SEQ, :CO, :ACC, :DEBIT, :KIND, :NOTE, :DT)",
    "delete from ENT where SEQ = :OLD_SEQ and CO = :OLD_CO and ACC = :OLD_ACC",
    "select e.*, a.DESCR from ENT e left join ACC a on a.ID = e.ACC "
    "where e.SEQ = :SEQ and e.CO = :CO and e.ACC = :ACC",
};

// Three ENT rows with SEQ 1, 2 and 3 are the ground the tests count on: rows 1 and 2 belong to
// account 1, row 3 to account 2. A changed value here breaks expected lists and positions across
// the tests below.
class QueryTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip raised in the base SetUp only leaves that function, so it has to be asked for
        // here before anything uses the connection.
        if (IsSkipped())
            return;
        ddl("create table ACC (ID integer not null primary key, DESCR varchar(60))");
        ddl("create table ENT (SEQ integer not null, CO smallint not null, ACC integer not null, "
            "DEBIT numeric(18,4), KIND char(2), NOTE varchar(40), DT date, primary key (SEQ, CO, ACC))");
        ddl("create table LOG (ID integer not null primary key, TXT varchar(100))");
        ddl("create generator GEN_SEQ");
        exec("insert into ACC values (1, 'Caixa')");
        exec("insert into ACC values (2, 'Bancos')");
        // For i = 3 this gives account 2, debit 30 and the note "nota 3"; for i = 1, account 1,
        // debit 10 and "nota 1". CO is 1 throughout.
        for (int i = 1; i <= 3; ++i)
            exec("insert into ENT values (:s, 1, :a, :d, 'P', :n, '2024-03-07')",
                 {{"s", i}, {"a", i == 3 ? 2 : 1}, {"d", Currency(i * 10)}, {"n", QString("nota %1").arg(i)}});
        // The next number drawn is 101, well clear of the SEQ values used by hand.
        exec("set generator GEN_SEQ to 100");
        // Commits the rows so that a second connection can see them and change them.
        conn->shared().commitRetaining();
    }

    // Gives back a closed query, which leaves the test free to set handlers, calculated fields or
    // a generator before the open. The condition is put into the text as it stands, so it must
    // bring its own "where"; the fixed order by SEQ is what makes row positions predictable.
    std::unique_ptr<Query> entries(const QString& where = {})
    {
        auto q = std::make_unique<Query>(*conn, "quEnt");
        q->setSql("select e.*, a.DESCR from ENT e left join ACC a on a.ID = e.ACC " + where + " order by e.SEQ");
        q->setUpdateSql(entryUpdates);
        return q;
    }

    // Folds one column into a comma-separated string, so a whole result is compared in one line.
    // The inner select must name its column X. It asks the database, not the dataset, and
    // therefore shows only what was really written.
    QString listOf(const QString& sql) { return conn->scalar("select list(X, ',') from (" + sql + ")").asString(); }
};

}  // namespace

TEST_F(QueryTest, EventsRunInOrderAroundEachOperation)
{
    auto q = entries();
    std::vector<std::string> log;
    // The returned handler keeps the log by reference and the name by value, since it runs long
    // after this call has ended.
    auto record = [&](const char* name) { return [&log, name](DataSet&) { log.push_back(name); }; };
    q->beforeOpen = record("BeforeOpen");
    q->afterOpen = record("AfterOpen");
    q->beforeInsert = record("BeforeInsert");
    q->onNewRecord = record("OnNewRecord");
    q->afterInsert = record("AfterInsert");
    q->beforeEdit = record("BeforeEdit");
    q->afterEdit = record("AfterEdit");
    q->beforePost = record("BeforePost");
    q->afterPost = record("AfterPost");
    q->beforeCancel = record("BeforeCancel");
    q->afterCancel = record("AfterCancel");
    q->beforeDelete = record("BeforeDelete");
    q->afterDelete = record("AfterDelete");
    q->beforeScroll = record("BeforeScroll");
    q->afterScroll = record("AfterScroll");
    q->afterClose = record("AfterClose");

    // Pairs one action with the exact events it must raise. The log is emptied before each action,
    // so an event too many fails just as a missing one does. The steps build on each other: the
    // post needs the row appended before it, and the delete hits the row that first() went to. The
    // empty list is a first() on the first row, which moves nothing and so raises no scroll.
    struct Step {
        std::function<void()> action;
        std::vector<std::string> events;
    } steps[] = {
        {[&] { q->open(); }, {"BeforeOpen", "AfterOpen", "AfterScroll"}},
        {[&] {
             q->append();
             // The three key columns are not null, so the post in the next step needs them filled.
             q->fieldByName("SEQ").setValue(50);
             q->fieldByName("CO").setValue(1);
             q->fieldByName("ACC").setValue(2);
         },
         {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {[&] { q->post(); }, {"BeforePost", "AfterPost"}},
        {[&] { q->edit(); }, {"BeforeEdit", "AfterEdit"}},
        {[&] { q->cancel(); }, {"BeforeCancel", "AfterCancel"}},
        {[&] { q->first(); }, {"BeforeScroll", "AfterScroll"}},
        {[&] { q->first(); }, {}},
        {[&] { q->deleteRecord(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        {[&] { q->close(); }, {"AfterClose"}},
    };
    int n = 0;
    for (auto& s : steps) {
        log.clear();
        s.action();
        EXPECT_EQ(log, s.events) << "step " << n++;
    }
    // The delete removed row 1, where first() had left the cursor, and the appended 50 stayed.
    EXPECT_EQ(listOf("select SEQ as X from ENT order by SEQ"), "2,3,50");
}

TEST_F(QueryTest, AnAbortInEachEventStopsJustThatOperation)
{
    auto q = entries();
    q->open();

    // The handler changes the new row before it aborts, so the test shows that a half-filled row
    // is dropped too: the state is Browse again and the count is still 3.
    q->onNewRecord = [](DataSet& d) {
        d.fieldByName("NOTE").setValue("x");
        throw ctb::Abort();
    };
    EXPECT_THROW(q->append(), ctb::Abort);
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_EQ(q->recordCount(), 3);
    q->onNewRecord = nullptr;

    q->beforeInsert = [](DataSet&) { throw ctb::Abort(); };
    EXPECT_THROW(q->insert(), ctb::Abort);
    EXPECT_EQ(q->state(), DataSetState::Browse);
    q->beforeInsert = nullptr;

    q->edit();
    q->fieldByName("NOTE").setValue("digitada");
    // A refused post must not cost the user what was typed. The query stays in Edit with
    // "digitada" in its buffer while the table still has "nota 1".
    q->beforePost = [](DataSet&) { throw ctb::Abort(); };
    EXPECT_THROW(q->post(), ctb::Abort);
    EXPECT_EQ(q->state(), DataSetState::Edit);
    EXPECT_EQ(q->fieldByName("NOTE").asString(), "digitada");
    EXPECT_EQ(listOf("select NOTE as X from ENT where SEQ = 1"), "nota 1");
    q->beforePost = nullptr;
    q->cancel();

    q->beforeDelete = [](DataSet&) { throw ctb::Abort(); };
    EXPECT_THROW(q->deleteRecord(), ctb::Abort);
    EXPECT_EQ(q->recordCount(), 3);
    q->beforeDelete = nullptr;

    Field& note = q->fieldByName("NOTE");
    // The validation sees the new value already in the field, and a throw puts the former one
    // back. That is why the field reads "nota 1" again after "ruim" was refused.
    note.onValidate = [](Field& f) {
        if (f.asString() == "ruim")
            throw ctb::Abort();
    };
    // Only setText comes through this handler; setValue goes round it. Typed text is therefore
    // changed first and validated second: "boa" becomes "BOA", which setValue then passes to
    // onValidate.
    note.onSetText = [](Field& f, const QString& text) {
        if (text == "erro")
            throw DataSetError("Texto recusado.");
        f.setValue(text.toUpper());
    };
    q->edit();
    EXPECT_THROW(note.setValue("ruim"), ctb::Abort);
    EXPECT_EQ(note.asString(), "nota 1");
    EXPECT_THROW(note.setText("erro"), DataSetError);
    EXPECT_EQ(note.asString(), "nota 1");
    note.setText("boa");
    EXPECT_EQ(note.asString(), "BOA");

    // The required check comes after BeforePost, in Portuguese, naming the field.
    Field& acc = q->fieldByName("ACC");
    acc.setRequired(true);
    acc.setDisplayLabel("Conta");
    bool beforePostRan = false;
    q->beforePost = [&](DataSet&) { beforePostRan = true; };
    acc.clear();
    try {
        q->post();
        FAIL();
    } catch (const DataSetError& e) {
        EXPECT_EQ(e.text(), "Campo 'Conta' deve ter um valor.");
    }
    EXPECT_TRUE(beforePostRan);
    EXPECT_EQ(q->state(), DataSetState::Edit);
}

TEST_F(QueryTest, ASideWriteOfBeforePostIsUndoneWithAFailedRowWrite)
{
    auto q = entries();
    q->open();
    // The handler writes to another table in the same unit as the row. On the first post it logs
    // ID 1, then the insert of key (1, 1, 1) hits the existing row, and the log entry must go with
    // it.
    q->beforePost = [&](DataSet& d) {
        conn->execute("insert into LOG values (:id, 'Lançamento Incluído')", {{"id", d.fieldByName("SEQ").asInteger()}});
    };
    q->append();
    q->fieldByName("SEQ").setValue(1);  // the key of an existing row
    q->fieldByName("CO").setValue(1);
    q->fieldByName("ACC").setValue(1);
    EXPECT_THROW(q->post(), KeyViolation);
    EXPECT_EQ(q->state(), DataSetState::Insert);
    EXPECT_EQ(count(*conn, "LOG"), 0);

    // The query stayed in Insert, so correcting the key and posting again is enough. The handler
    // runs a second time and logs 7; had the first entry survived, the list would read "1,7".
    q->fieldByName("SEQ").setValue(7);
    q->post();
    EXPECT_EQ(listOf("select ID as X from LOG"), "7");
    EXPECT_EQ(listOf("select SEQ as X from ENT order by SEQ"), "1,2,3,7");
}

TEST_F(QueryTest, AWriteThatFindsNoRowFailsAndUndoesItsUnit)
{
    // Two lists of every row, read before the other user writes: one deletes, one saves.
    auto apaga = entries(), salva = entries();
    for (auto* q : {apaga.get(), salva.get()}) {
        q->open();
        // Counting brings in the rows the open has not fetched yet, so both lists hold the old
        // state before the other connection writes.
        ASSERT_EQ(q->recordCount(), 3);
        q->beforePost = [&](DataSet& d) {
            conn->execute("insert into LOG values (:id, 'alterado')", {{"id", d.fieldByName("SEQ").asInteger()}});
        };
        q->beforeDelete = [&](DataSet& d) {
            // Adding 50 keeps the log keys of the two queries apart: for row 1 the save logs 1 and
            // the delete logs 51. A clash in LOG could otherwise fail the write for the wrong
            // reason.
            conn->execute("insert into LOG values (:id, 'excluído')", {{"id", d.fieldByName("SEQ").asInteger() + 50}});
        };
    }
    // Another user deletes row 1 and moves row 2 to another account (its key).
    auto other = second();
    other->execute("delete from ENT where SEQ = 1");
    // Row 2 still exists, but as (2, 1, 2). Both queries hold the key (2, 1, 1), so their where
    // clauses match nothing, just as with the deleted row 1.
    other->execute("update ENT set ACC = 2 where SEQ = 2");
    other->shared().commit();

    for (int seq : {1, 2})
        for (auto* q : {apaga.get(), salva.get()}) {
            SCOPED_TRACE(std::to_string(seq) + (q == apaga.get() ? " excluído" : " alterado"));
            ASSERT_TRUE(q->locate("SEQ", {seq}));
            try {
                if (q == apaga.get()) {
                    q->deleteRecord();
                } else {
                    q->edit();
                    q->fieldByName("NOTE").setValue("minha");
                    q->post();
                }
                ADD_FAILURE() << "the write passed";
            } catch (const RecordChangedError& e) {
                EXPECT_EQ(e.text(), "O registro foi alterado ou excluído por outro usuário. Atualize a consulta e "
                                    "tente novamente.");
            }
            // The row is read again by the key it was read with: gone, it leaves the list.
            EXPECT_EQ(q->state(), DataSetState::Browse);
            EXPECT_FALSE(q->locate("SEQ", {seq}));
        }
    // Four writes failed, and each had logged an entry in its handler first; none of them may be
    // left.
    EXPECT_EQ(count(*conn, "LOG"), 0);
    EXPECT_EQ(listOf("select NOTE as X from ENT where SEQ = 2"), "nota 2");
}

TEST_F(QueryTest, MovingOffPostsFirstAndARefusedPostStopsTheMove)
{
    auto q = entries();
    q->open();
    q->edit();
    q->fieldByName("NOTE").setValue("alterada");
    q->next();  // posts
    EXPECT_EQ(q->state(), DataSetState::Browse);
    EXPECT_EQ(q->recNo(), 2);
    EXPECT_EQ(listOf("select NOTE as X from ENT where SEQ = 1"), "alterada");

    q->beforePost = [](DataSet&) { throw ctb::Abort(); };
    q->edit();
    q->fieldByName("NOTE").setValue("recusada");
    // The move posts first, so the abort from beforePost comes out of next() and the cursor stays
    // on row 2, still in Edit. The locate below takes the same path.
    EXPECT_THROW(q->next(), ctb::Abort);
    EXPECT_EQ(q->recNo(), 2);
    EXPECT_EQ(q->state(), DataSetState::Edit);
    EXPECT_THROW(q->locate("SEQ", {3}), ctb::Abort);
    EXPECT_EQ(q->recNo(), 2);
    q->beforePost = nullptr;
    q->cancel();

    // A new row nobody touched is dropped on the move; close drops a typed edit
    // only once the caller cancelled it.
    q->append();
    q->first();
    EXPECT_EQ(q->recordCount(), 3);
    q->edit();
    q->fieldByName("NOTE").setValue("perdida");
    // Unlike a move, close does not post a changed row; it refuses with an error and also notes
    // one violation. After the cancel it goes through, and "perdida" never reaches the table.
    EXPECT_THROW(q->close(), PendingRowError);
    EXPECT_EQ(takePendingRowViolations().size(), 1);
    q->cancel();
    q->close();
    EXPECT_EQ(listOf("select NOTE as X from ENT where SEQ = 1"), "alterada");
}

TEST_F(QueryTest, PersistentFieldsSurviveANewStatementAndAMissingOneIsNamed)
{
    Query q(*conn, "quPersist");
    // Fields added by hand belong to the query and not to a statement. The references taken here
    // must stay good across each new SQL text, which the address comparison below checks.
    Field& seq = q.addField("SEQ", FieldType::Integer);
    Field& kind = q.addField("KIND", FieldType::String, 2);
    seq.setDisplayLabel("Sequência");
    kind.setDisplayFormat("");
    q.setSql("select SEQ, KIND, NOTE from ENT order by SEQ");
    q.open();
    EXPECT_EQ(q.fieldCount(), 2);  // NOTE is not declared
    EXPECT_EQ(q.fieldByName("SEQ").asInteger(), 1);
    q.setSql("select SEQ, KIND from ENT where SEQ = 3");
    q.open();
    EXPECT_EQ(&q.fieldByName("SEQ"), &seq);
    EXPECT_EQ(seq.displayLabel(), "Sequência");
    EXPECT_EQ(seq.asInteger(), 3);

    // Text longer than a string field keeps its first characters.
    q.setSql("select SEQ, KIND from ENT");
    // Only the modify statement is given, enough for an edit. KIND was declared with size 2, so
    // "06 - PIS/PASEP" is cut to "06" when set, before it gets to the char(2) column.
    q.setUpdateSql({"update ENT set KIND = :KIND where SEQ = :OLD_SEQ", {}, {}, {}});
    q.open();
    q.edit();
    kind.setValue("06 - PIS/PASEP");
    EXPECT_EQ(kind.asString(), "06");
    q.post();
    EXPECT_EQ(listOf("select KIND as X from ENT where SEQ = 1"), "06");

    // KIND is still declared but no longer selected. The open must fail, naming the query and the
    // field, and leave the query closed.
    q.setSql("select SEQ from ENT");
    try {
        q.open();
        FAIL();
    } catch (const DataSetError& e) {
        EXPECT_EQ(e.text(), "quPersist: Campo 'KIND' não encontrado na consulta.");
    }
    EXPECT_FALSE(q.isActive());
}

TEST_F(QueryTest, AKeyChangeIsWrittenThroughTheOldValues)
{
    auto q = entries();
    q->open();
    ASSERT_TRUE(q->locate("SEQ", {2}));
    q->edit();
    q->fieldByName("ACC").setValue(2);
    q->fieldByName("SEQ").setValue(20);
    // The update looks for the old key (2, 1, 1) and writes (20, 1, 2). The delete that follows
    // works only if the post has renewed the old values, since it must now look for SEQ 20 and
    // account 2.
    q->post();
    EXPECT_EQ(listOf("select SEQ || '/' || ACC as X from ENT order by SEQ"), "1/1,3/2,20/2");
    q->deleteRecord();
    EXPECT_EQ(listOf("select SEQ as X from ENT order by SEQ"), "1,3");
}

TEST_F(QueryTest, GeneratorFieldsOnNewRecordAndOnPost)
{
    auto q = entries();
    q->setGeneratorField("SEQ", "GEN_SEQ", GeneratorApply::OnNewRecord);
    q->open();
    q->append();
    EXPECT_EQ(q->fieldByName("SEQ").asInteger(), 101);
    // Cancelling does not give the number back: 101 is spent, and the post below gets 102.
    q->cancel();

    q->setGeneratorField("SEQ", "GEN_SEQ", GeneratorApply::OnPost);
    q->append();
    EXPECT_TRUE(q->fieldByName("SEQ").isNull());
    q->fieldByName("CO").setValue(1);
    q->fieldByName("ACC").setValue(1);
    q->post();
    EXPECT_EQ(q->fieldByName("SEQ").asInteger(), 102);
    // A name that is not a plain identifier is refused when it is set, before any number is drawn.
    EXPECT_THROW(q->setGeneratorField("SEQ", "G; drop table ENT", GeneratorApply::OnPost), UsageError);
}

TEST_F(QueryTest, RefreshRereadsOneRowAndJoinedColumnsAreNeverWritten)
{
    // The condition keeps rows 1 and 2, with debits 10 and 20. The refresh statement has no such
    // condition, only the key, so row 1 can still be reread after its debit goes to 500.
    auto q = entries("where e.DEBIT < 25");
    q->open();
    EXPECT_EQ(q->recordCount(), 2);
    q->edit();
    q->fieldByName("DESCR").setValue("escrita pelo código");  // a joined column
    q->fieldByName("DEBIT").setValue(Currency(500));        // the statement would drop it now
    q->post();
    // The post does not reread the row, so the text set by code remains in the field although ACC
    // still has "Caixa". Only the refresh further down replaces it.
    EXPECT_EQ(q->fieldByName("DESCR").asString(), "escrita pelo código");
    EXPECT_EQ(listOf("select DESCR as X from ACC where ID = 1"), "Caixa");

    conn->execute("update ENT set NOTE = 'por outro' where SEQ = 1");
    q->refresh();
    EXPECT_EQ(q->recordCount(), 2);  // not requeried
    EXPECT_EQ(q->fieldByName("SEQ").asInteger(), 1);
    EXPECT_EQ(q->fieldByName("NOTE").asString(), "por outro");
    EXPECT_EQ(q->fieldByName("DESCR").asString(), "Caixa");
    EXPECT_EQ(q->fieldByName("DEBIT").asCurrency(), Currency(500));
}

TEST_F(QueryTest, BookmarksFindTheRowByKeyAfterTheRowsAreReadAnew)
{
    auto q = entries();
    // The last statement is left empty, which makes refresh read the whole result again instead of
    // a single row.
    q->setUpdateSql({entryUpdates.modifySql, entryUpdates.insertSql, entryUpdates.deleteSql, {}});
    q->open();
    q->locate("SEQ", {3});
    const Bookmark b = q->bookmark();
    // SEQ 0 sorts before the others and pushes row 3 from position 3 to 4. A bookmark that kept
    // the position would now land on row 2.
    exec("insert into ENT values (0, 1, 1, 1, 'P', 'antes', '2024-01-01')");
    q->refresh();  // no refresh statement: the rows are read anew
    EXPECT_EQ(q->fieldByName("SEQ").asInteger(), 3);
    EXPECT_EQ(q->recordCount(), 4);
    q->first();
    EXPECT_TRUE(q->gotoBookmark(b));
    EXPECT_EQ(q->recNo(), 4);
}

TEST_F(QueryTest, ParametersStatementTextAndCopies)
{
    Query q(*conn, "quParams");
    // Only real parameters count: the colon names inside the quotes, the block comment and the
    // line comment are left alone, and :acc is listed once although it stands twice.
    q.setSql("select ':x' as LIT, SEQ /* :c */ from ENT -- :d\n where SEQ >= :min and (ACC = :acc or cast(:acc as integer) is null) "
             "and NOTE <> :note order by SEQ");
    EXPECT_EQ(q.paramNames(), (QStringList{"min", "acc", "note"}));
    q.setParam("min", 2);
    // Names are matched without regard to case, and an empty Value stands for NULL. With it the
    // cast condition holds, so the account no longer limits the rows and the copy finds SEQ 2 and
    // 3.
    q.setParam("ACC", Value());
    q.setParam("note", "O'Brien");
    EXPECT_EQ(q.sqlWithParams(),
              "select ':x' as LIT, SEQ /* :c */ from ENT -- :d\n where SEQ >= 2 and (ACC = NULL or cast(NULL as integer) is null) "
              "and NOTE <> 'O''Brien' order by SEQ");
    Query copy(*conn, "quCopy");
    copy.copyFrom(q);
    copy.open();
    EXPECT_EQ(copy.fieldByName("LIT").asString(), ":x");
    EXPECT_EQ(copy.recordCount(), 2);
    EXPECT_THROW(q.setParam("nope", 1), DataSetError);
    q.setSql("select SEQ from ENT where SEQ >= :min");
    EXPECT_EQ(q.param("min").asInt(), 2);  // kept across the new text
    EXPECT_TRUE(q.inTransaction());
}

TEST_F(QueryTest, CalculatedFieldsOnFetchAndOnChangeLocateAndDataSources)
{
    auto q = entries();
    q->addCalculatedField("DOUBLE", FieldType::Numeric, 0, 4);
    int calcs = 0;
    // Runs once for each row as it is fetched and again when a field changes, so it must cope with
    // a null DEBIT. The counter shows that reading the field or its display text does not run it.
    q->onCalcFields = [&](DataSet& d) {
        ++calcs;
        if (!d.fieldByName("DEBIT").isNull())
            d.fieldByName("DOUBLE").setValue(d.fieldByName("DEBIT").asCurrency() * 2);
    };
    q->open();
    EXPECT_EQ(calcs, 1);  // only the row fetched so far
    EXPECT_EQ(q->fieldByName("DOUBLE").asCurrency(), Currency(20));
    (void)q->fieldByName("DOUBLE").displayText();
    EXPECT_EQ(calcs, 1);  // reading does not recalculate

    // The values pair up with the field names by position. The first option ignores case, the
    // second accepts the beginning of the text: "NOTA 3" finds "nota 3" under the first, while
    // "NOTA" under the second alone finds nothing.
    EXPECT_TRUE(q->locate("NOTE;ACC", {"NOTA 3", 2}, {true, false}));
    EXPECT_EQ(q->fieldByName("SEQ").asInteger(), 3);
    EXPECT_TRUE(q->locate("NOTE", {"nota"}, {false, true}));
    EXPECT_EQ(q->fieldByName("SEQ").asInteger(), 1);
    EXPECT_FALSE(q->locate("NOTE", {"NOTA"}, {false, true}));

    DataSource ds(q.get());
    // Stands in for an edit control holding typed text that the field has not received yet.
    // Clearing the text after handing it over keeps it from being written again at a later call.
    struct Link : DataLink {
        QString pending;
        Field* field = nullptr;
        int changes = 0;
        void updateData() override
        {
            if (!pending.isEmpty())
                field->setText(pending);
            pending.clear();
        }
        void recordChanged(Field*) override { ++changes; }
    } link;
    link.field = &q->fieldByName("DEBIT");
    ds.addLink(&link);
    int states = 0;
    ds.onStateChange = [&](DataSource&) { ++states; };

    ds.autoEdit = false;
    EXPECT_FALSE(ds.edit());
    ds.autoEdit = true;
    EXPECT_TRUE(ds.edit());
    EXPECT_EQ(states, 1);
    link.pending = "1.234,56";  // typed, not yet written
    // The post first asks the links for their pending text. "1.234,56" is read with the point for
    // thousands and the comma for decimals, giving 1234.56, and the change recalculates DOUBLE to
    // 2469.12.
    q->post();
    EXPECT_EQ(q->fieldByName("DEBIT").asCurrency(), *Currency::parse("1234.56"));
    EXPECT_EQ(q->fieldByName("DOUBLE").asCurrency(), *Currency::parse("2469.12"));
    EXPECT_GE(link.changes, 1);
    // The link is declared after the data source and so is destroyed before it; removing it here
    // keeps the source from holding a pointer to a dead object.
    ds.removeLink(&link);
}

TEST_F(QueryTest, DetachedHandlersComeBackEvenAfterAFailure)
{
    auto q = entries();
    int runs = 0;
    q->beforePost = [&](DataSet&) { ++runs; };
    q->open();
    try {
        // Takes the handler off for the life of this block. The throw below leaves the block by
        // unwinding, and the guard's destructor puts the handler back, so the post after it counts
        // again.
        DetachedHandler guard(q->beforePost);
        q->edit();
        q->post();
        throw std::runtime_error("run failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(runs, 0);
    q->edit();
    q->fieldByName("NOTE").setValue("x");
    q->post();
    EXPECT_EQ(runs, 1);
}

TEST_F(DbTest, AMillionRowsOpenWithOnlyWhatIsAskedForFetched)
{
    ddl("create table BIG (ID integer not null primary key, V varchar(20))");
    // Fills the table with a loop inside the server, one statement in place of a million round
    // trips.
    conn->execute("execute block as declare i integer = 0; begin while (i < 1000000) do begin "
                  "insert into BIG values (:i, 'linha'); i = i + 1; end end");
    conn->shared().commitRetaining();
    Query q(*conn, "quBig");
    q.setSql("select * from BIG");
    q.open();
    EXPECT_LE(q.fetchedCount(), 1);
    // 49 moves from the first row reach row 50, and exactly 50 rows have been fetched: the query
    // does not read ahead of the cursor.
    for (int i = 0; i < 49; ++i)
        q.next();
    EXPECT_EQ(q.fetchedCount(), 50);
    EXPECT_EQ(q.recNo(), 50);
}

TEST_F(QueryTest, RowsByPositionAreReadWithoutMovingTheCursorAndFetchedOnDemand)
{
    auto q = entries();
    q->open();
    Field& note = q->fieldByName("NOTE");
    Field& debit = q->fieldByName("DEBIT");
    debit.setDisplayFormat("###,##0.00");
    // A get-text rule reading another field sees the row being read.
    note.onGetText = [&](Field& f, QString& text, bool display) {
        text = f.asString() + (display ? " / " + q->fieldByName("SEQ").asString() : QString());
    };
    EXPECT_EQ(q->rowCount(), 1);  // only what the open read
    EXPECT_TRUE(q->canFetchMore());
    int scrolls = 0;
    q->afterScroll = [&](DataSet&) { ++scrolls; };

    EXPECT_EQ(q->rowText(2, note), "nota 3 / 3");  // fetched up to it
    EXPECT_EQ(q->rowCount(), 3);
    EXPECT_EQ(q->rowText(1, debit), "20,00");
    EXPECT_EQ(q->rowText(1, note, false), "nota 2");
    EXPECT_EQ(q->rowValue(2, debit).asCurrency(), Currency(30));
    // Row positions count from 0, so 7 lies past the end: the query reads to its last row, finds
    // no such row and gives an empty text.
    EXPECT_EQ(q->rowText(7, note), "");
    EXPECT_EQ(q->currentRow(), 0);
    EXPECT_EQ(q->fieldByName("SEQ").asInteger(), 1);
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(q->fetchMore(10), 0);
    EXPECT_FALSE(q->canFetchMore());

    // The row being edited reads its buffer; the others their stored values.
    q->setRecNo(2);
    q->edit();
    note.setValue("editada");
    EXPECT_EQ(q->rowText(1, note), "editada / 2");
    EXPECT_EQ(q->rowText(0, note), "nota 1 / 1");
    EXPECT_EQ(note.asString(), "editada");  // the cursor reads its row again afterwards
    q->cancel();

    // A new row counts where it stands; its bookmark finds it back after the post.
    q->append();
    EXPECT_EQ(q->rowCount(), 4);
    EXPECT_EQ(q->currentRow(), 3);
    EXPECT_EQ(q->fetchMore(5), 0);
    q->fieldByName("SEQ").setValue(9);
    q->fieldByName("CO").setValue(1);
    q->fieldByName("ACC").setValue(1);
    q->post();
    const Bookmark b = q->rowBookmark(3);
    const Bookmark first = q->rowBookmark(0);
    q->gotoBookmark(first);
    EXPECT_EQ(q->currentRow(), 0);
    ASSERT_TRUE(q->gotoBookmark(b));
    EXPECT_EQ(q->fieldByName("SEQ").asInteger(), 9);
    // The posted row stands at position 3, the last; a position beyond it gives an invalid
    // bookmark, not an error.
    EXPECT_FALSE(q->rowBookmark(4).isValid());
}

// A pass over every row reads each once, in order: those fetched already, then
// the rest straight from the cursor, with their calculated fields and under the
// filter. A query that gave rows it no longer holds is closed after, a failure
// midway too; one that had fetched every row, or a memory table, stays as it was.
TEST_F(QueryTest, APassOverEveryRowReadsEachOnceAndClosesAQueryThatDroppedRows)
{
    auto q = entries();
    q->addCalculatedField("DOBRO", FieldType::Integer);
    q->onCalcFields = [](DataSet& d) { d.fieldByName("DOBRO").setValue(d.fieldByName("SEQ").asInteger() * 2); };
    q->onFilterRecord = [](DataSet& d) { return d.fieldByName("SEQ").asInteger() != 2; };
    // Takes any DataSet, which lets the same pass run over a query and over a memory table. For
    // each row it notes SEQ and its double, so "3:6" shows that the calculated field belonged to
    // the row being read.
    const auto passar = [](DataSet& d) {
        QStringList vistas;
        d.forEachRowOnce([&] { vistas << d.fieldByName("SEQ").asString() + ":" + d.fieldByName("DOBRO").asString(); });
        return vistas;
    };

    q->setFiltered(true);
    q->open();
    ASSERT_EQ(q->fetchedCount(), 1);
    EXPECT_EQ(passar(*q), (QStringList{"1:2", "3:6"}));
    EXPECT_FALSE(q->isActive());

    q->setFiltered(false);
    q->open();
    // Going to the last row fetches the rest. The pass then works on rows the query holds, so it
    // stays open and is back on the row it stood on.
    q->last();
    q->first();
    EXPECT_EQ(passar(*q), (QStringList{"1:2", "2:4", "3:6"}));
    EXPECT_TRUE(q->isActive());
    EXPECT_EQ(q->recordCount(), 3);
    EXPECT_EQ(q->fieldByName("SEQ").asInteger(), 1);

    q->close();
    q->open();
    int vistas = 0;
    // Aborts on the second row, which came straight from the cursor and is not held. The query can
    // no longer show its full result, so it must end closed here as well.
    EXPECT_THROW(q->forEachRowOnce([&] {
        if (++vistas == 2)
            throw Abort();
    }),
                 Abort);
    EXPECT_FALSE(q->isActive());

    ClientDataSet memoria;
    memoria.addField("SEQ", FieldType::Integer);
    memoria.addField("DOBRO", FieldType::Integer);
    memoria.createDataSet();
    for (int i = 1; i <= 2; ++i) {
        memoria.append();
        memoria.fieldByName("SEQ").setValue(i);
        memoria.fieldByName("DOBRO").setValue(i * 2);
        memoria.post();
    }
    EXPECT_EQ(passar(memoria), (QStringList{"1:2", "2:4"}));
    EXPECT_TRUE(memoria.isActive());
    EXPECT_EQ(memoria.recordCount(), 2);
}

TEST_F(QueryTest, AQueryThatOutlivesItsConnectionLetsGoOfItsStatementsWithoutTouchingIt)
{
    // A window freed after the data module: its query, with a cursor half read and
    // update statements prepared, outlives the connection it was made on.
    auto q = entries();
    q->open();
    q->edit();
    q->fieldByName("NOTE").setValue("editada");
    q->post();
    // Keeps the edit for the new connection at the end to find, while the retained transaction
    // leaves the cursor open and half read.
    conn->shared().commitRetaining();
    ASSERT_FALSE(q->eof());
    conn.reset();
    // What it read stays; nothing more comes.
    EXPECT_EQ(q->fieldByName("NOTE").asString(), "editada");
    // One row was fetched, so the first move already meets the end; the further ones show that
    // moving on without a connection stays harmless.
    for (int i = 0; i < 3; ++i)
        q->next();
    EXPECT_TRUE(q->eof());
    q->close();
    q.reset();
    // Freed without writing into the connection's freed memory: a new one works on.
    conn = std::make_unique<Connection>(params);
    conn->open();
    EXPECT_EQ(listOf("select NOTE as X from ENT order by SEQ"), "editada,nota 2,nota 3");
}
