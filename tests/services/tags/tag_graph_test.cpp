#include "services/tags/tag_graph.h"

#include <gtest/gtest.h>

namespace zn {
namespace {

using ordered_json = nlohmann::ordered_json;

TagNode tagGraphNode(const QString& id, QStringList parents = {})
{
    TagNode n;
    n.tagId = id;
    n.name = id;
    n.parents = std::move(parents);
    return n;
}

TagGraph graphOf(std::initializer_list<std::pair<const char*, QStringList>> tags)
{
    TagGraph g;
    for (const auto& [id, parents] : tags)
        g.addTag(tagGraphNode(QString::fromLatin1(id), parents));
    return g;
}

TEST(TagGraph, AddParentRefusesLoopsAndMissingTagsAndPutsTheNewParentFirst)
{
    TagGraph g = graphOf({{"A", {}}, {"B", {"A"}}, {"C", {}}});
    EXPECT_EQ(g.addParent("A", "A"), QStringLiteral("Cycle detected: A \u2192 A"));
    EXPECT_EQ(g.addParent("A", "B"), QStringLiteral("Cycle detected: A \u2192 B \u2192 A"));
    EXPECT_EQ(g.addParent("X", "A"), QStringLiteral("Child tag not found: X"));
    EXPECT_EQ(g.addParent("B", "Y"), QStringLiteral("Parent tag not found: Y"));
    EXPECT_EQ(g.addParent("B", "C"), std::nullopt);
    EXPECT_EQ(g.getNode("B")->parents, QStringList({"C", "A"}));
    EXPECT_EQ(g.getEffectiveParent("B"), QStringLiteral("C"));
    EXPECT_EQ(g.addParent("B", "A"), std::nullopt);
    EXPECT_EQ(g.getNode("B")->parents, QStringList({"C", "A"}));
    // A tag in the recycle bin still counts as present.
    g.softDeleteTag("C", 1);
    EXPECT_EQ(g.addParent("A", "C"), std::nullopt);
}

TEST(TagGraph, ChildrenFollowManualParentsInAddOrderAndSkipTheRecycleBin)
{
    TagGraph g = graphOf({{"root", {}}, {"a", {"root"}}, {"b", {"root", "x"}}, {"x", {}}, {"c", {"root"}}});
    EXPECT_EQ(g.getChildren("root"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(g.getChildren("x"), QStringList({"b"}));
    // b sits under its first parent only.
    EXPECT_EQ(g.getEffectiveChildren("root"), QStringList({"a", "b", "c"}));
    EXPECT_TRUE(g.getEffectiveChildren("x").isEmpty());
    EXPECT_EQ(g.getRoots(), QStringList({"root", "x"}));
    g.softDeleteTag("a", 5);
    EXPECT_EQ(g.getChildren("root"), QStringList({"b", "c"}));
    EXPECT_EQ(g.deletedTagIds(), QStringList({"a"}));
    g.restoreTag("a");
    EXPECT_EQ(g.getChildren("root"), QStringList({"a", "b", "c"}));
    EXPECT_EQ(g.getDescendants("root"), QStringList({"a", "b", "c"}));
}

TEST(TagGraph, ATagUnderADeletedParentIsNoRootUntilTheBinIsEmptied)
{
    TagGraph g = graphOf({{"p", {}}, {"c", {"p"}}});
    g.softDeleteTag("p", 1);
    EXPECT_FALSE(g.getRoots().contains("c"));
    g.permanentlyDeleteTag("c"); // live: left alone
    EXPECT_NE(g.getNode("c"), nullptr);
    g.emptyRecycleBin();
    EXPECT_EQ(g.getRoots(), QStringList({"c"}));
    EXPECT_TRUE(g.getNode("c")->parents.isEmpty());
}

TEST(TagGraph, RemoveTagDropsEveryReferenceToIt)
{
    TagGraph g = graphOf({{"a", {}}, {"b", {"a"}}});
    g.blockEdge("b", "a");
    g.setSuppressedEdge("a::b", 4);
    g.removeTag("a");
    EXPECT_TRUE(g.getNode("b")->parents.isEmpty());
    EXPECT_TRUE(g.blockedEdges().isEmpty());
    EXPECT_TRUE(g.suppressedEdges().isEmpty());
}

TEST(TagGraph, ReorderSiblingsNumbersByPositionAndSkipsUnknownIds)
{
    TagGraph g = graphOf({{"a", {}}, {"c", {}}});
    g.reorderSiblings({"a", "missing", "c"});
    EXPECT_EQ(g.getNode("a")->sortOrder, 100);
    EXPECT_EQ(g.getNode("c")->sortOrder, 300);
}

TEST(TagGraph, WalksEndOnLoopsReadFromAFile)
{
    const ordered_json doc = ordered_json::parse(R"({"version":3,"tags":{
        "A":{"tag_id":"A","name":"A","parents":["B"]},
        "B":{"tag_id":"B","name":"B","parents":["A"]}}})");
    const TagGraph g = TagGraph::fromJson(doc);
    const CycleCheckResult cycle = g.validateNoCycles();
    EXPECT_TRUE(cycle.wouldCycle);
    EXPECT_EQ(cycle.path, QStringList({"A", "B", "A"}));
    const QStringList ancestors = g.getEffectiveAncestors("A");
    EXPECT_EQ(ancestors, QStringList({"B", "A"}));
    EXPECT_EQ(g.getDescendants("A").size(), 2);
}

TEST(TagGraph, JsonKeepsOrderAndOmitsEmptyMembers)
{
    TagGraph g = graphOf({{"z", {}}, {"a", {"z"}}});
    g.blockEdge("a", "q");
    const ordered_json doc = g.toJson();
    EXPECT_EQ(doc.dump(), R"({"version":3,"tags":{"z":{"tag_id":"z","name":"z"},"a":{"tag_id":"a","name":"a","parents":["z"]}},"blocked_edges":["a::q"],"inference_version":1})");
    const TagGraph back = TagGraph::fromJson(doc);
    EXPECT_EQ(back.toJson(), doc);
}

TEST(TagGraph, JsonReadingFollowsTheVersionAndRefusesWrongTypes)
{
    // Version 2 knows no blocked edges; no version means 1.
    const TagGraph v2 = TagGraph::fromJson(ordered_json::parse(R"({"version":2,"tags":{"a":{"name":"A"}},"blocked_edges":["x::y"]})"));
    EXPECT_TRUE(v2.blockedEdges().isEmpty());
    EXPECT_EQ(v2.getNode("a")->tagId, QString()); // stored under its key, own id empty
    EXPECT_EQ(v2.getNode("a")->name, QStringLiteral("A"));
    const TagGraph v1 = TagGraph::fromJson(ordered_json::parse(R"({"tags":{},"blocked_edges":["x::y"]})"));
    EXPECT_TRUE(v1.blockedEdges().isEmpty());
    // Lists drop what is not text; other members of the wrong type fail the document.
    const TagGraph lists = TagGraph::fromJson(ordered_json::parse(R"({"tags":{"a":{"tag_id":"a","parents":[1,"p"],"aliases":7}}})"));
    EXPECT_EQ(lists.getNode("a")->parents, QStringList({"p"}));
    for (const char* bad : {R"({"version":"3"})", R"({"tags":[]})", R"({"tags":{"a":{"name":5}}})",
                            R"({"tags":{"a":{"created_at":"x"}}})", R"({"version":3,"suppressed_edges":{"a::b":"x"}})"}) {
        EXPECT_THROW(TagGraph::fromJson(ordered_json::parse(bad)), TagFormatError) << bad;
    }
}

TEST(TagGraph, CopyWithKeepsIdentityAndClearFlagsWin)
{
    TagNode n = tagGraphNode("a", {"p"});
    n.description = QStringLiteral("d");
    n.sortOrder = 3;
    TagNode::Changes c;
    c.description = QStringLiteral("new");
    c.clearDescription = true;
    c.clearSortOrder = true;
    c.aliases = QStringList{"x"};
    const TagNode copy = n.copyWith(c);
    EXPECT_EQ(copy.parents, QStringList({"p"}));
    EXPECT_EQ(copy.aliases, QStringList({"x"}));
    EXPECT_FALSE(copy.description);
    EXPECT_FALSE(copy.sortOrder);
}

TEST(TagGraph, ChildIndexAnswersAWideTreeWithoutRescanning)
{
    // 2,000 children of one root: the index answers every query from one pass.
    TagGraph g;
    g.addTag(tagGraphNode("root"));
    for (int i = 0; i < 2000; ++i)
        g.addTag(tagGraphNode(QStringLiteral("t%1").arg(i), {"root"}));
    EXPECT_EQ(g.getChildren("root").size(), 2000);
    int leaves = 0;
    for (const QString& id : g.getChildren("root"))
        leaves += g.getChildren(id).isEmpty() ? 1 : 0;
    EXPECT_EQ(leaves, 2000);
}

} // namespace
} // namespace zn
