// What a typed draft costs on its way to the draft file must not change what is stored:
// the sealed bytes, the base hash a restore compares against, the list of drafts per vault.
#include "services/notes/note_service.h"
#include "services/vault/encrypted_repo_note_store.h"
#include "services/vault_fixture.h"

#include <QDir>
#include <QFile>

using namespace zn;
using namespace zn::test;
using ojson = nlohmann::ordered_json;

namespace {

class DraftHandoffTest : public VaultFixture {
protected:
    ManualClock clock;
    QTemporaryDir drafts;
    std::unique_ptr<EncryptedRepoNoteStore> store;
    std::unique_ptr<NoteService> notes;

    void SetUp() override
    {
        VaultFixture::SetUp();
        store = std::make_unique<EncryptedRepoNoteStore>(*repo);
        NoteService::Deps deps;
        deps.store = store.get();
        deps.clock = &clock;
        deps.timers = &clock;
        deps.draftRoot = drafts.path();
        deps.vaultRoot = root();
        notes = std::make_unique<NoteService>(deps);
    }
    void TearDown() override
    {
        notes.reset();
        store.reset();
    }

    // Hands a doc over, past the draft store's debounce, and reads the draft back.
    QString saveAndRead(const NoteEntry& e, const std::string& doc)
    {
        auto saving = notes->saveDraftDocJson(e, QByteArray::fromStdString(doc), true);
        clock.advance(5000);
        runTask(std::move(saving));
        return runTask(notes->tryReadDraftPayloadJson(e, true)).value_or(QString());
    }

    QString listedDrafts() const
    {
        QFile f(QDir(drafts.path()).filePath(QStringLiteral("vault_drafts.json")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

} // namespace

TEST_F(DraftHandoffTest, BytesAreSealedLikeTextAtEverySize)
{
    const QString id = noteWithText(QStringLiteral("x"));
    // Below and far above the size sealed off the UI thread, with text of every width.
    for (const int repeat : {1, 4000}) {
        QString text;
        for (int i = 0; i < repeat; ++i)
            text += QStringLiteral("line %1: 中文 😀 \"q\" \\\n").arg(i);
        const QByteArray sealed = must(repo->encryptDraftBytesWithNoteDek(text.toUtf8(), id));
        EXPECT_EQ(must(repo->decryptDraftPayloadWithNoteDek(id, QString::fromUtf8(sealed))), text) << repeat;
        // Through the note service's store, as the draft file gets it.
        const QByteArray viaStore = must(store->encryptDraftBytesWithNoteDek(text.toUtf8(), id));
        EXPECT_EQ(must(store->decryptDraftPayloadWithNoteDek(id, QString::fromUtf8(viaStore), std::nullopt)), text);
    }
    EXPECT_FALSE(messageOf([&] { must(repo->encryptDraftBytesWithNoteDek("x", QStringLiteral("../escape"))); }).isEmpty());
}

TEST_F(DraftHandoffTest, TheBaseHashFollowsTheStoredNoteAndTheDraftListSurvivesARemoval)
{
    const QString id = noteWithText(QStringLiteral("x"));
    NoteEntry e(root() + QStringLiteral("/notes/") + id + QStringLiteral(".md.enc"), NoteMeta(QStringLiteral("T")),
                QStringLiteral("first body"));
    const std::string doc = R"({"root":["a"],"blocks":{"a":{"id":"a","type":"paragraph","content":{"text":"hi"}}}})";

    QString draft = saveAndRead(e, doc);
    ASSERT_FALSE(draft.isEmpty());
    EXPECT_TRUE(notes->isDraftMatchingBase(draft, e));
    EXPECT_TRUE(listedDrafts().contains(notes->draftKeyForNote(e)));

    // A new stored body, then a new title: each draft is saved against the note as it is then.
    for (const auto& change : std::vector<std::function<void(NoteEntry&)>>{
             [](NoteEntry& n) { n.setBody(QStringLiteral("second body"), 2); },
             [](NoteEntry& n) { n.meta.title = QStringLiteral("Renamed"); },
         }) {
        const NoteEntry before = e;
        change(e);
        draft = saveAndRead(e, doc);
        EXPECT_TRUE(notes->isDraftMatchingBase(draft, e));
        EXPECT_FALSE(notes->isDraftMatchingBase(draft, before));
    }

    // The vault's drafts are removed; the next draft is listed again.
    notes->removeDraftsForVault(root());
    EXPECT_FALSE(listedDrafts().contains(notes->draftKeyForNote(e)));
    saveAndRead(e, doc);
    EXPECT_TRUE(listedDrafts().contains(notes->draftKeyForNote(e)));
}
