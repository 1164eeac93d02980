/*
 * Runs the database layer against a real Firebird database, covering creation, typed errors, reuse
 * of prepared statements, the plan watcher and the loss of an attachment, then checks parameter
 * parsing and connection settings without one. The DbTest cases work through the fixture's open
 * connection and its shared transaction, adding a second attachment where two parties are needed.
 * The settings cases write small INI files and read them back through
 * ConnectionParams::fromSettings. The plan watcher, the environment variables and the working
 * folder belong to the whole process, so a case that sets one clears or restores it before the
 * next case runs.
 */
#include "DbFixture.h"
#include "Plans.h"
#include "SqlParams.h"
#include "TestThread.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <ibase.h>

using namespace ctb::db;

TEST_F(DbTest, CreatesDialect3Utf8WithThePageSize)
{
    // System tables hold names in fixed-width CHAR columns padded with blanks, hence the trimming
    // before the comparison.
    EXPECT_EQ(conn->scalar("select rdb$character_set_name from rdb$database").asString().trimmed(), "UTF8");
    EXPECT_EQ(conn->scalar("select mon$sql_dialect from mon$database").asInt(), 3);
    EXPECT_EQ(conn->scalar("select mon$page_size from mon$database").asInt(), params.pageSize);
    // The character set of the attachment is separate from the database default checked above: a
    // UTF8 database can still be reached through a connection that uses another one.
    EXPECT_EQ(conn->scalar("select c.rdb$character_set_name from mon$attachments a join rdb$character_sets c "
                           "on c.rdb$character_set_id = a.mon$character_set_id "
                           "where a.mon$attachment_id = current_connection")
                  .asString()
                  .trimmed(), "UTF8");
    // create() left the connection attached; the same object must also be able to attach to the
    // database once it exists.
    conn->close();
    EXPECT_FALSE(conn->isOpen());
    conn->open();
    EXPECT_EQ(conn->scalar("select 1 + 1 from rdb$database").asInt(), 2);
}

TEST_F(DbTest, ErrorsAreTypedWithCodesAndPortugueseText)
{
    ddl("create table T (ID integer not null primary key, C char(2), N numeric(18,2))");
    // This row is not committed, so the count at the end also shows that a failed statement undoes
    // its own work and not the transaction around it.
    exec("insert into T (ID) values (1)");
    try {
        exec("insert into T (ID) values (1)");
        FAIL() << "duplicate key accepted";
    } catch (const KeyViolation& e) {
        EXPECT_EQ(e.gdsCode(), isc_unique_key_violation);
        EXPECT_EQ(e.sqlState(), "23000");
        EXPECT_EQ(e.userText(), "Já existe um registro com esta chave.");
        EXPECT_TRUE(e.engineText().contains("PRIMARY")) << e.engineText().toStdString();
        EXPECT_TRUE(e.context().contains("insert into T"));
    }
    // Three characters do not fit char(2), and the engine must refuse them rather than cut the
    // text.
    EXPECT_THROW(exec("insert into T (ID, C) values (2, :c)", {{"c", "abc"}}), StringTruncation);
    // A numeric(18,2) is a 64-bit integer holding hundredths: 1e17 becomes 1e19, above the limit
    // of about 9.22e18.
    EXPECT_THROW(exec("update T set N = :n", {{"n", 1e17}}), NumericOverflow);
    try {
        exec("selec 1 from rdb$database");
        FAIL();
    } catch (const DbError& e) {
        // A syntax error has no exception type of its own, so callers recognise it by the SQL code
        // and show only the general sentence to the user.
        EXPECT_EQ(e.kind(), DbError::Kind::Other);
        EXPECT_EQ(e.sqlCode(), -104);
        EXPECT_EQ(e.userText(), "Erro no banco de dados.");  // the engine's words are the detail
        EXPECT_TRUE(e.engineText().contains("Token unknown")) << e.engineText().toStdString();
    }
    // The failed statements left the first row alone.
    EXPECT_EQ(count(*conn, "T"), 1);
}

namespace {
// Statements of this attachment the server holds prepared whose text starts so.
qint64 preparedOnServer(Connection& conn, const QString& start)
{
    auto tx = conn.beginTransaction();  // a fresh snapshot of the monitoring tables
    // The query's own text begins with "select count(*) from mon$statements", so a short prefix
    // such as "select " counts this statement too.
    return conn.scalar("select count(*) from mon$statements where mon$attachment_id = current_connection "
                       "and mon$sql_text starting with :s",
                       {{"s", start}}, tx.get())
        .asInt();
}
}  // namespace

TEST_F(DbTest, AStatementRunAgainIsNotCompiledAgainAndStillSeesTheTableAsChanged)
{
    ddl("create table T (A integer)");
    for (int a : {1, 2, 3})
        exec("insert into T (A) values (:a)", {{"a", a}});
    // With rows 1, 2 and 3 stored, a = 1 finds 3 rows and a = 4 finds none, which is 4 - a. The
    // prefix counted afterwards stops before the parameter, because the server's copy of the text
    // has a question mark where :a was written.
    for (int a : {1, 2, 3, 4})
        EXPECT_EQ(conn->scalar("select count(*) from T where A >= :a", {{"a", a}}).asInt(), 4 - a);
    // Four runs, one statement prepared on the server.
    EXPECT_EQ(preparedOnServer(*conn, "select count(*) from T where A >= "), 1);

    {
        // The inner scope ends this Statement before the table is altered, so only what the
        // connection itself keeps prepared could still refer to the old layout.
        Statement s(*conn, "select * from T");
        s.execute();
        EXPECT_EQ(s.columnCount(), 1);
    }
    // ddl() commits, and the new column has to be committed before the update below can name it.
    ddl("alter table T add B integer");
    exec("update T set B = A * 10");
    {
        Statement s(*conn, "select * from T order by A");
        s.execute();
        ASSERT_EQ(s.columnCount(), 2);
        ASSERT_TRUE(s.fetch());
        // Column indexes start at 0, so value(1) is B, and the first row has A = 1 and B = 1 * 10.
        EXPECT_EQ(s.value(1).asInt(), 10);
    }
    // No statement kept aside holds the table.
    ddl("drop table T");
    // scalar() gives a null value when the query returns no row, so null here means the table is
    // gone from the catalogue.
    EXPECT_TRUE(conn->scalar("select 1 from rdb$relations where rdb$relation_name = 'T'").isNull());
}

// Routines build the same insert anew for every row: the statement comes back
// prepared with the last row's input layout, and a row whose values have other
// types (a null, a number given as text, a longer text, a blob) still goes in whole.
TEST_F(DbTest, AStatementBuiltAgainTakesRowsOfOtherTypes)
{
    ddl("create table T (K integer, S varchar(10), N numeric(15, 2), M blob sub_type text)");
    // One text serves all the rows, so from the second row on, the insert can meet a statement
    // already prepared for values of other types.
    const QString insert = "insert into T (K, S, N, M) values (:k, :s, :n, :m)";
    // Longer than the 32765 bytes a Firebird varchar can hold, so this text can only arrive whole
    // as a blob.
    const QString longText(40000, QChar(u'x'));
    // The value types change from row to row. N comes as a scaled number, an integer, a text and a
    // scaled number again; S goes from short text to null to exactly ten characters, the full
    // width of the column; M goes from short to very long to null.
    const std::vector<Params> rows{
        {{"k", 1}, {"s", "a"}, {"n", Value(ctb::Scaled::parse("1.50").value())}, {"m", "curto"}},
        {{"k", 2}, {"s", Value()}, {"n", 7}, {"m", longText}},
        {{"k", 3}, {"s", "0123456789"}, {"n", "3.25"}, {"m", Value()}},
        {{"k", 4}, {"s", "b"}, {"n", Value(ctb::Scaled::parse("2.5").value())}, {"m", "ção"}},
    };
    for (const Params& row : rows)
        exec(insert, row);
    Statement s(*conn, "select K, S, N, char_length(M), M from T order by K");
    s.execute();
    // An empty text stands for a null S and -1 for a null M. The last length is 3 because
    // char_length counts characters: "ção" takes five bytes in UTF-8.
    const std::vector<std::tuple<QString, QString, qint64>> expected{
        {"a", "1.50", 5}, {"", "7.00", 40000}, {"0123456789", "3.25", -1}, {"b", "2.50", 3}};
    for (const auto& [text, number, length] : expected) {
        ASSERT_TRUE(s.fetch());
        EXPECT_EQ(s.value(1).isNull() ? QString() : s.value(1).asString(), text);
        EXPECT_EQ(QString::fromStdString(s.value(2).asScaled().rescaled(2).toString()), number);
        EXPECT_EQ(s.value(3).isNull() ? -1 : s.value(3).asInt(), length);
    }
    EXPECT_FALSE(s.fetch());
}

TEST_F(DbTest, StatementsKeptPreparedAreFewAndGoWithTheConnection)
{
    // The number is written into the text instead of passed as a parameter, so each of the 200
    // runs is a different statement.
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(conn->scalar(QStringLiteral("select %1 from rdb$database").arg(i)).asInt(), i);
    const qint64 kept = preparedOnServer(*conn, "select ");
    EXPECT_GE(kept, 2);  // the recent ones besides this count
    EXPECT_LE(kept, 70);  // a bounded few, not one per text run
    // Closing frees them: the same texts run on a new attachment.
    conn->close();
    conn->open();
    // This is the last text of the loop, so it is among the likeliest to have been kept at the
    // close. A handle left over from the old attachment would fail here.
    EXPECT_EQ(conn->scalar(QStringLiteral("select %1 from rdb$database").arg(199)).asInt(), 199);
}

TEST_F(DbTest, ThePlanWatcherHearsEveryThreadsStatementsOneAtATime)
{
    // Two attachments prepare at once, one on another thread (as a search's
    // counts do): a watcher that keeps a list must never be entered twice.
    ddl("create table T (N integer)");
    // The first counts the calls now inside the watcher, the second keeps the highest such count
    // seen, and the third counts the two queries the test is about. They are atomic because the
    // watcher is called from both threads.
    std::atomic<int> dentro{0}, maximo{0}, ouvidas{0};
    watchPlans([&](const QString& sql, const QString& plano) {
        // When calls are properly serialised nobody else comes in, so each call waits out the full
        // 40 * 5 = 200 ms. If they overlapped, the count would reach 2 and end the wait early.
        const int agora = ++dentro;
        // Gives the other thread the time to come in, were it let in.
        for (int i = 0; i < 40 && dentro.load() < 2; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        maximo = std::max({maximo.load(), agora, dentro.load()});
        // Other statements may be heard as well; only the two test queries match. T has no index,
        // so their plan has to be a full scan.
        if (sql.contains("from T where N") && plano.contains("Full Scan"))
            ++ouvidas;
        --dentro;
    });
    // Clears the watcher however the test ends. It is declared after the counters and so destroyed
    // before them, which keeps the watcher from outliving the variables it captured by reference.
    struct Parar {
        ~Parar() { watchPlans(nullptr); }
    } parar;
    // Each thread gets an attachment of its own, so the two prepares can really meet inside the
    // watcher instead of queueing on one connection.
    auto outra = second();
    ctb::test::TestThread linha([&] { outra->scalar("select count(*) from T where N = 1"); });
    conn->scalar("select count(*) from T where N = 2");
    // Both queries must have finished before the counters are read.
    linha.join();
    EXPECT_EQ(ouvidas.load(), 2);
    EXPECT_EQ(maximo.load(), 1);
}

TEST_F(DbTest, ThePlanWatcherHearsEveryStatementThatReadsATable)
{
    // A merge and an insert from a select read their source as a select does; an
    // insert of values reads nothing and has no plan.
    ddl("create table T (N integer)");
    ddl("create table U (N integer)");
    struct Caso {
        const char* sql;
        bool ouvida;
    };
    // T stays empty throughout: a plan comes from preparing the statement, so the watcher must
    // hear it even when no row is read.
    const Caso casos[] = {
        {"insert into U select N from T where N = 1", true},
        {"merge into U using T on U.N = T.N when not matched then insert (N) values (T.N)", true},
        {"update T set N = 2 where N = 3 returning N", true},
        {"delete from T where N = 4", true},
        {"select count(*) from T", true},
        {"insert into U (N) values (5)", false},
    };
    std::vector<std::pair<QString, QString>> ouvidas;
    watchPlans([&](const QString& sql, const QString& plano) { ouvidas.emplace_back(sql, plano); });
    struct Parar {
        ~Parar() { watchPlans(nullptr); }
    } parar;
    for (const Caso& c : casos) {
        // Emptied for each case, so the single entry expected below can only come from this
        // statement.
        ouvidas.clear();
        conn->execute(QString::fromLatin1(c.sql));
        if (!c.ouvida) {
            EXPECT_TRUE(ouvidas.empty()) << c.sql;
            continue;
        }
        // An ASSERT and not an EXPECT, because the next lines read element 0.
        ASSERT_EQ(ouvidas.size(), 1u) << c.sql;
        EXPECT_EQ(ouvidas[0].first, QString::fromLatin1(c.sql));
        // T is the table being read in every case that expects a plan, while U is only a target;
        // finding T shows that the plan covers the source.
        EXPECT_TRUE(ouvidas[0].second.contains(QLatin1String("Table \"T\""))) << c.sql << "\n"
                                                                               << ouvidas[0].second.toStdString();
    }
}

TEST_F(DbTest, AConnectionShutDownByTheServerReportsTheLoss)
{
    // The id is read while the connection still works, since the second attachment needs it to
    // name its target.
    const qint64 id = conn->scalar("select current_connection from rdb$database").asInt();
    auto admin = second();
    // Deleting a row of mon$attachments is Firebird's way to end that attachment. The victim
    // learns of it only at its next statement, which must fail as ConnectionLost and not as a
    // general error.
    admin->execute("delete from mon$attachments where mon$attachment_id = :id", {{"id", id}});
    admin->shared().commit();
    EXPECT_THROW(conn->scalar("select 1 from rdb$database"), ConnectionLost);
}

TEST(SqlParams, NamedParametersOutsideQuotesAndComments)
{
    // Holds one marker of each kind: inside a string, a quoted identifier, a line comment and a
    // block comment, where it must stay as written, and in plain SQL, where it becomes a question
    // mark.
    auto p = parseNamedParams("select ':x', \":y\" from T -- :z\n where A = :a and B = :B_2 /* :w */ or A = :a and C = ?");
    EXPECT_EQ(p.sql, "select ':x', \":y\" from T -- :z\n where A = ? and B = ? /* :w */ or A = ? and C = ?");
    // There is one name per question mark, in order. A repeated parameter is listed again, and a
    // bare question mark gets an empty name, so positions always match the markers.
    EXPECT_EQ(p.names, (QStringList{"a", "B_2", "a", ""}));
    // A doubled quote does not end the string, so :no is still inside it.
    EXPECT_EQ(parseNamedParams("select 'it''s :no' from T where X = :OLD_X").names, QStringList{"OLD_X"});
    // Only the input parameter in the header is replaced. After "as", :n and :i refer to variables
    // of the block and have to reach the engine untouched.
    auto block = parseNamedParams("execute block (n integer = :n) returns (r integer) as declare i integer; "
                                  "begin r = :n; i = :i; suspend; end");
    EXPECT_EQ(block.names, QStringList{"n"});
    EXPECT_TRUE(block.sql.endsWith("as declare i integer; begin r = :n; i = :i; suspend; end"));
}

TEST(ConnectionParams, ServerOrEmbeddedAndCredentialsOutsideTheCode)
{
    ConnectionParams p;
    for (const char* server : {"localhost:/data/a.fdb", "db.local/3051:/data/a.fdb", "host:C:\\a.fdb"}) {
        p.database = server;
        EXPECT_TRUE(p.isServer()) << server;
    }
    // The last path contains a colon and is still a file, so a colon alone does not make a server
    // address.
    for (const char* file : {"/data/a.fdb", "data/a.fdb", "./a:b.fdb"}) {
        p.database = file;
        EXPECT_FALSE(p.isServer()) << file;
    }

    QTemporaryDir dir;
    const QString ini = dir.filePath("ctb.ini"), secret = dir.filePath("secret");
    {
        // QSettings writes its values out when destroyed, and the inner scope makes that happen
        // before the file is read again below.
        QSettings s(ini, QSettings::IniFormat);
        s.setValue("Database/Path", "h/3051:/d/x.fdb");
        s.setValue("Database/User", "CONTADOR");
        s.setValue("Database/PasswordFile", secret);
        s.setValue("Database/LockTimeout", 7);
    }
    QFile f(secret);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The line break that an editor leaves at the end of the file must not become part of the
    // password.
    f.write("s3nh4\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Variables set in the caller's environment would win over the file and hide what is being
    // tested.
    qunsetenv("CTB_DATABASE");
    qunsetenv("CTB_DB_PASSWORD");
    QSettings s(ini, QSettings::IniFormat);
    auto read = ConnectionParams::fromSettings(s, "/default.fdb");
    EXPECT_EQ(read.database, "h/3051:/d/x.fdb");
    EXPECT_EQ(read.user, "CONTADOR");
    EXPECT_EQ(read.password, "s3nh4");
    EXPECT_EQ(read.lockTimeoutSeconds, 7);

    qputenv("CTB_DB_PASSWORD", "from-env");
    EXPECT_EQ(ConnectionParams::fromSettings(s, "/default.fdb").password, "from-env");
    qunsetenv("CTB_DB_PASSWORD");

    // The variable is already cleared, so the password has to come from the file, which is now
    // readable by other users and must be refused.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    EXPECT_THROW(ConnectionParams::fromSettings(s, "/default.fdb"), std::runtime_error);
}

namespace {
// Writes a [Database] section with `line` and reads it back.
ConnectionParams readSettings(const QString& ini, const QByteArray& line)
{
    QFile f(ini);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + ini.toStdString());
    // An empty line leaves the section without keys, which is how the tests ask for the defaults.
    f.write("[Database]\n" + line + "\n");
    f.close();
    QSettings s(ini, QSettings::IniFormat);
    return ConnectionParams::fromSettings(s, "/default/ctb.fdb");
}

QString refusal(const std::function<void()>& read)
{
    // Returns the error's message, or a fixed text if nothing was thrown, so an unexpected
    // acceptance shows up as a plain mismatch in the caller's comparison.
    try {
        read();
    } catch (const std::runtime_error& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("(accepted)");
}
}  // namespace

TEST(ConnectionParams, ALockTimeoutIsWholeSecondsInTheEnginesRange)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath("ctb.ini");
    // Shared ending of the messages for the file and for the variable. The refused values include
    // 0 and 32768, just outside the limits, and "1,5" and "1, 5", which QSettings splits into
    // lists at the comma but which must be quoted back as written.
    const QString rule = QStringLiteral(". Informe um número inteiro de segundos de 1 a 32767.");
    qunsetenv("CTB_LOCK_TIMEOUT");
    // A missing key means the default of 10, whereas a key present with an empty value is refused
    // below.
    EXPECT_EQ(readSettings(ini, "").lockTimeoutSeconds, 10);
    EXPECT_EQ(readSettings(ini, "LockTimeout=1").lockTimeoutSeconds, 1);
    EXPECT_EQ(readSettings(ini, "LockTimeout=32767").lockTimeoutSeconds, 32767);
    // Neighbours differ in length: QSettings keeps a file it read while its size and
    // time are the same, and these are written within the same millisecond.
    for (const char* bad : {"abc", "-5", "0", "1.5", "", "1,5", "32768", "1, 5"})
        EXPECT_EQ(refusal([&] { readSettings(ini, QByteArray("LockTimeout=") + bad); }),
                  QStringLiteral("LockTimeout inválido em ctb.ini: \"%1\"").arg(bad) + rule);

    qputenv("CTB_LOCK_TIMEOUT", "3");
    EXPECT_EQ(readSettings(ini, "LockTimeout=7").lockTimeoutSeconds, 3);
    // The valid 7 in the file does not rescue a bad variable: the read fails, and the message
    // names the variable instead of the file.
    for (const char* bad : {"abc", "-5", "0"}) {
        qputenv("CTB_LOCK_TIMEOUT", bad);
        EXPECT_EQ(refusal([&] { readSettings(ini, "LockTimeout=7"); }),
                  QStringLiteral("CTB_LOCK_TIMEOUT inválido: \"%1\"").arg(bad) + rule);
    }
    qunsetenv("CTB_LOCK_TIMEOUT");
}

TEST(ConnectionParams, ARelativePathIsReadBesideTheSettingsFile)
{
    QTemporaryDir dir, elsewhere;
    ASSERT_TRUE(QDir().mkpath(dir.filePath("dados")));
    const QString ini = dir.filePath("dados/ctb.ini");
    const QString previous = QDir::currentPath();
    // The working folder is moved away from the settings file, so a path resolved against the
    // wrong one of the two gives a different result.
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    qunsetenv("CTB_DATABASE");
    // No path gives the default, ".." climbs from the folder of the settings file and comes out
    // normalised, and an absolute path or a server address is left as it is.
    const std::pair<const char*, QString> cases[] = {
        {"", "/default/ctb.fdb"},
        {"Path=livros/empresa.fdb", dir.filePath("dados/livros/empresa.fdb")},
        {"Path=../empresa.fdb", dir.filePath("empresa.fdb")},
        {"Path=/srv/empresa.fdb", "/srv/empresa.fdb"},
        {"Path=db.local/3051:empresa.fdb", "db.local/3051:empresa.fdb"},
    };
    for (const auto& [line, path] : cases)
        EXPECT_EQ(readSettings(ini, line).database, path) << line;
    // The environment's own path is read against the working folder.
    qputenv("CTB_DATABASE", "empresa.fdb");
    EXPECT_EQ(readSettings(ini, "Path=livros/empresa.fdb").database, QDir(elsewhere.path()).filePath("empresa.fdb"));
    qunsetenv("CTB_DATABASE");
    // Also leaves the temporary folder before its destructor removes it.
    QDir::setCurrent(previous);
}
