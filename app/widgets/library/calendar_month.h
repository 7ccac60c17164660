#pragma once
#include <QDate>

#include <optional>
#include <vector>

namespace zn {

// The month grid of the library's calendar: 6 rows of 7 days starting on the locale's first
// weekday, and which day is selected. Weekdays count Sunday as 0.
struct CalendarMonth {
    static constexpr int kCells = 42;

    // The first day of `month`'s month moved back to the week's first day.
    static QDate firstCell(const QDate& month, int firstWeekday);
    static std::vector<QDate> cells(const QDate& month, int firstWeekday);
    // The stored day, else today in the current month, else the month's first day.
    static QDate selectedDay(const QDate& month, std::optional<QDate> stored, const QDate& today);
    static int weekdayOf(const QDate& day) { return day.dayOfWeek() % 7; }
};

} // namespace zn
