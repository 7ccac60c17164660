#pragma once
#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace zn {

class NoteEntry;

// Groupings and counts the sidebar's list bodies, focus area and signals bar show. They
// work on positions into a list of notes the caller already filtered and ordered, so the
// order inside every group is the caller's. Pure functions over local time.

// The day a note is filed under: its creation time, else its update time, in local time.
QDate noteDay(const NoteEntry& e);
// "2024-03-07".
QString dayKey(const QDate& day);

struct DayGroup {
    QString key;
    std::vector<int> rows;
};
// Notes by day key, newest day first; pinned ones only when asked (the pinned card
// holds them otherwise).
std::vector<DayGroup> groupByDay(const std::vector<const NoteEntry*>& notes, bool withPinned = false);

struct DateTreeDay {
    int day = 0;
    std::vector<int> rows;
};
struct DateTreeMonth {
    int month = 0;
    int count = 0;
    std::vector<DateTreeDay> days;
};
struct DateTreeYear {
    int year = 0;
    std::vector<DateTreeMonth> months;
};
// Year, month and day, each newest first; every note (pinned ones too) lands in its day.
std::vector<DateTreeYear> groupByDate(const std::vector<const NoteEntry*>& notes);
// Keys of the expansion map: "Y2024", "Y2024-M3", "D2024-03-05".
QString yearGroupKey(int year);
QString monthGroupKey(int year, int month);
QString dayGroupKey(int year, int month, int day);

struct FocusCounts {
    int total = 0;
    int today = 0;   // updated today
    int recent7 = 0; // updated 0..6 days ago, today left out
    int pinned = 0;
    std::vector<int> previews; // the three most recently updated
};
FocusCounts focusCounts(const std::vector<const NoteEntry*>& notes, qint64 nowMs);

struct SignalCounts {
    int notes = 0;
    int overdueReminders = 0; // fired reminders of the last 8 days (or set in the future)
    int overdueTasks = 0;     // due in the last 8 days and not completed
    int attention() const { return overdueReminders + overdueTasks; }
};
SignalCounts signalCounts(const std::vector<const NoteEntry*>& notes, qint64 nowMs);

struct WelcomeCounts {
    int today = 0;    // updated today
    int thisWeek = 0; // updated 0..6 days ago, today included; future times count for neither
    std::vector<int> recent; // the five most recently updated
};
WelcomeCounts welcomeCounts(const std::vector<const NoteEntry*>& notes, qint64 nowMs);

// Whole local days, both ends inclusive, in milliseconds.
std::pair<qint64, qint64> dayRangeMs(const QDate& day);
std::pair<qint64, qint64> daysRangeMs(const QDate& first, const QDate& last);
std::pair<qint64, qint64> monthRangeMs(const QDate& anyDayOfMonth);

} // namespace zn
