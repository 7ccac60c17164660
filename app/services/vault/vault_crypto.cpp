#include "services/vault/vault_crypto.h"

#include "utils/worker.h"
#include "utils/json_number.h"
#include "utils/sha256.h"

#include <QStringDecoder>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/params.h>
#include <openssl/rand.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

[[noreturn]] void cryptoFail(VaultError::Kind kind, const char* message)
{
    throw VaultError(kind, QString::fromLatin1(message));
}

const unsigned char* u8(QByteArrayView v) { return reinterpret_cast<const unsigned char*>(v.data()); }

// The cipher is fetched once; fetching on every call costs more than a small encryption.
const EVP_CIPHER* gcmCipher()
{
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr);
    if (!cipher)
        cryptoFail(VaultError::Kind::argument, "AES-256-GCM is not available");
    return cipher;
}

struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
};

void checkKey(const SecretKey& key)
{
    if (key.size() != VaultCrypto::kKeyLength)
        cryptoFail(VaultError::Kind::argument, "AES-256-GCM key must be exactly 32 bytes");
}

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Decoding table of the standard alphabet; 64 marks a character outside it.
struct B64Table {
    unsigned char v[256];
    constexpr B64Table() : v()
    {
        for (int i = 0; i < 256; ++i)
            v[i] = 64;
        for (int i = 0; i < 64; ++i)
            v[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<unsigned char>(i);
    }
};
constexpr B64Table kB64;

// The same per position in a group of four, its six bits already in place; a character
// outside the alphabet sets bit 24. Four lookups and an OR decode a group.
constexpr std::uint32_t kB64Bad = 1u << 24;
struct B64GroupTable {
    std::uint32_t v[4][256];
    constexpr B64GroupTable() : v()
    {
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 256; ++c)
                v[k][c] = kB64.v[c] == 64 ? kB64Bad : std::uint32_t(kB64.v[c]) << (18 - 6 * k);
    }
};
constexpr B64GroupTable kB64Group;

// Two output characters for every twelve input bits.
struct B64PairTable {
    char16_t v[4096][2];
    constexpr B64PairTable() : v()
    {
        for (int i = 0; i < 4096; ++i) {
            v[i][0] = char16_t(kBase64Alphabet[i >> 6]);
            v[i][1] = char16_t(kBase64Alphabet[i & 63]);
        }
    }
};
constexpr B64PairTable kB64Pairs;

// Standard base64 with '=' padding, the text EVP_EncodeBlock gives; returns the end.
char16_t* encodeB64(const unsigned char* in, size_t n, char16_t* out)
{
    size_t i = 0;
    for (; i + 3 <= n; i += 3, out += 4) {
        const unsigned v = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8 | in[i + 2];
        std::memcpy(out, kB64Pairs.v[v >> 12], 4);
        std::memcpy(out + 2, kB64Pairs.v[v & 0xFFF], 4);
    }
    if (n - i == 1) {
        const unsigned v = unsigned(in[i]) << 16;
        out[0] = char16_t(kBase64Alphabet[v >> 18]);
        out[1] = char16_t(kBase64Alphabet[(v >> 12) & 63]);
        out[2] = out[3] = u'=';
        out += 4;
    } else if (n - i == 2) {
        const unsigned v = unsigned(in[i]) << 16 | unsigned(in[i + 1]) << 8;
        out[0] = char16_t(kBase64Alphabet[v >> 18]);
        out[1] = char16_t(kBase64Alphabet[(v >> 12) & 63]);
        out[2] = char16_t(kBase64Alphabet[(v >> 6) & 63]);
        out[3] = u'=';
        out += 4;
    }
    return out;
}

char16_t* putText(char16_t* out, QStringView text)
{
    std::memcpy(out, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    return out + text.size();
}

// Strict base64 read in pieces, so large texts decode straight into the cipher. Length and
// padding are checked at construction, characters as they are decoded; only the
// canonical encoding is accepted (unused low bits of the last character are zero).
template <typename Ch>
class B64Reader {
public:
    B64Reader(const Ch* s, qsizetype n) : _s(s), _n(n)
    {
        if (n % 4 != 0)
            cryptoFail(VaultError::Kind::format, "Invalid base64 (length)");
        if (n == 0)
            return;
        if (s[n - 1] == Ch('='))
            ++_pad;
        if (s[n - 2] == Ch('='))
            ++_pad;
        const qsizetype dataLen = n - _pad;
        if ((_pad == 1 && (val(dataLen - 1) & 0x3)) || (_pad == 2 && (val(dataLen - 1) & 0xF)))
            cryptoFail(VaultError::Kind::format, "Invalid base64 (padding)");
        _full = _pad ? n - 4 : n;
    }

    qsizetype size() const { return _n / 4 * 3 - _pad; }
    bool atEnd() const { return _pos >= _n; }

    // Decodes into out (room for at least 3 bytes) and answers the count written.
    qsizetype next(unsigned char* out, qsizetype room)
    {
        using U = std::make_unsigned_t<Ch>;
        const qsizetype groups = std::min((_full - _pos) / 4, room / 3);
        const Ch* s = _s + _pos;
        unsigned char* o = out;
        unsigned wide = 0;
        std::uint32_t bad = 0;
        for (qsizetype g = 0; g < groups; ++g, s += 4, o += 3) {
            const unsigned a = U(s[0]), b = U(s[1]), c = U(s[2]), d = U(s[3]);
            wide |= a | b | c | d;
            const std::uint32_t v = kB64Group.v[0][a & 0xFF] | kB64Group.v[1][b & 0xFF] | kB64Group.v[2][c & 0xFF]
                                    | kB64Group.v[3][d & 0xFF];
            bad |= v;
            o[0] = static_cast<unsigned char>(v >> 16);
            o[1] = static_cast<unsigned char>(v >> 8);
            o[2] = static_cast<unsigned char>(v);
        }
        _pos += groups * 4;
        if (_pos == _full && _pad && room - (o - out) >= 3 - _pad) {
            const qsizetype i = _n - 4;
            const unsigned a = val(i), b = val(i + 1), c = _pad == 1 ? val(i + 2) : 0;
            if ((a | b | c) & 64u)
                bad |= kB64Bad;
            const unsigned v = (a << 18) | (b << 12) | (c << 6);
            *o++ = static_cast<unsigned char>(v >> 16);
            if (_pad == 1)
                *o++ = static_cast<unsigned char>(v >> 8);
            _pos = _n;
        }
        if ((wide & ~0xFFu) || (bad & kB64Bad))
            cryptoFail(VaultError::Kind::format, "Invalid base64 (character)");
        return o - out;
    }

private:
    unsigned val(qsizetype i) const
    {
        const auto c = static_cast<std::make_unsigned_t<Ch>>(_s[i]);
        return c < 256 ? kB64.v[c] : 64u;
    }

    const Ch* _s;
    qsizetype _n;
    qsizetype _pad = 0;
    qsizetype _full = 0;
    qsizetype _pos = 0;
};

template <typename Ch>
QByteArray b64decode(const Ch* s, qsizetype n)
{
    B64Reader<Ch> reader(s, n);
    QByteArray out(reader.size(), Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    qsizetype pos = 0;
    while (!reader.atEnd())
        pos += reader.next(o + pos, out.size() - pos);
    return out;
}

// Large texts are sealed and opened in pieces of this size: no whole-size ciphertext
// buffer, and each piece is still in cache when it is encoded or decrypted.
constexpr int kPiece = 3 * 8192;

// The envelope in the compact JSON an ordinary encoder gives (base64 needs no escaping),
// the ciphertext encoded into the text as it is produced.
QString sealEnvelope(const SecretKey& key, QByteArrayView nonce, QByteArrayView plaintext)
{
    checkKey(key);
    if (nonce.size() != VaultCrypto::kNonceLength)
        cryptoFail(VaultError::Kind::argument, "Nonce must be exactly 12 bytes");
    if (plaintext.size() > INT_MAX - 64)
        cryptoFail(VaultError::Kind::argument, "Plaintext too large");
    static constexpr QStringView kA = u"{\"nonce\":\"";
    static constexpr QStringView kB = u"\",\"mac\":\"";
    static constexpr QStringView kC = u"\",\"ct\":\"";
    static constexpr QStringView kEnd = u"\"}";
    const qsizetype ctChars = (plaintext.size() + 2) / 3 * 4;
    QString out(kA.size() + 16 + kB.size() + 24 + kC.size() + ctChars + kEnd.size(), Qt::Uninitialized);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    o = putText(o, kA);
    o = encodeB64(u8(nonce), size_t(nonce.size()), o);
    o = putText(o, kB);
    char16_t* macAt = o;
    o = putText(o + 24, kC);

    CipherCtx c;
    bool ok = c.ctx && EVP_EncryptInit_ex2(c.ctx, gcmCipher(), key.data(), u8(nonce), nullptr) == 1;
    unsigned char piece[kPiece];
    const unsigned char* in = u8(plaintext);
    for (qsizetype pos = 0; ok && pos < plaintext.size();) {
        const int len = int(std::min<qsizetype>(kPiece, plaintext.size() - pos));
        int written = 0;
        ok = EVP_EncryptUpdate(c.ctx, piece, &written, in + pos, len) == 1 && written == len;
        if (ok)
            o = encodeB64(piece, size_t(len), o);
        pos += len;
    }
    unsigned char tag[VaultCrypto::kTagLength];
    int fin = 0;
    ok = ok && EVP_EncryptFinal_ex(c.ctx, piece, &fin) == 1 && fin == 0;
    ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, VaultCrypto::kTagLength, tag) == 1;
    if (!ok)
        cryptoFail(VaultError::Kind::state, "AES-256-GCM encryption failed");
    encodeB64(tag, sizeof tag, macAt);
    putText(o, kEnd);
    return out;
}

struct EnvelopeParts {
    QByteArray nonce;
    QByteArray mac;
    QByteArray ct;
};

struct CompactSpans {
    QStringView nonce, mac, ct;
};

// The compact form this program writes, found without a JSON parser (base64 holds no
// quote or backslash, so a match is exactly the JSON object it looks like).
bool compactSpans(QStringView text, CompactSpans& out)
{
    static constexpr QStringView kA = u"{\"nonce\":\"";
    static constexpr QStringView kB = u"\",\"mac\":\"";
    static constexpr QStringView kC = u"\",\"ct\":\"";
    static constexpr QStringView kEnd = u"\"}";
    if (!text.startsWith(kA))
        return false;
    qsizetype p = kA.size();
    const qsizetype q1 = text.indexOf(u'"', p);
    if (q1 < 0 || !text.sliced(q1).startsWith(kB))
        return false;
    out.nonce = text.sliced(p, q1 - p);
    p = q1 + kB.size();
    const qsizetype q2 = text.indexOf(u'"', p);
    if (q2 < 0 || !text.sliced(q2).startsWith(kC))
        return false;
    out.mac = text.sliced(p, q2 - p);
    p = q2 + kC.size();
    const qsizetype q3 = text.indexOf(u'"', p);
    if (q3 < 0 || text.sliced(q3) != kEnd)
        return false;
    out.ct = text.sliced(p, q3 - p);
    return true;
}

QByteArray b64d16(QStringView v)
{
    return b64decode(v.utf16(), v.size());
}

QByteArray memberBytes(const ojson& obj, const char* name)
{
    auto it = obj.find(name);
    if (it == obj.end() || !it->is_string())
        throw VaultError(VaultError::Kind::type,
                         QStringLiteral("Envelope member \"%1\" is missing or not a string").arg(QLatin1String(name)));
    const std::string& s = it->get_ref<const std::string&>();
    return VaultCrypto::b64d(QByteArrayView(s.data(), qsizetype(s.size())));
}

// The other forms readers take: members in any order, white space, or base64 of the JSON.
EnvelopeParts parseEnvelope(const QString& envelope)
{
    EnvelopeParts parts;
    const QByteArray utf8 = envelope.toUtf8();
    ojson json = ojson::parse(utf8.begin(), utf8.end(), nullptr, false);
    if (json.is_discarded()) {
        // The older form: base64 of the JSON text.
        QByteArray inner;
        try {
            inner = VaultCrypto::b64d(QByteArrayView(utf8).trimmed());
        } catch (const VaultError&) {
            cryptoFail(VaultError::Kind::format, "Envelope is neither JSON nor base64 of JSON");
        }
        json = ojson::parse(inner.begin(), inner.end(), nullptr, false);
        if (json.is_discarded())
            cryptoFail(VaultError::Kind::format, "Envelope is neither JSON nor base64 of JSON");
    }
    if (!json.is_object())
        cryptoFail(VaultError::Kind::type, "Envelope is not a JSON object");
    parts.ct = memberBytes(json, "ct");
    parts.nonce = memberBytes(json, "nonce");
    parts.mac = memberBytes(json, "mac");
    return parts;
}

// The compact form, decoded and decrypted piece by piece into the plaintext buffer. Errors
// come as from decoding everything first: a bad character anywhere is a format error, a
// nonce or tag of the wrong length an authentication error.
QByteArray openCompactEnvelope(const SecretKey& key, const CompactSpans& spans)
{
    const QByteArray nonce = b64d16(spans.nonce);
    const QByteArray tag = b64d16(spans.mac);
    B64Reader<char16_t> ct(spans.ct.utf16(), spans.ct.size());
    unsigned char piece[kPiece];
    if (nonce.size() != VaultCrypto::kNonceLength || tag.size() != VaultCrypto::kTagLength) {
        while (!ct.atEnd())
            ct.next(piece, kPiece);
        cryptoFail(VaultError::Kind::authentication, "Authentication failed: wrong key or damaged data");
    }
    if (ct.size() > INT_MAX - 64)
        cryptoFail(VaultError::Kind::argument, "Ciphertext too large");
    QByteArray out(ct.size(), Qt::Uninitialized);
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    CipherCtx c;
    bool ok = c.ctx && EVP_DecryptInit_ex2(c.ctx, gcmCipher(), key.data(), u8(nonce), nullptr) == 1;
    qsizetype pos = 0;
    try {
        while (ok && !ct.atEnd()) {
            const qsizetype n = ct.next(piece, kPiece);
            int written = 0;
            ok = EVP_DecryptUpdate(c.ctx, o + pos, &written, piece, int(n)) == 1;
            pos += written;
        }
    } catch (...) {
        VaultCrypto::wipe(out);
        throw;
    }
    ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, VaultCrypto::kTagLength, const_cast<char*>(tag.data())) == 1;
    if (!ok) {
        VaultCrypto::wipe(out);
        cryptoFail(VaultError::Kind::state, "AES-256-GCM decryption failed");
    }
    int fin = 0;
    if (EVP_DecryptFinal_ex(c.ctx, o + pos, &fin) != 1) {
        VaultCrypto::wipe(out);
        cryptoFail(VaultError::Kind::authentication, "Authentication failed: wrong key or damaged data");
    }
    return out;
}

QString decodeUtf8Strict(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder(bytes);
    if (decoder.hasError())
        cryptoFail(VaultError::Kind::format, "Decrypted text is not valid UTF-8");
    return text;
}

} // namespace

// ---- SecretKey ----

SecretKey::SecretKey(const QByteArray& bytes) : SecretKey(u8(bytes), size_t(bytes.size())) {}

SecretKey::SecretKey(const unsigned char* data, size_t size)
{
    auto buffer = std::make_shared<Buffer>();
    buffer->bytes.assign(data, data + size);
    _buffer = std::move(buffer);
}

SecretKey::Buffer::~Buffer()
{
    if (!bytes.empty())
        OPENSSL_cleanse(bytes.data(), bytes.size());
}

QByteArray SecretKey::copyBytes() const
{
    if (!_buffer)
        return {};
    return QByteArray(reinterpret_cast<const char*>(_buffer->bytes.data()), qsizetype(_buffer->bytes.size()));
}

bool SecretKey::operator==(const SecretKey& other) const
{
    if (size() != other.size())
        return false;
    return size() == 0 || CRYPTO_memcmp(data(), other.data(), size_t(size())) == 0;
}

// ---- Wrapped, MkKdfParams ----

ojson Wrapped::toJson() const
{
    ojson j = ojson::object();
    j["ct"] = ct.toStdString();
    j["nonce"] = nonce.toStdString();
    j["mac"] = mac.toStdString();
    return j;
}

Wrapped Wrapped::fromJson(const ojson& json)
{
    if (!json.is_object())
        cryptoFail(VaultError::Kind::type, "Key wrap is not a JSON object");
    auto text = [&](const char* name) {
        auto it = json.find(name);
        if (it == json.end() || !it->is_string())
            throw VaultError(VaultError::Kind::type,
                             QStringLiteral("Key wrap member \"%1\" is missing or not a string").arg(QLatin1String(name)));
        return QString::fromStdString(it->get<std::string>());
    };
    Wrapped w;
    w.ct = text("ct");
    w.nonce = text("nonce");
    w.mac = text("mac");
    return w;
}

MkKdfParams MkKdfParams::newDefault()
{
    MkKdfParams p;
    p.salt = VaultCrypto::b64e(VaultCrypto::randBytes(VaultCrypto::kSaltLength));
    p.iter = VaultCrypto::kDefaultIterations;
    return p;
}

ojson MkKdfParams::toJson() const
{
    ojson j = ojson::object();
    j["salt"] = salt.toStdString();
    j["iter"] = iter;
    j["kdf"] = "pbkdf2-hmac-sha256";
    return j;
}

MkKdfParams MkKdfParams::fromJson(const ojson& json)
{
    if (!json.is_object())
        cryptoFail(VaultError::Kind::type, "Key derivation parameters are not a JSON object");
    auto salt = json.find("salt");
    if (salt == json.end() || !salt->is_string())
        cryptoFail(VaultError::Kind::type, "Key derivation parameter \"salt\" is missing or not a string");
    auto iter = json.find("iter");
    if (iter == json.end() || !iter->is_number())
        cryptoFail(VaultError::Kind::type, "Key derivation parameter \"iter\" is missing or not a number");
    MkKdfParams p;
    p.salt = QString::fromStdString(salt->get<std::string>());
    // A value no whole number holds becomes one the bounds check refuses.
    p.iter = jsonWholeNumber(*iter).value_or(std::numeric_limits<qint64>::max());
    return p;
}

bool MkKdfParams::iterationsInBounds() const
{
    return iter >= VaultCrypto::kMinIterations && iter <= VaultCrypto::kMaxIterations;
}

// ---- encoding, hashing ----


QByteArray VaultCrypto::b64d(QByteArrayView text)
{
    return b64decode(text.data(), text.size());
}

QByteArray VaultCrypto::b64d(const QString& text)
{
    return b64decode(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

QString VaultCrypto::b64e(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    QString out((bytes.size() + 2) / 3 * 4, Qt::Uninitialized);
    encodeB64(u8(bytes), size_t(bytes.size()), reinterpret_cast<char16_t*>(out.data()));
    return out;
}

QByteArray VaultCrypto::randBytes(int count)
{
    if (count < 0)
        cryptoFail(VaultError::Kind::argument, "Negative random byte count");
    QByteArray out(count, Qt::Uninitialized);
    if (count > 0 && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), count) != 1)
        cryptoFail(VaultError::Kind::state, "Secure random source failed");
    return out;
}

void VaultCrypto::wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

QByteArray VaultCrypto::sha256(QByteArrayView data)
{
    return zn::sha256(data);
}

QString VaultCrypto::sha256Hex(QByteArrayView data)
{
    return zn::sha256Hex(data);
}

QByteArray VaultCrypto::hmacSha256(QByteArrayView key, QByteArrayView data)
{
    QByteArray out(32, Qt::Uninitialized);
    unsigned int len = 0;
    if (!HMAC(EVP_sha256(), key.data(), int(key.size()), u8(data), size_t(data.size()),
              reinterpret_cast<unsigned char*>(out.data()), &len))
        cryptoFail(VaultError::Kind::state, "HMAC-SHA256 failed");
    return out;
}

QByteArray VaultCrypto::hkdfSha256(QByteArrayView ikm, QByteArrayView salt, QByteArrayView info, int length)
{
    EVP_KDF* kdf = EVP_KDF_fetch(nullptr, "HKDF", nullptr);
    EVP_KDF_CTX* ctx = kdf ? EVP_KDF_CTX_new(kdf) : nullptr;
    EVP_KDF_free(kdf);
    if (!ctx)
        cryptoFail(VaultError::Kind::state, "HKDF is not available");
    char digest[] = "SHA256";
    OSSL_PARAM params[5];
    OSSL_PARAM* p = params;
    *p++ = OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0);
    *p++ = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_KEY, const_cast<char*>(ikm.data()), size_t(ikm.size()));
    if (!salt.isEmpty())
        *p++ = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_SALT, const_cast<char*>(salt.data()), size_t(salt.size()));
    *p++ = OSSL_PARAM_construct_octet_string(OSSL_KDF_PARAM_INFO, const_cast<char*>(info.data()), size_t(info.size()));
    *p = OSSL_PARAM_construct_end();
    QByteArray out(length, Qt::Uninitialized);
    const int ok = EVP_KDF_derive(ctx, reinterpret_cast<unsigned char*>(out.data()), size_t(length), params);
    EVP_KDF_CTX_free(ctx);
    if (ok != 1)
        cryptoFail(VaultError::Kind::state, "HKDF-SHA256 failed");
    return out;
}

QByteArray VaultCrypto::pbkdf2HmacSha256(QByteArrayView password, QByteArrayView salt, qint64 iterations, int length)
{
    if (iterations < 1 || iterations > INT_MAX)
        cryptoFail(VaultError::Kind::argument, "PBKDF2 iteration count out of range");
    QByteArray out(length, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), u8(salt), int(salt.size()), int(iterations),
                          EVP_sha256(), length, reinterpret_cast<unsigned char*>(out.data())) != 1)
        cryptoFail(VaultError::Kind::state, "PBKDF2 failed");
    return out;
}

// ---- AES-GCM ----

VaultCrypto::Sealed VaultCrypto::aesGcmEncrypt(const SecretKey& key, QByteArrayView nonce, QByteArrayView plaintext)
{
    checkKey(key);
    if (nonce.size() != kNonceLength)
        cryptoFail(VaultError::Kind::argument, "Nonce must be exactly 12 bytes");
    if (plaintext.size() > INT_MAX - 64)
        cryptoFail(VaultError::Kind::argument, "Plaintext too large");
    CipherCtx c;
    Sealed out;
    out.ct.resize(plaintext.size());
    out.tag.resize(kTagLength);
    int len = 0;
    bool ok = c.ctx && EVP_EncryptInit_ex2(c.ctx, gcmCipher(), key.data(), u8(nonce), nullptr) == 1;
    if (ok && !plaintext.isEmpty())
        ok = EVP_EncryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(out.ct.data()), &len, u8(plaintext),
                               int(plaintext.size()))
             == 1;
    int fin = 0;
    ok = ok && EVP_EncryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(out.ct.data()) + len, &fin) == 1;
    ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, kTagLength, out.tag.data()) == 1;
    if (!ok)
        cryptoFail(VaultError::Kind::state, "AES-256-GCM encryption failed");
    return out;
}

QByteArray VaultCrypto::aesGcmDecrypt(const SecretKey& key, QByteArrayView nonce, QByteArrayView ct, QByteArrayView tag)
{
    checkKey(key);
    // A nonce or tag of another length can only come from damage.
    if (nonce.size() != kNonceLength || tag.size() != kTagLength)
        cryptoFail(VaultError::Kind::authentication, "Authentication failed: wrong key or damaged data");
    if (ct.size() > INT_MAX - 64)
        cryptoFail(VaultError::Kind::argument, "Ciphertext too large");
    CipherCtx c;
    QByteArray out(ct.size(), Qt::Uninitialized);
    int len = 0;
    bool ok = c.ctx && EVP_DecryptInit_ex2(c.ctx, gcmCipher(), key.data(), u8(nonce), nullptr) == 1;
    if (ok && !ct.isEmpty())
        ok = EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(out.data()), &len, u8(ct), int(ct.size())) == 1;
    ok = ok && EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, kTagLength, const_cast<char*>(tag.data())) == 1;
    if (!ok)
        cryptoFail(VaultError::Kind::state, "AES-256-GCM decryption failed");
    int fin = 0;
    if (EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(out.data()) + len, &fin) != 1) {
        wipe(out);
        cryptoFail(VaultError::Kind::authentication, "Authentication failed: wrong key or damaged data");
    }
    return out;
}

// ---- envelopes ----

QString VaultCrypto::encryptBytesWithDek(const SecretKey& key, QByteArrayView bytes)
{
    checkKey(key);
    const QByteArray nonce = randBytes(kNonceLength);
    return sealEnvelope(key, nonce, bytes);
}

QString VaultCrypto::encryptTextWithDek(const SecretKey& key, const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    QString out = encryptBytesWithDek(key, utf8);
    wipe(utf8);
    return out;
}

QByteArray VaultCrypto::decryptBytesWithDek(const SecretKey& key, const QString& envelope)
{
    checkKey(key);
    CompactSpans spans;
    if (compactSpans(envelope, spans))
        return openCompactEnvelope(key, spans);
    const EnvelopeParts parts = parseEnvelope(envelope);
    return aesGcmDecrypt(key, parts.nonce, parts.ct, parts.mac);
}

QString VaultCrypto::decryptTextWithDek(const SecretKey& key, const QString& envelope)
{
    QByteArray plain = decryptBytesWithDek(key, envelope);
    QString text = decodeUtf8Strict(plain);
    wipe(plain);
    return text;
}

QByteArray VaultCrypto::deterministicNonce(const SecretKey& key, QByteArrayView plaintext)
{
    checkKey(key);
    QByteArray nonceKey = hkdfSha256(QByteArrayView(reinterpret_cast<const char*>(key.data()), key.size()), {},
                                     "zindle-det-nonce-v1", 32);
    QByteArray mac = hmacSha256(nonceKey, plaintext);
    wipe(nonceKey);
    return mac.left(kNonceLength);
}

QString VaultCrypto::encryptTextWithDekDeterministic(const SecretKey& key, const QString& text)
{
    QByteArray utf8 = text.toUtf8();
    const QByteArray nonce = deterministicNonce(key, utf8);
    QString out = sealEnvelope(key, nonce, utf8);
    wipe(utf8);
    return out;
}

QString VaultCrypto::encryptBytesWithDekDeterministic(const SecretKey& key, QByteArrayView bytes, QByteArrayView fixedNonce)
{
    if (fixedNonce.size() != kNonceLength)
        cryptoFail(VaultError::Kind::argument, "fixedNonce must be exactly 12 bytes");
    return sealEnvelope(key, fixedNonce, bytes);
}

// ---- key wraps and derivation ----

Wrapped VaultCrypto::wrapDek(const SecretKey& key, const SecretKey& dek)
{
    const QByteArray nonce = randBytes(kNonceLength);
    const Sealed sealed =
        aesGcmEncrypt(key, nonce, QByteArrayView(reinterpret_cast<const char*>(dek.data()), dek.size()));
    return Wrapped{b64e(sealed.ct), b64e(nonce), b64e(sealed.tag)};
}

SecretKey VaultCrypto::unwrapDek(const SecretKey& key, const Wrapped& wrapped)
{
    const QByteArray ct = b64d(wrapped.ct);
    const QByteArray nonce = b64d(wrapped.nonce);
    const QByteArray mac = b64d(wrapped.mac);
    QByteArray plain = aesGcmDecrypt(key, nonce, ct, mac);
    SecretKey dek(plain);
    wipe(plain);
    return dek;
}

SecretKey VaultCrypto::deriveMkBlocking(const QString& password, const MkKdfParams& params)
{
    const QByteArray salt = b64d(params.salt);
    QByteArray pwd = password.toUtf8();
    QByteArray out;
    try {
        out = pbkdf2HmacSha256(pwd, salt, params.iter, kKeyLength);
    } catch (...) {
        wipe(pwd);
        throw;
    }
    wipe(pwd);
    SecretKey key(out);
    wipe(out);
    return key;
}

QCoro::Task<SecretKey> VaultCrypto::deriveMk(QString password, MkKdfParams params)
{
    auto task = runOnWorker([password, params] { return deriveMkBlocking(password, params); });
    co_return co_await task;
}

ojson VaultCrypto::decryptAndParse(const SecretKey& key, const QString& envelope)
{
    QByteArray plain = decryptBytesWithDek(key, envelope);
    ojson json = ojson::parse(plain.begin(), plain.end(), nullptr, false);
    wipe(plain);
    if (json.is_discarded())
        cryptoFail(VaultError::Kind::format, "Decrypted content is not JSON");
    if (!json.is_object())
        cryptoFail(VaultError::Kind::type, "Decrypted JSON is not an object");
    return json;
}

QCoro::Task<QString> VaultCrypto::encryptStringOnWorker(SecretKey key, QString text)
{
    auto task = runOnWorker([key, text] { return encryptTextWithDek(key, text); });
    co_return co_await task;
}

QCoro::Task<ojson> VaultCrypto::decryptAndParseOnWorker(SecretKey key, QString envelope)
{
    auto task = runOnWorker([key, envelope] { return decryptAndParse(key, envelope); });
    co_return co_await task;
}

QCoro::Task<QString> VaultCrypto::encryptTextAuto(SecretKey key, QString text)
{
    if (text.size() > kWorkerTextThreshold) {
        auto task = encryptStringOnWorker(key, text);
        co_return co_await task;
    }
    co_return encryptTextWithDek(key, text);
}

QCoro::Task<QString> VaultCrypto::decryptTextAuto(SecretKey key, QString envelope)
{
    if (envelope.size() > kWorkerTextThreshold) {
        auto task = runOnWorker([key, envelope] { return decryptTextWithDek(key, envelope); });
        co_return co_await task;
    }
    co_return decryptTextWithDek(key, envelope);
}

bool VaultCrypto::looksLikeEnvelope(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    if (i >= text.size() || text.at(i) != u'{')
        return false;
    CompactSpans spans;
    if (compactSpans(QStringView(text).mid(i), spans))
        return true;
    const QByteArray utf8 = QStringView(text).mid(i).toUtf8();
    const ojson json = ojson::parse(utf8.begin(), utf8.end(), nullptr, false);
    return !json.is_discarded() && json.is_object() && json.contains("ct") && json.contains("nonce")
           && json.contains("mac");
}

} // namespace zn
