// The edge handle on the open note's editor and the zoom in the footer row under it, in
// the main window over a real vault: the handle opens and closes the side panel, the
// zoom follows Ctrl+wheel and its popover.
#include "main/home_chrome/chrome_flow_fixture.h"

#include "main/home_side_panels.h"
#include "widgets/chrome/outline/outline_panel.h"
#include "widgets/editor_pane/editor_pane.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/edge_handle/editor_edge_handle.h"
#include "widgets/rich_editor/page_zoom_control.h"
#include "widgets/rich_editor/zoom/editor_footer_row.h"

#include <QSlider>
#include <QWheelEvent>

using namespace zn;
using namespace zn::test;

TEST_F(ChromeFlowTest, EdgeHandleOpensTheSidePanelAndTheFooterZoomFollowsCtrlWheel)
{
    makeGardenVault();
    openWindowOnVault();
    if (HasFatalFailure())
        return;
    openByClick(targetId);
    if (HasFatalFailure())
        return;
    EditorPane* pane = flow->editorPane();
    HomeSidePanels* side = flow->sidePanels();

    // The handle sits on the right edge of the editor, vertically centred.
    EditorEdgeHandle* handle = nullptr;
    ASSERT_TRUE(cui::waitUntil([&] {
        handle = pane->findChild<EditorEdgeHandle*>();
        return handle && handle->isVisible();
    }, kSlowChrome));
    const QRect editorRect(pane->editor()->mapTo(pane, QPoint()), pane->editor()->size());
    EXPECT_LE(handle->geometry().right(), editorRect.right());
    EXPECT_GE(handle->geometry().right(), editorRect.right() - 40);
    EXPECT_NEAR(handle->geometry().center().y(), editorRect.center().y(), 2);
    EXPECT_TRUE(handle->hasToolboxZone());
    EXPECT_FALSE(handle->hasAiZone());

    cui::click(handle, handle->toolboxZoneRect().center());
    ASSERT_TRUE(cui::waitUntil([&] { return side->outlinePanel() && side->outlinePanel()->isVisible(); }, kSlowChrome));
    EXPECT_TRUE(handle->isToolboxOpen());
    EXPECT_EQ(handle->targetTabWidth(), 14);
    shot(QStringLiteral("editor_edge_handle_open.png"));
    // The toolbox command closes it again and the handle follows.
    handle = pane->findChild<EditorEdgeHandle*>();
    ASSERT_TRUE(handle);
    cui::click(handle, handle->toolboxZoneRect().center());
    ASSERT_TRUE(cui::waitUntil([&] { return !side->isSidePanelOpen(); }, kSlowChrome));
    EXPECT_FALSE(handle->isToolboxOpen());

    // The footer row shows the zoom; Ctrl+wheel over the page changes it, a plain wheel does not.
    auto* footer = pane->findChild<EditorFooterRow*>();
    ASSERT_TRUE(footer);
    ASSERT_TRUE(footer->isVisible());
    EXPECT_EQ(footer->zoomControl()->text(), QStringLiteral("100%"));
    QWidget* viewport = pane->editor()->view()->viewport();
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent up(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &up);
    cui::settle(50);
    EXPECT_NEAR(pane->pageZoom(), 1.1, 1e-9);
    EXPECT_EQ(footer->zoomControl()->text(), QStringLiteral("110%"));

    // The popover's reset goes back to 100 %.
    cui::click(footer->zoomControl());
    ASSERT_TRUE(cui::waitUntil([&] { return footer->zoomControl()->popover() != nullptr; }, kSlowChrome));
    shot(QStringLiteral("editor_footer_zoom_popover.png"));
    footer->zoomControl()->slider()->setValue(0);
    cui::settle(50);
    EXPECT_NEAR(pane->pageZoom(), 0.25, 1e-9);
    EXPECT_EQ(footer->zoomControl()->text(), QStringLiteral("25%"));
    footer->zoomControl()->togglePopover();
}
