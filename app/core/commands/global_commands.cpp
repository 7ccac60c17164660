#include "core/commands/command_table_row.h"
#include "core/commands/command_tables.h"

namespace zn {

const std::vector<CommandDef>& globalCommands()
{
    using C = CommandCategory;
    static const std::vector<CommandDef> table = [] {
        auto g = [](auto&&... a) { return command_rows::row(CommandScope::global, a...); };
        return std::vector<CommandDef>{
            g("file.newNote", C::file, "Ctrl+N", "Meta+N", "cmd_new_note", false,
              QStringList{"new", "note", "create", "新建", "笔记", "创建", "N"}, "document-new"),
            g("file.save", C::file, "Ctrl+S", "Meta+S", "cmd_save", false, QStringList{"save", "保存", "S"},
              "document-save"),
            g("file.export", C::file, "Ctrl+Shift+E", "Shift+Meta+E", "cmd_export", false,
              QStringList{"export", "pdf", "markdown", "html", "word", "导出"}, "document-export"),
            g("file.nearbySend", C::file, "", "", "cmd_nearby_send", false,
              QStringList{"nearby", "send", "device", "transfer", "互传", "发送", "设备", "就近"}, "document-send"),
            g("file.nearbyReceive", C::file, "", "", "cmd_nearby_receive", false,
              QStringList{"nearby", "receive", "device", "transfer", "互传", "接收", "设备", "就近"}, "mail-receive"),
            g("file.print", C::file, "", "", "cmd_print", false, QStringList{"print", "打印"}, "document-print"),
            g("file.viewHistory", C::file, "Ctrl+Shift+H", "Shift+Meta+H", "cmd_version_history", false,
              QStringList{"history", "version", "snapshot", "版本", "历史", "快照"}, "document-open-recent"),
            g("list.rename", C::file, "F2", "F2", "cmd_rename_note", false,
              QStringList{"rename", "title", "重命名", "标题", "F2"}, "edit-rename"),
            g("list.copyLink", C::file, "Ctrl+Shift+C", "Shift+Meta+C", "cmd_copy_link", false,
              QStringList{"copy", "link", "wikilink", "复制", "链接", "C"}, "insert-link"),
            g("list.duplicate", C::file, "Ctrl+Shift+D", "Shift+Meta+D", "cmd_duplicate_note", false,
              QStringList{"duplicate", "copy", "clone", "复制", "副本", "D"}, "edit-copy"),
            g("tab.next", C::navigate, "Ctrl+Tab", "Ctrl+Tab", "cmd_next_tab", false,
              QStringList{"tab", "next", "下一个", "标签页"}, "go-next"),
            g("tab.previous", C::navigate, "Ctrl+Shift+Tab", "Ctrl+Shift+Tab", "cmd_previous_tab", false,
              QStringList{"tab", "previous", "上一个", "标签页"}, "go-previous"),
            g("tab.close", C::file, "Ctrl+W", "Meta+W", "cmd_close_tab", false, QStringList{"close", "tab", "关闭", "W"},
              "window-close"),
            g("view.toggleSidebar", C::view, "Ctrl+Shift+B", "Shift+Meta+B", "cmd_toggle_sidebar", false,
              QStringList{"sidebar", "panel", "侧边栏", "面板"}, "sidebar-show"),
            g("view.toggleFocusMode", C::view, "F11", "Shift+Meta+F", "cmd_toggle_focus_mode", false,
              QStringList{"focus", "zen", "fullscreen", "distraction", "专注", "全屏", "F11"}, "view-fullscreen"),
            g("view.toggleToolbox", C::view, "Ctrl+;", "Meta+;", "cmd_toggle_toolbox", false,
              QStringList{"toolbox", "drawer", "outline", "properties", "工具箱", "抽屉", ";"}, "view-list-details"),
            g("view.togglePreview", C::view, "", "", "cmd_toggle_preview", false, QStringList{"preview", "预览"},
              "document-preview"),
            g("view.toggleFilterPanel", C::view, "", "", "cmd_toggle_filter_panel", false,
              QStringList{"filter", "panel", "tune", "sort", "筛选", "过滤", "面板"}, "view-filter"),
            g("navigate.quickOpen", C::navigate, "", "", "cmd_quick_open", false,
              QStringList{"quick", "open", "goto", "switch", "快速", "打开", "跳转"}, "document-open"),
            g("navigate.graphView", C::navigate, "", "", "cmd_graph_view", false,
              QStringList{"graph", "knowledge", "network", "图谱", "知识", "关系"}, "network-workgroup"),
            g("navigate.backlinks", C::navigate, "", "", "cmd_show_backlinks", false,
              QStringList{"backlinks", "references", "反向链接", "引用"}, "go-jump"),
            g("vault.switch", C::vault, "", "", "cmd_switch_vault", false,
              QStringList{"vault", "switch", "library", "切换", "笔记库"}, "folder-open"),
            g("vault.create", C::vault, "", "", "cmd_create_vault", false,
              QStringList{"vault", "create", "new", "library", "新建", "笔记库"}, "folder-new"),
            g("vault.sync", C::vault, "", "", "cmd_sync_vault", false,
              QStringList{"sync", "webdav", "cloud", "同步", "云"}, "view-refresh"),
            g("vault.backup", C::vault, "", "", "cmd_backup_vault", false,
              QStringList{"backup", "archive", "备份", "归档"}, "document-save-as"),
            g("vault.knowledgeOrganizer", C::vault, "", "", "cmd_knowledge_organizer", false,
              QStringList{"ai", "organize", "knowledge", "organizer", "tags", "titles", "AI", "整理", "知识库", "标签",
                          "标题"},
              "tools-wizard"),
            g("security.lockAllNotes", C::vault, "", "", "cmd_lock_all_notes", false,
              QStringList{"lock", "security", "password", "锁定", "安全"}, "object-locked"),
            g("tag.manage", C::tag, "", "", "cmd_manage_tags", false,
              QStringList{"tag", "manage", "center", "标签", "管理", "中心"}, "tag"),
            g("tag.addToNote", C::tag, "Ctrl+Shift+T", "Shift+Meta+T", "cmd_add_tag", false,
              QStringList{"tag", "add", "label", "标签", "添加", "T"}, "tag-new"),
            g("help.commandPalette", C::help, "Ctrl+Shift+P", "Shift+Meta+P", "cmd_command_palette", false,
              QStringList{"command", "palette", "action", "命令", "面板", "P"}, "system-run"),
            g("help.shortcuts", C::help, "F1", "F1", "cmd_show_shortcuts", false,
              QStringList{"shortcuts", "keyboard", "hotkeys", "快捷键", "键盘", "F1"}, "input-keyboard"),
            g("help.userGuide", C::help, "", "", "cmd_user_guide", false,
              QStringList{"help", "guide", "manual", "documentation", "帮助", "指南", "手册"}, "help-contents"),
            g("help.about", C::help, "", "", "cmd_about", false, QStringList{"about", "version", "info", "关于", "版本"},
              "help-about"),
            g("app.settings", C::file, "Ctrl+,", "Meta+,", "cmd_settings", false,
              QStringList{"settings", "preferences", "options", "设置", "偏好", ","}, "preferences-system"),
        };
    }();
    return table;
}

} // namespace zn
