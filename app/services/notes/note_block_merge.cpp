#include "services/notes/note_block_merge.h"

#include "core/sync/block_level_merge.h"

#include <QFile>
#include <QFileInfo>

namespace zn {

QString blockMergeDeclineCode(BlockMergeDeclineReason reason)
{
    switch (reason) {
    case BlockMergeDeclineReason::badPath: return QStringLiteral("bad_path");
    case BlockMergeDeclineReason::vaultLocked: return QStringLiteral("vault_locked");
    case BlockMergeDeclineReason::recordMissing: return QStringLiteral("record_missing");
    case BlockMergeDeclineReason::mkWrapMissing: return QStringLiteral("mk_wrap_missing");
    case BlockMergeDeclineReason::npLocked: return QStringLiteral("np_locked");
    case BlockMergeDeclineReason::fileMissing: return QStringLiteral("file_missing");
    case BlockMergeDeclineReason::decryptFailed: return QStringLiteral("decrypt_failed");
    case BlockMergeDeclineReason::docMissing: return QStringLiteral("doc_missing");
    case BlockMergeDeclineReason::encryptFailed: return QStringLiteral("encrypt_failed");
    }
    return {};
}

namespace {
BlockMergeOutcome declined(BlockMergeDeclineReason reason) { return BlockMergeOutcome{std::nullopt, reason, 0, false}; }

QString noteIdOf(const QString& relativePath)
{
    QString name = relativePath.section(u'/', -1);
    for (int i = 0; i < 2; ++i) {
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0)
            break;
        name.truncate(dot);
    }
    return name;
}
} // namespace

QCoro::Task<BlockMergeOutcome> mergeNoteBlocksForSync(std::optional<QString> baseFile, QString localFile,
                                                      QString relativePath, QString remoteFile, NoteFileStore* repo,
                                                      qint64 nowMs)
{
    const QString id = noteIdOf(relativePath);
    if (id.isEmpty())
        co_return declined(BlockMergeDeclineReason::badPath);
    if (!repo->isUnlocked())
        co_return declined(BlockMergeDeclineReason::vaultLocked);
    if (!co_await repo->hasIndexRecord(id))
        co_return declined(BlockMergeDeclineReason::recordMissing);
    if (!repo->hasMkWrap(id))
        co_return declined(BlockMergeDeclineReason::mkWrapMissing);
    if (co_await repo->hasNotePassword(id))
        co_return declined(BlockMergeDeclineReason::npLocked);
    if (!QFile::exists(localFile) || !QFile::exists(remoteFile))
        co_return declined(BlockMergeDeclineReason::fileMissing);
    auto local = co_await repo->decryptPrimaryJsonFile(id, localFile);
    auto remote = co_await repo->decryptPrimaryJsonFile(id, remoteFile);
    if (!local || !remote)
        co_return declined(BlockMergeDeclineReason::decryptFailed);
    std::optional<nlohmann::ordered_json> base;
    bool baseUnreadable = false;
    if (baseFile) {
        base = co_await repo->decryptPrimaryJsonFile(id, *baseFile);
        baseUnreadable = !base.has_value();
    }
    BlockMergeResult merged = blockLevelMerge(base ? &*base : nullptr, *local, *remote, nowMs);
    if (!merged.mergedDoc)
        co_return declined(BlockMergeDeclineReason::docMissing);
    auto envelope = co_await repo->encryptPrimaryJsonContent(id, *merged.mergedDoc);
    if (!envelope)
        co_return declined(BlockMergeDeclineReason::encryptFailed);
    co_return BlockMergeOutcome{envelope->toUtf8(), std::nullopt,
                                merged.oneSidedChanges + merged.sameChanges + merged.conflictingChanges, baseUnreadable};
}

} // namespace zn
