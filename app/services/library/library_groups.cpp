#include "services/library/library_groups.h"

#include "models/note_entry.h"
#include "services/library/library_filters.h"

#include <QDateTime>

#include <algorithm>
#include <map>

namespace zn {
namespace {

constexpr qint64 kDayMs = 24LL * 3600 * 1000;

QDate localDate(qint64 ms) { return QDateTime::fromMSecsSinceEpoch(ms).date(); }

qint64 startOfDayMs(const QDate& d) { return d.startOfDay().toMSecsSinceEpoch(); }

} // namespace

QDate noteDay(const NoteEntry& e) { return localDate(noteCreatedMs(e)); }

QString dayKey(const QDate& day) { return day.toString(QStringLiteral("yyyy-MM-dd")); }

std::vector<DayGroup> groupByDay(const std::vector<const NoteEntry*>& notes, bool withPinned)
{
    std::map<QString, std::vector<int>, std::greater<>> byKey;
    for (int i = 0; i < int(notes.size()); ++i)
        if (withPinned || !notes[size_t(i)]->meta.pinned)
            byKey[dayKey(noteDay(*notes[size_t(i)]))].push_back(i);
    std::vector<DayGroup> out;
    out.reserve(byKey.size());
    for (auto& [key, rows] : byKey)
        out.push_back({key, std::move(rows)});
    return out;
}

std::vector<DateTreeYear> groupByDate(const std::vector<const NoteEntry*>& notes)
{
    std::map<int, std::map<int, std::map<int, std::vector<int>, std::greater<>>, std::greater<>>, std::greater<>> tree;
    for (int i = 0; i < int(notes.size()); ++i) {
        const QDate d = noteDay(*notes[size_t(i)]);
        tree[d.year()][d.month()][d.day()].push_back(i);
    }
    std::vector<DateTreeYear> out;
    for (auto& [year, months] : tree) {
        DateTreeYear y{year, {}};
        for (auto& [month, days] : months) {
            DateTreeMonth m{month, 0, {}};
            for (auto& [day, rows] : days) {
                m.count += int(rows.size());
                m.days.push_back({day, std::move(rows)});
            }
            y.months.push_back(std::move(m));
        }
        out.push_back(std::move(y));
    }
    return out;
}

QString yearGroupKey(int year) { return QStringLiteral("Y%1").arg(year); }

QString monthGroupKey(int year, int month) { return QStringLiteral("Y%1-M%2").arg(year).arg(month); }

QString dayGroupKey(int year, int month, int day)
{
    return QStringLiteral("D%1-%2-%3").arg(year).arg(month, 2, 10, QLatin1Char('0')).arg(day, 2, 10, QLatin1Char('0'));
}

FocusCounts focusCounts(const std::vector<const NoteEntry*>& notes, qint64 nowMs)
{
    FocusCounts c;
    c.total = int(notes.size());
    const QDate today = localDate(nowMs);
    std::vector<std::pair<qint64, int>> byUpdate;
    byUpdate.reserve(notes.size());
    for (int i = 0; i < int(notes.size()); ++i) {
        const NoteEntry& e = *notes[size_t(i)];
        const qint64 updated = noteUpdatedMs(e);
        c.pinned += e.meta.pinned ? 1 : 0;
        if (updated > 0 && localDate(updated) == today) {
            ++c.today;
        } else {
            const qint64 age = (nowMs - updated) / kDayMs;
            c.recent7 += (nowMs >= updated && age <= 6) ? 1 : 0;
        }
        byUpdate.emplace_back(updated, i);
    }
    const size_t keep = std::min<size_t>(3, byUpdate.size());
    std::partial_sort(byUpdate.begin(), byUpdate.begin() + qsizetype(keep), byUpdate.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
    for (size_t i = 0; i < keep; ++i)
        c.previews.push_back(byUpdate[i].second);
    return c;
}

WelcomeCounts welcomeCounts(const std::vector<const NoteEntry*>& notes, qint64 nowMs)
{
    WelcomeCounts c;
    const QDate today = localDate(nowMs);
    std::vector<std::pair<qint64, int>> byUpdate;
    byUpdate.reserve(notes.size());
    for (int i = 0; i < int(notes.size()); ++i) {
        const qint64 updated = noteUpdatedMs(*notes[size_t(i)]);
        if (updated > 0 && updated <= nowMs) {
            const QDate day = localDate(updated);
            c.today += day == today ? 1 : 0;
            c.thisWeek += day.daysTo(today) <= 6 ? 1 : 0;
        }
        byUpdate.emplace_back(updated, i);
    }
    const size_t keep = std::min<size_t>(5, byUpdate.size());
    std::partial_sort(byUpdate.begin(), byUpdate.begin() + qsizetype(keep), byUpdate.end(),
                      [](const auto& a, const auto& b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
    for (size_t i = 0; i < keep; ++i)
        c.recent.push_back(byUpdate[i].second);
    return c;
}

SignalCounts signalCounts(const std::vector<const NoteEntry*>& notes, qint64 nowMs)
{
    SignalCounts c;
    c.notes = int(notes.size());
    for (const NoteEntry* e : notes) {
        const NoteMeta& m = e->meta;
        if (m.remindAtMs && m.remindFiredMs && (nowMs - *m.remindAtMs) / kDayMs < 8)
            ++c.overdueReminders;
        const bool completed = m.kind == NoteKind::task && m.taskStatus == QStringLiteral("completed");
        if (m.dueDateMs && !completed && *m.dueDateMs < nowMs && (nowMs - *m.dueDateMs) / kDayMs < 8)
            ++c.overdueTasks;
    }
    return c;
}

std::pair<qint64, qint64> dayRangeMs(const QDate& day) { return daysRangeMs(day, day); }

std::pair<qint64, qint64> daysRangeMs(const QDate& first, const QDate& last)
{
    const qint64 start = startOfDayMs(first);
    return {start, startOfDayMs(last) + kDayMs - 1};
}

std::pair<qint64, qint64> monthRangeMs(const QDate& anyDayOfMonth)
{
    const QDate first(anyDayOfMonth.year(), anyDayOfMonth.month(), 1);
    return {startOfDayMs(first), startOfDayMs(first.addMonths(1)) - 1};
}

} // namespace zn
