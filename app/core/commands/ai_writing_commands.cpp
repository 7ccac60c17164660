#include "core/commands/command_table_row.h"
#include "core/commands/command_tables.h"

namespace zn {

const std::vector<CommandDef>& aiWritingCommands()
{
    using C = CommandCategory;
    using command_rows::row;
    const auto E = CommandScope::editor;
    static const std::vector<CommandDef> table{
        row(E, "ai.continueWriting", C::edit, "", "", "cmd_ai_continue_writing", false,
            QStringList{"ai", "continue", "writing", "generate", "AI", "续写", "继续", "生成"}, "go-next"),
        row(E, "ai.rewrite", C::edit, "", "", "cmd_ai_rewrite", true,
            QStringList{"ai", "rewrite", "improve", "polish", "AI", "改写", "润色", "优化"}, "edit-entry"),
        row(E, "ai.translate", C::edit, "", "", "cmd_ai_translate", true,
            QStringList{"ai", "translate", "language", "AI", "翻译", "语言"}, "preferences-desktop-locale"),
        row(E, "ai.summarize", C::edit, "", "", "cmd_ai_summarize_selection", true,
            QStringList{"ai", "summarize", "summary", "brief", "AI", "总结", "摘要", "概括"}, "view-list-text"),
        row(E, "ai.explain", C::edit, "", "", "cmd_ai_explain", true,
            QStringList{"ai", "explain", "simplify", "clarify", "AI", "解释", "简化", "说明"}, "help-hint"),
        row(E, "ai.custom", C::edit, "", "", "cmd_ai_custom_instruction", true,
            QStringList{"ai", "custom", "instruction", "prompt", "AI", "自定义", "指令", "提示"}, "system-run"),
    };
    return table;
}

} // namespace zn
