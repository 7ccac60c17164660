#include "core/editor/default_edit_commands.h"
#include "core/editor/editor.h"
#include "core/editor/kx_collapsible_block_node.h"
#include "core/editor/ops/block_drag_controller.h"
#include "core/editor/text_style_attributions.h"
#include "utils/clock.h"

#include <gtest/gtest.h>

namespace zn {
namespace {

// Body blocks a..e, each 40 px high from y = 100, in an editor from y = 0 to 400.
struct DragFixture : BlockMoveContext, BlockDragLayoutProvider {
    MutableDocument doc;
    DocumentComposer composer;
    Editor ed;
    ManualClock clock;
    double scroll = 0;
    double maxScroll = 500;
    bool hasScroll = true;
    BlockDragController controller{*this, *this, clock};
    int notifications = 0;

    DragFixture() : doc(nodes()), ed(doc, composer)
    {
        QObject::connect(&controller, &BlockDragController::changed, [this] { ++notifications; });
    }
    static std::vector<NodePtr> nodes()
    {
        std::vector<NodePtr> n{std::make_shared<NoteHeaderNode>()};
        for (const char* id : {"a", "b", "c", "d", "e"})
            n.push_back(std::make_shared<ParagraphNode>(QString::fromLatin1(id), AttributedText(QString::fromLatin1(id))));
        n.push_back(std::make_shared<NoteFooterNode>());
        return n;
    }
    QString order() const
    {
        QString s;
        for (const auto& n : doc.nodes())
            if (!isVirtualNodeId(n->id()))
                s += n->id();
        return s;
    }
    QRectF rectOf(int bodyIndex) const { return QRectF(0, 100 + 40 * bodyIndex - scroll, 600, 40); }

    // BlockMoveContext
    Editor& editor() override { return ed; }
    int virtualHeaderOffset() const override { return 1; }
    void pushHistorySnapshot(bool, const QString&) override {}
    void markDirtyAndSerialize(const QString&) override {}
    void invalidateCaches() override {}
    void refreshUI() override {}
    void ensureNodeVisible(const QString&) override {}
    // BlockDragLayoutProvider
    double contentLeftOffset() const override { return 56; }
    double contentAreaWidth() const override { return 500; }
    std::optional<QRectF> getNodeGlobalRect(const QString& id) override
    {
        const int i = int(getBodyNodeIds().indexOf(id));
        return i < 0 ? std::nullopt : std::optional(rectOf(i));
    }
    std::optional<QRectF> getEditorGlobalRect() override { return QRectF(0, 0, 600, 400); }
    std::optional<BlockHit> hitTestNodeAtGlobalY(double y) override
    {
        const QStringList body = getBodyNodeIds();
        const int i = std::clamp(int((y + scroll - 100) / 40), 0, int(body.size()) - 1);
        return BlockHit{body[i], rectOf(i)};
    }
    QStringList getBodyNodeIds() const override
    {
        QStringList out;
        for (const auto& n : doc.nodes())
            if (!isVirtualNodeId(n->id()))
                out << n->id();
        return out;
    }
    std::optional<double> scrollOffset() const override { return hasScroll ? std::optional(scroll) : std::nullopt; }
    double maxScrollExtent() const override { return maxScroll; }
    void jumpTo(double offset) override { scroll = offset; }
    QString getNodeTypeName(const QString& id) const override { return blockDragTypeName(doc, id); }
    QString getNodePreviewText(const QString& id) const override { return blockDragPreviewText(doc, id); }

    // The pointer at a fraction of body block i's height.
    QPointF at(int i, double fraction) const { return {300, 100 + 40 * i - scroll + 40 * fraction}; }
};

TEST(BlockDragGeometry, DropZonesAndAutoScrollSpeed)
{
    EXPECT_EQ(calculateDropZone(44, 0, 100), DropZone::before);
    EXPECT_EQ(calculateDropZone(45, 0, 100), DropZone::deadZone);
    EXPECT_EQ(calculateDropZone(50, 0, 100), DropZone::deadZone);
    EXPECT_EQ(calculateDropZone(55, 0, 100), DropZone::deadZone);
    EXPECT_EQ(calculateDropZone(56, 0, 100), DropZone::after);
    EXPECT_EQ(calculateDropZone(10, 10, 0), DropZone::deadZone);
    EXPECT_NEAR(calculateAutoScrollDelta(10, 400), -(38.0 / 48) * (38.0 / 48) * 10, 1e-9);
    EXPECT_DOUBLE_EQ(calculateAutoScrollDelta(0, 400), -10);
    EXPECT_DOUBLE_EQ(calculateAutoScrollDelta(-30, 400), -10);
    EXPECT_DOUBLE_EQ(calculateAutoScrollDelta(200, 400), 0);
    EXPECT_DOUBLE_EQ(calculateAutoScrollDelta(400, 400), 10);
    EXPECT_DOUBLE_EQ(calculateAutoScrollDelta(48, 400), 0);
}

TEST(BlockDragGeometry, GhostTypeNamesAndPreview)
{
    NodeMetadata h2;
    h2.setAttribution(node_keys::blockType, NamedAttribution::get("header2"));
    MutableDocument doc({std::make_shared<ParagraphNode>("h", AttributedText("Title"), h2),
                         std::make_shared<KXCollapsibleBlockNode>(AttributedText(), "c", true, AttributedText("t")),
                         std::make_shared<TaskNode>("t", AttributedText(QString(60, QLatin1Char('x')))),
                         std::make_shared<ImageNode>("i", "att://a")});
    EXPECT_EQ(blockDragTypeName(doc, "h"), "H2");
    EXPECT_EQ(blockDragTypeName(doc, "c"), "Collapsible");
    EXPECT_EQ(blockDragTypeName(doc, "t"), "Task");
    EXPECT_EQ(blockDragTypeName(doc, "i"), "Image");
    EXPECT_EQ(blockDragTypeName(doc, "zz"), "");
    EXPECT_EQ(blockDragPreviewText(doc, "t"), QString(50, QLatin1Char('x')) + "...");
    EXPECT_EQ(blockDragPreviewText(doc, "i"), "");
}

TEST(BlockDragController, DraggingDownAndUpMovesTheBlockAndKeepsEveryOther)
{
    DragFixture f;
    f.controller.startDrag("b", f.at(1, 0.5), 1);
    EXPECT_TRUE(f.controller.isDragging());
    f.controller.updateDrag(f.at(3, 0.8)); // lower part of d: after d
    EXPECT_EQ(f.controller.dropTargetIndex(), 4);
    EXPECT_EQ(f.controller.dropIndicatorY(), f.rectOf(3).bottom());
    f.controller.endDrag();
    EXPECT_EQ(f.order(), "acdbe");
    EXPECT_FALSE(f.controller.isDragging());
    EXPECT_FALSE(f.controller.dropTargetIndex());
    // The dragged block gets the caret at its start.
    EXPECT_EQ(*f.composer.selection(), DocumentSelection::collapsed(DocumentPosition::text("b", 0)));

    f.controller.startDrag("e", f.at(4, 0.5), 1);
    f.controller.updateDrag(f.at(0, 0.1));
    f.controller.endDrag();
    EXPECT_EQ(f.order(), "eacdb");
}

TEST(BlockDragController, DeadZoneKeepsTheLastTargetAndNeighbourDropsMoveNothing)
{
    DragFixture f;
    f.controller.startDrag("a", f.at(0, 0.5), 1);
    f.controller.updateDrag(f.at(3, 0.5)); // middle of d first: the slot before d
    EXPECT_EQ(f.controller.dropTargetIndex(), 3);
    f.controller.updateDrag(f.at(3, 0.9));
    EXPECT_EQ(f.controller.dropTargetIndex(), 4);
    f.controller.updateDrag(f.at(4, 0.5)); // dead zone of e keeps "after d"
    EXPECT_EQ(f.controller.dropTargetIndex(), 4);
    EXPECT_EQ(f.controller.dropIndicatorY(), f.rectOf(3).bottom());
    // Over the dragged block's own middle nothing changes.
    f.controller.updateDrag(f.at(0, 0.5));
    EXPECT_EQ(f.controller.dropTargetIndex(), 4);
    // Upper part of the next block: directly below the dragged one, a no-op drop.
    f.controller.updateDrag(f.at(1, 0.2));
    EXPECT_EQ(f.controller.dropTargetIndex(), 1);
    f.controller.endDrag();
    EXPECT_EQ(f.order(), "abcde");
}

TEST(BlockDragController, DropAtTheEndPushesTheLastBlockDown)
{
    DragFixture f;
    f.controller.startDrag("e", f.at(4, 0.5), 1);
    f.controller.updateDrag(f.at(4, 0.9));
    EXPECT_EQ(f.controller.dropTargetIndex(), 5);
    f.controller.endDrag();
    EXPECT_EQ(f.doc.nodeCount(), 8);
    EXPECT_EQ(f.doc.nodeAt(6)->id(), "e");
}

TEST(BlockDragController, AutoScrollTicksEvery16MsNearTheEdgesAndStops)
{
    DragFixture f;
    f.scroll = 100;
    f.controller.startDrag("c", f.at(2, 0.5), 1);
    f.controller.updateDrag(QPointF(300, 10));
    EXPECT_TRUE(f.controller.autoScrolling());
    f.clock.advance(16);
    EXPECT_NEAR(f.scroll, 100 - (38.0 / 48) * (38.0 / 48) * 10, 1e-9);
    f.clock.advance(16 * 3);
    EXPECT_NEAR(f.scroll, 100 - 4 * (38.0 / 48) * (38.0 / 48) * 10, 1e-9);
    // At offset 0 the ticks go on but tell nobody.
    f.controller.updateDrag(QPointF(300, -20));
    f.clock.advance(16 * 20);
    EXPECT_EQ(f.scroll, 0);
    const int before = f.notifications;
    f.clock.advance(16 * 3);
    EXPECT_EQ(f.notifications, before);
    // Leaving the zone stops it; so does a cancel.
    f.controller.updateDrag(QPointF(300, 200));
    EXPECT_FALSE(f.controller.autoScrolling());
    f.controller.updateDrag(QPointF(300, 390));
    EXPECT_TRUE(f.controller.autoScrolling());
    f.controller.cancelDrag();
    EXPECT_FALSE(f.controller.autoScrolling());
    EXPECT_EQ(f.order(), "abcde");
}

TEST(BlockDragController, HoverIsIgnoredWhileDraggingAndVirtualBlocksCannotBeDragged)
{
    DragFixture f;
    f.controller.startDrag(kVirtualHeaderId, QPointF(0, 0), 1);
    EXPECT_FALSE(f.controller.isDragging());
    f.controller.onBlockHover(QStringLiteral("a"));
    EXPECT_EQ(f.controller.hoveredNodeId(), std::optional<QString>("a"));
    f.controller.startDrag("a", f.at(0, 0.5), 1);
    f.controller.startDrag("b", f.at(1, 0.5), 2); // a drag already runs
    EXPECT_EQ(f.controller.draggedNodeId(), std::optional<QString>("a"));
    f.controller.onBlockHover(QStringLiteral("c"));
    EXPECT_EQ(f.controller.hoveredNodeId(), std::optional<QString>("a"));
    f.controller.cancelDrag();
}

} // namespace
} // namespace zn
