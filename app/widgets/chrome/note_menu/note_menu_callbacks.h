#pragma once
#include "core/outline/note_ref.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPoint>

#include <functional>
#include <memory>

namespace zn {

// The handlers behind the note context menu, filled once by the home window. An absent
// handler leaves its entry disabled in the menu; the dispatcher then does nothing.
struct NoteMenuCallbacks {
    using NoteHandler = std::function<QCoro::Task<void>(NoteRef)>;
    using ListHandler = std::function<QCoro::Task<void>(QList<NoteRef>)>;
    using Handler = std::function<QCoro::Task<void>()>;

    NoteHandler onOpenInNewWindow;
    NoteHandler onTogglePin;
    NoteHandler onToggleHidden;
    NoteHandler onRename;
    NoteHandler onManageTags;
    NoteHandler onDelete;
    NoteHandler onSetCreatedAt;
    NoteHandler onExport;
    NoteHandler onSetNotePassword;
    NoteHandler onClearNotePassword;
    ListHandler onBatchPin;
    ListHandler onBatchHide;
    ListHandler onBatchTags;
    ListHandler onBatchDelete;
    ListHandler onBatchExport;
    Handler onNewNote;
    std::function<void()> onSelectAll; // not awaited
    std::function<void()> onRefresh;   // not awaited
    NoteHandler onDuplicate;
    NoteHandler onCopyLink;
    NoteHandler onReveal;
    NoteHandler onMoveToVault;
    NoteHandler onCopyToVault;
    NoteHandler onProperties;
    NoteHandler onHistory;
    NoteHandler onSetReminder;
    std::function<QCoro::Task<void>(NoteRef, QPoint)> onEditTags; // at the menu's global position
    NoteHandler onTogglePinStatusBar;
    std::function<void(NoteRef)> onSelect; // not awaited
    ListHandler onBatchMove;
    ListHandler onBatchCopy;
    NoteHandler onSendToDevice;
    ListHandler onBatchSendToDevice;
    std::function<void()> onOpenTagCenter; // started, not awaited
    Handler onImportDocuments;
    Handler onImportChatExport;

    // Whether the command id has a handler here.
    bool handles(const QString& id) const;
};

} // namespace zn
