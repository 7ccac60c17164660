#include "services/tags/tag_note_rewriter.h"
#include "services/tags/tag_service_v2.h"
#include "services/vault_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace zn::test {
namespace {

class TagServiceTest : public VaultFixture {
protected:
    std::unique_ptr<TagServiceV2> tags;
    QList<TagSaveFailureKind> failures;

    void SetUp() override
    {
        VaultFixture::SetUp();
        tags = makeService();
    }
    void TearDown() override
    {
        if (tags)
            must(tags->flushPendingSaves());
        tags.reset();
    }

    TagKeyProvider keyOf(EncryptedRepo* r)
    {
        return [r]() -> std::optional<SecretKey> {
            if (!r->isUnlocked() || r->masterKey().isNull())
                return std::nullopt;
            return r->masterKey();
        };
    }

    std::unique_ptr<TagServiceV2> makeService(std::optional<TagKeyProvider> key = std::nullopt)
    {
        auto service = std::make_unique<TagServiceV2>();
        service->setOnSaveFailure([this](TagSaveFailureKind k) { failures.append(k); });
        must(service->loadForVault(root(), key ? *key : keyOf(repo.get())));
        EncryptedRepo* r = repo.get();
        service->setRenameInNotes([r](QString from, QString to) { return renameTagInNotes(r, from, to); });
        service->setRemoveFromNotes([r](QString name) { return removeTagFromNotes(r, name); });
        return service;
    }

    QString noteTagged(QStringList names)
    {
        return must(repo->create(QStringLiteral("note"), names, QStringLiteral("T")))->id;
    }

    QStringList tagsOf(const QString& id)
    {
        for (const auto& r : must(repo->list())) {
            if (r->id == id)
                return r->tags;
        }
        return {"<missing>"};
    }

    // Every byte of every file in the vault folder.
    QByteArray allVaultBytes()
    {
        QByteArray all;
        for (const QByteArray& bytes : treeOf(root()))
            all += bytes;
        return all;
    }
};

TEST_F(TagServiceTest, BuildsAMultiParentHierarchyAndAnnouncesEachChange)
{
    QList<TagUpdateEvent> events;
    QObject::connect(tags.get(), &TagServiceV2::updated, [&events](const TagUpdateEvent& e) { events.append(e); });
    must(tags->createTag("Work", "Work"));
    must(tags->createTag("Projects", "Projects"));
    must(tags->createTag("Launch", "Launch", {"Work", "Projects"}));
    EXPECT_EQ(tags->graph().getChildren("Work"), QStringList({"Launch"}));
    EXPECT_EQ(tags->graph().getChildren("Projects"), QStringList({"Launch"}));
    EXPECT_EQ(tags->graph().getEffectiveChildren("Work"), QStringList({"Launch"}));
    EXPECT_EQ(tags->graph().getRoots(), QStringList({"Work", "Projects"}));

    // An existing id: nothing added, nothing announced.
    must(tags->createTag("Other", "Work"));
    EXPECT_EQ(tags->graph().getNode("Work")->name, QStringLiteral("Work"));

    EXPECT_EQ(messageOf([&] { must(tags->createTag("x", "x", {"nope"})); }), QStringLiteral("Parent tag not found: nope"));
    EXPECT_EQ(messageOf([&] { must(tags->addParent("Work", "Launch")); }),
              QStringLiteral("Cycle detected: Work \u2192 Launch \u2192 Work"));

    // Moving replaces the manual parents; into its own subtree is refused.
    must(tags->createTag("Sub", "Sub", {"Launch"}));
    EXPECT_EQ(messageOf([&] { must(tags->moveTag("Launch", {"Sub"})); }),
              QStringLiteral("Cycle detected: Launch \u2192 Sub \u2192 Launch"));
    must(tags->moveTag("Launch", {"Projects"}));
    EXPECT_EQ(tags->graph().getNode("Launch")->parents, QStringList({"Projects"}));
    must(tags->moveTag("Launch", {}));
    EXPECT_TRUE(tags->graph().getRoots().contains("Launch"));

    QElapsedTimer wait;
    wait.start();
    while (events.size() < 6 && wait.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(events.size(), 6);
    const TagUpdateEvent first = events.first();
    EXPECT_EQ(first.type, TagUpdateType::tagCreated);
    EXPECT_EQ(first.tagId, QStringLiteral("Work"));
}

TEST_F(TagServiceTest, CreatingATagThatClosesALoopLeavesNoTrace)
{
    // "B" already names a missing "A" as its parent; "A" under "B" would close a loop.
    tags.reset();
    putFile(at("tag_graph_v2.json"), R"({"version":3,"tags":{"B":{"tag_id":"B","name":"B","parents":["A"]}}})");
    tags = makeService();
    const QString error = messageOf([&] { must(tags->createTag("A", "A", {"B"})); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Creating tag would cause cycle: ["))) << error.toStdString();
    EXPECT_EQ(tags->graph().getNode("A"), nullptr);
    EXPECT_EQ(tags->graph().nodeCount(), 1);
}

TEST_F(TagServiceTest, RenameAndMergeCarryTheTagIntoTheNotes)
{
    const QString a = noteTagged({"work", "idea"});
    const QString b = noteTagged({"job"});
    const QString c = noteTagged({"work", "job"});
    for (const char* t : {"work", "job", "idea"})
        tags->ensureTagSync(t);
    must(tags->flushPendingSaves());

    must(tags->renameTag("work", "Office"));
    EXPECT_EQ(tags->graph().getNode("work")->name, QStringLiteral("Office"));
    EXPECT_EQ(tagsOf(a), QStringList({"Office", "idea"}));
    EXPECT_EQ(tagsOf(c), QStringList({"Office", "job"}));
    EXPECT_EQ(tags->findActiveTagIdByName("Office"), QStringLiteral("work"));
    EXPECT_EQ(messageOf([&] { must(tags->renameTag("nope", "x")); }), QStringLiteral("Tag not found: nope"));

    // Merging job into work: its notes follow, a note with both keeps one.
    must(tags->createTag("Child", "Child", {"job"}));
    must(tags->mergeTag("job", "work"));
    EXPECT_EQ(tagsOf(b), QStringList({"Office"}));
    EXPECT_EQ(tagsOf(c), QStringList({"Office"}));
    EXPECT_FALSE(tags->graph().getNode("job")->isLive());
    EXPECT_EQ(tags->graph().getNode("Child")->parents, QStringList({"work"}));

    // The rename reached the stored index, not only memory.
    auto reopened = openRepo();
    for (const auto& r : must(reopened->list())) {
        if (r->id == a) {
            EXPECT_EQ(r->tags, QStringList({"Office", "idea"}));
        }
    }
}

TEST_F(TagServiceTest, DeleteTakesTheTagOffTheNotesUnlessNotesFail)
{
    const QString a = noteTagged({"x", "y"});
    tags->ensureTagSync("x");
    must(tags->flushPendingSaves());
    EXPECT_TRUE(must(tags->deleteTag("x")));
    EXPECT_EQ(tagsOf(a), QStringList({"y"}));
    EXPECT_EQ(tags->getDeletedTags().size(), 1);
    must(tags->restoreTag("x"));
    EXPECT_TRUE(tags->graph().getNode("x")->isLive());

    tags->setRemoveFromNotes([](QString) -> QCoro::Task<TagRemovalResult> { co_return TagRemovalResult{0, 2}; });
    EXPECT_FALSE(must(tags->deleteTag("x")));
    EXPECT_TRUE(tags->graph().getNode("x")->isLive());
    EXPECT_TRUE(must(tags->deleteTag("x", true)));
    EXPECT_FALSE(tags->graph().getNode("x")->isLive());
}

TEST_F(TagServiceTest, TagFilesOpenOnlyWithTheVaultKeyAndHoldNoNameInTheClear)
{
    const QString secretName = QStringLiteral("zq-secret-project");
    noteTagged({secretName});
    must(tags->createTag(secretName, secretName));
    must(tags->createTag("zq-child-tag", "zq-child-tag", {secretName}));
    must(tags->setStyle(secretName, TagStyle::fromSemantic(SemanticColor::danger)));
    tags->recordTagUsage(secretName);
    QList<QPair<QString, QStringList>> notes;
    for (int i = 0; i < 20; ++i)
        notes.append({QString::number(i), i < 8 ? QStringList{secretName, "zq-child-tag"} : QStringList{secretName}});
    must(tags->inferHierarchyFromNotes(notes));
    must(tags->flushPendingSaves());

    for (const QString& name : TagFileStore::logicalNames()) {
        if (name == "tag_suggestions" || name == "tag_domains")
            continue; // nothing kept in them yet
        EXPECT_TRUE(QFile::exists(at(encryptedTagFileName(name)))) << name.toStdString();
        EXPECT_FALSE(QFile::exists(at(plaintextTagFileName(name)))) << name.toStdString();
    }
    const QByteArray bytes = allVaultBytes();
    EXPECT_FALSE(bytes.contains("zq-secret")) << "a tag name lies in the clear";
    EXPECT_FALSE(bytes.contains("zq-child"));

    // A fresh service with the key reads it all back.
    auto again = makeService();
    EXPECT_EQ(again->graph().getChildren(secretName), QStringList({"zq-child-tag"}));
    EXPECT_EQ(again->getStyle(secretName).semantic, SemanticColor::danger);
    EXPECT_EQ(again->getTagUsageCount(secretName), 1);
    EXPECT_EQ(again->graph().inference().totalNotes, 20);
    EXPECT_TRUE(again->loaded());

    // Under another key: unreadable, reported once, and nothing on disk changes.
    const QByteArray graphBefore = fileBytes(at("tag_graph_v2.json.enc"));
    failures.clear();
    auto wrong = makeService(TagKeyProvider([] { return std::optional(SecretKey(QByteArray(32, 'k'))); }));
    EXPECT_TRUE(wrong->diskUnreadable());
    EXPECT_FALSE(wrong->loaded());
    must(wrong->createTag("more", "more"));
    must(wrong->createTag("again", "again"));
    EXPECT_EQ(failures, QList<TagSaveFailureKind>({TagSaveFailureKind::undecryptable}));
    EXPECT_EQ(fileBytes(at("tag_graph_v2.json.enc")), graphBefore);
}

TEST_F(TagServiceTest, AnUnchangedGraphIsRewrittenByteForByte)
{
    must(tags->createTag("a", "a"));
    const QByteArray first = fileBytes(at("tag_graph_v2.json.enc"));
    must(tags->saveStyles());
    EXPECT_EQ(fileBytes(at("tag_graph_v2.json.enc")), first);
    EXPECT_FALSE(first.isEmpty());
}

TEST_F(TagServiceTest, PlainFilesOfAnOlderVaultAreEncryptedAndDeleted)
{
    tags.reset();
    putFile(at("tag_graph_v2.json"), R"({"version":3,"tags":{"old-tag":{"tag_id":"old-tag","name":"old-tag"}}})");
    putFile(at("tag_styles_v2.json"), R"({"old-tag":{"semantic":"danger","variant":"filled"}})");
    putFile(at("tag_usage.json"), R"({"counts":{"old-tag":3},"recent":["old-tag"]})");
    putFile(at("tag_suggestions.json"), R"({"n1":[{"tag_id":"old-tag"}]})");
    putFile(at("tag_domains.json"), R"({"domains":[{"name":"old-tag"}]})");
    putFile(at(".sync/base_tags/tag_graph_v2.json"), R"({"tags":{"old-tag":{}}})");
    tags = makeService();
    must(tags->flushPendingSaves());
    EXPECT_EQ(tags->graph().getNode("old-tag")->name, QStringLiteral("old-tag"));
    EXPECT_EQ(tags->getStyle("old-tag").variant, PillVariant::filled);
    EXPECT_EQ(tags->getTagUsageCount("old-tag"), 3);
    for (const char* plain : {"tag_graph_v2.json", "tag_styles_v2.json", "tag_usage.json", "tag_suggestions.json",
                              "tag_domains.json", ".sync/base_tags/tag_graph_v2.json"})
        EXPECT_FALSE(QFile::exists(at(plain))) << plain;
    EXPECT_TRUE(QFile::exists(at("tag_graph_v2.json.enc")));
    EXPECT_TRUE(QFile::exists(at("tag_usage.json.enc")));
    EXPECT_FALSE(allVaultBytes().contains("old-tag"));
}

TEST_F(TagServiceTest, LegacyStylesBecomeTagsAndTheirFileGoes)
{
    tags.reset();
    putFile(at("tag_styles.json"), R"({"red":{"color":"#FF0000"},"hollow":{"filled":false},"odd":5})");
    tags = makeService();
    EXPECT_EQ(tags->getStyle("red").colorHex, QStringLiteral("#FF0000"));
    EXPECT_EQ(tags->getStyle("hollow").variant, PillVariant::outlined);
    EXPECT_NE(tags->graph().getNode("odd"), nullptr);
    EXPECT_FALSE(QFile::exists(at("tag_styles.json")));
}

TEST_F(TagServiceTest, WithoutAKeyTheFirstEditReportsLockedOnce)
{
    tags.reset();
    tags = makeService(TagKeyProvider([] { return std::optional<SecretKey>(); }));
    EXPECT_TRUE(tags->loaded());
    must(tags->createTag("a", "a"));
    must(tags->createTag("b", "b"));
    EXPECT_EQ(failures, QList<TagSaveFailureKind>({TagSaveFailureKind::locked}));
    EXPECT_FALSE(QFile::exists(at("tag_graph_v2.json.enc")));
}

TEST_F(TagServiceTest, ABatchWritesOnceAtItsEnd)
{
    tags->beginBatch();
    for (const char* id : {"a", "b", "c"})
        must(tags->setStyle(id, TagStyle()));
    EXPECT_FALSE(QFile::exists(at("tag_styles_v2.json.enc")));
    must(tags->endBatch());
    EXPECT_TRUE(QFile::exists(at("tag_styles_v2.json.enc")));
}

TEST_F(TagServiceTest, NamesResolveToTagsWithoutWakingTheRecycleBin)
{
    EXPECT_EQ(tags->ensureTagSync("New"), QStringLiteral("New"));
    EXPECT_EQ(tags->ensureTagSync("New"), QStringLiteral("New"));
    EXPECT_EQ(tags->graph().nodeCount(), 1);
    EXPECT_EQ(tags->resolveOrCreateTagId("NEW"), QStringLiteral("New"));
    must(tags->createTag("gone", "gone"));
    must(tags->deleteTag("gone"));
    EXPECT_EQ(tags->resolveLegacyTagNameSafe("gone", {"gone"}), QStringLiteral("gone"));
    EXPECT_EQ(tags->resolveLegacyTagNameSafe("gone", {}), std::nullopt);
    EXPECT_EQ(must(tags->adoptReferencedTags({"  fresh ", "", "New"})), 1);
    EXPECT_NE(tags->graph().getNode("fresh"), nullptr);
}

TEST_F(TagServiceTest, UsageKeepsTheFiftyNewestAndCountsPicks)
{
    for (int i = 0; i < 51; ++i)
        tags->recordTagUsage(QStringLiteral("t%1").arg(i));
    tags->recordTagUsage("t10");
    tags->recordTagUsage("t10");
    EXPECT_EQ(tags->getRecentTags(100).size(), 50);
    EXPECT_EQ(tags->getRecentTags(1), QStringList({"t10"}));
    EXPECT_EQ(tags->getRecentTags(100).count("t10"), 1);
    EXPECT_FALSE(tags->getRecentTags(100).contains("t0"));
    EXPECT_EQ(tags->getHotTags(1), QStringList({"t10"}));
    EXPECT_EQ(tags->getTagUsageCount("t10"), 3);
}

TEST(TagNoteRewrite, PathRenameOnlyTouchesNotesThatBeginWithThePath)
{
    EXPECT_EQ(renamedTagPath({"a", "b", "x"}, {"a", "b"}, {"a", "c"}), QStringList({"a", "c", "x"}));
    EXPECT_EQ(renamedTagPath({"a"}, {"a", "b"}, {"a", "c"}), std::nullopt);
    EXPECT_EQ(renamedTagPath({"x", "a", "b"}, {"a", "b"}, {"c"}), std::nullopt);
    EXPECT_EQ(renamedTagList({"a", "b", "c"}, "a", "c"), QStringList({"c", "b"}));
}

} // namespace
} // namespace zn::test

