// The outline side panel, the backlinks strip and the header beside the open note of the
// main window, over a real vault: headings jump and follow edits, links open notes.
#include "main/home_chrome/chrome_flow_fixture.h"

#include "core/commands/command_registry.h"
#include "main/home_side_panels.h"
#include "widgets/chrome/backlinks/backlinks_panel.h"
#include "widgets/chrome/editor/editor_header.h"
#include "widgets/chrome/outline/outline_panel.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/wys_controller.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace zn;
using namespace zn::test;

namespace {

QStringList headingTexts(const OutlinePanel* panel)
{
    QStringList out;
    for (OutlineHeadingRow* r : panel->headingRows())
        out << r->item().text;
    return out;
}

QList<QPushButton*> backlinkRows(const OutlinePanel* panel)
{
    QList<QPushButton*> rows;
    for (QPushButton* b : panel->currentView()->findChildren<QPushButton*>(QStringLiteral("backlinkRow")))
        rows << b;
    return rows;
}

TEST_F(ChromeFlowTest, TheOutlinePanelFollowsTheOpenNoteJumpsToHeadingsAndOpensTheNotesThatLinkHere)
{
    makeGardenVault();
    openWindowOnVault();
    if (HasFatalFailure())
        return;
    HomeSidePanels* side = flow->sidePanels();
    openByClick(targetId);
    EXPECT_EQ(side->outlinePanel(), nullptr); // closed until asked for

    // The toolbox command (Ctrl+;) shows the panel beside the editor, on the note's headings.
    ASSERT_TRUE(CommandRegistry::instance().execute(QStringLiteral("view.toggleToolbox")));
    ASSERT_TRUE(cui::waitUntil([&] { return side->outlinePanel() && side->outlinePanel()->isVisible(); }, kSlowChrome));
    OutlinePanel* panel = side->outlinePanel();
    EXPECT_FALSE(side->isDrawer());
    EXPECT_EQ(panel->width(), OutlinePanel::kWidth);
    const QRect paneRect(flow->editorPane()->mapTo(window.get(), QPoint()), flow->editorPane()->size());
    const QRect panelRect(panel->mapTo(window.get(), QPoint()), panel->size());
    EXPECT_LE(paneRect.right(), panelRect.left()); // beside the editor, not over it
    ASSERT_TRUE(cui::waitUntil([&] { return headingTexts(panel).size() == 2; }, kSlowChrome)) << headingTexts(panel).join("|").toStdString();
    EXPECT_EQ(headingTexts(panel), (QStringList{"Harvest plan", "Walnuts"}));
    shot(QStringLiteral("chrome_outline_panel.png"));

    // A heading row moves the caret into that heading.
    OutlineHeadingRow* walnuts = panel->headingRows().at(1);
    cui::click(walnuts, QPoint(walnuts->width() - 20, walnuts->height() / 2));
    ASSERT_TRUE(cui::waitUntil([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && (focus == flow->editorPane()->editor() || flow->editorPane()->editor()->isAncestorOf(focus));
    }, kSlowChrome));

    // Typing into the first heading changes its row.
    QWidget* typing = flow->editorPane()->editor()->view();
    cui::keyClick(typing, Qt::Key_Home, {}, Qt::ControlModifier);
    cui::keyClick(typing, Qt::Key_End);
    cui::keyClicks(typing, QStringLiteral(" 2027"));
    ASSERT_TRUE(cui::waitUntil([&] { return headingTexts(side->outlinePanel()).value(0) == QStringLiteral("Harvest plan 2027"); },
                               kSlowChrome))
        << headingTexts(side->outlinePanel()).join("|").toStdString();
    panel = side->outlinePanel();

    // The backlinks tab lists the note that links here, once the vault's index is built.
    cui::click(panel->tabButton(SideBarTab::backlinks));
    ASSERT_EQ(panel->currentTab(), SideBarTab::backlinks);
    ASSERT_TRUE(cui::waitUntil([&] { return backlinkRows(side->outlinePanel()).size() == 1; }, kSlowChrome));
    panel = side->outlinePanel();
    QPushButton* row = backlinkRows(panel).first();
    EXPECT_TRUE(row->text().contains(QStringLiteral("Orchard log"))) << row->text().toStdString();
    EXPECT_TRUE(panel->tabButton(SideBarTab::backlinks)->text().contains(QStringLiteral("1")));
    shot(QStringLiteral("chrome_backlinks_tab.png"));
    cui::click(row);
    ASSERT_TRUE(cui::waitUntil([&] { return flow->openNoteId() == sourceId; }, kSlowChrome));
    // The panel stays open on the note now shown, which nothing links to.
    ASSERT_TRUE(cui::waitUntil([&] { return side->outlinePanel() && side->outlinePanel()->isVisible(); }, kSlowChrome));
    EXPECT_TRUE(backlinkRows(side->outlinePanel()).isEmpty());
    EXPECT_EQ(side->outlinePanel()->currentTab(), SideBarTab::backlinks);

    // Its close button hides it; without an open note the shortcut shows nothing.
    cui::click(side->outlinePanel()->findChild<QToolButton*>(QStringLiteral("closeSidebar")));
    ASSERT_TRUE(cui::waitUntil([&] { return !side->isSidePanelOpen() && !side->outlinePanel(); }));
}

TEST_F(ChromeFlowTest, ANarrowWindowShowsThePanelAsADrawerOverTheEditor)
{
    makeGardenVault();
    openWindowOnVault({860, 700});
    if (HasFatalFailure())
        return;
    openByClick(targetId);
    HomeSidePanels* side = flow->sidePanels();
    side->toggleSidePanel();
    ASSERT_TRUE(cui::waitUntil([&] { return side->outlinePanel() && side->outlinePanel()->isVisible(); }));
    EXPECT_TRUE(side->isDrawer());
    const QWidget* host = side->outlinePanel()->parentWidget();
    EXPECT_EQ(host->geometry().right(), side->column()->width() - 1); // along the right edge
    EXPECT_EQ(host->height(), side->column()->height());
    // Widening the window turns the drawer back into a column.
    window->resize(1200, 760);
    ASSERT_TRUE(cui::waitUntil([&] { return !side->isDrawer(); }));
}

TEST_F(ChromeFlowTest, TheClassicLayoutShowsTheHeaderAndTheBacklinksStripUnderTheNote)
{
    makeGardenVault();
    openWindowOnVault();
    if (HasFatalFailure())
        return;
    AppSettings classic = window->notesApp()->settings();
    classic.editorLayoutMode = QStringLiteral("classic");
    window->notesApp()->updateFullSettings(classic);
    openByClick(targetId);
    HomeSidePanels* side = flow->sidePanels();
    ASSERT_NE(side->header(), nullptr);
    ASSERT_NE(side->backlinksStrip(), nullptr);
    EXPECT_EQ(side->header()->titleLabel()->text(), QStringLiteral("Harvest plan"));

    // Once the index is built the strip lists the incoming link and the header counts it.
    ASSERT_TRUE(cui::waitUntil([&] { return side->backlinksStrip() && side->backlinksStrip()->incoming().size() == 1; },
                               kSlowChrome));
    BacklinksPanel* strip = side->backlinksStrip();
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->incoming().first().title, QStringLiteral("Orchard log"));
    ASSERT_TRUE(cui::waitUntil([&] { return side->header()->backlinkCounter() && side->header()->backlinkCounter()->isVisible(); }));
    shot(QStringLiteral("chrome_classic_header_strip.png"));

    // The header's backlink counter opens the side panel on its backlinks tab.
    cui::click(side->header()->backlinkCounter());
    ASSERT_TRUE(cui::waitUntil([&] { return side->outlinePanel() && side->outlinePanel()->currentTab() == SideBarTab::backlinks; }));
    side->toggleSidePanel();
    ASSERT_TRUE(cui::waitUntil([&] { return !side->outlinePanel(); }));

    // A row of the strip opens the linking note.
    ASSERT_EQ(strip->rows().size(), 1);
    cui::click(strip->rows().first());
    ASSERT_TRUE(cui::waitUntil([&] { return flow->openNoteId() == sourceId; }, kSlowChrome));
    // Its outgoing side names the note it links to.
    ASSERT_TRUE(cui::waitUntil([&] { return side->backlinksStrip() && side->backlinksStrip()->outgoing().size() == 1; }, kSlowChrome));
    EXPECT_EQ(side->backlinksStrip()->outgoing().first().title, QStringLiteral("Harvest plan"));

    // Renaming in the header stores the new title through the pane.
    openByClick(targetId);
    EditorHeader* header = side->header();
    cui::click(header->titleLabel());
    ASSERT_TRUE(cui::waitUntil([&] { return side->header()->titleEdit() && side->header()->titleEdit()->isVisible(); }));
    QLineEdit* edit = side->header()->titleEdit();
    edit->selectAll();
    cui::keyClicks(edit, QStringLiteral("Autumn plan"));
    cui::pressEnter(edit);
    ASSERT_TRUE(cui::waitUntil([&] { return flow->editorPane()->config().note->title() == QStringLiteral("Autumn plan"); }));
    EXPECT_EQ(flow->editorPane()->titleField()->text(), QStringLiteral("Autumn plan"));

    // Dark paper: the panels follow the note's paper colour.
    classic.editorPaperColorHex = QStringLiteral("#1F2226");
    classic.editorFontColorHex = QStringLiteral("#E6E6E6");
    window->notesApp()->updateFullSettings(classic);
    window->notesApp()->setThemeMode(ThemeMode::dark);
    openByClick(sourceId);
    EXPECT_EQ(side->header()->titleLabel()->text(), QStringLiteral("Orchard log"));
    side->showBacklinks();
    ASSERT_TRUE(cui::waitUntil([&] { return side->outlinePanel() != nullptr; }));
    // Opened on its backlinks tab, the panel shows that view, not the headings.
    EXPECT_EQ(side->outlinePanel()->currentView()->findChild<QWidget*>(QStringLiteral("outlineEmpty")), nullptr);
    shot(QStringLiteral("chrome_classic_dark.png"));
}

} // namespace
