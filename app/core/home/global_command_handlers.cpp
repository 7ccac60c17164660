#include "core/home/global_command_handlers.h"

#include "core/commands/command_bindings.h"

#include <QSet>

namespace zn {
namespace {

const QSet<QString>& needsCurrentNote()
{
    static const QSet<QString> ids{
        QStringLiteral("file.export"),   QStringLiteral("file.print"),   QStringLiteral("file.nearbySend"),
        QStringLiteral("file.viewHistory"), QStringLiteral("list.rename"), QStringLiteral("list.copyLink"),
        QStringLiteral("list.duplicate"),
    };
    return ids;
}

// Index `step` tabs away from the active one, wrapping at both ends.
CommandHandler cycleTabs(const GlobalCommandHooks& hooks, int step)
{
    if (!hooks.tabCount || !hooks.activeTabIndex || !hooks.switchToTab)
        return {};
    return [hooks, step] {
        const int count = hooks.tabCount();
        if (count <= 1)
            return;
        const int next = ((hooks.activeTabIndex() + step) % count + count) % count;
        hooks.switchToTab(next);
    };
}

} // namespace

CommandHandler globalCommandHandler(const QString& id, const GlobalCommandHooks& hooks)
{
    if (id == u"tab.next")
        return cycleTabs(hooks, 1);
    if (id == u"tab.previous")
        return cycleTabs(hooks, -1);
    if (id == u"tab.close") {
        if (!hooks.tabCount || !hooks.activeTabIndex || !hooks.closeTab)
            return {};
        return [hooks] {
            if (hooks.tabCount() > 0)
                hooks.closeTab(hooks.activeTabIndex());
        };
    }
    if (id == u"navigate.graphView") {
        if (!hooks.openGraphPage || !hooks.showGraphView)
            return {};
        return [hooks] {
            if (hooks.isNarrowLayout && hooks.isNarrowLayout())
                hooks.openGraphPage();
            else
                hooks.showGraphView();
        };
    }
    const QString actionId = id == u"file.print" ? QStringLiteral("file.export") : id;
    std::function<void()> action = hooks.actions.value(actionId);
    if (!action)
        return {};
    if (needsCurrentNote().contains(id)) {
        std::function<bool()> hasNote = hooks.hasCurrentNote;
        return [action, hasNote] {
            if (hasNote && hasNote())
                action();
        };
    }
    return action;
}

void bindGlobalCommandHandlers(CommandRegistry& registry, const GlobalCommandHooks& hooks)
{
    for (const QString& id : CommandBindingContext::globalIds()) {
        CommandHandler handler = globalCommandHandler(id, hooks);
        if (handler)
            registry.bindHandler(id, std::move(handler));
    }
}

} // namespace zn
