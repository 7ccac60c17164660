#include "widgets/library/calendar_month.h"

#include <gtest/gtest.h>

using namespace zn;

TEST(CalendarMonth, TheGridStartsOnTheLocalesFirstWeekdayAndTheSelectionFallsBack)
{
    // June 2025 begins on a Sunday.
    const QDate june(2025, 6, 1);
    EXPECT_EQ(CalendarMonth::firstCell(june, 1), QDate(2025, 5, 26)); // Monday first: six days earlier
    EXPECT_EQ(CalendarMonth::firstCell(june, 0), june);                // Sunday first: the 1st itself
    // March 2024 begins on a Friday.
    EXPECT_EQ(CalendarMonth::firstCell(QDate(2024, 3, 17), 1), QDate(2024, 2, 26));
    const std::vector<QDate> cells = CalendarMonth::cells(june, 1);
    ASSERT_EQ(cells.size(), 42u);
    EXPECT_EQ(cells.back(), QDate(2025, 7, 6));

    const QDate today(2025, 6, 18);
    EXPECT_EQ(CalendarMonth::selectedDay(june, std::nullopt, today), today);
    EXPECT_EQ(CalendarMonth::selectedDay(QDate(2025, 7, 1), std::nullopt, today), QDate(2025, 7, 1));
    EXPECT_EQ(CalendarMonth::selectedDay(june, QDate(2025, 6, 3), today), QDate(2025, 6, 3));
}
