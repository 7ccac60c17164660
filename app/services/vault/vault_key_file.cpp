#include "services/vault/vault_key_file.h"

#include "core/vault_error.h"

namespace zn {

using ojson = nlohmann::ordered_json;

VaultKeyFile VaultKeyFile::parse(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const ojson json = ojson::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (json.is_discarded())
        throw VaultError(VaultError::Kind::format, QStringLiteral("mk.json is not valid JSON"));
    if (!json.is_object())
        throw VaultError(VaultError::Kind::type, QStringLiteral("mk.json is not a JSON object"));
    VaultKeyFile file;
    file.kdf = MkKdfParams::fromJson(json);
    if (auto it = json.find("hint"); it != json.end() && !it->is_null()) {
        if (!it->is_string())
            throw VaultError(VaultError::Kind::type, QStringLiteral("mk.json member \"hint\" is not a string"));
        file.hint = QString::fromStdString(it->get<std::string>());
    }
    if (auto it = json.find("recovery"); it != json.end() && !it->is_null()) {
        if (!it->is_object())
            throw VaultError(VaultError::Kind::type, QStringLiteral("mk.json member \"recovery\" is not an object"));
        file.recovery = *it;
    }
    if (auto it = json.find("wrapsVersion"); it != json.end() && !it->is_null()) {
        if (!it->is_number_integer())
            throw VaultError(VaultError::Kind::type, QStringLiteral("mk.json member \"wrapsVersion\" is not an integer"));
        file.wrapsVersion = it->get<int>();
    }
    return file;
}

} // namespace zn
