#include "services/vault/vault_keychain.h"

#include "services/vault/vault_paths.h"

#include "utils/sha256.h"

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

QString keychainHash(const QString& text)
{
    return sha256HexOfText(text);
}

[[noreturn]] void throwStatus(CredentialStore::Status status, const QString& what, const QString& message)
{
    throw KeychainError(status, what + (message.isEmpty() ? QString() : QStringLiteral(": ") + message));
}

std::optional<QString> textMember(const ojson& object, const char* name)
{
    auto it = object.find(name);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

} // namespace

VaultKeychain::VaultKeychain(CredentialStore* store) : _store(store) {}

VaultKeychain& VaultKeychain::instance()
{
    static VaultKeychain keychain;
    return keychain;
}

CredentialStore& VaultKeychain::store() const
{
    return _store ? *_store : CredentialStore::instance();
}

QString VaultKeychain::keyFor(const QString& vaultPath)
{
    return QStringLiteral("vault_pwd_") + keychainHash(canonVaultPathForKey(vaultPath));
}

QString VaultKeychain::mkFpKeyFor(const QString& vaultId)
{
    return QStringLiteral("mk_fp_") + vaultId;
}

QStringList VaultKeychain::legacyKeysFor(const QString& vaultPath)
{
    const QString current = keyFor(vaultPath);
    QStringList keys;
    for (const QString& form : {vaultPath, canonVaultPathForKey(vaultPath)}) {
        for (const QString& spelling : vaultPathSpellings(form)) {
            const QString key = QStringLiteral("vault_pwd_") + keychainHash(spelling);
            if (key != current && !keys.contains(key))
                keys.append(key);
        }
    }
    return keys;
}

QCoro::Task<std::optional<ojson>> VaultKeychain::readJson(QString key)
{
    auto read = store().read(key);
    const CredentialStore::ReadResult result = co_await read;
    if (result.status == CredentialStore::Status::notFound)
        co_return std::nullopt;
    if (!result.ok())
        throwStatus(result.status, QStringLiteral("Credential store read failed"), result.message);
    if (result.value.isEmpty())
        co_return std::nullopt;
    const QByteArray utf8 = result.value.toUtf8();
    ojson json = ojson::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        co_return std::nullopt;
    co_return json;
}

QCoro::Task<void> VaultKeychain::writeJson(QString key, ojson object)
{
    const QString value = QString::fromStdString(object.dump());
    auto write = store().write(key, value);
    const CredentialStore::Status status = co_await write;
    if (status != CredentialStore::Status::ok)
        throwStatus(status, QStringLiteral("Credential store write failed"), {});
}

QCoro::Task<std::optional<ojson>> VaultKeychain::locate(QString vaultPath)
{
    const QString current = keyFor(vaultPath);
    auto readCurrent = readJson(current);
    if (auto entry = co_await readCurrent)
        co_return entry;
    for (const QString& legacy : legacyKeysFor(vaultPath)) {
        auto readLegacy = readJson(legacy);
        std::optional<ojson> entry = co_await readLegacy;
        if (!entry)
            continue;
        ojson migrated = ojson::object();
        for (auto it = entry->begin(); it != entry->end(); ++it)
            if (it.value().is_string())
                migrated[it.key()] = it.value();
        try {
            auto write = writeJson(current, migrated);
            co_await write;
        } catch (const KeychainError&) {
            co_return entry; // the legacy entry stays where it is
        }
        auto remove = store().remove(legacy);
        co_await remove;
        co_return entry;
    }
    co_return std::nullopt;
}

QCoro::Task<void> VaultKeychain::dropLegacy(QString vaultPath)
{
    for (const QString& legacy : legacyKeysFor(vaultPath))
    {
        auto remove = store().remove(legacy); // each failure on its own is ignored
        co_await remove;
    }
}

QCoro::Task<void> VaultKeychain::savePassword(QString vaultPath, QString password)
{
    auto save = savePasswordWithFingerprint(vaultPath, QString(), password);
    co_await save;
}

QCoro::Task<void> VaultKeychain::savePasswordWithFingerprint(QString vaultPath, QString fingerprint, QString password)
{
    ojson entry = ojson::object();
    entry["pwd"] = password.toStdString();
    entry["fp"] = fingerprint.toStdString();
    auto write = writeJson(keyFor(vaultPath), entry);
    co_await write;
    auto drop = dropLegacy(vaultPath);
    co_await drop;
}

QCoro::Task<std::optional<QString>> VaultKeychain::readPassword(QString vaultPath)
{
    auto find = locate(vaultPath);
    const std::optional<ojson> entry = co_await find;
    if (!entry)
        co_return std::nullopt;
    if (entry->contains("pwd"))
        co_return textMember(*entry, "pwd");
    co_return textMember(*entry, "value");
}

QCoro::Task<std::optional<QString>> VaultKeychain::readPasswordIfFingerprintMatches(QString vaultPath, QString fingerprint)
{
    auto find = locate(vaultPath);
    const std::optional<ojson> entry = co_await find;
    if (!entry || fingerprint.isEmpty())
        co_return std::nullopt;
    const std::optional<QString> pwd = textMember(*entry, "pwd");
    const QString fp = textMember(*entry, "fp").value_or(QString());
    if (!pwd || pwd->isEmpty() || fp.isEmpty() || fp != fingerprint)
        co_return std::nullopt;
    co_return pwd;
}

QCoro::Task<void> VaultKeychain::deletePassword(QString vaultPath)
{
    auto remove = store().remove(keyFor(vaultPath));
    const CredentialStore::Status status = co_await remove;
    if (status != CredentialStore::Status::ok && status != CredentialStore::Status::notFound)
        throwStatus(status, QStringLiteral("Credential store delete failed"), {});
    auto drop = dropLegacy(vaultPath);
    co_await drop;
}

QCoro::Task<void> VaultKeychain::saveMkFingerprint(QString vaultId, QString fingerprint)
{
    auto write = store().write(mkFpKeyFor(vaultId), fingerprint);
    const CredentialStore::Status status = co_await write;
    if (status != CredentialStore::Status::ok)
        throwStatus(status, QStringLiteral("Credential store write failed"), {});
}

QCoro::Task<std::optional<QString>> VaultKeychain::readMkFingerprint(QString vaultId)
{
    auto read = store().read(mkFpKeyFor(vaultId));
    const CredentialStore::ReadResult result = co_await read;
    if (!result.ok())
        co_return std::nullopt;
    co_return result.value;
}

QCoro::Task<void> VaultKeychain::deleteMkFingerprint(QString vaultId)
{
    auto remove = store().remove(mkFpKeyFor(vaultId));
    co_await remove;
}

} // namespace zn
