#pragma once
#include "core/vault_error.h"

#include <QByteArray>
#include <QString>
#include <QCoro/QCoroTask>
#include <nlohmann/json.hpp>

#include <memory>
#include <vector>

namespace zn {

// A 32-byte AES key held in a buffer that is wiped when the last copy goes away.
// Copies share the buffer; it is never changed after construction, so a key may be
// handed to a worker thread as a plain value.
class SecretKey {
public:
    SecretKey() = default;
    explicit SecretKey(const QByteArray& bytes);
    SecretKey(const unsigned char* data, size_t size);

    bool isNull() const { return !_buffer; }
    int size() const { return _buffer ? int(_buffer->bytes.size()) : 0; }
    const unsigned char* data() const { return _buffer ? _buffer->bytes.data() : nullptr; }
    // A copy of the bytes; the caller wipes it (VaultCrypto::wipe) when done.
    QByteArray copyBytes() const;
    bool operator==(const SecretKey& other) const;

private:
    struct Buffer {
        std::vector<unsigned char> bytes;
        ~Buffer();
    };
    std::shared_ptr<const Buffer> _buffer;
};

// A data key wrapped under another key; every member is base64 text.
struct Wrapped {
    QString ct;
    QString nonce;
    QString mac;

    nlohmann::ordered_json toJson() const; // members ct, nonce, mac in that order
    static Wrapped fromJson(const nlohmann::ordered_json& json); // VaultError type on a missing or non-text member
    bool operator==(const Wrapped&) const = default;
};

// Parameters of the master-key derivation as stored in the vault key file.
struct MkKdfParams {
    QString salt;  // base64 of the salt
    qint64 iter = 0;

    static MkKdfParams newDefault(); // 16 random salt bytes, 600,000 iterations
    nlohmann::ordered_json toJson() const; // salt, iter, kdf
    static MkKdfParams fromJson(const nlohmann::ordered_json& json); // does not read kdf; VaultError type
    // Counts outside these bounds are refused before anything is derived: too few make a
    // tampered key file cheap to attack, too many freeze the unlock.
    bool iterationsInBounds() const;
    bool operator==(const MkKdfParams&) const = default;
};

// The vault's cryptographic primitives: AES-256-GCM envelopes, key wraps, PBKDF2 key
// derivation, HKDF/HMAC and secure random bytes, all over OpenSSL EVP. Stateless and
// thread-safe. Errors are VaultError: argument (key or nonce length), format (not
// JSON/base64), type (JSON of the wrong shape), authentication (wrong key or damage).
class VaultCrypto {
public:
    static constexpr int kKeyLength = 32;
    static constexpr int kNonceLength = 12;
    static constexpr int kTagLength = 16;
    static constexpr int kSaltLength = 16;
    static constexpr qint64 kDefaultIterations = 600000;
    static constexpr qint64 kMinIterations = 100000;
    static constexpr qint64 kMaxIterations = 10000000;
    // Texts longer than this are encrypted and decrypted on a worker.
    static constexpr int kWorkerTextThreshold = 5120;

    // Strict standard base64 with padding; anything else is a format error.
    static QByteArray b64d(QByteArrayView text);
    static QByteArray b64d(const QString& text);
    static QString b64e(QByteArrayView bytes);
    static QByteArray randBytes(int count);
    static void wipe(QByteArray& bytes);

    // Forwards to utils/sha256.h.
    static QByteArray sha256(QByteArrayView data);
    static QString sha256Hex(QByteArrayView data); // 64 lowercase hex digits
    static QByteArray hmacSha256(QByteArrayView key, QByteArrayView data);
    static QByteArray hkdfSha256(QByteArrayView ikm, QByteArrayView salt, QByteArrayView info, int length);
    static QByteArray pbkdf2HmacSha256(QByteArrayView password, QByteArrayView salt, qint64 iterations, int length);

    // Raw AES-256-GCM, empty associated data.
    struct Sealed {
        QByteArray ct;
        QByteArray tag;
    };
    static Sealed aesGcmEncrypt(const SecretKey& key, QByteArrayView nonce, QByteArrayView plaintext);
    static QByteArray aesGcmDecrypt(const SecretKey& key, QByteArrayView nonce, QByteArrayView ct, QByteArrayView tag);

    // The envelope: {"nonce","mac","ct"} compact JSON of base64 members. Readers also take
    // the older form (base64 of that JSON), members in any order and white space.
    static QString encryptTextWithDek(const SecretKey& key, const QString& text);
    static QString decryptTextWithDek(const SecretKey& key, const QString& envelope);
    static QString encryptBytesWithDek(const SecretKey& key, QByteArrayView bytes);
    static QByteArray decryptBytesWithDek(const SecretKey& key, const QString& envelope);
    // Same key and text give the same envelope. The nonce is keyed (HMAC under a key
    // derived from the encryption key), so the envelope does not let anyone confirm a
    // guessed plaintext the way a plain hash of the text would.
    static QString encryptTextWithDekDeterministic(const SecretKey& key, const QString& text);
    static QString encryptBytesWithDekDeterministic(const SecretKey& key, QByteArrayView bytes, QByteArrayView fixedNonce);
    static QByteArray deterministicNonce(const SecretKey& key, QByteArrayView plaintext);

    static Wrapped wrapDek(const SecretKey& key, const SecretKey& dek);
    static SecretKey unwrapDek(const SecretKey& key, const Wrapped& wrapped);

    // PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes, always on a worker.
    static QCoro::Task<SecretKey> deriveMk(QString password, MkKdfParams params);
    static SecretKey deriveMkBlocking(const QString& password, const MkKdfParams& params); // worker body

    // Worker entries for large texts.
    static QCoro::Task<QString> encryptStringOnWorker(SecretKey key, QString text);
    static QCoro::Task<nlohmann::ordered_json> decryptAndParseOnWorker(SecretKey key, QString envelope);
    static nlohmann::ordered_json decryptAndParse(const SecretKey& key, const QString& envelope); // VaultError type when not an object
    // Inline for short texts, on a worker above the threshold.
    static QCoro::Task<QString> encryptTextAuto(SecretKey key, QString text);
    static QCoro::Task<QString> decryptTextAuto(SecretKey key, QString envelope);

    // True when the text (after leading white space) is a JSON object with ct, nonce and mac.
    static bool looksLikeEnvelope(const QString& text);
};

} // namespace zn
