#include "services/vault_fixture.h"

#include "services/vault/encrypted_repo_note_store.h"
#include "services/notes/note_service.h"

using namespace zn;
using namespace zn::test;
using ojson = nlohmann::ordered_json;

class EncryptedRepoNoteStoreTest : public VaultFixture {};

TEST_F(EncryptedRepoNoteStoreTest, NoteServiceSaveReachesTheEncryptedFileAndReadsBack)
{
    EncryptedRepoNoteStore noteStore(*repo);
    QTemporaryDir drafts;
    ManualClock clock;
    NoteService::Deps deps;
    deps.store = &noteStore;
    deps.clock = &clock;
    deps.timers = &clock;
    deps.draftRoot = drafts.path();
    NoteService service(deps);

    auto record = must(repo->create(QStringLiteral("note"), {}, QStringLiteral("Old")));
    const QString id = record->id;
    const ojson doc = {{"root", {"b1"}}, {"blocks", {{"b1", {{"type", "paragraph"}, {"text", "saved through"}}}}}};
    NoteEntry entry(root() + QStringLiteral("/notes/") + id + QStringLiteral(".md.enc"), NoteMeta(QStringLiteral("New")), {});
    service.savePrimaryJsonDebounced(std::nullopt, doc, entry, id);
    EXPECT_TRUE(must(service.flushPrimaryJson(id)));

    // On disk, under the note key, and the index took the title.
    const SecretKey dek = VaultCrypto::unwrapDek(repo->masterKey(), Wrapped::fromJson(record->wraps["mk"]));
    const ojson onDisk = VaultCrypto::decryptAndParse(
        dek, QString::fromUtf8(fileBytes(at(QStringLiteral("notes/") + id + QStringLiteral(".json.enc")))));
    EXPECT_EQ(onDisk["doc"]["blocks"]["b1"]["text"], "saved through");
    EXPECT_EQ(must(repo->list()).first()->title, QStringLiteral("New"));
    service.clearAllPrimaryJsonCache();
    auto back = must(service.tryReadPrimaryJson(id));
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)["doc"]["blocks"]["b1"]["text"], "saved through");

    // Writes by anyone else reach the note service's listener.
    QStringList heard;
    noteStore.setPrimaryJsonWrittenListener([&heard](const QString& n) { heard.append(n); });
    must(repo->writePrimaryJson(id, onDisk));
    EXPECT_EQ(heard, QStringList{id});

    // Repository failures arrive as the store's error with the repository's text.
    try {
        must(noteStore.readPrimaryJson(QStringLiteral("../x"), std::nullopt));
        ADD_FAILURE();
    } catch (const NoteStoreError& e) {
        EXPECT_STREQ(e.what(), "Invalid note id: ../x");
    }

    NoteIndexFields fields;
    fields.pinned = true;
    fields.title = QStringLiteral("Meta");
    must(noteStore.updateIndexMeta(id, fields));
    EXPECT_TRUE(record->pinned);
    EXPECT_EQ(record->title, QStringLiteral("Meta"));
    EXPECT_TRUE(noteStore.hasMkWrap(id));
    EXPECT_FALSE(noteStore.hasMkWrap(QStringLiteral("ghost")));
    EXPECT_EQ(must(noteStore.saveAttachment("png", id, QStringLiteral("p.png"))),
              at(QStringLiteral("notes/attachments/") + id + QStringLiteral("/p.png.enc")));
    EXPECT_EQ(must(noteStore.listAttachmentNames(id)), QStringList{QStringLiteral("p.png")});
}
