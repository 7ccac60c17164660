#include "widgets/chrome/note_menu/note_menu_items.h"

#include "l10n/s.h"
#include "theme/design_tokens.h"

namespace zn {
namespace {

FrostedMenuEntry entry(const QString& id, const QString& label, const QString& icon)
{
    return FrostedMenuEntry::item(id, label, icon);
}

MoreMenuItem moreItem(const QString& id, const QString& label, const QString& icon, const QString& group,
                      std::optional<QString> shortcut = std::nullopt)
{
    MoreMenuItem item;
    item.id = id;
    item.label = label;
    item.icon = icon;
    item.group = group;
    item.shortcut = std::move(shortcut);
    return item;
}

QString counted(const QString& label, int n) { return QStringLiteral("%1 (%2)").arg(label).arg(n); }

} // namespace

QList<FrostedMenuEntry> NoteMenuItems::buildSingleSelect(const NoteEntry& note, const ColorScheme& scheme,
                                                        const SingleSelectFlags& flags)
{
    const NoteMeta& m = note.meta;
    QList<FrostedMenuEntry> out;
    if (flags.showOpenInNewWindow) {
        out << entry(QStringLiteral("open_in_new_window"), S::tr(QStringLiteral("Open in New Window"), QStringLiteral("在新窗口打开")),
                     QStringLiteral("open_in_new"))
            << FrostedMenuEntry::divider();
    }
    out << entry(QStringLiteral("select"), S::tr(QStringLiteral("Select"), QStringLiteral("选择")), QStringLiteral("checklist"));
    out << FrostedMenuEntry::divider();
    out << (m.pinned ? entry(QStringLiteral("pin"), S::tr(QStringLiteral("Unpin"), QStringLiteral("取消置顶")), QStringLiteral("push_pin_filled"))
                     : entry(QStringLiteral("pin"), S::tr(QStringLiteral("Pin"), QStringLiteral("置顶")), QStringLiteral("push_pin")));
    if (flags.showStatusBarPin) {
        out << (flags.isPinnedToStatusBar
                    ? entry(QStringLiteral("pin_status_bar"),
                            S::tr(QStringLiteral("Unpin from notification bar"), QStringLiteral("取消通知栏固定")),
                            QStringLiteral("notifications_off"))
                    : entry(QStringLiteral("pin_status_bar"), S::tr(QStringLiteral("Pin to notification bar"), QStringLiteral("钉到通知栏")),
                            QStringLiteral("notifications_active")));
    }
    out << (m.hidden ? entry(QStringLiteral("toggle_hidden"), S::tr(QStringLiteral("Unhide"), QStringLiteral("取消隐藏")), QStringLiteral("visibility"))
                     : entry(QStringLiteral("toggle_hidden"), S::tr(QStringLiteral("Hide"), QStringLiteral("隐藏")), QStringLiteral("visibility_off")));
    out << FrostedMenuEntry::divider();
    auto rename = entry(QStringLiteral("rename"), S::tr(QStringLiteral("Rename..."), QStringLiteral("修改标题...")),
                        QStringLiteral("drive_file_rename_outline"));
    rename.shortcut = QStringLiteral("F2");
    out << rename;
    out << entry(QStringLiteral("edit_tags"), S::tr(QStringLiteral("Edit Tags"), QStringLiteral("编辑标签")), QStringLiteral("label"));
    out << FrostedMenuEntry::divider();
    if (m.enc) {
        out << (m.hasNp ? entry(QStringLiteral("clear_np"), S::tr(QStringLiteral("Unlock Note"), QStringLiteral("解锁笔记")), QStringLiteral("lock_open"))
                        : entry(QStringLiteral("set_np"), S::tr(QStringLiteral("Lock Note..."), QStringLiteral("锁定笔记...")), QStringLiteral("lock")));
        out << FrostedMenuEntry::divider();
    }
    const bool hasReminder = flags.hasReminder.value_or(m.remindAtMs.has_value() && *m.remindAtMs > 0);
    if (hasReminder) {
        auto e = entry(QStringLiteral("set_reminder"), S::tr(QStringLiteral("Edit reminder"), QStringLiteral("编辑提醒")),
                       QStringLiteral("alarm_on"));
        e.color = 0xFFFF9800u;
        out << e;
    } else {
        out << entry(QStringLiteral("set_reminder"), S::tr(QStringLiteral("Remind me..."), QStringLiteral("提醒我...")), QStringLiteral("alarm"));
    }
    out << FrostedMenuEntry::divider();
    auto link = entry(QStringLiteral("copy_link"), S::tr(QStringLiteral("Copy Internal Link"), QStringLiteral("复制内部链接")), QStringLiteral("link"));
    link.shortcut = QStringLiteral("Ctrl+Shift+C");
    out << link << FrostedMenuEntry::divider();
    out << entry(QStringLiteral("send_to_device"), S::tr(QStringLiteral("Send to Device"), QStringLiteral("发送到设备")),
                 QStringLiteral("send_to_mobile"))
        << FrostedMenuEntry::divider();
    auto del = entry(QStringLiteral("delete"), S::tr(QStringLiteral("Move to Trash"), QStringLiteral("移到回收站")), QStringLiteral("delete"));
    del.color = KXStatusColor::danger(scheme, scheme.surface, 3.0);
    out << del << FrostedMenuEntry::divider();
    out << entry(QStringLiteral("more"), S::tr(QStringLiteral("More..."), QStringLiteral("更多...")), QStringLiteral("keyboard_control"));
    return out;
}

QList<MoreMenuItem> NoteMenuItems::buildSingleSelectMore()
{
    const QString exportGroup = S::tr(QStringLiteral("Export"), QStringLiteral("导出"));
    const QString organize = S::tr(QStringLiteral("Organize"), QStringLiteral("组织"));
    const QString system = S::tr(QStringLiteral("System"), QStringLiteral("系统"));
    return {
        moreItem(QStringLiteral("export"), S::tr(QStringLiteral("Export..."), QStringLiteral("导出...")), QStringLiteral("file_download"), exportGroup),
        moreItem(QStringLiteral("import_documents"), S::tr(QStringLiteral("Import Documents..."), QStringLiteral("导入文档...")),
         QStringLiteral("file_upload"), exportGroup),
        moreItem(QStringLiteral("import_chat_export"), S::tr(QStringLiteral("Import AI Chats…"), QStringLiteral("导入 AI 对话记录…")),
         QStringLiteral("mark_chat_read"), exportGroup),
        moreItem(QStringLiteral("move_to_vault"), S::tr(QStringLiteral("Move to Another Vault"), QStringLiteral("移动到其他笔记库")),
         QStringLiteral("drive_file_move"), organize),
        moreItem(QStringLiteral("copy_to_vault"), S::tr(QStringLiteral("Copy to Another Vault"), QStringLiteral("复制到其他笔记库")),
         QStringLiteral("file_copy"), organize),
        moreItem(QStringLiteral("duplicate"), S::tr(QStringLiteral("Duplicate Note"), QStringLiteral("复制笔记")), QStringLiteral("content_copy"),
         organize, QStringLiteral("Ctrl+Shift+D")),
        moreItem(QStringLiteral("set_created_at"), S::tr(QStringLiteral("Set Created Time..."), QStringLiteral("修改创建时间...")),
         QStringLiteral("calendar_today"), organize),
        moreItem(QStringLiteral("reveal"), S::tr(QStringLiteral("Reveal in Explorer"), QStringLiteral("在资源管理器中显示")), QStringLiteral("folder_open"),
         system),
        moreItem(QStringLiteral("history"), S::tr(QStringLiteral("Note History"), QStringLiteral("笔记历史")), QStringLiteral("history"), system),
        moreItem(QStringLiteral("properties"), S::tr(QStringLiteral("Properties"), QStringLiteral("查看属性")), QStringLiteral("info"), system),
    };
}

QList<FrostedMenuEntry> NoteMenuItems::buildMultiSelect(const QList<NoteRef>& notes, int count, const ColorScheme& scheme)
{
    bool allPinned = true, allUnpinned = true, allHidden = true, allVisible = true;
    for (const auto& n : notes) {
        allPinned = allPinned && n->meta.pinned;
        allUnpinned = allUnpinned && !n->meta.pinned;
        allHidden = allHidden && n->meta.hidden;
        allVisible = allVisible && !n->meta.hidden;
    }
    QList<FrostedMenuEntry> out;
    if (!allPinned)
        out << entry(QStringLiteral("batch_pin_all"), S::tr(QStringLiteral("Pin All"), QStringLiteral("全部置顶")), QStringLiteral("push_pin_filled"));
    if (!allUnpinned)
        out << entry(QStringLiteral("batch_unpin_all"), S::tr(QStringLiteral("Unpin All"), QStringLiteral("全部取消置顶")), QStringLiteral("push_pin"));
    if (!allHidden)
        out << entry(QStringLiteral("batch_hide_all"), S::tr(QStringLiteral("Hide All"), QStringLiteral("全部隐藏")), QStringLiteral("visibility_off"));
    if (!allVisible)
        out << entry(QStringLiteral("batch_unhide_all"), S::tr(QStringLiteral("Unhide All"), QStringLiteral("全部取消隐藏")), QStringLiteral("visibility"));
    out << FrostedMenuEntry::divider();
    out << entry(QStringLiteral("batch_tags"), S::tr(QStringLiteral("Manage Tags"), QStringLiteral("管理标签")), QStringLiteral("label"));
    out << entry(QStringLiteral("batch_export"), counted(S::tr(QStringLiteral("Export..."), QStringLiteral("导出...")), count),
                 QStringLiteral("file_download"));
    out << entry(QStringLiteral("batch_send_to_device"),
                 S::isZh() ? QStringLiteral("发送到设备（%1）").arg(count) : QStringLiteral("Send to Device (%1)").arg(count),
                 QStringLiteral("send_to_mobile"));
    out << FrostedMenuEntry::divider();
    auto del = entry(QStringLiteral("batch_delete"), counted(S::tr(QStringLiteral("Move to Trash"), QStringLiteral("移到回收站")), count),
                     QStringLiteral("delete"));
    del.color = KXStatusColor::danger(scheme, scheme.surface, 3.0);
    out << del << FrostedMenuEntry::divider();
    out << entry(QStringLiteral("more"), S::tr(QStringLiteral("More..."), QStringLiteral("更多...")), QStringLiteral("keyboard_control"));
    out << entry(QStringLiteral("cancel_selection"), S::tr(QStringLiteral("Cancel Selection"), QStringLiteral("取消选择")), QStringLiteral("clear"));
    return out;
}

QList<MoreMenuItem> NoteMenuItems::buildMultiSelectMore(int count)
{
    const QString organize = S::tr(QStringLiteral("Organize"), QStringLiteral("组织"));
    return {
        moreItem(QStringLiteral("batch_move"), counted(S::tr(QStringLiteral("Move to Another Vault"), QStringLiteral("移动到其他笔记库")), count),
         QStringLiteral("drive_file_move"), organize),
        moreItem(QStringLiteral("batch_copy"), counted(S::tr(QStringLiteral("Copy to Another Vault"), QStringLiteral("复制到其他笔记库")), count),
         QStringLiteral("file_copy"), organize),
    };
}

QList<FrostedMenuEntry> NoteMenuItems::moreEntries(const QList<MoreMenuItem>& items)
{
    QList<FrostedMenuEntry> out;
    std::optional<QString> previous;
    for (const auto& item : items) {
        if (previous != item.group) {
            if (previous)
                out << FrostedMenuEntry::divider();
            out << FrostedMenuEntry::header(item.group);
            previous = item.group;
        }
        auto e = entry(item.id, item.label, item.icon);
        e.shortcut = item.shortcut;
        out << e;
    }
    return out;
}

} // namespace zn
