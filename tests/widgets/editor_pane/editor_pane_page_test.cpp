// The fixed page and focus mode's scroll fade, through the pane as a user meets them.
#include "pane_fixture.h"

#include "core/editor_pane/page_layout.h"
#include "widgets/editor_pane/fixed_page_sheet_layer.h"
#include "widgets/editor_pane/pane_focus_fade.h"
#include "widgets/markdown/editor_toolbar.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPalette>
#include <QScrollBar>

using namespace zn;
using namespace zn::test;

namespace {

QStringList pageParagraphs(int n)
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("Paragraph %1 of a note laid out on paper, long enough to wrap within the page's "
                              "margins at least once.")
                   .arg(i + 1);
    return out;
}

// The action of the toolbar's page layout menu with this data ("mode:fixed", ...).
QAction* pageLayoutAction(EditorPane* pane, const QString& data)
{
    QMenu* page = pane->toolbar()->findChild<QMenu*>(QStringLiteral("toolbarMenu_pageLayout"));
    if (!page)
        return nullptr;
    Q_EMIT page->aboutToShow(); // as it opens
    for (QAction* a : page->actions())
        if (a->data().toString() == data)
            return a;
    return nullptr;
}

} // namespace

class EditorPanePage : public PaneFixture {
protected:
    void darken()
    {
        QPalette p = window->palette();
        p.setColor(QPalette::Window, QColor(0x1F, 0x21, 0x24));
        p.setColor(QPalette::Base, QColor(0x1F, 0x21, 0x24));
        p.setColor(QPalette::Text, QColor(0xE4, 0xE6, 0xE1));
        p.setColor(QPalette::WindowText, QColor(0xE4, 0xE6, 0xE1));
        p.setColor(QPalette::ButtonText, QColor(0xE4, 0xE6, 0xE1));
        p.setColor(QPalette::Button, QColor(0x2C, 0x2F, 0x33));
        window->setPalette(p);
    }
};

TEST_F(EditorPanePage, TheMoreMenuLaysTheNoteOnPaperWithoutLosingTyping)
{
    const QString id = storedNote(pageParagraphs(3));
    open(entryOf(id));
    window->resize(1100, 700);
    settle();
    DocumentView* view = pane->editor()->view();
    EXPECT_FALSE(pane->isFixedPageMode());
    EXPECT_FALSE(pane->getEditorPageSizePx());
    EXPECT_EQ(pane->getEditorMarginTopPx(), 20);
    EXPECT_EQ(pane->getEditorMarginLeftPx(), 60);

    typeParagraph(QStringLiteral("typed before the page"));
    const RichDocEditor* before = pane->editor();
    QAction* fixed = pageLayoutAction(pane, QStringLiteral("mode:fixed"));
    ASSERT_NE(fixed, nullptr);
    EXPECT_FALSE(fixed->isChecked());
    fixed->trigger();
    settle();

    // The same editor (nothing rebuilt, nothing lost) now lays out an A4 sheet.
    EXPECT_EQ(pane->editor(), before);
    EXPECT_TRUE(editorText().contains(QStringLiteral("typed before the page")));
    ASSERT_TRUE(pane->isFixedPageMode());
    const QSizeF a4 = *pane->getEditorPageSizePx();
    EXPECT_NEAR(a4.width(), 793.70, 0.01);
    EXPECT_NEAR(a4.height(), 1122.52, 0.01);
    EXPECT_NEAR(pane->getEditorMarginTopPx(), 96, 1e-9);
    const double vw = view->viewport()->width();
    const FixedPagePlacement placed = placeFixedPage(a4, QMarginsF(96, 96, 96, 96), vw);
    EXPECT_NEAR(view->stylesheet().documentPadding.left(), placed.padding.left(), 1e-9);
    // The first block starts at the sheet's left margin and below its top margin.
    const auto first = view->nodeRect(QStringLiteral("p0"));
    ASSERT_TRUE(first);
    EXPECT_GE(first->left(), placed.sheet.left() + 96 - 0.5);
    EXPECT_LE(first->right(), placed.sheet.right() - 96 + 0.5);
    EXPECT_GE(first->top(), kPageSpaceAbove + 96 - 0.5);

    // The desk beside the sheet and the paper on it differ.
    const QImage shot = view->viewport()->grab().toImage();
    const QColor desk = shot.pixelColor(4, 200);
    const QColor paper = shot.pixelColor(int(placed.sheet.left()) + 30, 200);
    EXPECT_EQ(paper.rgb(), view->palette().color(QPalette::Base).rgb());
    EXPECT_EQ(desk.rgb(), FixedPageSheetLayer::deskColor(paper).rgb());

    // Letter, then landscape: the page follows; the ticks follow what is chosen.
    pageLayoutAction(pane, QStringLiteral("preset:Letter"))->trigger();
    EXPECT_NEAR(pane->getEditorPageSizePx()->width(), 215.9 * kPxPerMm, 1e-6);
    EXPECT_EQ(pane->state().pageZoom, 1.0);
    pageLayoutAction(pane, QStringLiteral("orientation:landscape"))->trigger();
    EXPECT_NEAR(pane->getEditorPageSizePx()->width(), 279.4 * kPxPerMm, 1e-6);
    EXPECT_TRUE(pageLayoutAction(pane, QStringLiteral("orientation:landscape"))->isChecked());
    EXPECT_TRUE(pageLayoutAction(pane, QStringLiteral("preset:Letter"))->isChecked());
    settle();
    const FixedPagePlacement landscape =
        placeFixedPage(*pane->getEditorPageSizePx(), QMarginsF(96, 96, 96, 96), view->viewport()->width());
    EXPECT_NEAR(view->stylesheet().documentPadding.left(), landscape.padding.left(), 1e-9);

    // Back to a width that follows the window.
    pageLayoutAction(pane, QStringLiteral("mode:adaptive"))->trigger();
    settle();
    EXPECT_FALSE(pane->getEditorPageSizePx());
    EXPECT_EQ(view->stylesheet().documentPadding.left(), 60);
    EXPECT_FALSE(pageLayoutAction(pane, QStringLiteral("preset:A4"))); // paper only for a fixed page
    typeParagraph(QStringLiteral("and after"));
    pane->flushSaveChain();
    tick(1000);
    EXPECT_TRUE(storedText(id).contains(QStringLiteral("typed before the page\nand after")));
}

TEST_F(EditorPanePage, TheSheetFollowsTheViewWidth)
{
    const QString id = storedNote(pageParagraphs(2));
    open(entryOf(id), [](EditorPaneConfig& c) {
        c.settings.pageSizeMode = QStringLiteral("fixed");
        c.settings.pagePaperPreset = QStringLiteral("A5");
    });
    DocumentView* view = pane->editor()->view();
    const QSizeF a5 = *pane->getEditorPageSizePx();
    for (const int width : {1200, 900, 420}) {
        window->resize(width, 600);
        settle();
        const FixedPagePlacement p = placeFixedPage(a5, QMarginsF(96, 96, 96, 96), view->viewport()->width());
        EXPECT_NEAR(view->stylesheet().documentPadding.left(), p.padding.left(), 1e-9) << width;
        EXPECT_NEAR(view->stylesheet().documentPadding.right(), p.padding.right(), 1e-9) << width;
    }
}

TEST_F(EditorPanePage, FocusModeScrollFadesTheClusterAndBringsItBack)
{
    const QString id = storedNote(pageParagraphs(60));
    open(entryOf(id));
    PaneFocusFade* fade = pane->focusFade();
    QScrollBar* bar = pane->editor()->view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 300);
    std::vector<bool> seen;
    QObject::connect(fade, &PaneFocusFade::clusterVisibleChanged, [&seen](bool v) { seen.push_back(v); });

    // Outside focus mode scrolling changes nothing.
    bar->setValue(100);
    EXPECT_TRUE(fade->clusterVisible());
    fade->setFocusMode(true);

    bar->setValue(200); // down: hidden
    EXPECT_FALSE(fade->clusterVisible());
    tick(100);
    bar->setValue(203); // a small move keeps it hidden and restarts the end-of-scroll wait
    tick(100);
    tick(800); // 120 ms after the last move the rest began; 800 ms later it shows
    EXPECT_FALSE(fade->clusterVisible());
    tick(100);
    EXPECT_TRUE(fade->clusterVisible());

    bar->setValue(400);
    EXPECT_FALSE(fade->clusterVisible());
    bar->setValue(300); // up: shown at once
    EXPECT_TRUE(fade->clusterVisible());
    bar->setValue(500);
    EXPECT_FALSE(fade->clusterVisible());
    fade->setFocusMode(false); // leaving focus mode shows it
    EXPECT_TRUE(fade->clusterVisible());
    EXPECT_EQ(seen, (std::vector<bool>{false, true, false, true, false, true}));

    // Markdown mode has no block editor to follow.
    fade->setFocusMode(true);
    pane->setEditingMode(QStringLiteral("markdown"));
    settle();
    tick(1000);
    EXPECT_TRUE(fade->clusterVisible());
}

// Not a check: the fixed page for a person to look at, light and dark.
TEST_F(EditorPanePage, Screenshots)
{
    const QString id = storedNote(pageParagraphs(8));
    for (const bool dark : {false, true}) {
        open(entryOf(id), [dark](EditorPaneConfig& c) {
            c.settings.pageSizeMode = QStringLiteral("fixed");
            c.settings.pagePaperPreset = QStringLiteral("A5");
            c.settings.editorLined = true;
            if (dark) {
                c.settings.editorPaperColorHex = QStringLiteral("#1F2124");
                c.settings.editorFontColorHex = QStringLiteral("#E4E6E1");
            }
        });
        if (dark)
            darken();
        window->resize(1000, 700);
        settle();
        const QImage shot = window->grab().toImage();
        EXPECT_FALSE(shot.isNull());
        shot.save(artifactPath(dark ? QStringLiteral("fixed_page_dark.png") : QStringLiteral("fixed_page_light.png")));
        window.reset();
        runTask(notes->flushAllPrimaryJsonBarrier());
    }
}
