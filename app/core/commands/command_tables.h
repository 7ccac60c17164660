#pragma once
#include "core/commands/command_registry.h"

#include <vector>

namespace zn {

// The application's command tables, each built on first use and never changed.
const std::vector<CommandDef>& globalCommands();     // 34
const std::vector<CommandDef>& editorCommands();     // 61
const std::vector<CommandDef>& aiCommands();         // 8
const std::vector<CommandDef>& aiWritingCommands();  // 6
const std::vector<CommandDef>& aiFeatureCommands();  // 5

// Empties the registry (handlers and recent ids too) and registers every table in the
// order above. Runs once at start-up, before the binders.
void initializeCommands(CommandRegistry& registry = CommandRegistry::instance());

} // namespace zn
