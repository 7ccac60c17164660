#include "services/session/vault_note_transfer.h"

#include "l10n/s.h"
#include "services/vault/cross_vault_transfer.h"
#include "services/vault/encrypted_repo.h"
#include "utils/log_categories.h"

namespace zn {
namespace {

QString titleOf(const IndexRecord& record)
{
    const QString title = record.title.trimmed();
    return title.isEmpty() ? S::tr(QStringLiteral("(Untitled)"), QStringLiteral("(无标题)")) : title;
}

} // namespace

QCoro::Task<NoteTransferResult> transferNotes(EncryptedRepo* source, EncryptedRepo* target, QStringList ids, bool move,
                                              bool preserveCreated)
{
    NoteTransferResult result;
    auto listing = source->list();
    const QList<EncryptedRepo::RecordPtr> records = co_await listing;
    for (const QString& id : std::as_const(ids)) {
        EncryptedRepo::RecordPtr record;
        for (const auto& r : records)
            if (r->id == id)
                record = r;
        if (!record) {
            result.failedTitles.append(id);
            continue;
        }
        if (record->hasNp) {
            result.lockedTitles.append(titleOf(*record));
            continue;
        }
        try {
            auto read = source->readPrimaryJson(id);
            const std::optional<nlohmann::ordered_json> json = co_await read;
            if (!json)
                throw VaultError(VaultError::Kind::state, QStringLiteral("note content unreadable"));
            // Every attachment is read before anything is written, so an unreadable one
            // leaves the target untouched.
            auto names = source->listAttachmentNames(id);
            QList<std::pair<QString, QByteArray>> attachments;
            for (const QString& name : co_await names) {
                auto bytes = source->readAttachment(id, name);
                attachments.append({name, co_await bytes});
            }
            nlohmann::ordered_json copy = CrossVaultTransfer::deepCopyAndReId(*json);
            auto create = target->create(record->kind, record->tags, record->title);
            const EncryptedRepo::RecordPtr created = co_await create;
            if (copy.contains("note_id"))
                copy["note_id"] = created->id.toStdString();
            auto write = target->writePrimaryJson(created->id, copy);
            co_await write;
            for (const auto& [name, bytes] : attachments) {
                auto save = target->saveAttachment(bytes, created->id, name);
                co_await save;
            }
            if (preserveCreated) {
                const qint64 createdMs = record->createdMs;
                auto keep = target->updateIndexMeta(created->id, [createdMs](IndexRecord& r) { r.createdMs = createdMs; });
                co_await keep;
            }
            if (move) {
                auto trash = source->moveToTrash(id);
                co_await trash;
            }
            result.newIds.append(created->id);
        } catch (const std::exception& e) {
            qCWarning(lcVault) << "note transfer failed:" << e.what();
            result.failedTitles.append(titleOf(*record));
        }
    }
    co_return result;
}

} // namespace zn
