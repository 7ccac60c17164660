#pragma once
#include "core/sync/index_codec.h"
#include "services/vault/vault_crypto.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>

namespace zn {

// The remote index codec of an encrypted vault: maps become the encrypted envelope of
// their compact JSON under the vault's master key, and only such envelopes are read
// back. A payload that does not open under the key is an error (damaged, or written by
// another vault), never "no records"; plain JSON is refused here and read only by the
// explicit legacy reader below. The key comes from the open repository or, failing
// that, from the vault password, checked on the vault's index before it is cached.
// Used on the UI thread's event loop.
class EncryptedIndexCodec : public IndexCodec {
public:
    using PasswordPrompt = std::function<QCoro::Task<std::optional<QString>>(const QString& prompt)>;
    using MasterKeySource = std::function<std::optional<SecretKey>()>;

    static std::shared_ptr<EncryptedIndexCodec> withMkJson(PasswordPrompt askPassword, MasterKeySource masterKey,
                                                           QString vaultDir);

    QCoro::Task<QString> encodeAsync(nlohmann::ordered_json map) override;
    QCoro::Task<nlohmann::ordered_json> decodeAsync(QString text) override;
    // Forgets the cached key; sync calls it after the master password changed.
    void invalidateCache() { _cachedKey.reset(); }

    // A remote index written before the vault encrypted it: a JSON object in the clear.
    // Only for the one-time migration of such a remote; never a fallback of decodeAsync.
    static nlohmann::ordered_json decodeLegacyPlain(const QString& text);

private:
    EncryptedIndexCodec(PasswordPrompt askPassword, MasterKeySource masterKey, QString vaultDir);
    QCoro::Task<SecretKey> obtainKey();

    PasswordPrompt _askPassword;
    MasterKeySource _masterKey;
    QString _vaultDir;
    std::optional<SecretKey> _cachedKey;
};

} // namespace zn
