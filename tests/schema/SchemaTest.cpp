#include "DbError.h"
#include "EarlierRunner.h"
#include "LinhasLidas.h"
#include "SampleDbFixture.h"
#include "SchemaCatalog.h"
#include "ScriptRunner.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <map>
#include <optional>
#include <set>

using namespace ctb;
using namespace ctb::db;
using ctb::test::columnNames;
using ctb::test::columnsOf;

namespace {

const QStringList ModuleTables = {
    "ACBC01DLPA", "ACBC15DC", "ACBC15PC", "ACBC16HC", "ACBC21SC", "ACBC21SD", "ACBC21SE", "ACBC22FC", "ACBM01DLPA", "ACBM19LC",
    "ACBM19LCRE", "ACBM19TM", "ACBM19VC", "ACBM30LA", "ACBMITDLPA", "ALFC2101", "ALFC2601", "ALFC26EG",
    "ALFC29EF", "ALFC30IM", "ALFM2001", "ALFM2001CORRECAO", "ALFM20AP", "ALFM20APIT", "ALFM20IT", "ALFM20NF", "ALFM22ED",
    "ALFM40IC", "AUGC39CI", "AUGC80SPSLTR"};
const QStringList OtherModuleTables = {
    "AUGC01PA", "AUGC0301", "AUGC0501", "AUGC0901", "AUGC1601", "AUGC16RCIM", "AUGC16RT", "AUGC19CC",
    "AUGC20EV", "AUGC20IV", "EA", "CADCOM", "RAMO", "ACPC6001", "ACRC5001", "ACXC9001", "ACXC90HS",
    "ACXC94XP", "ACXM9201", "AFVC0901", "AFVC09IG", "AFVC10GNRE", "AFVC1201", "AFVC1201IBPT",
    "AFVC12RECGNRE", "AFVT0101", "ACEC1101", "ACEC11BL", "ACEC11IN", "ACEC1201", "ACEC1301", "ACEC1401",
    "ACEC16NCNT", "ACEM1401", "ACEM14GNRE", "ACEM14IT", "ACEM14NE", "ACVC03TC", "AGPC7601", "AATC01AS",
    "AAFC80PF", "AAFC82PU", "AAFC83PI", "AAFC84PZ", "AAFC86PE", "AAFC87PL", "AAFC89PP", "AAFC90PO",
    "AAFC91PB", "AAFC91PT"};
// The base module's own: company settings, locked periods, audit log, currency rates,
// holidays, cash forecasts.
const QStringList BaseModuleTables = {"AUGC02CF", "AUGC03BP", "AUGC04LG", "AUGC05CM", "AUGC06FE", "AUGM10PX"};
const QStringList Generators = {"GENDLITSEQUENCIA", "GENDLPASEQUENCIA", "GENDLSEQUENCIA",  "GEN_ACBC21SD",
                                "GEN_EDCODIGO",
                                "GEN_EGCODIGO",     "GEN_FMCODIGO",     "GEN_FMITCODIGO",   "GEN_GNRERECODIGO",
                                "GEN_IBPTCODIGO",
                                "GEN_ICCODIGO",     "GEN_LACODIGO",     "GEN_LCLOTELIVRE",  "GEN_LCRECODIGO",   "GEN_LCSEQUENCIA",
                                "GEN_LGCODIGO",     "GEN_PXCODIGO",     "GEN_SLTRCODIGO",   "GEN_XMCONTROLE"};

Value amount(const char* text) { return Value(*Scaled::parse(text)); }

QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

// A new, empty database for the tests that build one from the scripts.
class NewDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!test::backendAvailable())
            GTEST_SKIP() << "NOTICE: no loopback Firebird server; server-mode test skipped";
        conn = std::make_unique<Connection>(
            test::newDatabase(QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->name())));
        conn->create();
    }
    // The database as the scripts before `*_<name>.sql` leave it; that script's
    // file name, or empty when there is not exactly one.
    QString applyScriptsBefore(const QString& name)
    {
        const QDir schema(test::schemaFolder());
        const QStringList script = schema.entryList({"*_" + name + ".sql"}, QDir::Files);
        if (script.size() != 1) {
            ADD_FAILURE() << "no single script " << name.toStdString();
            return {};
        }
        applyScriptsUpTo(script.first(), false);
        return script.first();
    }
    // The scripts before `file`, and `file` itself when `including`.
    void applyScriptsUpTo(const QString& file, bool including)
    {
        const QDir schema(test::schemaFolder());
        QTemporaryDir folder;
        for (const QString& f : schema.entryList({"*.sql"}, QDir::Files))
            if ((f < file || (including && f == file)) && !QFile::copy(schema.filePath(f), folder.filePath(f)))
                ADD_FAILURE() << "cannot copy " << f.toStdString();
        applyScripts(*conn, folder.path());
    }
    std::unique_ptr<Connection> conn;
};

// Every row of every table but those named, as text in a stable order; of
// ALFM2001 every column but those `semColunas` names, of another table those it
// names as "TABLE.COLUMN".
std::map<QString, QStringList> conteudo(Connection& conn, const QStringList& semTabelas,
                                        const QStringList& semColunas = {})
{
    std::map<QString, QStringList> out;
    for (const QString& t : test::userTables(conn)) {
        if (semTabelas.contains(t))
            continue;
        QStringList colunas;
        for (const QString& c : columnNames(conn, t))
            if ((t != "ALFM2001" || !semColunas.contains(c)) && !semColunas.contains(t + u'.' + c))
                colunas << c;
        Statement s(conn, "select " + colunas.join(", ") + " from " + t);
        s.execute();
        QStringList& linhas = out[t] = LinhasLidas(s);
        linhas.sort();
    }
    return out;
}

// A script run as a start of the earlier program killed right after its
// `commits`-th commit leaves it.
void runUntilCommit(Connection& conn, const QString& text, int commits)
{
    const QList<ScriptStatement> statements = splitScript(text);
    int count = 0;
    for (int n = 0; count < statements.size() && n < commits; ++count)
        n += statements[count].kind == ScriptStatement::Kind::Commit;
    test::runAsTheEarlierProgramKilledAfter(conn, statements, count);
}

QString textoDe(const QString& arquivo)
{
    QFile f(QDir(test::schemaFolder()).filePath(arquivo));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST_F(NewDbTest, TheScriptsBuildEveryTableAndGeneratorAndRecordThemselves)
{
    const QStringList files = QDir(test::schemaFolder()).entryList({"*.sql"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(applyScripts(*conn, test::schemaFolder()), files);
    EXPECT_EQ(appliedScripts(*conn), files);

    ASSERT_EQ(ModuleTables.size() + OtherModuleTables.size(), 80);
    EXPECT_EQ(test::userTables(*conn), sorted(ModuleTables + OtherModuleTables + BaseModuleTables + QStringList{VersionTable}));
    EXPECT_EQ(test::userGenerators(*conn), Generators);
    EXPECT_EQ(conn->scalar("select PAEMPRAZAO from AUGC01PA where PACODIGO = 1").asString(),
              "Serra Azul Comércio de Alimentos Ltda");

    // Applied scripts are never run again.
    EXPECT_TRUE(applyScripts(*conn, test::schemaFolder()).isEmpty());
}

TEST_F(SampleDbTest, ANewerScriptUpgradesAnExistingDatabaseKeepingItsRows)
{
    std::map<QString, qint64> before;
    for (const QString& t : test::userTables(*conn))
        if (t != VersionTable)
            before[t] = conn->scalar("select count(*) from " + t).asInt();
    const QStringList appliedBefore = appliedScripts(*conn);
    ASSERT_GT(before.at("ACBM19LC"), 0);

    QTemporaryDir folder;
    for (const QString& name : QDir(test::schemaFolder()).entryList({"*.sql"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(test::schemaFolder()).filePath(name), folder.filePath(name)));
    QFile newer(folder.filePath("9000_newer.sql"));
    ASSERT_TRUE(newer.open(QIODevice::WriteOnly));
    newer.write("alter table ACBC16HC add HCOBSERVACAO varchar(40);\n"
                "update ACBC16HC set HCOBSERVACAO = 'Revisado';\n"
                "commit;\n");
    newer.close();

    EXPECT_EQ(applyScripts(*conn, folder.path()), QStringList{"9000_newer.sql"});
    EXPECT_EQ(appliedScripts(*conn), appliedBefore + QStringList{"9000_newer.sql"});
    for (const auto& [table, rows] : before)
        EXPECT_EQ(conn->scalar("select count(*) from " + table).asInt(), rows) << table.toStdString();
    EXPECT_EQ(conn->scalar("select count(*) from ACBC16HC where HCOBSERVACAO = 'Revisado'").asInt(),
              before.at("ACBC16HC"));
}

TEST_F(SampleDbTest, TheConversionTableHasExactlyTheColumnsOfTheEntries)
{
    const auto entries = columnsOf(*conn, "ACBM19LC");
    ASSERT_GE(entries.size(), 26u);
    EXPECT_EQ(columnsOf(*conn, "ACBM19TM"), entries);
    // A routine reading "the first column" of an entry must get a number never null nor zero.
    EXPECT_EQ(entries.front().name, "LCSEQUENCIA");
    EXPECT_TRUE(entries.front().notNull);
}

TEST_F(SampleDbTest, APositionalInsertIntoStoredBalancesReadsBackColumnByColumn)
{
    const QStringList order = {"PCCODIGO",      "PACODIGO",     "MOMOEDA",       "SCPERIODO",     "SCSALDOANTERIOR",
                               "SCSALDOATUAL",  "SCVALORDEBITO", "SCVALORCREDITO", "UGMODIFICADO"};
    ASSERT_EQ(columnNames(*conn, "ACBC21SC"), order);

    const QDateTime period(QDate(2024, 3, 1), QTime(0, 0));
    const QDateTime stamp(QDate(2024, 4, 2), QTime(9, 15, 30));
    const std::vector<Value> row = {Value(6), Value(1), Value("00"), Value(period), amount("1000.5000"), amount("1620.2500"), amount("700.0000"),
                                    amount("80.2500"), Value(stamp)};
    exec("insert into ACBC21SC values (:a, :b, :c, :d, :e, :f, :g, :h, :i)",
         {{"a", row[0]}, {"b", row[1]}, {"c", row[2]}, {"d", row[3]}, {"e", row[4]}, {"f", row[5]}, {"g", row[6]},
          {"h", row[7]}, {"i", row[8]}});

    Statement s(*conn, "select * from ACBC21SC");
    s.execute();
    ASSERT_TRUE(s.fetch());
    ASSERT_EQ(s.columnCount(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(s.column(i).name, order[i]);
        EXPECT_EQ(s.value(i).asString(), row[i].asString()) << order[i].toStdString();
    }
}

TEST_F(SampleDbTest, TheTaxRegisterSelectsItsColumnsInTheOrderOfItsDataset)
{
    EXPECT_EQ(columnNames(*conn, "ALFC30IM"),
              (QStringList{"IMCODIGO", "IMDESCRICAO", "IMVALORMAXIMO", "IMALIQUOTA", "FOCODIGO", "IMVENCIMENTOID",
                           "IMAPURACAOID", "IMCODIGORECEITA", "CLCODIGO", "IMCODIGOIMPOSTO", "IMDIAVENCIMENTO",
                           "IMFILIAL", "IMNUMEROREF", "IMTIPOID"}));
}

TEST_F(SampleDbTest, AccentedTextRoundTrips)
{
    struct Case {
        int code;
        QString text;
        QString kind;  // a one-character column holds one character, not one byte
    };
    const Case cases[] = {
        {101, "Lançamento", "Ç"},
        {102, "Ação", "É"},
        {103, "Depreciação acumulada — órgão público, ônus", "Ã"},
        {104, QString(100, QChar(0x00E7)), "ü"},  // the full width, in two-byte characters
    };
    for (const auto& c : cases)
        exec("insert into ACBC16HC (HCCODIGO, HCDESCRICAO, HCTIPO) values (:c, :d, :t)",
             {{"c", c.code}, {"d", c.text}, {"t", c.kind}});
    for (const auto& c : cases) {
        Statement s(*conn, "select HCDESCRICAO, HCTIPO from ACBC16HC where HCCODIGO = :c");
        s.setParam("c", c.code);
        s.execute();
        ASSERT_TRUE(s.fetch());
        EXPECT_EQ(s.value(0).asString(), c.text);
        EXPECT_EQ(s.value(1).asString(), c.kind);
    }
    // Text written by the scripts arrives as it was typed.
    EXPECT_EQ(scalar("select PAEMPCIDADE from AUGC01PA where PACODIGO = 1").asString(), "Florianópolis");
}

TEST_F(SampleDbTest, NoColumnIsABinaryFloatAndAmountsHaveTheirScale)
{
    EXPECT_EQ(scalar("select count(*) from rdb$relation_fields rf join rdb$fields f "
                     "on f.rdb$field_name = rf.rdb$field_source join rdb$relations r "
                     "on r.rdb$relation_name = rf.rdb$relation_name "
                     "where coalesce(r.rdb$system_flag, 0) = 0 and f.rdb$field_type in (10, 27)")
                  .asInt(),
              0);
    struct Case {
        const char *table, *column;
        int precision, scale;
    };
    const Case cases[] = {
        {"ACBM19LC", "LCVALORDEBITO", 18, -4},       {"ACBC21SC", "SCSALDOATUAL", 18, -4},
        {"ALFC30IM", "IMALIQUOTA", 18, -4},          {"ALFM2001", "VALOR_CONTABIL", 18, -4},
        {"ALFM20IT", "FMITQUANTIDADE", 18, -6},      {"ACEM14IT", "VALOR_UNITARIOPRODUTO", 18, -6},
        {"AUGC80SPSLTR", "SLTRICMSSALDO", 18, -4},
    };
    for (const auto& c : cases) {
        bool found = false;
        for (const auto& col : columnsOf(*conn, c.table))
            if (col.name == c.column) {
                found = true;
                EXPECT_EQ(col.precision, c.precision) << c.table << "." << c.column;
                EXPECT_EQ(col.scale, c.scale) << c.table << "." << c.column;
            }
        EXPECT_TRUE(found) << c.table << "." << c.column;
    }
}

TEST_F(SampleDbTest, ColumnsAllocatedAsHighestPlusOneHaveADescendingIndex)
{
    const std::pair<const char*, const char*> cases[] = {
        {"ACBC15PC", "PCCODIGO"},      {"ACBC16HC", "HCCODIGO"},         {"ACBM19LCRE", "LCRECODIGO"},
        {"ACBM30LA", "LACODIGO"},      {"ALFC26EG", "EGCODIGO"},         {"ALFC30IM", "IMCODIGO"},
        {"ALFM20APIT", "APITSEQUENCIA"}, {"ALFM22ED", "EDCODIGO"},       {"ALFM40IC", "ICCODIGO"},
        {"AUGC39CI", "CICODIGO"},      {"AUGC80SPSLTR", "SLTRCODIGO"},   {"AFVC10GNRE", "RECODIGO"},
        {"AFVC12RECGNRE", "RECODIGO"}, {"AFVC1201IBPT", "IBPTCODIGO"},  {"ACEC16NCNT", "NCNTCODIGO"},
        {"ALFM2001", "CODIGO"},
    };
    for (const auto& [table, column] : cases)
        EXPECT_EQ(scalar("select count(*) from rdb$indices i join rdb$index_segments s "
                         "on s.rdb$index_name = i.rdb$index_name "
                         "where i.rdb$relation_name = :t and i.rdb$index_type = 1 and s.rdb$field_name = :c "
                         "and s.rdb$field_position = (select max(s2.rdb$field_position) from rdb$index_segments s2 "
                         "where s2.rdb$index_name = i.rdb$index_name)",
                         {{"t", table}, {"c", column}})
                      .asInt(),
                  1)
            << table << "." << column;
}

TEST_F(SampleDbTest, BookLinesTakeTheirCodeFromTheGeneratorOrKeepTheOneGiven)
{
    EXPECT_EQ(scalar("select count(*) from rdb$triggers where rdb$relation_name = 'ALFM2001' "
                     "and coalesce(rdb$system_flag, 0) = 0")
                  .asInt(),
              0);
    const qint64 drawn = scalar("select gen_id(gen_fmcodigo, 1) from rdb$database").asInt();
    exec("insert into ALFM2001 (CODIGO, IAUX2, CODIGO_MSG) values (:c, 1, '001')", {{"c", drawn}});
    exec("insert into ALFM2001 (CODIGO, IAUX2, CODIGO_MSG) values (gen_id(GEN_FMCODIGO, 1), 1, '999')");
    EXPECT_EQ(scalar("select CODIGO_MSG from ALFM2001 where CODIGO = :c", {{"c", drawn}}).asString(), "001");
    EXPECT_EQ(scalar("select CODIGO from ALFM2001 where CODIGO_MSG = '999'").asInt(), drawn + 1);
    exec("insert into ALFC2601 (CODIGO, DESCRICAO) values ('001', 'Mensagem de três dígitos')");
    EXPECT_EQ(scalar("select count(*) from ALFM2001 l join ALFC2601 m on m.CODIGO = l.CODIGO_MSG").asInt(), 1);
}

TEST_F(SampleDbTest, EveryLegOfACorrelatedGroupIsItsOwnRow)
{
    for (int leg : {11, 12, 13})
        exec("insert into ACBM19LCRE (LCRECODIGO, PACODIGO, LCCODIGO, LCCONTRAPARTIDASEQ) values (7, 1, :l, 11)",
             {{"l", leg}});
    EXPECT_EQ(scalar("select count(*) from ACBM19LCRE where LCRECODIGO = 7 and PACODIGO = 1").asInt(), 3);
    try {
        exec("insert into ACBM19LCRE (LCRECODIGO, PACODIGO, LCCODIGO) values (7, 1, 12)");
        ADD_FAILURE() << "a leg recorded twice in its group";
    } catch (const DbError& e) {
        EXPECT_EQ(e.kind(), DbError::Kind::KeyViolation);
    }
}

// The carried balances' key: a database holding two rows of one month and branch
// stops the upgrade naming them, with nothing changed; once resolved, the month
// and branch are unique and new codes come after the highest stored.
TEST_F(NewDbTest, TheCarriedBalancesKeyWaitsForRepeatedMonthsToBeResolved)
{
    const QDir schema(test::schemaFolder());
    const QString chave = applyScriptsBefore("carried_balances_key");
    ASSERT_FALSE(chave.isEmpty());
    const QString insert = "insert into AUGC80SPSLTR (SLTRCODIGO, SLTRPERIODO, SLTRLOCAL) values (:c, :p, :l)";
    conn->execute(insert, {{"c", 7}, {"p", "022024"}, {"l", "01"}});
    conn->execute(insert, {{"c", 9}, {"p", "022024"}, {"l", "01"}});
    conn->execute(insert, {{"c", 12}, {"p", "032024"}, {"l", "01"}});
    conn->execute(insert, {{"c", 3}, {"p", "032024"}, {"l", "02"}});
    conn->shared().commit();
    const QString indice = "select count(*) from RDB$INDICES where RDB$INDEX_NAME = :i";

    try {
        applyScripts(*conn, schema.path());
        ADD_FAILURE() << "the upgrade went on over a repeated month";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.script(), chave);
        EXPECT_TRUE(e.cause().contains("período 022024, filial 01")) << e.cause().toStdString();
    }
    EXPECT_EQ(conn->scalar("select count(*) from AUGC80SPSLTR").asInt(), 4);
    EXPECT_EQ(conn->scalar(indice, {{"i", "IX_AUGC80SPSLTR_PERIODO"}}).asInt(), 1);
    EXPECT_FALSE(test::userGenerators(*conn).contains("GEN_SLTRCODIGO"));
    EXPECT_FALSE(appliedScripts(*conn).contains(chave));

    conn->execute("delete from AUGC80SPSLTR where SLTRCODIGO = 7");
    conn->shared().commit();
    EXPECT_TRUE(applyScripts(*conn, schema.path()).contains(chave));
    EXPECT_EQ(conn->scalar(indice, {{"i", "IX_AUGC80SPSLTR_PERIODO"}}).asInt(), 0);
    EXPECT_EQ(conn->scalar("select gen_id(GEN_SLTRCODIGO, 1) from RDB$DATABASE").asInt(), 13);
    // Rows are the company's from the next script on.
    const QString daEmpresa = "insert into AUGC80SPSLTR (PACODIGO, SLTRCODIGO, SLTRPERIODO, SLTRLOCAL) "
                              "values (1, :c, :p, :l)";
    EXPECT_THROW(conn->execute(daEmpresa, {{"c", 20}, {"p", "032024"}, {"l", "01"}}), KeyViolation);
    conn->execute(daEmpresa, {{"c", 21}, {"p", "042024"}, {"l", "01"}});
}

// The carried balances become each company's: a row stored before takes the
// company whose book lines of its branch it was made from (that month's first,
// then any month's, most lines first), a branch without lines the company whose
// own branch it is, else the lowest company; then a month and branch is one row
// per company, and a row without a company is refused.
TEST_F(NewDbTest, CarriedBalancesTakeTheCompanyOfTheirBranchsLines)
{
    const QDir schema(test::schemaFolder());
    const QString script = applyScriptsBefore("carried_balances_company");
    ASSERT_FALSE(script.isEmpty());
    conn->execute("insert into AUGC01PA (PACODIGO, PAEMPRAZAO, PAEMPLOCAL) values (3, 'Norte', '05')");
    const QString linha = "insert into ALFM2001 (CODIGO, IAUX2, FILIAL, DATA_MOV_ENT, DATA_DOC_FIS) "
                          "values (gen_id(GEN_FMCODIGO, 1), :e, :f, :d, :d)";
    struct Linha {
        int empresa;
        const char* filial;
        QDate data;
    };
    for (const Linha& l : {Linha{1, "01", QDate(2024, 2, 10)}, Linha{1, "01", QDate(2024, 2, 11)},
                           Linha{3, "01", QDate(2024, 3, 5)}, Linha{3, "02", QDate(2024, 3, 5)}})
        conn->execute(linha, {{"e", l.empresa}, {"f", l.filial}, {"d", QDateTime(l.data, QTime(0, 0))}});
    struct Caso {
        int codigo;
        const char* periodo;
        const char* filial;
        int empresa;
        const char* porque;
    };
    const Caso casos[] = {
        {1, "022024", "01", 1, "company 1's lines of the month"},
        {2, "032024", "01", 3, "company 3's lines of the month"},
        {3, "042024", "01", 1, "no line of the month: most lines of the branch"},
        {4, "032024", "02", 3, "the branch's only company"},
        {5, "032024", "05", 3, "no line: the company whose own branch it is"},
        {6, "032024", "09", 1, "nothing: the lowest company"},
    };
    const QString antigo = "insert into AUGC80SPSLTR (SLTRCODIGO, SLTRPERIODO, SLTRLOCAL) values (:c, :p, :l)";
    for (const Caso& c : casos)
        conn->execute(antigo, {{"c", c.codigo}, {"p", c.periodo}, {"l", c.filial}});
    conn->shared().commit();

    EXPECT_TRUE(applyScripts(*conn, schema.path()).contains(script));
    for (const Caso& c : casos)
        EXPECT_EQ(conn->scalar("select PACODIGO from AUGC80SPSLTR where SLTRCODIGO = :c", {{"c", c.codigo}}).asInt(),
                  c.empresa)
            << c.porque;
    const QString novo = "insert into AUGC80SPSLTR (PACODIGO, SLTRCODIGO, SLTRPERIODO, SLTRLOCAL) "
                         "values (:e, :c, :p, '01')";
    conn->execute(novo, {{"e", 3}, {"c", 10}, {"p", "022024"}});
    EXPECT_THROW(conn->execute(novo, {{"e", 1}, {"c", 11}, {"p", "022024"}}), KeyViolation);
    EXPECT_THROW(conn->execute(antigo, {{"c", 50}, {"p", "052024"}, {"l", "01"}}), DbError);
    EXPECT_EQ(conn->scalar("select count(*) from AUGC80SPSLTR where SLTRPERIODO = '022024'").asInt(), 2);
}

// The freight payer in one coding: lines typed in the book-entry window (no book
// document, no invoice item pointing to them, no invoice of their number, emitter,
// operation and branch) move from the list's electronic invoice codes to the
// book's; converted lines, and codes the list never wrote, stay as they were.
TEST_F(NewDbTest, TypedBookLinesTakeTheBooksFreightCoding)
{
    const QString script = applyScriptsBefore("book_line_freight_coding");
    ASSERT_FALSE(script.isEmpty());
    // How a line without a book document came to the book.
    enum class Origem { Digitada, Itens, Nota };
    struct Caso {
        int codigo;
        std::optional<int> documento;  // FMNFCODIGO
        Origem origem;                 // typed, its invoice's items point to it, or only its invoice exists
        const char* antes;
        const char* depois;
        const char* porque;
    };
    const Caso casos[] = {
        {1, std::nullopt, Origem::Digitada, "0", "1", "typed: the issuer"},
        {2, std::nullopt, Origem::Digitada, "1", "2", "typed: the recipient"},
        {3, std::nullopt, Origem::Digitada, "2", "3", "typed: a third party"},
        {4, std::nullopt, Origem::Digitada, "9", "4", "typed: no freight"},
        {5, std::nullopt, Origem::Digitada, "5", "5", "typed: a code the list never wrote"},
        {6, std::nullopt, Origem::Digitada, nullptr, nullptr, "typed: none"},
        {7, 70, Origem::Digitada, "1", "1", "item-level or transport conversion: the issuer"},
        {8, std::nullopt, Origem::Itens, "2", "2", "classic conversion: the recipient"},
        {9, std::nullopt, Origem::Itens, "1", "1", "classic conversion: the issuer"},
        {10, std::nullopt, Origem::Nota, "1", "1", "classic conversion of an invoice without items: the issuer"},
        {11, std::nullopt, Origem::Nota, "2", "2", "classic conversion of an invoice without items: the recipient"},
    };
    for (const Caso& c : casos) {
        const QString numero = QString::number(c.codigo).rightJustified(6, '0');
        conn->execute("insert into ALFM2001 (CODIGO, FMNFCODIGO, IAUX2, NUMERO_DOCUMENTO, EMITENTE, OPERACAO, FILIAL, "
                      "FMFRETE) values (:c, :d, 1, :n, '00001', '00501', '01', :f)",
                      {{"c", c.codigo},
                       {"d", c.documento ? Value(*c.documento) : Value()},
                       {"n", numero},
                       {"f", c.antes ? Value(QString(c.antes)) : Value()}});
        if (c.origem == Origem::Itens)
            conn->execute("insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA, FMCODIGO) "
                          "values (:n, '00001', '1', '00501', '01', 1, :c)",
                          {{"n", numero}, {"c", c.codigo}});
        if (c.origem == Origem::Nota)
            conn->execute("insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC) "
                          "values (:n, '00001', '1', '00501', '01')",
                          {{"n", numero}});
    }
    conn->shared().commit();

    // This script alone: its fixture's invoices carry no FRETE1_2 nor its lines a
    // series, which a later script reads.
    applyScriptsUpTo(script, true);
    ASSERT_TRUE(appliedScripts(*conn).contains(script));
    for (const Caso& c : casos) {
        const Value v = conn->scalar("select FMFRETE from ALFM2001 where CODIGO = :c", {{"c", c.codigo}});
        if (c.depois)
            EXPECT_EQ(v.asString(), c.depois) << c.porque;
        else
            EXPECT_TRUE(v.isNull()) << c.porque;
    }
}

// Books that took 0043 as it was first shipped (under its first name, then its
// own; it wrote no description on the column), brought up to date or given 0043
// again by hand: a start does not run it again (its first name is one it names),
// and run by hand the version table tells it its earlier run, so nothing moves
// (the typed lines 101 and 102 stay the book's "2" and "1") and the run writes
// the description. A book whose version table lists no run of it, and whose
// column has no description, takes the move.
TEST_F(NewDbTest, FreightCodingRunOverABookThatTookItsFirstFormMovesNothing)
{
    const QString script = applyScriptsBefore("book_line_freight_coding");
    ASSERT_FALSE(script.isEmpty());
    // 0043 as first shipped.
    const QString primeiraForma = QStringLiteral(
        "update ALFM2001 L\n"
        "   set L.FMFRETE = case trim(L.FMFRETE) when '0' then '1' when '1' then '2' when '2' then '3' when '9' then '4' end\n"
        " where L.FMNFCODIGO is null\n"
        "   and trim(L.FMFRETE) in ('0', '1', '2', '9')\n"
        "   and not exists (select 1 from ACEM14IT I where I.FMCODIGO = L.CODIGO)\n"
        "   and not exists (select 1 from ACEM1401 N\n"
        "                    where N.DOCUMENTO = L.NUMERO_DOCUMENTO and N.COD_CLI = L.EMITENTE\n"
        "                      and N.OPERACAO_DOC = L.OPERACAO and N.LOCAL_DOC = L.FILIAL);\n"
        "commit;\n");
    const struct Caso {
        const char* registrada;  // the name its first form is listed done under; none: it never ran
        bool semContagem;        // the version table as the program of then made it, without steps
        bool aMao;               // 0043 run by hand; else the program starts
        const char* depois;      // FMFRETE of 101 and 102 at the end
    } casos[] = {
        {"0044_book_line_freight_coding.sql", false, false, "2 1"},
        {"0043_book_line_freight_coding.sql", false, true, "2 1"},
        {"0043_book_line_freight_coding.sql", true, true, "2 1"},
        {nullptr, true, true, "2 1"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.registrada ? c.registrada : "never run") + (c.aMao ? ", by hand" : ", a start"));
        // Typed lines in the list's coding: the recipient and the issuer.
        conn->execute("delete from ALFM2001 where CODIGO in (101, 102)");
        conn->execute("delete from SCHEMA_SCRIPTS where NAME like '%book_line_freight_coding.sql'");
        for (const auto& [codigo, frete] : {std::pair{101, "1"}, std::pair{102, "0"}})
            conn->execute("insert into ALFM2001 (CODIGO, IAUX2, NUMERO_DOCUMENTO, EMITENTE, OPERACAO, FILIAL, FMFRETE) "
                          "values (:c, 1, :c, '00001', '00501', '01', :f)",
                          {{"c", codigo}, {"f", QString(frete)}});
        conn->execute("comment on column ALFM2001.FMFRETE is null");
        conn->shared().commit();
        if (c.registrada) {
            runScript(*conn, primeiraForma, "primeira");
            conn->execute(QStringLiteral("insert into %1 (NAME) values (:n)").arg(VersionTable),
                          {{"n", QString(c.registrada)}});
        }
        if (c.semContagem)
            for (const char* coluna : {"STATEMENTS_DONE", "CHECKSUM"})
                if (!conn->scalar("select 1 from rdb$relation_fields where rdb$relation_name = :t and rdb$field_name = :c",
                                  {{"t", QString(VersionTable)}, {"c", QString(coluna)}})
                         .isNull())
                    conn->execute(QStringLiteral("alter table %1 drop %2").arg(VersionTable, coluna));
        conn->shared().commit();

        if (c.aMao)
            runScript(*conn, textoDe(script), script);
        else
            applyScriptsUpTo(script, true);
        EXPECT_EQ(conn->scalar("select list(FMFRETE, ' ') from (select FMFRETE from ALFM2001 "
                               "where CODIGO in (101, 102) order by CODIGO)")
                      .asString(),
                  QString(c.depois));
        EXPECT_EQ(conn->scalar("select RDB$DESCRIPTION from RDB$RELATION_FIELDS where RDB$RELATION_NAME = 'ALFM2001' "
                               "and RDB$FIELD_NAME = 'FMFRETE'")
                      .isNull(),
                  !c.aMao);
        conn->shared().commit();
    }
}

// Lines converted before without a book document take "04" when their invoice is
// denied, found through its items pointing to the line or by the line's number,
// emitter, operation and branch; every other line keeps no situation.
TEST_F(NewDbTest, LinesOfADeniedInvoiceConvertedBeforeTakeTheDeniedSituation)
{
    const QString script = applyScriptsBefore("book_line_situation");
    ASSERT_FALSE(script.isEmpty());
    enum class Origem { Digitada, Itens, Nota };
    struct Caso {
        int codigo;
        std::optional<int> documento;  // FMNFCODIGO
        Origem origem;
        const char* denegada;  // the invoice's MEDENEGADO
        const char* depois;
        const char* porque;
    };
    const Caso casos[] = {
        {1, std::nullopt, Origem::Itens, "S", "04", "classic conversion of a denied invoice: its items point to the line"},
        {2, std::nullopt, Origem::Nota, "s", "04", "a denied invoice without items, found by its key"},
        {3, std::nullopt, Origem::Itens, "N", nullptr, "an invoice not denied"},
        {4, std::nullopt, Origem::Nota, nullptr, nullptr, "an invoice without the flag"},
        {5, 70, Origem::Itens, "S", nullptr, "a line with a book document: the document keeps the situation"},
        {6, std::nullopt, Origem::Digitada, nullptr, nullptr, "typed: no invoice of its key"},
    };
    for (const Caso& c : casos) {
        const QString numero = QString::number(c.codigo).rightJustified(6, '0');
        conn->execute("insert into ALFM2001 (CODIGO, FMNFCODIGO, IAUX2, NUMERO_DOCUMENTO, EMITENTE, OPERACAO, FILIAL) "
                      "values (:c, :d, 1, :n, '00001', '00501', '01')",
                      {{"c", c.codigo}, {"d", c.documento ? Value(*c.documento) : Value()}, {"n", numero}});
        if (c.origem == Origem::Digitada)
            continue;
        // An invoice the items' key finds holds another number when the items
        // point to the line, so only the pointer can find it.
        const QString nota = c.origem == Origem::Itens ? QStringLiteral("9") + numero.mid(1) : numero;
        conn->execute("insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC, MEDENEGADO) "
                      "values (:n, '00001', '1', '00501', '01', :d)",
                      {{"n", nota}, {"d", c.denegada ? Value(QString(c.denegada)) : Value()}});
        if (c.origem == Origem::Itens)
            conn->execute("insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA, FMCODIGO) "
                          "values (:n, '00001', '1', '00501', '01', 1, :c)",
                          {{"n", nota}, {"c", c.codigo}});
    }
    conn->shared().commit();

    applyScriptsUpTo(script, true);
    ASSERT_TRUE(appliedScripts(*conn).contains(script));
    for (const Caso& c : casos) {
        const Value v = conn->scalar("select FMCODSITUACAO from ALFM2001 where CODIGO = :c", {{"c", c.codigo}});
        if (c.depois)
            EXPECT_EQ(v.asString(), c.depois) << c.porque;
        else
            EXPECT_TRUE(v.isNull()) << c.porque;
    }
}

// A book that 0045 mended as it ran at first, reading the invoices of a line of
// series "01" through today's electronic invoice series: a line converted from an
// invoice of series 7 after 7 left that list was moved as a typed one (and lost
// the denied situation). The next script gives back what such a line held when an
// invoice of its key says so, keeps a correct move and a payer typed since, and
// lists what it moves.
TEST_F(NewDbTest, LinesTheFirst0045MovedByTodaysElectronicSeriesTakeBackWhatTheyHeld)
{
    const QString script = applyScriptsBefore("converted_lines_freight");
    ASSERT_FALSE(script.isEmpty());
    conn->execute("insert into AUGC02CF (PACODIGO, CFCHAVE, CFVALOR) values (1, 'SERIES_NFE', '55')");
    const struct Caso {
        int codigo;
        const char* serie;      // the line's
        const char* antes;      // FMFRETE before 0045
        const char* agora;      // FMFRETE now
        bool perdeu04;          // 0045 took its denied situation
        const char* serieNota;  // the invoice of its key: series, payer, denied
        const char* frete12;
        bool denegada;
        const char* frete;     // FMFRETE at the end
        const char* situacao;  // FMCODSITUACAO at the end
        const char* porque;
    } casos[] = {
        {21, "01", "1", "2", false, "7", "1", false, "1", nullptr, "a complementary invoice of series 7: the issuer"},
        {14, "01", "2", "3", true, "7", "2", true, "2", "04", "a denied invoice of series 7: the recipient"},
        {3, "1", "1", "2", false, "1", nullptr, false, "2", nullptr, "the items dialog's header of a typed line"},
        {26, "01", "1", "3", false, "7", "1", false, "3", nullptr, "a payer typed since 0045 moved it"},
        {27, "01", "1", "2", false, "CN", "1", false, "2", nullptr, "a transport invoice is never booked under 01"},
    };
    for (const Caso& c : casos) {
        const QString numero = QString::number(c.codigo).rightJustified(6, '0');
        conn->execute("insert into ALFM2001 (CODIGO, IAUX2, NUMERO_DOCUMENTO, EMITENTE, OPERACAO, FILIAL, SERIE, FMFRETE) "
                      "values (:c, 1, :n, '00001', '00501', '01', :s, :f)",
                      {{"c", c.codigo}, {"n", numero}, {"s", QString(c.serie)}, {"f", QString(c.agora)}});
        conn->execute("insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC, FRETE1_2, MEDENEGADO) "
                      "values (:n, '00001', :s, '00501', '01', :f, :d)",
                      {{"n", numero},
                       {"s", QString(c.serieNota)},
                       {"f", c.frete12 ? Value(QString(c.frete12)) : Value()},
                       {"d", c.denegada ? Value(QString("S")) : Value()}});
        const QString corrigida = "insert into ALFM2001CORRECAO (SCRIPT, CODIGO, COLUNA, ANTES, DEPOIS) "
                                  "values ('0045_typed_book_lines.sql', :c, :coluna, :a, :d)";
        conn->execute(corrigida, {{"c", c.codigo}, {"coluna", "FMFRETE"}, {"a", QString(c.antes)}, {"d", "2"}});
        if (c.perdeu04)
            conn->execute(corrigida, {{"c", c.codigo}, {"coluna", "FMCODSITUACAO"}, {"a", "04"}, {"d", Value()}});
    }
    conn->execute("update ALFM2001CORRECAO set DEPOIS = '3' where CODIGO = 14 and COLUNA = 'FMFRETE'");
    conn->shared().commit();

    applyScriptsUpTo(script, true);
    ASSERT_TRUE(appliedScripts(*conn).contains(script));
    QStringList listados, esperados;
    for (const Caso& c : casos) {
        EXPECT_EQ(conn->scalar("select FMFRETE from ALFM2001 where CODIGO = :c", {{"c", c.codigo}}).asString(),
                  QString(c.frete))
            << c.porque;
        EXPECT_EQ(conn->scalar("select FMCODSITUACAO from ALFM2001 where CODIGO = :c", {{"c", c.codigo}}).asString(),
                  QString(c.situacao))
            << c.porque;
        if (QString(c.frete) != c.agora)
            esperados << QString("%1 FMFRETE %2 %3").arg(c.codigo).arg(c.agora, c.frete);
        if (c.situacao && c.perdeu04)
            esperados << QString("%1 FMCODSITUACAO <null> 04").arg(c.codigo);
    }
    Statement s(*conn, "select CODIGO, trim(COLUNA), coalesce(ANTES, '<null>'), DEPOIS from ALFM2001CORRECAO "
                       "where SCRIPT = :s order by CODIGO, COLUNA");
    s.setParam("s", script);
    s.execute();
    while (s.fetch())
        listados << QString("%1 %2 %3 %4")
                        .arg(s.value(0).asInt())
                        .arg(s.value(1).asString(), s.value(2).asString().trimmed(), s.value(3).asString().trimmed());
    esperados.sort();
    listados.sort();
    EXPECT_EQ(listados, esperados);
}

namespace linhas_digitadas {
enum class Origem { Digitada, ItensDigitados, OutraSerie, Itens, ItensSemNota, Nota, Documento };
// The window's audit lines of the line, against the moment 0043 ran.
enum class Auditoria { Nenhuma, Antes, AntesEDepois, SoDepois };
struct Caso {
    int codigo;
    Origem origem;
    const char* serie;      // the line's
    const char* antes;      // FMFRETE before 0043 (after it, for a line typed after it)
    const char* serieNota;  // the invoice's
    const char* frete12;    // the invoice's FRETE1_2
    bool denegada;
    const char* frete;     // FMFRETE at the end
    const char* situacao;  // FMCODSITUACAO at the end
    const char* porque;
    Auditoria auditoria = Auditoria::Nenhuma;
    bool depoisDe0043 = false;  // typed, with its items, after 0043 ran
    const char* modelo = nullptr;  // the line's and its invoice's
};
}  // namespace linhas_digitadas

// A book from before the freight coding, brought up to date: lines typed in the
// book whose items were typed in the items dialog (which makes an invoice header
// of the line's number, client, series, operation and branch, without FRETE1_2),
// typed lines of series 2 sharing number, client, operation and branch with a
// series-1 invoice, lines converted in the classic mode (the invoice's items
// point to them, or the invoice of an invoice without items has their key under
// their book series), a line with a book document, a typed line no invoice has.
// A converted line holds its invoice's FRETE1_2; a line whose code differs from
// it, or holds "0" or "9", is typed and takes the book's coding. A line keeps the
// denied situation only when its own invoice (its series included) is denied.
// A line the book-entry window first posted after 0043 ran (its audit lines
// say when; line codes are given in order) was typed in the book's coding and
// keeps "1" and "2". The lines' series were given by the company's electronic
// invoice series (SERIES_NFE) when they were converted, which may have changed
// since: nothing depends on today's. Transport documents converted per CFOP
// before that conversion wrote the freight payer take their invoice's.
class LinhasDigitadasTest : public NewDbTest, public ::testing::WithParamInterface<const char*> {
protected:
    using Origem = linhas_digitadas::Origem;
    using Auditoria = linhas_digitadas::Auditoria;
    using Caso = linhas_digitadas::Caso;
    static inline const std::vector<Caso> Casos = {
        {1, Origem::Digitada, "1", "0", nullptr, nullptr, false, "1", nullptr,
         "typed, or converted from an invoice deleted since (nothing tells them apart): 0043 moved it"},
        {2, Origem::ItensDigitados, "1", "0", "1", nullptr, false, "1", nullptr, "items typed: the issuer"},
        {3, Origem::ItensDigitados, "1", "1", "1", nullptr, false, "2", nullptr,
         "items typed: the recipient, which record 70 read as CIF"},
        {4, Origem::ItensDigitados, "1", "2", "1", nullptr, false, "3", nullptr, "items typed: a third party"},
        {5, Origem::ItensDigitados, "1", "9", "1", nullptr, false, "4", nullptr, "items typed: no freight"},
        {6, Origem::ItensDigitados, "1", "5", "1", nullptr, false, "5", nullptr, "items typed: a code no list wrote"},
        {7, Origem::OutraSerie, "2", "1", "1", "1", false, "2", nullptr,
         "typed under series 2 beside a series-1 invoice of the same code"},
        {8, Origem::OutraSerie, "2", "1", "1", "2", true, "2", nullptr,
         "a typed series-2 sale of 250,00 beside a denied series-1 invoice: it counts"},
        {9, Origem::Itens, "1", "1", "1", "1", false, "1", nullptr, "classic conversion: the issuer"},
        {10, Origem::Itens, "1", "2", "1", "2", true, "2", "04", "classic conversion of a denied invoice"},
        {11, Origem::Itens, "U", "1", "CN", "1", true, "1", "04", "a transport invoice: book series U"},
        {17, Origem::ItensSemNota, "1", "2", "1", nullptr, false, "2", nullptr,
         "classic conversion of an invoice deleted since, its items left"},
        {12, Origem::Nota, "1", "2", "1", "2", true, "2", "04", "a denied invoice without items"},
        {13, Origem::Nota, "U", "1", "CN", "1", true, "1", "04", "a transport invoice without items"},
        {14, Origem::Nota, "01", "2", "7", "2", true, "2", "04", "an electronic invoice series without items"},
        {15, Origem::Nota, "1", "1", "1", "2", false, "2", nullptr, "a code other than its invoice's: typed over it"},
        {16, Origem::Documento, "1", "1", nullptr, nullptr, false, "1", nullptr, "a line with a book document"},
        // What the audit lines tell (in the start that runs 0043 to 0045 at once,
        // nothing was typed between: these lines are mended as any other).
        {18, Origem::ItensDigitados, "1", "2", "1", nullptr, false, "3", nullptr,
         "posted before 0043, its audit lines from then gone: a line posted before 0043 has a higher code",
         Auditoria::SoDepois},
        {19, Origem::ItensDigitados, "1", "1", "1", nullptr, false, "2", nullptr,
         "posted before 0043 and again after it", Auditoria::AntesEDepois},
        {20, Origem::ItensDigitados, "1", "1", "1", nullptr, false, "2", nullptr,
         "posted on the day 0043 ran, before it", Auditoria::Antes},
        {30, Origem::ItensDigitados, "1", "1", "1", nullptr, false, "1", nullptr,
         "typed after 0043 in the book's coding, its items typed: the issuer", Auditoria::SoDepois, true},
        {31, Origem::ItensDigitados, "1", "2", "1", nullptr, false, "2", nullptr,
         "typed after 0043 in the book's coding, its items typed: the recipient", Auditoria::SoDepois, true},
        {32, Origem::ItensDigitados, "1", "9", "1", nullptr, false, "4", nullptr,
         "typed after 0043 with the list's code for no freight, which the book's coding never holds",
         Auditoria::SoDepois, true},
        {21, Origem::Nota, "01", "1", "7", "1", false, "1", nullptr,
         "a complementary invoice of series 7, converted while 7 was an electronic invoice series"},
        {22, Origem::Nota, "U", nullptr, "1", "2", false, "2", nullptr,
         "a CT-e converted per CFOP before that conversion wrote the payer", Auditoria::Nenhuma, false, "57"},
        {23, Origem::Itens, "U", nullptr, "CN", "1", false, "1", nullptr,
         "a transport invoice converted per CFOP, its items pointing to the line", Auditoria::Nenhuma, false, "08"},
        {24, Origem::Nota, "U", nullptr, "1", nullptr, false, nullptr, nullptr,
         "a CT-e whose invoice says nothing of the payer", Auditoria::Nenhuma, false, "57"},
        {25, Origem::Nota, "1", nullptr, "1", "2", false, nullptr, nullptr,
         "goods converted per CFOP: record 70 reads no payer of theirs", Auditoria::Nenhuma, false, "55"},
    };
    // When 0043 ran, and the audit lines of the window's posts before and after it.
    static inline const QString Aplicada0043 = "2025-01-10 09:00:00";
    static inline const std::pair<QDate, QTime> AntesDe0043 = {QDate(2025, 1, 10), QTime(8, 45)};
    static inline const std::pair<QDate, QTime> DepoisDe0043 = {QDate(2025, 1, 10), QTime(9, 30)};
    static QString numero(const Caso& c) { return QString::number(c.codigo).rightJustified(6, '0'); }

    // The book before 0043.
    void livro()
    {
        applyScriptsBefore("book_line_freight_coding");
        // Series "7" was the company's electronic invoice series when the lines
        // were converted (the conversions booked it as "01"); today's is the test's.
        conn->execute("insert into AUGC02CF (PACODIGO, CFCHAVE, CFVALOR) values (1, 'SERIES_NFE', :s)",
                      {{"s", QString(GetParam())}});
        for (const Caso& c : Casos)
            if (!c.depoisDe0043)
                linha(c);
        conn->shared().commit();
    }
    // After 0043 and 0044 ran, at Aplicada0043: the lines typed since, and the
    // window's audit lines of every line.
    void depoisDe0043()
    {
        conn->execute("update SCHEMA_SCRIPTS set APPLIED_AT = '" + Aplicada0043 + "' where NAME starting with '0043_'");
        for (const Caso& c : Casos) {
            if (c.depoisDe0043)
                linha(c);
            std::vector<std::pair<QDate, QTime>> quando;
            if (c.auditoria == Auditoria::Antes || c.auditoria == Auditoria::AntesEDepois)
                quando.push_back(AntesDe0043);
            if (c.auditoria == Auditoria::SoDepois || c.auditoria == Auditoria::AntesEDepois)
                quando.push_back(DepoisDe0043);
            for (const auto& [data, hora] : quando)
                conn->execute("insert into AUGC04LG (LGCODIGO, LGUSUARIO, LGACAO, LGDETALHE, LGTABELA, LGDATA, LGHORA) "
                              "values (gen_id(GEN_LGCODIGO, 1), 'SYSDBA', :a, 'Em/DtDoc/Op/Val:00001/10/01/25/0,00', "
                              "'ALFM2001', :d, :h)",
                              {{"a", QString("Alterou Movimento do LF:%1").arg(c.codigo)}, {"d", data}, {"h", hora}});
        }
        conn->shared().commit();
    }
    // A line with its invoice and items as the case has them.
    void linha(const Caso& c)
    {
        auto texto = [](const char* t) { return t ? Value(QString(t)) : Value(); };
        conn->execute("insert into ALFM2001 (CODIGO, FMNFCODIGO, IAUX2, NUMERO_DOCUMENTO, EMITENTE, OPERACAO, "
                      "FILIAL, SERIE, FMFRETE, FMMODELO, VALOR_CONTABIL) values (:c, :d, 1, :n, '00001', '00501', '01', "
                      ":s, :f, :m, 250)",
                      {{"c", c.codigo},
                       {"d", c.origem == Origem::Documento ? Value(70) : Value()},
                       {"n", numero(c)},
                       {"s", QString(c.serie)},
                       {"f", texto(c.antes)},
                       {"m", texto(c.modelo)}});
        if (!c.serieNota)
            return;
        if (c.origem != Origem::ItensSemNota)
            conn->execute("insert into ACEM1401 (DOCUMENTO, COD_CLI, SERIE_DOC, OPERACAO_DOC, LOCAL_DOC, "
                          "FRETE1_2, MEDENEGADO, MEHORA, MEMODELO) values (:n, '00001', :s, '00501', '01', :f, :d, :h, :m)",
                          {{"n", numero(c)},
                           {"s", QString(c.serieNota)},
                           {"f", texto(c.frete12)},
                           {"d", c.denegada ? Value(QString("S")) : Value()},
                           {"h", c.origem == Origem::ItensDigitados ? Value(QString("10:15")) : Value()},
                           {"m", texto(c.modelo)}});
        // Items typed in the dialog point to no line; converted ones to theirs.
        if (c.origem != Origem::OutraSerie && c.origem != Origem::Nota)
            conn->execute("insert into ACEM14IT (DOCUMENTO, COD_CLI, SERIE, COD_OP, MELOCAL, SEQUENCIA, FMCODIGO) "
                          "values (:n, '00001', :s, '00501', '01', 1, :c)",
                          {{"n", numero(c)},
                           {"s", QString(c.serieNota)},
                           {"c", c.origem == Origem::ItensDigitados ? Value() : Value(c.codigo)}});
    }

    // Each line's freight and situation, and the list of what 0045 moved; the
    // lines typed after 0043 only when `comDepois`.
    void verificar(const char* como, bool comDepois)
    {
        SCOPED_TRACE(como);
        std::set<QString> corrigidos, esperados;
        for (const Caso& c : Casos) {
            if (c.depoisDe0043 && !comDepois)
                continue;
            const Value frete = conn->scalar("select FMFRETE from ALFM2001 where CODIGO = :c", {{"c", c.codigo}});
            const Value situacao = conn->scalar("select FMCODSITUACAO from ALFM2001 where CODIGO = :c", {{"c", c.codigo}});
            EXPECT_EQ(frete.asString(), QString(c.frete)) << c.porque;
            if (c.situacao)
                EXPECT_EQ(situacao.asString(), QString(c.situacao)) << c.porque;
            else
                EXPECT_TRUE(situacao.isNull()) << c.porque;
            // What 0045 moved is listed, with its code before and after; the payer
            // a transport document took, by the script after it.
            const bool deixadaPor0043 = c.origem != Origem::Digitada && c.origem != Origem::Documento;
            if (deixadaPor0043 && QString(c.antes) != QString(c.frete))
                esperados.insert(QString("%1 %2 FMFRETE %3 %4")
                                     .arg(c.antes ? script : depois0045)
                                     .arg(c.codigo)
                                     .arg(c.antes ? c.antes : "<null>", c.frete));
            if (c.origem == Origem::OutraSerie && c.denegada)
                esperados.insert(QString("%1 %2 FMCODSITUACAO 04 <null>").arg(script).arg(c.codigo));
        }
        Statement s(*conn, "select SCRIPT, CODIGO, COLUNA, coalesce(ANTES, '<null>'), coalesce(DEPOIS, '<null>') "
                           "from ALFM2001CORRECAO");
        s.execute();
        while (s.fetch())
            corrigidos.insert(QString("%1 %2 %3 %4 %5")
                                  .arg(s.value(0).asString().trimmed())
                                  .arg(s.value(1).asInt())
                                  .arg(s.value(2).asString().trimmed(), s.value(3).asString().trimmed(),
                                       s.value(4).asString().trimmed()));
        EXPECT_EQ(corrigidos, esperados);
    }

    const QString script = QDir(test::schemaFolder()).entryList({"0045_*.sql"}, QDir::Files).value(0);
    const QString depois0045 = QDir(test::schemaFolder()).entryList({"0046_*.sql"}, QDir::Files).value(0);
};

// Brought up to date in one start, 0043 on: each line in the right freight and
// situation; a second run of 0045 changes nothing.
TEST_P(LinhasDigitadasTest, ABookFromBeforeTheFreightCodingEndsInTheRightFreightAndSituation)
{
    ASSERT_FALSE(script.isEmpty());
    livro();
    EXPECT_TRUE(applyScripts(*conn, test::schemaFolder()).contains(script));
    verificar("one start", false);

    const auto depois = conteudo(*conn, {});
    runScript(*conn, textoDe(script), script);
    EXPECT_EQ(conteudo(*conn, {}), depois);
}

// A book as 0043 and 0044 left it, and worked in since: 0045 and on mend what they
// moved wrongly, leaves the lines typed after 0043 in the book's coding and every
// other row of every table as it was, and a start killed after any of its steps
// is finished by the next; an invoice deleted since 0044 leaves its line as 0044
// left it.
TEST_P(LinhasDigitadasTest, ABookAsTheEarlierScriptsLeftItIsMendedAndNothingElseMoves)
{
    ASSERT_FALSE(script.isEmpty());
    livro();
    applyScriptsUpTo(script, false);
    depoisDe0043();
    conn->execute("delete from ACEM1401 where DOCUMENTO = '000012'");
    conn->shared().commit();
    // The stored balances' marks and record are tables later scripts make, and the
    // billing document of an entry a column a later script adds.
    const QStringList semTabelas = {VersionTable, "ALFM2001CORRECAO", "ACBC21SD", "ACBC21SE"};
    const QStringList semColunas = {"FMFRETE", "FMCODSITUACAO", "ACBM19LC.LCFATURAMENTO"};
    const auto antes = conteudo(*conn, semTabelas, semColunas);

    const QString texto = textoDe(script);
    int commits = 0;
    for (const ScriptStatement& st : splitScript(texto))
        commits += st.kind == ScriptStatement::Kind::Commit;
    ASSERT_GT(commits, 0);
    for (int k = 1; k <= commits; ++k)
        runUntilCommit(*conn, texto, k);
    EXPECT_TRUE(applyScripts(*conn, test::schemaFolder()).contains(script));
    verificar("killed after each step", true);
    EXPECT_EQ(conteudo(*conn, semTabelas, semColunas), antes);
}

// Today's electronic invoice series: as at the conversions, and with series 7 left out since.
INSTANTIATE_TEST_SUITE_P(SeriesNFe, LinhasDigitadasTest, ::testing::Values("55, 7", "55"));
