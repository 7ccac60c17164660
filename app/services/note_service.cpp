#include "services/note_service.h"

#include "core/sync/block_level_merge.h"
#include "services/vault/vault_paths.h"
#include "l10n/s.h"
#include "models/json_read.h"
#include "services/deck_data.h"
#include "services/note_text.h"
#include "utils/app_paths.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace zn {

using nlohmann::ordered_json;

namespace {

QString sha256Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString compactText(const ordered_json& v)
{
    return QString::fromStdString(v.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }

void print(const QString& line) { qDebug().noquote() << line; }

NoteIndexFields indexFieldsOf(const NoteMeta& m)
{
    NoteIndexFields f;
    f.title = m.title;
    f.aliases = m.aliases;
    f.tags = m.deriveTagsFromV2();
    f.pinned = m.pinned;
    f.hidden = m.hidden;
    f.kind = noteKindName(m.kind);
    f.dueDateMs = m.dueDateMs;
    f.isDeck = m.isDeck;
    f.origin = m.origin;
    return f;
}

void writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw NoteStoreError("Could not write " + QFileInfo(path).fileName().toStdString() + ": "
                             + file.errorString().toStdString());
}

} // namespace

QString primaryJsonWriteOriginName(PrimaryJsonWriteOrigin origin)
{
    switch (origin) {
    case PrimaryJsonWriteOrigin::userEdit: return QStringLiteral("PrimaryJsonWriteOrigin.userEdit");
    case PrimaryJsonWriteOrigin::reloadReemit: return QStringLiteral("PrimaryJsonWriteOrigin.reloadReemit");
    case PrimaryJsonWriteOrigin::migration: return QStringLiteral("PrimaryJsonWriteOrigin.migration");
    }
    return {};
}

// ---------------------------------------------------------------------------------------
// Writes of one note never overlap: each flush, merge or deck write holds the note's lock.

class NoteService::NoteLock {
public:
    NoteLock(NoteService* service, QString noteId, CompletionPtr done)
        : _service(service), _noteId(std::move(noteId)), _done(std::move(done))
    {
    }
    NoteLock(NoteLock&& o) noexcept : _service(o._service), _noteId(std::move(o._noteId)), _done(std::move(o._done)) {}
    NoteLock& operator=(NoteLock&&) = delete;
    ~NoteLock()
    {
        if (!_done)
            return;
        auto it = _service->_noteLocks.find(_noteId);
        if (it != _service->_noteLocks.end() && *it == _done)
            _service->_noteLocks.erase(it);
        _done->complete();
    }

private:
    NoteService* _service;
    QString _noteId;
    CompletionPtr _done;
};

QCoro::Task<NoteService::NoteLock> NoteService::lockNote(QString noteId)
{
    for (;;) {
        auto it = _noteLocks.find(noteId);
        if (it == _noteLocks.end())
            break;
        CompletionPtr busy = *it;
        co_await busy->wait();
    }
    auto done = std::make_shared<Completion>();
    _noteLocks.insert(noteId, done);
    co_return NoteLock(this, noteId, done);
}

// ---------------------------------------------------------------------------------------
// The draft writer: coalesces per path, writes 800 ms after the last request, keeps 2 s
// between two writes of a path, and skips a text equal to the last one written there.

class NoteService::DraftWriter {
public:
    explicit DraftWriter(NoteService* s) : _s(s) {}
    ~DraftWriter()
    {
        for (auto& p : _paths)
            if (p.timer)
                _s->_deps.timers->cancel(p.timer);
    }

    QCoro::Task<void> save(QString path, QByteArray bytes)
    {
        PathState& st = _paths[path];
        st.pending = std::move(bytes);
        if (!st.done)
            st.done = std::make_shared<Completion>();
        CompletionPtr done = st.done;
        schedule(path, NoteService::kDebounceMs);
        co_await done->wait();
    }

    void cancel(const QString& path)
    {
        auto it = _paths.find(path);
        if (it == _paths.end())
            return;
        if (it->timer)
            _s->_deps.timers->cancel(it->timer);
        it->timer = 0;
        it->pending.reset();
        if (it->done)
            std::exchange(it->done, nullptr)->complete();
        it->lastWritten.reset();
    }

private:
    struct PathState {
        std::optional<QByteArray> pending;
        std::optional<QByteArray> lastWritten;
        qint64 lastWriteAt = -1;
        int timer = 0;
        CompletionPtr done;
    };

    void schedule(const QString& path, qint64 delay)
    {
        PathState& st = _paths[path];
        if (st.timer)
            _s->_deps.timers->cancel(st.timer);
        st.timer = _s->_deps.timers->start(delay, [this, path] { fire(path); });
    }

    void fire(const QString& path)
    {
        PathState& st = _paths[path];
        st.timer = 0;
        const qint64 now = _s->now();
        if (st.lastWriteAt >= 0 && now - st.lastWriteAt < NoteService::kMinWriteGapMs) {
            schedule(path, NoteService::kMinWriteGapMs - (now - st.lastWriteAt));
            return;
        }
        CompletionPtr done = std::exchange(st.done, nullptr);
        std::optional<QByteArray> bytes = std::exchange(st.pending, std::nullopt);
        if (!bytes || st.lastWritten == bytes) {
            if (done)
                done->complete();
            return;
        }
        try {
            writeFileAtomically(path, *bytes);
            st.lastWritten = bytes;
            st.lastWriteAt = now;
            if (done)
                done->complete();
        } catch (...) {
            if (done)
                done->fail(std::current_exception());
        }
    }

    NoteService* _s;
    QHash<QString, PathState> _paths;
};

// ---------------------------------------------------------------------------------------

NoteService::NoteService(Deps deps) : _deps(std::move(deps))
{
    if (!_deps.clock)
        _deps.clock = &Clock::system();
    if (!_deps.timers)
        _deps.timers = &TimerSource::qt();
    _drafts = std::make_unique<DraftWriter>(this);
    setStore(_deps.store);
}

NoteService::~NoteService()
{
    for (int t : std::as_const(_debounceTimers))
        _deps.timers->cancel(t);
    if (_deps.store)
        _deps.store->setPrimaryJsonWrittenListener({});
}

NoteService& NoteService::instance()
{
    static NoteService service(Deps{});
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
    } catch (...) {
    }
}

// ---- queuing ------------------------------------------------------------------------

void NoteService::savePrimaryJsonDebounced(std::optional<int> baseGeneration, const ordered_json& doc,
                                           const NoteEntry& entry, const QString& noteId, PrimaryJsonWriteOrigin origin)
{
    queueSlot(PendingSlot{noteId, entry, doc, origin, baseGeneration, 0}, true);
}

void NoteService::cachePrimaryJsonPending(std::optional<int> baseGeneration, const ordered_json& doc,
                                          const NoteEntry& entry, const QString& noteId, PrimaryJsonWriteOrigin origin)
{
    queueSlot(PendingSlot{noteId, entry, doc, origin, baseGeneration, 0}, false);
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
    if (_inFlight++ == 0)
        _inFlightIdle = std::make_shared<Completion>();
    try {
        co_await flushNote(noteId, options);
    } catch (const std::exception& e) {
        print("[NoteService] flush failed: " + errorText(e));
    }
    if (--_inFlight == 0)
        std::exchange(_inFlightIdle, nullptr)->complete();
}

QCoro::Task<bool> NoteService::flushPrimaryJson(QString noteId)
{
    cancelTimer(noteId);
    if (_inFlight++ == 0)
        _inFlightIdle = std::make_shared<Completion>();
    bool ok = false;
    std::exception_ptr error;
    try {
        ok = co_await flushNote(noteId, FlushOptions{true, false, std::nullopt});
    } catch (...) {
        error = std::current_exception();
    }
    if (--_inFlight == 0)
        std::exchange(_inFlightIdle, nullptr)->complete();
    if (error)
        std::rethrow_exception(error);
    co_return ok;
}

QCoro::Task<bool> NoteService::flushAllPrimaryJson(bool deferStale)
{
    const QStringList ids = _pending.keys();
    if (ids.isEmpty() && _inFlight == 0)
        co_return true;
    bool ok = true;
    if (!ids.isEmpty()) {
        bool enabled = true;
        try {
            if (_deps.primaryJsonEnabled)
                enabled = _deps.primaryJsonEnabled();
        } catch (...) {
        }
        std::vector<QCoro::Task<bool>> flushes;
        for (const auto& id : ids) {
            cancelTimer(id);
            flushes.push_back(flushNote(id, FlushOptions{true, deferStale, enabled}));
        }
        for (auto& f : flushes)
            ok = (co_await std::move(f)) && ok;
    }
    if (_inFlight > 0 && _inFlightIdle) {
        try {
            CompletionPtr idle = _inFlightIdle;
            co_await idle->wait();
        } catch (const std::exception& e) {
            print("[NoteService] inflight wait error: " + errorText(e));
        }
    }
    co_return ok && _pending.isEmpty();
}

QCoro::Task<bool> NoteService::flushAllPrimaryJsonBarrier(bool deferStale)
{
    if (_deps.awaitInflightCreations) {
        try {
            co_await _deps.awaitInflightCreations();
        } catch (const std::exception& e) {
            print("[NoteService] flush barrier failed: " + errorText(e));
        }
    }
    // Editor windows share this service (one process), so flushing here covers them all.
    co_return co_await flushAllPrimaryJson(deferStale);
}

QCoro::Task<bool> NoteService::flushNote(QString noteId, FlushOptions options)
{
    NoteLock lock = co_await lockNote(noteId);
    if (!_pending.contains(noteId)) {
        _protectedCacheIds.remove(noteId);
        log("flushPJ", "no-pending", noteId);
        co_return true;
    }
    PendingSlot slot = _pending.take(noteId);
    if (isStale(slot)) {
        co_await handleStaleAtFlush(std::move(slot), options);
        co_return !_pending.contains(noteId);
    }

    bool enabled = true;
    if (options.primaryJsonEnabledOverride) {
        enabled = *options.primaryJsonEnabledOverride;
    } else if (_deps.primaryJsonEnabled) {
        try {
            enabled = _deps.primaryJsonEnabled();
        } catch (const std::exception& e) {
            print("[E4] Settings load failed, defaulting to enabled: " + errorText(e));
        }
    }
    if (!enabled) {
        print("[E4] Primary JSON disabled, skipping save: " + noteId);
        _protectedCacheIds.remove(noteId);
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
        const bool written = co_await writeNow(slot.doc, slot.entry, noteId, slot.origin, false);
        if (written) {
            _lastWriteAt.insert(noteId, now());
            log("flushPJ", "written", noteId);
        } else {
            log("flushPJ", "hash-skip", noteId);
        }
    } catch (const std::exception& e) {
        // The version stays pending (unless a newer one arrived) so that the next flush or
        // hand-over retries it; the user learns that the note is not saved yet.
        ok = false;
        print("[E2] Primary JSON save failed: " + noteId + " - " + errorText(e));
        log("flushPJ", "error", noteId, errorText(e));
        putBackIfNoNewer(std::move(slot));
        notice(noteId, S::tr(QStringLiteral("This note could not be saved yet; your edits are kept and saving will be retried."),
                             QStringLiteral("这篇笔记暂时无法保存；你的编辑已保留，稍后会再次保存。")));
    }
    _protectedCacheIds.remove(noteId);
    co_return ok;
}

QCoro::Task<bool> NoteService::writePrimaryJsonSilent(ordered_json doc, NoteEntry entry, QString noteId)
{
    NoteLock lock = co_await lockNote(noteId);
    co_return co_await writeNow(std::move(doc), std::move(entry), noteId, PrimaryJsonWriteOrigin::migration, true);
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
                    if (!_probeDiskJson.contains(noteId)) {
                        detail = QStringLiteral("paths=<disk-json-unavailable>");
                    } else {
                        try {
                            detail = "paths=" + diffPaths(canonicalizeJson(_probeDiskJson.value(noteId)),
                                                          canonicalizeJson(candidate))
                                                    .join(u' ');
                        } catch (...) {
                            detail = QStringLiteral("paths=<diff-failed>");
                        }
                    }
                    reportReemitProbe(noteId, "drift", detail);
                }
            } else if (live) {
                reportReemitProbe(noteId, "no-diskstate", {});
            }
        } catch (...) {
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
    cachePut(noteId, document);
    NoteIndexFields fields = indexFieldsOf(entry.meta);
    if (!silent)
        fields.updatedMs = nowMs;
    _ownWrites.insert(noteId);
    try {
        co_await _deps.store->writePrimaryJson(noteId, document, compactText(document), fields, silent);
    } catch (...) {
        _ownWrites.remove(noteId);
        // The cache must not claim a version that is not on disk.
        _cache.remove(noteId);
        _cachedAt.remove(noteId);
        throw;
    }
    _ownWrites.remove(noteId);

    _lastWriteSignature.insert(noteId, signature);
    try {
        recordDiskState(noteId, document);
        if (origin == PrimaryJsonWriteOrigin::userEdit)
            _loadedCanonHashes.insert(noteId, canonHashOf(document));
    } catch (...) {
    }
    if (onPrimaryJsonWritten) {
        try {
            onPrimaryJsonWritten(noteId);
        } catch (const std::exception& e) {
            print("[E2] onPrimaryJsonWritten hook failed: " + errorText(e));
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
        _probeDiskJson.insert(noteId, document);
    try {
        recordDiskState(noteId, document);
    } catch (...) {
    }
}

void NoteService::cachePut(const QString& noteId, const ordered_json& document)
{
    _cache.insert(noteId, document);
    _cachedAt.insert(noteId, now());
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
    _cache.clear();
    _cachedAt.clear();
    _diskStates.clear();
    _probeArmedAt.clear();
    _probeOrder.clear();
    _probeDiskJson.clear();
}

// ---- the re-emit probe ---------------------------------------------------------------

void NoteService::armReemitProbe(const QString& noteId)
{
    if (int(_probeArmedAt.size()) >= kMaxArmedProbes && !_probeArmedAt.count(noteId)) {
        // Earliest arm time; of equal times the later one in arming order.
        QString victim;
        qint64 best = 0;
        for (const auto& id : _probeOrder) {
            const qint64 t = _probeArmedAt.at(id);
            if (victim.isNull() || t <= best) {
                victim = id;
                best = t;
            }
        }
        _probeArmedAt.erase(victim);
        _probeOrder.removeAll(victim);
        _probeDiskJson.remove(victim);
    }
    if (!_probeArmedAt.count(noteId))
        _probeOrder.append(noteId);
    _probeArmedAt[noteId] = now();
    _probeDiskJson.remove(noteId);
}

bool NoteService::reemitProbeLive(const QString& noteId)
{
    auto it = _probeArmedAt.find(noteId);
    if (it == _probeArmedAt.end())
        return false;
    if (now() - it->second <= kProbeLifetimeMs)
        return true;
    _probeArmedAt.erase(it);
    _probeOrder.removeAll(noteId);
    _probeDiskJson.remove(noteId);
    return false;
}

void NoteService::reportReemitProbe(const QString& noteId, const QString& outcome, const QString& detail)
{
    _probeArmedAt.erase(noteId);
    _probeOrder.removeAll(noteId);
    _probeDiskJson.remove(noteId);
    log("reemitProbe", outcome, noteId, detail);
    if (onReemitProbe) {
        try {
            onReemitProbe(noteId, outcome, detail);
        } catch (const std::exception& e) {
            print("[reemitProbe] hook failed: " + errorText(e));
        }
    }
}

// ---- reading and the cache ---------------------------------------------------------

QCoro::Task<std::optional<ordered_json>> NoteService::tryReadPrimaryJson(QString noteId, std::optional<QString> npPassword)
{
    if (_cache.contains(noteId) && _cachedAt.contains(noteId) && now() - _cachedAt.value(noteId) < kCacheTtlMs) {
        log("readPJ", "cache-hit", noteId);
        co_return _cache.value(noteId);
    }
    _cache.remove(noteId);
    _cachedAt.remove(noteId);
    if (!_deps.store) {
        print("[NoteService] tryReadPrimaryJson failed: no vault is open");
        co_return std::nullopt;
    }
    try {
        auto doc = co_await _deps.store->readPrimaryJson(noteId, npPassword);
        if (!doc) {
            log("readPJ", "null", noteId);
            co_return std::nullopt;
        }
        cachePut(noteId, *doc);
        recordDiskStateSmart(noteId, *doc);
        QString format;
        if (doc->contains("format") && (*doc)["format"].is_string())
            format = json::qs((*doc)["format"].get<std::string>());
        else if (doc->contains("schema"))
            format = (*doc)["schema"].is_string() ? json::qs((*doc)["schema"].get<std::string>()) : compactText((*doc)["schema"]);
        log("readPJ", "disk", noteId,
            QStringLiteral("rootLen=%1 format=%2").arg(primaryJsonRootLength(*doc)).arg(format));
        co_return doc;
    } catch (const std::exception& e) {
        print("[NoteService] tryReadPrimaryJson failed: " + errorText(e));
        co_return std::nullopt;
    }
}

bool NoteService::primaryJsonExists(const QString& noteId) const
{
    return _deps.store && _deps.store->primaryJsonExists(noteId);
}

void NoteService::clearPrimaryJsonCache(const QString& noteId)
{
    _cache.remove(noteId);
    _cachedAt.remove(noteId);
    _diskStates.remove(noteId);
}

void NoteService::clearAllPrimaryJsonCache()
{
    const int cleared = int(_cache.size());
    if (_protectedCacheIds.isEmpty()) {
        _cache.clear();
        _cachedAt.clear();
    } else {
        for (const auto& id : _cache.keys()) {
            if (_protectedCacheIds.contains(id))
                continue;
            _cache.remove(id);
            _cachedAt.remove(id);
        }
    }
    _diskStates.clear();
    log("clearAllCache", "ok", {}, QStringLiteral("cleared=%1 protected=%2").arg(cleared).arg(_protectedCacheIds.size()),
        "_scan");
}

bool NoteService::refreshPrimaryJsonCacheTtl(const QString& noteId)
{
    if (!_cache.contains(noteId))
        return false;
    _cachedAt.insert(noteId, now());
    return true;
}

void NoteService::eagerCachePendingPrimaryJson(const QString& noteId)
{
    auto it = _pending.find(noteId);
    if (it == _pending.end() || isStale(*it))
        return;
    auto ds = _diskStates.find(noteId);
    const ordered_json doc =
        buildV2PrimaryJson(it->doc, it->entry, noteId, now(), ds != _diskStates.end() ? &ds->tagCreatedAt : nullptr);
    cachePut(noteId, doc);
    _protectedCacheIds.insert(noteId);
}

void NoteService::onExternalEncPrimaryJsonWrite(const QString& noteId)
{
    if (!_ownWrites.contains(noteId))
        clearPrimaryJsonCache(noteId);
}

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
            } catch (...) {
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
    _diskGenerations.insert(noteId, diskGenOf(noteId) + 1);
    clearPrimaryJsonCache(noteId);
    if ((_pending.contains(noteId) || _editorOpenIds.contains(noteId)) && previousBytes
        && !_lineageBases.contains(noteId) && _loadedCanonHashes.contains(noteId) && _deps.store) {
        try {
            const QString loadedHash = _loadedCanonHashes.value(noteId);
            auto previous = co_await _deps.store->decryptPrimaryJsonContent(noteId, QString::fromUtf8(*previousBytes));
            if (previous && canonHashOf(*previous) == loadedHash)
                _lineageBases.insert(noteId, *previousBytes);
        } catch (...) {
        }
    }
    co_await reconcileStalePending(noteId);
}

QCoro::Task<void> NoteService::reconcileStalePendingBeforeLoad(QString noteId)
{
    co_await reconcileStalePending(noteId);
}

QCoro::Task<void> NoteService::reconcileStalePending(QString noteId)
{
    NoteLock lock = co_await lockNote(noteId);
    auto it = _pending.find(noteId);
    if (it == _pending.end() || !isStale(*it))
        co_return;
    if (!_deps.store || !_deps.store->isUnlocked())
        co_return; // a later flush or reconcile handles it
    PendingSlot slot = _pending.take(noteId);
    cancelTimer(noteId);
    if (slot.origin == PrimaryJsonWriteOrigin::reloadReemit)
        co_return;
    const bool resolved = co_await resolveStalePending(slot);
    if (!resolved) {
        if (_pending.contains(noteId))
            reportStalePendingLoss(noteId, "displaced-during-reconcile");
        else
            putBackIfNoNewer(std::move(slot));
    }
}

QCoro::Task<bool> NoteService::resolveStalePending(PendingSlot slot)
{
    const QString noteId = slot.noteId;
    bool hasNp = true;
    try {
        hasNp = co_await _deps.store->hasNotePassword(noteId);
    } catch (...) {
    }
    QString reason;
    std::optional<ordered_json> merged;
    if (hasNp) {
        reason = QStringLiteral("np-locked");
    } else if (!_lineageBases.contains(noteId)) {
        reason = QStringLiteral("no-lineage-base");
    } else {
        try {
            merged = co_await mergeStalePendingWithDisk(slot, _lineageBases.value(noteId));
        } catch (const std::exception& e) {
            log("reconcilePJ", "error", noteId, errorText(e));
        }
        reason = QStringLiteral("merge-failed");
    }
    if (merged) {
        try {
            co_return co_await writeReconciledMerge(noteId, std::move(*merged));
        } catch (const std::exception& e) {
            // The merge could not be stored: the version still goes to the conflict copy.
            log("reconcilePJ", "error", noteId, errorText(e));
        }
    }
    try {
        co_return co_await emitStalePendingArtifact(slot, reason);
    } catch (const std::exception& e) {
        log("reconcilePJ", "error", noteId, errorText(e));
        co_return false;
    }
}

QCoro::Task<std::optional<ordered_json>> NoteService::mergeStalePendingWithDisk(PendingSlot slot, QByteArray lineage)
{
    auto base = co_await _deps.store->decryptPrimaryJsonContent(slot.noteId, QString::fromUtf8(lineage));
    if (!base)
        co_return std::nullopt;
    auto remote = co_await _deps.store->readPrimaryJson(slot.noteId, std::nullopt);
    if (!remote)
        co_return std::nullopt;
    const ordered_json canonBase = canonicalizeJson(*base);
    const ordered_json canonRemote = canonicalizeJson(*remote);

    ordered_json local = canonRemote;
    ordered_json doc = ordered_json::object();
    doc["payload_kind"] = "blocks_v2_primary";
    if (slot.doc.is_object())
        for (const auto& [k, v] : slot.doc.items())
            doc[k] = v;
    local["doc"] = canonicalizeJson(doc);
    ordered_json meta = canonRemote.contains("meta") && canonRemote["meta"].is_object() ? canonRemote["meta"]
                                                                                         : ordered_json::object();
    qint64 remoteTs = 0;
    if (meta.contains("updated_at") && meta["updated_at"].is_number())
        remoteTs = meta["updated_at"].is_number_integer() ? meta["updated_at"].get<qint64>()
                                                          : qint64(meta["updated_at"].get<double>());
    const qint64 nowMs = now();
    meta["updated_at"] = remoteTs + 1 >= nowMs ? remoteTs + 1 : nowMs;
    local["meta"] = meta;

    BlockMergeResult result = blockLevelMerge(&canonBase, local, canonRemote, nowMs);
    co_return result.mergedDoc;
}

QCoro::Task<bool> NoteService::writeReconciledMerge(QString noteId, ordered_json merged)
{
    _ownWrites.insert(noteId);
    try {
        NoteIndexFields stampOnly;
        stampOnly.updatedMs = now();
        co_await _deps.store->writePrimaryJson(noteId, merged, compactText(merged), stampOnly, false);
    } catch (...) {
        _ownWrites.remove(noteId);
        throw;
    }
    _ownWrites.remove(noteId);
    _lastWriteAt.insert(noteId, now());
    _lastWriteSignature.remove(noteId);
    cachePut(noteId, merged);
    try {
        recordDiskState(noteId, merged);
    } catch (...) {
    }
    _loadedCanonHashes.remove(noteId);
    if (onPrimaryJsonWritten) {
        try {
            onPrimaryJsonWritten(noteId);
        } catch (...) {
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
        _protectedCacheIds.remove(noteId);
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
        _protectedCacheIds.remove(noteId);
        co_return;
    }
    bool kept = slot.origin == PrimaryJsonWriteOrigin::reloadReemit;
    if (!kept) {
        try {
            kept = co_await emitStalePendingArtifact(slot, "stale-at-flush");
        } catch (...) {
            kept = false;
        }
    }
    if (!kept) {
        if (_pending.contains(noteId))
            reportStalePendingLoss(noteId, "displaced-at-flush");
        else
            putBackIfNoNewer(std::move(slot));
    }
    _protectedCacheIds.remove(noteId);
    log("flushPJ", kept ? "stale-artifact" : "stale-artifact-failed", noteId);
}

QCoro::Task<bool> NoteService::emitStalePendingArtifact(PendingSlot slot, QString reason)
{
    if (!onStalePendingArtifact) {
        log("reconcilePJ", "artifact-no-sink", slot.noteId, reason);
        co_return false;
    }
    const ordered_json document = buildV2PrimaryJson(slot.doc, slot.entry, slot.noteId, now());
    const bool kept = co_await onStalePendingArtifact(slot.noteId, document, reason);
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
        } catch (...) {
        }
    }
    notice(noteId, S::tr(QStringLiteral("Some unsaved edits to this note could not be merged with the synced version and no conflict copy could be made."),
                         QStringLiteral("这篇笔记有部分未保存的编辑无法与同步版本合并，也无法保存为冲突副本。")));
}

QCoro::Task<void> NoteService::resolveDisplacedStalePending(PendingSlot slot)
{
    if (slot.origin == PrimaryJsonWriteOrigin::reloadReemit)
        co_return;
    try {
        const bool kept = co_await emitStalePendingArtifact(slot, "displaced");
        if (!kept)
            reportStalePendingLoss(slot.noteId, "displaced-artifact-failed");
    } catch (...) {
        reportStalePendingLoss(slot.noteId, "displaced-artifact-error");
    }
}

// ---- drafts ---------------------------------------------------------------------------

QString NoteService::draftRootDir() const
{
    const QString root = _deps.draftRoot.isEmpty() ? AppPaths::applicationSupportDir() + QStringLiteral("/drafts")
                                                   : _deps.draftRoot;
    if (!QDir(root).exists()) {
        QDir().mkpath(root);
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return root;
}

QString NoteService::draftKeyForNote(const NoteEntry& entry) const
{
    return sha256Hex(canonVaultPathForKey(entry.filePath));
}

QStringList NoteService::legacyDraftKeysFor(const NoteEntry& entry) const
{
    const QString current = draftKeyForNote(entry);
    QStringList keys;
    for (const QString& path : {entry.filePath, canonVaultPathForKey(entry.filePath)})
        for (const auto& spelling : vaultPathSpellings(path)) {
            const QString key = sha256Hex(spelling);
            if (key != current && !keys.contains(key))
                keys.append(key);
        }
    return keys;
}

QString NoteService::draftFileForNote(const NoteEntry& entry) const
{
    const QDir root(draftRootDir());
    const QString current = root.filePath(draftKeyForNote(entry) + QStringLiteral(".draft.json.enc"));
    if (QFile::exists(current))
        return current;
    for (const auto& key : legacyDraftKeysFor(entry)) {
        const QString legacy = root.filePath(key + QStringLiteral(".draft.json.enc"));
        if (!QFile::exists(legacy))
            continue;
        return QFile::rename(legacy, current) ? current : legacy;
    }
    return current;
}

QString NoteService::computeBaseMarkdownHash(const NoteEntry& entry)
{
    return sha256Hex(serializeNote(entry.meta, entry.text()));
}

QCoro::Task<void> NoteService::saveDraftPayloadJson(NoteEntry entry, QString draftJsonText, bool encrypt)
{
    const QString path = draftFileForNote(entry);
    const QString baseHash = computeBaseMarkdownHash(entry);
    ordered_json draft;
    try {
        draft = ordered_json::parse(draftJsonText.toStdString());
    } catch (...) {
        co_return;
    }
    if (!draft.is_object())
        co_return;
    if (!draft.contains("format"))
        draft["format"] = "duzovu.draft";
    if (!draft.contains("schema_version"))
        draft["schema_version"] = 1;
    draft["base_markdown_hash"] = json::u8(baseHash);
    draft["updated_at"] = now();
    QString text = compactText(draft);
    // A draft holds the whole note: while a vault is open every draft is encrypted with the
    // note's key, and without a key there is no draft (never a plain copy).
    if (encrypt || _deps.store) {
        if (!_deps.store)
            throw NoteStoreError("Vault not unlocked: write prohibited");
        text = co_await _deps.store->encryptDraftPayloadWithNoteDek(text, entry.id());
    }
    rememberDraftForVault(QFileInfo(path).completeBaseName().section(u'.', 0, 0));
    co_await _drafts->save(path, text.toUtf8());
}

QCoro::Task<std::optional<QString>> NoteService::tryReadDraftPayloadJson(NoteEntry entry, bool decrypt,
                                                                        std::optional<QString> npPassword)
{
    const QString path = draftFileForNote(entry);
    if (!QFile::exists(path))
        co_return std::nullopt;
    if (entry.meta.hasNp && !npPassword)
        co_return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return std::nullopt;
    const QString text = QString::fromUtf8(file.readAll());
    if (!decrypt && !_deps.store)
        co_return text;
    if (!_deps.store)
        co_return std::nullopt;
    try {
        co_return co_await _deps.store->decryptDraftPayloadWithNoteDek(entry.id(), text, npPassword);
    } catch (...) {
        co_return std::nullopt;
    }
}

bool NoteService::isDraftMatchingBase(const QString& draftJsonText, const NoteEntry& entry) const
{
    try {
        const auto draft = ordered_json::parse(draftJsonText.toStdString());
        if (!draft.is_object() || !draft.contains("base_markdown_hash") || !draft["base_markdown_hash"].is_string())
            return false;
        const QString hash = json::qs(draft["base_markdown_hash"].get<std::string>());
        return !hash.isEmpty() && hash == computeBaseMarkdownHash(entry);
    } catch (...) {
        return false;
    }
}

QCoro::Task<void> NoteService::deleteDraft(NoteEntry entry)
{
    const QString path = draftFileForNote(entry);
    _drafts->cancel(path);
    if (QFile::exists(path))
        QFile::remove(path);
    co_return;
}

namespace {
QString vaultDraftListPath(const QString& root) { return QDir(root).filePath(QStringLiteral("vault_drafts.json")); }

ordered_json readVaultDraftList(const QString& root)
{
    QFile f(vaultDraftListPath(root));
    if (!f.open(QIODevice::ReadOnly))
        return ordered_json::object();
    try {
        auto j = ordered_json::parse(f.readAll().toStdString());
        return j.is_object() ? j : ordered_json::object();
    } catch (...) {
        return ordered_json::object();
    }
}
} // namespace

void NoteService::rememberDraftForVault(const QString& draftKey)
{
    // Only hashes are listed: which drafts belong to which vault, never what they hold.
    if (_deps.vaultRoot.isEmpty())
        return;
    const QString root = draftRootDir();
    ordered_json list = readVaultDraftList(root);
    const std::string vaultKey = sha256Hex(canonVaultPathForKey(_deps.vaultRoot)).toStdString();
    ordered_json& keys = list[vaultKey];
    if (!keys.is_array())
        keys = ordered_json::array();
    for (const auto& k : keys)
        if (k == draftKey.toStdString())
            return;
    keys.push_back(draftKey.toStdString());
    try {
        writeFileAtomically(vaultDraftListPath(root), QByteArray::fromStdString(list.dump()));
    } catch (const std::exception& e) {
        print("[NoteService] draft list not saved: " + errorText(e));
    }
}

void NoteService::removeDraftsForVault(const QString& vaultRoot)
{
    const QString root = draftRootDir();
    ordered_json list = readVaultDraftList(root);
    const std::string vaultKey = sha256Hex(canonVaultPathForKey(vaultRoot)).toStdString();
    if (!list.contains(vaultKey))
        return;
    for (const auto& k : list[vaultKey]) {
        if (!k.is_string())
            continue;
        const QString key = json::qs(k.get<std::string>());
        static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
        if (!hex.match(key).hasMatch())
            continue;
        const QString path = QDir(root).filePath(key + QStringLiteral(".draft.json.enc"));
        _drafts->cancel(path);
        QFile::remove(path);
    }
    list.erase(vaultKey);
    try {
        writeFileAtomically(vaultDraftListPath(root), QByteArray::fromStdString(list.dump()));
    } catch (const std::exception& e) {
        print("[NoteService] draft list not saved: " + errorText(e));
    }
}

// ---- metadata and decks -------------------------------------------------------------------

QCoro::Task<bool> NoteService::saveNote(NoteEntry& entry)
{
    if (entry.isEncrypted) {
        print(QStringLiteral("🛑 [NoteService] 致命拦截：笔记处于 Masked 状态，拒绝执行 saveNote！"));
        co_return false;
    }
    const QString fingerprint = QString::number(computeFingerprint(entry));
    NoteEntry updated = entry;
    if (_savedFingerprints.value(entry.filePath) != fingerprint) {
        const qint64 nowMs = now();
        updated.meta.updatedMs = nowMs;
        if (!updated.meta.createdMs)
            updated.meta.createdMs = nowMs;
    }
    QString id = entry.filePath.section(u'/', -1);
    if (id.endsWith(QLatin1String(".md.enc")))
        id.chop(7);
    else if (id.endsWith(QLatin1String(".md")))
        id.chop(3);
    try {
        if (!_deps.store)
            throw NoteStoreError("EncryptedRepo not initialized");
        NoteIndexFields fields = indexFieldsOf(updated.meta);
        fields.updatedMs = now();
        co_await _deps.store->updateIndexMeta(id, fields);
    } catch (const std::exception& e) {
        print("NoteService Save Error: " + errorText(e));
        throw;
    }
    entry.meta.updatedMs = updated.meta.updatedMs;
    entry.meta.createdMs = updated.meta.createdMs;
    entry.dirty = false;
    _savedFingerprints.insert(entry.filePath, fingerprint);
    co_return true;
}

QCoro::Task<bool> NoteService::updateDeckData(ordered_json deck, QString noteId)
{
    try {
        auto pj = co_await tryReadPrimaryJson(noteId);
        if (!pj || !patchDeckDataInPrimaryJson(*pj, deck, now()))
            co_return false;
        if (!_deps.store)
            throw NoteStoreError("EncryptedRepo not initialized");
        NoteLock lock = co_await lockNote(noteId);
        cachePut(noteId, *pj);
        _ownWrites.insert(noteId);
        try {
            co_await _deps.store->writePrimaryJson(noteId, *pj, compactText(*pj), std::nullopt, false);
        } catch (...) {
            _ownWrites.remove(noteId);
            clearPrimaryJsonCache(noteId);
            throw;
        }
        _ownWrites.remove(noteId);
        co_return true;
    } catch (const std::exception& e) {
        print("[NoteService] updateDeckData failed: " + errorText(e));
        co_return false;
    }
}

QCoro::Task<QStringList> NoteService::listDeckAttachments(QString noteId)
{
    try {
        if (!_deps.store)
            throw NoteStoreError("EncryptedRepo not initialized");
        QStringList out;
        for (const auto& name : co_await _deps.store->listAttachmentNames(noteId))
            if (isDeckImageName(name))
                out.append(name);
        co_return out;
    } catch (const std::exception& e) {
        print("[NoteService] listDeckAttachments failed: " + errorText(e));
        co_return QStringList();
    }
}

QCoro::Task<std::optional<QString>> NoteService::saveDeckAttachment(QByteArray bytes, QString fileName, QString noteId)
{
    try {
        if (!_deps.store)
            throw NoteStoreError("EncryptedRepo not initialized");
        co_return co_await _deps.store->saveAttachment(bytes, noteId, fileName);
    } catch (const std::exception& e) {
        print("[NoteService] saveDeckAttachment failed: " + errorText(e));
        co_return std::nullopt;
    }
}


} // namespace zn
