#pragma once
#include "services/vault/index_record.h"
#include "services/vault/vault_crypto.h"

#include <QDate>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace zn {

class AsyncMutex;
struct VaultContext;

// The index of the vault: the records in memory (held by the context) and their one
// encrypted file, index.json.enc, with a snapshot of the file taken before every save.
// Saves run one after another, each writing the index as it stands when its turn comes;
// only the inserts a save wrote stop being pending. Records inserted since the last save
// survive a reload. The context must outlive the part; tasks left running check the
// context's alive flag after every suspension. UI thread only; large texts go to a worker.
class VaultIndexStore {
public:
    using RecordPtr = std::shared_ptr<IndexRecord>;
    using RecordChange = std::function<void(IndexRecord&)>;
    // Runs before every write of the index file (the key file is sealed there).
    using BeforeWrite = std::function<QCoro::Task<void>()>;

    static constexpr int kSnapshotKeepCount = 10;
    static constexpr qint64 kSnapshotMaxAgeSeconds = 30LL * 24 * 3600;

    explicit VaultIndexStore(VaultContext* ctx);
    ~VaultIndexStore();
    VaultIndexStore(const VaultIndexStore&) = delete;
    VaultIndexStore& operator=(const VaultIndexStore&) = delete;

    void setBeforeWrite(BeforeWrite hook) { _beforeWrite = std::move(hook); }

    // Replaces the records with those of the file; a wrong key is forgotten ("mk_incorrect").
    QCoro::Task<void> load();
    QCoro::Task<void> save();
    // The records of an index text: an envelope under the key, or an older plain index.
    QCoro::Task<QList<RecordPtr>> parseText(QString text, SecretKey key) const;
    // Takes loaded records in, keeping inserts not yet on disk (then saved, not awaited).
    void applyLoadedRecords(QList<RecordPtr> loaded);

    // The record of the id, reloading the index once when it is not there; VaultError
    // "missing_record" otherwise (getRecord also logs where the note's files are).
    QCoro::Task<RecordPtr> getRecord(QString id);
    QCoro::Task<RecordPtr> findRecordReloading(QString id);
    QCoro::Task<bool> hasRecord(QString id);
    QList<RecordPtr> records(bool trashed) const;

    void insert(IndexRecord record);
    void discardInserted(const QStringList& ids);
    QCoro::Task<void> updateMeta(QString id, RecordChange change);
    QCoro::Task<void> batchUpdateMeta(std::vector<std::pair<QString, RecordChange>> changes, bool preserveUpdatedMs);
    // The vault must be unlocked; the date is clamped to 1970..2099, the time of day kept.
    QCoro::Task<void> setCreatedDate(QString id, QDate date);

    nlohmann::ordered_json exportItemsForSync() const;
    QCoro::Task<void> mergeFromSync(nlohmann::ordered_json items);

    // ---- snapshots (vault_index_snapshots.cpp) ----
    QList<QFileInfo> listSnapshotsNewestFirst() const;
    QCoro::Task<bool> keyOpensASnapshot(SecretKey key) const;

private:
    QCoro::Task<void> saveLogged();
    QCoro::Task<void> snapshotCurrent();
    void pruneSnapshots();

    VaultContext* _ctx;
    BeforeWrite _beforeWrite;
    // Shared with the save tasks so a task that outlives the store still holds a valid lock.
    std::shared_ptr<AsyncMutex> _saveLock;
};

} // namespace zn
