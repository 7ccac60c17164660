#include "core/editor/list_task_registries.h"

namespace zn {

std::optional<TaskReminderData> ListTaskRegistries::taskReminder(const QString& nodeId) const
{
    auto it = _reminders.constFind(nodeId);
    if (it == _reminders.constEnd())
        return std::nullopt;
    return it.value();
}

void ListTaskRegistries::setTaskReminder(const QString& nodeId, const std::optional<TaskReminderData>& data)
{
    if (!data || data->isEmpty())
        _reminders.remove(nodeId);
    else
        _reminders.insert(nodeId, *data);
}

std::optional<int> ListTaskRegistries::listStartNumber(const QString& nodeId) const
{
    auto it = _startNumbers.constFind(nodeId);
    if (it == _startNumbers.constEnd())
        return std::nullopt;
    return it.value();
}

void ListTaskRegistries::setListStartNumber(const QString& nodeId, std::optional<int> number)
{
    if (!number)
        _startNumbers.remove(nodeId);
    else
        _startNumbers.insert(nodeId, *number);
}

} // namespace zn
