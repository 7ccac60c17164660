#include "services/vault/encrypted_index_codec.h"

#include "services/key_change_fixture.h"

using namespace zn;
using namespace zn::test::keys;
using ojson = nlohmann::ordered_json;

namespace {

class IndexCodecTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    KeyVault v{tmp.path() + QStringLiteral("/vault")};
    int prompts = 0;
    std::optional<QString> answer = QStringLiteral("pw");

    void SetUp() override { v.open(QStringLiteral("pw")); }

    // A codec whose repository is locked: the key comes from the password.
    std::shared_ptr<EncryptedIndexCodec> codecFromPassword(const QString& dir)
    {
        return EncryptedIndexCodec::withMkJson(
            [this](const QString& prompt) -> QCoro::Task<std::optional<QString>> {
                ++prompts;
                EXPECT_EQ(prompt, QStringLiteral("请输入主口令以进行同步"));
                const std::optional<QString> given = answer; // co_return of a member may move it out
                co_return given;
            },
            [] { return std::optional<SecretKey>(); }, dir);
    }
    std::shared_ptr<EncryptedIndexCodec> codecOfOpenVault()
    {
        return EncryptedIndexCodec::withMkJson({}, [this] { return std::optional<SecretKey>(v.repo->masterKey()); }, v.root);
    }
};

} // namespace

TEST_F(IndexCodecTest, RoundTripAndOnlyAuthenticEnvelopesAreRead)
{
    auto codec = codecOfOpenVault();
    const ojson map = {{"files", {{"a.json.enc", {{"v", 3}}}}}, {"z", 1}, {"a", 2}};
    const QString stored = run(codec->encodeAsync(map));
    EXPECT_TRUE(VaultCrypto::looksLikeEnvelope(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("a.json.enc")));
    EXPECT_EQ(run(codec->decodeAsync(QStringLiteral("  \n") + stored)), map);

    // Tampered, another vault's, plain JSON: errors, never an empty or injected map.
    ojson tampered = ojson::parse(stored.toStdString());
    std::string ct = tampered["ct"];
    ct[2] = ct[2] == 'A' ? 'B' : 'A';
    tampered["ct"] = ct;
    const QString foreign = VaultCrypto::encryptTextWithDek(SecretKey(VaultCrypto::randBytes(32)), R"({"files":{}})");
    const struct {
        QString payload;
        const char* code;
    } cases[] = {
        {QString::fromStdString(tampered.dump()), "index_not_authentic"},
        {foreign, "index_not_authentic"},
        {QStringLiteral(R"({"files":{},"tombstones":{"x":1}})"), "index_plain_refused"},
        {QStringLiteral(" \t\n "), "index_empty"},
        {QStringLiteral("notjson!"), "index_corrupt"},
        {QStringLiteral("[1,2]"), "index_corrupt"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf([&] { run(codec->decodeAsync(c.payload)); }), QString::fromLatin1(c.code)) << c.payload.toStdString();
    EXPECT_TRUE(failureOf([&] { throw IndexCodec::corrupt(QStringLiteral("notjson!")); }).size() > 0);
    try {
        run(codec->decodeAsync(QStringLiteral("notjson!")));
    } catch (const VaultError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("(8 chars)"))) << e.message().toStdString();
    }

    // An authentic envelope of something other than an object: a map without files.
    const QString list = VaultCrypto::encryptTextWithDek(v.repo->masterKey(), QStringLiteral("[]"));
    EXPECT_EQ(run(codec->decodeAsync(list)), (ojson{{"files", ojson::object()}}));

    // Plain JSON is read only by the explicit legacy reader.
    EXPECT_EQ(EncryptedIndexCodec::decodeLegacyPlain(QStringLiteral(R"( {"files":{}} )")), (ojson{{"files", ojson::object()}}));
    EXPECT_EQ(failureOf([&] { EncryptedIndexCodec::decodeLegacyPlain(QStringLiteral("[]")); }), QStringLiteral("index_corrupt"));
}

TEST_F(IndexCodecTest, KeyFromThePasswordIsCheckedCachedAndForgotten)
{
    const QString stored = run(codecOfOpenVault()->encodeAsync({{"files", ojson::object()}}));

    answer = QStringLiteral("wrong");
    auto codec = codecFromPassword(v.root);
    EXPECT_EQ(failureOf([&] { run(codec->encodeAsync({{"files", ojson::object()}})); }),
              QStringLiteral("SYNC_PASSWORD_INCORRECT"));
    answer = std::nullopt;
    EXPECT_EQ(failureOf([&] { run(codec->decodeAsync(stored)); }), QStringLiteral("SYNC_NEEDS_PASSWORD"));
    answer = QStringLiteral("pw");
    EXPECT_EQ(run(codec->decodeAsync(stored)), (ojson{{"files", ojson::object()}}));
    EXPECT_EQ(run(codec->decodeAsync(stored)), (ojson{{"files", ojson::object()}}));
    EXPECT_EQ(prompts, 3); // the good key was cached
    codec->invalidateCache();
    run(codec->decodeAsync(stored));
    EXPECT_EQ(prompts, 4);

    QTemporaryDir empty;
    EXPECT_EQ(failureOf([&] { run(codecFromPassword(empty.path())->encodeAsync(ojson::object())); }), QStringLiteral("mk_missing"));
}

TEST_F(IndexCodecTest, SyncHooksExportAndMergeKeepPendingNotes)
{
    const QString a = v.addNote(QStringLiteral("alpha"));
    const QString b = v.addNote(QStringLiteral("beta"));
    run(v.repo->updateIndexMeta(b, [](IndexRecord& r) { r.trashed = true; }));
    const ojson exported = v.repo->exportIndexItemsForSync();
    ASSERT_EQ(exported.size(), 2u);
    EXPECT_EQ(exported[0]["id"], b.toStdString());
    EXPECT_EQ(exported[0]["trashed"], true);

    // A malformed record changes nothing.
    ojson bad = exported;
    bad.push_back({{"id", 5}});
    const QByteArray index = bytesOf(v.at("index.json.enc"));
    EXPECT_NE(failureOf([&] { run(v.repo->mergeIndexFromSync(bad)); }), QStringLiteral("<no error>"));
    EXPECT_EQ(bytesOf(v.at("index.json.enc")), index);
    EXPECT_EQ(v.repo->exportIndexItemsForSync(), exported);

    // A note made while the sync round ran stays, at the head.
    const QString pending = v.addNote(QStringLiteral("gamma"), /*save=*/false);
    ojson merged = ojson::array({exported[1]});
    run(v.repo->mergeIndexFromSync(merged));
    const ojson now = v.repo->exportIndexItemsForSync();
    ASSERT_EQ(now.size(), 2u);
    EXPECT_EQ(now[0]["id"], pending.toStdString());
    EXPECT_EQ(now[1]["id"], a.toStdString());
    ASSERT_TRUE(v.opensWith(QStringLiteral("pw")));
    EXPECT_EQ(v.readNote(pending), QStringLiteral("gamma"));
}
