#pragma once
#include "services/vault/index_record.h"
#include "services/vault/vault_crypto.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zn {

struct VaultContext;
class VaultIndexStore;

// The keys of the vault: the key file (mk.json) with its seal and fingerprint in the
// keyguard, the master key proved on the index, the sealed vault data key, password
// changes and the recovery key. Every change of the master key runs under the rotation
// journal in .keyguard (vault_key_change.cpp): the key file, the index, the sealed vault
// data key, the decoration blobs and the index snapshots are copied first, so a failure
// or a crash rolls the whole change back (at once, or at the next open).
// The context and the index store must outlive the part. UI thread only: key derivation
// goes to a worker.
class VaultKeys {
public:
    using KeyChangeStepHook = std::function<void(const QString& step)>;
    static constexpr qint64 kRecoveryIterations = 300000;

    VaultKeys(VaultContext* ctx, VaultIndexStore* index) : _ctx(ctx), _index(index) {}
    ~VaultKeys();
    VaultKeys(const VaultKeys&) = delete;
    VaultKeys& operator=(const VaultKeys&) = delete;

    // ---- opening ----
    // Lays out the folder, reads (or writes a new) key file and sets up the keyguard.
    QCoro::Task<void> prepareFolder(QString root);
    // Rolls back an interrupted key change, checks the key file against the keyguard,
    // asks for the password and proves it on the index, then opens the vault data key.
    QCoro::Task<void> unlockAtOpen();
    // Asks for the password once when locked; VaultError "password_incorrect" otherwise.
    QCoro::Task<void> ensureUnlocked(QString prompt);
    // Locking in place: every key is dropped (and so cleansed) and the index leaves
    // memory; until unlockLocked proves a password on the index, every access fails
    // with lockedError() instead of asking for the password.
    void lock();
    QCoro::Task<bool> unlockLocked(QString password);
    // Seals the key file into the keyguard when it changed since the last seal.
    QCoro::Task<void> sealKeyFileIfChanged();
    // Replaces the index with the newest snapshot that opens under the master key (asking
    // for the vault password first when locked). Never fails.
    QCoro::Task<bool> recoverIndexFromSnapshot();

    std::optional<QString> passwordHint() const { return _passwordHint; }
    std::optional<nlohmann::ordered_json> recoveryBlock() const { return _recoveryBlock; }
    int mkWrapsVersion() const { return _mkWrapsVersion; }
    QString vaultId() const { return _vaultId; }
    std::optional<QString> vaultDekProblem() const { return _vaultDekProblem; }

    QCoro::Task<QString> encryptWithMk(QString text);
    QCoro::Task<std::optional<QString>> decryptWithMk(QString envelope);

    // ---- key changes and the recovery key (vault_key_change.cpp) ----
    QCoro::Task<void> changeMasterPassword(QString oldPassword, QString newPassword);
    QCoro::Task<void> changeMasterPasswordWithMk(SecretKey mk, QString newPassword);
    QCoro::Task<QString> setupRecoveryKey();
    QCoro::Task<std::optional<SecretKey>> unwrapMkWithRecoveryKey(QString recoveryKey);
    QCoro::Task<bool> acceptRemoteRotation(QString keyFileText, std::optional<QString> probe, SecretKey newMk,
                                           MkKdfParams newKdf);
    QCoro::Task<bool> verifyVaultPassword(QString password);
    static QCoro::Task<bool> verifyPasswordForVault(QString vaultDir, QString password);
    QCoro::Task<void> setVaultPasswordHint(std::optional<QString> hint);
    void setKeyChangeStepHook(KeyChangeStepHook hook) { _keyChangeStepHook = std::move(hook); }

private:
    using RecordPtr = std::shared_ptr<IndexRecord>;

    // opening (vault_keys.cpp)
    void moveAttachmentsFolder();
    void readKeyFile(const QString& text);
    QCoro::Task<void> initKeyguard();
    QCoro::Task<void> verifyMkIntegrity();
    bool prepareSealedCandidate();
    QCoro::Task<bool> restoreMkFromSealed();
    QString computeMkHash() const;
    void checkIterationBounds() const;
    bool isBrandNewVault() const;
    QCoro::Task<bool> tryUnlockOnce(QString prompt);
    QCoro::Task<bool> tryPassword(QString passwordText);
    QCoro::Task<bool> proveKeyAndLoad(SecretKey key);
    bool verifyMkAgainstOldIndex(const SecretKey& key);
    QCoro::Task<void> initOrUnwrapVaultDek();
    bool vaultHoldsBlobs() const;

    // key changes (vault_key_change.cpp)
    struct KeyChange;
    QCoro::Task<void> rotateMasterKey(KeyChange change);
    void keyChangeStep(const char* step);
    QCoro::Task<void> writeMkJson();
    void backupMkToKeyguard();
    QCoro::Task<void> beginRotationJournal();
    void endRotationJournal();
    QCoro::Task<void> recoverInterruptedRotation();
    QCoro::Task<void> resealVaultDek(SecretKey oldMk, SecretKey newMk);
    QCoro::Task<void> reEncryptDecorationBlobs(SecretKey oldMk, SecretKey newMk);
    QCoro::Task<void> resealSnapshots(SecretKey oldMk, SecretKey newMk);
    void removeKeyFileBackups(const std::function<bool(const QString& text)>& shouldRemove);
    QString rotationJournalFile() const;
    QString rotationMkOldFile() const;
    QString rotationIndexOldFile() const;
    QString rotationCopiesDir() const;

    VaultContext* _ctx;
    VaultIndexStore* _index;
    KeyChangeStepHook _keyChangeStepHook;
    MkKdfParams _kdf;
    std::optional<QString> _passwordHint;
    std::optional<nlohmann::ordered_json> _recoveryBlock;
    int _mkWrapsVersion = 1;
    QString _vaultId;
    QString _lastMkHash;
    // The sealed key file, when it disagrees with mk.json; it replaces mk.json only after
    // a key derived from it has opened the index.
    std::optional<std::pair<QString, MkKdfParams>> _sealedCandidate;
    std::optional<QString> _vaultDekProblem;
};

} // namespace zn
