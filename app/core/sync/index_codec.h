#pragma once
#include "core/vault_error.h"

#include <QString>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

namespace zn {

// How the sync engine turns its remote index and vault meta maps into stored text and
// back. No state of its own; one implementation per kind of vault.
class IndexCodec {
public:
    virtual ~IndexCodec() = default;
    virtual QCoro::Task<QString> encodeAsync(nlohmann::ordered_json map) = 0;
    // Never answers an empty map for a payload it cannot read: that is an error.
    virtual QCoro::Task<nlohmann::ordered_json> decodeAsync(QString text) = 0;

    // The error (returned, not thrown) for a payload that is neither a readable envelope
    // nor a JSON object: the remote index is damaged, never empty.
    static VaultError corrupt(const QString& payload)
    {
        return VaultError(VaultError::Kind::format,
                          QStringLiteral("index payload is neither decryptable ciphertext nor a JSON object (%1 chars) "
                                         "— treating as corrupt, NOT as empty")
                              .arg(payload.size()),
                          QStringLiteral("index_corrupt"));
    }
};

} // namespace zn
