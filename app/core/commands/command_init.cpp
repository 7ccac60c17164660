#include "core/commands/command_tables.h"

namespace zn {

void initializeCommands(CommandRegistry& registry)
{
    registry.clear();
    registry.registerAll(globalCommands());
    registry.registerAll(editorCommands());
    registry.registerAll(aiCommands());
    registry.registerAll(aiWritingCommands());
    registry.registerAll(aiFeatureCommands());
}

} // namespace zn
