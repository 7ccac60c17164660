#include "services/vault/vault_blobs.h"

#include "services/vault/encrypted_repo_internal.h"
#include "services/vault/vault_context.h"
#include "utils/worker.h"

#include <QDebug>

namespace zn {
namespace {

using namespace repo_detail;

constexpr qint64 kBlobWorkerThreshold = 64 * 1024;

bool isBlobHash(const QString& text)
{
    if (text.size() != 64)
        return false;
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

QCoro::Task<QString> encryptBlobBytes(SecretKey key, QByteArray bytes)
{
    if (bytes.size() > kBlobWorkerThreshold) {
        auto task = runOnWorker([key, bytes] { return VaultCrypto::encryptBytesWithDek(key, bytes); });
        co_return co_await task;
    }
    co_return VaultCrypto::encryptBytesWithDek(key, bytes);
}

} // namespace

QString VaultBlobs::decorationHealPendingFile() const
{
    return _ctx->keyguardDir.isEmpty() ? QString() : _ctx->keyguardDir + QStringLiteral("/decoration_heal_pending");
}

bool VaultBlobs::isDecorationHealPending() const
{
    try {
        const QString file = decorationHealPendingFile();
        return !file.isEmpty() && QFileInfo::exists(file);
    } catch (...) {
        return false;
    }
}

QCoro::Task<void> VaultBlobs::writeVaultBlob(QString key, QByteArray bytes)
{
    if (_ctx->mk.isNull())
        throw lockedForWrite();
    const QString file = _ctx->vaultBlobFile(key, QStringLiteral("Invalid vault blob key: "));
    const SecretKey with = _ctx->vaultDek.isNull() ? _ctx->mk : _ctx->vaultDek;
    auto encrypt = encryptBlobBytes(with, bytes);
    const QString envelope = co_await encrypt;
    auto write = _ctx->writeAtomic(file, envelope); // the writer makes missing folders
    co_await write;
}

QCoro::Task<std::optional<QByteArray>> VaultBlobs::readVaultBlob(QString key)
{
    if (_ctx->mk.isNull())
        co_return std::nullopt;
    const QString file = _ctx->vaultBlobFile(key, QStringLiteral("Invalid vault blob key: "));
    if (!QFileInfo::exists(file))
        co_return std::nullopt;
    const SecretKey dek = _ctx->vaultDek;
    const SecretKey mk = _ctx->mk;
    struct Outcome {
        std::optional<QByteArray> bytes;
        bool fellBack = false;
        QString error;
    };
    // Reading and both decryption attempts run together, on a worker for large files.
    auto work = [file, dek, mk]() -> Outcome {
        Outcome out;
        QString text;
        try {
            text = readTextOrThrow(file);
        } catch (const VaultError& e) {
            out.error = e.message();
            return out;
        }
        if (!dek.isNull()) {
            try {
                out.bytes = VaultCrypto::decryptBytesWithDek(dek, text);
                return out;
            } catch (...) {
                qCDebug(lcVault) << "the vault blob did not open under the vault data key:" << repo_detail::currentErrorText();
            }
        }
        out.fellBack = !dek.isNull();
        try {
            out.bytes = VaultCrypto::decryptBytesWithDek(mk, text);
        } catch (const VaultError& e) {
            out.error = e.message();
        }
        return out;
    };
    Outcome outcome;
    if (QFileInfo(file).size() > kBlobWorkerThreshold) {
        auto task = runOnWorker(work);
        outcome = co_await task;
    } else {
        outcome = work();
    }
    if (outcome.fellBack && !_mkFallbackSeen) {
        _mkFallbackSeen = true;
        qCInfo(lcVault).noquote() << QStringLiteral("vault blob read fell back to the master key (v1 blob or data key "
                                                    "mismatch): ")
                                         + key;
    }
    if (!outcome.bytes)
        qCWarning(lcVault).noquote() << QStringLiteral("vault blob ") + key + QStringLiteral(" does not decrypt: ")
                                            + outcome.error;
    co_return outcome.bytes;
}

QCoro::Task<void> VaultBlobs::writeDecorationBlob(QString sha256Hex, QByteArray bytes)
{
    if (_ctx->mk.isNull())
        throw lockedForWrite();
    if (!isBlobHash(sha256Hex))
        throw VaultError(VaultError::Kind::argument, QStringLiteral("sha256Hex must be 64-char lowercase hex"),
                         QStringLiteral("invalid_hash"));
    // The hash becomes a fixed nonce under the master key: a hash that is not that of the
    // bytes would reuse a nonce for other content, so it is checked here, not trusted.
    QString actual;
    if (bytes.size() > kBlobWorkerThreshold) {
        auto hash = runOnWorker([bytes] { return VaultCrypto::sha256Hex(bytes); });
        actual = co_await hash;
    } else {
        actual = VaultCrypto::sha256Hex(bytes);
    }
    if (actual != sha256Hex)
        throw VaultError(VaultError::Kind::argument, QStringLiteral("sha256Hex does not match the image bytes"),
                         QStringLiteral("hash_mismatch"));
    const QString key = QStringLiteral("decoration_blobs/") + sha256Hex + QStringLiteral(".png");
    const QString file = _ctx->vaultBlobFile(key, QStringLiteral("Invalid decoration blob key: "));
    const QByteArray nonce = QByteArray::fromHex(sha256Hex.left(24).toLatin1());
    const SecretKey mk = _ctx->mk;
    QString envelope;
    if (bytes.size() > kBlobWorkerThreshold) {
        auto encrypt = runOnWorker([mk, bytes, nonce] { return VaultCrypto::encryptBytesWithDekDeterministic(mk, bytes, nonce); });
        envelope = co_await encrypt;
    } else {
        envelope = VaultCrypto::encryptBytesWithDekDeterministic(mk, bytes, nonce);
    }
    auto write = _ctx->writeAtomic(file, envelope);
    co_await write;
}

QCoro::Task<std::optional<QByteArray>> VaultBlobs::readDecorationBlob(QString sha256Hex)
{
    auto read = readVaultBlob(QStringLiteral("decoration_blobs/") + sha256Hex + QStringLiteral(".png"));
    co_return co_await read;
}

} // namespace zn
