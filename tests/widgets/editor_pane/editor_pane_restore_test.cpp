#include "pane_fixture.h"

#include <QLineEdit>

using namespace zn;
using namespace zn::test;

namespace {

QString draftWith(const QString& text)
{
    const ojson draft = {{"format", "duzovu.draft"},
                         {"schema_version", 1},
                         {"payload_kind", "blocks_v1_sub"},
                         {"doc",
                          {{"root", {"d0"}},
                           {"blocks", {{"d0", {{"id", "d0"}, {"type", "paragraph"}, {"content", {{"text", text.toStdString()}}}}}}}}}};
    return QString::fromStdString(draft.dump());
}

} // namespace

class EditorPaneRestore : public PaneFixture {
protected:
    // A note listed in the vault whose stored body never got written, and a draft of it.
    QString noteWithDraftOnly(const QString& draftText, const QString& bodyWhenDrafted)
    {
        auto record = must(repo->create(QStringLiteral("note"), {}, QStringLiteral("T")));
        QFile::remove(at(QStringLiteral("notes/") + record->id + QStringLiteral(".json.enc")));
        auto saving = notes->saveDraftPayloadJson(*entryOf(record->id, bodyWhenDrafted), draftWith(draftText), true);
        tick(3000); // the draft store's own debounce
        runTask(std::move(saving));
        return record->id;
    }
};

TEST_F(EditorPaneRestore, OutsideChangeReloadsWithoutWritingTheNoteBack)
{
    const QString id = storedNote({QStringLiteral("Original text")});
    open(entryOf(id));
    const int reloadsBefore = pane->state().wysReloadCount;

    must(repo->writePrimaryJson(id, primaryOf(id, {QStringLiteral("Replaced from outside")})));
    const int writes = primaryWrites(id);
    runTask(pane->reloadFromPrimaryJson());
    waitForEditor();
    ASSERT_TRUE(waitUntil([&] { return editorText().contains(QStringLiteral("Replaced from outside")); }));
    EXPECT_FALSE(editorText().contains(QStringLiteral("Original text")));
    EXPECT_GT(pane->state().wysReloadCount, reloadsBefore);
    EXPECT_EQ(pane->state().reloadGen, 1);

    tick(4000);
    runTask(notes->flushPrimaryJson(id));
    settle();
    EXPECT_EQ(primaryWrites(id), writes) << "the reload echoed a save";
    EXPECT_EQ(storedText(id), QStringLiteral("Replaced from outside"));

    // The user's next edit after the reload is a normal edit and is stored on top.
    typeParagraph(QStringLiteral("after reload"));
    EXPECT_EQ(runTask(pane->flushSaveChainAsync()), PaneFlushStatus::written);
    EXPECT_EQ(storedText(id), QStringLiteral("Replaced from outside\nafter reload"));
}

TEST_F(EditorPaneRestore, DraftOfAnUnstoredNoteIsRestoredAndStoredAtOnce)
{
    const QString id = noteWithDraftOnly(QStringLiteral("drafted words"), {});
    ASSERT_FALSE(notes->primaryJsonExists(id));
    open(entryOf(id));
    EXPECT_TRUE(editorText().contains(QStringLiteral("drafted words"))) << editorText().toStdString();
    EXPECT_TRUE(keptDrafts.empty());
    // Its first draft writes the note's stored version without waiting for the debounce.
    ASSERT_TRUE(waitUntil([&] { return notes->primaryJsonExists(id); }));
    EXPECT_TRUE(storedText(id).contains(QStringLiteral("drafted words")));
    EXPECT_FALSE(pane->isNoticeShown());
}

TEST_F(EditorPaneRestore, StaleDraftOpensTheStoredVersionAndIsKeptAsACopy)
{
    const QString id = noteWithDraftOnly(QStringLiteral("stale draft words"), QStringLiteral("# T\n\nold body"));
    // Meanwhile sync brought another body for the note.
    open(entryOf(id, QStringLiteral("synced body")));
    ASSERT_EQ(keptDrafts.size(), 1u);
    EXPECT_TRUE(keptDrafts.front().contains(QStringLiteral("stale draft words")));
    EXPECT_TRUE(editorText().contains(QStringLiteral("synced body"))) << editorText().toStdString();
    EXPECT_FALSE(editorText().contains(QStringLiteral("stale draft")));
    EXPECT_TRUE(pane->isNoticeShown());
    EXPECT_EQ(pane->state().displacedNotice, QStringLiteral("/copies/conflict.md.enc"));

    pane->syncDisplacedNoticeWithConflictState(true);
    EXPECT_TRUE(pane->isNoticeShown());
    pane->syncDisplacedNoticeWithConflictState(false);
    EXPECT_FALSE(pane->isNoticeShown());
}

TEST_F(EditorPaneRestore, TitleEditsAreDebouncedCommittedAndFollowTheirNoteAcrossASwitch)
{
    const QString a = storedNote({QStringLiteral("A body")});
    const QString b = storedNote({QStringLiteral("B body")});
    auto noteA = entryOf(a);
    auto noteB = entryOf(b);
    open(noteA);
    std::vector<std::pair<QString, QString>> renames;
    auto withRenames = [&](std::shared_ptr<NoteEntry> n) {
        EditorPaneConfig c = configFor(std::move(n));
        c.callbacks.onTitleChanged = [&renames](const QString& o, const QString& t) { renames.emplace_back(o, t); };
        return c;
    };
    pane->setConfig(withRenames(noteA));
    QStringList synced;
    QObject::connect(pane, &EditorPane::titleSynced, [&synced](const QString& m) { synced << m; });

    // Five characters within a second: one "Title synced", 1500 ms after the last one.
    QLineEdit* title = pane->titleField();
    title->setFocus();
    for (const char* t : {"T1", "T12", "T123", "T1234", "Plan"}) {
        if (QLatin1String(t) != QLatin1String("T1"))
            tick(200);
        title->setText(QString::fromLatin1(t));
    }
    tick(1450);
    EXPECT_TRUE(synced.isEmpty());
    tick(100);
    EXPECT_EQ(synced, QStringList{QStringLiteral("Title synced")});

    // Committing renames through the host, once; a blank title goes back.
    pane->commitTitle();
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(renames.back(), std::make_pair(QStringLiteral("T"), QStringLiteral("Plan")));
    EXPECT_EQ(noteA->title(), QStringLiteral("Plan"));
    pane->commitTitle();
    EXPECT_EQ(renames.size(), 1u) << "an unchanged title renamed again";
    title->setText(QStringLiteral("  "));
    pane->commitTitle();
    EXPECT_EQ(title->text(), QStringLiteral("Plan"));

    // A title typed just before a switch lands in the note being left.
    title->setText(QStringLiteral("Final"));
    tick(300);
    pane->setConfig(withRenames(noteB));
    waitForEditor();
    EXPECT_EQ(noteA->title(), QStringLiteral("Final"));
    EXPECT_TRUE(noteA->text().startsWith(QStringLiteral("# Final")));
    EXPECT_EQ(renames.back(), std::make_pair(QStringLiteral("Plan"), QStringLiteral("Final")));
    EXPECT_EQ(noteB->title(), QStringLiteral("T"));
    // The title field is the new editor's header now.
    EXPECT_EQ(pane->titleField()->text(), QStringLiteral("T"));
}
