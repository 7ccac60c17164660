#pragma once
#include "widgets/vault/vault_picker_dialog.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

class QWidget;

namespace zn {

class SettingsService;
class VaultSession;
enum class PaneFlushStatus;

// Copies or moves one note of the open vault into another vault without opening it: the
// target and its password come from the vault picker; a note with its own password is
// asked for it first and stays protected by it in the target. A move trashes the source
// only after its copy was written whole. Every outcome ends in one notice.
struct VaultNoteTransferFlow {
    QWidget* dialogParent = nullptr;
    VaultSession* session = nullptr;             // required; outlives the task
    SettingsService* settings = nullptr;         // null: the shared one
    std::function<std::optional<QString>()> openNoteId;
    std::function<QCoro::Task<PaneFlushStatus>()> flushEditor; // stores what the editor holds
    std::function<void(const QString& id)> closeNote;         // the moved note leaves the editor
    std::function<QCoro::Task<void>()> reloadNoteList;
    std::function<void(const QString& text)> notice;
};

QCoro::Task<void> moveOrCopyNoteToVault(VaultNoteTransferFlow flow, QString noteId, VaultTransferMode mode);

} // namespace zn
