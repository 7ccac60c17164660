#pragma once
#include "services/vault/index_record.h"
#include "services/vault/vault_crypto.h"
#include "services/vault/encrypted_repo_hygiene.h"
#include "services/vault/vault_attachments.h"
#include "services/vault/vault_index_store.h"
#include "services/vault/vault_keys.h"
#include "services/vault/vault_note_files.h"
#include "services/vault/vault_trash.h"
#include "core/vault_error.h"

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
class ResourceRegistryV1;
struct VaultContext;
class VaultBlobs;

// The one reader and writer of a vault folder: one instance per open vault.
// init() lays out the folder, checks the key file against the keyguard, asks for the
// password through the prompt callback and proves it on the index before the master
// key is kept. The whole index lives in memory and is stored encrypted as
// index.json.enc; every whole-file write goes through the atomic-writer callback.
// Locking a vault means dropping the instance; it never locks again in place.
// UI thread only: only key derivation and large texts go to a worker.
//
// A facade over the parts of the vault, each with one concern, which share one
// VaultContext (the folder, the keys and the index in memory, the alive flag):
// VaultKeys (key file, unlock, key changes, recovery key), VaultIndexStore (index file,
// saves, snapshots, sync), VaultNoteFiles (note files, note passwords), VaultAttachments,
// VaultBlobs, VaultTrash, and the free functions of vault_hygiene and vault_migrations.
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
    QString rootPath() const;
    const SecretKey& masterKey() const;
    bool isUnlocked() const;
    // Locks in place (auto-lock): every key is dropped and cleansed and the index leaves
    // memory; until unlock() proves a password on the index, every vault access fails
    // with VaultError (state, code "vault_locked") and nothing asks for the password.
    // False (and nothing done) while a key change runs.
    bool lock();
    bool isLocked() const;
    // Re-derives the key from the password; false for a wrong one (the vault stays locked).
    QCoro::Task<bool> unlock(QString password);
    // Read by the unlock dialog while the prompt runs.
    std::optional<QString> passwordHint() const;
    std::optional<nlohmann::ordered_json> recoveryBlock() const;
    int mkWrapsVersion() const;
    QString vaultId() const;
    // Set when the sealed vault data key could not be opened; the text says what was done.
    std::optional<QString> vaultDekProblem() const;

    QCoro::Task<QString> encryptWithMk(QString text);
    QCoro::Task<std::optional<QString>> decryptWithMk(QString envelope);

    // ---- key changes and the recovery key ----
    // Every change of the master key runs under the rotation journal in .keyguard: the key
    // file, the index, the sealed vault data key, the decoration blobs and the index
    // snapshots are copied first, so a failure or a crash rolls the whole change back
    // (at once, or at the next open). A finished change leaves nothing that opens with
    // the old password: key-file backups are removed and snapshots are sealed anew.
    static constexpr qint64 kRecoveryIterations = VaultKeys::kRecoveryIterations;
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
    bool isRotationInProgress() const;
    // Called with the name of each step a key change has finished; a throw fails the change
    // there. Lets tests stop a change at every step.
    using KeyChangeStepHook = VaultKeys::KeyChangeStepHook;
    void setKeyChangeStepHook(KeyChangeStepHook hook);

    // ---- sync hooks ----
    // Every record, trashed ones included, as IndexRecord::toJson, in index order.
    nlohmann::ordered_json exportIndexItemsForSync() const;
    // Replaces the index with the given records (notes created meanwhile stay at the head)
    // and saves it; a malformed record changes nothing. Refused while a key change runs.
    QCoro::Task<void> mergeIndexFromSync(nlohmann::ordered_json items);

    // ---- index hygiene ----
    // A record is only ever removed when no note file of its id exists anywhere in the
    // vault; removed records are first kept, encrypted, in .keyguard/quarantine.
    using ForeignIndexEntry = vault_hygiene::ForeignEntry;
    using ForeignIndexDiagnosis = vault_hygiene::ForeignDiagnosis;
    using NoteFileTest = vault_hygiene::NoteFileTest;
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
    // (an import whose commit failed); saved records are never touched.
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

    static constexpr int kSnapshotKeepCount = VaultIndexStore::kSnapshotKeepCount;
    static constexpr qint64 kSnapshotMaxAgeSeconds = VaultIndexStore::kSnapshotMaxAgeSeconds;

    // ---- names and paths ----
    static bool isValidNoteId(const QString& id);
    // One path component: not empty, not "." or "..", no "/" or "\", NUL or control character.
    static bool isSafeFileName(const QString& name);

    // ---- note files ----
    // Called with the note id after every primary JSON write, whoever made it; failures ignored.
    static std::function<void(const QString&)>& primaryJsonWriteListener;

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
    // The same envelope for a UTF-8 payload, as UTF-8 bytes; sealed on a worker when large.
    QCoro::Task<QByteArray> encryptDraftBytesWithNoteDek(QByteArray utf8, QString id);
    QCoro::Task<QString> decryptDraftPayloadWithNoteDek(QString id, QString envelope,
                                                        std::optional<QString> npPassword = std::nullopt);

    // ---- note passwords ----
    static constexpr qint64 kNotePasswordIterations = VaultNoteFiles::kNotePasswordIterations;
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
    static constexpr int kMaxAliasDepth = VaultAttachments::kMaxAliasDepth;
    // Not owned; null: no skip of unchanged content and no aliases. init() installs the
    // vault's own resource registry unless one was set before.
    void setAttachmentRegistry(AttachmentRegistry* registry);
    // The registry init() made for this vault (null before init() or when one was set).
    ResourceRegistryV1* resourceRegistry() const { return _resources.get(); }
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
    // for a note with a note password.
    QCoro::Task<QByteArray> readDetachedAttachment(QString id, QString path);

    // ---- vault blobs ----
    QCoro::Task<void> writeVaultBlob(QString key, QByteArray bytes);
    QCoro::Task<std::optional<QByteArray>> readVaultBlob(QString key);
    // The hash must be the SHA-256 of the bytes (it is checked): it makes the nonce.
    QCoro::Task<void> writeDecorationBlob(QString sha256Hex, QByteArray bytes);
    QCoro::Task<std::optional<QByteArray>> readDecorationBlob(QString sha256Hex);
    bool isDecorationHealPending() const;

    // ---- trash ----
    using BatchTrashResult = VaultTrash::BatchResult;
    QCoro::Task<void> moveToTrash(QString id);
    QCoro::Task<BatchTrashResult> batchMoveToTrash(QStringList ids);
    QCoro::Task<void> restoreFromTrash(QString id);
    QCoro::Task<void> deleteForever(QString id);
    QCoro::Task<int> deleteAllTrashed();
    QCoro::Task<QList<RecordPtr>> listTrash();

private:
    void requireNotLocked() const;

    std::unique_ptr<VaultContext> _ctx;
    std::unique_ptr<VaultBlobs> _blobs;
    std::unique_ptr<VaultIndexStore> _index;
    std::unique_ptr<VaultKeys> _keys;
    std::unique_ptr<VaultNoteFiles> _notes;
    std::unique_ptr<VaultAttachments> _attachments;
    std::unique_ptr<VaultTrash> _trash;
    std::unique_ptr<ResourceRegistryV1> _resources;
};

} // namespace zn
