#include "widgets/chrome/backlinks/backlinks_panel.h"
#include "widgets/chrome/editor/editor_empty_state.h"
#include "widgets/chrome/editor/editor_header.h"
#include "widgets/chrome/outline/outline_panel.h"
#include "widgets/chrome/outline/side_panel_format.h"

#include "core/editor/document_node.h"
#include "core/editor/mutable_document.h"
#include "core/outline/outline_tracker.h"
#include "theme/theme_config.h"
#include "widgets/chrome/chrome_test_util.h"
#include "widgets/chrome/fake_backlink_source.h"
#include "widgets/chrome/toast/app_toast.h"
#include "widgets/chrome/toast/toast_host.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace zn;
using namespace zn::test;

namespace {

QString idOf(const QString& path) { return NoteEntry::idFromFileName(path); }

NoteRef makeNote(const QString& id, const QString& title)
{
    return std::make_shared<NoteEntry>(QStringLiteral("/vault/notes/") + id + QStringLiteral(".md.enc"),
                                       NoteMeta(title), QStringLiteral("Some body text"));
}

QStringList rowTexts(const OutlinePanel& panel)
{
    QStringList out;
    for (auto* r : panel.headingRows())
        out << QString(r->isCurrent() ? "*" : "") + r->item().text;
    return out;
}

QList<OutlineItem> sampleOutline()
{
    return {{1, "Plan", 0}, {2, "Goals", 10}, {3, "Detail", 20}, {2, "Risks", 30}, {1, "Notes", 40}};
}

struct PanelFixture : ::testing::Test {
    FakeBacklinkSource source;
    NoteRef note = makeNote("n1", "Project Plan");
    NoteRef other = makeNote("n2", "Weekly Review");
    std::vector<int> jumps;
    int metaChanges = 0;
    std::vector<NoteRef> opened;

    OutlinePanelConfig config(QList<OutlineItem> outline = sampleOutline(), int caret = 0)
    {
        OutlinePanelConfig c;
        c.note = note;
        c.outline = std::move(outline);
        c.caretOffset = caret;
        c.allNotes = {note, other};
        c.noteIdFromPath = idOf;
        c.backlinks = &source;
        c.onJumpToHeading = [this](int o) { jumps.push_back(o); };
        c.onMetaChanged = [this] { ++metaChanges; };
        c.onOpenNote = [this](NoteRef n) { opened.push_back(n); };
        return c;
    }
};

} // namespace

TEST(SidePanelFormat, SizesAndDates)
{
    const std::pair<std::optional<qint64>, const char*> sizes[] = {
        {std::nullopt, "-"}, {1023, "1023 B"}, {1024, "1.0 KB"}, {1048575, "1024.0 KB"}, {1048576, "1.0 MB"}};
    for (const auto& [bytes, text] : sizes)
        EXPECT_EQ(formatFileSize(bytes), QString::fromUtf8(text));
    EXPECT_EQ(formatPanelDate(QDateTime(QDate(2025, 3, 7), QTime(9, 5), Qt::LocalTime)), QStringLiteral("2025-03-07 09:05"));
    EXPECT_EQ(formatPanelDate(std::nullopt), QStringLiteral("-"));
}

TEST_F(PanelFixture, OutlineJumpsCollapsesAndMarksTheCurrentHeading)
{
    OutlinePanel panel(config({}, 25));
    panel.show();
    EXPECT_TRUE(panel.headingRows().isEmpty()); // "No Headings"
    EXPECT_EQ(panel.currentTab(), SideBarTab::outline);

    panel.setOutline(sampleOutline());
    EXPECT_EQ(rowTexts(panel), (QStringList{"Plan", "Goals", "*Detail", "Risks", "Notes"}));
    test::click(panel.headingRows()[3], QPoint(200, 10));
    EXPECT_EQ(jumps, std::vector<int>{30});

    // Collapsing "Goals" hides "Detail", the current heading: no row is marked then.
    OutlineHeadingRow* goals = panel.headingRows()[1];
    test::click(goals, goals->toggleRect().center());
    settle();
    EXPECT_EQ(rowTexts(panel), (QStringList{"Plan", "Goals", "Risks", "Notes"}));
    EXPECT_EQ(jumps.size(), 1u); // the toggle does not jump
    EXPECT_EQ(panel.collapseAllButton()->toolTip(), QStringLiteral("Expand All"));
    test::click(panel.collapseAllButton());
    settle();
    EXPECT_EQ(rowTexts(panel), (QStringList{"Plan", "Goals", "*Detail", "Risks", "Notes"}));
    test::click(panel.collapseAllButton()); // now "Collapse All"
    settle();
    EXPECT_EQ(panel.collapsedOffsets(), (QSet<int>{0, 10}));
    EXPECT_EQ(rowTexts(panel), (QStringList{"Plan", "Notes"}));

    // Flat outlines have nothing to collapse: the button keeps reading "Collapse All".
    OutlinePanel flat(config({{1, "A", 0}, {1, "B", 5}}));
    test::click(flat.collapseAllButton());
    settle();
    EXPECT_TRUE(flat.collapsedOffsets().isEmpty());
    EXPECT_EQ(flat.collapseAllButton()->toolTip(), QStringLiteral("Collapse All"));
}

TEST_F(PanelFixture, OutlineFollowsHeadingEditsOfTheDocument)
{
    NodeMetadata h1, h2;
    h1.set(node_keys::kxHeadingLevel, 1);
    h2.set(node_keys::kxHeadingLevel, 2);
    MutableDocument doc({std::make_shared<ParagraphNode>("a", AttributedText("Intro"), h1),
                         std::make_shared<ParagraphNode>("b", AttributedText("text")),
                         std::make_shared<ParagraphNode>("c", AttributedText("Scope"), h2)});
    OutlinePanel* panelPtr = nullptr;
    OutlineTracker tracker(&doc, [&](const BlockOutline& o) { panelPtr->setOutline(o.items); });
    OutlinePanel panel(config(tracker.outline().items, -1));
    panelPtr = &panel;
    EXPECT_EQ(rowTexts(panel), (QStringList{"Intro", "Scope"}));
    doc.insertText("c", 5, QStringLiteral(" and limits"));
    EXPECT_EQ(rowTexts(panel), (QStringList{"Intro", "Scope and limits"}));
    doc.deleteNode("a");
    EXPECT_EQ(rowTexts(panel), (QStringList{"Scope and limits"}));
}

TEST_F(PanelFixture, InfoTogglesMetaButNeverTheNoteLock)
{
    QWidget window;
    window.resize(400, 800);
    ToastHost::attach(&window);
    auto* panel = new OutlinePanel(config(), &window);
    window.show();
    panel->setCurrentTab(SideBarTab::info);

    auto* pin = panel->findChild<QPushButton*>(QStringLiteral("pinChip"));
    ASSERT_TRUE(pin);
    EXPECT_TRUE(pin->text().contains(QStringLiteral("Not Pinned")));
    test::click(pin);
    settle();
    EXPECT_TRUE(note->meta.pinned);
    EXPECT_EQ(metaChanges, 1);
    EXPECT_TRUE(panel->findChild<QPushButton*>(QStringLiteral("pinChip"))->text().contains(QStringLiteral("Pinned")));
    test::click(panel->findChild<QPushButton*>(QStringLiteral("hiddenChip")));
    settle();
    EXPECT_TRUE(note->meta.hidden);

    for (bool hasNp : {false, true}) {
        note->meta.hasNp = hasNp;
        OutlinePanel fresh(config(), &window);
        fresh.setCurrentTab(SideBarTab::info);
        auto* lock = fresh.findChild<QCheckBox*>(QStringLiteral("noteLockSwitch"));
        lock->click();
        EXPECT_EQ(lock->isChecked(), hasNp);
        EXPECT_EQ(note->meta.hasNp, hasNp);
        ASSERT_TRUE(AppToast::of(&window)->current());
        EXPECT_EQ(AppToast::of(&window)->current()->text, QStringLiteral("Modifying note lock requires security module"));
    }
    // A missing file reads as unknown.
    for (int i = 0; i < 100 && !panel->fileStatLoaded(); ++i)
        settle(10);
    EXPECT_TRUE(panel->fileStatLoaded());
    EXPECT_EQ(panel->findChild<QLabel*>(QStringLiteral("infoSize"))->text(), QStringLiteral("-"));
}

TEST_F(PanelFixture, BacklinksTabCountsReferencesAndListsSources)
{
    OutlinePanel panel(config());
    panel.show();
    EXPECT_FALSE(panel.tabButton(SideBarTab::backlinks)->text().contains(QLatin1Char('5')));
    for (int i = 0; i < 5; ++i)
        source.link("n2", "n1");
    source.link("ghost", "n1");
    EXPECT_EQ(panel.tabButton(SideBarTab::backlinks)->property("badge").toInt(), 6);
    test::click(panel.tabButton(SideBarTab::backlinks));
    EXPECT_EQ(panel.currentTab(), SideBarTab::backlinks);
    auto* count = panel.findChild<QLabel*>(QStringLiteral("backlinksCount"));
    ASSERT_TRUE(count);
    EXPECT_TRUE(count->text().endsWith(QStringLiteral("2 notes reference this page")));
    const auto rows = panel.findChildren<QPushButton*>(QStringLiteral("backlinkRow"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_FALSE(rows[1]->isEnabled()); // a source that matches no note
    test::click(rows[0]);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], other);

    source.initialized = false;
    Q_EMIT source.changed();
    EXPECT_TRUE(panel.findChild<QLabel*>(QStringLiteral("backlinksEmpty")));
    EXPECT_EQ(panel.tabButton(SideBarTab::backlinks)->property("badge").toInt(), 0);
}

TEST(BacklinksSnippet, RunsAndBlockIds)
{
    auto runs = snippetRuns(QStringLiteral("see the project plan and the PROJECT PLAN"), QStringLiteral("Project Plan"));
    ASSERT_TRUE(runs);
    EXPECT_EQ(runs->before, QStringLiteral("see the "));
    EXPECT_EQ(runs->match, QStringLiteral("project plan"));
    EXPECT_EQ(runs->after, QStringLiteral(" and the PROJECT PLAN"));
    EXPECT_FALSE(snippetRuns(QStringLiteral("nothing here"), QStringLiteral("Plan")));
    EXPECT_FALSE(snippetRuns(QStringLiteral("anything"), QString()));
    EXPECT_EQ(shortBlockId(QStringLiteral("abcdefgh")), QStringLiteral("abcdefgh"));
    EXPECT_EQ(shortBlockId(QStringLiteral("abcdefghi")), QStringLiteral("abcdefgh…"));
}

TEST_F(PanelFixture, BacklinksPanelListsBothDirections)
{
    NoteRef third = makeNote("n3", "Budget");
    BacklinksPanelConfig c;
    c.note = note;
    c.allNotes = {note, other, third};
    c.noteIdFromPath = idOf;
    c.source = &source;
    c.onOpenNote = [this](NoteRef n) { opened.push_back(n); };
    c.scheme = KXTheme::getLightTheme(0xFF4A7BD0).scheme;
    BacklinksPanel panel(c);
    panel.resize(500, 300);
    panel.show();
    EXPECT_TRUE(panel.isEmptyStrip());
    EXPECT_EQ(panel.height(), 0);
    EXPECT_FALSE(panel.header()->isVisible());

    // Three references from one note list it once, with the first reference's context.
    source.link("n2", "n1", std::nullopt, QStringLiteral("we follow the project plan closely"));
    source.link("n2", "n1", QStringLiteral("blk1"));
    source.link("n2", "n1");
    // Outgoing: two blocks of one note, the same block twice, and a title no note bears.
    source.link("n1", "n3", QStringLiteral("block-aaa1"));
    source.link("n1", "n3", QStringLiteral("block-bbb2"));
    source.link("n1", "n3", QStringLiteral("block-bbb2"));
    source.link("n1", "Someday Ideas");
    EXPECT_FALSE(panel.isEmptyStrip());
    EXPECT_GT(panel.height(), 0);
    ASSERT_EQ(panel.incoming().size(), 1);
    EXPECT_EQ(panel.incoming()[0].context, QStringLiteral("we follow the project plan closely"));
    ASSERT_EQ(panel.outgoing().size(), 3);
    EXPECT_EQ(panel.outgoing()[0].blockId, QStringLiteral("block-aaa1"));
    EXPECT_FALSE(panel.outgoing()[2].exists);
    EXPECT_EQ(panel.outgoing()[2].title, QStringLiteral("Someday Ideas"));
    EXPECT_TRUE(panel.outgoingWarns()); // even while the incoming tab shows
    EXPECT_TRUE(panel.tab(LinkDirection::outgoing)->property("warning").toBool());

    test::click(panel.rows()[0]);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], other);

    // Collapse by the header; Outgoing expands again and stays chosen when collapsed anew.
    test::click(panel.header(), QPoint(panel.header()->width() - 5, 5));
    EXPECT_FALSE(panel.isExpanded());
    test::click(panel.tab(LinkDirection::outgoing));
    EXPECT_TRUE(panel.isExpanded());
    EXPECT_EQ(panel.direction(), LinkDirection::outgoing);
    ASSERT_EQ(panel.rows().size(), 3);
    test::click(panel.rows()[2]); // not created: nothing opens
    EXPECT_EQ(opened.size(), 1u);
    test::click(panel.header(), QPoint(panel.header()->width() - 5, 5));
    EXPECT_FALSE(panel.isExpanded());
    EXPECT_EQ(panel.direction(), LinkDirection::outgoing);

    // Before the index is ready, incoming comes from the title lookup and outgoing is empty.
    source.initialized = false;
    source.byTitle.insert(QStringLiteral("Project Plan"), {QStringLiteral("n3"), QStringLiteral("n3")});
    panel.rebuild();
    ASSERT_EQ(panel.incoming().size(), 1);
    EXPECT_EQ(panel.incoming()[0].title, QStringLiteral("Budget"));
    EXPECT_FALSE(panel.incoming()[0].context);
    EXPECT_TRUE(panel.outgoing().isEmpty());
}

TEST_F(PanelFixture, SidePanelsLightAndDark)
{
    source.link("n2", "n1", std::nullopt, QStringLiteral("as written in the Project Plan, we ship in May"));
    source.link("n1", "n2", QStringLiteral("block-123456789"));
    source.link("n1", "Someday Ideas");
    note->meta.setTags({QStringLiteral("work"), QStringLiteral("q3")}, 0);
    for (bool dark : {false, true}) {
        QWidget window;
        window.resize(820, 520);
        applyTheme(&window, dark);
        const QString paper = dark ? QStringLiteral("#1E1E1E") : QStringLiteral("#FAF9F6");
        auto* row = new QHBoxLayout(&window);
        row->setContentsMargins(0, 0, 0, 0);
        auto* left = new QWidget(&window);
        auto* leftCol = new QVBoxLayout(left);
        leftCol->addWidget(new QLabel(QStringLiteral("Editor")), 1);
        BacklinksPanelConfig bc;
        bc.note = note;
        bc.allNotes = {note, other};
        bc.noteIdFromPath = idOf;
        bc.source = &source;
        bc.paperColorHex = paper;
        bc.scheme = dark ? KXTheme::getDarkTheme(0xFF4A7BD0).scheme : KXTheme::getLightTheme(0xFF4A7BD0).scheme;
        leftCol->addWidget(new BacklinksPanel(bc, left));
        row->addWidget(left, 1);
        OutlinePanelConfig oc = config(sampleOutline(), 22);
        oc.paperColorHex = paper;
        auto* outline = new OutlinePanel(oc, &window);
        row->addWidget(outline);
        window.show();
        settle(30);
        saveShot(&window, dark ? QStringLiteral("side_panels_dark") : QStringLiteral("side_panels_light"));
        outline->setCurrentTab(SideBarTab::info);
        settle(30);
        saveShot(outline, dark ? QStringLiteral("info_dark") : QStringLiteral("info_light"));
    }
}

TEST(EditorEmptyStateTest, VariantsFollowVaultAndSync)
{
    int creates = 0;
    EditorEmptyState empty(false, true, [&] { ++creates; });
    EXPECT_EQ(empty.variant(), EditorEmptyState::Variant::noVault);
    EXPECT_EQ(empty.createButton(), nullptr);
    EXPECT_EQ(empty.findChild<QLabel*>(QStringLiteral("tagline"))->text(), QStringLiteral("Simple · Secure · Smart"));

    empty.setVaultState(true, true);
    EXPECT_EQ(empty.titleText(), QStringLiteral("Start Your First Note"));
    empty.setSyncing(true);
    EXPECT_EQ(empty.titleText(), QStringLiteral("Syncing from cloud..."));
    EXPECT_EQ(empty.createButton(), nullptr);
    empty.setSyncing(false);
    EXPECT_EQ(empty.variant(), EditorEmptyState::Variant::firstNote);
    test::click(empty.createButton());
    EXPECT_EQ(creates, 1);

    // A vault with notes asks to pick one, even while a sync runs.
    empty.setSyncing(true);
    empty.setVaultState(true, false);
    EXPECT_EQ(empty.titleText(), QStringLiteral("Select a Note"));
    test::click(empty.createButton());
    EXPECT_EQ(creates, 2);
}

TEST(EditorEmptyStateTest, LightAndDark)
{
    for (bool dark : {false, true}) {
        QWidget window;
        window.resize(900, 520);
        applyTheme(&window, dark);
        auto* row = new QHBoxLayout(&window);
        row->addWidget(new EditorEmptyState(true, true, [] {}, &window));
        row->addWidget(new EditorEmptyState(true, false, [] {}, &window));
        window.show();
        settle(20);
        saveShot(&window, dark ? QStringLiteral("empty_state_dark") : QStringLiteral("empty_state_light"));
    }
}

TEST(EditorHeaderTest, TitleTagsMenuAndNarrowWindows)
{
    QStringList calls;
    QWidget window;
    window.resize(800, 120);
    auto note = makeNote("h1", "  ");
    note->meta.setTags({QStringLiteral("work"), QStringLiteral("q3"), QStringLiteral("ideas")}, 0);
    EditorHeaderConfig c;
    c.note = note;
    c.startTitleEdit = [&] { calls << QStringLiteral("edit"); };
    c.commitTitle = [&](bool focus) { calls << (focus ? QStringLiteral("commit+focus") : QStringLiteral("commit")); };
    c.print = [&] { calls << QStringLiteral("print"); };
    c.togglePin = [&] { calls << QStringLiteral("pin"); };
    c.backlinkCount = 3;
    auto* header = new EditorHeader(c, &window);
    header->setGeometry(0, 0, 800, 60);
    window.show();

    // A blank title reads as untitled and invites editing.
    EXPECT_EQ(header->titleLabel()->text(), QStringLiteral("Untitled Note"));
    EXPECT_EQ(header->titleLabel()->toolTip(), QStringLiteral("Click to edit"));
    test::click(header->titleLabel());
    EXPECT_EQ(calls, QStringList{QStringLiteral("edit")});
    EXPECT_EQ(header->backlinkCounter()->toolTip(), QStringLiteral("3 notes reference this page"));
    // Two chips and "+1" naming the third; the pin only shows for pinned notes (or on hover).
    ASSERT_EQ(header->tagChips().size(), 3);
    EXPECT_EQ(header->tagChips()[2]->text(), QStringLiteral("+1"));
    EXPECT_EQ(header->tagChips()[2]->toolTip(), QStringLiteral("ideas"));
    EXPECT_FALSE(header->pinButton()->isVisible());
    EXPECT_TRUE(header->createdButton()->toolTip().startsWith(QStringLiteral("Created at: ")));
    EXPECT_FALSE(header->createdButton()->toolTip().contains(QStringLiteral("Click to modify")));

    // Block editor: no preview entry; absent handlers drop their entries.
    EXPECT_EQ(header->moreMenuValues(), (QStringList{"pin", "-", "print"}));
    c.blockEditorMode = false;
    c.editingTitle = true;
    header->setConfig(c);
    EXPECT_EQ(header->moreMenuValues(), (QStringList{"pin", "-", "print", "preview"}));
    header->runMoreAction(QStringLiteral("print"));
    ASSERT_TRUE(header->titleEdit());
    test::keyClick(header->titleEdit(), Qt::Key_Return);
    EXPECT_EQ(calls.mid(1), (QStringList{"print", "commit+focus"}));

    window.resize(500, 120);
    settle();
    header->resize(499, 60);
    EXPECT_FALSE(header->titleEdit()->isVisible());
}

TEST(EditorHeaderTest, LightAndDark)
{
    for (bool dark : {false, true}) {
        QWidget window;
        window.resize(820, 70);
        applyTheme(&window, dark);
        auto note = makeNote("h1", "Quarterly Planning");
        note->meta.pinned = true;
        note->meta.hasNp = true;
        note->meta.setTags({QStringLiteral("work"), QStringLiteral("q3"), QStringLiteral("ideas")}, 0);
        EditorHeaderConfig c;
        c.note = note;
        c.backlinkCount = 4;
        c.togglePin = [] {};
        auto* row = new QVBoxLayout(&window);
        row->addWidget(new EditorHeader(c, &window));
        window.show();
        settle(20);
        saveShot(&window, dark ? QStringLiteral("header_dark") : QStringLiteral("header_light"));
    }
}
