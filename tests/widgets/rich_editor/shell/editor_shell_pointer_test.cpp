#include "core/editor/ops/editing_ops.h"
#include "support/test_support.h"
#include "widgets/rich_doc_editor/rich_editing_session.h"
#include "widgets/rich_editor/cursor/editor_mouse_cursor.h"
#include "widgets/rich_editor/find/editor_find_controller.h"
#include "widgets/rich_editor/find/find_replace_panel.h"

#include "../floating/floating_test_host.h"

#include <QLineEdit>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace zn;
using zn::test::FloatingHost;

namespace {

QString shellLinkMarkdown()
{
    QString md = QStringLiteral("Alpha beta gamma delta\n\nRead [the site](https://example.com) today.\n\n");
    for (int i = 0; i < 60; ++i)
        md += QStringLiteral("Filler line %1 with a few words in it.\n\n").arg(i);
    return md;
}

void hoverAt(QWidget* viewport, QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent move(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, Qt::NoButton, mods);
    QApplication::sendEvent(viewport, &move);
}

} // namespace

TEST(EditorMouseCursor, ChoosesByPainterLinkModifierAndHeader)
{
    const struct {
        bool painter, link, modifier, header;
        Qt::CursorShape block, expected;
    } cases[] = {
        {false, false, false, false, Qt::IBeamCursor, Qt::IBeamCursor},
        {false, false, false, false, Qt::ArrowCursor, Qt::ArrowCursor},       // an image block
        {false, true, false, false, Qt::IBeamCursor, Qt::IBeamCursor},        // link without Ctrl
        {false, true, true, false, Qt::IBeamCursor, Qt::PointingHandCursor},  // link with Ctrl
        {false, false, false, true, Qt::IBeamCursor, Qt::ArrowCursor},        // the header
        {true, true, true, false, Qt::IBeamCursor, Qt::CrossCursor},          // painter beats links
        {true, false, false, true, Qt::ArrowCursor, Qt::CrossCursor},
    };
    for (const auto& c : cases) {
        EditorCursorInput in;
        in.painterArmed = c.painter;
        in.overLink = c.link;
        in.linkModifierHeld = c.modifier;
        in.overHeader = c.header;
        in.overBlock = c.block;
        EXPECT_EQ(chooseEditorCursor(in), c.expected) << c.painter << c.link << c.modifier << c.header;
    }
}

TEST(EditorMouseCursor, HoverBurstChangesTheCursorOncePerFrame)
{
    QWidget target;
    EditorMouseCursor cursor;
    cursor.setTarget(&target);
    EXPECT_EQ(target.cursor().shape(), Qt::IBeamCursor);
    for (int i = 0; i < 10; ++i)
        cursor.schedule(Qt::PointingHandCursor);
    EXPECT_EQ(cursor.current(), Qt::IBeamCursor); // not before the next frame
    QApplication::processEvents();
    EXPECT_EQ(cursor.appliedUpdates(), 1);
    EXPECT_EQ(target.cursor().shape(), Qt::PointingHandCursor);
    // A burst that ends where it started changes nothing; the newest request wins.
    cursor.schedule(Qt::IBeamCursor);
    cursor.schedule(Qt::PointingHandCursor);
    QApplication::processEvents();
    EXPECT_EQ(cursor.appliedUpdates(), 1);
    cursor.schedule(Qt::ArrowCursor);
    cursor.schedule(Qt::CrossCursor);
    QApplication::processEvents();
    EXPECT_EQ(cursor.appliedUpdates(), 2);
    EXPECT_EQ(target.cursor().shape(), Qt::CrossCursor);
}

TEST(EditorMouseCursor, LinkShowsTheHandWithCtrlAndThePainterTheCrosshair)
{
    FloatingHost h(shellLinkMarkdown());
    QWidget* viewport = h.view().viewport();
    const QString linkPara = h.idWithText(QStringLiteral("Read the site today."));
    ASSERT_FALSE(linkPara.isEmpty());
    const QPoint overLink = h.charCenter(linkPara, 7);
    const QPoint overText = h.charCenter(h.idWithText(QStringLiteral("Alpha beta gamma delta")), 2);
    const auto shape = [&] { return viewport->cursor().shape(); };

    hoverAt(viewport, overLink);
    h.settle();
    EXPECT_TRUE(h.tools().hoveringLink());
    EXPECT_EQ(shape(), Qt::IBeamCursor);

    hoverAt(viewport, overLink, Qt::ControlModifier);
    h.settle();
    EXPECT_EQ(shape(), Qt::PointingHandCursor);

    // Releasing Ctrl over the link goes back to the I-beam without a mouse move; pressing
    // it again shows the hand.
    QTest::keyRelease(&h.view(), Qt::Key_Control, Qt::NoModifier);
    h.settle();
    EXPECT_EQ(shape(), Qt::IBeamCursor);
    QTest::keyPress(&h.view(), Qt::Key_Control, Qt::ControlModifier);
    h.settle();
    EXPECT_EQ(shape(), Qt::PointingHandCursor);
    QTest::keyRelease(&h.view(), Qt::Key_Control, Qt::NoModifier);
    h.settle();

    hoverAt(viewport, overText);
    h.settle();
    EXPECT_EQ(shape(), Qt::IBeamCursor);

    // An armed format painter shows the crosshair everywhere, links included.
    h.selectSettled(h.idWithText(QStringLiteral("Alpha beta gamma delta")), 0, 5);
    ASSERT_TRUE(h.editor->editing()->ops().toggleFormatPainter(false));
    hoverAt(viewport, overText);
    h.settle();
    EXPECT_EQ(shape(), Qt::CrossCursor);
    hoverAt(viewport, overLink, Qt::ControlModifier);
    h.settle();
    EXPECT_EQ(shape(), Qt::CrossCursor);
}

TEST(FloatingOverlayDismissal, HostDismissalTakesEveryOverlayAway)
{
    FloatingHost h(shellLinkMarkdown());
    const QString id = h.idWithText(QStringLiteral("Alpha beta gamma delta"));

    // The size picker keeps the toolbar through a selection change, not through the host.
    h.selectSettled(id, 0, 5);
    ASSERT_TRUE(h.toolbar().isShown());
    QTest::mouseClick(h.toolbarChild<QToolButton>(QStringLiteral("fontSizeControl")), Qt::LeftButton);
    h.settle();
    QMenu* sizes = FloatingHost::openMenu(QStringLiteral("fontSizeMenu"));
    ASSERT_TRUE(sizes);
    h.selectSettled(id, 0, 8);
    EXPECT_TRUE(h.toolbar().isShown());
    h.controller.dismissFloatingOverlays();
    h.settle();
    EXPECT_FALSE(h.toolbar().isShown());
    if (QMenu* still = FloatingHost::openMenu(QStringLiteral("fontSizeMenu")))
        still->close();
    h.settle();

    // The find panel closes with its fields emptied.
    auto& find = EditorFindController::of(*h.editor);
    find.openFindPanel(true, QStringLiteral("beta"));
    h.settle();
    ASSERT_TRUE(find.isPanelVisible());
    find.panel()->replaceField()->setText(QStringLiteral("BETA"));
    h.controller.dismissFloatingOverlays();
    h.settle();
    EXPECT_FALSE(find.isPanelVisible());
    EXPECT_TRUE(find.panel()->findField()->text().isEmpty());
    EXPECT_TRUE(find.panel()->replaceField()->text().isEmpty());

    // A context menu that just took the focus from the editor closes too.
    const QPoint global = h.view().viewport()->mapToGlobal(h.charCenter(id, 2));
    h.tools().openContextMenuAt(global);
    ASSERT_TRUE(h.tools().contextMenu());
    QFocusEvent out(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(&h.view(), &out);
    h.controller.dismissFloatingOverlays();
    h.settle();
    EXPECT_TRUE(!h.tools().contextMenu() || !h.tools().contextMenu()->isVisible());

    // Twice in a row is no error.
    h.controller.dismissFloatingOverlays();
    h.controller.dismissFloatingOverlays();
    h.settle();
    EXPECT_FALSE(h.tools().linkPreview());
}

TEST(EditorZoomInput, CtrlWheelAsksTheHostToZoomAndPlainWheelScrolls)
{
    std::vector<double> steps;
    std::vector<QString> pinch;
    RichDocEditorSettings s;
    FloatingHost h(shellLinkMarkdown(), s, {700, 400});
    RichDocEditorConfig c = h.editor->config();
    c.callbacks.onPageZoomStep = [&](double d) { steps.push_back(d); };
    c.callbacks.onPagePinchStart = [&] { pinch.push_back(QStringLiteral("start")); };
    c.callbacks.onPagePinchUpdate = [&](double scale) { pinch.push_back(QString::number(scale, 'f', 2)); };
    c.callbacks.onPagePinchEnd = [&] { pinch.push_back(QStringLiteral("end")); };
    h.editor->reconfigure(std::move(c));
    QWidget* viewport = h.view().viewport();
    const QPointF at(100, 100);
    const auto wheel = [&](int dy, Qt::KeyboardModifiers mods) {
        QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, dy), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &e);
        h.settle();
    };
    wheel(120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(steps, (std::vector<double>{120, -120}));
    EXPECT_EQ(h.view().verticalScrollBar()->value(), 0);
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(steps.size(), 2u);
    EXPECT_GT(h.view().verticalScrollBar()->value(), 0);

    const auto gesture = [&](Qt::NativeGestureType type, double value) {
        QNativeGestureEvent e(type, QPointingDevice::primaryPointingDevice(), 2, at, at, viewport->mapToGlobal(at), value,
                              QPointF());
        QApplication::sendEvent(viewport, &e);
    };
    gesture(Qt::BeginNativeGesture, 0);
    gesture(Qt::ZoomNativeGesture, 0.5);
    gesture(Qt::ZoomNativeGesture, 0.2);
    gesture(Qt::EndNativeGesture, 0);
    EXPECT_EQ(pinch, (std::vector<QString>{QStringLiteral("start"), QStringLiteral("1.50"), QStringLiteral("1.80"),
                                           QStringLiteral("end")}));
}
