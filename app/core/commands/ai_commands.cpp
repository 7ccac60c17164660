#include "core/commands/command_table_row.h"
#include "core/commands/command_tables.h"

namespace zn {

const std::vector<CommandDef>& aiCommands()
{
    using C = CommandCategory;
    using command_rows::row;
    const auto G = CommandScope::global;
    const auto E = CommandScope::editor;
    static const std::vector<CommandDef> table{
        row(G, "ai.generateTags", C::tag, "", "", "cmd_ai_generate_tags", false,
            QStringList{"ai", "tag", "suggest", "recommend", "AI", "标签", "建议", "推荐", "智能"}, "tag"),
        row(G, "ai.generateSummary", C::view, "", "", "cmd_ai_generate_summary", false,
            QStringList{"ai", "summary", "summarize", "AI", "摘要", "总结", "概要", "智能"}, "view-list-text"),
        row(G, "ai.openSettings", C::help, "", "", "cmd_ai_open_settings", false,
            QStringList{"ai", "settings", "configure", "ollama", "AI", "设置", "配置"}, "configure"),
        row(E, "ai.openPopover", C::help, "Ctrl+/", "Meta+/", "cmd_ai_open_popover", false,
            QStringList{"ai", "panel", "popover", "AI", "面板", "助手", "/"}, "dialog-information"),
        row(E, "ai.openChatPanel", C::help, "Ctrl+Shift+A", "Shift+Meta+A", "cmd_ai_open_chat_panel", false,
            QStringList{"ai", "chat", "panel", "assistant", "AI", "对话", "面板", "助手", "聊天"}, "user-available"),
        row(G, "ai.toggleGhostText", C::view, "", "", "cmd_ai_toggle_ghost_text", false,
            QStringList{"ai", "writing", "suggestions", "autocomplete", "AI", "写作", "建议", "补全", "自动"},
            "tools-check-spelling"),
        row(G, "ai.toggleRagWriting", C::view, "", "", "cmd_ai_toggle_rag", false,
            QStringList{"ai", "rag", "knowledge", "context", "AI", "知识", "增强", "上下文"}, "edit-find"),
        row(G, "ai.toggleTagAssistant", C::view, "", "", "cmd_ai_toggle_tag_assistant", false,
            QStringList{"ai", "tag", "assistant", "AI", "标签", "助手"}, "tag"),
    };
    return table;
}

} // namespace zn
