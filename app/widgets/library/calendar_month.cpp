#include "widgets/library/calendar_month.h"

namespace zn {

QDate CalendarMonth::firstCell(const QDate& month, int firstWeekday)
{
    const QDate first(month.year(), month.month(), 1);
    return first.addDays(-((weekdayOf(first) - firstWeekday + 7) % 7));
}

std::vector<QDate> CalendarMonth::cells(const QDate& month, int firstWeekday)
{
    std::vector<QDate> out;
    out.reserve(kCells);
    const QDate start = firstCell(month, firstWeekday);
    for (int i = 0; i < kCells; ++i)
        out.push_back(start.addDays(i));
    return out;
}

QDate CalendarMonth::selectedDay(const QDate& month, std::optional<QDate> stored, const QDate& today)
{
    if (stored)
        return *stored;
    if (month.year() == today.year() && month.month() == today.month())
        return today;
    return QDate(month.year(), month.month(), 1);
}

} // namespace zn
