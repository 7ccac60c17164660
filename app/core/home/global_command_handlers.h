#pragma once
#include "core/commands/command_registry.h"

#include <QHash>
#include <QString>

#include <functional>

namespace zn {

// What the global commands act on. The home page fills what exists; a command whose
// operation is missing is left unbound, so the palette shows it dimmed instead of offering
// a command that does nothing.
struct GlobalCommandHooks {
    std::function<bool()> hasCurrentNote;  // commands that act on the current note need one
    std::function<bool()> isNarrowLayout;
    // Tabs: count, active index, switch to an index, close an index.
    std::function<int()> tabCount;
    std::function<int()> activeTabIndex;
    std::function<void(int)> switchToTab;
    std::function<void(int)> closeTab;
    // The knowledge graph as its own page (narrow) or as the main view (wide).
    std::function<void()> openGraphPage;
    std::function<void()> showGraphView;
    // Everything else, by command id ("file.print" uses "file.export").
    QHash<QString, std::function<void()>> actions;
};

// The handler of one global command id, or an empty handler when its operation is missing.
CommandHandler globalCommandHandler(const QString& id, const GlobalCommandHooks& hooks);

// Binds every global id that has a handler, in the order of the global table.
void bindGlobalCommandHandlers(CommandRegistry& registry, const GlobalCommandHooks& hooks);

} // namespace zn
