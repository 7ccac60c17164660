#include "core/editor/list_task_registries.h"

#include <QHash>

namespace zn {

namespace {

QHash<QString, TaskReminderData>& reminders()
{
    static QHash<QString, TaskReminderData> map;
    return map;
}

QHash<QString, int>& startNumbers()
{
    static QHash<QString, int> map;
    return map;
}

} // namespace

std::optional<TaskReminderData> kxGetTaskReminder(const QString& nodeId)
{
    auto it = reminders().constFind(nodeId);
    if (it == reminders().constEnd())
        return std::nullopt;
    return it.value();
}

void kxSetTaskReminder(const QString& nodeId, const std::optional<TaskReminderData>& data)
{
    if (!data || data->isEmpty())
        reminders().remove(nodeId);
    else
        reminders().insert(nodeId, *data);
}

void kxClearAllTaskReminders() { reminders().clear(); }

std::optional<int> kxGetListStartNumber(const QString& nodeId)
{
    auto it = startNumbers().constFind(nodeId);
    if (it == startNumbers().constEnd())
        return std::nullopt;
    return it.value();
}

void kxSetListStartNumber(const QString& nodeId, std::optional<int> number)
{
    if (!number)
        startNumbers().remove(nodeId);
    else
        startNumbers().insert(nodeId, *number);
}

void kxClearAllListStartNumbers() { startNumbers().clear(); }

} // namespace zn
