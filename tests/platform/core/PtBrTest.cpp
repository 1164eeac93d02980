#include "PtBr.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace ctb;
using namespace ctb::ptbr;

namespace {
Scaled S(const char* text) { return *Scaled::parse(text); }
}  // namespace

TEST(PtBr, ParsesBrazilianAndMachineNumbers)
{
    struct Case {
        const char* in;
        const char* out;  // nullptr: refused
    } cases[] = {
        {"1234.56", "1234.56"},   {"1.234,56", "1234.56"},   {"1234,56", "1234.56"},
        {"-1.234,56", "-1234.56"}, {" 12 ", "12"},            {"1.234", "1234"},
        {"1.234.567", "1234567"},  {"0.125", "0.125"},        {",5", "0.5"},
        {"12,", "12"},             {"+3,10", "3.10"},         {"1.234.567,891", "1234567.891"},
        {"1,2,3", nullptr},        {"12a", nullptr},          {"", nullptr},
        {"-", nullptr},            {"1.23,45", nullptr},      {"1..2", nullptr},
        {"12.34.56", nullptr},     {"1 234", nullptr},        {"R$ 1,00", nullptr},
        {"99999999999999999999", nullptr},
    };
    for (const auto& c : cases) {
        auto v = parseNumber(QString::fromUtf8(c.in));
        if (!c.out) {
            EXPECT_FALSE(v) << c.in;
            continue;
        }
        ASSERT_TRUE(v) << c.in;
        EXPECT_EQ(v->toString(), c.out) << c.in;
    }
    EXPECT_EQ(parseCurrency("12,34567")->toString(), "12.3457");
    EXPECT_FALSE(parseCurrency("999999999999999999"));
}

TEST(PtBr, FormatsNumbersByPattern)
{
    struct Case {
        const char* value;
        const char* pattern;
        const char* out;
    } cases[] = {
        {"1234567.891", "###,###,##0.00", "1.234.567,89"},
        {"0.005", "###,###,##0.00", "0,01"},
        {"-0.004", "###,###,##0.00", "0,00"},
        {"-1234.5", "###,###,##0.00", "-1.234,50"},
        {"12.3", "###,###,##0.00##", "12,30"},
        {"12.34567", "###,###,##0.00##", "12,3457"},
        {"12.5", "###,###,##0.0000", "12,5000"},
        {"42", "0000000", "0000042"},
        {"7", "000", "007"},
        {"1234.5", "0.00", "1234,50"},
        {"1234.5", " ,0.00;- ,0.00", " 1.234,50"},
        {"-1234.5", " ,0.00;- ,0.00", "- 1.234,50"},
        {"0", "0.00;-0.00;'zero'", "zero"},
        {"1234.567", "%2.2n", "1.234,57"},
        {"-0.5", "%2.2n", "-0,50"},
        {"3", "%8.2n", "    3,00"},
        {"1.5", "'R$ '0.00", "R$ 1,50"},
        {"0.5", "#.##", ",5"},
        {"12.50", "", "12,5"},
        // More places than the value's digits leave room for are zeros.
        {"1234567.891", "0.0000000000000", "1234567,8910000000000"},
        {"1234567.891", "%2.15n", "1.234.567,891000000000000"},
        {"-1234567.891", "0.00;-0.0000000000000", "-1234567,8910000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatNumber(S(c.value), c.pattern), QString::fromUtf8(c.out)) << c.value << " / " << c.pattern;

    EXPECT_EQ(formatNumber(1.15, "0.00"), "1,15");
    EXPECT_EQ(formatNumber(2.675, "0.00"), "2,68");  // as written, not as the binary 2.67499...
    EXPECT_EQ(formatNumber(0.1, ""), "0,1");
    EXPECT_EQ(formatNumber(1e11, ""), "100000000000");
    EXPECT_EQ(formatNumber(S("3"), "%1599999999.4n"), QString(249, u' ') + "3,0000");  // the width cut to 255
    EXPECT_EQ(formatNumber(123456789012.5, "0.0000000000"), "123456789012,5000000000");
    EXPECT_EQ(formatNumber(std::int64_t(1234567), "###,###,##0"), "1.234.567");
    EXPECT_EQ(formatNumber(Currency::fromRaw(-5), "###,###,##0.00##"), "-0,0005");
}

TEST(PtBr, FormatsDatesAndTimes)
{
    const QDateTime t(QDate(2024, 3, 7), QTime(9, 5, 4));
    struct Case {
        const char* pattern;
        const char* out;
    } cases[] = {
        {"dd/mm/yy", "07/03/24"}, {"dd/mm/yyyy", "07/03/2024"}, {"mm/yy", "03/24"},
        {"mm/yyyy", "03/2024"},   {"yyyymmdd", "20240307"},     {"hh:mm", "09:05"},
        {"hh:nn:ss", "09:05:04"}, {"d/m/yyyy h:mm", "7/3/2024 9:05"}, {"'Dia' dd", "Dia 07"},
        {"yyyy_mm_dd", "2024_03_07"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDateTime(t, c.pattern), c.out) << c.pattern;
    EXPECT_EQ(formatDate(QDate(1999, 12, 31), "dd/mm/yy"), "31/12/99");
    EXPECT_EQ(formatTime(QTime(23, 59), "hh:mm"), "23:59");
}

TEST(PtBr, PatternsAsSpreadsheetFormatCodes)
{
    struct Case {
        const char* pattern;
        const char* code;
    } numbers[] = {
        {"###,###,##0.00", "#,##0.00"},
        {"%2.2n", "#,##0.00"},
        {"%8.0n", "#,##0"},
        {"###,###,##0.00##", "#,##0.00##"},
        {"0000000", "0000000"},
        {"#.##", "#.##"},
        {"0.00;-0.00;'zero'", "0.00;\"-\"0.00;\"zero\""},
        {" ,0.00;- ,0.00", "\" \"#,##0.00;\"- \"#,##0.00"},
        {"'R$ '0.00", "\"R$ \"0.00;\"R$ \"-0.00"},
        {"0.00' \"x\"'", "0.00\" \"\\\"\"x\"\\\""},
        {"", "General"},
    };
    for (const auto& c : numbers)
        EXPECT_EQ(spreadsheetNumberFormat(QString::fromUtf8(c.pattern)), QString::fromUtf8(c.code)) << c.pattern;

    Case dates[] = {
        {"dd/mm/yyyy", "dd/mm/yyyy"}, {"dd/mm/yy", "dd/mm/yy"},     {"mm/yyyy", "mm/yyyy"},
        {"hh:nn:ss", "hh:mm:ss"},     {"d/m/yyyy h:mm", "d/m/yyyy h:mm"}, {"'Dia' dd", "\"Dia\" dd"},
        {"yyyy_mm_dd", "yyyy\"_\"mm\"_\"dd"},
    };
    for (const auto& c : dates)
        EXPECT_EQ(spreadsheetDateFormat(QString::fromUtf8(c.pattern)), QString::fromUtf8(c.code)) << c.pattern;

    // A caption printed before the value stays before it, the minus after it.
    EXPECT_EQ(spreadsheetNumberFormat("0", "Lançamentos: "), "\"Lançamentos: \"0;\"Lançamentos: \"-0");
    EXPECT_EQ(spreadsheetNumberFormat("", "Folha: "), "\"Folha: \"General;\"Folha: \"-General");
    EXPECT_EQ(spreadsheetDateFormat("dd/mm/yyyy", "Emissão: "), "\"Emissão: \"dd/mm/yyyy");
}

TEST(PtBr, ParsesDatesWithOneTwoDigitYearRule)
{
    EXPECT_EQ(expandYear(76, 2026), 1976);
    EXPECT_EQ(expandYear(75, 2026), 2075);
    EXPECT_EQ(expandYear(26, 2026), 2026);
    EXPECT_EQ(expandYear(0, 2026), 2000);
    EXPECT_EQ(expandYear(99, 2060), 2099);
    EXPECT_EQ(expandYear(9, 2060), 2109);
    EXPECT_EQ(expandYear(10, 2060), 2010);

    const int now = QDate::currentDate().year();
    struct Case {
        const char* text;
        const char* pattern;
        QDate out;  // invalid: refused
    } cases[] = {
        {"07/03/2024", "dd/mm/yyyy", QDate(2024, 3, 7)},
        {"7/3/2024", "dd/mm/yyyy", QDate(2024, 3, 7)},
        {"07/03/24", "dd/mm/yyyy", QDate(expandYear(24, now), 3, 7)},
        {"07/03/24", "dd/mm/yy", QDate(expandYear(24, now), 3, 7)},
        {"070324", "dd/mm/yy", QDate(expandYear(24, now), 3, 7)},
        {"07032024", "dd/mm/yyyy", QDate(2024, 3, 7)},
        {"03/24", "mm/yy", QDate(expandYear(24, now), 3, 1)},
        {"03/2024", "mm/yyyy", QDate(2024, 3, 1)},
        {"20240307", "yyyymmdd", QDate(2024, 3, 7)},
        {"29/02/2023", "dd/mm/yyyy", QDate()},
        {"31/04/2024", "dd/mm/yyyy", QDate()},
        {"  /  /  ", "dd/mm/yy", QDate()},
        {"07/13/2024", "dd/mm/yyyy", QDate()},
        {"07/03", "dd/mm/yyyy", QDate()},
        {"7a/03/2024", "dd/mm/yyyy", QDate()},
        {"07/03/024", "dd/mm/yyyy", QDate()},
    };
    for (const auto& c : cases) {
        auto d = parseDate(c.text, c.pattern);
        if (!c.out.isValid())
            EXPECT_FALSE(d) << c.text;
        else {
            ASSERT_TRUE(d) << c.text;
            EXPECT_EQ(*d, c.out) << c.text;
        }
    }
    EXPECT_EQ(parseTime("9:05"), QTime(9, 5));
    EXPECT_EQ(parseTime("23:59:58"), QTime(23, 59, 58));
    EXPECT_FALSE(parseTime("24:00"));
    EXPECT_FALSE(parseTime("12h30"));
}
