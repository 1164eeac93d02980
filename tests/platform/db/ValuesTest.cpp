#include "DbFixture.h"

using namespace ctb;
using namespace ctb::db;

namespace {
Scaled S(const char* t) { return *Scaled::parse(t); }
}  // namespace

TEST_F(DbTest, EveryColumnTypeRoundTripsWithItsScale)
{
    ddl("create table V (ID integer not null primary key, SI smallint, BI bigint, N2 numeric(18,2), "
        "N6 numeric(18,6), N4 numeric(15,4), D double precision, C2 char(2), VC varchar(10), DT date, "
        "TM time, TS timestamp, TX blob sub_type text, BN blob sub_type binary, B boolean)");
    const QDateTime ts(QDate(2024, 2, 29), QTime(23, 59, 58, 123));
    exec("insert into V values (:id, :si, :bi, :n2, :n6, :n4, :d, :c2, :vc, :dt, :tm, :ts, :tx, :bn, :b)",
         {{"id", 1}, {"si", -7}, {"bi", 9007199254740993LL}, {"n2", Currency::fromRaw(12340000)},
          {"n6", S("12.345678")}, {"n4", S("-0.0001")}, {"d", 0.1}, {"c2", "ã"}, {"vc", "Ação"},
          {"dt", QDate(1900, 1, 1)}, {"tm", QTime(8, 30, 15, 250)}, {"ts", ts},
          {"tx", "Histórico\r\nlongo"}, {"bn", QByteArray("\0\1\2", 3)}, {"b", true}});
    exec("insert into V (ID) values (2)");

    Statement s(*conn, "select * from V order by ID");
    s.execute();
    ASSERT_TRUE(s.fetch());
    EXPECT_EQ(s.value("SI").asInt(), -7);
    EXPECT_EQ(s.value("BI").asInt(), 9007199254740993LL);
    EXPECT_EQ(s.value("N2").asScaled().toString(), "1234.00");
    EXPECT_EQ(s.value("N6").kind(), Value::Kind::Scaled);
    EXPECT_EQ(s.value("N6").asScaled().toString(), "12.345678");
    EXPECT_EQ(s.value("N4").asCurrency(), Currency::fromRaw(-1));
    EXPECT_EQ(s.value("D").asDouble(), 0.1);
    EXPECT_EQ(s.value("C2").asString(), "ã");  // padding blanks are not data
    EXPECT_EQ(s.value("VC").asString(), "Ação");
    EXPECT_EQ(s.value("DT").asDate(), QDate(1900, 1, 1));
    EXPECT_EQ(s.value("TM").asTime(), QTime(8, 30, 15, 250));
    EXPECT_EQ(s.value("TS").asDateTime(), ts);
    EXPECT_EQ(s.value("TX").asString(), "Histórico\r\nlongo");
    EXPECT_EQ(s.value("BN").asBytes(), QByteArray("\0\1\2", 3));
    EXPECT_TRUE(s.value("B").asBool());
    ASSERT_TRUE(s.fetch());
    for (int i = 1; i < s.columnCount(); ++i)
        EXPECT_TRUE(s.value(i).isNull()) << s.column(i).name.toStdString();
    EXPECT_FALSE(s.fetch());

    struct Expect {
        const char* name;
        ColumnType type;
        int size, scale;
    } columns[] = {
        {"N2", ColumnType::Numeric, 8, 2},  {"N6", ColumnType::Numeric, 8, 6}, {"N4", ColumnType::Numeric, 8, 4},
        {"C2", ColumnType::Char, 2, 0},     {"VC", ColumnType::VarChar, 10, 0}, {"TX", ColumnType::TextBlob, 8, 0},
        {"SI", ColumnType::SmallInt, 2, 0}, {"TS", ColumnType::Timestamp, 8, 0}, {"B", ColumnType::Boolean, 1, 0},
    };
    for (const auto& c : columns) {
        const Column& col = s.column(s.columnIndex(c.name));
        EXPECT_EQ(col.type, c.type) << c.name;
        EXPECT_EQ(col.size, c.size) << c.name;
        EXPECT_EQ(col.scale, c.scale) << c.name;
        EXPECT_EQ(col.relation, "V");
    }
}

TEST_F(DbTest, ScaledValuesBindIntoNarrowerColumnsAsTheEngineRounds)
{
    ddl("create table M (ID integer not null primary key, N2 numeric(18,2))");
    exec("insert into M values (1, :v)", {{"v", S("12.345")}});
    exec("insert into M values (2, 12.345)");
    exec("insert into M values (3, :v)", {{"v", S("-12.345")}});
    Statement s(*conn, "select N2 from M order by ID");
    s.execute();
    QStringList got;
    while (s.fetch())
        got << QString::fromStdString(s.value(0).asScaled().toString());
    // Bound or literal, the column rounds the same way: half away from zero.
    EXPECT_EQ(got, (QStringList{"12.35", "12.35", "-12.35"}));
}

TEST_F(DbTest, HostileParametersStayData)
{
    // 8,000 characters is the widest UTF-8 VARCHAR; longer texts go to the blob.
    ddl("create table H (ID integer not null primary key, S varchar(8000), B blob sub_type text)");
    const QString hostile[] = {
        "'; DROP TABLE H; --",
        "O'Brien \"quoted\" ; :param ? /* */",
        QString(8000, QChar(u'é')),
        QString(10000, QChar(u'x')),
        QString(40000, QChar(u'y')),  // beyond any VARCHAR parameter
    };
    int id = 0;
    for (const auto& text : hostile) {
        ++id;
        const QString s = text.size() <= 8000 ? text : QString();
        exec("insert into H values (:id, :s, :b)", {{"id", id}, {"s", s}, {"b", text}});
        Statement q(*conn, "select ID, B from H where S = :s and B = :b");
        q.setParams({{"s", s}, {"b", text}});
        q.execute();
        ASSERT_TRUE(q.fetch()) << id;
        EXPECT_EQ(q.value(0).asInt(), id);
        EXPECT_EQ(q.value(1).asString(), text);
    }
    EXPECT_EQ(count(*conn, "H"), 5);
}

TEST_F(DbTest, ParametersAreCheckedByName)
{
    ddl("create table P (ID integer not null primary key, A integer)");
    Statement s(*conn, "insert into P values (:id, :id)");
    EXPECT_EQ(s.paramNames(), QStringList{"id"});
    s.setParam("ID", 4);
    s.execute();
    EXPECT_EQ(s.rowsAffected(), 1);
    EXPECT_EQ(conn->scalar("select A from P where ID = 4").asInt(), 4);
    EXPECT_THROW(s.setParam("nope", 1), UsageError);

    Statement r(*conn, "insert into P values (7, 8) returning A * 2");
    r.execute();
    EXPECT_EQ(r.value(0).asInt(), 16);
}

// One prepared insert run row after row keeps its input layout while the values
// fit it; a value of another type, a null, a text past the column or a blob's
// text still goes in as it is, and the affected rows stay right.
TEST_F(DbTest, OneStatementRunRowAfterRowTakesEachRowsValues)
{
    ddl("create table R (ID integer not null primary key, N numeric(18,4), VC varchar(6), TX blob sub_type text)");
    Statement s(*conn, "insert into R values (:id, :n, :vc, :tx)");
    struct Linha {
        int id;
        Value n, vc, tx;
        const char* lido;  // N as read back
    };
    const Linha linhas[] = {
        {1, Currency::fromRaw(15000), "abc", "um", "1.5000"},
        {2, Currency::fromRaw(-1), "Ação!", "dois", "-0.0001"},
        {3, Value(), Value(), Value(), ""},
        {4, 42, "", QString(40000, u'x'), "42.0000"},
        {5, S("0.5"), "seis", "cinco", "0.5000"},
    };
    for (const Linha& l : linhas) {
        s.setParams({{"id", l.id}, {"n", l.n}, {"vc", l.vc}, {"tx", l.tx}});
        s.execute();
        EXPECT_EQ(s.rowsAffected(), 1) << l.id;
    }
    s.setParams({{"id", 6}, {"n", 1}, {"vc", "longo demais"}, {"tx", "x"}});
    EXPECT_THROW(s.execute(), DbError);

    Statement r(*conn, "select ID, N, VC, TX from R order by ID");
    r.execute();
    for (const Linha& l : linhas) {
        ASSERT_TRUE(r.fetch());
        EXPECT_EQ(r.value(0).asInt(), l.id);
        EXPECT_EQ(r.value(1).isNull(), l.n.isNull()) << l.id;
        if (!l.n.isNull())
            EXPECT_EQ(r.value(1).asScaled().toString(), l.lido) << l.id;
        EXPECT_EQ(r.value(2).isNull(), l.vc.isNull()) << l.id;
        EXPECT_EQ(r.value(2).asString(), l.vc.asString()) << l.id;
        EXPECT_EQ(r.value(3).asString(), l.tx.asString()) << l.id;
    }
    EXPECT_FALSE(r.fetch());

    Statement u(*conn, "update R set VC = :vc where ID > :id");
    u.setParams({{"vc", "z"}, {"id", 3}});
    u.execute();
    EXPECT_EQ(u.rowsAffected(), 2);
    u.setParams({{"vc", "zz"}, {"id", 9}});
    u.execute();
    EXPECT_EQ(u.rowsAffected(), 0);
}

// An insert of one row of values counts that row without asking the engine;
// every other write still gets the engine's count. Each statement runs twice:
// the second time from the prepared statement the connection kept.
TEST_F(DbTest, RowsAffectedIsTheEnginesCountAndOneForAnInsertOfValues)
{
    ddl("create table C (ID integer not null primary key, V varchar(20) default 'x')");
    ddl("create table S (ID integer)");
    exec("insert into S values (1)");
    exec("insert into S values (2)");
    exec("insert into S values (3)");
    const struct {
        const char* sql;
        int first, second;  // its count on each run
    } casos[] = {
        {"insert into C (ID, V) values (gen_id(G, 1), 'values')", 1, 1},
        {"INSERT INTO \"C\" values (gen_id(G, 1), :v)", 1, 1},
        {"insert into C (ID) values (gen_id(G, 1)) returning ID", 1, 1},
        {"insert into C (ID, V) select gen_id(G, 1), 'values' from S", 3, 3},
        {"insert into C (ID, V) select gen_id(G, 1), 'values' from S where ID > 5", 0, 0},
        {"update C set V = 'y' where ID <= 2", 2, 2},
        {"update C set V = 'z' where ID < 0", 0, 0},
        {"update or insert into C (ID, V) values (1, 'w') matching (ID)", 1, 1},
        {"delete from C where ID in (1, 2)", 2, 0},
    };
    ddl("create sequence G");
    for (const auto& c : casos)
        for (int run = 0; run < 2; ++run) {
            const qint64 antes = count(*conn, "C");
            Statement s(*conn, QString::fromUtf8(c.sql));
            if (!s.paramNames().isEmpty())
                s.setParam("v", "valor");
            s.execute();
            const int esperado = run == 0 ? c.first : c.second;
            EXPECT_EQ(s.rowsAffected(), esperado) << c.sql << " run " << run;
            if (QByteArray(c.sql).startsWith("insert") || QByteArray(c.sql).startsWith("INSERT"))
                EXPECT_EQ(count(*conn, "C") - antes, esperado) << c.sql << " run " << run;
        }
}
