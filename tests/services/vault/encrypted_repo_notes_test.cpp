#include "services/vault_fixture.h"

#include "services/vault/vault_crypto.h"

using namespace zn;
using namespace zn::test;
using ojson = nlohmann::ordered_json;

namespace {

ojson decryptFile(const SecretKey& dek, const QString& path)
{
    return VaultCrypto::decryptAndParse(dek, QString::fromUtf8(fileBytes(path)));
}

} // namespace

class NoteFilesTest : public VaultFixture {};

TEST_F(NoteFilesTest, CreateWritesTheInitialDocumentBeforeItsRecord)
{
    auto record = must(repo->create(QStringLiteral("note"), {QStringLiteral("work")}, QStringLiteral("Hello"),
                                    QString()));
    EXPECT_TRUE(EncryptedRepo::isValidNoteId(record->id));
    EXPECT_EQ(must(repo->list()).first()->id, record->id);
    EXPECT_EQ(record->createdMs, record->updatedMs);
    EXPECT_EQ(record->tags, QStringList{QStringLiteral("work")});
    const SecretKey dek = VaultCrypto::unwrapDek(repo->masterKey(), Wrapped::fromJson(record->wraps["mk"]));
    const ojson pj = decryptFile(dek, at(QStringLiteral("notes/") + record->id + QStringLiteral(".json.enc")));
    EXPECT_EQ(pj["format"], "duzovu.primary");
    EXPECT_EQ(pj["note_id"], record->id.toStdString());
    EXPECT_EQ(pj["meta"]["created_at"], record->createdMs);
    EXPECT_EQ(pj["meta"]["updated_at"], record->createdMs);
    EXPECT_EQ(pj["meta"]["title"], "Hello");
    EXPECT_EQ(pj["tags"]["assignments"], ojson::array()); // tags live in the index only
    std::vector<std::string> keys;
    for (auto it = pj.begin(); it != pj.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "schema_version", "note_id", "meta", "doc", "security",
                                              "resources", "refs", "tags"}));
    const std::string bid = pj["doc"]["root"][0];
    EXPECT_EQ(pj["doc"]["blocks"][bid]["content"]["text"], "");

    // The record is on disk too.
    auto reopened = openRepo();
    EXPECT_TRUE(must(reopened->hasIndexRecord(record->id)));

    // With initial Markdown only the legacy file is written.
    auto md = must(repo->create(QStringLiteral("note"), {}, QStringLiteral("Md"), QStringLiteral("# hi")));
    EXPECT_FALSE(repo->primaryJsonExists(md->id));
    EXPECT_EQ(must(repo->readPlain(md->id)), QStringLiteral("# hi"));
    EXPECT_EQ(must(repo->readPrimaryJson(md->id)), std::nullopt);
}

TEST_F(NoteFilesTest, WriteAndReadRoundTripOnBothSidesOfTheWorkerThreshold)
{
    QStringList heard;
    EncryptedRepo::primaryJsonWriteListener = [&heard](const QString& id) { heard.append(id); };
    const QString id = noteWithText(QStringLiteral("first"));
    for (int length : {10, 5000, 5200, 300000}) {
        const QString text(length, QChar(u'a' + length % 26));
        must(repo->writePrimaryJson(id, primaryWithText(id, text)));
        EXPECT_EQ(textOf(must(repo->readPrimaryJson(id))), text) << length;
    }
    // A pre-encoded text is what gets stored.
    ojson doc = primaryWithText(id, QStringLiteral("map"));
    PrimaryJsonWriteOptions options;
    options.preEncodedJson = QString::fromStdString(primaryWithText(id, QStringLiteral("encoded")).dump());
    must(repo->writePrimaryJson(id, doc, options));
    EXPECT_EQ(textOf(must(repo->readPrimaryJson(id))), QStringLiteral("encoded"));
    EXPECT_EQ(heard.size(), 6);
    EncryptedRepo::primaryJsonWriteListener = {};
}

TEST_F(NoteFilesTest, IndexIsTouchedOnlyAsTheWriteOptionsSay)
{
    const QString id = noteWithText(QStringLiteral("x"));
    auto record = must(repo->list()).first();
    record->updatedMs = 42;
    const int before = indexWrites();
    must(repo->writePrimaryJson(id, primaryWithText(id, QStringLiteral("plain"))));
    EXPECT_EQ(indexWrites(), before); // neither stamp nor save

    PrimaryJsonWriteOptions silent;
    silent.silent = true;
    silent.mutateMeta = [](IndexRecord& r) { r.title = QStringLiteral("Silent"); };
    must(repo->writePrimaryJson(id, primaryWithText(id, QStringLiteral("s")), silent));
    EXPECT_EQ(indexWrites(), before + 1);
    EXPECT_EQ(record->title, QStringLiteral("Silent"));
    EXPECT_EQ(record->updatedMs, 42);

    PrimaryJsonWriteOptions stamped;
    stamped.mutateMeta = [](IndexRecord& r) { r.title = QStringLiteral("Loud"); };
    must(repo->writePrimaryJson(id, primaryWithText(id, QStringLiteral("l")), stamped));
    EXPECT_GT(record->updatedMs, 42);
    EXPECT_EQ(indexWrites(), before + 2);
}

TEST_F(NoteFilesTest, ReadChecksTheFormatAndFallsBackToTheTrash)
{
    const QString id = noteWithText(QStringLiteral("x"));
    ojson v1 = ojson::object();
    v1["schema"] = "blocks_v1_primary";
    must(repo->writePrimaryJson(id, v1));
    EXPECT_EQ((*must(repo->readPrimaryJson(id)))["schema"], "blocks_v1_primary");

    ojson draft = ojson::object();
    draft["format"] = "duzovu.draft";
    must(repo->writePrimaryJson(id, draft));
    EXPECT_EQ(messageOf([&] { must(repo->readPrimaryJson(id)); }),
              QStringLiteral("Unknown schema: duzovu.draft (expected duzovu.primary or blocks_v1_primary)"));
    must(repo->writePrimaryJson(id, ojson::object()));
    EXPECT_EQ(messageOf([&] { must(repo->readPrimaryJson(id)); }),
              QStringLiteral("Unknown schema: null (expected duzovu.primary or blocks_v1_primary)"));

    must(repo->writePrimaryJson(id, primaryWithText(id, QStringLiteral("kept"))));
    must(repo->moveToTrash(id));
    EXPECT_FALSE(repo->primaryJsonExists(id));
    EXPECT_EQ(textOf(must(repo->readPrimaryJson(id))), QStringLiteral("kept"));
    EXPECT_EQ(must(repo->readPrimaryJson(QStringLiteral("no-such-note"))), std::nullopt);
}

TEST_F(NoteFilesTest, LockedVaultAndMissingRecordsFailWithTheirMessages)
{
    const QString id = noteWithText(QStringLiteral("x"));
    EXPECT_EQ(failureOf([&] { must(repo->writePrimaryJson(QStringLiteral("unknown"), ojson::object())); }),
              QStringLiteral("missing_record"));
    auto record = must(repo->list()).first();
    const ojson mk = record->wraps["mk"];
    record->wraps.erase("mk");
    EXPECT_EQ(messageOf([&] { must(repo->writePrimaryJson(id, ojson::object())); }),
              QStringLiteral("Record missing MK wrap, cannot save"));
    EXPECT_EQ(messageOf([&] { must(repo->readPrimaryJson(id)); }), QStringLiteral("Record missing available DEK wrap"));
    EXPECT_EQ(must(repo->encryptPrimaryJsonContent(id, ojson::object())), std::nullopt);
    record->wraps["mk"] = mk;

    // Best-effort conversions: a round trip, and null for ids the index does not hold.
    const auto envelope = must(repo->encryptPrimaryJsonContent(id, primaryWithText(id, QStringLiteral("c"))));
    ASSERT_TRUE(envelope);
    EXPECT_EQ(textOf(must(repo->decryptPrimaryJsonContent(id, *envelope))), QStringLiteral("c"));
    EXPECT_EQ(must(repo->decryptPrimaryJsonContent(QStringLiteral("other"), *envelope)), std::nullopt);
    EXPECT_EQ(must(repo->decryptPrimaryJsonFile(id, at(QStringLiteral("absent")))), std::nullopt);
    const QString draft = must(repo->encryptDraftPayloadWithNoteDek(QStringLiteral("draft"), id));
    EXPECT_EQ(must(repo->decryptDraftPayloadWithNoteDek(id, draft)), QStringLiteral("draft"));

    auto locked = std::make_unique<EncryptedRepo>(
        [](const QString&) -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; },
        [](QString, QString) -> QCoro::Task<void> { co_return; });
    EXPECT_EQ(messageOf([&] { must(locked->create(QStringLiteral("note"), {}, QStringLiteral("t"))); }),
              QStringLiteral("Vault not unlocked: create/write prohibited"));
    EXPECT_EQ(messageOf([&] { must(locked->writePrimaryJson(id, ojson::object())); }),
              QStringLiteral("Vault not unlocked: write prohibited"));
    EncryptedRepo::setGlobal(repo.get());
}

TEST_F(NoteFilesTest, BadIdsAndNamesAreRefusedBeforeAnythingIsWritten)
{
    const QString good = noteWithText(QStringLiteral("x"));
    must(repo->saveAttachment("bytes", good, QStringLiteral("a.png")));
    const auto before = treeOf(root());
    const QStringList badIds = {QStringLiteral("../escape"), QStringLiteral("a/b"), QString(), QString(129, u'a'),
                                QStringLiteral("a b"), QStringLiteral("a\nb"), QString::fromUtf16(u"a\0b", 3),
                                QStringLiteral("ü"), QStringLiteral(".."), QStringLiteral("a.b"),
                                QStringLiteral("abc\n"), QStringLiteral("\nabc")};
    for (const QString& id : badIds) {
        EXPECT_FALSE(EncryptedRepo::isValidNoteId(id));
        SCOPED_TRACE(id.toStdString());
        EXPECT_EQ(failureOf([&] { must(repo->writePrimaryJson(id, ojson::object())); }), QStringLiteral("invalid_note_id"));
        EXPECT_EQ(failureOf([&] { must(repo->readPrimaryJson(id)); }), QStringLiteral("invalid_note_id"));
        EXPECT_EQ(failureOf([&] { must(repo->readPlain(id)); }), QStringLiteral("invalid_note_id"));
        EXPECT_EQ(failureOf([&] { must(repo->saveAttachment("x", id, QStringLiteral("a.png"))); }),
                  QStringLiteral("invalid_note_id"));
        EXPECT_EQ(failureOf([&] { must(repo->listAttachmentNames(id)); }), QStringLiteral("invalid_note_id"));
        EXPECT_EQ(failureOf([&] { must(repo->moveToTrash(id)); }), QStringLiteral("invalid_note_id"));
        EXPECT_EQ(failureOf([&] { must(repo->setNotePassword(id, QStringLiteral("p"))); }),
                  QStringLiteral("invalid_note_id"));
        EXPECT_FALSE(repo->primaryJsonExists(id));
    }
    for (const QString& id : {QString(128, u'Z'), QStringLiteral("a"), QStringLiteral("A-b_9")})
        EXPECT_TRUE(EncryptedRepo::isValidNoteId(id)) << id.toStdString();
    const QStringList badNames = {QStringLiteral("../a.png"), QStringLiteral("sub/a.png"), QStringLiteral("a\\b.png"),
                                  QStringLiteral(".."), QStringLiteral("."), QString(), QStringLiteral("a\tb"),
                                  QString::fromUtf16(u"a\0b", 3), QStringLiteral("/etc/passwd")};
    for (const QString& name : badNames) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(failureOf([&] { must(repo->saveAttachment("x", good, name)); }), QStringLiteral("invalid_name"));
        EXPECT_EQ(failureOf([&] { must(repo->readAttachment(good, name)); }), QStringLiteral("invalid_name"));
        EXPECT_EQ(must(repo->attachmentAliasTarget(good, name)), std::nullopt);
        EXPECT_EQ(repo->attachmentStamp(good, name), std::nullopt);
    }
    EXPECT_EQ(treeOf(root()), before);
    // The message shows the refused value without its control characters.
    EXPECT_EQ(messageOf([&] { must(repo->readPrimaryJson(QStringLiteral("a\nb"))); }), QStringLiteral("Invalid note id: a?b"));
}
