#include "core/editor/default_edit_commands.h"
#include "core/editor/editor.h"
#include "core/editor/ops/block_move_engine.h"
#include "core/editor/snapshot_undo_history.h"
#include "utils/clock.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace zn {
namespace {

NodePtr movePara(const QString& id, const QString& text) { return std::make_shared<ParagraphNode>(id, AttributedText(text)); }

// Header, body blocks a..e (text "A".."E"), footer; a real history; calls recorded.
struct MoveFixture : BlockMoveContext {
    MutableDocument doc;
    DocumentComposer composer;
    Editor ed;
    ManualClock clock;
    SnapshotUndoHistory history{ed, clock, clock};
    QStringList calls;

    explicit MoveFixture(bool withHeader = true) : doc(nodes(withHeader)), ed(doc, composer) {}
    static std::vector<NodePtr> nodes(bool withHeader)
    {
        std::vector<NodePtr> n;
        if (withHeader)
            n.push_back(std::make_shared<NoteHeaderNode>());
        for (const char* id : {"a", "b", "c", "d", "e"})
            n.push_back(movePara(QString::fromLatin1(id), QString::fromLatin1(id).toUpper() + QStringLiteral(" text")));
        if (withHeader)
            n.push_back(std::make_shared<NoteFooterNode>());
        return n;
    }
    Editor& editor() override { return ed; }
    int virtualHeaderOffset() const override { return doc.contains(kVirtualHeaderId) ? 1 : 0; }
    void pushHistorySnapshot(bool force, const QString& tag) override
    {
        calls << "snapshot:" + tag;
        history.pushSnapshot(tag, force);
    }
    void markDirtyAndSerialize(const QString& reason) override { calls << "draft:" + reason; }
    void invalidateCaches() override { calls << "invalidate"; }
    void refreshUI() override { calls << "refresh"; }
    void ensureNodeVisible(const QString& id) override { calls << "visible:" + id; }

    QString order() const
    {
        QString s;
        for (const auto& n : doc.nodes())
            s += isVirtualNodeId(n->id()) ? QStringLiteral("|") : n->id();
        return s;
    }
    void select(const QString& a, int ao, const QString& b, int bo)
    {
        composer.setSelectionWithReason(DocumentSelection{DocumentPosition::text(a, ao), DocumentPosition::text(b, bo)});
    }
    DocumentSelection caret(const QString& id, int o) const
    {
        return DocumentSelection::collapsed(DocumentPosition::text(id, o));
    }
};

TEST(BlockMoveEngine, KeyboardMovesKeepEveryBlockAndTheCaret)
{
    MoveFixture f;
    f.select("c", 2, "c", 2);
    EXPECT_EQ(moveSelectedBlocks(f, -1), KeyboardMoveResult::moved);
    EXPECT_EQ(f.order(), "|acbde|");
    EXPECT_EQ(*f.composer.selection(), f.caret("c", 2));
    EXPECT_EQ(f.calls, (QStringList{"snapshot:blockMove", "invalidate", "draft:blockMove", "visible:c", "refresh"}));
    EXPECT_EQ(moveSelectedBlocks(f, 1), KeyboardMoveResult::moved);
    EXPECT_EQ(moveSelectedBlocks(f, 1), KeyboardMoveResult::moved);
    EXPECT_EQ(f.order(), "|abdce|");
    EXPECT_EQ(f.doc.nodeAs<TextNode>("c")->text().toPlainText(), "C text");
    EXPECT_EQ(*f.composer.selection(), f.caret("c", 2));
}

TEST(BlockMoveEngine, KeyboardMovesStopAtTheEdgesOfTheBody)
{
    MoveFixture f;
    f.select("a", 0, "a", 0);
    EXPECT_EQ(moveSelectedBlocks(f, -1), KeyboardMoveResult::atTop);
    f.select("e", 1, "e", 1);
    EXPECT_EQ(moveSelectedBlocks(f, 1), KeyboardMoveResult::atBottom);
    EXPECT_EQ(f.order(), "|abcde|");
    EXPECT_TRUE(f.calls.isEmpty());
    EXPECT_EQ(blockMoveEdgeMessage(KeyboardMoveResult::atTop), "Already at the top");
    EXPECT_EQ(blockMoveEdgeMessage(KeyboardMoveResult::atBottom), "Already at the bottom");
}

TEST(BlockMoveEngine, AMultiBlockSelectionMovesAsOneRunAndCollapsesAtItsExtent)
{
    MoveFixture f;
    f.select("c", 1, "e", 3);
    EXPECT_EQ(moveSelectedBlocks(f, -1), KeyboardMoveResult::moved);
    EXPECT_EQ(f.order(), "|acdeb|");
    EXPECT_EQ(*f.composer.selection(), f.caret("e", 3));
}

TEST(BlockMoveEngine, RefusedRequestsChangeNothing)
{
    MoveFixture f;
    struct Case {
        const char* name;
        QStringList ids;
        int target;
    };
    const std::vector<Case> cases{
        {"empty", {}, 2},
        {"not consecutive", {"a", "c"}, 5},
        {"virtual id", {kVirtualHeaderId}, 3},
        {"missing id", {"zz"}, 3},
        {"inside the run", {"b", "c"}, 3},
        {"directly before", {"b", "c"}, 2},
        {"directly after", {"b", "c"}, 4},
        {"before the header", {"c"}, 0},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(BlockMoveEngine::moveBlocksTo(f, c.ids, c.target)) << c.name;
        EXPECT_EQ(f.order(), "|abcde|") << c.name;
        EXPECT_TRUE(f.calls.isEmpty()) << c.name;
    }
    EXPECT_EQ(f.history.undoCount(), 0);
}

TEST(BlockMoveEngine, TargetsAreClampedToTheBody)
{
    MoveFixture f;
    // Beyond the body: the run lands at its end, before the footer.
    EXPECT_TRUE(BlockMoveEngine::moveBlocksTo(f, {"b"}, 50));
    EXPECT_EQ(f.order(), "|acdeb|");
    // A drag target before the first body block.
    EXPECT_TRUE(BlockMoveEngine::moveBlocksTo(f, {"e"}, 1));
    EXPECT_EQ(f.order(), "|eacdb|");
    // A caret outside the moved run goes to the start of the first moved block.
    f.select("a", 1, "a", 1);
    EXPECT_TRUE(BlockMoveEngine::moveBlocksTo(f, {"c", "d"}, 1));
    EXPECT_EQ(f.order(), "|cdeab|");
    EXPECT_EQ(*f.composer.selection(), f.caret("c", 0));
}

TEST(BlockMoveEngine, DroppingTheLastBlockBelowItselfAddsOneEmptyLineAboveIt)
{
    MoveFixture f;
    EXPECT_TRUE(BlockMoveEngine::moveBlocksTo(f, {"e"}, 6));
    ASSERT_EQ(f.doc.nodeCount(), 8);
    EXPECT_EQ(f.doc.nodeAt(6)->id(), "e");
    const auto empty = std::dynamic_pointer_cast<const ParagraphNode>(f.doc.nodeAt(5));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->text().isEmpty());
    EXPECT_EQ(QUuid::fromString(empty->id()).version(), QUuid::Random);
}

TEST(BlockMoveEngine, OneUndoRestoresTheOrder)
{
    MoveFixture f;
    f.history.pushSnapshot("init", true);
    f.select("d", 1, "d", 1);
    ASSERT_EQ(moveSelectedBlocks(f, -1), KeyboardMoveResult::moved);
    ASSERT_EQ(f.order(), "|abdce|");
    ASSERT_TRUE(f.history.undo());
    EXPECT_EQ(f.order(), "|abcde|");
}

TEST(BlockMoveEngine, MovesWithoutVirtualHeaderAndKeepNodesIntact)
{
    MoveFixture f(false);
    auto image = std::make_shared<ImageNode>("img", "att://x", "alt", NodeMetadata({{"width", 320}}));
    f.ed.execute(std::make_shared<InsertNodeAtIndexRequest>(0, image));
    f.composer.setSelectionWithReason(DocumentSelection::collapsed(DocumentPosition::upstream("img")));
    EXPECT_EQ(moveSelectedBlocks(f, -1), KeyboardMoveResult::atTop);
    EXPECT_EQ(moveSelectedBlocks(f, 1), KeyboardMoveResult::moved);
    EXPECT_EQ(f.order(), "aimgbcde");
    EXPECT_EQ(f.doc.nodeById("img"), image); // the same node object: id and attributes kept
    EXPECT_EQ(*f.composer.selection(), DocumentSelection::collapsed(DocumentPosition::upstream("img")));
}

} // namespace
} // namespace zn
