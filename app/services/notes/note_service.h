#pragma once
#include "models/note_entry.h"
#include "services/notes/draft_store.h"
#include "services/notes/note_file_store.h"
#include "services/notes/note_read_cache.h"
#include "services/notes/primary_json.h"
#include "services/notes/reemit_probes.h"
#include "utils/async_mutex.h"
#include "utils/clock.h"
#include "utils/completion.h"
#include "utils/lazy_json.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

namespace zn {

// Why a version of a note was handed over; a reloadReemit version is compared, never written.
enum class PrimaryJsonWriteOrigin { userEdit, reloadReemit, migration };
QString primaryJsonWriteOriginName(PrimaryJsonWriteOrigin origin); // "PrimaryJsonWriteOrigin.userEdit"

struct StorageEvent {
    QString action;
    QString result;
    QString noteId;
    QString caller;
    QString detail;
};

// The one owner of the stored form of notes. Editors hand over every new version of a note's
// block document; the service keeps at most one pending version per note and writes it
// 800 ms after the last hand-over, never sooner than 2 s after its previous write of that
// note (an explicit flush skips both waits), skipping versions that change nothing. Writes of
// one note never overlap. A version edited on top of a file that sync replaced is never
// written unmerged: it is merged block by block with the new file, or kept as a conflict copy,
// and only when neither works and a newer version has taken its place is its loss reported.
// Also keeps the 5 s read cache of primary JSON and the editor drafts outside the vault.
//
// Collaborators come in through Deps; the repository may be set later (setStore) and is null
// while no vault is open. Work still running when the service is destroyed stops at its next
// step without touching it. UI thread only.
//
// The implementation is split by concern: note_service.cpp (queueing, flushing, writing),
// note_service_reads.cpp (reads, cache, re-emit probes), note_service_stale.cpp (versions made
// on top of a replaced file), note_service_drafts.cpp, note_service_meta.cpp (metadata, decks).
class NoteService {
public:
    static constexpr qint64 kDebounceMs = 800;
    static constexpr qint64 kMinWriteGapMs = 2000;
    static constexpr qint64 kCacheTtlMs = 5000;
    static constexpr qint64 kProbeLifetimeMs = 30000;
    static constexpr int kMaxArmedProbes = 8;

    struct Deps {
        NoteFileStore* store = nullptr;
        Clock* clock = nullptr;            // null: system clock
        TimerSource* timers = nullptr;     // null: Qt timers
        // The settings switch for primary JSON writing; a throw counts as enabled.
        std::function<bool()> primaryJsonEnabled;
        std::function<void(const StorageEvent&)> storageLog;
        // Where drafts live; empty: "drafts" under the application-support folder.
        QString draftRoot;
        // Folder of the open vault; drafts saved while it is set are listed under it.
        QString vaultRoot;
        // Note creations in progress, awaited by the flush barrier.
        std::function<QCoro::Task<void>()> awaitInflightCreations;
    };

    explicit NoteService(Deps deps);
    ~NoteService();
    NoteService(const NoteService&) = delete;
    NoteService& operator=(const NoteService&) = delete;

    static NoteService& instance();

    void setStore(NoteFileStore* store);
    void setVaultRoot(const QString& vaultRoot) { _deps.vaultRoot = vaultRoot; }
    NoteFileStore* store() const { return _deps.store; }

    // ---- hooks ----
    std::function<void(const QString& noteId)> onPrimaryJsonWritten;
    std::function<void(const QString& noteId, const QString& outcome, const QString& detail)> onReemitProbe;
    // Keeps a stale version elsewhere (a conflict copy); answers true when kept.
    std::function<QCoro::Task<bool>(const QString& noteId, const nlohmann::ordered_json& document,
                                    const QString& reason)>
        onStalePendingArtifact;
    std::function<void(const QString& noteId, const QString& reason)> onStalePendingLoss;
    // A sentence for the user about one note (conflict copy kept, edits lost, save failed).
    std::function<void(const QString& noteId, const QString& text)> onUserNotice;

    // ---- saving (debounced) ----
    void savePrimaryJsonDebounced(std::optional<int> baseGeneration, const nlohmann::ordered_json& doc,
                                  const NoteEntry& entry, const QString& noteId,
                                  PrimaryJsonWriteOrigin origin = PrimaryJsonWriteOrigin::userEdit);
    // Queues without a timer (very large documents); the editor flushes explicitly.
    void cachePrimaryJsonPending(std::optional<int> baseGeneration, const nlohmann::ordered_json& doc,
                                 const NoteEntry& entry, const QString& noteId,
                                 PrimaryJsonWriteOrigin origin = PrimaryJsonWriteOrigin::userEdit);
    // The same two with a document the caller shares instead of copying (it must not change),
    // built only when it is read (a write or a reader of the note).
    using SharedDoc = std::shared_ptr<const LazyJson>;
    void savePrimaryJsonDebounced(std::optional<int> baseGeneration, SharedDoc doc, const NoteEntry& entry,
                                  const QString& noteId, PrimaryJsonWriteOrigin origin = PrimaryJsonWriteOrigin::userEdit);
    void cachePrimaryJsonPending(std::optional<int> baseGeneration, SharedDoc doc, const NoteEntry& entry,
                                 const QString& noteId, PrimaryJsonWriteOrigin origin = PrimaryJsonWriteOrigin::userEdit);
    // True when nothing of the note is left pending afterwards.
    QCoro::Task<bool> flushPrimaryJson(QString noteId);
    // True when nothing is left pending afterwards.
    QCoro::Task<bool> flushAllPrimaryJson(bool deferStale = false);
    QCoro::Task<bool> flushAllPrimaryJsonBarrier(bool deferStale = false);
    bool hasPendingPrimaryJson(const QString& noteId) const { return _pending.contains(noteId); }
    QCoro::Task<bool> writePrimaryJsonSilent(nlohmann::ordered_json doc, NoteEntry entry, QString noteId);
    void armReemitProbe(const QString& noteId);
    void cleanupDebounceState(const QString& noteId);
    void clearAllDebounceMetadata();

    // ---- reading and the cache ----
    QCoro::Task<std::optional<nlohmann::ordered_json>> tryReadPrimaryJson(QString noteId,
                                                                         std::optional<QString> npPassword = {});
    bool primaryJsonExists(const QString& noteId) const;
    void clearPrimaryJsonCache(const QString& noteId);
    void clearAllPrimaryJsonCache();
    bool refreshPrimaryJsonCacheTtl(const QString& noteId);
    void eagerCachePendingPrimaryJson(const QString& noteId);

    // ---- stale pending writes ----
    int diskGenOf(const QString& noteId) const { return _diskGenerations.value(noteId, 0); }
    int onEditorDocLoaded(const QString& noteId, const std::optional<nlohmann::ordered_json>& loadedPrimaryJson);
    void onEditorClosed(const QString& noteId);
    QCoro::Task<void> handleExternalNoteSwap(QString noteId, std::optional<QByteArray> previousBytes);
    QCoro::Task<void> reconcileStalePendingBeforeLoad(QString noteId);
    void resetSwapReconcileState();

    // ---- drafts ----
    QCoro::Task<void> saveDraftPayloadJson(NoteEntry entry, QString draftJsonText, bool encrypt);
    // The editor's own draft, handed over as the compact text of its "doc" member: stores the
    // same bytes as saveDraftPayloadJson of the whole draft, without reading the note back.
    QCoro::Task<void> saveDraftDocJson(NoteEntry entry, QByteArray docJson, bool encrypt);
    // The same in two steps, so the editor's text is copied once, while the caller still
    // holds it: the stored draft text around a "doc" member, then its save.
    QByteArray draftTextForDoc(const NoteEntry& entry, std::string_view docJson);
    QCoro::Task<void> saveDraftText(NoteEntry entry, QByteArray draftText, bool encrypt);
    QCoro::Task<std::optional<QString>> tryReadDraftPayloadJson(NoteEntry entry, bool decrypt,
                                                               std::optional<QString> npPassword = {});
    bool isDraftMatchingBase(const QString& draftJsonText, const NoteEntry& entry) const;
    QCoro::Task<void> deleteDraft(NoteEntry entry);
    // Deletes every draft saved while the given vault was open.
    void removeDraftsForVault(const QString& vaultRoot);
    static QString computeBaseMarkdownHash(const NoteEntry& entry);
    QString draftKeyForNote(const NoteEntry& entry) const;
    QString draftRootDir() const;

    // ---- metadata and decks ----
    // Saves the entry's metadata to the index, stamping the times when it changed since its
    // last save; answers the saved entry (no longer dirty), or nothing for a masked entry.
    QCoro::Task<std::optional<NoteEntry>> saveNote(NoteEntry entry);
    QCoro::Task<bool> updateDeckData(nlohmann::ordered_json deck, QString noteId);
    QCoro::Task<QStringList> listDeckAttachments(QString noteId);
    QCoro::Task<std::optional<QString>> saveDeckAttachment(QByteArray bytes, QString fileName, QString noteId);

    // The repository calls this after every primary JSON write, whoever made it.
    void onExternalEncPrimaryJsonWrite(const QString& noteId);

private:
    struct PendingSlot {
        QString noteId;
        NoteEntry entry;
        SharedDoc doc; // never null; shared, never changed
        PrimaryJsonWriteOrigin origin = PrimaryJsonWriteOrigin::userEdit;
        std::optional<int> baseGeneration;
        quint64 seq = 0;
    };
    struct DiskState {
        QString canonHash;
        TagCreatedAtMap tagCreatedAt;
        qint64 updatedAt = 0;
    };
    struct FlushOptions {
        bool bypassMinGap = false;
        bool deferStale = false;
        std::optional<bool> primaryJsonEnabledOverride;
    };
    // False once the service is destroyed. Every coroutine keeps a copy and checks it after
    // each co_await, so work still running (a timer's flush, a conflict copy being made)
    // stops there instead of resuming into a destroyed service.
    using AliveFlag = std::shared_ptr<bool>;

    qint64 now() const { return _deps.clock->nowMs(); }
    void log(const QString& action, const QString& result, const QString& noteId = {}, const QString& detail = {},
             const QString& caller = {});
    void notice(const QString& noteId, const QString& text);

    void queueSlot(PendingSlot slot, bool withTimer);
    void startFlushTimer(const QString& noteId, qint64 delayMs);
    void cancelTimer(const QString& noteId);
    void putBackIfNoNewer(PendingSlot slot);
    bool isStale(const PendingSlot& slot) const;
    QCoro::Task<KeyedAsyncMutex::Guard> lockNote(QString noteId);
    QCoro::Task<bool> flushNote(QString noteId, FlushOptions options);
    QCoro::Task<void> runTrackedFlush(QString noteId, FlushOptions options);
    // Encrypts (on a worker when large) and hands the bytes to the draft store.
    QCoro::Task<void> storeDraftBytes(NoteEntry entry, QString path, QByteArray utf8, bool encrypt);
    QCoro::Task<bool> writeNow(nlohmann::ordered_json doc, NoteEntry entry, QString noteId,
                               PrimaryJsonWriteOrigin origin, bool silent);
    QCoro::Task<void> handleStaleAtFlush(PendingSlot slot, FlushOptions options);
    void recordDiskState(const QString& noteId, const nlohmann::ordered_json& document);
    void recordDiskStateSmart(const QString& noteId, const nlohmann::ordered_json& document);

    bool reemitProbeLive(const QString& noteId);
    void reportReemitProbe(const QString& noteId, const QString& outcome, const QString& detail);

    QCoro::Task<void> reconcileStalePending(QString noteId);
    QCoro::Task<bool> resolveStalePending(PendingSlot slot);
    QCoro::Task<std::optional<nlohmann::ordered_json>> mergeStalePendingWithDisk(PendingSlot slot, QByteArray lineage);
    QCoro::Task<bool> writeReconciledMerge(QString noteId, nlohmann::ordered_json merged);
    QCoro::Task<bool> emitStalePendingArtifact(PendingSlot slot, QString reason);
    void reportStalePendingLoss(const QString& noteId, const QString& reason);
    QCoro::Task<void> resolveDisplacedStalePending(PendingSlot slot);

    QString draftFileForNote(const NoteEntry& entry) const;
    QStringList legacyDraftKeysFor(const NoteEntry& entry) const;
    void rememberDraftForVault(const QString& draftKey);
    // computeBaseMarkdownHash, reused while the note's metadata and body are unchanged.
    QString baseMarkdownHashOf(const NoteEntry& entry);

    Deps _deps; // first: the members below are made from its clock and timers
    AliveFlag _alive = std::make_shared<bool>(true);
    quint64 _nextSeq = 1;

    QHash<QString, PendingSlot> _pending;
    QHash<QString, int> _debounceTimers;
    int _inFlight = 0;
    CompletionPtr _inFlightIdle;
    QHash<QString, qint64> _lastWriteAt;
    QHash<QString, QString> _lastWriteSignature;
    QHash<QString, DiskState> _diskStates;
    QSet<QString> _ownWrites;
    KeyedAsyncMutex _noteLocks;
    QHash<QString, QString> _savedFingerprints;

    NoteReadCache _cache;
    ReemitProbes _probes;

    QHash<QString, int> _diskGenerations;
    QSet<QString> _editorOpenIds;
    QSet<QString> _listedDraftKeys; // vault root and draft key already in the list of drafts per vault
    struct BaseHashMemo {
        QString head; // the note's metadata lines
        QString body;
        QString hash;
    };
    BaseHashMemo _baseHashMemo; // the last base hash a draft was saved against
    QHash<QString, QString> _loadedCanonHashes;
    QHash<QString, QByteArray> _lineageBases;

    std::unique_ptr<DraftStore> _drafts;
};

} // namespace zn
