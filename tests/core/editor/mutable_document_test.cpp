#include "editor_test_support.h"

#include "core/editor/kx_collapsible_block_node.h"
#include "core/editor/kx_table_node.h"

#include <gtest/gtest.h>

using namespace zn;
using namespace zn::test;

TEST(MutableDocument, InsertReplaceMoveDeleteKeepIdLookupInStep)
{
    MutableDocument doc({paragraph("a", "one"), paragraph("b", "two"), paragraph("c", "three")});
    doc.insertNodeAt(1, paragraph("x", "new"));
    doc.insertNodeAfter("c", std::make_shared<HorizontalRuleNode>("hr"));
    doc.insertNodeBefore("a", std::make_shared<ImageNode>("img", "kx://asset/1"));
    EXPECT_EQ(ids(doc), (QStringList{"img", "a", "x", "b", "c", "hr"}));
    EXPECT_TRUE(doc.moveNode("img", 5));
    EXPECT_EQ(ids(doc), (QStringList{"a", "x", "b", "c", "hr", "img"}));
    EXPECT_TRUE(doc.replaceNode("x", paragraph("y", "renamed")));
    EXPECT_TRUE(doc.deleteNode("b"));
    EXPECT_FALSE(doc.deleteNode("b"));
    EXPECT_EQ(ids(doc), (QStringList{"a", "y", "c", "hr", "img"}));
    for (int i = 0; i < doc.nodeCount(); ++i)
        EXPECT_EQ(doc.indexOf(doc.nodeAt(i)->id()), i);
    EXPECT_EQ(doc.indexOf("x"), -1);
    EXPECT_EQ(doc.nodeAfter("c")->id(), QStringLiteral("hr"));
    EXPECT_EQ(doc.nodeBefore("a"), nullptr);
    EXPECT_THROW(doc.add(paragraph("a", "dup")), std::invalid_argument);
    EXPECT_THROW(doc.replaceNode("y", paragraph("c", "dup")), std::invalid_argument);
    QString why;
    EXPECT_TRUE(doc.checkInvariants(&why)) << why.toStdString();
}

TEST(MutableDocument, StepsOutsideATransactionAreReportedOneByOne)
{
    MutableDocument doc({paragraph("a", "hello")});
    std::vector<DocumentChangeLog> logs;
    doc.addListener([&](const DocumentChangeLog& log) { logs.push_back(log); });
    doc.insertText("a", 5, "!");
    doc.add(paragraph("b", ""));
    ASSERT_EQ(logs.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<TextInsertionEvent>(logs[0].changes[0]));

    logs.clear();
    doc.beginTransaction();
    doc.deleteText("a", 0, 1);
    doc.moveNode("b", 0);
    doc.endTransaction();
    ASSERT_EQ(logs.size(), 1u);
    ASSERT_EQ(logs[0].changes.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<TextDeletedEvent>(logs[0].changes[0]));
    const auto& moved = std::get<NodeMovedEvent>(logs[0].changes[1]);
    EXPECT_EQ(moved.fromIndex, 1);
    EXPECT_EQ(moved.toIndex, 0);
    EXPECT_TRUE(logs[0].touches("a"));
}

TEST(MutableDocument, TextStepsKeepSurrogatePairsWhole)
{
    const QString face = QString::fromUtf8("\xF0\x9F\x98\x80"); // one code point, two code units
    MutableDocument doc({paragraph("a", "x" + face + "y")});
    doc.insertText("a", 2, "!"); // between the halves: goes after the pair
    EXPECT_EQ(textOf(doc, "a"), "x" + face + "!y");
    doc.deleteText("a", 2, 3); // half the pair: the whole pair goes
    EXPECT_EQ(textOf(doc, "a"), QStringLiteral("x!y"));

    auto bold = NamedAttribution::get("bold");
    MutableDocument doc2({paragraph("p", face + face)});
    doc2.addAttribution("p", bold, 2, 3);
    doc2.deleteText("p", 1, 2); // the first pair, asked for by its second half
    auto p = doc2.nodeAs<TextNode>("p");
    EXPECT_EQ(p->text().toPlainText(), face);
    ASSERT_EQ(p->text().spans().spans().size(), 1u);
    EXPECT_EQ(p->text().spans().spans()[0].start, 0);
    EXPECT_EQ(p->text().spans().spans()[0].end, 1);
}

TEST(MutableDocument, CopiesShareNodesButNotChanges)
{
    MutableDocument doc({paragraph("a", "one"), paragraph("b", "two")});
    int told = 0;
    doc.addListener([&](const DocumentChangeLog&) { ++told; });
    MutableDocument copy = doc;
    EXPECT_EQ(copy.nodeById("a"), doc.nodeById("a")); // same immutable node
    copy.insertText("a", 3, "!");
    EXPECT_EQ(textOf(doc, "a"), QStringLiteral("one"));
    EXPECT_EQ(textOf(copy, "a"), QStringLiteral("one!"));
    EXPECT_EQ(told, 0); // listeners stay with the original
    EXPECT_FALSE(copy.hasEquivalentContent(doc));
    copy.deleteText("a", 3, 4);
    EXPECT_TRUE(copy.hasEquivalentContent(doc));
}

TEST(MutableDocument, RollbackRestoresEveryKindOfStep)
{
    MutableDocument doc({paragraph("a", "one"), paragraph("b", "two"), std::make_shared<HorizontalRuleNode>("hr")});
    const MutableDocument before = doc;
    int told = 0;
    doc.addListener([&](const DocumentChangeLog&) { ++told; });
    doc.beginTransaction();
    const int cp = doc.checkpoint();
    doc.insertText("a", 0, ">");
    doc.deleteNode("b");
    doc.moveNode("hr", 0);
    doc.replaceNode("a", paragraph("z", "other"));
    doc.add(paragraph("c", ""));
    doc.rollbackTo(cp);
    doc.endTransaction();
    EXPECT_EQ(told, 0);
    EXPECT_TRUE(doc.hasEquivalentContent(before));
    EXPECT_TRUE(doc.checkInvariants());
}

TEST(DocumentNodes, KindsPositionsAndEquivalence)
{
    ParagraphNode p("p", AttributedText("abc"));
    EXPECT_TRUE(attributionsEqual(p.metadata().attribution(node_keys::blockType), NamedAttribution::get("paragraph")));
    EXPECT_EQ(std::get<TextNodePosition>(p.clampPosition(TextNodePosition{9})).offset, 3);
    EXPECT_EQ(std::get<TextNodePosition>(p.clampPosition(UpstreamDownstreamNodePosition::downstream())).offset, 3);
    EXPECT_EQ(p.copyContent(TextNodePosition{3}, TextNodePosition{1}), QStringLiteral("bc"));

    ImageNode img("i", "kx://asset/1", "alt");
    EXPECT_TRUE(std::get<UpstreamDownstreamNodePosition>(img.clampPosition(TextNodePosition{0})).isUpstream());
    EXPECT_TRUE(std::get<UpstreamDownstreamNodePosition>(img.clampPosition(TextNodePosition{2})).isDownstream());

    auto task = TaskNode("t", AttributedText("do"), false, 2);
    auto done = task.withComplete(true);
    EXPECT_FALSE(task.hasEquivalentContent(*done));
    EXPECT_EQ(std::static_pointer_cast<const TaskNode>(done)->indent(), 2);
    auto list = ListItemNode::ordered("l", AttributedText("x"));
    EXPECT_FALSE(list->hasEquivalentContent(*list->withType(ListItemType::unordered)));

    NodeMetadata m{{"textAlign", "center"}};
    m.setAttribution(node_keys::blockType, std::make_shared<NamedAttribution>("blockquote"));
    auto quote = p.withMetadata(m);
    auto quote2 = p.withMetadata(NodeMetadata{{node_keys::blockType, NodeMetadata::fromAttribution(
                                                                         NamedAttribution::get("blockquote"))},
                                              {"textAlign", "center"}});
    EXPECT_TRUE(quote->hasEquivalentContent(*quote2)); // attribution values, key order ignored
    EXPECT_EQ(quote->metadata().keys(), (QStringList{"textAlign", "blockType"})); // order as given
}

TEST(DocumentNodes, TableNormalisesItsGridAndCopiesAsText)
{
    KXTableNode::Grid grid{{AttributedText("a")}, {AttributedText("b"), AttributedText("c"), AttributedText("d")}, {}};
    KXTableNode t(grid, "t", {{QStringLiteral("img")}, {}, {}, {QStringLiteral("extra")}});
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.colCount(), 3);
    EXPECT_EQ(t.cellImageAt(0, 0), QStringLiteral("img"));
    EXPECT_FALSE(t.cellImageAt(1, 0));
    EXPECT_EQ(KXTableNode(KXTableNode::Grid{}, "e").rowCount(), 2);
    auto one = KXTableNode::empty(0, -3, "x");
    EXPECT_EQ(one->rowCount() * one->colCount(), 1);

    KXTableNode small(KXTableNode::Grid{{AttributedText("a"), AttributedText()}, {AttributedText("c"), AttributedText("d")}}, "s");
    EXPECT_EQ(small.copyContent({}, {}), QStringLiteral("a\t\nc\td"));
    // Equal by metadata only: cells take no part.
    EXPECT_TRUE(small.hasEquivalentContent(*small.copyWith(KXTableNode::Grid{{AttributedText("zz")}})));

    KXCollapsibleBlockNode fold(AttributedText("body"), "f", false, AttributedText("title"));
    auto open = fold.copyWith(true, AttributedText("new title"));
    EXPECT_EQ(open->metadata().value("title").toString(), QStringLiteral("new title"));
    EXPECT_TRUE(open->metadata().value("isExpanded").toBool());
    EXPECT_EQ(open->contentText().toPlainText(), QStringLiteral("body"));
    EXPECT_EQ(fold.copyContent({}, {}), QStringLiteral("title\nbody"));
}
