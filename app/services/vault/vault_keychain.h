#pragma once
#include "core/credential_store.h"

#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <optional>
#include <stdexcept>

namespace zn {

// A failure of the credential store that the caller is meant to see.
class KeychainError : public std::runtime_error {
public:
    KeychainError(CredentialStore::Status status, const QString& message)
        : std::runtime_error(message.toStdString()), _status(status)
    {
    }
    CredentialStore::Status status() const { return _status; }

private:
    CredentialStore::Status _status;
};

// The per-vault entries of the credential store: the remembered vault password
// ("vault_pwd_" + SHA-256 of the canonical vault path, a JSON object {"pwd","fp"}) and
// the master-key fingerprint of the vault's key file ("mk_fp_" + vault id). Holds no
// state besides the store it talks to (the process-wide one unless a store is given).
// Entries under older spellings of a vault path are moved to the current key when read.
class VaultKeychain {
public:
    explicit VaultKeychain(CredentialStore* store = nullptr);
    static VaultKeychain& instance();

    // Store failures of these reach the caller as KeychainError.
    QCoro::Task<void> savePassword(QString vaultPath, QString password);
    QCoro::Task<void> savePasswordWithFingerprint(QString vaultPath, QString fingerprint, QString password);
    QCoro::Task<std::optional<QString>> readPassword(QString vaultPath);
    // Only a password saved with this same, non-empty fingerprint is handed out.
    QCoro::Task<std::optional<QString>> readPasswordIfFingerprintMatches(QString vaultPath, QString fingerprint);
    QCoro::Task<void> deletePassword(QString vaultPath);

    QCoro::Task<void> saveMkFingerprint(QString vaultId, QString fingerprint); // failure reaches the caller
    QCoro::Task<std::optional<QString>> readMkFingerprint(QString vaultId);     // none on any failure
    QCoro::Task<void> deleteMkFingerprint(QString vaultId);                     // failures swallowed

    static QString keyFor(const QString& vaultPath);
    static QString mkFpKeyFor(const QString& vaultId);
    static QStringList legacyKeysFor(const QString& vaultPath);

private:
    CredentialStore& store() const;
    QCoro::Task<std::optional<nlohmann::ordered_json>> readJson(QString key);
    QCoro::Task<void> writeJson(QString key, nlohmann::ordered_json object);
    QCoro::Task<std::optional<nlohmann::ordered_json>> locate(QString vaultPath);
    QCoro::Task<void> dropLegacy(QString vaultPath);

    CredentialStore* _store;
};

} // namespace zn
