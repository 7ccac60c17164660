#include "services/key_change_fixture.h"

using namespace zn;
using namespace zn::test::keys;
using ojson = nlohmann::ordered_json;

namespace {

class MigrationsTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    KeyVault v{tmp.path() + QStringLiteral("/vault")};

    void SetUp() override { v.open(QStringLiteral("pw")); }

    ojson markers() const
    {
        const QByteArray bytes = bytesOf(v.at(".keyguard/migrations.json"));
        return bytes.isEmpty() ? ojson() : ojson::parse(bytes.toStdString());
    }
    SecretKey dek() const
    {
        return VaultCrypto::unwrapDek(v.repo->masterKey(),
                                      Wrapped::fromJson(ojson::parse(bytesOf(v.at(".keyguard/vault.dek.sealed")).toStdString())));
    }
    void reopen() { ASSERT_TRUE(v.opensWith(QStringLiteral("pw"))); }
};

} // namespace

TEST_F(MigrationsTest, FreshVaultGetsBothMarkersInOrder)
{
    const ojson m = markers();
    ASSERT_TRUE(m.is_object());
    ASSERT_GE(m.size(), 5u);
    EXPECT_EQ(m.begin().key(), "derived_encryption_v1");
    EXPECT_EQ(m["derived_encryption_v2"], true);
    EXPECT_EQ(m["derived_encryption_v2_dek_fp"].get<std::string>(),
              VaultCrypto::sha256Hex(dek().copyBytes()).left(16).toStdString());
}

TEST_F(MigrationsTest, OldBackupsMoveIntoTheKeyguard)
{
    put(v.at("index.json.enc.bak.20240101-101010"), "old index");
    put(v.at("index.json.enc.bak.20240202-202020"), "duplicate");
    put(v.at(".keyguard/index_snapshots/20240202-202020.enc"), "kept snapshot");
    put(v.at("mk.json.bak.20240303-030303"), "old key file");
    reopen();
    EXPECT_EQ(bytesOf(v.at(".keyguard/index_snapshots/20240101-101010.enc")), QByteArray("old index"));
    EXPECT_EQ(bytesOf(v.at(".keyguard/index_snapshots/20240202-202020.enc")), QByteArray("kept snapshot"));
    EXPECT_EQ(bytesOf(v.at(".keyguard/mk.json.bak.20240303-030303")), QByteArray("old key file"));
    EXPECT_TRUE(QDir(v.root).entryList({QStringLiteral("*.bak.*")}, QDir::Files).isEmpty());
}

TEST_F(MigrationsTest, PlainDerivedDataIsEncryptedAndAFailureWithholdsTheMarker)
{
    put(v.at(".keyguard/migrations.json"), "[1,2]"); // not an object: counts as empty
    put(v.at("derived_index.json"), "plain titles");
    put(v.at("derived/ai_topic_cache.json"), R"({"topics":["secret"]})");
    put(v.at("derived/agent_audit.json"), "{broken");
    reopen();
    EXPECT_FALSE(QFileInfo::exists(v.at("derived_index.json")));
    EXPECT_FALSE(QFileInfo::exists(v.at("derived/ai_topic_cache.json")));
    EXPECT_EQ(VaultCrypto::decryptBytesWithDek(dek(), QString::fromUtf8(bytesOf(v.at("derived/ai_topic_cache.enc.json")))),
              QByteArray(R"({"topics":["secret"]})"));
    EXPECT_TRUE(QFileInfo::exists(v.at("derived/agent_audit.json")));
    EXPECT_FALSE(markers().contains("derived_encryption_v1"));
    EXPECT_EQ(markers()["derived_encryption_v2"], true);

    put(v.at("derived/agent_audit.json"), R"({"ok":true})");
    reopen();
    EXPECT_EQ(markers()["derived_encryption_v1"], true);
    EXPECT_FALSE(QFileInfo::exists(v.at("derived/agent_audit.json")));
}

TEST_F(MigrationsTest, BlobsUnderTheMasterKeyMoveToTheDataKey)
{
    QFile::remove(v.at(".keyguard/migrations.json"));
    put(v.at("derived_index.enc.json"), VaultCrypto::encryptBytesWithDek(v.repo->masterKey(), "index bytes").toUtf8());
    put(v.at("derived/agent_audit.enc.json"),
        VaultCrypto::encryptBytesWithDek(SecretKey(VaultCrypto::randBytes(32)), "stranger").toUtf8());
    reopen();
    EXPECT_EQ(VaultCrypto::decryptBytesWithDek(dek(), QString::fromUtf8(bytesOf(v.at("derived_index.enc.json")))),
              QByteArray("index bytes"));
    EXPECT_FALSE(markers().contains("derived_encryption_v2")); // the stranger is tried again next time
    QFile::remove(v.at("derived/agent_audit.enc.json"));
    reopen();
    EXPECT_EQ(markers()["derived_encryption_v2"], true);
}

TEST_F(MigrationsTest, DecorationBlobsUnderTheDataKeyMoveToTheMasterKey)
{
    auto name = [](const QByteArray& bytes) { return VaultCrypto::sha256Hex(bytes); };
    const QByteArray a("image a"), b("image b"), c("image c");
    const QString underDek = v.at("decoration_blobs/" + name(a) + ".png.enc.json");
    const QString upper = v.at("decoration_blobs/" + name(b).toUpper() + ".png.enc.json");
    const QString shortStem = v.at("decoration_blobs/" + name(c).left(63) + ".png.enc.json");
    const QString stranger = v.at("decoration_blobs/" + name(c) + ".png.enc.json");
    put(underDek, VaultCrypto::encryptBytesWithDek(dek(), a).toUtf8());
    put(upper, VaultCrypto::encryptBytesWithDek(dek(), b).toUtf8());
    put(shortStem, VaultCrypto::encryptBytesWithDek(dek(), c).toUtf8());
    put(stranger, VaultCrypto::encryptBytesWithDek(SecretKey(VaultCrypto::randBytes(32)), c).toUtf8());
    const QByteArray upperBefore = bytesOf(upper), shortBefore = bytesOf(shortStem), strangerBefore = bytesOf(stranger);
    reopen();
    const QByteArray nonce = QByteArray::fromHex(name(a).left(24).toLatin1());
    EXPECT_EQ(QString::fromUtf8(bytesOf(underDek)),
              VaultCrypto::encryptBytesWithDekDeterministic(v.repo->masterKey(), a, nonce));
    EXPECT_EQ(bytesOf(upper), upperBefore);
    EXPECT_EQ(bytesOf(shortStem), shortBefore);
    EXPECT_EQ(bytesOf(stranger), strangerBefore);
    const QByteArray migrated = bytesOf(underDek);
    reopen(); // a second run changes nothing
    EXPECT_EQ(bytesOf(underDek), migrated);
}
