// Business days: weekends (DiaUtil) and holidays (VerificaDiaUtil), the
// national ones and those of the base module's holiday table.
#include "BaseFixture.h"
#include "uDiaUtil.h"

using namespace ctb;

// The two functions answer separate questions: DiaUtil looks only at the weekend and
// VerificaDiaUtil only at holidays. A Saturday therefore gives false and true, a holiday on a
// weekday true and false, and a day is worked only when both say true.
TEST_F(BaseTest, BusinessDaysSkipWeekendsNationalHolidaysAndThoseOfTheTable)
{
    dm->Database1.execute("insert into AUGC06FE (FEDATA, FEDESCRICAO) values (:d, 'Aniversário da cidade')",
                          {{"d", QDate(2025, 3, 24)}});
    // The movable holidays follow Easter, 20 April in 2025: Good Friday is 2 days before, Carnival
    // Tuesday 47 days before and Corpus Christi 60 days after. A date in the holiday table holds
    // for its own year only, so 24 March 2026 is worked.
    struct Caso {
        const char* nome;
        QDate data;
        bool diaUtil, verificaDiaUtil;
    } casos[] = {
        {"a weekday", QDate(2025, 2, 10), true, true},
        {"a Saturday", QDate(2025, 2, 15), false, true},
        {"a Sunday, Easter", QDate(2025, 4, 20), false, true},
        {"Good Friday 2025", QDate(2025, 4, 18), true, false},
        {"Carnival Monday 2025", QDate(2025, 3, 3), true, false},
        {"Carnival Tuesday 2025", QDate(2025, 3, 4), true, false},
        {"Ash Wednesday is worked", QDate(2025, 3, 5), true, true},
        {"Corpus Christi 2025", QDate(2025, 6, 19), true, false},
        {"Good Friday 2024", QDate(2024, 3, 29), true, false},
        {"Good Friday 2026", QDate(2026, 4, 3), true, false},
        {"a fixed holiday, 20/11", QDate(2025, 11, 20), true, false},
        {"a fixed holiday, 21/04", QDate(2025, 4, 21), true, false},
        {"a date of the holiday table", QDate(2025, 3, 24), true, false},
        {"the same day a year on", QDate(2026, 3, 24), true, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(ug::DiaUtil(c.data), c.diaUtil);
        EXPECT_EQ(ug::VerificaDiaUtil(c.data), c.verificaDiaUtil);
    }
}
