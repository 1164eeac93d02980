#include "uDiaUtil.h"

#include "Udatamod.h"

namespace ug {

namespace {

// Easter Sunday of the Gregorian calendar (the anonymous algorithm).
QDate pascoa(int ano)
{
    const int a = ano % 19, b = ano / 100, c = ano % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
    const int mes = (h + l - 7 * m + 114) / 31, dia = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(ano, mes, dia);
}

bool feriadoNacional(const QDate& date)
{
    static const int fixos[][2] = {{1, 1}, {21, 4}, {1, 5}, {7, 9}, {12, 10}, {2, 11}, {15, 11}, {20, 11}, {25, 12}};
    for (const auto& f : fixos)
        if (date.day() == f[0] && date.month() == f[1])
            return true;
    const qint64 desdePascoa = pascoa(date.year()).daysTo(date);
    // Carnival Monday and Tuesday, Good Friday, Corpus Christi.
    return desdePascoa == -48 || desdePascoa == -47 || desdePascoa == -2 || desdePascoa == 60;
}

}  // namespace

bool DiaUtil(const QDate& date)
{
    return date.isValid() && date.dayOfWeek() != Qt::Saturday && date.dayOfWeek() != Qt::Sunday;
}

bool VerificaDiaUtil(const QDate& date)
{
    if (!date.isValid() || feriadoNacional(date))
        return false;
    return dmGlobal->Database1
        .scalar(QStringLiteral("select first 1 1 from AUGC06FE where FEDATA = :d"), {{QStringLiteral("d"), date}})
        .isNull();
}

}  // namespace ug
