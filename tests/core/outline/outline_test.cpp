#include "core/outline/outline_derive.h"
#include "core/outline/outline_helper.h"
#include "core/outline/outline_tracker.h"

#include "core/editor/document_node.h"
#include "core/editor/mutable_document.h"

#include <gtest/gtest.h>

using namespace zn;

namespace {

QList<OutlineItem> levels(std::initializer_list<int> ls)
{
    QList<OutlineItem> out;
    int offset = 0;
    for (int l : ls)
        out << OutlineItem{l, QStringLiteral("h%1").arg(offset), offset++ * 10};
    return out;
}

// The rows as "depth:offset" for compact comparison.
QStringList rows(const std::vector<FlatRow>& flat)
{
    QStringList out;
    for (const auto& r : flat)
        out << QStringLiteral("%1:%2").arg(r.depth).arg(r.node->item.offset);
    return out;
}

NodePtr heading(const QString& id, int level, const QString& text)
{
    NodeMetadata md;
    md.set(node_keys::kxHeadingLevel, level);
    return std::make_shared<ParagraphNode>(id, AttributedText(text), md);
}

NodePtr paragraphNode(const QString& id, const QString& text)
{
    return std::make_shared<ParagraphNode>(id, AttributedText(text));
}

} // namespace

TEST(OutlineHelper, TreeShapes)
{
    struct Case {
        const char* name;
        QList<OutlineItem> items;
        QStringList rows;
        size_t roots;
    };
    const Case cases[] = {
        {"empty", {}, {}, 0},
        {"2 then 1: two roots", levels({2, 1}), {"1:0", "0:10"}, 2},
        {"1, 3, 2: both under the first, the 2 not under the 3", levels({1, 3, 2}), {"0:0", "2:10", "1:20"}, 1},
        {"1, 1: siblings", levels({1, 1}), {"0:0", "0:10"}, 2},
        {"1, 2, 2, 1", levels({1, 2, 2, 1}), {"0:0", "1:10", "1:20", "0:30"}, 2},
        {"starts at level 3", levels({3, 4}), {"2:0", "3:10"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto roots = OutlineHelper::buildTree(c.items);
        EXPECT_EQ(roots.size(), c.roots);
        EXPECT_EQ(rows(OutlineHelper::flattenVisible(roots, {})), c.rows);
    }
    const auto roots = OutlineHelper::buildTree(levels({1, 3, 2}));
    ASSERT_EQ(roots[0]->children.size(), 2u);
    EXPECT_TRUE(roots[0]->children[0]->children.empty());
}

TEST(OutlineHelper, CollapseKeepsInnerMarks)
{
    // 1 (0) > 2 (10) > 3 (20); 2 (30)
    const auto items = levels({1, 2, 3, 2});
    const auto roots = OutlineHelper::buildTree(items);
    EXPECT_EQ(rows(OutlineHelper::flattenVisible(roots, {10})), (QStringList{"0:0", "1:10", "1:30"}));
    EXPECT_EQ(rows(OutlineHelper::flattenVisible(roots, {0, 10})), (QStringList{"0:0"}));
    // Marks on leaves or on no heading change nothing.
    EXPECT_EQ(rows(OutlineHelper::flattenVisible(roots, {20, 999})).size(), 4);
    EXPECT_EQ(OutlineHelper::parentOffsets(roots), (QSet<int>{0, 10}));
    EXPECT_TRUE(OutlineHelper::parentOffsets(OutlineHelper::buildTree(levels({1, 1}))).isEmpty());

    EXPECT_NE((OutlineItem{1, "a", 0}), (OutlineItem{1, "a", 5}));
    EXPECT_NE(qHash(OutlineItem{1, "a", 0}), qHash(OutlineItem{1, "a", 5}));
}

TEST(OutlineHelper, CurrentHeading)
{
    const auto items = levels({1, 2, 2}); // offsets 0, 10, 20
    struct Case {
        int caret;
        std::optional<int> current;
    };
    QList<OutlineItem> later = {{1, "a", 5}, {2, "b", 15}};
    for (auto [caret, expected] : {Case{-1, std::nullopt}, Case{0, 0}, Case{9, 0}, Case{10, 10}, Case{500, 20}})
        EXPECT_EQ(OutlineHelper::currentHeadingOffset(items, caret), expected) << caret;
    EXPECT_EQ(OutlineHelper::currentHeadingOffset(later, 4), std::nullopt);
}

TEST(OutlineDerive, MarkdownHeadingsOutsideCode)
{
    const QString md = QStringLiteral("# Title\n"
                                      "text\n"
                                      "## Section ##\n"
                                      "```\n"
                                      "# not a heading\n"
                                      "```\n"
                                      "   ### Indented  \n"
                                      "#hashtag\n"
                                      "#\n"
                                      "####### seven\n"
                                      "###### Six");
    const auto items = deriveMarkdownOutline(md);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], (OutlineItem{1, "Title", 0}));
    EXPECT_EQ(items[1], (OutlineItem{2, "Section", int(md.indexOf("## Section"))}));
    EXPECT_EQ(items[2], (OutlineItem{3, "Indented", int(md.indexOf("   ###"))}));
    EXPECT_EQ(items[3], (OutlineItem{6, "Six", int(md.indexOf("###### Six"))}));
}

TEST(OutlineTracker, FollowsHeadingEdits)
{
    MutableDocument doc({heading("h1", 1, "Intro"), paragraphNode("p1", "body"), heading("h2", 2, "Details"),
                         std::make_shared<TaskNode>("t1", AttributedText(" buy milk "), false, 1)});
    std::vector<BlockOutline> seen;
    OutlineTracker tracker(&doc, [&](const BlockOutline& o) { seen.push_back(o); });
    EXPECT_EQ(tracker.outline().items, (QList<OutlineItem>{{1, "Intro", 0}, {2, "Details", 1}}));
    EXPECT_EQ(tracker.outline().nodeIds, (QStringList{"h1", "h2"}));
    EXPECT_EQ(tracker.outline().tasks, (QList<OutlineTaskItem>{{"buy milk", false, 1}}));

    // Typing in a heading renames its entry.
    doc.insertText("h2", 7, QStringLiteral(" and more"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen.back().items[1].text, QStringLiteral("Details and more"));

    // Typing in a body paragraph changes no heading: no notice.
    doc.insertText("p1", 4, QStringLiteral(" text"));
    EXPECT_EQ(seen.size(), 1u);

    // A paragraph turned into a heading joins the outline in document order.
    NodeMetadata md;
    md.set(node_keys::kxHeadingLevel, 3);
    doc.replaceNode("p1", doc.nodeById("p1")->withMetadata(md));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.back().items,
              (QList<OutlineItem>{{1, "Intro", 0}, {3, "body text", 1}, {2, "Details and more", 2}}));

    // Deleting a heading drops it; completing a task is seen too.
    doc.deleteNode("h1");
    EXPECT_EQ(seen.back().nodeIds, (QStringList{"p1", "h2"}));
    doc.replaceNode("t1", std::static_pointer_cast<const TaskNode>(doc.nodeById("t1"))->withComplete(true));
    EXPECT_TRUE(seen.back().tasks[0].checked);
    EXPECT_EQ(seen.size(), 4u);
}
