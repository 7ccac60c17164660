#include "widgets/chrome/note_menu/note_context_menu.h"

#include "l10n/s.h"
#include "widgets/chrome/menu/frosted_menu.h"

#include <QApplication>
#include <QTimer>

#include <coroutine>

namespace zn {
namespace {

// Suspends until the frosted menu answers. Resumes on the next turn of the event loop, so
// the flow never continues inside the menu's own event handling.
struct MenuAwaiter {
    QPointer<QWidget> context;
    QList<FrostedMenuEntry> entries;
    FrostedMenuOptions options;
    std::optional<QVariant> result;
    bool answeredAtOnce = false;
    bool suspending = false;

    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        suspending = true;
        showFrostedMenu(context.data(), entries, options, [this, handle](std::optional<QVariant> v) {
            result = std::move(v);
            if (suspending) {
                answeredAtOnce = true;
                return;
            }
            QTimer::singleShot(0, qApp, [handle] { handle.resume(); });
        });
        suspending = false;
        return !answeredAtOnce;
    }
    std::optional<QVariant> await_resume() { return std::move(result); }
};

QString unavailableReason()
{
    return S::tr(QStringLiteral("Not available in this window yet"), QStringLiteral("此窗口暂不支持此操作"));
}

// Entries whose handler is missing stay visible but cannot be chosen.
void disableUnhandled(QList<FrostedMenuEntry>& entries, const NoteMenuCallbacks& callbacks)
{
    for (auto& e : entries) {
        const QString id = e.value.toString();
        if (!e.selectable() || id.isEmpty() || id == QLatin1String("more") || id == QLatin1String("cancel_selection"))
            continue;
        if (!callbacks.handles(id)) {
            e.enabled = false;
            e.tooltip = unavailableReason();
        }
    }
}

} // namespace

QCoro::Task<std::optional<QVariant>> frostedMenuResult(QPointer<QWidget> context, QList<FrostedMenuEntry> entries,
                                                        QPoint globalPosition, int width, int maxHeight,
                                                        ColorScheme scheme)
{
    FrostedMenuOptions options;
    options.globalPosition = globalPosition;
    options.width = width;
    options.menuMaxHeight = maxHeight;
    options.surface = scheme.surface;
    options.onSurface = scheme.onSurface;
    MenuAwaiter awaiter;
    awaiter.context = context;
    awaiter.entries = std::move(entries);
    awaiter.options = options;
    std::optional<QVariant> result = co_await awaiter;
    co_return result;
}

QCoro::Task<std::optional<QString>> NoteContextMenu::showMoreMenu(QPointer<QWidget> context, QList<MoreMenuItem> items,
                                                                  QPoint globalPosition, ColorScheme scheme)
{
    QList<FrostedMenuEntry> entries = NoteMenuItems::moreEntries(items);
    auto menu = frostedMenuResult(context, std::move(entries), globalPosition, kMoreWidth, kMaxHeight, scheme);
    const std::optional<QVariant> chosen = co_await menu;
    if (!chosen)
        co_return std::nullopt;
    co_return chosen->toString();
}

QCoro::Task<void> NoteContextMenu::showSingleSelect(QPointer<QWidget> context, NoteMenuCallbacks callbacks,
                                                    NoteRef note, QPoint globalPosition, ColorScheme scheme,
                                                    SingleSelectFlags flags)
{
    if (!note)
        co_return;
    QList<FrostedMenuEntry> entries = NoteMenuItems::buildSingleSelect(*note, scheme, flags);
    disableUnhandled(entries, callbacks);
    auto menu = frostedMenuResult(context, std::move(entries), globalPosition, kMenuWidth, kMaxHeight, scheme);
    const std::optional<QVariant> chosen = co_await menu;
    if (!chosen)
        co_return;
    QString id = chosen->toString();
    if (id == QLatin1String("more")) {
        if (!context || !context->isVisible())
            co_return;
        QList<MoreMenuItem> more = NoteMenuItems::buildSingleSelectMore();
        auto sub = showMoreMenuChecked(context, std::move(more), globalPosition, scheme, callbacks);
        const std::optional<QString> picked = co_await sub;
        if (!picked)
            co_return;
        id = *picked;
    }
    if (id == QLatin1String("edit_tags")) {
        if (callbacks.onEditTags)
            co_await callbacks.onEditTags(note, globalPosition);
        co_return;
    }
    if (!id.isEmpty())
        co_await handleAction(id, note, std::nullopt, callbacks);
}

QCoro::Task<void> NoteContextMenu::showMultiSelect(QPointer<QWidget> context, NoteMenuCallbacks callbacks,
                                                   QPoint globalPosition, QList<NoteRef> notes, ColorScheme scheme,
                                                   std::function<void()> onCancelSelection)
{
    if (notes.isEmpty())
        co_return;
    QList<FrostedMenuEntry> entries = NoteMenuItems::buildMultiSelect(notes, int(notes.size()), scheme);
    disableUnhandled(entries, callbacks);
    auto menu = frostedMenuResult(context, std::move(entries), globalPosition, kMenuWidth, kMaxHeight, scheme);
    const std::optional<QVariant> chosen = co_await menu;
    if (!chosen)
        co_return;
    QString id = chosen->toString();
    if (id == QLatin1String("more")) {
        if (!context || !context->isVisible())
            co_return;
        QList<MoreMenuItem> more = NoteMenuItems::buildMultiSelectMore(int(notes.size()));
        auto sub = showMoreMenuChecked(context, std::move(more), globalPosition, scheme, callbacks);
        const std::optional<QString> picked = co_await sub;
        if (!picked)
            co_return;
        id = *picked;
    }
    if (id == QLatin1String("cancel_selection")) {
        if (onCancelSelection)
            onCancelSelection();
        co_return;
    }
    if (!id.isEmpty())
        co_await handleAction(id, nullptr, notes, callbacks);
}

QCoro::Task<std::optional<QString>> NoteContextMenu::showMoreMenuChecked(QPointer<QWidget> context,
                                                                         QList<MoreMenuItem> items,
                                                                         QPoint globalPosition, ColorScheme scheme,
                                                                         NoteMenuCallbacks callbacks)
{
    QList<FrostedMenuEntry> entries = NoteMenuItems::moreEntries(items);
    disableUnhandled(entries, callbacks);
    auto menu = frostedMenuResult(context, std::move(entries), globalPosition, kMoreWidth, kMaxHeight, scheme);
    const std::optional<QVariant> chosen = co_await menu;
    if (!chosen)
        co_return std::nullopt;
    co_return chosen->toString();
}

QCoro::Task<void> NoteContextMenu::handleAction(QString id, NoteRef note, std::optional<QList<NoteRef>> notes,
                                                NoteMenuCallbacks callbacks)
{
    using NoteHandler = NoteMenuCallbacks::NoteHandler;
    using ListHandler = NoteMenuCallbacks::ListHandler;
    const QHash<QString, NoteHandler NoteMenuCallbacks::*> single = {
        {QStringLiteral("open_in_new_window"), &NoteMenuCallbacks::onOpenInNewWindow},
        {QStringLiteral("pin"), &NoteMenuCallbacks::onTogglePin},
        {QStringLiteral("toggle_hidden"), &NoteMenuCallbacks::onToggleHidden},
        {QStringLiteral("rename"), &NoteMenuCallbacks::onRename},
        {QStringLiteral("manage_tags"), &NoteMenuCallbacks::onManageTags},
        {QStringLiteral("delete"), &NoteMenuCallbacks::onDelete},
        {QStringLiteral("export"), &NoteMenuCallbacks::onExport},
        {QStringLiteral("set_np"), &NoteMenuCallbacks::onSetNotePassword},
        {QStringLiteral("clear_np"), &NoteMenuCallbacks::onClearNotePassword},
        {QStringLiteral("reveal"), &NoteMenuCallbacks::onReveal},
        {QStringLiteral("move_to_vault"), &NoteMenuCallbacks::onMoveToVault},
        {QStringLiteral("copy_to_vault"), &NoteMenuCallbacks::onCopyToVault},
        {QStringLiteral("copy_link"), &NoteMenuCallbacks::onCopyLink},
        {QStringLiteral("send_to_device"), &NoteMenuCallbacks::onSendToDevice},
        {QStringLiteral("duplicate"), &NoteMenuCallbacks::onDuplicate},
        {QStringLiteral("set_created_at"), &NoteMenuCallbacks::onSetCreatedAt},
        {QStringLiteral("set_reminder"), &NoteMenuCallbacks::onSetReminder},
        {QStringLiteral("pin_status_bar"), &NoteMenuCallbacks::onTogglePinStatusBar},
        {QStringLiteral("properties"), &NoteMenuCallbacks::onProperties},
        {QStringLiteral("history"), &NoteMenuCallbacks::onHistory},
    };
    const QHash<QString, ListHandler NoteMenuCallbacks::*> batch = {
        {QStringLiteral("batch_pin_all"), &NoteMenuCallbacks::onBatchPin},
        {QStringLiteral("batch_unpin_all"), &NoteMenuCallbacks::onBatchPin},
        {QStringLiteral("batch_hide_all"), &NoteMenuCallbacks::onBatchHide},
        {QStringLiteral("batch_unhide_all"), &NoteMenuCallbacks::onBatchHide},
        {QStringLiteral("batch_tags"), &NoteMenuCallbacks::onBatchTags},
        {QStringLiteral("batch_delete"), &NoteMenuCallbacks::onBatchDelete},
        {QStringLiteral("batch_export"), &NoteMenuCallbacks::onBatchExport},
        {QStringLiteral("batch_send_to_device"), &NoteMenuCallbacks::onBatchSendToDevice},
        {QStringLiteral("batch_move"), &NoteMenuCallbacks::onBatchMove},
        {QStringLiteral("batch_copy"), &NoteMenuCallbacks::onBatchCopy},
    };
    if (auto it = single.find(id); it != single.end()) {
        const NoteHandler& handler = callbacks.*(it.value());
        if (note && handler)
            co_await handler(note);
        co_return;
    }
    if (auto it = batch.find(id); it != batch.end()) {
        if (!notes)
            co_return;
        // The flags change in memory first; the handler persists what it reads from each entry.
        if (id == QLatin1String("batch_pin_all") || id == QLatin1String("batch_unpin_all")) {
            for (const auto& n : *notes)
                n->meta.pinned = id == QLatin1String("batch_pin_all");
        } else if (id == QLatin1String("batch_hide_all") || id == QLatin1String("batch_unhide_all")) {
            for (const auto& n : *notes)
                n->meta.hidden = id == QLatin1String("batch_hide_all");
        }
        const ListHandler& handler = callbacks.*(it.value());
        if (handler)
            co_await handler(*notes);
        co_return;
    }
    if (id == QLatin1String("select")) {
        if (note && callbacks.onSelect)
            callbacks.onSelect(note);
    } else if (id == QLatin1String("new_note")) {
        if (callbacks.onNewNote)
            co_await callbacks.onNewNote();
    } else if (id == QLatin1String("select_all")) {
        if (callbacks.onSelectAll)
            callbacks.onSelectAll();
    } else if (id == QLatin1String("refresh")) {
        if (callbacks.onRefresh)
            callbacks.onRefresh();
    } else if (id == QLatin1String("tag_center")) {
        if (callbacks.onOpenTagCenter)
            callbacks.onOpenTagCenter();
    } else if (id == QLatin1String("import_documents")) {
        if (callbacks.onImportDocuments)
            co_await callbacks.onImportDocuments();
    } else if (id == QLatin1String("import_chat_export")) {
        if (callbacks.onImportChatExport)
            co_await callbacks.onImportChatExport();
    }
}

} // namespace zn
