#include "services/vault/recovery_key_codec.h"

#include "services/vault/vault_crypto.h"

#include <cstring>
#include <vector>

namespace zn {
namespace {

constexpr char kRecoveryAlphabet[] = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

QByteArray checksumOf(const QByteArray& payload)
{
    return VaultCrypto::sha256(VaultCrypto::sha256(payload)).left(4);
}

QString base58Encode(const QByteArray& bytes)
{
    qsizetype zeros = 0;
    while (zeros < bytes.size() && bytes[zeros] == 0)
        ++zeros;
    // Repeated division of the big-endian number by 58; digits come out least significant first.
    std::vector<unsigned char> digits;
    for (qsizetype i = zeros; i < bytes.size(); ++i) {
        unsigned carry = static_cast<unsigned char>(bytes[i]);
        for (unsigned char& d : digits) {
            carry += unsigned(d) << 8;
            d = static_cast<unsigned char>(carry % 58);
            carry /= 58;
        }
        while (carry) {
            digits.push_back(static_cast<unsigned char>(carry % 58));
            carry /= 58;
        }
    }
    QString out(zeros, QLatin1Char('1'));
    for (auto it = digits.rbegin(); it != digits.rend(); ++it)
        out.append(QLatin1Char(kRecoveryAlphabet[*it]));
    return out;
}

std::optional<QByteArray> base58Decode(const QString& text)
{
    qsizetype ones = 0;
    while (ones < text.size() && text[ones] == QLatin1Char('1'))
        ++ones;
    std::vector<unsigned char> bytes; // least significant first
    for (qsizetype i = ones; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const char* hit = c < 128 ? std::strchr(kRecoveryAlphabet, int(c)) : nullptr;
        if (!hit || c == 0)
            return std::nullopt;
        unsigned carry = unsigned(hit - kRecoveryAlphabet);
        for (unsigned char& b : bytes) {
            carry += unsigned(b) * 58;
            b = static_cast<unsigned char>(carry & 0xFF);
            carry >>= 8;
        }
        while (carry) {
            bytes.push_back(static_cast<unsigned char>(carry & 0xFF));
            carry >>= 8;
        }
    }
    QByteArray out(ones, '\0');
    for (auto it = bytes.rbegin(); it != bytes.rend(); ++it)
        out.append(static_cast<char>(*it));
    return out;
}

} // namespace

QByteArray RecoveryKey::generate()
{
    return VaultCrypto::randBytes(kPayloadSize);
}

QString RecoveryKey::encode(const QByteArray& payload)
{
    const QString b58 = base58Encode(payload + checksumOf(payload));
    QStringList groups;
    for (qsizetype i = 0; i < b58.size(); i += 5)
        groups.append(b58.mid(i, 5));
    return groups.join(QLatin1Char('-'));
}

std::optional<QByteArray> RecoveryKey::decode(const QString& text)
{
    QString compact;
    compact.reserve(text.size());
    for (const QChar c : text)
        if (c != QLatin1Char('-') && !c.isSpace())
            compact.append(c);
    if (compact.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> raw = base58Decode(compact);
    if (!raw || raw->size() < 5)
        return std::nullopt;
    const QByteArray payload = raw->left(raw->size() - 4);
    if (checksumOf(payload) != raw->right(4))
        return std::nullopt;
    // Every key this program makes holds 32 bytes; anything else is not a vault key.
    if (payload.size() != kPayloadSize)
        return std::nullopt;
    return payload;
}

} // namespace zn
