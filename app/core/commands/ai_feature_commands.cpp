#include "core/commands/command_table_row.h"
#include "core/commands/command_tables.h"

namespace zn {

const std::vector<CommandDef>& aiFeatureCommands()
{
    using C = CommandCategory;
    using command_rows::row;
    const auto E = CommandScope::editor;
    static const std::vector<CommandDef> table{
        row(E, "ai.template", C::edit, "", "", "cmd_ai_template", false,
            QStringList{"ai", "template", "create", "generate", "structure", "AI", "模板", "创建", "生成", "结构"},
            "text-x-generic-template"),
        row(E, "ai.extractActionItems", C::edit, "", "", "cmd_ai_extract_action_items", false,
            QStringList{"ai", "extract", "action", "items", "todo", "task", "AI", "提取", "行动项", "待办", "任务"},
            "checkbox"),
        row(E, "ai.extractKeyPoints", C::edit, "", "", "cmd_ai_extract_key_points", false,
            QStringList{"ai", "extract", "key", "points", "highlights", "AI", "提取", "要点", "关键", "重点"},
            "emblem-important"),
        row(E, "ai.extractOutline", C::edit, "", "", "cmd_ai_extract_outline", false,
            QStringList{"ai", "extract", "outline", "table", "contents", "AI", "生成", "大纲", "目录", "结构"},
            "view-list-tree"),
        row(E, "ai.extractSummaryCard", C::edit, "", "", "cmd_ai_extract_summary_card", false,
            QStringList{"ai", "extract", "summary", "card", "overview", "AI", "生成", "摘要", "卡片", "概览"},
            "view-list-text"),
    };
    return table;
}

} // namespace zn
