#include "pane_fixture.h"

#include <QImage>
#include <QPalette>

using namespace zn;
using namespace zn::test;

class EditorPaneTools : public PaneFixture {
protected:
    QString noteWithHeadings()
    {
        auto record = must(repo->create(QStringLiteral("note"), {}, QStringLiteral("Plan")));
        ojson j = primaryOf(record->id, {QStringLiteral("Opening words of the plan.")});
        auto& blocks = j["doc"]["blocks"];
        auto& root = j["doc"]["root"];
        const auto add = [&](const std::string& id, const std::string& type, const std::string& text, ojson attrs) {
            blocks[id] = {{"id", id}, {"type", type}, {"content", {{"text", text}}}, {"attrs", attrs}};
            root.push_back(id);
        };
        add("h1", "heading", "Goals", {{"level", 1}});
        add("p1", "paragraph", "Ship the editor pane with a save chain that never loses a word.", ojson::object());
        add("t1", "todo_item", "Write the tests", {{"checked", true}});
        add("t2", "todo_item", "Take the screenshots", {{"checked", false}});
        add("h2", "heading", "Notes", {{"level", 2}});
        add("p2", "paragraph", "Drafts are encrypted; reloads never echo a save.", ojson::object());
        j["meta"]["page_zoom"] = 9;
        must(repo->writePrimaryJson(record->id, j));
        return record->id;
    }
};

TEST_F(EditorPaneTools, OutlineZoomAndHistoryFollowTheOpenNote)
{
    NoteHistoryService::Collaborators c;
    c.repo = [this]() -> EncryptedRepo& { return *repo; };
    c.loadSettings = []() -> QCoro::Task<NoteHistorySettings> {
        NoteHistorySettings s;
        s.minIntervalSeconds = 0;
        co_return s;
    };
    history = std::make_unique<NoteHistoryService>(c);
    const QString a = noteWithHeadings();
    const QString b = storedNote({QStringLiteral("Other")});
    auto noteA = entryOf(a);
    open(noteA);

    // The outline comes from the stored blocks; the zoom from its metadata, clamped.
    const DraftOutline& o = pane->outline();
    ASSERT_EQ(o.headings.size(), 2);
    EXPECT_EQ(o.headings[0], (DraftOutlineItem{1, QStringLiteral("Goals"), 0}));
    EXPECT_EQ(o.headings[1], (DraftOutlineItem{2, QStringLiteral("Notes"), 8}));
    ASSERT_EQ(o.tasks.size(), 2);
    EXPECT_TRUE(o.tasks[0].done);
    EXPECT_EQ(pane->pageZoom(), 4.0);
    pane->jumpToHeading(8);
    pane->jumpToHeading(3); // no such heading: nothing happens
    pane->setPageZoom(0.1);
    EXPECT_EQ(noteA->meta.pageZoom, 0.25);
    EXPECT_TRUE(noteA->dirty);
    pane->pinchStart();
    pane->pinchUpdate(1.13);
    EXPECT_DOUBLE_EQ(pane->pageZoom(), 0.3);

    // Edits since the last snapshot are filed under the note being left, not the next one.
    typeParagraph(QStringLiteral("worth keeping"));
    pane->flushSaveChain();
    EXPECT_TRUE(pane->state().historyDirty);
    switchTo(entryOf(b));
    EXPECT_EQ(pane->pageZoom(), 1.0);
    ASSERT_TRUE(waitUntil([&] { return !runTask(history->getHistory(root(), a)).snapshots.isEmpty(); }));
    const HistoryMeta metaA = runTask(history->getHistory(root(), a));
    EXPECT_EQ(metaA.snapshots.front().trigger, QStringLiteral("beforeSwitch"));
    const ojson snap = runTask(history->loadSnapshot(metaA.snapshots.front().filename, a, root()));
    EXPECT_NE(snap.dump().find("worth keeping"), std::string::npos);
    EXPECT_TRUE(runTask(history->getHistory(root(), b)).snapshots.isEmpty());
}

TEST_F(EditorPaneTools, PastedImageBytesGoToTheHostAndTheLinkIntoTheNote)
{
    const QString id = storedNote({QStringLiteral("Before the picture")});
    std::vector<std::pair<QByteArray, QString>> imported;
    open(entryOf(id), [&](EditorPaneConfig& c) {
        c.callbacks.onImportImage = [&imported](QByteArray bytes, QString name) -> QCoro::Task<std::optional<QString>> {
            imported.emplace_back(bytes, name);
            co_return QStringLiteral("att://pic.png");
        };
    });
    pane->controller()->requestFocus();
    settle();
    EXPECT_TRUE(runTask(pane->pasteImageBytes(QByteArray("\x89PNG-bytes"), QStringLiteral("pic.png"))));
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported.front().first, QByteArray("\x89PNG-bytes"));
    EXPECT_FALSE(runTask(pane->pasteImageBytes(QByteArray(), QStringLiteral("empty.png"))));
    EXPECT_EQ(runTask(pane->flushSaveChainAsync()), PaneFlushStatus::written);
    const auto stored = must(noteStore->readPrimaryJson(id, std::nullopt));
    ASSERT_TRUE(stored);
    EXPECT_NE(stored->dump().find("att://pic.png"), std::string::npos) << stored->dump();
}

// Not a check: pictures of the pane for a person to look at, light and dark.
TEST_F(EditorPaneTools, Screenshots)
{
    const QString id = noteWithHeadings();
    for (const bool dark : {false, true}) {
        open(entryOf(id, {}), [dark](EditorPaneConfig& c) {
            c.note->setTitle(QStringLiteral("Plan"));
            if (dark) {
                c.settings.editorPaperColorHex = QStringLiteral("#1F2124");
                c.settings.editorFontColorHex = QStringLiteral("#E4E6E1");
            }
        });
        if (dark) {
            QPalette p = window->palette();
            p.setColor(QPalette::Window, QColor(0x1F, 0x21, 0x24));
            p.setColor(QPalette::Base, QColor(0x1F, 0x21, 0x24));
            p.setColor(QPalette::Text, QColor(0xE4, 0xE6, 0xE1));
            p.setColor(QPalette::WindowText, QColor(0xE4, 0xE6, 0xE1));
            p.setColor(QPalette::ButtonText, QColor(0xE4, 0xE6, 0xE1));
            p.setColor(QPalette::Button, QColor(0x2C, 0x2F, 0x33));
            window->setPalette(p);
        }
        pane->showDisplacedByConflictNotice(QStringLiteral("/copies/Plan (conflict).md.enc"));
        settle();
        const QImage shot = window->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        shot.save(artifactPath(dark ? QStringLiteral("editor_pane_dark.png") : QStringLiteral("editor_pane_light.png")));
        window.reset();
        runTask(notes->flushAllPrimaryJsonBarrier());
    }
}
