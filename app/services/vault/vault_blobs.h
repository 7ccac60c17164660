#pragma once
#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

namespace zn {

struct VaultContext;

// Vault blobs: data other subsystems keep inside the vault under a key of their choice,
// sealed under the vault data key (the master key when there is none), and decoration
// images, stored under the hash of their bytes and sealed under the master key.
// A key is a relative path of safe names; anything else is refused before a path exists.
// The context must outlive the part. UI thread only; large payloads go to a worker.
class VaultBlobs {
public:
    explicit VaultBlobs(VaultContext* ctx) : _ctx(ctx) {}

    QCoro::Task<void> writeVaultBlob(QString key, QByteArray bytes);
    // None when locked, missing, or when it opens under neither key.
    QCoro::Task<std::optional<QByteArray>> readVaultBlob(QString key);
    // The hash must be the SHA-256 of the bytes (it is checked): it makes the nonce.
    QCoro::Task<void> writeDecorationBlob(QString sha256Hex, QByteArray bytes);
    QCoro::Task<std::optional<QByteArray>> readDecorationBlob(QString sha256Hex);
    // Set while decoration blobs wait to be sealed under a new master key.
    bool isDecorationHealPending() const;
    QString decorationHealPendingFile() const;

private:
    VaultContext* _ctx;
    bool _mkFallbackSeen = false;
};

} // namespace zn
