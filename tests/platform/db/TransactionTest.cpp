/*
 * Checks, against a Firebird database, how units of work nest inside a connection's shared
 * transaction and how commits, lock waits and lost connections behave. The usual path is to write
 * through conn, end or abandon a UnitOfWork, then compare the rows left. A unit's commit only
 * keeps its writes in the shared transaction; they become durable, and visible to another
 * attachment, when that transaction itself commits. Reads through second() therefore have to
 * follow a commit, while reads through conn also see its pending rows.
 */
#include "DbFixture.h"

#include <QElapsedTimer>
#include <functional>
#include <QtGlobal>

using namespace ctb::db;

// Row 1 belongs to the shared transaction, not to the unit, so undoing the unit must take row 2
// and leave row 1. The key violation skips unit.commit(), and unwinding destroys the unit, which
// undoes it. A later unit then adds 3, giving 1 and 3.
TEST_F(DbTest, AFailedUnitUndoesOnlyItsOwnWrites)
{
    ddl("create table T (ID integer not null primary key)");
    exec("insert into T values (1)");  // another window's posted, uncommitted row
    try {
        UnitOfWork unit(conn->shared());
        exec("insert into T values (2)");
        exec("insert into T values (1)");  // key violation
        unit.commit();
        FAIL() << "the duplicate was accepted";
    } catch (const KeyViolation&) {
    }
    {
        UnitOfWork unit(conn->shared());
        exec("insert into T values (3)");
        unit.commit();
    }
    conn->shared().commitRetaining();
    auto other = second();
    Statement s(*other, "select ID from T order by ID");
    s.execute();
    QList<qint64> ids;
    while (s.fetch())
        ids << s.value(0).asInt();
    EXPECT_EQ(ids, (QList<qint64>{1, 3}));
}

// A block that deletes and hands back rows as it goes is read as a cursor, and
// writes all the same: its unit undoes it, and the transaction holds its work.
TEST_F(DbTest, ASelectableBlockThatWritesIsUndoneWithItsUnit)
{
    ddl("create table T (ID integer not null primary key)");
    exec("insert into T values (1)");
    exec("insert into T values (2)");
    conn->shared().commitRetaining();
    const QString block = "execute block returns (gone integer) as begin "
                          "for select ID from T into :gone do begin delete from T where ID = :gone; suspend; end end";
    try {
        UnitOfWork unit(conn->shared());
        // Declared after the unit, so unwinding destroys it first: the cursor is gone before the
        // unit undoes the deletes made through it.
        Statement s(*conn, block);
        s.execute();
        int read = 0;
        // The block deletes as it advances, one row for each suspend, so it has to be read to the
        // end for both rows to be gone.
        while (s.fetch())
            ++read;
        EXPECT_EQ(read, 2);
        EXPECT_TRUE(conn->shared().hasPendingWork());
        // Accepted only because the block has just deleted row 2; the repeat then breaks the key.
        // Undoing the unit removes this new row and brings back the two deleted ones, hence the
        // final count of 2.
        exec("insert into T values (2)");
        exec("insert into T values (2)");  // key violation
        unit.commit();
        FAIL() << "the duplicate was accepted";
    } catch (const KeyViolation&) {
    }
    EXPECT_EQ(count(*conn, "T"), 2);
}

// The cursor reads 10 of the rows 0 to 499 before the commit and must deliver the other 490 after
// it. A cursor closed by the commit would leave the total short of 500.
TEST_F(DbTest, CommitRetainingKeepsAHalfFetchedCursorAndIsSeenAtOnce)
{
    ddl("create table T (ID integer not null primary key)");
    ddl("create table U (ID integer not null primary key)");
    conn->execute("execute block as declare i integer = 0; begin while (i < 500) do begin "
                  "insert into T values (:i); i = i + 1; end end");
    conn->shared().commitRetaining();

    auto other = second();
    Statement cursor(*conn, "select ID from T order by ID");
    cursor.execute();
    int fetched = 0;
    // The limit is tested before the fetch, so the loop stops at 10 without taking an eleventh row
    // that would go uncounted and make the total 499.
    while (fetched < 10 && cursor.fetch())
        ++fetched;
    exec("insert into U values (1)");
    conn->shared().commitRetaining();
    // Read committed: the other attachment's running transaction sees it now.
    EXPECT_EQ(count(*other, "U"), 1);
    while (cursor.fetch())
        ++fetched;
    EXPECT_EQ(fetched, 500);
}

// Two attachments want the same row. While conn holds its update uncommitted, the other one must
// wait and then give up with LockConflict; the elapsed time has to show both a real wait, at least
// 1 second, and an end to it, under 8.
TEST_F(DbTest, ALockedRowTimesOutInsteadOfHanging)
{
    ddl("create table T (ID integer not null primary key, V integer)");
    exec("insert into T values (1, 0)");
    conn->shared().commitRetaining();
    exec("update T set V = 1 where ID = 1");  // held, not committed

    auto other = second(2);
    QElapsedTimer timer;
    timer.start();
    try {
        other->execute("update T set V = 2 where ID = 1");
        FAIL() << "the locked row was updated";
    } catch (const LockConflict& e) {
        EXPECT_TRUE(e.userText().startsWith("O registro está sendo alterado por outro usuário."));
    }
    EXPECT_GE(timer.elapsed(), 1000);  // the engine's lock timer is coarse
    EXPECT_LT(timer.elapsed(), 8000);

    // A snapshot that saw the row before it changed has an update conflict instead.
    auto snapshot = other->beginTransaction({Isolation::Snapshot, false});
    EXPECT_EQ(other->scalar("select V from T", {}, snapshot.get()).asInt(), 0);
    // The snapshot has to be running before this commit. It keeps seeing V = 0 while V = 1 is now
    // the committed version, so its own update fails as a conflict with a newer version, no longer
    // as a wait for a lock.
    conn->shared().commitRetaining();
    EXPECT_THROW(other->execute("update T set V = 3 where ID = 1", {}, snapshot.get()), UpdateConflict);
    snapshot->rollback();

    other->execute("update T set V = 2 where ID = 1");  // committed now, so free
    other->shared().commitRetaining();
    EXPECT_EQ(conn->scalar("select V from T").asInt(), 2);
}

TEST_F(DbTest, TheSharedTransactionIsNeverRolledBackButAnOwnOneMayBe)
{
    ddl("create table T (ID integer not null primary key)");
    EXPECT_THROW(conn->shared().rollback(), UsageError);
    EXPECT_THROW(conn->shared().rollbackRetaining(), UsageError);

    // One transaction object goes through its endings in turn: row 1 is undone and the transaction
    // goes on, row 2 is committed and it goes on again, row 3 is undone and it ends. The list
    // below is therefore just 2.
    auto own = conn->beginTransaction();
    conn->execute("insert into T values (1)", {}, own.get());
    own->rollbackRetaining();
    conn->execute("insert into T values (2)", {}, own.get());
    own->commitRetaining();
    conn->execute("insert into T values (3)", {}, own.get());
    own->rollback();
    EXPECT_FALSE(own->isActive());
    EXPECT_EQ(conn->scalar("select list(ID) from T").asString(), "2");
    // A savepoint's name is part of the statement text and cannot be bound as a parameter, so a
    // name that is more than an identifier must be refused.
    EXPECT_THROW(conn->shared().setSavepoint("x; drop table T"), UsageError);
}

namespace {
// Global because qInstallMessageHandler takes a plain function pointer, which cannot carry a
// capture. It keeps its contents between uses, so clear it before each one.
QStringList g_warnings;
void captureWarnings(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    if (type == QtWarningMsg)
        g_warnings << msg;
}
}  // namespace

TEST_F(DbTest, ClosingWithPendingWorkRollsBackAndSaysSo)
{
    ddl("create table T (ID integer not null primary key)");
    exec("insert into T values (1)");
    conn->shared().commitRetaining();
    exec("insert into T values (2)");

    g_warnings.clear();
    auto previous = qInstallMessageHandler(captureWarnings);
    conn->close();
    // Put back before the assertions: ASSERT_EQ returns from the test when it fails, and the
    // handler would stay installed for whatever runs next. The size check also guards the index
    // into g_warnings.
    qInstallMessageHandler(previous);
    ASSERT_EQ(g_warnings.size(), 1);
    EXPECT_TRUE(g_warnings[0].contains("uncommitted work rolled back"));

    conn->open();
    // Row 2 was never committed, so only row 1 is found. Counting writes nothing, which the silent
    // close below depends on.
    EXPECT_EQ(count(*conn, "T"), 1);
    g_warnings.clear();
    previous = qInstallMessageHandler(captureWarnings);
    conn->close();  // nothing pending: nothing to say
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_warnings.isEmpty());
}

TEST_F(DbTest, NestedUnitsUndoOnlyTheirOwnWrites)
{
    ddl("create table T (ID integer not null primary key)");
    Transaction& tx = conn->shared();
    {
        UnitOfWork outer(tx);
        exec("insert into T values (10)");
        {
            UnitOfWork inner(tx);
            exec("insert into T values (11)");
        }  // ends without commit
        {
            UnitOfWork inner(tx);
            inner.lastWriteFollows();
            // EXPECT_THROW catches the violation here, so the inner unit ends at its brace with no
            // exception in flight. The outer unit's own row 10 must survive that.
            EXPECT_THROW(exec("insert into T values (10)"), KeyViolation);
        }
        {
            UnitOfWork inner(tx);
            exec("insert into T values (12)");
            inner.commit();
        }
        outer.commit();
    }
    {
        // The inner unit's commit holds only as long as the unit around it: this one ends without
        // commit, so 14 goes together with 13.
        UnitOfWork dropped(tx);
        exec("insert into T values (13)");
        {
            UnitOfWork inner(tx);
            exec("insert into T values (14)");
            inner.commit();
        }
    }
    // Read through conn, since nothing here commits the transaction. The inner select sorts first
    // because the order of list() follows the rows it is fed.
    EXPECT_EQ(conn->scalar("select list(ID) from (select ID from T order by ID)").asString(), "10,12");
}

TEST_F(DbTest, EveryLockWaitHasALimitAndNotWaitingFailsAtOnce)
{
    // Values just outside the accepted range, zero and one past the maximum, and a negative one.
    // Both beginTransaction and open must refuse them, and a refused open must leave the
    // connection closed.
    for (int seconds : {0, -5, MaxLockTimeoutSeconds + 1}) {
        TransactionOptions own;
        own.lockTimeoutSeconds = seconds;
        EXPECT_THROW(conn->beginTransaction(own), UsageError) << seconds;
        auto p = params;
        p.lockTimeoutSeconds = seconds;
        Connection c(p);
        EXPECT_THROW(c.open(), UsageError) << seconds;
        EXPECT_FALSE(c.isOpen());
    }

    ddl("create table T (ID integer not null primary key, V integer)");
    exec("insert into T values (1, 0)");
    conn->shared().commitRetaining();
    exec("update T set V = 1 where ID = 1");  // held, not committed
    auto other = second();
    TransactionOptions noWait;
    noWait.wait = false;
    auto tx = other->beginTransaction(noWait);
    QElapsedTimer timer;
    timer.start();
    EXPECT_THROW(other->execute("update T set V = 2 where ID = 1", {}, tx.get()), LockConflict);
    EXPECT_LT(timer.elapsed(), 1000);
}

// A unit's savepoint is released with the next write or savepoint, or never when
// a commit comes first: the undo stays exact either way.
TEST_F(DbTest, AFinishedUnitsSavepointGoesWithTheNextWriteOrTheCommit)
{
    ddl("create table T (ID integer not null primary key)");
    Transaction& tx = conn->shared();
    {
        UnitOfWork first(tx);
        exec("insert into T values (1)");
        exec("insert into T values (2)");
        first.commit();
    }
    {
        // This local hides second() until the block ends; the call further down works because it
        // is outside.
        UnitOfWork second(tx);  // the same name as the first's, still not released
        exec("insert into T values (3)");
        exec("insert into T values (4)");
    }  // ends without commit: only its own rows go
    exec("insert into T values (5)");  // a write outside any unit
    {
        UnitOfWork third(tx);
        exec("insert into T values (6)");
        exec("insert into T values (7)");
        third.commit();
    }
    tx.commitRetaining();
    // The commit ended the third's savepoint with the transaction's work.
    EXPECT_ANY_THROW(conn->execute("ROLLBACK TO SAVEPOINT UOW_1"));
    EXPECT_ANY_THROW(conn->execute("RELEASE SAVEPOINT UOW_1"));
    {
        UnitOfWork outer(tx);
        exec("insert into T values (8)");
        {
            UnitOfWork inner(tx);
            exec("insert into T values (9)");
            exec("insert into T values (10)");
            inner.commit();  // its release waits
        }
        exec("insert into T values (11)");
    }  // the outer undoes the inner's committed rows with its own
    {
        UnitOfWork rolled(tx);
        exec("insert into T values (12)");
        exec("insert into T values (13)");
        rolled.rollback();
    }
    {
        UnitOfWork last(tx);
        exec("insert into T values (14)");
        exec("insert into T values (15)");
        last.commit();
    }
    tx.commitRetaining();
    auto other = second();
    // Missing are 3 and 4, undone with the second unit, 8 to 11 with the outer one, and 12 and 13
    // by the explicit rollback. Row 5 stays because it was written between units.
    EXPECT_EQ(other->scalar("select list(ID) from (select ID from T order by ID)").asString(), "1,2,5,6,7,14,15");
}

// The connection lost at any step of a unit of work: the unit's undo fails with
// the lost connection, the close after it lets go of everything without a crash,
// and each unit is whole: what a commit made durable is there, the rest is not.
TEST_F(DbTest, AConnectionLostAtAnyStepOfAUnitIsClosedWithoutACrash)
{
    // C is the index of the case in casos, and the check at the end counts by it. Each case must
    // write its own position, so inserting one in the middle means renumbering those after it.
    ddl("create table T (C integer not null, ID integer not null, primary key (C, ID))");
    const struct Caso {
        const char* quando;
        int duraveis;  // rows of the case a commit made durable before the loss
        // Each case must touch the server again after calling `perder`, because the loop expects
        // ConnectionLost to come out of it.
        std::function<void(Connection&, const std::function<void()>&)> passos;  // the loss comes by `perder`
    } casos[] = {
        {"before the unit's first write", 0,
         [](Connection& c, const std::function<void()>& perder) {
             UnitOfWork u(c.shared());
             perder();
             c.execute("insert into T values (0, 1)");
         }},
        {"after the unit's savepoint was set", 0,
         [](Connection& c, const std::function<void()>& perder) {
             UnitOfWork u(c.shared());
             c.execute("insert into T values (1, 1)");
             c.execute("insert into T values (1, 2)");
             perder();
             c.execute("insert into T values (1, 3)");
         }},
        {"with a finished unit's savepoint waiting for its release", 0,
         [](Connection& c, const std::function<void()>& perder) {
             {
                 UnitOfWork u(c.shared());
                 c.execute("insert into T values (2, 1)");
                 c.execute("insert into T values (2, 2)");
                 u.commit();
             }
             perder();
             UnitOfWork u(c.shared());
             c.execute("insert into T values (2, 3)");
         }},
        {"inside a nested unit", 2,
         [](Connection& c, const std::function<void()>& perder) {
             {
                 UnitOfWork u(c.shared());
                 c.execute("insert into T values (3, 1)");
                 c.execute("insert into T values (3, 2)");
                 u.commit();
             }
             c.shared().commitRetaining();
             UnitOfWork fora(c.shared());
             c.execute("insert into T values (3, 3)");
             // Unwinding destroys dentro before fora, both on a dead connection. An exception
             // leaving either destructor at that point would terminate the program.
             UnitOfWork dentro(c.shared());
             c.execute("insert into T values (3, 4)");
             c.execute("insert into T values (3, 5)");
             perder();
             c.execute("insert into T values (3, 6)");
         }},
        {"with a cursor half read", 0,
         [](Connection& c, const std::function<void()>& perder) {
             UnitOfWork u(c.shared());
             c.execute("insert into T values (4, 1)");
             c.execute("insert into T values (4, 2)");
             Statement s(c, "select ID from T");
             s.execute();
             s.fetch();
             perder();
             while (s.fetch()) {  // a server's client may hold the rest already
             }
             // The loop above may end normally on rows already held by the client, so this insert
             // is what surely needs the server and meets the loss.
             c.execute("insert into T values (4, 3)");
         }},
        {"before the commit", 0,
         [](Connection& c, const std::function<void()>& perder) {
             {
                 UnitOfWork u(c.shared());
                 c.execute("insert into T values (5, 1)");
                 c.execute("insert into T values (5, 2)");
                 u.commit();
             }
             perder();
             // The unit has committed but the transaction has not, so losing the connection here
             // must leave none of its rows.
             c.shared().commitRetaining();
         }},
    };
    auto admin = second();
    for (int i = 0; i < int(std::size(casos)); ++i) {
        const Caso& caso = casos[i];
        SCOPED_TRACE(caso.quando);
        if (!conn->isOpen())
            conn->open();
        // Asked again for each case, since a reopened connection is a new attachment with another
        // id.
        const qint64 id = conn->scalar("select current_connection from rdb$database").asInt();
        const auto perder = [&] {
            // A new transaction each time: the monitoring tables are read once a transaction.
            admin->execute("delete from mon$attachments where mon$attachment_id = :id", {{"id", id}});
            // A plain commit ends the transaction. commitRetaining would carry its context on, and
            // the next case's attachment would be looked up in the old monitoring snapshot.
            admin->shared().commit();
        };
        EXPECT_THROW(caso.passos(*conn, perder), ConnectionLost);
        // Must succeed on the lost connection, and lets the next case reopen conn. The count then
        // goes through admin, which sees only what was committed.
        conn->close();
        EXPECT_EQ(admin->scalar("select count(*) from T where C = :c", {{"c", i}}).asInt(), caso.duraveis);
    }
}
