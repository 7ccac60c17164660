#include "services/vault_fixture.h"

using namespace zn;
using namespace zn::test;

class VaultBlobTest : public VaultFixture {};

TEST_F(VaultBlobTest, KeysAreCheckedAndBlobsRoundTrip)
{
    for (const char* bad : {"", "a/../b", "..", "x..y", "/abs", "\\abs", "c:/x", "a\\b", "a//b", "a/", "a/./b",
                            "a\nb"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(failureOf([&] { must(repo->writeVaultBlob(QString::fromUtf8(bad), "x")); }),
                  QStringLiteral("invalid_blob_key"));
        EXPECT_EQ(failureOf([&] { must(repo->readVaultBlob(QString::fromUtf8(bad))); }),
                  QStringLiteral("invalid_blob_key"));
    }
    EXPECT_EQ(messageOf([&] { must(repo->writeVaultBlob(QStringLiteral("../x"), "x")); }),
              QStringLiteral("Invalid vault blob key: ../x"));

    const QByteArray big(200000, 'b');
    must(repo->writeVaultBlob(QStringLiteral("derived/thumbs/n1"), big));
    EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("derived/thumbs/n1.enc.json"))));
    EXPECT_EQ(must(repo->readVaultBlob(QStringLiteral("derived/thumbs/n1"))), std::optional<QByteArray>(big));
    EXPECT_EQ(must(repo->readVaultBlob(QStringLiteral("derived/none"))), std::nullopt);

    // Written under the vault data key: the master key does not open it; an older blob
    // under the master key is read through the fallback.
    const QString stored = QString::fromUtf8(fileBytes(at(QStringLiteral("derived/thumbs/n1.enc.json"))));
    EXPECT_THROW(VaultCrypto::decryptBytesWithDek(repo->masterKey(), stored), VaultError);
    putFile(at(QStringLiteral("old.enc.json")), VaultCrypto::encryptBytesWithDek(repo->masterKey(), "v1").toUtf8());
    EXPECT_EQ(must(repo->readVaultBlob(QStringLiteral("old"))), std::optional<QByteArray>("v1"));
    putFile(at(QStringLiteral("junk.enc.json")), "{}");
    EXPECT_EQ(must(repo->readVaultBlob(QStringLiteral("junk"))), std::nullopt);

    auto locked = std::make_unique<EncryptedRepo>(
        [](const QString&) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
        [](QString, QString) -> QCoro::Task<void> { co_return; });
    EXPECT_EQ(must(locked->readVaultBlob(QStringLiteral("old"))), std::nullopt);
    EXPECT_EQ(failureOf([&] { must(locked->writeVaultBlob(QStringLiteral("old"), "x")); }), QStringLiteral("locked"));
    EXPECT_FALSE(locked->isDecorationHealPending());
    EncryptedRepo::setGlobal(repo.get());
}

TEST_F(VaultBlobTest, DecorationBlobsAreDeterministicAndTheirHashIsChecked)
{
    const QByteArray png("\x89PNG fake image bytes");
    const QString hash = VaultCrypto::sha256Hex(png);
    for (const QString& bad : QStringList{hash.toUpper(), hash.left(63), hash + u'0', hash.left(63) + u'g'}) {
        EXPECT_EQ(messageOf([&] { must(repo->writeDecorationBlob(bad, png)); }),
                  QStringLiteral("sha256Hex must be 64-char lowercase hex"));
    }
    // A well-formed hash of other bytes would reuse the nonce of that content.
    EXPECT_EQ(failureOf([&] { must(repo->writeDecorationBlob(VaultCrypto::sha256Hex("other"), png)); }),
              QStringLiteral("hash_mismatch"));

    const QString file = at(QStringLiteral("decoration_blobs/") + hash + QStringLiteral(".png.enc.json"));
    must(repo->writeDecorationBlob(hash, png));
    const QByteArray first = fileBytes(file);
    must(repo->writeDecorationBlob(hash, png));
    EXPECT_EQ(fileBytes(file), first);
    EXPECT_EQ(must(repo->readDecorationBlob(hash)), std::optional<QByteArray>(png));

    EXPECT_FALSE(repo->isDecorationHealPending());
    putFile(at(QStringLiteral(".keyguard/decoration_heal_pending")), {});
    EXPECT_TRUE(repo->isDecorationHealPending());
}
