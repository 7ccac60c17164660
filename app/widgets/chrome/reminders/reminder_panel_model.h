#pragma once
#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

namespace zn {

// One queued in-app reminder (the home window owns the queue; the panel only reads it).
struct InAppReminderInfo {
    QString id;
    QString title;
    QString reminderType; // "task", "standalone", or a note's own reminder
    std::optional<QString> noteId;
    std::optional<QString> reminderId;
    QDateTime queuedAt;
    qint64 remindAtMs = 0;
    bool isStandalone = false;
    std::optional<QString> status; // "completed" after Done

    InAppReminderInfo copyWith(std::optional<QString> newStatus) const
    {
        InAppReminderInfo out = *this;
        out.status = std::move(newStatus);
        return out;
    }
};

enum class SnoozeDuration { min5, min15, min30, hour1, hour2, tomorrow };

QList<SnoozeDuration> allSnoozeDurations();
QString snoozeLabel(SnoozeDuration d);
// The new reminder time: now plus the span, or 09:00 local on the calendar day of now + 24 h.
QDateTime snoozeTarget(SnoozeDuration d, const QDateTime& now);
// "Just now", "30s ago", "5 min ago", "2 hours ago", "3 days ago" (and the Chinese forms).
QString reminderRelativeTime(const QDateTime& queuedAt, const QDateTime& now);
QString reminderKindLabel(const QString& reminderType);
// Where the card stack goes in a window of this width (height unbounded).
QRect reminderPanelRect(int windowWidth, int topInset);

} // namespace zn
