// Dragging a block by its grip in the editor's left gutter, with the mouse as a user does.
#include "support/test_support.h"
#include "utils/clock.h"
#include "widgets/rich_doc_editor/block_drag_gutter.h"
#include "widgets/rich_doc_editor/document_view.h"
#include "widgets/rich_editor/block_moves/editor_block_moves.h"
#include "widgets/rich_editor/rich_doc_editor.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zn;

namespace {

void gutterSettle()
{
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

void gutterMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

struct GutterHost {
    ManualClock clock;
    QWidget window;
    RichDocEditor* editor = nullptr;

    GutterHost()
    {
        RichDocEditorConfig config;
        config.settings.markdown = QStringLiteral("First block\n\nSecond block\n\nThird block\n\nFourth block\n");
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        editor = new RichDocEditor(std::move(config), &window, clock, clock);
        layout->addWidget(editor, 1);
        window.resize(1000, 500); // wide enough for the full left gutter
        window.show();
        QApplication::setActiveWindow(&window);
        gutterSettle();
    }
    DocumentView* view() const { return editor->view(); }
    QStringList texts() const
    {
        QStringList out;
        for (const auto& n : editor->session().document().nodes())
            if (const auto* t = dynamic_cast<const TextNode*>(n.get()); t && !isVirtualNodeId(n->id()))
                out << t->text().toPlainText();
        return out;
    }
    // The middle of a body block, in viewport coordinates, at x.
    QPointF pointIn(int bodyIndex, double x, double fraction = 0.5)
    {
        const auto& doc = editor->session().document();
        QStringList body;
        for (const auto& n : doc.nodes())
            if (!isVirtualNodeId(n->id()))
                body << n->id();
        const QRectF r = view()->documentToViewport(*view()->nodeRect(body[bodyIndex]));
        return {x, r.top() + r.height() * fraction};
    }
};

TEST(BlockDragGutter, HoverShowsTheHandleAndADragMovesTheBlock)
{
    GutterHost host;
    EditorBlockMoves& moves = EditorBlockMoves::of(*host.editor);
    BlockDragGutter* gutter = moves.gutter();
    ASSERT_NE(gutter, nullptr);
    ASSERT_GE(gutter->gutterWidth(), 56);
    QWidget* vp = host.view()->viewport();
    const double gx = gutter->gutterWidth() - 20;

    gutterMouse(vp, QEvent::MouseMove, host.pointIn(0, gx), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(gutter->handleVisible());
    const auto handle = gutter->handleRect();
    ASSERT_TRUE(handle);
    // Over the handle: the block is outlined.
    gutterMouse(vp, QEvent::MouseMove, handle->center(), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(gutter->outlineVisible());
    EXPECT_TRUE(host.window.grab().save(test::artifactPath(QStringLiteral("gutter_handle_light.png"))));

    // A right-button press starts nothing.
    gutterMouse(vp, QEvent::MouseButtonPress, handle->center(), Qt::RightButton, Qt::RightButton);
    EXPECT_FALSE(moves.dragController()->isDragging());
    gutterMouse(vp, QEvent::MouseButtonRelease, handle->center(), Qt::RightButton, Qt::NoButton);

    gutterMouse(vp, QEvent::MouseButtonPress, handle->center(), Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(moves.dragController()->isDragging());
    ASSERT_NE(gutter->ghost(), nullptr);
    gutterMouse(vp, QEvent::MouseMove, host.pointIn(2, 200, 0.9), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(moves.dragController()->dropTargetIndex(), 3);
    EXPECT_EQ(gutter->ghost()->pos(), host.pointIn(2, 200, 0.9).toPoint() + QPoint(12, 12));
    EXPECT_TRUE(host.window.grab().save(test::artifactPath(QStringLiteral("gutter_drag_light.png"))));
    gutterMouse(vp, QEvent::MouseButtonRelease, host.pointIn(2, 200, 0.9), Qt::LeftButton, Qt::NoButton);
    gutterSettle();
    EXPECT_FALSE(moves.dragController()->isDragging());
    EXPECT_EQ(gutter->ghost(), nullptr);
    EXPECT_EQ(host.texts(), (QStringList{"Second block", "Third block", "First block", "Fourth block"}));
    // One undo puts it back.
    ASSERT_TRUE(host.editor->undo());
    EXPECT_EQ(host.texts(), (QStringList{"First block", "Second block", "Third block", "Fourth block"}));

    // Dark paper.
    QPalette dark = host.window.palette();
    dark.setColor(QPalette::Base, QColor(0x1e, 0x1f, 0x22));
    dark.setColor(QPalette::Window, QColor(0x1e, 0x1f, 0x22));
    dark.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    host.window.setPalette(dark);
    gutterSettle();
    gutterMouse(vp, QEvent::MouseMove, host.pointIn(1, gx), Qt::NoButton, Qt::NoButton);
    gutterMouse(vp, QEvent::MouseButtonPress, gutter->handleRect().value_or(QRectF()).center(),
                Qt::LeftButton, Qt::LeftButton);
    gutterMouse(vp, QEvent::MouseMove, host.pointIn(3, 200, 0.8), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(host.window.grab().save(test::artifactPath(QStringLiteral("gutter_drag_dark.png"))));
    gutterMouse(vp, QEvent::MouseButtonRelease, host.pointIn(3, 200, 0.8), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(host.texts(), (QStringList{"First block", "Third block", "Fourth block", "Second block"}));
}

} // namespace
