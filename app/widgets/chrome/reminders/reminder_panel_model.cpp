#include "widgets/chrome/reminders/reminder_panel_model.h"

#include "l10n/s.h"

#include <algorithm>

namespace zn {

QList<SnoozeDuration> allSnoozeDurations()
{
    return {SnoozeDuration::min5, SnoozeDuration::min15, SnoozeDuration::min30,
            SnoozeDuration::hour1, SnoozeDuration::hour2, SnoozeDuration::tomorrow};
}

QString snoozeLabel(SnoozeDuration d)
{
    switch (d) {
    case SnoozeDuration::min5: return S::tr(QStringLiteral("In 5 minutes"), QStringLiteral("5 分钟后"));
    case SnoozeDuration::min15: return S::tr(QStringLiteral("In 15 minutes"), QStringLiteral("15 分钟后"));
    case SnoozeDuration::min30: return S::tr(QStringLiteral("In 30 minutes"), QStringLiteral("30 分钟后"));
    case SnoozeDuration::hour1: return S::tr(QStringLiteral("In 1 hour"), QStringLiteral("1 小时后"));
    case SnoozeDuration::hour2: return S::tr(QStringLiteral("In 2 hours"), QStringLiteral("2 小时后"));
    case SnoozeDuration::tomorrow: return S::tr(QStringLiteral("Tomorrow 9:00 AM"), QStringLiteral("明早 9:00"));
    }
    return {};
}

QDateTime snoozeTarget(SnoozeDuration d, const QDateTime& now)
{
    switch (d) {
    case SnoozeDuration::min5: return now.addSecs(300);
    case SnoozeDuration::min15: return now.addSecs(900);
    case SnoozeDuration::min30: return now.addSecs(1800);
    case SnoozeDuration::hour1: return now.addSecs(3600);
    case SnoozeDuration::hour2: return now.addSecs(7200);
    case SnoozeDuration::tomorrow: {
        // "Tomorrow" is the day of now + 24 h, so 00:30 also lands on the next day.
        const QDate day = now.toLocalTime().addSecs(24 * 3600).date();
        return QDateTime(day, QTime(9, 0), Qt::LocalTime);
    }
    }
    return now;
}

QString reminderRelativeTime(const QDateTime& queuedAt, const QDateTime& now)
{
    const qint64 s = std::max<qint64>(0, queuedAt.secsTo(now));
    if (s < 30)
        return S::tr(QStringLiteral("Just now"), QStringLiteral("刚刚"));
    if (s < 60)
        return S::isZh() ? QStringLiteral("%1秒前").arg(s) : QStringLiteral("%1s ago").arg(s);
    if (s < 3600)
        return S::isZh() ? QStringLiteral("%1分钟前").arg(s / 60) : QStringLiteral("%1 min ago").arg(s / 60);
    if (s < 24 * 3600)
        return S::isZh() ? QStringLiteral("%1小时前").arg(s / 3600) : QStringLiteral("%1 hours ago").arg(s / 3600);
    return S::isZh() ? QStringLiteral("%1天前").arg(s / 86400) : QStringLiteral("%1 days ago").arg(s / 86400);
}

QString reminderKindLabel(const QString& reminderType)
{
    if (reminderType == QLatin1String("task"))
        return S::tr(QStringLiteral("Task Reminder"), QStringLiteral("任务提醒"));
    if (reminderType == QLatin1String("standalone"))
        return S::tr(QStringLiteral("Reminder"), QStringLiteral("独立提醒"));
    return S::tr(QStringLiteral("Note Reminder"), QStringLiteral("笔记提醒"));
}

QRect reminderPanelRect(int windowWidth, int topInset)
{
    const int top = topInset + 16;
    if (windowWidth >= 600)
        return {windowWidth - 16 - 340, top, 340, 0};
    const int w = std::clamp(windowWidth - 32, 260, 340);
    return {(windowWidth - w) / 2, top, w, 0};
}

} // namespace zn
