#include "services/vault/vault_crypto.h"

#include "support/test_support.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <openssl/evp.h>

using namespace zn;
using ojson = nlohmann::ordered_json;

namespace {

ojson loadFixture(const QString& name)
{
    QFile f(test::dataPath(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray bytes = f.readAll();
    return ojson::parse(bytes.begin(), bytes.end());
}

QByteArray hex(const ojson& v)
{
    return QByteArray::fromHex(QByteArray::fromStdString(v.get<std::string>()));
}

SecretKey keyOf(char fill)
{
    return SecretKey(QByteArray(32, fill));
}

VaultError::Kind kindOf(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (const VaultError& e) {
        return e.kind();
    }
    ADD_FAILURE() << "no VaultError thrown";
    return VaultError::Kind::state;
}

} // namespace

TEST(VaultCryptoVectors, AesGcmPublishedCases)
{
    const ojson fixture = loadFixture(QStringLiteral("crypto/aes_256_gcm.json"));
    for (const ojson& c : fixture["cases"]) {
        SCOPED_TRACE(c["name"].get<std::string>());
        const SecretKey key(hex(c["key"]));
        const QByteArray iv = hex(c["iv"]);
        if (c["valid"].get<bool>()) {
            const auto sealed = VaultCrypto::aesGcmEncrypt(key, iv, hex(c["pt"]));
            EXPECT_EQ(sealed.ct.toHex(), hex(c["ct"]).toHex());
            EXPECT_EQ(sealed.tag.toHex(), hex(c["tag"]).toHex());
            EXPECT_EQ(VaultCrypto::aesGcmDecrypt(key, iv, hex(c["ct"]), hex(c["tag"])).toHex(), hex(c["pt"]).toHex());
        } else {
            EXPECT_EQ(kindOf([&] { VaultCrypto::aesGcmDecrypt(key, iv, hex(c["ct"]), hex(c["tag"])); }),
                      VaultError::Kind::authentication);
        }
    }
}

TEST(VaultCryptoVectors, Pbkdf2HmacSha256Rfc7914)
{
    const ojson fixture = loadFixture(QStringLiteral("crypto/pbkdf2_hmac_sha256.json"));
    for (const ojson& c : fixture["cases"]) {
        const QByteArray dk = VaultCrypto::pbkdf2HmacSha256(QByteArray::fromStdString(c["password"].get<std::string>()),
                                                            QByteArray::fromStdString(c["salt"].get<std::string>()),
                                                            c["iterations"].get<qint64>(), 64);
        EXPECT_EQ(dk.toHex(), hex(c["dk"]).toHex());
    }
}

TEST(VaultCryptoVectors, DeriveMkIsPbkdf2OfUtf8PasswordOnWorker)
{
    MkKdfParams params;
    params.salt = VaultCrypto::b64e("NaCl");
    params.iter = 80000;
    const SecretKey key = test::runTask(VaultCrypto::deriveMk(QStringLiteral("Password"), params));
    EXPECT_EQ(key.copyBytes().toHex(), QByteArray("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"));
    // The password is used as typed: no trimming or normalisation.
    const SecretKey spaced = VaultCrypto::deriveMkBlocking(QStringLiteral("Password "), params);
    EXPECT_FALSE(key == spaced);
}

TEST(VaultEnvelope, RoundTripsAndReaderForms)
{
    const SecretKey key = keyOf('k');
    for (const QString& text : {QString(), QStringLiteral("hello"), QStringLiteral("笔记 ✓ \U0001F600"),
                                QString(6000, QLatin1Char('x'))}) {
        const QString env = VaultCrypto::encryptTextWithDek(key, text);
        const ojson j = ojson::parse(env.toStdString());
        ASSERT_EQ(j.size(), 3u);
        EXPECT_EQ(j.begin().key(), "nonce");
        EXPECT_EQ(std::next(j.begin()).key(), "mac");
        EXPECT_EQ(std::next(j.begin(), 2).key(), "ct");
        EXPECT_FALSE(env.contains(QLatin1Char(' ')));
        EXPECT_EQ(VaultCrypto::b64d(QString::fromStdString(j["nonce"].get<std::string>())).size(), 12);
        EXPECT_EQ(VaultCrypto::b64d(QString::fromStdString(j["mac"].get<std::string>())).size(), 16);
        EXPECT_EQ(VaultCrypto::decryptTextWithDek(key, env), text);

        // The older base64-wrapped form, reordered members, white space.
        EXPECT_EQ(VaultCrypto::decryptTextWithDek(key, VaultCrypto::b64e(env.toUtf8())), text);
        ojson reordered = ojson::object();
        reordered["ct"] = j["ct"];
        reordered["mac"] = j["mac"];
        reordered["nonce"] = j["nonce"];
        EXPECT_EQ(VaultCrypto::decryptTextWithDek(key, QString::fromStdString(reordered.dump(2))), text);
        EXPECT_TRUE(VaultCrypto::looksLikeEnvelope(QStringLiteral("  \n") + QString::fromStdString(reordered.dump(2))));
        EXPECT_EQ(test::runTask(VaultCrypto::decryptTextAuto(key, env)), text);
    }
    EXPECT_EQ(VaultCrypto::decryptTextWithDek(key, VaultCrypto::encryptTextWithDek(key, {})), QString());
    EXPECT_EQ(ojson::parse(VaultCrypto::encryptTextWithDek(key, {}).toStdString())["ct"], "");
    EXPECT_NE(VaultCrypto::encryptTextWithDek(key, QStringLiteral("a")), VaultCrypto::encryptTextWithDek(key, QStringLiteral("a")));

    const QByteArray bytes("\x00\x01\xff binary", 10);
    EXPECT_EQ(VaultCrypto::decryptBytesWithDek(key, VaultCrypto::encryptBytesWithDek(key, bytes)), bytes);
    const QString big(9000, QLatin1Char('y'));
    EXPECT_EQ(VaultCrypto::decryptTextWithDek(key, test::runTask(VaultCrypto::encryptTextAuto(key, big))), big);
}

TEST(VaultEnvelope, MalformedEnvelopesGiveTypedErrors)
{
    const SecretKey key = keyOf('k');
    const QString good = VaultCrypto::encryptTextWithDek(key, QStringLiteral("x"));
    struct Case {
        QString envelope;
        VaultError::Kind kind;
    } cases[] = {
        {QStringLiteral("not json, not base64!"), VaultError::Kind::format},
        {QStringLiteral("[1,2]"), VaultError::Kind::type},
        {QStringLiteral(R"({"nonce":"AAAAAAAAAAAAAAAA","mac":"AAAAAAAAAAAAAAAAAAAAAA=="})"), VaultError::Kind::type},
        {QStringLiteral(R"({"nonce":1,"mac":"AAAAAAAAAAAAAAAAAAAAAA==","ct":""})"), VaultError::Kind::type},
        {QStringLiteral(R"({"nonce":"AAAA*AAAAAAAAAAA","mac":"AAAAAAAAAAAAAAAAAAAAAA==","ct":""})"), VaultError::Kind::format},
        {QStringLiteral(R"({"nonce":"AAAAAAAAAAAAAAAA","mac":"AAAAAAAAAAAAAAAAAAAAAA=","ct":""})"), VaultError::Kind::format},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kindOf([&] { VaultCrypto::decryptTextWithDek(key, c.envelope); }), c.kind) << c.envelope.toStdString();
    EXPECT_EQ(kindOf([&] { VaultCrypto::decryptTextWithDek(SecretKey(QByteArray(31, 'k')), good); }),
              VaultError::Kind::argument);
    EXPECT_EQ(kindOf([&] { VaultCrypto::encryptTextWithDek(SecretKey(QByteArray(33, 'k')), good); }),
              VaultError::Kind::argument);
    // A key one bit away.
    QByteArray near(32, 'k');
    near[5] = char(near[5] ^ 0x01);
    EXPECT_EQ(kindOf([&] { VaultCrypto::decryptTextWithDek(SecretKey(near), good); }), VaultError::Kind::authentication);
}

TEST(VaultEnvelope, EveryFlippedBitIsRefused)
{
    const SecretKey key = keyOf('k');
    const QString env = VaultCrypto::encryptTextWithDek(key, QStringLiteral("secret note"));
    const ojson j = ojson::parse(env.toStdString());

    // Any bit of nonce, tag or ciphertext: authentication error.
    for (const char* member : {"nonce", "mac", "ct"}) {
        const QByteArray raw = VaultCrypto::b64d(QString::fromStdString(j[member].get<std::string>()));
        for (int i = 0; i < raw.size() * 8; ++i) {
            QByteArray damaged = raw;
            damaged[i / 8] = char(damaged[i / 8] ^ (1 << (i % 8)));
            ojson d = j;
            d[member] = VaultCrypto::b64e(damaged).toStdString();
            EXPECT_EQ(kindOf([&] { VaultCrypto::decryptTextWithDek(key, QString::fromStdString(d.dump())); }),
                      VaultError::Kind::authentication)
                << member << " bit " << i;
        }
    }
    // Any bit of the stored text: some error, never plaintext.
    const QByteArray text = env.toUtf8();
    for (int i = 0; i < text.size() * 8; ++i) {
        QByteArray damaged = text;
        damaged[i / 8] = char(damaged[i / 8] ^ (1 << (i % 8)));
        EXPECT_THROW(VaultCrypto::decryptTextWithDek(key, QString::fromUtf8(damaged)), VaultError) << "bit " << i;
    }
}

TEST(VaultEnvelope, DeterministicEnvelopeUsesKeyedNonce)
{
    const SecretKey key = keyOf('k');
    const QString text = QStringLiteral("same text");
    const QString a = VaultCrypto::encryptTextWithDekDeterministic(key, text);
    EXPECT_EQ(a, VaultCrypto::encryptTextWithDekDeterministic(key, text));
    EXPECT_EQ(VaultCrypto::decryptTextWithDek(key, a), text);

    const QByteArray nonce = VaultCrypto::b64d(QString::fromStdString(ojson::parse(a.toStdString())["nonce"].get<std::string>()));
    // Not an unkeyed hash of the text (which would let anyone confirm a guess) ...
    EXPECT_NE(nonce, VaultCrypto::sha256(text.toUtf8()).left(12));
    // ... but HMAC under a key derived from the encryption key.
    const QByteArray nonceKey = VaultCrypto::hkdfSha256(QByteArray(32, 'k'), {}, "zindle-det-nonce-v1", 32);
    EXPECT_EQ(nonce, VaultCrypto::hmacSha256(nonceKey, text.toUtf8()).left(12));
    EXPECT_NE(a, VaultCrypto::encryptTextWithDekDeterministic(keyOf('j'), text));

    const QByteArray fixed(12, '\x07');
    const QString b = VaultCrypto::encryptBytesWithDekDeterministic(key, "payload", fixed);
    EXPECT_EQ(b, VaultCrypto::encryptBytesWithDekDeterministic(key, "payload", fixed));
    for (int len : {11, 13}) {
        try {
            VaultCrypto::encryptBytesWithDekDeterministic(key, "payload", QByteArray(len, '\x07'));
            ADD_FAILURE();
        } catch (const VaultError& e) {
            EXPECT_EQ(e.kind(), VaultError::Kind::argument);
            EXPECT_EQ(e.message(), QStringLiteral("fixedNonce must be exactly 12 bytes"));
        }
    }
}

TEST(VaultCryptoRecords, WrapsAndKdfParams)
{
    const SecretKey mk = keyOf('m');
    const SecretKey dek(VaultCrypto::randBytes(32));
    const Wrapped w = VaultCrypto::wrapDek(mk, dek);
    EXPECT_EQ(QString::fromStdString(w.toJson().dump()).left(7), QStringLiteral(R"({"ct":")"));
    EXPECT_TRUE(VaultCrypto::unwrapDek(mk, Wrapped::fromJson(w.toJson())) == dek);
    EXPECT_EQ(kindOf([&] { VaultCrypto::unwrapDek(keyOf('n'), w); }), VaultError::Kind::authentication);
    EXPECT_EQ(kindOf([] { Wrapped::fromJson(ojson::parse(R"({"ct":"","nonce":""})")); }), VaultError::Kind::type);

    const MkKdfParams def = MkKdfParams::newDefault();
    EXPECT_EQ(def.toJson().dump().substr(0, 9), R"({"salt":")");
    EXPECT_EQ(def.toJson()["iter"], 600000);
    EXPECT_EQ(def.toJson()["kdf"], "pbkdf2-hmac-sha256");
    EXPECT_EQ(std::next(def.toJson().begin()).key(), "iter");
    EXPECT_EQ(VaultCrypto::b64d(def.salt).size(), 16);
    EXPECT_EQ(MkKdfParams::fromJson(ojson::parse(R"({"salt":"AAAA","iter":600000.0})")).iter, 600000);
    EXPECT_EQ(kindOf([] { MkKdfParams::fromJson(ojson::parse(R"({"salt":"AAAA","iter":"600000"})")); }),
              VaultError::Kind::type);
    for (auto [iter, ok] : {std::pair<qint64, bool>{99999, false}, {100000, true}, {10000000, true}, {10000001, false}}) {
        MkKdfParams p;
        p.iter = iter;
        EXPECT_EQ(p.iterationsInBounds(), ok) << iter;
    }
}

TEST(VaultCryptoRecords, HostileIterationCountsAreOutOfBounds)
{
    std::vector<ojson> counts;
    for (const char* text : {"1e300", "-1e300", "1.8e19", "9.3e18", "-9.3e18", "18446744073709551615"})
        counts.push_back(ojson::parse(text, nullptr, false));
    for (double d : {double(NAN), double(INFINITY), -double(INFINITY), 1e300})
        counts.push_back(d);
    for (const ojson& count : counts) {
        ojson j = {{"salt", "AAAA"}, {"iter", count}};
        const MkKdfParams p = MkKdfParams::fromJson(j);
        EXPECT_FALSE(p.iterationsInBounds()) << count.dump();
    }
}

TEST(VaultCryptoRecords, StrictBase64)
{
    EXPECT_EQ(VaultCrypto::b64d(QStringLiteral("aGVsbG8=")), QByteArray("hello"));
    for (const char* bad : {"aGVsbG8", "aGVsbG9=", "aGV-bG8=", "aGVs bG8=", "aGVsbG8==", "=aGVsbG8"})
        EXPECT_EQ(kindOf([&] { VaultCrypto::b64d(QString::fromLatin1(bad)); }), VaultError::Kind::format) << bad;
}

TEST(VaultCryptoRecords, Base64AgreesWithOpenSslAtEveryLengthAndPieceEdge)
{
    std::vector<int> sizes;
    for (int n = 0; n < 70; ++n)
        sizes.push_back(n);
    for (int edge : {3 * 8192, 2 * 3 * 8192}) // large texts are handled in pieces of 24 KiB
        for (int d = -4; d <= 4; ++d)
            sizes.push_back(edge + d);
    for (int n : sizes) {
        const QByteArray bytes = VaultCrypto::randBytes(n);
        QByteArray expected((n + 2) / 3 * 4 + 1, Qt::Uninitialized);
        expected.truncate(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(expected.data()),
                                          reinterpret_cast<const unsigned char*>(bytes.constData()), n));
        const QString encoded = VaultCrypto::b64e(bytes);
        ASSERT_EQ(encoded, QString::fromLatin1(expected)) << n;
        EXPECT_EQ(VaultCrypto::b64d(encoded), bytes) << n;
        EXPECT_EQ(VaultCrypto::b64d(QByteArrayView(expected)), bytes) << n;
    }
    // A character outside the alphabet is refused wherever it stands, also beyond Latin-1.
    QString text = VaultCrypto::b64e(VaultCrypto::randBytes(3 * 8192 * 2));
    for (qsizetype at : {qsizetype(0), qsizetype(5), text.size() / 2, text.size() - 1}) {
        for (char16_t bad : {u'*', u'\u0141', u'\u4e00'}) {
            QString damaged = text;
            damaged[at] = QChar(bad);
            EXPECT_EQ(kindOf([&] { VaultCrypto::b64d(damaged); }), VaultError::Kind::format) << at;
        }
    }
}

TEST(VaultEnvelope, LargeEnvelopesAreTheBareCipherAndBase64)
{
    const SecretKey key = keyOf('k');
    const QByteArray nonce = VaultCrypto::randBytes(12);
    for (int n : {0, 1, 3 * 8192 - 1, 3 * 8192, 3 * 8192 + 1, 200000}) {
        const QByteArray plain = VaultCrypto::randBytes(n);
        const VaultCrypto::Sealed sealed = VaultCrypto::aesGcmEncrypt(key, nonce, plain);
        const QString expected = QStringLiteral(R"({"nonce":"%1","mac":"%2","ct":"%3"})")
                                     .arg(QString::fromLatin1(nonce.toBase64()), QString::fromLatin1(sealed.tag.toBase64()),
                                          QString::fromLatin1(sealed.ct.toBase64()));
        const QString env = VaultCrypto::encryptBytesWithDekDeterministic(key, plain, nonce);
        ASSERT_EQ(env, expected) << n;
        EXPECT_EQ(VaultCrypto::decryptBytesWithDek(key, env), plain) << n;
        if (n < 100) // the damage checks below need a longer ciphertext
            continue;
        // Damage past the first piece still fails as a whole: no plaintext comes back.
        QString flipped = env;
        const qsizetype at = env.size() - 10;
        flipped[at] = flipped[at] == u'A' ? u'B' : u'A';
        EXPECT_EQ(kindOf([&] { VaultCrypto::decryptBytesWithDek(key, flipped); }), VaultError::Kind::authentication) << n;
        QString badChar = env;
        badChar[at] = u'*';
        EXPECT_EQ(kindOf([&] { VaultCrypto::decryptBytesWithDek(key, badChar); }), VaultError::Kind::format) << n;
    }
}
