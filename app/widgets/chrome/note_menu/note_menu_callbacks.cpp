#include "widgets/chrome/note_menu/note_menu_callbacks.h"

namespace zn {

bool NoteMenuCallbacks::handles(const QString& id) const
{
    static const QHash<QString, std::function<bool(const NoteMenuCallbacks&)>> table = {
        {QStringLiteral("open_in_new_window"), [](const auto& c) { return bool(c.onOpenInNewWindow); }},
        {QStringLiteral("select"), [](const auto& c) { return bool(c.onSelect); }},
        {QStringLiteral("pin"), [](const auto& c) { return bool(c.onTogglePin); }},
        {QStringLiteral("toggle_hidden"), [](const auto& c) { return bool(c.onToggleHidden); }},
        {QStringLiteral("rename"), [](const auto& c) { return bool(c.onRename); }},
        {QStringLiteral("manage_tags"), [](const auto& c) { return bool(c.onManageTags); }},
        {QStringLiteral("edit_tags"), [](const auto& c) { return bool(c.onEditTags); }},
        {QStringLiteral("delete"), [](const auto& c) { return bool(c.onDelete); }},
        {QStringLiteral("export"), [](const auto& c) { return bool(c.onExport); }},
        {QStringLiteral("set_np"), [](const auto& c) { return bool(c.onSetNotePassword); }},
        {QStringLiteral("clear_np"), [](const auto& c) { return bool(c.onClearNotePassword); }},
        {QStringLiteral("reveal"), [](const auto& c) { return bool(c.onReveal); }},
        {QStringLiteral("move_to_vault"), [](const auto& c) { return bool(c.onMoveToVault); }},
        {QStringLiteral("copy_to_vault"), [](const auto& c) { return bool(c.onCopyToVault); }},
        {QStringLiteral("copy_link"), [](const auto& c) { return bool(c.onCopyLink); }},
        {QStringLiteral("send_to_device"), [](const auto& c) { return bool(c.onSendToDevice); }},
        {QStringLiteral("duplicate"), [](const auto& c) { return bool(c.onDuplicate); }},
        {QStringLiteral("set_created_at"), [](const auto& c) { return bool(c.onSetCreatedAt); }},
        {QStringLiteral("set_reminder"), [](const auto& c) { return bool(c.onSetReminder); }},
        {QStringLiteral("pin_status_bar"), [](const auto& c) { return bool(c.onTogglePinStatusBar); }},
        {QStringLiteral("properties"), [](const auto& c) { return bool(c.onProperties); }},
        {QStringLiteral("history"), [](const auto& c) { return bool(c.onHistory); }},
        {QStringLiteral("batch_pin_all"), [](const auto& c) { return bool(c.onBatchPin); }},
        {QStringLiteral("batch_unpin_all"), [](const auto& c) { return bool(c.onBatchPin); }},
        {QStringLiteral("batch_hide_all"), [](const auto& c) { return bool(c.onBatchHide); }},
        {QStringLiteral("batch_unhide_all"), [](const auto& c) { return bool(c.onBatchHide); }},
        {QStringLiteral("batch_tags"), [](const auto& c) { return bool(c.onBatchTags); }},
        {QStringLiteral("batch_delete"), [](const auto& c) { return bool(c.onBatchDelete); }},
        {QStringLiteral("batch_export"), [](const auto& c) { return bool(c.onBatchExport); }},
        {QStringLiteral("batch_send_to_device"), [](const auto& c) { return bool(c.onBatchSendToDevice); }},
        {QStringLiteral("batch_move"), [](const auto& c) { return bool(c.onBatchMove); }},
        {QStringLiteral("batch_copy"), [](const auto& c) { return bool(c.onBatchCopy); }},
        {QStringLiteral("new_note"), [](const auto& c) { return bool(c.onNewNote); }},
        {QStringLiteral("select_all"), [](const auto& c) { return bool(c.onSelectAll); }},
        {QStringLiteral("refresh"), [](const auto& c) { return bool(c.onRefresh); }},
        {QStringLiteral("tag_center"), [](const auto& c) { return bool(c.onOpenTagCenter); }},
        {QStringLiteral("import_documents"), [](const auto& c) { return bool(c.onImportDocuments); }},
        {QStringLiteral("import_chat_export"), [](const auto& c) { return bool(c.onImportChatExport); }},
    };
    const auto it = table.find(id);
    return it != table.end() && it.value()(*this);
}

} // namespace zn
