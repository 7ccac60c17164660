#include "services/vault/encrypted_index_codec.h"

#include "l10n/s.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

VaultError emptyPayload()
{
    return VaultError(VaultError::Kind::format,
                      QStringLiteral("index payload is empty (0 bytes) — the writer never emits an empty index, so this "
                                     "is a half-written file, NOT an empty vault"),
                      QStringLiteral("index_empty"));
}

std::optional<ojson> parseJson(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    ojson json = ojson::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (json.is_discarded())
        return std::nullopt;
    return json;
}

std::optional<QByteArray> readBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

} // namespace

EncryptedIndexCodec::EncryptedIndexCodec(PasswordPrompt askPassword, MasterKeySource masterKey, QString vaultDir)
    : _askPassword(std::move(askPassword)), _masterKey(std::move(masterKey)), _vaultDir(std::move(vaultDir))
{
}

std::shared_ptr<EncryptedIndexCodec> EncryptedIndexCodec::withMkJson(PasswordPrompt askPassword, MasterKeySource masterKey,
                                                                     QString vaultDir)
{
    return std::shared_ptr<EncryptedIndexCodec>(
        new EncryptedIndexCodec(std::move(askPassword), std::move(masterKey), std::move(vaultDir)));
}

QCoro::Task<SecretKey> EncryptedIndexCodec::obtainKey()
{
    if (_cachedKey) {
        const SecretKey cached = *_cachedKey;
        co_return cached;
    }
    const std::optional<SecretKey> held = _masterKey ? _masterKey() : std::nullopt;
    if (held && !held->isNull()) {
        const SecretKey key = *held;
        _cachedKey = key;
        co_return key;
    }
    const QDir dir(_vaultDir);
    const QString keyFile = dir.filePath(QStringLiteral("mk.json"));
    if (!QFileInfo::exists(keyFile))
        throw VaultError(VaultError::Kind::state,
                         S::tr(QStringLiteral("mk.json not found, cannot derive master key"),
                               QStringLiteral("mk.json 不存在，无法派生主密钥")),
                         QStringLiteral("mk_missing"));
    const std::optional<QByteArray> keyText = readBytes(keyFile);
    const std::optional<ojson> keyJson = keyText ? parseJson(QString::fromUtf8(*keyText)) : std::nullopt;
    if (!keyJson || !keyJson->is_object())
        throw VaultError(VaultError::Kind::format, QStringLiteral("mk.json is not a JSON object"));
    const MkKdfParams params = MkKdfParams::fromJson(*keyJson);
    if (!params.iterationsInBounds())
        throw VaultError(VaultError::Kind::state,
                         S::tr(QStringLiteral("The key file asks for %1 key-derivation rounds; only 100,000 to 10,000,000 "
                                              "are allowed."),
                               QStringLiteral("密钥文件要求 %1 轮密钥派生，只允许 100,000 到 10,000,000 轮。"))
                             .arg(params.iter),
                         QStringLiteral("kdf_iterations_out_of_range"));

    const QString prompt = QStringLiteral("请输入主口令以进行同步");
    std::optional<QString> password;
    if (_askPassword) {
        auto ask = _askPassword(prompt);
        password = co_await ask;
    }
    if (!password || password->isEmpty())
        throw VaultError(VaultError::Kind::state, QStringLiteral("SYNC_NEEDS_PASSWORD"), QStringLiteral("SYNC_NEEDS_PASSWORD"));
    auto derive = VaultCrypto::deriveMk(*password, params);
    const SecretKey key = co_await derive;

    // A wrong password would seal remote files under a key no device can open: the key
    // must open the vault's own index before it is used.
    const std::optional<QByteArray> index = readBytes(dir.filePath(QStringLiteral("index.json.enc")));
    if (index && VaultCrypto::looksLikeEnvelope(QString::fromUtf8(*index))) {
        try {
            VaultCrypto::decryptBytesWithDek(key, QString::fromUtf8(*index));
        } catch (...) {
            throw VaultError(VaultError::Kind::state,
                             S::tr(QStringLiteral("The vault password is incorrect."), QStringLiteral("库密码不正确。")),
                             QStringLiteral("SYNC_PASSWORD_INCORRECT"));
        }
    }
    _cachedKey = key;
    co_return key;
}

QCoro::Task<QString> EncryptedIndexCodec::encodeAsync(ojson map)
{
    auto obtain = obtainKey();
    const SecretKey key = co_await obtain;
    co_return VaultCrypto::encryptTextWithDek(key, QString::fromStdString(map.dump()));
}

QCoro::Task<ojson> EncryptedIndexCodec::decodeAsync(QString text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw emptyPayload();
    if (!VaultCrypto::looksLikeEnvelope(trimmed)) {
        const std::optional<ojson> json = parseJson(trimmed);
        if (json && json->is_object())
            throw VaultError(VaultError::Kind::authentication,
                             QStringLiteral("index payload is plain JSON; this vault only reads encrypted index payloads"),
                             QStringLiteral("index_plain_refused"));
        throw corrupt(trimmed);
    }
    auto obtain = obtainKey();
    const SecretKey key = co_await obtain;
    QString plain;
    try {
        plain = VaultCrypto::decryptTextWithDek(key, trimmed);
    } catch (const VaultError& e) {
        if (e.kind() != VaultError::Kind::authentication && e.kind() != VaultError::Kind::argument)
            throw corrupt(trimmed);
        throw VaultError(VaultError::Kind::authentication,
                         QStringLiteral("index payload does not open under this vault's key — damaged, or written by "
                                        "another vault"),
                         QStringLiteral("index_not_authentic"));
    }
    const std::optional<ojson> json = parseJson(plain);
    if (!json)
        throw corrupt(trimmed);
    if (json->is_object())
        co_return *json;
    ojson map = ojson::object();
    map["files"] = ojson::object();
    co_return map;
}

ojson EncryptedIndexCodec::decodeLegacyPlain(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        throw emptyPayload();
    const std::optional<ojson> json = parseJson(trimmed);
    if (!json || !json->is_object())
        throw corrupt(trimmed);
    return *json;
}

} // namespace zn
