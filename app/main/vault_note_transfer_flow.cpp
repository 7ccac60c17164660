#include "main/vault_note_transfer_flow.h"

#include "l10n/s.h"
#include "services/session/vault_session.h"
#include "services/vault/cross_vault_transfer.h"
#include "services/vault/encrypted_repo.h"
#include "services/vaults/vault_registry.h"
#include "utils/log_categories.h"
#include "widgets/dialogs/master_password_dialog.h"
#include "widgets/editor_pane/editor_pane.h"

#include <QPointer>

namespace zn {
namespace {

QString nameList(const std::set<QString>& names)
{
    QStringList list(names.begin(), names.end());
    if (list.size() <= 3)
        return list.join(QStringLiteral(", "));
    return list.mid(0, 3).join(QStringLiteral(", ")) + QStringLiteral("…");
}

void tell(const VaultNoteTransferFlow& flow, const QString& text)
{
    if (flow.notice)
        flow.notice(text);
}

QCoro::Task<std::optional<QString>> checkNotePassword(EncryptedRepo* repo, QString id, QString password)
{
    std::optional<nlohmann::ordered_json> read;
    try {
        auto attempt = repo->readPrimaryJson(id, password);
        read = co_await attempt;
    } catch (const std::exception& e) {
        qCInfo(lcVault) << "note password refused:" << e.what();
    }
    if (read)
        co_return std::nullopt;
    co_return S::tr(QStringLiteral("Incorrect note password. Please try again."), QStringLiteral("笔记密码不正确，请重试。"));
}

// The note's own password, proved by reading the note with it; none when cancelled.
QCoro::Task<std::optional<QString>> askNotePassword(QWidget* parent, EncryptedRepo* repo, QString id,
                                                    std::optional<QString> hint)
{
    MasterPasswordDialogOptions options;
    options.passwordHint = std::move(hint);
    options.onValidate = [repo, id](QString password) { return checkNotePassword(repo, id, std::move(password)); };
    auto ask = showMasterPasswordDialog(parent, MasterPasswordMode::unlockNote, std::move(options));
    const MasterPasswordResult result = co_await ask;
    if (!result.isSuccess())
        co_return std::nullopt;
    co_return result.password;
}

} // namespace

QCoro::Task<void> moveOrCopyNoteToVault(VaultNoteTransferFlow flow, QString noteId, VaultTransferMode mode)
{
    VaultSession* session = flow.session;
    if (session->state() != VaultSession::State::open || !session->repo() || !session->vaultPath())
        co_return;
    QPointer<QWidget> parent(flow.dialogParent);
    EncryptedRepo* repo = session->repo();
    const QString sourcePath = *session->vaultPath();
    const bool move = mode == VaultTransferMode::move;

    auto listing = repo->list();
    const QList<EncryptedRepo::RecordPtr> records = co_await listing;
    EncryptedRepo::RecordPtr record;
    for (const auto& r : records)
        if (r->id == noteId)
            record = r;
    if (!record || session->repo() != repo)
        co_return;

    std::optional<QString> notePassword;
    if (record->hasNp) {
        auto ask = askNotePassword(parent, repo, noteId, record->npHint);
        notePassword = co_await ask;
        if (!notePassword) {
            tell(flow, S::tr(QStringLiteral("Please unlock the note first"), QStringLiteral("请先解锁笔记")));
            co_return;
        }
    }

    auto pick = showVaultPickerDialog(parent, sourcePath, mode, 1, flow.settings);
    const std::optional<VaultPickerResult> target = co_await pick;
    if (!target || session->repo() != repo)
        co_return;

    try {
        // The copy carries what the editor holds now.
        if (flow.openNoteId && flow.openNoteId() == noteId && flow.flushEditor) {
            auto flush = flow.flushEditor();
            if (co_await flush == PaneFlushStatus::failed)
                throw std::runtime_error("the open note could not be saved");
        }
        if (session->repo() != repo)
            co_return;
        auto pack = CrossVaultTransfer::exportNote(repo, noteId, notePassword);
        NoteTransferPackage package = co_await pack;
        if (!target->targetMasterKey) {
            tell(flow, S::tr(QStringLiteral("Transfer failed: Target vault has no MK"),
                             QStringLiteral("转移失败: Target vault has no MK")));
            co_return;
        }
        auto write = CrossVaultTransfer::importNoteToVault(std::move(package), target->preserveCreationDate,
                                                           *target->targetMasterKey, target->targetPath);
        co_await write;
        if (move && session->repo() == repo) {
            if (flow.closeNote)
                flow.closeNote(noteId);
            auto trash = repo->moveToTrash(noteId);
            co_await trash;
        }
        if (target->wasBrowsed) {
            VaultRegistry registry(flow.settings);
            auto add = registry.addRecent(target->targetPath);
            co_await add;
        }
        if (flow.reloadNoteList && session->repo() == repo) {
            auto reload = flow.reloadNoteList();
            co_await reload;
        }
        tell(flow, (move ? S::tr(QStringLiteral("Note moved to "), QStringLiteral("笔记已移动到 "))
                         : S::tr(QStringLiteral("Note copied to "), QStringLiteral("笔记已复制到 ")))
                       + target->targetLabel);
    } catch (const CrossVaultAttachmentReadException& e) {
        tell(flow, S::tr(QStringLiteral("%1 attachment(s) could not be read, so nothing was transferred. Repair them in "
                                        "this vault first, then try again: %2"),
                         QStringLiteral("有 %1 个附件读不出来，没有转移任何内容。请先在当前库修复它们再重试：%2"))
                       .arg(e.failed.size())
                       .arg(nameList(e.failed)));
    } catch (const std::exception& e) {
        qCWarning(lcApp) << "[MoveOrCopy] Error:" << e.what();
        tell(flow, S::tr(QStringLiteral("Transfer failed: "), QStringLiteral("转移失败: ")) + QString::fromUtf8(e.what()));
    }
}

} // namespace zn
