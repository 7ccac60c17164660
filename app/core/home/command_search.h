#pragma once
#include "core/commands/command_registry.h"

#include <QString>

#include <functional>
#include <vector>

namespace zn {

// Fuzzy score of `query` against `target`, both already lower-cased: every query character
// must occur in order; runs of consecutive matches and matches at word starts earn more,
// and long targets lose a little. 0 means no match.
int fuzzyCommandScore(const QString& query, const QString& target);

// The label a command shows (localised text of its label key).
using CommandLabelFn = std::function<QString(const CommandDef&)>;

// Commands matching `query` (trimmed, case-insensitive), best first; the best of id (an
// exact id wins outright), label and keyword scores counts. Equal scores keep registry
// order. An empty query returns every command in registry order.
std::vector<CommandDef> rankCommands(const std::vector<CommandDef>& commands, const QString& query,
                                     const CommandLabelFn& label);

// The label a command shows in the current language; the key itself when it has no text.
QString commandDisplayLabel(const CommandDef& def);

// The command's formatted shortcut, or none for an unknown id or a command without one.
std::optional<QString> getCommandShortcut(const CommandRegistry& registry, const QString& commandId);
// "label (shortcut)" when the command has a shortcut, else the label unchanged.
QString buildTooltipWithShortcut(const CommandRegistry& registry, const QString& label, const QString& commandId);

} // namespace zn
