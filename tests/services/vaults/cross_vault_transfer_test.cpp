#include "services/vault/cross_vault_transfer.h"
#include "services/vault_fixture.h"

using namespace zn;
using namespace zn::test;
using ojson = nlohmann::ordered_json;

namespace {

// The open vault of VaultFixture is the source; a second vault with one note is the target.
class CrossVaultTransferTest : public VaultFixture {
protected:
    QString targetPassword = QStringLiteral("target pw");
    QString target() const { return tmp.path() + QStringLiteral("/target"); }

    void SetUp() override
    {
        VaultFixture::SetUp();
        putCheapKeyFile(target());
        auto t = openTarget();
        must(t->create(QStringLiteral("note"), {}, QStringLiteral("Already there")));
    }
    std::unique_ptr<EncryptedRepo> openTarget()
    {
        EncryptedRepo::Options options;
        options.keychain = &keychain;
        options.registerAsGlobalNow = false;
        auto r = std::make_unique<EncryptedRepo>(
            [this](const QString&) -> QCoro::Task<std::optional<QString>> {
                const QString given = targetPassword; // co_return of a member may move it out
                co_return given;
            },
            [this](QString path, QString text) { return files.writeAtomic(path, text); }, options);
        must(r->init(target()));
        return r;
    }
    // A note with two blocks, a sticky note anchored to the second, an attachment and a
    // decoration image.
    QString richNote()
    {
        auto record = must(repo->create(QStringLiteral("task"), {QStringLiteral("t1")}, QStringLiteral("Rich")));
        const QByteArray image("png bytes");
        const QString sha = VaultCrypto::sha256Hex(image);
        must(repo->writeDecorationBlob(sha, image));
        must(repo->saveAttachment("attached", record->id, QStringLiteral("a.bin")));
        ojson j = primaryWithText(record->id, QStringLiteral("body"));
        j["doc"]["blocks"]["b2"] = {{"text", "second, see a.bin"}};
        j["doc"]["root"] = {"b", "b2"};
        j["meta"] = {{"created_at", 1000}, {"updated_at", 2000},
                     {"decorations", {{{"anchor", {{"block_id", "b2"}}}, {"extras", {{"sha256", sha.toStdString()}}}}}}};
        must(repo->writePrimaryJson(record->id, j));
        must(repo->updateIndexMeta(record->id, [](IndexRecord& r) {
            r.pinned = true;
            r.createdMs = 1000;
        }));
        return record->id;
    }
};

TEST_F(CrossVaultTransferTest, NoteArrivesWithNewIdsKeysAndAllItsParts)
{
    const QString id = richNote();
    const NoteTransferPackage package = must(CrossVaultTransfer::exportNote(repo.get(), id));
    ASSERT_EQ(package.attachments.size(), 1u);
    ASSERT_EQ(package.decorationBlobs.size(), 1u);
    const SecretKey mk = must(CrossVaultTransfer::verifyTargetVaultPassword(target(), targetPassword));
    const QString first = must(CrossVaultTransfer::importNoteToVault(package, true, mk, target(), 5000)).noteId;
    const QString second = must(CrossVaultTransfer::importNoteToVault(package, false, mk, target(), 6000)).noteId;
    EXPECT_NE(first, second);
    EXPECT_NE(first, id);

    auto t = openTarget();
    const auto records = must(t->list());
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0]->id, second);
    EXPECT_EQ(records[1]->id, first);
    EXPECT_EQ(records[1]->title, QStringLiteral("Rich"));
    EXPECT_EQ(records[1]->kind, QStringLiteral("task"));
    EXPECT_FALSE(records[1]->pinned);
    EXPECT_EQ(records[1]->createdMs, 1000);
    EXPECT_EQ(records[0]->createdMs, 6000);
    EXPECT_NE(records[0]->wraps["mk"], records[1]->wraps["mk"]);

    const ojson doc = *must(t->readPrimaryJson(first));
    EXPECT_FALSE(doc["doc"]["blocks"].contains("b"));
    const std::string b2 = doc["doc"]["root"][1].get<std::string>();
    EXPECT_EQ(doc["doc"]["blocks"][b2]["text"], "second, see a.bin");
    EXPECT_EQ(doc["meta"]["decorations"][0]["anchor"]["block_id"], b2);
    EXPECT_EQ(doc["meta"]["created_at"], 1000);
    EXPECT_EQ(doc["meta"]["updated_at"], 5000);
    EXPECT_EQ((*must(t->readPrimaryJson(second)))["meta"]["created_at"], 6000);
    EXPECT_EQ(must(t->readAttachment(first, QStringLiteral("a.bin"))), QByteArray("attached"));
    EXPECT_EQ(must(t->readDecorationBlob(package.decorationBlobs[0].first)), std::optional<QByteArray>(QByteArray("png bytes")));
}

TEST_F(CrossVaultTransferTest, NoteWithItsOwnPasswordStaysLockedInTheTarget)
{
    const QString id = noteWithText(QStringLiteral("private"));
    must(repo->setNotePassword(id, QStringLiteral("np pw"), QStringLiteral("the hint")));
    const NoteTransferPackage package = must(CrossVaultTransfer::exportNote(repo.get(), id, QStringLiteral("np pw")));
    const SecretKey mk = must(CrossVaultTransfer::verifyTargetVaultPassword(target(), targetPassword));
    const QString copied = must(CrossVaultTransfer::importNoteToVault(package, false, mk, target())).noteId;

    auto t = openTarget();
    EXPECT_TRUE(t->noteHasNp(copied));
    EXPECT_EQ(t->getNpHint(copied), std::optional<QString>(QStringLiteral("the hint")));
    EXPECT_EQ(failureOf([&] { must(t->readPrimaryJson(copied)); }), QStringLiteral("np_required"));
    const ojson doc = *must(t->readPrimaryJson(copied, QStringLiteral("np pw")));
    const std::string first = doc["doc"]["root"][0].get<std::string>(); // blocks have new ids
    EXPECT_EQ(doc["doc"]["blocks"][first]["text"], "private");
}

TEST_F(CrossVaultTransferTest, TargetPasswordIsProvedOrRefused)
{
    EXPECT_EQ(failureOf([&] { must(CrossVaultTransfer::verifyTargetVaultPassword(target(), QStringLiteral("typo"))); }),
              QStringLiteral("wrong_password"));
    EXPECT_EQ(messageOf([&] { must(CrossVaultTransfer::verifyTargetVaultPassword(tmp.path(), targetPassword)); }),
              QStringLiteral("mk.json not found in target vault"));
    // Only a key file: nothing to prove a password on, so nothing is trusted.
    const QString bare = tmp.path() + QStringLiteral("/bare");
    putCheapKeyFile(bare);
    EXPECT_EQ(failureOf([&] { must(CrossVaultTransfer::verifyTargetVaultPassword(bare, QStringLiteral("anything"))); }),
              QStringLiteral("unverifiable_password"));
    EXPECT_FALSE(QFileInfo::exists(bare + QStringLiteral("/index.json.enc")));
}

TEST_F(CrossVaultTransferTest, FailedImportLeavesTheTargetAsItWas)
{
    const NoteTransferPackage package = must(CrossVaultTransfer::exportNote(repo.get(), richNote()));
    const auto before = treeOf(target());
    const SecretKey notTheTargetsKey(VaultCrypto::randBytes(32));
    EXPECT_TRUE(messageOf([&] { must(CrossVaultTransfer::importNoteToVault(package, false, notTheTargetsKey, target())); })
                    .startsWith(QStringLiteral("Cannot read target vault index: ")));
    EXPECT_EQ(treeOf(target()), before);
}

TEST_F(CrossVaultTransferTest, UnreadableAttachmentsBlockOnlyWhenTheNoteMentionsThem)
{
    const QString id = richNote();
    must(repo->saveAttachment("loose", id, QStringLiteral("loose.bin")));
    must(repo->saveAttachment("linked", id, QStringLiteral("my file.png")));
    auto body = *must(repo->readPrimaryJson(id));
    body["doc"]["blocks"]["b"]["text"] = "see my%20file.png";
    must(repo->writePrimaryJson(id, body));
    putFile(at(QStringLiteral("notes/attachments/") + id + QStringLiteral("/loose.bin.enc")), "garbage");

    const NoteTransferPackage package = must(CrossVaultTransfer::exportNote(repo.get(), id));
    EXPECT_EQ(package.attachments.size(), 2u); // loose.bin left out

    putFile(at(QStringLiteral("notes/attachments/") + id + QStringLiteral("/my file.png.enc")), "garbage");
    const auto before = treeOf(target());
    try {
        must(CrossVaultTransfer::exportNote(repo.get(), id));
        ADD_FAILURE() << "export should fail";
    } catch (const CrossVaultAttachmentReadException& e) {
        EXPECT_EQ(e.failed, (std::set<QString>{QStringLiteral("my file.png")}));
        EXPECT_STREQ(e.what(), ("CrossVaultAttachmentReadException(note=" + id.toStdString() + ", failed=1)").c_str());
    }
    EXPECT_EQ(treeOf(target()), before);
}

} // namespace
