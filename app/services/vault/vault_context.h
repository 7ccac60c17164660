#pragma once
#include "services/vault/index_record.h"
#include "services/vault/vault_crypto.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace zn {

class VaultKeychain;

// What every part of an open vault shares: the folder and the files in it, the keys held
// in memory, the index in memory, the collaborators handed in at construction and the
// alive flag. Owned by EncryptedRepo and handed to its parts by pointer; it outlives them.
// It is also the one place where note ids, attachment names and blob keys become paths:
// a bad id or name is refused (VaultError argument) before anything is read or written.
// UI thread only.
struct VaultContext {
    using PasswordPrompt = std::function<QCoro::Task<std::optional<QString>>(const QString& prompt)>;
    using AtomicWriter = std::function<QCoro::Task<void>(QString path, QString text)>;
    using RecordPtr = std::shared_ptr<IndexRecord>;

    VaultContext(PasswordPrompt askPassword, AtomicWriter writeAtomic);
    VaultContext(const VaultContext&) = delete;
    VaultContext& operator=(const VaultContext&) = delete;

    PasswordPrompt askPassword;
    AtomicWriter writeAtomic;
    std::function<qint64()> nowMs;   // null: the system clock
    VaultKeychain* keychainOverride = nullptr; // null: VaultKeychain::instance()
    qint64 newKeyIterations = 0;     // key changes; 0: the default

    // The vault folder and its fixed files, set while the vault opens.
    QString root;
    QString notesDir;
    QString trashDir;
    QString indexEnc;
    QString mkParamsJson;
    QString attRoot;
    QString keyguardDir;
    QString mkSealedFile;
    QString mkFingerprintFile;
    QString vaultIdFile;
    QString vaultDekSealedFile;
    QString indexSnapshotsDir;

    // The keys in memory: the master key proved on the index, and the vault data key.
    SecretKey mk;
    SecretKey vaultDek;
    bool rotationInProgress = false;
    // Locked in place (auto-lock): no key is held and nothing may ask for the password.
    bool locked = false;

    // The index in memory, and the ids inserted since the last index save.
    QList<RecordPtr> records;
    QSet<QString> pendingInsertIds;

    // False once the repository is destroyed: tasks nobody awaits check it after every
    // suspension before they touch the vault again.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    QString path(const QString& relative) const;
    qint64 now() const;
    VaultKeychain& keychain() const;

    // The first record of the id in the in-memory index, or null.
    RecordPtr findRecord(const QString& id) const;

    // ---- names and paths ----
    static bool isValidNoteId(const QString& id);
    // One path component: not empty, not "." or "..", no "/" or "\", NUL or control character.
    static bool isSafeFileName(const QString& name);
    static bool isUnsafeVaultBlobKey(const QString& key);
    static void checkNoteId(const QString& id);
    static void checkAttachmentName(const QString& name);
    QString noteFile(const QString& id, const char* suffix) const;
    QString trashFile(const QString& id, const char* suffix) const;
    QString historyDir(const QString& id) const;
    QString noteAttachmentDir(const QString& id) const;
    QString attachmentFile(const QString& id, const QString& name) const;
    QString attPath(const QString& id, const QString& name) const; // makes the note's folder
    QString vaultBlobFile(const QString& key, const QString& what) const;

private:
    // Where each id stands in records, for findRecord: made once a few lookups found the
    // list unchanged (its buffer and length), and checked on every hit, so any change of
    // records is safe; a miss or a failed check falls back to a scan.
    mutable QHash<QString, qsizetype> _recordPositions;
    mutable const RecordPtr* _recordPositionsData = nullptr;
    mutable qsizetype _recordPositionsSize = -1;
    mutable int _recordScans = 0;
};

} // namespace zn
