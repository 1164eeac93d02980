#include "Abort.h"
#include "ClientDataSet.h"
#include "DbFixture.h"
#include "Query.h"

using namespace ctb;
using namespace ctb::db;

namespace {

// Statement-like rows: account code, classification text, description, amount, date, print flag.
struct Rows {
    ClientDataSet cds{"cdsRows"};
    Rows()
    {
        cds.addField("PCCODIGO", FieldType::Integer);
        cds.addField("PCORDENACAO", FieldType::String, 20);
        cds.addField("DESCRICAO", FieldType::String, 60);
        cds.addField("VALOR", FieldType::Numeric, 0, 4);
        cds.addField("DATA", FieldType::Date);
        cds.addField("PRINT", FieldType::Boolean);
        cds.createDataSet();
    }
    void add(int code, const QString& ord, const QString& descr, const char* value, QDate date, bool print)
    {
        cds.append();
        cds.fieldByName("PCCODIGO").setValue(code);
        cds.fieldByName("PCORDENACAO").setValue(ord);
        cds.fieldByName("DESCRICAO").setValue(descr);
        cds.fieldByName("VALOR").setValue(value ? Value(*Scaled::parse(value)) : Value());
        cds.fieldByName("DATA").setValue(date);
        cds.fieldByName("PRINT").setValue(print);
        cds.post();
    }
    QString codes()
    {
        QStringList out;
        for (cds.first(); !cds.eof(); cds.next())
            out << cds.fieldByName("PCCODIGO").asString();
        return out.join(u',');
    }
};

void fill(Rows& r)
{
    r.add(1, "1", "Ativo", "0", QDate(2024, 1, 31), true);
    r.add(2, "11", "Circulante", "150.5", QDate(2024, 2, 29), true);
    r.add(3, "111", "caixa", "-20", QDate(2024, 3, 1), false);
    r.add(4, "2", "Passivo", nullptr, QDate(), true);
    r.add(5, "21", "Fornecedor O'Brien", "1000", QDate(2024, 3, 15), false);
}

}  // namespace

TEST(Filter, TheLanguageOnMemoryRows)
{
    Rows r;
    fill(r);
    struct Case {
        const char* filter;
        const char* codes;
    } cases[] = {
        {"PCCODIGO = 3", "3"},
        {"PCCODIGO <> 3", "1,2,4,5"},
        {"PCCODIGO < 3", "1,2"},
        {"PCCODIGO <= 3", "1,2,3"},
        {"PCCODIGO > 3", "4,5"},
        {"PCCODIGO >= 3", "3,4,5"},
        {"VALOR > 100.25", "2,5"},
        {"VALOR < 0", "3"},
        {"VALOR = 0", "1"},
        {"PCORDENACAO >= '11' and PCORDENACAO <= '2'", "2,3,4"},  // as text
        {"DESCRICAO = 'Fornecedor O''Brien'", "5"},
        {"DATA >= '01/03/2024'", "3,5"},
        {"DATA < '29/02/2024'", "1"},
        {"PCCODIGO in (1, 3,5)", "1,3,5"},
        {"PCORDENACAO in ('2', '21')", "4,5"},
        {"VALOR is null", "4"},
        {"VALOR is not null", "1,2,3,5"},
        {"not VALOR is null and VALOR <> 0", "2,3,5"},
        {"PCCODIGO = 1 or PCCODIGO = 2 and PRINT = False", "1"},
        {"(PCCODIGO = 1 or PCCODIGO = 5) and PRINT = False", "5"},
        {"PRINT = True", "1,2,4"},
        {"PRINT", "1,2,4"},
        {"True", "1,2,3,4,5"},
        {"VALOR > -1 AND pccodigo < 4", "1,2"},
        {"[PCCODIGO] = 2", "2"},
        {"PCCODIGO = '2'", "2"},
    };
    for (const auto& c : cases) {
        r.cds.setFilter(c.filter);
        r.cds.setFiltered(true);
        EXPECT_EQ(r.codes(), c.codes) << c.filter;
        EXPECT_EQ(r.cds.recordCount(), QString(c.codes).split(',').size()) << c.filter;
        r.cds.setFiltered(false);
    }
    EXPECT_EQ(r.cds.filter(), "PCCODIGO = '2'");  // kept while off
    EXPECT_EQ(r.cds.recordCount(), 5);

    for (const char* bad : {"PCCODIGO in()", "PCCODIGO =", "(PCCODIGO = 1", "NADA = 1", "PCCODIGO = 'x", "DATA = '31/02/2024'",
                            "PCCODIGO = 1 2", "PCCODIGO ! 1", "DATA", "PRINT and not DATA"}) {
        r.cds.setFiltered(true);
        try {
            r.cds.setFilter(bad);
            FAIL() << bad;
        } catch (const DataSetError& e) {
            EXPECT_TRUE(e.text().startsWith("Filtro inválido: ")) << e.text().toStdString();
        }
        EXPECT_EQ(r.cds.filter(), "PCCODIGO = '2'") << bad;  // the bad text is not kept
        r.cds.setFiltered(false);
    }
}

TEST(Filter, NestingIsLimitedAndChainsAreFlatSoNoTextExhaustsTheStack)
{
    Rows r;
    fill(r);
    r.cds.setFilter("PCCODIGO > 3");
    r.cds.setFiltered(true);
    auto nested = [](int depth, const QString& open, const QString& close) {
        return open.repeated(depth) + QStringLiteral("PCCODIGO = 2") + close.repeated(depth);
    };
    const struct {
        QString filter;
        const char* codes;  // nullptr: refused
    } cases[] = {
        {nested(200, "(", ")"), "2"},
        {nested(200, "not ", ""), "2"},
        {nested(100, "not (", ")"), "2"},
        {nested(199, "not ", ""), "1,3,4,5"},
        {nested(201, "(", ")"), nullptr},
        {nested(201, "not ", ""), nullptr},
        {nested(101, "not (", ")"), nullptr},
        {nested(10000, "(", ")"), nullptr},
        {nested(10000, "not ", ""), nullptr},
        // A long chain is not nesting.
        {QStringList(200000, "PCCODIGO = 2").join(" or ") + " and PCCODIGO > 0 and DATA > '01/01/2024'", "2"},
    };
    for (const auto& c : cases) {
        const std::string what = c.filter.left(40).toStdString() + "... (" + std::to_string(c.filter.size()) + ")";
        if (c.codes) {
            r.cds.setFilter(c.filter);
            EXPECT_EQ(r.codes(), c.codes) << what;
            r.cds.setFilter("PCCODIGO > 3");
            continue;
        }
        try {
            r.cds.setFilter(c.filter);
            ADD_FAILURE() << "accepted: " << what;
        } catch (const DataSetError& e) {
            EXPECT_TRUE(e.text().startsWith("Filtro inválido: mais de 200 níveis")) << e.text().left(80).toStdString();
            EXPECT_LT(e.text().size(), 400);  // the runaway text is not repeated whole
        }
        EXPECT_EQ(r.cds.filter(), "PCCODIGO > 3") << what;
        EXPECT_EQ(r.codes(), "4,5") << what;
    }
}

TEST(Filter, AnEventAndAFilterTogetherAndPositionKept)
{
    Rows r;
    fill(r);
    r.cds.onFilterRecord = [](DataSet& d) { return d.fieldByName("PCCODIGO").asInteger() % 2 == 1; };
    r.cds.locate("PCCODIGO", {3});
    r.cds.setFilter("PRINT = False");
    r.cds.setFiltered(true);
    EXPECT_EQ(r.cds.fieldByName("PCCODIGO").asInteger(), 3);  // still visible: stays
    EXPECT_EQ(r.codes(), "3,5");
    EXPECT_EQ(r.cds.recNo(), 2);
    r.cds.setFilter("PCCODIGO = 1");
    EXPECT_EQ(r.codes(), "1");
    // The current row is filtered out while in edit: the edit is posted first.
    r.cds.edit();
    r.cds.fieldByName("PCCODIGO").setValue(7);
    r.cds.setFilter("PCCODIGO > 6");
    EXPECT_EQ(r.cds.state(), DataSetState::Browse);
    EXPECT_EQ(r.codes(), "7");
}

TEST(Filter, RowsByPositionAreTheRowsTheFilterShows)
{
    Rows r;
    fill(r);
    Field& code = r.cds.fieldByName("PCCODIGO");
    auto shown = [&] {
        QStringList out;
        for (int i = 0; i < r.cds.rowCount(); ++i)
            out << r.cds.rowText(i, code);
        return out.join(u',');
    };
    r.cds.setFilter("PRINT = True");
    r.cds.setFiltered(true);
    EXPECT_EQ(shown(), "1,2,4");
    r.cds.last();
    EXPECT_EQ(r.cds.currentRow(), 2);
    // A new row is shown where it stands even when the filter would hide it.
    r.cds.append();
    code.setValue(6);
    r.cds.fieldByName("PRINT").setValue(false);
    EXPECT_EQ(shown(), "1,2,4,6");
    EXPECT_EQ(r.cds.currentRow(), 3);
    r.cds.post();
    EXPECT_EQ(shown(), "1,2,4");
    r.cds.setFiltered(false);
    EXPECT_EQ(shown(), "1,2,3,4,5,6");
    // A removed row leaves the positions at once.
    r.cds.setRecNo(2);
    r.cds.deleteRecord();
    EXPECT_EQ(shown(), "1,3,4,5,6");
    EXPECT_EQ(r.cds.rowText(1, r.cds.fieldByName("DESCRICAO")), "caixa");
}

TEST(ClientDataSet, IndexOrderWithTiesDescendingAndCase)
{
    ClientDataSet cds("cdsIdx");
    cds.addField("CONTA", FieldType::String, 10);
    cds.addField("SEQ", FieldType::Integer);
    cds.addField("V", FieldType::Numeric, 0, 2);
    cds.createDataSet();
    auto add = [&](const char* conta, int seq, int v) {
        cds.append();
        cds.fieldByName("CONTA").setValue(conta);
        cds.fieldByName("SEQ").setValue(seq);
        cds.fieldByName("V").setValue(v);
        cds.post();
    };
    auto order = [&] {
        QStringList out;
        for (cds.first(); !cds.eof(); cds.next())
            out << cds.fieldByName("SEQ").asString();
        return out.join(u',');
    };
    add("b", 1, 5);
    add("A", 2, 5);
    add("a", 3, 1);
    add("B", 4, 9);
    EXPECT_EQ(order(), "1,2,3,4");  // no index: arrival order

    struct Case {
        const char* fields;
        const char* desc;
        const char* ci;
        const char* order;
    } cases[] = {
        {"CONTA", "", "", "2,4,3,1"},            // case-sensitive: A B a b
        {"CONTA", "", "CONTA", "2,3,1,4"},       // A=a, b=B, ties keep arrival
        {"CONTA", "CONTA", "", "1,3,4,2"},       // descending
        {"V;SEQ", "SEQ", "", "3,2,1,4"},         // V up, ties by SEQ down
        {"V;CONTA", "V", "CONTA", "4,2,1,3"},
        {"", "", "", "1,2,3,4"},
    };
    for (const auto& c : cases) {
        cds.setIndexFieldNames(c.fields, c.desc, c.ci);
        EXPECT_EQ(order(), c.order) << c.fields << " desc " << c.desc << " ci " << c.ci;
    }
    // A posted row takes its place; one equal to others goes after them.
    cds.setIndexFieldNames("V");
    add("z", 5, 5);
    EXPECT_EQ(cds.fieldByName("SEQ").asInteger(), 5);
    EXPECT_EQ(cds.recNo(), 4);
    EXPECT_EQ(order(), "3,1,2,5,4");
    cds.locate("SEQ", {3});
    cds.edit();
    cds.fieldByName("V").setValue(100);
    cds.post();
    EXPECT_EQ(cds.recNo(), 5);
    EXPECT_THROW(cds.setIndexFieldNames("NADA"), DataSetError);
}

TEST(ClientDataSet, CalculatedFieldsRulesLocateEmptyAndCopy)
{
    Rows r;
    r.cds.close();
    r.cds.addCalculatedField("ABS", FieldType::Numeric, 0, 4);
    r.cds.onCalcFields = [](DataSet& d) { d.fieldByName("ABS").setValue(d.fieldByName("VALOR").asScaled().abs()); };
    r.cds.beforePost = [](DataSet& d) {
        if (d.fieldByName("DESCRICAO").asString().isEmpty())
            throw ctb::Abort();
    };
    r.cds.createDataSet();
    fill(r);
    ASSERT_TRUE(r.cds.locate("DESCRICAO", {"CAIXA"}, {true, false}));
    EXPECT_EQ(r.cds.fieldByName("ABS").asCurrency(), Currency(20));
    EXPECT_TRUE(r.cds.locate("DESCRICAO;PRINT", {"Forn", false}, {false, true}));
    EXPECT_EQ(r.cds.fieldByName("PCCODIGO").asInteger(), 5);
    r.cds.edit();
    r.cds.fieldByName("VALOR").setValue(*Scaled::parse("-7.5"));
    EXPECT_EQ(r.cds.fieldByName("ABS").asScaled().toString(), "7.5000");  // recalculated in edit
    r.cds.fieldByName("DESCRICAO").setValue("");
    EXPECT_THROW(r.cds.post(), ctb::Abort);
    EXPECT_EQ(r.cds.state(), DataSetState::Edit);
    r.cds.cancel();
    EXPECT_EQ(r.cds.fieldByName("ABS").asCurrency(), Currency(1000));

    ClientDataSet copy("cdsCopy");
    copy.addField("PCCODIGO", FieldType::Integer);
    copy.addField("DESCRICAO", FieldType::String, 10);
    copy.addField("EXTRA", FieldType::String, 5);
    copy.createDataSet();
    r.cds.setFilter("PRINT = True");
    r.cds.setFiltered(true);
    copy.copyRowsFrom(r.cds);
    EXPECT_EQ(copy.recordCount(), 3);
    copy.last();
    EXPECT_EQ(copy.fieldByName("DESCRICAO").asString(), "Passivo");
    EXPECT_TRUE(copy.fieldByName("EXTRA").isNull());

    r.cds.emptyDataSet();
    EXPECT_TRUE(r.cds.isEmpty());
    EXPECT_EQ(r.cds.recordCount(), 0);
}

TEST(ClientDataSet, DefinedAnewAtRunTimeOnlyWhileClosed)
{
    ClientDataSet cds("cdsTmp");
    cds.addField("CONTA", FieldType::String, 60);
    cds.addField("MES01", FieldType::Numeric, 0, 4);
    cds.createDataSet();
    cds.append();
    cds.fieldByName("CONTA").setValue(QString("CAIXA"));
    cds.post();
    EXPECT_THROW(cds.clearFields(), UsageError);

    cds.close();
    cds.clearFields();
    EXPECT_EQ(cds.fieldCount(), 0);
    cds.addField("CONTA", FieldType::String, 60);
    cds.addField("12-2020", FieldType::Numeric, 0, 4);
    cds.createDataSet();
    EXPECT_TRUE(cds.isEmpty());
    EXPECT_EQ(cds.findField("MES01"), nullptr);
    cds.append();
    cds.fieldByName("12-2020").setValue(*Scaled::parse("10.5"));
    cds.post();
    EXPECT_EQ(cds.fieldByName("12-2020").asCurrency(), *Currency::parse("10.5"));
}

TEST(ClientDataSet, AHundredThousandRowsSortedAndFiltered)
{
    ClientDataSet cds("cdsBig");
    cds.addField("ID", FieldType::Integer);
    cds.addField("GRUPO", FieldType::Integer);
    cds.createDataSet();
    cds.disableControls();
    for (int i = 0; i < 100000; ++i) {
        cds.append();
        cds.fieldByName("ID").setValue(i);
        cds.fieldByName("GRUPO").setValue((i * 7919) % 1000);
        cds.post();
    }
    cds.enableControls();
    cds.setIndexFieldNames("GRUPO;ID", "ID");
    cds.first();
    EXPECT_EQ(cds.fieldByName("GRUPO").asInteger(), 0);
    EXPECT_EQ(cds.fieldByName("ID").asInteger(), 99000);
    cds.setFilter("GRUPO in (1, 2) or ID < 10");
    cds.setFiltered(true);
    EXPECT_EQ(cds.recordCount(), 210);
}

TEST_F(DbTest, FiltersWorkOnDatabaseQueriesToo)
{
    ddl("create table T (ID integer not null primary key, D date)");
    for (int i = 1; i <= 6; ++i)
        exec("insert into T values (:i, :d)", {{"i", i}, {"d", QDate(2024, i, 1)}});
    Query q(*conn, "quT");
    q.setSql("select * from T order by ID");
    q.setFilter("D >= '01/03/2024' and ID <> 5");
    q.setFiltered(true);
    q.open();
    EXPECT_EQ(q.fieldByName("ID").asInteger(), 3);
    EXPECT_EQ(q.recordCount(), 3);
    q.close();
    q.setFiltered(false);
    q.open();
    EXPECT_EQ(q.recordCount(), 6);
}

TEST(ClientDataSet, AFloatFieldShowsWhatItHoldsAndTakesItsTextBack)
{
    ClientDataSet cds("cdsTaxa");
    cds.addField("TAXA", FieldType::Float);
    cds.createDataSet();
    cds.append();
    Field& f = cds.fieldByName("TAXA");
    struct Case {
        const char* typed;
        const char* shown;  // nullptr: refused
    } cases[] = {
        {"1234,5", "1234,5"},
        {"0,125", "0,125"},
        // Past eleven whole digits there is no room for eight places.
        {"100000000000", "100000000000"},
        {"123456789012,5", "123456789012,5"},
        {"999999999999999999", "1000000000000000000"},
        {"-999999999999999999", "-1000000000000000000"},
        {"9223372036854775807", nullptr},
    };
    for (const auto& c : cases) {
        if (!c.shown) {
            try {
                f.setText(c.typed);
                ADD_FAILURE() << "accepted: " << c.typed;
            } catch (const DataSetError& e) {
                EXPECT_EQ(e.text(), "Valor fora dos limites do campo 'TAXA'.") << c.typed;
            }
            continue;
        }
        f.setText(c.typed);
        const double held = f.asFloat();
        EXPECT_EQ(f.asString(), c.shown) << c.typed;
        f.setText(f.asString());
        EXPECT_EQ(f.asFloat(), held) << c.typed;
    }
    // Set by code beyond what the text holds: shown, never raised.
    f.setValue(1e20);
    EXPECT_EQ(f.asString(), "1e+20");
    cds.cancel();
}

TEST(Filter, AFloatFieldComparesWithNumbersPastElevenDigits)
{
    ClientDataSet cds("cdsTaxa");
    cds.addField("TAXA", FieldType::Float);
    cds.createDataSet();
    for (double v : {1.0, 123456789012.5}) {
        cds.append();
        cds.fieldByName("TAXA").setValue(v);
        cds.post();
    }
    cds.setFiltered(true);
    for (const char* filtro : {"TAXA > '99959999994'", "TAXA > 99959999994", "TAXA = 123456789012.5"}) {
        cds.setFilter(filtro);
        EXPECT_EQ(cds.recordCount(), 1) << filtro;
    }
}
