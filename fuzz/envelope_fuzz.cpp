// The encrypted envelope reader: any text as an envelope under a fixed key, the compact
// fast path checked against a plain JSON reading of the same text, and the input as a
// plaintext that must come back from its own envelope.
#include "fuzz_support.h"
#include "services/vault/vault_crypto.h"

#include <nlohmann/json.hpp>

using namespace zn;
using ojson = nlohmann::ordered_json;

namespace {

const SecretKey& fixedKey()
{
    static const SecretKey key(QByteArray(VaultCrypto::kKeyLength, '\x5a'));
    return key;
}

std::optional<QByteArray> openOrNone(const QString& envelope)
{
    try {
        return VaultCrypto::decryptBytesWithDek(fixedKey(), envelope);
    } catch (const VaultError&) {
        return std::nullopt;
    }
}

// What a JSON envelope holds, read member by member through the JSON library.
std::optional<QByteArray> openThroughJson(const QByteArray& utf8)
{
    const ojson json = ojson::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return std::nullopt;
    auto member = [&](const char* name) {
        auto it = json.find(name);
        if (it == json.end() || !it->is_string())
            throw VaultError(VaultError::Kind::type, QStringLiteral("missing"));
        return VaultCrypto::b64d(QByteArrayView(QByteArray::fromStdString(it->get<std::string>())));
    };
    try {
        const QByteArray ct = member("ct");
        const QByteArray nonce = member("nonce");
        const QByteArray mac = member("mac");
        return VaultCrypto::aesGcmDecrypt(fixedKey(), nonce, ct, mac);
    } catch (const VaultError&) {
        return std::nullopt;
    }
}

void readHostileEnvelope(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    const std::optional<QByteArray> opened = openOrNone(text);
    try {
        (void)VaultCrypto::decryptTextWithDek(fixedKey(), text);
    } catch (const VaultError&) {
        // refused: fine, as long as it does not crash
    }
    try {
        (void)VaultCrypto::decryptAndParse(fixedKey(), text);
    } catch (const VaultError&) {
    }
    (void)VaultCrypto::looksLikeEnvelope(text);
    if (opened)
        fuzz::check(VaultCrypto::looksLikeEnvelope(text) || !text.trimmed().startsWith(u'{'),
                    "an opened JSON envelope does not look like one");
    // Escapes inside the members are JSON the writer never makes; the fast path refuses them.
    const QByteArray utf8 = text.toUtf8();
    if (!utf8.contains('\\') && utf8.startsWith("{")) {
        const std::optional<QByteArray> reference = openThroughJson(utf8);
        fuzz::check(opened.has_value() == reference.has_value(), "envelope readers disagree on acceptance",
                    QString::fromUtf8(utf8.left(200)));
        if (opened)
            fuzz::check(*opened == *reference, "envelope readers disagree on the plaintext");
    }
}

void roundTrip(const QByteArray& bytes)
{
    const QString sealed = VaultCrypto::encryptBytesWithDek(fixedKey(), bytes);
    fuzz::check(VaultCrypto::looksLikeEnvelope(sealed), "a fresh envelope does not look like one");
    fuzz::check(VaultCrypto::decryptBytesWithDek(fixedKey(), sealed) == bytes, "bytes changed through an envelope");
    const QString text = QString::fromUtf8(bytes);
    const QString det = VaultCrypto::encryptTextWithDekDeterministic(fixedKey(), text);
    fuzz::check(det == VaultCrypto::encryptTextWithDekDeterministic(fixedKey(), text), "deterministic envelope varies");
    fuzz::check(VaultCrypto::decryptTextWithDek(fixedKey(), det) == text, "text changed through an envelope");
    // The older form: base64 of the JSON text.
    fuzz::check(VaultCrypto::decryptBytesWithDek(fixedKey(), VaultCrypto::b64e(sealed.toUtf8())) == bytes,
                "bytes changed through an older-form envelope");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    readHostileEnvelope(bytes);
    roundTrip(bytes);
    return 0;
}
