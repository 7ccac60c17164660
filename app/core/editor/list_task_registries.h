#pragma once
#include <QString>

#include <optional>

namespace zn {

// A task's reminder: the due time (ms since the epoch) and how many minutes before it to
// remind, each optional. A record with neither is never stored.
struct TaskReminderData {
    std::optional<qint64> dueDateMs;
    std::optional<int> reminderMinutesBefore;

    bool isEmpty() const { return !dueDateMs && !reminderMinutesBefore; }
    bool operator==(const TaskReminderData& o) const = default;
};

// Registries of the open document that sit beside its nodes, keyed by node id: task
// reminders, and the start number of an ordered list (keyed by its first item). Global for
// the process and used on the UI thread only; the draft reader refills them when a note
// loads, the draft and Markdown writers read them.
std::optional<TaskReminderData> kxGetTaskReminder(const QString& nodeId);
// Stores data under the id; none, or a record without due time and minutes, removes it.
void kxSetTaskReminder(const QString& nodeId, const std::optional<TaskReminderData>& data);
void kxClearAllTaskReminders();

std::optional<int> kxGetListStartNumber(const QString& nodeId);
void kxSetListStartNumber(const QString& nodeId, std::optional<int> number);
void kxClearAllListStartNumbers();

} // namespace zn
