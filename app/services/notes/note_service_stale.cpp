#include "services/notes/note_service.h"

#include "core/sync/block_level_merge.h"
#include "l10n/s.h"
#include "services/notes/note_service_internal.h"
#include "utils/json_number.h"
#include "utils/log_categories.h"

#include <algorithm>
#include <limits>

namespace zn {

using nlohmann::ordered_json;
using note_service_detail::compactText;
using note_service_detail::errorText;
using note_service_detail::indexFieldsOf;

// ---- stale pending writes ---------------------------------------------------------------

int NoteService::onEditorDocLoaded(const QString& noteId, const std::optional<ordered_json>& loaded)
{
    _editorOpenIds.insert(noteId);
    _lineageBases.remove(noteId);
    auto slot = _pending.find(noteId);
    if (slot == _pending.end() || slot->origin == PrimaryJsonWriteOrigin::reloadReemit) {
        if (!loaded) {
            _loadedCanonHashes.remove(noteId);
        } else {
            try {
                _loadedCanonHashes.insert(noteId, canonHashOf(*loaded));
            } catch (const std::exception& e) {
                qCWarning(lcNotes) << "hashing the loaded version failed:" << errorText(e);
                _loadedCanonHashes.remove(noteId);
            }
        }
    }
    return diskGenOf(noteId);
}

void NoteService::onEditorClosed(const QString& noteId)
{
    _editorOpenIds.remove(noteId);
    _lineageBases.remove(noteId);
    _loadedCanonHashes.remove(noteId);
}

void NoteService::resetSwapReconcileState()
{
    _diskGenerations.clear();
    _lineageBases.clear();
    _loadedCanonHashes.clear();
    _editorOpenIds.clear();
}

QCoro::Task<void> NoteService::handleExternalNoteSwap(QString noteId, std::optional<QByteArray> previousBytes)
{
    const AliveFlag alive = _alive;
    _diskGenerations.insert(noteId, diskGenOf(noteId) + 1);
    clearPrimaryJsonCache(noteId);
    if ((_pending.contains(noteId) || _editorOpenIds.contains(noteId)) && previousBytes
        && !_lineageBases.contains(noteId) && _loadedCanonHashes.contains(noteId) && _deps.store) {
        try {
            const QString loadedHash = _loadedCanonHashes.value(noteId);
            const QString envelope = QString::fromUtf8(*previousBytes);
            auto decrypting = _deps.store->decryptPrimaryJsonContent(noteId, envelope);
            auto previous = co_await decrypting;
            if (!*alive)
                co_return;
            if (previous && canonHashOf(*previous) == loadedHash)
                _lineageBases.insert(noteId, *previousBytes);
        } catch (const std::exception& e) {
            // Without a lineage base a stale version goes to a conflict copy instead of a merge.
            qCWarning(lcNotes) << "the replaced version of a note could not be read:" << errorText(e);
        }
        if (!*alive)
            co_return;
    }
    auto reconciling = reconcileStalePending(noteId);
    co_await reconciling;
}

QCoro::Task<void> NoteService::reconcileStalePendingBeforeLoad(QString noteId)
{
    auto reconciling = reconcileStalePending(noteId);
    co_await reconciling;
}

QCoro::Task<void> NoteService::reconcileStalePending(QString noteId)
{
    const AliveFlag alive = _alive;
    auto locking = lockNote(noteId);
    KeyedAsyncMutex::Guard lock = co_await locking;
    if (!*alive)
        co_return;
    auto it = _pending.find(noteId);
    if (it == _pending.end() || !isStale(*it))
        co_return;
    if (!_deps.store || !_deps.store->isUnlocked())
        co_return; // a later flush or reconcile handles it
    PendingSlot slot = _pending.take(noteId);
    cancelTimer(noteId);
    if (slot.origin == PrimaryJsonWriteOrigin::reloadReemit)
        co_return;
    auto resolving = resolveStalePending(slot);
    const bool resolved = co_await resolving;
    if (!*alive)
        co_return;
    if (!resolved) {
        if (_pending.contains(noteId))
            reportStalePendingLoss(noteId, "displaced-during-reconcile");
        else
            putBackIfNoNewer(std::move(slot));
    }
}

QCoro::Task<bool> NoteService::resolveStalePending(PendingSlot slot)
{
    const AliveFlag alive = _alive;
    const QString noteId = slot.noteId;
    bool hasNp = true;
    try {
        if (!_deps.store)
            throw NoteStoreError("no vault is open");
        auto asking = _deps.store->hasNotePassword(noteId);
        hasNp = co_await asking;
    } catch (const std::exception& e) {
        // Counted as protected: the version is kept as a conflict copy, never merged blindly.
        qCWarning(lcNotes) << "note password state unknown, not merging:" << errorText(e);
    }
    if (!*alive)
        co_return false;
    QString reason;
    std::optional<ordered_json> merged;
    if (hasNp) {
        reason = QStringLiteral("np-locked");
    } else if (!_lineageBases.contains(noteId)) {
        reason = QStringLiteral("no-lineage-base");
    } else {
        try {
            auto merging = mergeStalePendingWithDisk(slot, _lineageBases.value(noteId));
            merged = co_await merging;
        } catch (const std::exception& e) {
            if (!*alive)
                co_return false;
            log("reconcilePJ", "error", noteId, errorText(e));
        }
        if (!*alive)
            co_return false;
        reason = QStringLiteral("merge-failed");
    }
    if (merged) {
        try {
            auto writing = writeReconciledMerge(noteId, std::move(*merged));
            co_return co_await writing;
        } catch (const std::exception& e) {
            if (!*alive)
                co_return false;
            // The merge could not be stored: the version still goes to the conflict copy.
            log("reconcilePJ", "error", noteId, errorText(e));
        }
    }
    try {
        auto emitting = emitStalePendingArtifact(slot, reason);
        co_return co_await emitting;
    } catch (const std::exception& e) {
        if (!*alive)
            co_return false;
        log("reconcilePJ", "error", noteId, errorText(e));
        co_return false;
    }
}

QCoro::Task<std::optional<ordered_json>> NoteService::mergeStalePendingWithDisk(PendingSlot slot, QByteArray lineage)
{
    // The vault may close while this waits: the store is looked up again after each step.
    const AliveFlag alive = _alive;
    if (!_deps.store)
        co_return std::nullopt;
    const QString envelope = QString::fromUtf8(lineage);
    auto decrypting = _deps.store->decryptPrimaryJsonContent(slot.noteId, envelope);
    auto base = co_await decrypting;
    if (!*alive || !base || !_deps.store)
        co_return std::nullopt;
    auto reading = _deps.store->readPrimaryJson(slot.noteId, std::nullopt);
    auto remote = co_await reading;
    if (!*alive || !remote)
        co_return std::nullopt;
    const ordered_json canonBase = canonicalizeJson(*base);
    const ordered_json canonRemote = canonicalizeJson(*remote);

    ordered_json local = canonRemote;
    ordered_json doc = ordered_json::object();
    doc["payload_kind"] = "blocks_v2_primary";
    if (slot.doc->get().is_object())
        for (const auto& [k, v] : slot.doc->get().items())
            doc[k] = v;
    local["doc"] = canonicalizeJson(doc);
    ordered_json meta = canonRemote.contains("meta") && canonRemote["meta"].is_object() ? canonRemote["meta"]
                                                                                         : ordered_json::object();
    // A synced file may hold any number here; one out of range counts as no time at all.
    const qint64 remoteTs = std::clamp<qint64>(jsonWholeNumber(meta, "updated_at").value_or(0), 0,
                                               std::numeric_limits<qint64>::max() - 1);
    const qint64 nowMs = now();
    meta["updated_at"] = remoteTs + 1 >= nowMs ? remoteTs + 1 : nowMs;
    local["meta"] = meta;

    BlockMergeResult result = blockLevelMerge(&canonBase, local, canonRemote, nowMs);
    co_return result.mergedDoc;
}

QCoro::Task<bool> NoteService::writeReconciledMerge(QString noteId, ordered_json merged)
{
    if (!_deps.store)
        throw NoteStoreError("Vault not unlocked: write prohibited");
    const AliveFlag alive = _alive;
    _ownWrites.insert(noteId);
    try {
        NoteIndexFields stampOnly;
        stampOnly.updatedMs = now();
        const QString text = compactText(merged);
        auto writing = _deps.store->writePrimaryJson(noteId, merged, text, stampOnly, false);
        co_await writing;
    } catch (...) {
        if (*alive)
            _ownWrites.remove(noteId);
        throw;
    }
    if (!*alive)
        co_return true;
    _ownWrites.remove(noteId);
    _lastWriteAt.insert(noteId, now());
    _lastWriteSignature.remove(noteId);
    _cache.put(noteId, merged);
    try {
        recordDiskState(noteId, merged);
    } catch (const std::exception& e) {
        qCWarning(lcNotes) << "recording the merged version failed:" << errorText(e);
    }
    _loadedCanonHashes.remove(noteId);
    if (onPrimaryJsonWritten) {
        try {
            onPrimaryJsonWritten(noteId);
        } catch (const std::exception& e) {
            qCWarning(lcNotes) << "written hook failed:" << errorText(e);
        }
    }
    log("reconcilePJ", "merged", noteId);
    co_return true;
}

QCoro::Task<void> NoteService::handleStaleAtFlush(PendingSlot slot, FlushOptions options)
{
    const QString noteId = slot.noteId;
    if (!options.bypassMinGap) {
        putBackIfNoNewer(std::move(slot));
        _cache.unprotect(noteId);
        log("flushPJ", "stale-defer", noteId);
        co_return;
    }
    if (options.deferStale && _editorOpenIds.contains(noteId)) {
        if (slot.origin == PrimaryJsonWriteOrigin::reloadReemit) {
            log("flushPJ", "stale-drop-reemit", noteId);
        } else {
            putBackIfNoNewer(std::move(slot));
            log("flushPJ", "stale-presync-defer", noteId);
        }
        _cache.unprotect(noteId);
        co_return;
    }
    const AliveFlag alive = _alive;
    bool kept = slot.origin == PrimaryJsonWriteOrigin::reloadReemit;
    if (!kept) {
        try {
            auto emitting = emitStalePendingArtifact(slot, "stale-at-flush");
            kept = co_await emitting;
        } catch (const std::exception& e) {
            qCWarning(lcNotes) << "keeping a stale version as a conflict copy failed:" << errorText(e);
            kept = false;
        }
        if (!*alive)
            co_return;
    }
    if (!kept) {
        if (_pending.contains(noteId))
            reportStalePendingLoss(noteId, "displaced-at-flush");
        else
            putBackIfNoNewer(std::move(slot));
    }
    _cache.unprotect(noteId);
    log("flushPJ", kept ? "stale-artifact" : "stale-artifact-failed", noteId);
}

QCoro::Task<bool> NoteService::emitStalePendingArtifact(PendingSlot slot, QString reason)
{
    if (!onStalePendingArtifact) {
        log("reconcilePJ", "artifact-no-sink", slot.noteId, reason);
        co_return false;
    }
    const AliveFlag alive = _alive;
    const ordered_json document = buildV2PrimaryJson(slot.doc->get(), slot.entry, slot.noteId, now());
    auto keeping = onStalePendingArtifact(slot.noteId, document, reason);
    const bool kept = co_await keeping;
    if (!*alive)
        co_return kept;
    log("reconcilePJ", kept ? "artifact" : "artifact-failed", slot.noteId, reason);
    if (kept)
        notice(slot.noteId, S::tr(QStringLiteral("Sync brought in a newer version of this note; your unsaved edits were kept as a conflict copy."),
                                  QStringLiteral("同步换入了这篇笔记的新版本；你未保存的编辑已保存为冲突副本。")));
    co_return kept;
}

void NoteService::reportStalePendingLoss(const QString& noteId, const QString& reason)
{
    log("reconcilePJ", "lost", noteId, reason);
    if (onStalePendingLoss) {
        try {
            onStalePendingLoss(noteId, reason);
        } catch (const std::exception& e) {
            qCWarning(lcNotes) << "stale loss hook failed:" << errorText(e);
        }
    }
    notice(noteId, S::tr(QStringLiteral("Some unsaved edits to this note could not be merged with the synced version and no conflict copy could be made."),
                         QStringLiteral("这篇笔记有部分未保存的编辑无法与同步版本合并，也无法保存为冲突副本。")));
}

QCoro::Task<void> NoteService::resolveDisplacedStalePending(PendingSlot slot)
{
    if (slot.origin == PrimaryJsonWriteOrigin::reloadReemit)
        co_return;
    // Nobody awaits this: it stops at once if the service is gone meanwhile.
    const AliveFlag alive = _alive;
    try {
        auto emitting = emitStalePendingArtifact(slot, "displaced");
        const bool kept = co_await emitting;
        if (*alive && !kept)
            reportStalePendingLoss(slot.noteId, "displaced-artifact-failed");
    } catch (const std::exception& e) {
        if (!*alive)
            co_return;
        qCWarning(lcNotes) << "keeping a displaced version failed:" << errorText(e);
        reportStalePendingLoss(slot.noteId, "displaced-artifact-error");
    }
}

} // namespace zn
