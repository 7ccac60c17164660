#include "services/notes/note_creation_service.h"
#include "services/signals/signal_service.h"
#include "services/vault_fixture.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

namespace zn::test {
namespace {

using ojson = nlohmann::ordered_json;

class NoteCreationTest : public VaultFixture {
protected:
    ManualClock clock;
    SignalService signals_{&clock};
    std::unique_ptr<NoteCreationService> creation;

    void SetUp() override
    {
        VaultFixture::SetUp();
        creation = std::make_unique<NoteCreationService>(
            NoteCreationService::Deps{[this] { return repo.get(); }, &signals_, &clock});
    }
    NoteCreationResult make(const QString& kind, const QString& title = QStringLiteral("T"),
                            const QStringList& tags = {})
    {
        return creation->createInMemory(kind, repo->masterKey(), tags, title, root());
    }
    ojson readBack(const QString& id) { return must(repo->readPrimaryJson(id)).value_or(ojson()); }
    EncryptedRepo::RecordPtr recordOf(const QString& id)
    {
        for (const auto& r : must(repo->list()))
            if (r->id == id)
                return r;
        return nullptr;
    }
};

TEST_F(NoteCreationTest, EveryKindIsWrittenAndReadsBackThroughTheRepository)
{
    struct Row {
        const char* kind;
        NoteKind entryKind;
    };
    const Row rows[] = {{"note", NoteKind::note},       {"task", NoteKind::task},
                        {"project", NoteKind::project}, {"meeting", NoteKind::meeting},
                        {"reference", NoteKind::reference}, {"journal", NoteKind::journal},
                        {"diary", NoteKind::journal}};
    for (const Row& row : rows) {
        const QString kind = QString::fromLatin1(row.kind);
        NoteCreationResult made = make(kind, QStringLiteral("Title ") + kind, {QStringLiteral("t1"), QStringLiteral("t2")});
        EXPECT_EQ(made.entry.meta.kind, row.entryKind) << row.kind;
        EXPECT_EQ(made.entry.id(), made.record.id);
        EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("notes/") + made.record.id + QStringLiteral(".json.enc"))));
        must(creation->persistToStorage(made));

        const ojson primary = readBack(made.record.id);
        EXPECT_EQ(primary["format"], "duzovu.primary");
        EXPECT_EQ(primary["note_id"], made.record.id.toStdString());
        EXPECT_EQ(primary["meta"]["kind"], row.kind);
        EXPECT_EQ(primary["meta"]["title"], QString(QStringLiteral("Title ") + kind).toStdString());
        EXPECT_EQ(primary["tags"]["assignments"].size(), 2u);
        EXPECT_EQ(primary["tags"]["assignments"][1]["tag_id"], "t2");
        const ojson& doc = primary["doc"];
        ASSERT_EQ(doc["root"].size(), 1u) << row.kind;
        const ojson& block = doc["blocks"][doc["root"][0].get<std::string>()];
        EXPECT_EQ(block["type"], "paragraph");
        EXPECT_EQ(block["content"]["text"], "");
        const auto record = recordOf(made.record.id);
        ASSERT_TRUE(record) << row.kind;
        EXPECT_EQ(record->kind, kind);
        EXPECT_TRUE(record->hasWrap("mk"));
    }
    // The index was saved: a fresh open lists every note.
    repo.reset();
    repo = openRepo();
    EXPECT_EQ(must(repo->list()).size(), qsizetype(std::size(rows)));
}

TEST_F(NoteCreationTest, InitialContentBecomesOneBlockPerLine)
{
    const NoteInitialDoc doc = NoteCreationService::docFromLines(
        QStringLiteral("# Title\n- [x] done\n  2. two\n\n> quote\n#NoSpace\n####### seven\n* star\nend\r"));
    struct Row {
        const char* type;
        const char* text;
        ojson attrs;
    };
    const Row rows[] = {
        {"heading", "Title", {{"level", 1}}},
        {"todo_item", "done", {{"checked", true}, {"indent", 0}}},
        {"list_item", "two", {{"list_type", "ordered"}, {"indent", 1}}},
        {"paragraph", "", ojson::object()},
        {"blockquote", "quote", ojson::object()},
        {"paragraph", "#NoSpace", ojson::object()},
        {"paragraph", "####### seven", ojson::object()},
        {"list_item", "star", {{"list_type", "unordered"}, {"indent", 0}}},
        {"paragraph", "end\r", ojson::object()},
    };
    ASSERT_EQ(doc.root.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const ojson& b = doc.blocks[doc.root[i].get<std::string>()];
        EXPECT_EQ(b["type"], rows[i].type) << i;
        EXPECT_EQ(b["content"]["text"], rows[i].text) << i;
        EXPECT_EQ(b["attrs"], rows[i].attrs) << i;
    }

    NoteCreationResult made = make(QStringLiteral("note"));
    NotePersistOptions options;
    options.initialContent = QStringLiteral("# Hello\nworld");
    must(creation->persistToStorage(made, options));
    const ojson primary = readBack(made.record.id);
    EXPECT_EQ(primary["doc"]["root"].size(), 2u);
}

TEST_F(NoteCreationTest, OverridesReachTheStoredMetaOnlyAndIndexSaveCanWait)
{
    NoteCreationResult made = make(QStringLiteral("note"), QStringLiteral("Plain"));
    NotePersistOptions options;
    options.metaOverrides = {{"pinned", true}, {"kind", "task"}, {"title", "Other"}, {"subtitle", "s"}};
    options.deferIndexSave = true;
    const int before = indexWrites();
    must(creation->persistToStorage(made, options));
    EXPECT_EQ(indexWrites(), before);
    const ojson primary = readBack(made.record.id);
    EXPECT_EQ(primary["meta"]["pinned"], true);
    EXPECT_EQ(primary["meta"]["kind"], "task");
    EXPECT_EQ(primary["meta"]["title"], "Other");
    EXPECT_EQ(primary["meta"]["subtitle"], "s");
    const auto record = recordOf(made.record.id);
    ASSERT_TRUE(record);
    EXPECT_FALSE(record->pinned);
    EXPECT_EQ(record->kind, QStringLiteral("note"));
    EXPECT_EQ(record->title, QStringLiteral("Plain"));
    must(repo->saveIndexPublic());
    EXPECT_EQ(indexWrites(), before + 1);
}

TEST_F(NoteCreationTest, RunningWritesCanBeAwaitedAndFailuresAreAnnounced)
{
    auto running = creation->persistToStorage(make(QStringLiteral("note")));
    EXPECT_EQ(creation->inflightCount(), 1);
    must(creation->awaitInflightPersists());
    EXPECT_EQ(creation->inflightCount(), 0);
    must(std::move(running));

    NoteCreationService orphan(NoteCreationService::Deps{[]() -> EncryptedRepo* { return nullptr; }, &signals_, &clock});
    EncryptedRepo::setGlobal(nullptr);
    const QString message = messageOf([&] { must(orphan.persistToStorage(make(QStringLiteral("note")))); });
    EncryptedRepo::setGlobal(repo.get());
    EXPECT_TRUE(message.contains(QStringLiteral("not initialized"))) << message.toStdString();
    EXPECT_EQ(signals_.current().type, SignalType::error);
    EXPECT_TRUE(signals_.current().message->startsWith(QStringLiteral("Note persist failed: ")));
    EXPECT_EQ(orphan.inflightCount(), 0);
    EXPECT_THROW(creation->createInMemory(QStringLiteral("note"), SecretKey(), {}, QStringLiteral("x"), root()),
                 VaultError);
}

} // namespace
} // namespace zn::test
