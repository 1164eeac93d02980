/*
 * Derives each DARF date by calendar arithmetic from the first day of the document's month, so
 * month lengths and year ends need no cases of their own.
 */
#include "uCtbDatasDARF.h"

namespace ctb::frame {

std::optional<QDate> CalcularDatasDARF(const QString& Tipo, const QString& Periodicidade, const QDate& Data)
{
    if (!Data.isValid())
        return std::nullopt;
    const bool primeiraQuinzena = Data.day() <= 15;
    const QDate mes(Data.year(), Data.month(), 1);
    const QDate seguinte = mes.addMonths(1);
    // The length comes from the month itself: 1 February 2024 plus 28 days is the 29th.
    auto ultimoDia = [](const QDate& primeiro) { return primeiro.addDays(primeiro.daysInMonth() - 1); };
    if (Tipo == u"A") {
        if (Periodicidade == u"1")
            return ultimoDia(mes);
        if (Periodicidade == u"2")
            return primeiraQuinzena ? mes.addDays(14) : ultimoDia(mes);
    } else if (Tipo == u"V") {
        if (Periodicidade == u"1")
            return seguinte.addDays(19);
        // A document of 31 January 2024 falls due on 29 February 2024.
        if (Periodicidade == u"2")
            return primeiraQuinzena ? seguinte.addDays(14) : ultimoDia(seguinte);
    }
    return std::nullopt;
}

}  // namespace ctb::frame
