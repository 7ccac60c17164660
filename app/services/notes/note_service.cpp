#include "services/notes/note_service.h"
#include "services/notes/note_creation_service.h"

#include "l10n/s.h"
#include "models/json_read.h"
#include "services/notes/note_service_internal.h"
#include "utils/log_categories.h"

#include <QDir>

namespace zn {

using nlohmann::ordered_json;
using note_service_detail::compactText;
using note_service_detail::errorText;
using note_service_detail::indexFieldsOf;

QString primaryJsonWriteOriginName(PrimaryJsonWriteOrigin origin)
{
    switch (origin) {
    case PrimaryJsonWriteOrigin::userEdit: return QStringLiteral("PrimaryJsonWriteOrigin.userEdit");
    case PrimaryJsonWriteOrigin::reloadReemit: return QStringLiteral("PrimaryJsonWriteOrigin.reloadReemit");
    case PrimaryJsonWriteOrigin::migration: return QStringLiteral("PrimaryJsonWriteOrigin.migration");
    }
    return {};
}

// Writes of one note never overlap: each flush, merge or deck write holds the note's lock,
// and waiters get it in the order they asked.

QCoro::Task<KeyedAsyncMutex::Guard> NoteService::lockNote(QString noteId)
{
    auto acquire = _noteLocks.lock(noteId);
    KeyedAsyncMutex::Guard guard = co_await acquire;
    co_return guard;
}

// ---------------------------------------------------------------------------------------

namespace {
NoteService::Deps withDefaults(NoteService::Deps deps)
{
    if (!deps.clock)
        deps.clock = &Clock::system();
    if (!deps.timers)
        deps.timers = &TimerSource::qt();
    return deps;
}
} // namespace

NoteService::NoteService(Deps deps)
    : _deps(withDefaults(std::move(deps))),
      _cache(*_deps.clock, kCacheTtlMs),
      _probes(kProbeLifetimeMs, kMaxArmedProbes),
      _drafts(std::make_unique<DraftStore>(*_deps.clock, *_deps.timers, kDebounceMs, kMinWriteGapMs))
{
    setStore(_deps.store);
}

NoteService::~NoteService()
{
    *_alive = false;
    for (int t : std::as_const(_debounceTimers))
        _deps.timers->cancel(t);
    if (_deps.store)
        _deps.store->setPrimaryJsonWrittenListener({});
    // Waiters on the in-flight flushes would otherwise wait forever; they see the flag and stop.
    if (_inFlightIdle)
        std::exchange(_inFlightIdle, nullptr)->complete();
}

NoteService& NoteService::instance()
{
    static NoteService service([] {
        Deps deps;
        // The flush barrier waits for notes still being created.
        deps.awaitInflightCreations = [] { return NoteCreationService::instance().awaitInflightPersists(); };
        return deps;
    }());
    return service;
}

void NoteService::setStore(NoteFileStore* store)
{
    if (_deps.store && _deps.store != store)
        _deps.store->setPrimaryJsonWrittenListener({});
    _deps.store = store;
    if (store)
        store->setPrimaryJsonWrittenListener([this](const QString& id) { onExternalEncPrimaryJsonWrite(id); });
}

void NoteService::log(const QString& action, const QString& result, const QString& noteId, const QString& detail,
                      const QString& caller)
{
    if (_deps.storageLog)
        _deps.storageLog(StorageEvent{action, result, noteId, caller, detail});
}

void NoteService::notice(const QString& noteId, const QString& text)
{
    if (!onUserNotice)
        return;
    try {
        onUserNotice(noteId, text);
    } catch (const std::exception& e) {
        qCWarning(lcNotes) << "user notice hook failed:" << errorText(e);
    }
}

// ---- queuing ------------------------------------------------------------------------

void NoteService::savePrimaryJsonDebounced(std::optional<int> baseGeneration, const ordered_json& doc,
                                           const NoteEntry& entry, const QString& noteId, PrimaryJsonWriteOrigin origin)
{
    savePrimaryJsonDebounced(baseGeneration, std::make_shared<const LazyJson>(doc), entry, noteId, origin);
}

void NoteService::savePrimaryJsonDebounced(std::optional<int> baseGeneration, SharedDoc doc, const NoteEntry& entry,
                                           const QString& noteId, PrimaryJsonWriteOrigin origin)
{
    queueSlot(PendingSlot{noteId, entry, std::move(doc), origin, baseGeneration, 0}, true);
}

void NoteService::cachePrimaryJsonPending(std::optional<int> baseGeneration, const ordered_json& doc,
                                          const NoteEntry& entry, const QString& noteId, PrimaryJsonWriteOrigin origin)
{
    cachePrimaryJsonPending(baseGeneration, std::make_shared<const LazyJson>(doc), entry, noteId, origin);
}

void NoteService::cachePrimaryJsonPending(std::optional<int> baseGeneration, SharedDoc doc, const NoteEntry& entry,
                                          const QString& noteId, PrimaryJsonWriteOrigin origin)
{
    queueSlot(PendingSlot{noteId, entry, std::move(doc), origin, baseGeneration, 0}, false);
}

void NoteService::queueSlot(PendingSlot slot, bool withTimer)
{
    const QString noteId = slot.noteId;
    auto existing = _pending.find(noteId);
    if (existing != _pending.end()) {
        // A re-emitted copy of the disk never replaces a real edit.
        if (slot.origin == PrimaryJsonWriteOrigin::reloadReemit && existing->origin != PrimaryJsonWriteOrigin::reloadReemit)
            return;
        if (existing->baseGeneration && slot.baseGeneration && *existing->baseGeneration != *slot.baseGeneration
            && existing->origin != PrimaryJsonWriteOrigin::reloadReemit) {
            resolveDisplacedStalePending(*existing); // runs on by itself
        }
    }
    slot.seq = _nextSeq++;
    _pending.insert(noteId, std::move(slot));
    if (withTimer)
        startFlushTimer(noteId, kDebounceMs);
}

void NoteService::startFlushTimer(const QString& noteId, qint64 delayMs)
{
    cancelTimer(noteId);
    const int handle = _deps.timers->start(delayMs, [this, noteId] {
        _debounceTimers.remove(noteId);
        runTrackedFlush(noteId, FlushOptions{});
    });
    _debounceTimers.insert(noteId, handle);
}

void NoteService::cancelTimer(const QString& noteId)
{
    auto it = _debounceTimers.find(noteId);
    if (it == _debounceTimers.end())
        return;
    _deps.timers->cancel(*it);
    _debounceTimers.erase(it);
}

void NoteService::putBackIfNoNewer(PendingSlot slot)
{
    // A newer version always wins over an older one that is handed back.
    if (!_pending.contains(slot.noteId))
        _pending.insert(slot.noteId, std::move(slot));
}

bool NoteService::isStale(const PendingSlot& slot) const
{
    return slot.baseGeneration && *slot.baseGeneration != diskGenOf(slot.noteId);
}

// ---- flushing -----------------------------------------------------------------------

QCoro::Task<void> NoteService::runTrackedFlush(QString noteId, FlushOptions options)
{
    const AliveFlag alive = _alive;
    if (_inFlight++ == 0)
        _inFlightIdle = std::make_shared<Completion>();
    try {
        auto flushing = flushNote(noteId, options);
        co_await flushing;
    } catch (const std::exception& e) {
        if (!*alive)
            co_return;
        qCWarning(lcNotes) << "timed flush failed:" << errorText(e);
    }
    if (!*alive)
        co_return;
    if (--_inFlight == 0)
        std::exchange(_inFlightIdle, nullptr)->complete();
}

QCoro::Task<bool> NoteService::flushPrimaryJson(QString noteId)
{
    const AliveFlag alive = _alive;
    cancelTimer(noteId);
    if (_inFlight++ == 0)
        _inFlightIdle = std::make_shared<Completion>();
    bool ok = false;
    std::exception_ptr error;
    try {
        auto flushing = flushNote(noteId, FlushOptions{true, false, std::nullopt});
        ok = co_await flushing;
    } catch (...) {
        error = std::current_exception();
    }
    if (!*alive)
        co_return false;
    if (--_inFlight == 0)
        std::exchange(_inFlightIdle, nullptr)->complete();
    if (error)
        std::rethrow_exception(error);
    co_return ok;
}

QCoro::Task<bool> NoteService::flushAllPrimaryJson(bool deferStale)
{
    const AliveFlag alive = _alive;
    const QStringList ids = _pending.keys();
    if (ids.isEmpty() && _inFlight == 0)
        co_return true;
    bool ok = true;
    if (!ids.isEmpty()) {
        bool enabled = true;
        try {
            if (_deps.primaryJsonEnabled)
                enabled = _deps.primaryJsonEnabled();
        } catch (const std::exception& e) {
            qCWarning(lcNotes) << "settings could not be read, note writing stays on:" << errorText(e);
        }
        std::vector<QCoro::Task<bool>> flushes;
        for (const auto& id : ids) {
            cancelTimer(id);
            flushes.push_back(flushNote(id, FlushOptions{true, deferStale, enabled}));
        }
        for (auto& f : flushes) {
            const bool flushed = co_await f;
            ok = flushed && ok;
        }
        if (!*alive)
            co_return false;
    }
    if (_inFlight > 0 && _inFlightIdle) {
        try {
            CompletionPtr idle = _inFlightIdle;
            co_await idle->wait();
        } catch (const std::exception& e) {
            qCWarning(lcNotes) << "waiting for flushes in flight failed:" << errorText(e);
        }
        if (!*alive)
            co_return false;
    }
    co_return ok && _pending.isEmpty();
}

QCoro::Task<bool> NoteService::flushAllPrimaryJsonBarrier(bool deferStale)
{
    const AliveFlag alive = _alive;
    if (_deps.awaitInflightCreations) {
        try {
            auto creations = _deps.awaitInflightCreations();
            co_await creations;
        } catch (const std::exception& e) {
            qCWarning(lcNotes) << "flush barrier: waiting for note creations failed:" << errorText(e);
        }
        if (!*alive)
            co_return false;
    }
    // Editor windows share this service (one process), so flushing here covers them all.
    auto flushing = flushAllPrimaryJson(deferStale);
    co_return co_await flushing;
}

QCoro::Task<bool> NoteService::flushNote(QString noteId, FlushOptions options)
{
    const AliveFlag alive = _alive;
    auto locking = lockNote(noteId);
    KeyedAsyncMutex::Guard lock = co_await locking;
    if (!*alive)
        co_return false;
    if (!_pending.contains(noteId)) {
        _cache.unprotect(noteId);
        log("flushPJ", "no-pending", noteId);
        co_return true;
    }
    PendingSlot slot = _pending.take(noteId);
    if (isStale(slot)) {
        auto handling = handleStaleAtFlush(std::move(slot), options);
        co_await handling;
        co_return *alive && !_pending.contains(noteId);
    }

    bool enabled = true;
    if (options.primaryJsonEnabledOverride) {
        enabled = *options.primaryJsonEnabledOverride;
    } else if (_deps.primaryJsonEnabled) {
        try {
            enabled = _deps.primaryJsonEnabled();
        } catch (const std::exception& e) {
            qCWarning(lcNotes) << "settings could not be read, note writing stays on:" << errorText(e);
        }
    }
    if (!enabled) {
        qCInfo(lcNotes) << "note writing is switched off, version dropped:" << noteId;
        _cache.unprotect(noteId);
        co_return true;
    }

    if (!options.bypassMinGap && _lastWriteAt.contains(noteId)) {
        const qint64 since = now() - _lastWriteAt.value(noteId);
        if (since < kMinWriteGapMs) {
            putBackIfNoNewer(std::move(slot));
            startFlushTimer(noteId, kMinWriteGapMs - since);
            co_return false;
        }
    }

    bool ok = true;
    try {
        auto writing = writeNow(slot.doc->get(), slot.entry, noteId, slot.origin, false);
        const bool written = co_await writing;
        if (!*alive)
            co_return true;
        if (written) {
            _lastWriteAt.insert(noteId, now());
            log("flushPJ", "written", noteId);
        } else {
            log("flushPJ", "hash-skip", noteId);
        }
    } catch (const std::exception& e) {
        if (!*alive)
            co_return false;
        // The version stays pending (unless a newer one arrived) so that the next flush or
        // hand-over retries it; the user learns that the note is not saved yet.
        ok = false;
        qCWarning(lcNotes) << "saving note" << noteId << "failed:" << errorText(e);
        log("flushPJ", "error", noteId, errorText(e));
        putBackIfNoNewer(std::move(slot));
        notice(noteId, S::tr(QStringLiteral("This note could not be saved yet; your edits are kept and saving will be retried."),
                             QStringLiteral("这篇笔记暂时无法保存；你的编辑已保留，稍后会再次保存。")));
    }
    _cache.unprotect(noteId);
    co_return ok;
}

QCoro::Task<bool> NoteService::writePrimaryJsonSilent(ordered_json doc, NoteEntry entry, QString noteId)
{
    const AliveFlag alive = _alive;
    auto locking = lockNote(noteId);
    KeyedAsyncMutex::Guard lock = co_await locking;
    if (!*alive)
        co_return false;
    auto writing = writeNow(std::move(doc), std::move(entry), noteId, PrimaryJsonWriteOrigin::migration, true);
    co_return co_await writing;
}

QCoro::Task<bool> NoteService::writeNow(ordered_json doc, NoteEntry entry, QString noteId, PrimaryJsonWriteOrigin origin,
                                        bool silent)
{
    const QString signature = primaryJsonWriteSignature(doc, entry.meta);
    if (_lastWriteSignature.value(noteId) == signature && _lastWriteSignature.contains(noteId)) {
        if (!silent && reemitProbeLive(noteId))
            reportReemitProbe(noteId, "memhash-skip", {});
        co_return false;
    }
    if (!silent) {
        try {
            const bool live = reemitProbeLive(noteId);
            auto ds = _diskStates.find(noteId);
            if (ds != _diskStates.end()) {
                const ordered_json candidate =
                    buildV2PrimaryJson(doc, entry, noteId, now(), &ds->tagCreatedAt, ds->updatedAt);
                const QString candidateHash = canonHashOf(candidate);
                if (candidateHash == ds->canonHash) {
                    _lastWriteSignature.insert(noteId, signature);
                    log("flushPJ", "disk-equal-skip", noteId);
                    if (live)
                        reportReemitProbe(noteId, "clean", {});
                    co_return false;
                }
                if (live) {
                    QString detail;
                    const std::optional<ordered_json> diskJson = _probes.diskJson(noteId);
                    if (!diskJson) {
                        detail = QStringLiteral("paths=<disk-json-unavailable>");
                    } else {
                        try {
                            detail = "paths=" + diffPaths(canonicalizeJson(*diskJson),
                                                          canonicalizeJson(candidate))
                                                    .join(u' ');
                        } catch (const std::exception& e) {
                            qCDebug(lcNotes) << "re-emit probe: diff failed:" << errorText(e);
                            detail = QStringLiteral("paths=<diff-failed>");
                        }
                    }
                    reportReemitProbe(noteId, "drift", detail);
                }
            } else if (live) {
                reportReemitProbe(noteId, "no-diskstate", {});
            }
        } catch (const std::exception& e) {
            // The comparison only saves a write; without it the version is written.
            qCWarning(lcNotes) << "comparing with the disk version failed:" << errorText(e);
        }
    }
    if (origin == PrimaryJsonWriteOrigin::reloadReemit) {
        log("flushPJ", "reload-reemit-skip", noteId);
        co_return false;
    }

    const qint64 nowMs = now();
    const qint64 updatedAt = (silent && entry.meta.updatedMs) ? *entry.meta.updatedMs : nowMs;
    auto ds = _diskStates.find(noteId);
    const TagCreatedAtMap diskTags = ds != _diskStates.end() ? ds->tagCreatedAt : TagCreatedAtMap();
    const ordered_json document =
        buildV2PrimaryJson(doc, entry, noteId, nowMs, ds != _diskStates.end() ? &diskTags : nullptr, updatedAt);

    if (!_deps.store)
        throw NoteStoreError("Vault not unlocked: write prohibited");
    const AliveFlag alive = _alive;
    _cache.put(noteId, document);
    NoteIndexFields fields = indexFieldsOf(entry.meta);
    if (!silent)
        fields.updatedMs = nowMs;
    _ownWrites.insert(noteId);
    try {
        const QString text = compactText(document);
        auto writing = _deps.store->writePrimaryJson(noteId, document, text, fields, silent);
        co_await writing;
    } catch (...) {
        if (!*alive)
            throw;
        _ownWrites.remove(noteId);
        // The cache must not claim a version that is not on disk.
        _cache.remove(noteId);
        throw;
    }
    if (!*alive)
        co_return true;
    _ownWrites.remove(noteId);

    _lastWriteSignature.insert(noteId, signature);
    try {
        recordDiskState(noteId, document);
        if (origin == PrimaryJsonWriteOrigin::userEdit)
            _loadedCanonHashes.insert(noteId, canonHashOf(document));
    } catch (const std::exception& e) {
        qCWarning(lcNotes) << "recording the written version failed:" << errorText(e);
    }
    if (onPrimaryJsonWritten) {
        try {
            onPrimaryJsonWritten(noteId);
        } catch (const std::exception& e) {
            qCWarning(lcNotes) << "written hook failed:" << errorText(e);
        }
    }
    co_return true;
}

void NoteService::recordDiskState(const QString& noteId, const ordered_json& document)
{
    if (!document.is_object() || !document.contains("meta") || !document["meta"].is_object())
        return;
    const auto updated = json::asInt(document["meta"].value("updated_at", ordered_json()));
    if (!updated)
        return;
    _diskStates.insert(noteId, DiskState{canonHashOf(document), parseTagCreatedAt(document), *updated});
}

void NoteService::recordDiskStateSmart(const QString& noteId, const ordered_json& document)
{
    if (reemitProbeLive(noteId))
        _probes.rememberDiskJson(noteId, document);
    try {
        recordDiskState(noteId, document);
    } catch (const std::exception& e) {
        qCWarning(lcNotes) << "recording the disk version failed:" << errorText(e);
    }
}

void NoteService::cleanupDebounceState(const QString& noteId)
{
    _lastWriteAt.remove(noteId);
    _lastWriteSignature.remove(noteId);
}

void NoteService::clearAllDebounceMetadata()
{
    _lastWriteAt.clear();
    _lastWriteSignature.clear();
    _savedFingerprints.clear();
    _cache.clearEntries();
    _diskStates.clear();
    _probes.clear();
}

} // namespace zn
