#pragma once
#include "services/derived/derived_builders.h"

#include <QHash>
#include <QObject>
#include <QCoro/QCoroTask>

#include <functional>

namespace zn {

class TimerSource;

enum class DerivedIndexEventType { noteUpdated, noteRemoved, rebuildStarted, rebuildCompleted, rebuildFailed };

struct DerivedIndexEvent {
    DerivedIndexEventType type = DerivedIndexEventType::rebuildStarted;
    std::optional<QString> noteId;
    std::optional<int> noteCount;
    std::optional<QString> error;

    static DerivedIndexEvent noteUpdated(QString id) { return {DerivedIndexEventType::noteUpdated, std::move(id), std::nullopt, std::nullopt}; }
    static DerivedIndexEvent noteRemoved(QString id) { return {DerivedIndexEventType::noteRemoved, std::move(id), std::nullopt, std::nullopt}; }
    static DerivedIndexEvent rebuildCompleted(int count)
    {
        return {DerivedIndexEventType::rebuildCompleted, std::nullopt, count, std::nullopt};
    }
    static DerivedIndexEvent rebuildFailed(QString error)
    {
        return {DerivedIndexEventType::rebuildFailed, std::nullopt, std::nullopt, std::move(error)};
    }
};

// Owns the live derived index of the open vault: loads it from the vault blob
// "derived_index", re-derives a note after its save (debounced 1500 ms per note), rebuilds
// everything when the stored index is missing, unreadable or of another version, writes it
// back debounced (3 s, skipped when unchanged) and answers queries from memory.
// It reaches the vault only through the four operations given to init(). UI thread only;
// the full rebuild derives the notes on a worker.
class DerivedService : public QObject {
    Q_OBJECT
public:
    using LoadBlob = std::function<QCoro::Task<std::optional<QString>>(QString key)>;
    using ListNoteIds = std::function<QCoro::Task<QStringList>()>;
    using NoteLoader = std::function<QCoro::Task<std::optional<nlohmann::ordered_json>>(QString id)>;
    using PersistBlob = std::function<QCoro::Task<void>(QString key, QString text)>;
    using Progress = std::function<void(int done, int total)>;

    static constexpr qint64 kNoteDebounceMs = 1500;
    static constexpr qint64 kPersistDebounceMs = 3000;
    static constexpr int kDefaultSearchLimit = 50;
    static inline const QString kBlobKey = QStringLiteral("derived_index");

    // Null timers: TimerSource::qt().
    explicit DerivedService(TimerSource* timers = nullptr, QObject* parent = nullptr);
    ~DerivedService() override;
    static DerivedService& instance();

    // Binds to a vault and loads its stored index; never fails (a bad index reads as empty).
    QCoro::Task<void> init(LoadBlob loadBlob, ListNoteIds listNoteIds, NoteLoader noteLoader, PersistBlob persistBlob);
    // True when the bound index should be rebuilt (nothing was loaded that this version wrote).
    bool needsRebuild() const { return _needsRebuild; }

    void updateNoteDebounced(const QString& noteId);
    QCoro::Task<void> updateNote(QString noteId);
    QCoro::Task<void> removeNote(QString noteId);
    // Never throws; announces rebuildStarted, then rebuildCompleted or rebuildFailed.
    QCoro::Task<void> rebuildAll(Progress onProgress = {});
    void cancelPendingTimers();
    // Writes now what a pending persistence timer would write later.
    QCoro::Task<void> flush();

    std::vector<SearchResult> searchNotes(const QString& query, int limit = kDefaultSearchLimit) const;
    const SearchIndexEntry* getSearchEntry(const QString& noteId) const { return _index.search.find(noteId); }
    std::vector<BacklinkIndexEntry> getBacklinksTo(const QString& id) const { return _index.getBacklinksTo(id); }
    std::vector<BacklinkIndexEntry> getOutgoingLinksFrom(const QString& id) const
    {
        return _index.getOutgoingLinksFrom(id);
    }
    int getInDegree(const QString& id) const { return _index.getInDegree(id); }
    QMap<QString, qint64> stats() const { return _index.stats(); }

    bool isInitialized() const { return _initialized; }
    bool isRebuilding() const { return _rebuilding; }
    const DerivedIndex& index() const { return _index; }
    int pendingNoteTimers() const { return int(_noteTimers.size()); }
    bool persistPending() const { return _persistTimer.has_value(); }
    int writesDone() const { return _writes; }

Q_SIGNALS:
    void updated(const zn::DerivedIndexEvent& event);
    void rebuildProgress(int done, int total);

private:
    QCoro::Task<void> saveToPersistence();
    void persistDebounced();
    void emitEvent(const DerivedIndexEvent& event);

    TimerSource* _timers;
    DerivedIndex _index;
    LoadBlob _loadBlob;
    ListNoteIds _listNoteIds;
    NoteLoader _noteLoader;
    PersistBlob _persistBlob;
    bool _initialized = false;
    bool _rebuilding = false;
    bool _needsRebuild = false;
    QHash<QString, int> _noteTimers;
    std::optional<int> _persistTimer;
    size_t _lastPersistedHash = 0;
    int _writes = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
