#pragma once
#include <QHash>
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

// The side tables of one document, keyed by node id: task reminders, and the start number
// of an ordered list (keyed by its first item). A value type owned by the document (see
// MutableDocument::registries()); the draft reader fills it, the draft and Markdown writers
// read it. Two open notes never share one. Not thread-safe; copies are cheap (shared until
// one of them changes).
class ListTaskRegistries {
public:
    std::optional<TaskReminderData> taskReminder(const QString& nodeId) const;
    // Stores data under the id; none, or a record without due time and minutes, removes it.
    void setTaskReminder(const QString& nodeId, const std::optional<TaskReminderData>& data);
    void clearTaskReminders() { _reminders.clear(); }

    std::optional<int> listStartNumber(const QString& nodeId) const;
    // None removes the entry.
    void setListStartNumber(const QString& nodeId, std::optional<int> number);
    void clearListStartNumbers() { _startNumbers.clear(); }

    void clear()
    {
        clearTaskReminders();
        clearListStartNumbers();
    }
    bool isEmpty() const { return _reminders.isEmpty() && _startNumbers.isEmpty(); }
    bool operator==(const ListTaskRegistries& o) const = default;

private:
    QHash<QString, TaskReminderData> _reminders;
    QHash<QString, int> _startNumbers;
};

} // namespace zn
