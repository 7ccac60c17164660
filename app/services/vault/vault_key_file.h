#pragma once
#include "services/vault/vault_crypto.h"

#include <QString>
#include <nlohmann/json.hpp>

#include <optional>

namespace zn {

// What the vault key file (mk.json) holds: the key derivation parameters, the password
// hint, the recovery block and the version of the key wraps. parse() is the file's only
// reader; it throws VaultError (format: not JSON; type: a member of the wrong kind) and
// checks nothing beyond the shape, so the iteration bounds stay with the caller.
// A value type, safe on any thread.
struct VaultKeyFile {
    MkKdfParams kdf;
    std::optional<QString> hint;
    std::optional<nlohmann::ordered_json> recovery;
    int wrapsVersion = 1;

    static VaultKeyFile parse(const QString& text);
};

} // namespace zn
