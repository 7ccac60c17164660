#pragma once
#include "utils/async_mutex.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

namespace zn {

class EncryptedRepo;
struct AppSettings;

// One snapshot file of a note's history.
struct SnapshotMeta {
    QString filename;
    QDateTime timestamp; // local time
    QString contentHash; // CanonicalSerializer::computeHash
    qint64 size = 0;     // bytes of the encrypted file
    QString trigger;
    bool important = false;
    qint64 manualSaveCount = 0;

    SnapshotMeta copyWith(bool important, std::optional<qint64> manualSaveCount = std::nullopt) const;
    nlohmann::ordered_json toJson() const;
    static SnapshotMeta fromJson(const nlohmann::ordered_json& json); // VaultError type when malformed
    bool operator==(const SnapshotMeta&) const = default;
};

// The list of a note's snapshots, newest first.
struct HistoryMeta {
    QString noteId;
    QList<SnapshotMeta> snapshots;
    qint64 totalSize = 0;
    std::optional<QDateTime> lastCleanup;

    std::optional<SnapshotMeta> latestSnapshot() const;
    HistoryMeta copyWith(QList<SnapshotMeta> snapshots, std::optional<qint64> totalSize = std::nullopt,
                         std::optional<QDateTime> lastCleanup = std::nullopt) const;
    nlohmann::ordered_json toJson() const;
    static HistoryMeta fromJson(const nlohmann::ordered_json& json);
    bool operator==(const HistoryMeta&) const = default;
};

// The history settings a save reads, from the application settings.
struct NoteHistorySettings {
    bool enabled = true;
    qint64 minIntervalSeconds = 30;
    qint64 retentionDays = 90;
    qint64 maxEntriesPerNote = 100;
    static NoteHistorySettings fromApp(const AppSettings& settings);
};

// Encrypted snapshots of a note's content in <vault>/history/<noteId>/: one file per
// snapshot and meta.json.enc listing them, all under the note's own key. Saves are
// de-duplicated by content hash, throttled per note and thinned by age and count.
// Per note, the writing operations run one at a time under an asynchronous lock;
// different notes interleave. Reads take no lock. UI thread only.
class NoteHistoryService {
public:
    struct Collaborators {
        std::function<EncryptedRepo&()> repo;                                 // default: EncryptedRepo::to()
        std::function<QCoro::Task<NoteHistorySettings>()> loadSettings;       // default: the settings file
        std::function<std::optional<QString>(const QString& noteId)> notePassword; // cached note password
        std::function<QDateTime()> now;                                       // local time
    };

    NoteHistoryService();
    explicit NoteHistoryService(Collaborators collaborators);
    static NoteHistoryService& instance();

    // True when a new snapshot file was written.
    QCoro::Task<bool> saveHistorySnapshot(nlohmann::ordered_json content, QString noteId, QString trigger,
                                          QString vaultRoot, bool isManualSave = false);
    // Saves started and not yet finished; the service must outlive them.
    int pendingSaves() const { return _pendingSaves; }
    QCoro::Task<HistoryMeta> getHistory(QString vaultRoot, QString noteId);
    // "Snapshot not found: <name>" when there is no such file.
    QCoro::Task<nlohmann::ordered_json> loadSnapshot(QString filename, QString noteId, QString vaultRoot);
    QCoro::Task<void> toggleSnapshotImportant(QString filename, bool important, QString noteId, QString vaultRoot);
    QCoro::Task<void> deleteSnapshot(QString filename, QString noteId, QString vaultRoot);
    // Removes interrupted writes and entries whose file is gone. Never fails.
    QCoro::Task<void> reconcileAll(QString vaultRoot);
    // Deletes the history folders of notes not in the set; returns how many went.
    QCoro::Task<int> purgeOrphans(QString vaultRoot, QSet<QString> existingNoteIds);

    static constexpr const char* kMetaFile = "meta.json.enc";
    static constexpr const char* kSnapshotSuffix = ".hist.enc";
    static QString formatFilename(const QDateTime& time);

    // The age and count thinning, apart from the files: which snapshots stay (newest
    // first) and which go. Important snapshots always stay.
    struct PrunePlan {
        QList<SnapshotMeta> keep;
        QList<SnapshotMeta> remove;
    };
    static PrunePlan planPrune(const QList<SnapshotMeta>& snapshots, const QDateTime& now,
                               const NoteHistorySettings& settings);

private:
    AsyncMutex& _getLock(const QString& noteId) { return _locks.forKey(noteId); }
    static QString _getHistoryDir(const QString& vaultRoot, const QString& noteId);
    static QString _snapshotPath(const QString& dir, const QString& filename);
    bool _shouldThrottle(const QString& noteId, const NoteHistorySettings& settings) const;
    QCoro::Task<bool> _saveSnapshotLocked(nlohmann::ordered_json content, QString noteId, QString trigger,
                                          QString vaultRoot, bool isManualSave, QString hash,
                                          NoteHistorySettings settings);
    QCoro::Task<void> _writeAtomic(QString text, QString noteId, QString path);
    QCoro::Task<HistoryMeta> _loadMeta(QString noteId, QString dir);
    QCoro::Task<void> _saveMeta(QString noteId, QString dir, HistoryMeta meta);
    QCoro::Task<void> _pruneIfNeeded(QString noteId, QString dir, HistoryMeta meta, NoteHistorySettings settings);
    QCoro::Task<void> _reconcileNote(QString noteId, QString dir);
    QString _uniqueFilename(const QString& dir, const HistoryMeta& meta, const QDateTime& time) const;

    Collaborators _c;
    KeyedAsyncMutex _locks;
    QHash<QString, QDateTime> _lastSnapshotAt;
    int _pendingSaves = 0;
};

} // namespace zn
