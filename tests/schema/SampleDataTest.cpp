// Invariants of the sample company that the scripts load.
#include "SampleDbFixture.h"

#include <QRegularExpression>

using namespace ctb;
using namespace ctb::db;

namespace {

// Reads a whole result set into memory, one vector per record in the query's column order, so
// tests index columns by position. A query that finds nothing yields an empty list, and a loop
// over that list checks nothing; callers therefore assert on the size first.
QList<std::vector<Value>> rows(Connection& conn, const QString& sql)
{
    Statement s(conn, sql);
    s.execute();
    QList<std::vector<Value>> out;
    while (s.fetch())
        out << s.row();
    return out;
}

// CNPJ check digits: weights 5..2,9..2 then 6..2,9..2, remainder below 2 gives 0.
bool validCnpj(const QString& formatted)
{
    // Punctuation is dropped so that only digits are counted and indexed. The length test must
    // come before the digit lookups, which reach index 13.
    const QString d = QString(formatted).remove(QRegularExpression("[^0-9]"));
    if (d.size() != 14)
        return false;
    // Computes the check digit that follows the first n digits. Starting at n - 7 gives weight 5
    // for the first check digit and 6 for the second. For 11.222.333/0001-81 the first sum is 102,
    // remainder 3, digit 8; the second sum includes that 8 and is 120, remainder 10, digit 1.
    auto digit = [&](int n) {
        int sum = 0, weight = n - 7;
        for (int i = 0; i < n; ++i) {
            sum += d[i].digitValue() * weight;
            weight = weight == 2 ? 9 : weight - 1;
        }
        const int r = sum % 11;
        // Remainders 2 to 10 map to 9 down to 1. Remainders 0 and 1 would give 11 and 10, which
        // don't fit in one digit.
        return r < 2 ? 0 : 11 - r;
    };
    return digit(12) == d[12].digitValue() && digit(13) == d[13].digitValue();
}

// Santa Catarina state registration: nine digits, weights 9..2, remainder below 2 gives 0.
bool validIeSc(const QString& formatted)
{
    const QString d = QString(formatted).remove(QRegularExpression("[^0-9]"));
    if (d.size() != 9)
        return false;
    int sum = 0;
    for (int i = 0; i < 8; ++i)
        sum += d[i].digitValue() * (9 - i);
    // For 251.040.852 the first eight digits sum to 119, remainder 9, so the last digit must be 2.
    const int r = sum % 11;
    return (r < 2 ? 0 : 11 - r) == d[8].digitValue();
}

}  // namespace

TEST(CheckDigits, TheRulesTellValidNumbersFromMistyped)
{
    EXPECT_TRUE(validCnpj("11.222.333/0001-81"));
    EXPECT_FALSE(validCnpj("11.222.333/0001-82"));
    EXPECT_FALSE(validCnpj("11.222.333/0001"));
    EXPECT_TRUE(validIeSc("251.040.852"));
    EXPECT_FALSE(validIeSc("251.040.853"));
}

TEST_F(SampleDbTest, EveryEntryHasItsContraEntry)
{
    // The self join puts each entry beside the one it points to, with the columns to compare
    // mostly next to each other. It is a left join so that an entry whose partner is missing stays
    // in the result, with nulls on the m side, and can be reported.
    const auto entries = rows(*conn, "select e.LCSEQUENCIA, e.LCTIPO, m.LCTIPO, m.LCCONTRAPARTIDASEQ, "
                                     "e.LCCONTRAPARTIDA, m.PCCODIGO, e.LCVALORDEBITO, m.LCVALORCREDITO, "
                                     "e.LCVALORCREDITO, m.LCVALORDEBITO, e.PACODIGO, m.PACODIGO, "
                                     "e.LCDATALANCAMENTO, m.LCDATALANCAMENTO, e.LCLOTE, m.LCLOTE "
                                     "from ACBM19LC e left join ACBM19LC m on m.LCSEQUENCIA = e.LCCONTRAPARTIDASEQ");
    ASSERT_GE(entries.size(), 20);
    EXPECT_EQ(entries.size() % 2, 0);
    for (const auto& r : entries) {
        const auto seq = r[0].asInt();
        // The fatal assertion stops the test before the partner's null columns are read below.
        ASSERT_FALSE(r[2].isNull()) << "entry " << seq << " has no contra-entry";
        EXPECT_TRUE((r[1].asString() == "P" && r[2].asString() == "C") ||
                    (r[1].asString() == "C" && r[2].asString() == "P"))
            << seq;
        // The link must be mutual, so two entries can't claim the same partner.
        EXPECT_EQ(r[3].asInt(), seq) << "the contra-entry points back";
        EXPECT_EQ(r[4].asInt(), r[5].asInt()) << "contra account of " << seq;
        // Amounts are mirrored: an entry with debit 100 and credit 0 needs a partner with debit 0
        // and credit 100.
        EXPECT_EQ(r[6].asScaled(), r[7].asScaled()) << seq;
        EXPECT_EQ(r[8].asScaled(), r[9].asScaled()) << seq;
        EXPECT_EQ(r[10].asInt(), r[11].asInt()) << seq;
        EXPECT_EQ(r[12].asDate(), r[13].asDate()) << seq;
        EXPECT_EQ(r[14].asInt(), r[15].asInt()) << seq;
    }
    // Exactly one side of an entry is positive.
    EXPECT_EQ(scalar("select count(*) from ACBM19LC where not ((LCVALORDEBITO > 0 and LCVALORCREDITO = 0) "
                     "or (LCVALORCREDITO > 0 and LCVALORDEBITO = 0))")
                  .asInt(),
              0);
}

TEST_F(SampleDbTest, DebitsEqualCreditsPerLotAndPerMonth)
{
    // The year is grouped along with the month, otherwise January of two years would be added
    // together and could hide an imbalance in each.
    const QString groupings[] = {"PACODIGO, LCLOTE", "PACODIGO, extract(year from LCDATALANCAMENTO), "
                                                     "extract(month from LCDATALANCAMENTO)"};
    for (const QString& by : groupings) {
        const auto groups = rows(*conn, "select sum(LCVALORDEBITO), sum(LCVALORCREDITO) from ACBM19LC group by " + by);
        ASSERT_FALSE(groups.isEmpty());
        for (const auto& g : groups) {
            // Without this check a group whose totals are both zero would count as balanced.
            EXPECT_GT(g[0].asScaled(), Scaled::fromInt(0)) << by.toStdString();
            EXPECT_EQ(g[0].asScaled(), g[1].asScaled()) << by.toStdString();
        }
    }
    // With a single lot, the grouping by lot would prove no more than a company-wide total.
    EXPECT_GT(rows(*conn, "select distinct LCLOTE from ACBM19LC").size(), 1);
}

TEST_F(SampleDbTest, EveryAccountFitsTheCompanyMask)
{
    const QString mask = scalar("select PACONTAMASCARA from AUGC01PA where PACODIGO = 1").asString();
    const int maxLevel = int(scalar("select PANIVEL from AUGC01PA where PACODIGO = 1").asString().toInt());
    // Digits of the classification code at each level: the mask's groups added up.
    QList<int> lengths;
    // Running total of the group sizes: a mask of 9.9.99 gives lengths 1, 2 and 4, so a level 3
    // code has four digits.
    for (const QString& group : mask.split(u'.'))
        lengths << (lengths.isEmpty() ? 0 : lengths.last()) + int(group.size());
    // The level is used below as an index into lengths, so both settings must agree before any
    // account is looked at.
    ASSERT_EQ(lengths.size(), maxLevel);
    ASSERT_GE(maxLevel, 4);

    const auto accounts = rows(*conn, "select PCCODIGO, PCORDENACAO, PCNIVEL, PCTIPO from ACBC15PC where PACODIGO = 1");
    ASSERT_GT(accounts.size(), 20);
    // The map is filled in a pass of its own because the query has no order and a child may arrive
    // before its parent.
    QMap<QString, QString> typeByCode;
    for (const auto& a : accounts)
        typeByCode[a[1].asString()] = a[3].asString();
    for (const auto& a : accounts) {
        const QString code = a[1].asString();
        const int level = a[2].asString().toInt();
        // Has to be fatal, since level - 1 indexes lengths. Text that isn't a number converts to 0
        // and is stopped here too.
        ASSERT_TRUE(level >= 1 && level <= maxLevel) << code.toStdString();
        EXPECT_TRUE(QRegularExpression("^[0-9]+$").match(code).hasMatch()) << code.toStdString();
        EXPECT_EQ(code.size(), lengths[level - 1]) << code.toStdString();
        // Only accounts at the deepest level are of type A; those above them are S.
        EXPECT_EQ(a[3].asString(), level == maxLevel ? "A" : "S") << code.toStdString();
        if (level > 1) {
            // The parent's code is the child's code cut to the length of the level above: with
            // lengths 1, 2 and 4, 1101 belongs under 11. A parent that doesn't exist gives an
            // empty string from the map and fails the comparison.
            EXPECT_EQ(typeByCode.value(code.left(lengths[level - 2])), "S") << "parent of " << code.toStdString();
        }
    }
    // Entries go to analytic accounts only.
    EXPECT_EQ(scalar("select count(*) from ACBM19LC l left join ACBC15PC p on p.PACODIGO = l.PACODIGO "
                     "and p.PCCODIGO = l.PCCODIGO where p.PCTIPO is distinct from 'A'")
                  .asInt(),
              0);
}

TEST_F(SampleDbTest, EveryGeneratorStandsPastItsColumnsHighestValue)
{
    // GEN_FMITCODIGO is listed twice because it has to cover the highest value of two columns in
    // different tables.
    const std::pair<const char*, const char*> cases[] = {
        {"GEN_LCSEQUENCIA", "select max(LCSEQUENCIA) from ACBM19LC"},
        {"GENDLPASEQUENCIA", "select max(DLPASEQUENCIA) from ACBC01DLPA"},
        {"GENDLSEQUENCIA", "select max(DLSEQUENCIA) from ACBM01DLPA"},
        {"GENDLITSEQUENCIA", "select max(DLITSEQUENCIA) from ACBMITDLPA"},
        {"GEN_FMITCODIGO", "select max(FMNFCODIGO) from ALFM20NF"},
        {"GEN_FMITCODIGO", "select max(FMITCODIGO) from ALFM20IT"},
        {"GEN_FMCODIGO", "select max(CODIGO) from ALFM2001"},
        {"GEN_LACODIGO", "select max(LACODIGO) from ACBM30LA"},
    };
    for (const auto& [generator, highest] : cases) {
        // A step of 0 reads the generator without advancing it. Its name is an identifier and
        // can't be bound as a parameter, so it is put into the SQL text.
        const auto current = scalar(QStringLiteral("select gen_id(%1, 0) from rdb$database").arg(generator)).asInt();
        const Value top = scalar(highest);
        // Equality is enough because gen_id adds its step before returning: with both at 40, a
        // step of 1 yields 41. The maximum of an empty table is null and counts as 0.
        EXPECT_GE(current, top.isNull() ? 0 : top.asInt()) << generator;
    }
    EXPECT_GT(scalar("select max(LCSEQUENCIA) from ACBM19LC").asInt(), 0);
}

TEST_F(SampleDbTest, RegistrationNumbersHaveValidCheckDigits)
{
    const auto company = rows(*conn, "select PAEMPCNPJ, PAEMPINSCESTADUAL, PAEMPUF from AUGC01PA where PACODIGO = 1");
    ASSERT_EQ(company.size(), 1);
    EXPECT_TRUE(validCnpj(company[0][0].asString()));
    // The registration rule below holds for this state only, so the state is settled first.
    ASSERT_EQ(company[0][2].asString(), "SC");
    EXPECT_TRUE(validIeSc(company[0][1].asString()));

    // The branch row is found by the company's CNPJ as the base module holds it.
    EXPECT_EQ(scalar("select count(*) from EA where CICCGC = :c", {{"c", company[0][0]}}).asInt(), 1);

    // The union matches columns by position, so both selects must keep the order tax number, state
    // registration, state.
    const auto partners = rows(*conn, "select CGC_CNPJ, CLIE, ESTADO from AUGC0301 "
                                      "union all select FCNPJ_CIC, FIE, FUF from AUGC0501");
    int checked = 0;
    for (const auto& p : partners) {
        if (!p[0].isNull()) {
            EXPECT_TRUE(validCnpj(p[0].asString())) << p[0].asString().toStdString();
            ++checked;
        }
        // Registrations from other states are skipped, as validIeSc knows only one state's rule.
        if (!p[1].isNull() && p[2].asString() == "SC") {
            EXPECT_TRUE(validIeSc(p[1].asString())) << p[1].asString().toStdString();
        }
    }
    // Null tax numbers are passed over in the loop, so this count keeps the test from succeeding
    // on partners that have none.
    EXPECT_GE(checked, 4);
}

TEST_F(SampleDbTest, TheSampleHoldsWhatTheFirstRunShows)
{
    // Each number is a minimum, so the sample can gain rows without breaking the test. The
    // substring conditions look at the second character of the operation code, as SQL counts
    // positions from 1.
    const std::pair<const char*, int> cases[] = {
        {"select count(*) from AUGC01PA where PACODIGO = 1 and PAEMPRESAATIVA = 'S'", 1},
        {"select count(*) from EA", 1},
        {"select count(*) from AGPC7601 where MOEDA = '00'", 1},
        {"select count(*) from AUGC19CC", 2},
        {"select count(*) from ACBC16HC", 5},
        {"select count(*) from ALFC2101 where substring(CODIGO_OPERACAO from 2 for 1) in ('1', '2')", 2},
        {"select count(*) from ALFC2101 where substring(CODIGO_OPERACAO from 2 for 1) in ('5', '6')", 2},
        {"select count(distinct IMCODIGOIMPOSTO) from ALFC30IM where IMCODIGOIMPOSTO between '1' and '7'", 7},
        {"select count(*) from AUGC0301", 2},
        {"select count(*) from AUGC0501", 2},
        {"select count(*) from ACEC1101", 2},
        // The company's result account is a real account of its chart.
        {"select count(*) from AUGC01PA e join ACBC15PC p on p.PACODIGO = e.PACODIGO "
         "and p.PCCODIGO = e.PACODIGOCTARESDRE and p.PCTIPO = 'A'", 1},
    };
    for (const auto& [sql, atLeast] : cases)
        EXPECT_GE(scalar(sql).asInt(), atLeast) << sql;
    // Balances are left to the rebuild.
    EXPECT_EQ(scalar("select count(*) from ACBC21SC").asInt(), 0);
}
