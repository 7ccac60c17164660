#pragma once
#include "core/image_lru_cache.h"
#include "services/vault/index_record.h"
#include "services/vault/vault_crypto.h"
#include "core/vault_error.h"
#include "utils/async_mutex.h"

#include <QDate>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zn {

class VaultKeychain;
class AttachmentRegistry;

// Named options of EncryptedRepo::writePrimaryJson.
struct PrimaryJsonWriteOptions {
    std::function<void(IndexRecord&)> mutateMeta; // changes the record after the file is written
    std::optional<QString> preEncodedJson;         // the JSON text of the map, already encoded
    bool silent = false;
};

// The one reader and writer of a vault folder: one instance per open vault.
// init() lays out the folder, checks the key file against the keyguard, asks for the
// password through the prompt callback and proves it on the index before the master
// key is kept. The whole index lives in memory (_records) and is stored encrypted as
// index.json.enc; every whole-file write goes through the atomic-writer callback.
// Locking a vault means dropping the instance; it never locks again in place.
// UI thread only: only key derivation and large texts go to a worker.
//
// The operations of the vault are split over several source files by topic
// (encrypted_repo.cpp: opening and the key file; encrypted_repo_index.cpp: the index;
// encrypted_repo_snapshots.cpp: index snapshots; encrypted_repo_paths.cpp: every path
// built from a note id, attachment name or blob key; _notes, _note_passwords,
// _attachments, _blobs, _trash: the operations of those names).
// Note ids must match ^[A-Za-z0-9_-]{1,128}$ and names must be single safe file names;
// anything else is refused (VaultError argument) before a path exists or a byte is written.
class EncryptedRepo {
public:
    using PasswordPrompt = std::function<QCoro::Task<std::optional<QString>>(const QString& prompt)>;
    using AtomicWriter = std::function<QCoro::Task<void>(QString path, QString text)>;
    using RecordPtr = std::shared_ptr<IndexRecord>;
    using RecordChange = std::function<void(IndexRecord&)>;

    struct Options {
        bool registerAsGlobalNow = true;
        VaultKeychain* keychain = nullptr;          // null: VaultKeychain::instance()
        std::function<qint64()> nowMs;              // null: the system clock
        qint64 newKeyIterations = 0;                // key changes; 0: the default (600,000)
    };

    EncryptedRepo(PasswordPrompt askPassword, AtomicWriter writeAtomic);
    EncryptedRepo(PasswordPrompt askPassword, AtomicWriter writeAtomic, Options options);
    ~EncryptedRepo();
    EncryptedRepo(const EncryptedRepo&) = delete;
    EncryptedRepo& operator=(const EncryptedRepo&) = delete;

    // The global repository of the open vault; VaultError (state) when there is none.
    static EncryptedRepo& to();
    static bool hasGlobal();
    static void setGlobal(EncryptedRepo* repo);

    // ---- opening and the key file ----
    QCoro::Task<void> init(QString root);
    QString rootPath() const { return _root; }
    const SecretKey& masterKey() const { return _mk; }
    bool isUnlocked() const { return !_mk.isNull(); }
    // Read by the unlock dialog while the prompt runs.
    std::optional<QString> passwordHint() const { return _passwordHint; }
    std::optional<nlohmann::ordered_json> recoveryBlock() const { return _recoveryBlock; }
    int mkWrapsVersion() const { return _mkWrapsVersion; }
    QString vaultId() const { return _vaultId; }
    // Set when the sealed vault data key could not be opened; the text says what was done.
    std::optional<QString> vaultDekProblem() const { return _vaultDekProblem; }

    QCoro::Task<QString> encryptWithMk(QString text);
    QCoro::Task<std::optional<QString>> decryptWithMk(QString envelope);

    // ---- key changes and the recovery key (encrypted_repo_password.cpp) ----
    // Every change of the master key runs under the rotation journal in .keyguard: the key
    // file, the index, the sealed vault data key, the decoration blobs and the index
    // snapshots are copied first, so a failure or a crash rolls the whole change back
    // (at once, or at the next open). A finished change leaves nothing that opens with
    // the old password: key-file backups are removed and snapshots are sealed anew.
    static constexpr qint64 kRecoveryIterations = 300000;
    // Refuses an old password whose key is not the master key held; nothing changes then.
    QCoro::Task<void> changeMasterPassword(QString oldPassword, QString newPassword);
    // After a recovery-key unlock: the key must open every note key wrap of the index.
    QCoro::Task<void> changeMasterPasswordWithMk(SecretKey mk, QString newPassword);
    // The new key as the user writes it down; an earlier recovery key stops working.
    QCoro::Task<QString> setupRecoveryKey();
    // None for a wrong or malformed key and for a vault without recovery block.
    QCoro::Task<std::optional<SecretKey>> unwrapMkWithRecoveryKey(QString recoveryKey);
    // A key change made on another device: adopted only when the probe opens under the
    // new key and the key file's parameters are those the key was derived with.
    QCoro::Task<bool> acceptRemoteRotation(QString keyFileText, std::optional<QString> probe, SecretKey newMk,
                                           MkKdfParams newKdf);
    // False on every failure, and when the index is missing or holds no key wrap to prove on.
    QCoro::Task<bool> verifyVaultPassword(QString password);
    static QCoro::Task<bool> verifyPasswordForVault(QString vaultDir, QString password);
    QCoro::Task<void> setVaultPasswordHint(std::optional<QString> hint);
    bool isRotationInProgress() const { return _rotationInProgress; }
    // Called with the name of each step a key change has finished; a throw fails the change
    // there. Lets tests stop a change at every step.
    using KeyChangeStepHook = std::function<void(const QString& step)>;
    void setKeyChangeStepHook(KeyChangeStepHook hook) { _keyChangeStepHook = std::move(hook); }

    // ---- sync hooks (encrypted_repo_sync_hooks.cpp) ----
    // Every record, trashed ones included, as IndexRecord::toJson, in index order.
    nlohmann::ordered_json exportIndexItemsForSync() const;
    // Replaces the index with the given records (notes created meanwhile stay at the head)
    // and saves it; a malformed record changes nothing. Refused while a key change runs.
    QCoro::Task<void> mergeIndexFromSync(nlohmann::ordered_json items);

    // ---- index hygiene (encrypted_repo_hygiene.cpp) ----
    // A record is only ever removed when no note file of its id exists anywhere in the
    // vault; removed records are first kept, encrypted, in .keyguard/quarantine.
    struct ForeignIndexEntry {
        QString id;
        QString title;
    };
    struct ForeignIndexDiagnosis {
        int scannedCount = 0;
        QList<ForeignIndexEntry> entries;
    };
    using NoteFileTest = std::function<bool(const QString& id, bool trashed)>;
    QCoro::Task<int> pruneOrphanedRecords();
    static QCoro::Task<bool> isForeignVaultItem(SecretKey mk, QString id, std::optional<nlohmann::ordered_json> mkWrap,
                                                NoteFileTest noteFileExists, bool trashed);
    static QCoro::Task<nlohmann::ordered_json> filterDecryptableItems(SecretKey mk, nlohmann::ordered_json items,
                                                                      NoteFileTest noteFileExists);
    QCoro::Task<nlohmann::ordered_json> filterOwnVaultItems(nlohmann::ordered_json items);
    QCoro::Task<ForeignIndexDiagnosis> diagnoseForeignIndexEntries();
    QCoro::Task<int> purgeForeignIndexEntries();

    // ---- the index ----
    QCoro::Task<QList<RecordPtr>> list();
    void insertIndexRecord(IndexRecord record);
    // Takes records inserted since the last index save back out of the in-memory index
    // (an import whose commit failed); saved records are never touched (encrypted_repo_import.cpp).
    void discardInsertedRecords(const QStringList& ids);
    QCoro::Task<void> saveIndexPublic();
    QCoro::Task<void> atomicSavePublic(QString path, QString text);
    QCoro::Task<void> updateIndexMeta(QString id, RecordChange change);
    QCoro::Task<void> batchUpdateMeta(std::vector<std::pair<QString, RecordChange>> changes,
                                      bool preserveUpdatedMs = false);
    QCoro::Task<void> updateCreatedMs(QString id, QDate date);
    QCoro::Task<bool> hasIndexRecord(QString id);
    static QString sha256OfContent(const QString& text);

    // ---- snapshots ----
    // Replaces the index with the newest snapshot that opens under the master key (asking
    // for the vault password first when locked). The current index file is replaced only
    // by a snapshot that was proved to load. Never fails.
    QCoro::Task<bool> recoverIndexFromSnapshot();

    static constexpr int kSnapshotKeepCount = 10;
    static constexpr qint64 kSnapshotMaxAgeSeconds = 30LL * 24 * 3600;

    // ---- names and paths ----
    static bool isValidNoteId(const QString& id);
    // One path component: not empty, not "." or "..", no "/" or "\", NUL or control character.
    static bool isSafeFileName(const QString& name);

    // ---- note files ----
    // Called with the note id after every primary JSON write, whoever made it; failures ignored.
    static std::function<void(const QString&)> primaryJsonWriteListener;

    // A new note: id, note key, first file (primary JSON, or Markdown when initialPlain is
    // not empty), then its record at the head of the index. Never prompts.
    QCoro::Task<RecordPtr> create(QString kind, QStringList tags, QString title,
                                  std::optional<QString> initialPlain = std::nullopt);
    using WriteOptions = PrimaryJsonWriteOptions;
    // Encrypts under the note key (mk wrap, also for a locked note) and replaces
    // notes/<id>.json.enc atomically. Texts over 5,120 characters are encrypted on a worker.
    QCoro::Task<void> writePrimaryJson(QString id, nlohmann::ordered_json json, WriteOptions options = {});
    // notes/<id>.json.enc, else the copy in the trash; nothing when neither exists.
    QCoro::Task<std::optional<nlohmann::ordered_json>> readPrimaryJson(QString id,
                                                                     std::optional<QString> npPassword = std::nullopt,
                                                                     std::optional<QString> npKeyB64 = std::nullopt);
    QCoro::Task<QString> readPlain(QString id, std::optional<QString> npPassword = std::nullopt);
    bool primaryJsonExists(const QString& id) const;
    // Best effort under the mk wrap: nothing when locked, unknown, or anything fails.
    QCoro::Task<std::optional<QString>> encryptPrimaryJsonContent(QString id, nlohmann::ordered_json json);
    QCoro::Task<std::optional<nlohmann::ordered_json>> decryptPrimaryJsonContent(QString id, QString envelope);
    QCoro::Task<std::optional<nlohmann::ordered_json>> decryptPrimaryJsonFile(QString id, QString filePath);
    QCoro::Task<QString> encryptDraftPayloadWithNoteDek(QString payload, QString id);
    QCoro::Task<QString> decryptDraftPayloadWithNoteDek(QString id, QString envelope,
                                                        std::optional<QString> npPassword = std::nullopt);

    // ---- note passwords ----
    static constexpr qint64 kNotePasswordIterations = 200000;
    // For dialogs that proved the current note password themselves; replaces any earlier one.
    QCoro::Task<void> setNotePassword(QString id, QString newPassword, std::optional<QString> hint = std::nullopt);
    QCoro::Task<void> clearNotePassword(QString id);
    // For every caller outside input can reach: a locked note's current password is
    // checked first ("Note password required" / NP_BAD_PASSWORD); nothing changes otherwise.
    QCoro::Task<void> setNotePasswordVerified(QString id, std::optional<QString> currentPassword, QString newPassword,
                                              std::optional<QString> hint = std::nullopt);
    QCoro::Task<void> clearNotePasswordVerified(QString id, QString currentPassword);
    QCoro::Task<bool> hasNotePassword(QString id);
    bool noteHasNp(const QString& id) const;
    std::optional<QString> getNpHint(const QString& id) const;
    QCoro::Task<bool> hasMkWrap(QString id);
    bool noteHasMkWrap(const QString& id) const; // the in-memory index only

    // ---- attachments ----
    static constexpr int kMaxAliasDepth = 4;
    // Not owned; null: no skip of unchanged content and no aliases.
    void setAttachmentRegistry(AttachmentRegistry* registry) { _attachmentRegistry = registry; }
    // Returns the attachment file's path.
    QCoro::Task<QString> saveAttachment(QByteArray bytes, QString id, QString name);
    // Follows at most four aliases.
    QCoro::Task<QByteArray> readAttachment(QString id, QString name, std::optional<QString> npPassword = std::nullopt);
    QCoro::Task<std::optional<QString>> attachmentAliasTarget(QString id, QString name);
    QCoro::Task<QStringList> listAttachmentNames(QString id);
    std::optional<ImageLruCache::Stamp> attachmentStamp(const QString& id, const QString& name) const;
    // An encrypted attachment file of the note kept outside its folder (a sync-deleted
    // backup, a trash orphan), read with the note's key without copying it anywhere; an
    // alias in it is followed inside the note. The path must lie inside the vault. Refused
    // for a note with a note password (encrypted_repo_attachment_recovery.cpp).
    QCoro::Task<QByteArray> readDetachedAttachment(QString id, QString path);

    // ---- vault blobs ----
    QCoro::Task<void> writeVaultBlob(QString key, QByteArray bytes);
    QCoro::Task<std::optional<QByteArray>> readVaultBlob(QString key);
    // The hash must be the SHA-256 of the bytes (it is checked): it makes the nonce.
    QCoro::Task<void> writeDecorationBlob(QString sha256Hex, QByteArray bytes);
    QCoro::Task<std::optional<QByteArray>> readDecorationBlob(QString sha256Hex);
    bool isDecorationHealPending() const;

    // ---- trash ----
    struct BatchTrashResult {
        QStringList failedIds;
        int moved = 0;
    };
    QCoro::Task<void> moveToTrash(QString id);
    QCoro::Task<BatchTrashResult> batchMoveToTrash(QStringList ids);
    QCoro::Task<void> restoreFromTrash(QString id);
    QCoro::Task<void> deleteForever(QString id);
    QCoro::Task<int> deleteAllTrashed();
    QCoro::Task<QList<RecordPtr>> listTrash();

private:
    // opening (encrypted_repo.cpp)
    void _moveAttachmentsFolder();
    void _readKeyFile(const QString& text);
    QCoro::Task<void> _initKeyguard();
    QCoro::Task<void> _verifyMkIntegrity();
    bool _prepareSealedCandidate();
    QCoro::Task<bool> _restoreMkFromSealed();
    QCoro::Task<void> _sealMkIfChanged();
    QString _computeMkHash() const;
    void _checkIterationBounds() const;
    bool _isBrandNewVault() const;
    QCoro::Task<void> _ensureUnlocked(QString prompt);
    QCoro::Task<bool> _tryUnlockOnce(QString prompt);
    QCoro::Task<bool> _proveKeyAndLoad(SecretKey key);
    bool _verifyMkAgainstOldIndex(const SecretKey& key);
    QCoro::Task<void> _initOrUnwrapVaultDek();
    bool _vaultHoldsBlobs() const;
    qint64 _now() const;
    VaultKeychain& _keychain() const;

    // key changes (encrypted_repo_password.cpp)
    struct KeyChange;
    QCoro::Task<void> _rotateMasterKey(KeyChange change);
    void _keyChangeStep(const char* step);
    QCoro::Task<void> _writeMkJson();
    void _backupMkToKeyguard();
    QCoro::Task<void> _beginRotationJournal();
    void _endRotationJournal();
    QCoro::Task<void> _recoverInterruptedRotation();
    QCoro::Task<void> _resealVaultDek(SecretKey oldMk, SecretKey newMk);
    QCoro::Task<void> _reEncryptDecorationBlobs(SecretKey oldMk, SecretKey newMk);
    QCoro::Task<void> _resealSnapshots(SecretKey oldMk, SecretKey newMk);
    void _removeKeyFileBackups(const std::function<bool(const QString& text)>& shouldRemove);
    QString _rotationJournalFile() const;
    QString _rotationMkOldFile() const;
    QString _rotationIndexOldFile() const;
    QString _rotationCopiesDir() const;
    KeyChangeStepHook _keyChangeStepHook;

    // migrations at open (encrypted_repo_migrations.cpp)
    QCoro::Task<void> _migrateOldBackups();
    QCoro::Task<void> _runOpenMigrations();
    QCoro::Task<void> _migrateDerivedPlaintext();
    QCoro::Task<void> _migrateV1BlobsToV2();
    QCoro::Task<void> _migrateDecorationBlobsToMk();
    nlohmann::ordered_json _readMigrationMarkers() const;
    QCoro::Task<void> _writeMigrationMarkers(nlohmann::ordered_json markers);

    // index hygiene (encrypted_repo_hygiene.cpp)
    bool _noteJsonExistsForDiagnosis(const QString& id, bool trashed) const;
    bool _anyNoteFileExists(const QString& id) const;
    QList<RecordPtr> _foreignRecords() const;
    QCoro::Task<void> _quarantineRecords(QList<RecordPtr> records, QString reason);
    QCoro::Task<int> _removeRecordsKeepingQuarantine(QList<RecordPtr> records, QString reason);

    // the index (encrypted_repo_index.cpp)
    QCoro::Task<void> _loadIndex();
    QCoro::Task<void> _saveIndex();
    QCoro::Task<void> _saveIndexLogged();
    QCoro::Task<RecordPtr> _getRecord(QString id);
    RecordPtr _findRecord(const QString& id) const;
    QCoro::Task<QList<RecordPtr>> _parseIndexText(QString text, SecretKey key) const;
    void _applyLoadedRecords(QList<RecordPtr> loaded);

    // snapshots (encrypted_repo_snapshots.cpp)
    QCoro::Task<void> _snapshotIndex();
    void _pruneIndexSnapshots();
    QList<QFileInfo> _listSnapshotsNewestFirst() const;
    QCoro::Task<bool> _keyOpensASnapshot(SecretKey key) const;

    // names and paths (encrypted_repo_paths.cpp)
    static bool _isUnsafeVaultBlobKey(const QString& key);
    static void _checkNoteId(const QString& id);
    static void _checkAttachmentName(const QString& name);
    QString _noteFile(const QString& id, const char* suffix) const;
    QString _trashFile(const QString& id, const char* suffix) const;
    QString _historyDir(const QString& id) const;
    QString _noteAttachmentDir(const QString& id) const;
    QString _attachmentFile(const QString& id, const QString& name) const;
    QString _attPath(const QString& id, const QString& name); // makes the note's folder
    QString _vaultBlobFile(const QString& key, const QString& what) const;

    // note files and passwords (encrypted_repo_notes.cpp, encrypted_repo_note_passwords.cpp)
    QCoro::Task<RecordPtr> _findRecordReloading(QString id);
    QCoro::Task<SecretKey> _noteKeyForReading(RecordPtr record, std::optional<QString> npPassword,
                                              std::optional<QString> npKeyB64, bool countHasNpFlag);
    QCoro::Task<SecretKey> _unwrapWithNotePassword(nlohmann::ordered_json np, QString password);
    static SecretKey _unwrapOrBadPassword(const SecretKey& kek, const Wrapped& wrapped);
    SecretKey _noteKeyByMk(const IndexRecord& record) const;
    SecretKey _noteKeyOrNull(const QString& id) const;
    QCoro::Task<nlohmann::ordered_json> _readPrimaryJsonFromPath(QString id, QString path,
                                                                 std::optional<QString> npKeyB64,
                                                                 std::optional<QString> npPassword);
    QCoro::Task<void> _verifyNotePassword(QString id, std::optional<QString> currentPassword);

    // attachments and blobs
    QCoro::Task<QByteArray> _readAttachmentInternal(QString id, QString name, std::optional<QString> npPassword);
    static QString _bytesToHex(QByteArrayView bytes);
    static QByteArray _buildAttachmentAliasPayload(const QString& target);
    static std::optional<QString> _tryParseAttachmentAliasTarget(const QByteArray& bytes);
    QString _decorationHealPendingFile() const;

    // trash (encrypted_repo_trash.cpp)
    RecordPtr _placeholderRecord(const QString& id, qint64 now) const;
    QCoro::Task<void> _moveOneToTrash(QString id, qint64 now);
    void _deleteTrashFiles(const QString& id);
    void _deleteHistoryQuietly(const QString& id);
    // After a crash between moving a note's files and saving the index: the index is the
    // truth, files go back to where their record says. Called once the vault is open.
    void _reconcileTrashLocations();

    QString _path(const QString& relative) const;

    PasswordPrompt _askPassword;
    AtomicWriter _writeAtomic;
    Options _options;

    QString _root;
    QString _notesDir;
    QString _trashDir;
    QString _indexEnc;
    QString _mkParamsJson;
    QString _attRoot;
    QString _keyguardDir;
    QString _mkSealedFile;
    QString _mkFingerprintFile;
    QString _vaultIdFile;
    QString _vaultDekSealedFile;
    QString _indexSnapshotsDir;

    MkKdfParams _kdf;
    SecretKey _mk;
    SecretKey _vaultDek;
    bool _rotationInProgress = false;
    QList<RecordPtr> _records;
    // Where each id stands in _records, for _findRecord: made once a few lookups found the
    // list unchanged (its buffer and length), and checked on every hit, so any change of
    // _records is safe; a miss or a failed check falls back to a scan.
    mutable QHash<QString, qsizetype> _recordPositions;
    mutable const RecordPtr* _recordPositionsData = nullptr;
    mutable qsizetype _recordPositionsSize = -1;
    mutable int _recordScans = 0;
    QSet<QString> _pendingInsertIds;
    std::optional<QString> _passwordHint;
    std::optional<nlohmann::ordered_json> _recoveryBlock;
    int _mkWrapsVersion = 1;
    QString _vaultId;
    QString _lastMkHash;
    // The sealed key file, when it disagrees with mk.json; it replaces mk.json only after
    // a key derived from it has opened the index.
    std::optional<std::pair<QString, MkKdfParams>> _sealedCandidate;
    std::optional<QString> _vaultDekProblem;
    AttachmentRegistry* _attachmentRegistry = nullptr;
    bool _vaultBlobMkFallbackSeen = false;
    // Index saves run one after another (encrypted_repo_index.cpp). Shared with the save
    // tasks so a task that outlives the repository still holds a valid lock.
    std::shared_ptr<AsyncMutex> _indexSaveLock = std::make_shared<AsyncMutex>();
    // False once the repository is destroyed: tasks nobody awaits check it after every
    // suspension before they touch the repository again.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace zn
