#include "models/note_entry.h"
#include "services/library/library_filters.h"
#include "services/library/library_groups.h"
#include "services/library/library_scan.h"

#include <gtest/gtest.h>

namespace zn {
namespace {

qint64 dayAt(int y, int m, int d, int h = 12) { return QDateTime(QDate(y, m, d), QTime(h, 0)).toMSecsSinceEpoch(); }

NoteEntry note(const QString& id, qint64 created, qint64 updated, bool pinned = false)
{
    NoteMeta m(id);
    if (created)
        m.createdMs = created;
    if (updated)
        m.updatedMs = updated;
    m.pinned = pinned;
    return NoteEntry(noteFilePath(QStringLiteral("/v"), id), m, kMaskedBody, std::nullopt, true);
}

std::vector<const NoteEntry*> ptrs(const std::vector<NoteEntry>& notes)
{
    std::vector<const NoteEntry*> out;
    for (const NoteEntry& e : notes)
        out.push_back(&e);
    return out;
}

TEST(LibraryGroups, DayGroupsFileByCreationElseUpdateNewestDayFirstAndLeavePinnedOut)
{
    const std::vector<NoteEntry> notes = {
        note("a", dayAt(2023, 12, 31), dayAt(2024, 2, 1)), // created wins over a later update
        note("b", 0, dayAt(2024, 3, 7)),                // no creation time: the update's day
        note("c", dayAt(2024, 3, 7, 9), dayAt(2024, 3, 7, 9)),
        note("p", dayAt(2024, 3, 8), dayAt(2024, 3, 8), true),
    };
    const auto groups = groupByDay(ptrs(notes));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].key, "2024-03-07");
    EXPECT_EQ(groups[0].rows, (std::vector<int>{1, 2})); // the caller's order inside a day
    EXPECT_EQ(groups[1].key, "2023-12-31");
    const std::vector<NoteEntry> none = {note("z", 0, 0)};
    EXPECT_EQ(groupByDay(ptrs(none)).front().key, dayKey(QDateTime::fromMSecsSinceEpoch(0).date()));
}

TEST(LibraryGroups, DateTreeNestsYearsMonthsDaysNewestFirstAndCountsMonths)
{
    const std::vector<NoteEntry> notes = {
        note("a", dayAt(2023, 12, 31), dayAt(2024, 5, 1)), note("b", dayAt(2024, 3, 5), 0),
        note("c", dayAt(2024, 3, 5), 0),              note("d", dayAt(2024, 3, 20), 0, true),
        note("e", dayAt(2024, 11, 2), 0),
    };
    const auto tree = groupByDate(ptrs(notes));
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_EQ(tree[0].year, 2024);
    ASSERT_EQ(tree[0].months.size(), 2u);
    EXPECT_EQ(tree[0].months[0].month, 11);
    EXPECT_EQ(tree[0].months[1].month, 3);
    EXPECT_EQ(tree[0].months[1].count, 3); // pinned notes stay in their day too
    EXPECT_EQ(tree[0].months[1].days[0].day, 20);
    EXPECT_EQ(tree[0].months[1].days[1].rows, (std::vector<int>{1, 2}));
    EXPECT_EQ(tree[1].year, 2023);
    EXPECT_EQ(tree[1].months[0].days[0].day, 31);
    EXPECT_EQ(yearGroupKey(2024), "Y2024");
    EXPECT_EQ(monthGroupKey(2024, 3), "Y2024-M3");
    EXPECT_EQ(dayGroupKey(2024, 3, 5), "D2024-03-05");
}

TEST(LibraryGroups, FocusCountsKeepTodayOutOfTheWeekAndIgnoreTheFuture)
{
    const qint64 now = dayAt(2024, 6, 10, 15);
    const qint64 day = 24LL * 3600 * 1000;
    const std::vector<NoteEntry> notes = {
        note("today", 0, dayAt(2024, 6, 10, 1)),
        note("yesterday", 0, now - day, true),
        note("six", 0, now - 6 * day - 1000),
        note("seven", 0, now - 7 * day - 1000),
        note("tomorrow", 0, now + day),
        note("never", 0, 0),
    };
    const FocusCounts c = focusCounts(ptrs(notes), now);
    EXPECT_EQ(c.total, 6);
    EXPECT_EQ(c.today, 1);
    EXPECT_EQ(c.recent7, 2);
    EXPECT_EQ(c.pinned, 1);
    EXPECT_EQ(c.previews, (std::vector<int>{4, 0, 1})); // newest update first
}

TEST(LibraryGroups, SignalCountsOverdueTasksAndFiredRemindersOfTheLastWeek)
{
    const qint64 now = dayAt(2024, 6, 10);
    const qint64 day = 24LL * 3600 * 1000;
    std::vector<NoteEntry> notes;
    auto task = [&](const char* id, qint64 due, const char* status) {
        NoteEntry e = note(id, 0, now);
        e.meta.kind = NoteKind::task;
        e.meta.dueDateMs = due;
        e.meta.taskStatus = QString::fromLatin1(status);
        notes.push_back(e);
    };
    task("late", now - 2 * day, "pending");
    task("done", now - 2 * day, "completed");
    task("old", now - 10 * day, "pending");
    task("ahead", now + day, "pending");
    NoteEntry fired = note("fired", 0, now);
    fired.meta.remindAtMs = now - day;
    fired.meta.remindFiredMs = now - day;
    notes.push_back(fired);
    NoteEntry unfired = note("unfired", 0, now);
    unfired.meta.remindAtMs = now - day;
    notes.push_back(unfired);
    const SignalCounts c = signalCounts(ptrs(notes), now);
    EXPECT_EQ(c.notes, 6);
    EXPECT_EQ(c.overdueTasks, 1);
    EXPECT_EQ(c.overdueReminders, 1);
    EXPECT_EQ(c.attention(), 2);
}

TEST(LibraryGroups, RangesCoverWholeLocalDaysAndMonths)
{
    const auto december = monthRangeMs(QDate(2024, 12, 17));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(december.first), QDateTime(QDate(2024, 12, 1), QTime(0, 0)));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(december.second), QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999)));
    const auto day = dayRangeMs(QDate(2024, 3, 5));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(day.second).date(), QDate(2024, 3, 5));
    const auto span = daysRangeMs(QDate(2024, 3, 1), QDate(2024, 3, 3));
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(span.second), QDateTime(QDate(2024, 3, 3), QTime(23, 59, 59, 999)));
}

TEST(LibraryGroups, FilterPanelCountsTheThreeAdvancedSwitchesOnce)
{
    LibraryFilters f;
    f.pinnedOnly = true;
    f.showHidden = true;
    EXPECT_EQ(f.activeDimensionCount(), 1);
    f.taskPriority = QStringLiteral("high");
    EXPECT_EQ(f.activeDimensionCount(), 2);
    f.taskStatus = QStringLiteral("pending");
    f.selectedTags = {QStringLiteral("x")};
    EXPECT_EQ(f.activeDimensionCount(), 4);
}

} // namespace
} // namespace zn
