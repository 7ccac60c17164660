#include "services/tags/tag_graph.h"

#include <gtest/gtest.h>

namespace zn {
namespace {

using NoteTagList = QList<QPair<QString, QStringList>>;

// `total` notes: the first `both` carry child and parent, then child alone up to
// `childCount`, then parent alone up to `parentCount`; the rest carry "other".
NoteTagList inferenceFixture(int total, int childCount, int parentCount, int both, const QString& child = "B",
                             const QString& parent = "A")
{
    NoteTagList notes;
    for (int i = 0; i < total; ++i) {
        QStringList tags;
        const bool hasChild = i < childCount;
        const bool hasParent = i < both || (i >= childCount && i < childCount + (parentCount - both));
        if (hasChild)
            tags.append(child);
        if (hasParent)
            tags.append(parent);
        if (tags.isEmpty())
            tags.append("other");
        notes.append({QStringLiteral("n%1").arg(i), tags});
    }
    return notes;
}

TagGraph inferenceGraph(QStringList ids)
{
    TagGraph g;
    for (const QString& id : ids) {
        TagNode n;
        n.tagId = id;
        n.name = id;
        g.addTag(n);
    }
    return g;
}

TEST(TagInference, ScoresACandidateFromCoOccurrence)
{
    TagGraph g = inferenceGraph({"A", "B", "other"});
    g.rebuildCounts(inferenceFixture(100, 10, 40, 9));
    EXPECT_EQ(g.inference().tagCounts.value("B"), 10);
    EXPECT_EQ(g.inference().tagCounts.value("A"), 40);
    EXPECT_EQ(g.inference().coCounts.value("A::B"), 9);
    g.recomputeInference(1000);
    const QList<InferredEdge> edges = g.getInferredEdges("B");
    ASSERT_EQ(edges.size(), 1);
    EXPECT_EQ(edges[0].parentId, QStringLiteral("A"));
    EXPECT_NEAR(edges[0].contain, 10.0 / 12, 1e-9);
    EXPECT_NEAR(edges[0].lift, 2.25, 1e-9);
    EXPECT_NEAR(edges[0].score, 0.7415, 1e-3);
    EXPECT_EQ(edges[0].state, InferredEdgeState::pending);
    EXPECT_TRUE(g.getInferredEdges("A").isEmpty()); // A is not below B
    // A pending edge already places the tag while inference is ready.
    EXPECT_EQ(g.getEffectiveParent("B"), QStringLiteral("A"));
}

TEST(TagInference, DampsASuperParentUnlessAllowed)
{
    TagGraph g = inferenceGraph({"A", "B", "other"});
    g.rebuildCounts(inferenceFixture(100, 10, 80, 9));
    g.recomputeInference(1);
    EXPECT_NEAR(g.getInferredEdges("B").value(0).score, 0.1329, 1e-3);
    g.setAllowedSuperParents({"A"});
    g.recomputeInference(2);
    EXPECT_NEAR(g.getInferredEdges("B").value(0).score, 0.4431, 1e-3);
}

TEST(TagInference, EdgesActivateAfterTwoRunsAndPrimaryParentsAfterTwoMore)
{
    TagGraph g = inferenceGraph({"A", "B", "other"});
    g.rebuildCounts(inferenceFixture(100, 10, 40, 9));
    g.recomputeInference(1);
    EXPECT_EQ(g.getInferredParent("B"), std::nullopt);
    g.recomputeInference(2);
    EXPECT_EQ(g.getInferredParent("B"), QStringLiteral("A"));
    EXPECT_FALSE(g.inference().primaryStates.find("B")->current);
    g.recomputeInference(3);
    EXPECT_EQ(g.inference().primaryStates.find("B")->current, QStringLiteral("A"));
    EXPECT_EQ(g.pendingInferredCount(), 1);
}

TEST(TagInference, ThresholdsDecideWhetherAPairIsACandidate)
{
    struct Case {
        int total, child, parent, both;
        bool expected;
    };
    const Case cases[] = {
        {9, 5, 8, 5, false},    // fewer than ten notes
        {100, 5, 40, 4, true},  // child on exactly five notes
        {100, 4, 40, 4, false}, // child on four
        {100, 5, 40, 2, false}, // a pair counted twice
        {100, 8, 40, 5, true},  // contain exactly 0.6
    };
    for (const Case& c : cases) {
        TagGraph g = inferenceGraph({"A", "B", "other"});
        g.rebuildCounts(inferenceFixture(c.total, c.child, c.parent, c.both));
        g.recomputeInference(1);
        EXPECT_EQ(!g.getInferredEdges("B").isEmpty(), c.expected) << c.total << " " << c.child << " " << c.both;
        EXPECT_TRUE(g.inference().inferenceReady);
    }
}

TEST(TagInference, KeepsOnlyTheMoreSpecificOfTwoNestedParents)
{
    // C is on notes that mostly carry B, and B is a manual child of A: only B stays.
    TagGraph g = inferenceGraph({"A", "B", "C", "other"});
    ASSERT_EQ(g.addParent("B", "A"), std::nullopt);
    NoteTagList notes;
    for (int i = 0; i < 100; ++i) {
        QStringList tags{"other"};
        if (i < 8)
            tags = {"A", "B", "C"};
        else if (i < 30)
            tags = {"A", "B"};
        else if (i < 60)
            tags = {"A"};
        notes.append({QString::number(i), tags});
    }
    g.rebuildCounts(notes);
    g.recomputeInference(1);
    const QList<InferredEdge> edges = g.getInferredEdges("C");
    ASSERT_EQ(edges.size(), 1);
    EXPECT_EQ(edges[0].parentId, QStringLiteral("B"));
}

TEST(TagInference, BlockedAndConfirmedEdgesLeaveTheInference)
{
    TagGraph g = inferenceGraph({"A", "B", "other"});
    g.rebuildCounts(inferenceFixture(100, 10, 40, 9));
    g.recomputeInference(1);
    g.blockEdge("B", "A");
    EXPECT_TRUE(g.getInferredEdges("B").isEmpty());
    g.recomputeInference(2);
    EXPECT_TRUE(g.getInferredEdges("B").isEmpty());

    TagGraph h = inferenceGraph({"A", "B", "other"});
    h.rebuildCounts(inferenceFixture(100, 10, 40, 9));
    h.recomputeInference(1);
    h.confirmInferredEdge("B", "A");
    EXPECT_EQ(h.getNode("B")->parents, QStringList({"A"}));
    EXPECT_TRUE(h.getInferredEdges("B").isEmpty());
}

TEST(TagInference, ASuppressedEdgeReturnsOnceItsCountGrewByThree)
{
    TagGraph g = inferenceGraph({"A", "B", "other"});
    g.setSuppressedEdge("B::A", 4);
    g.rebuildCounts(inferenceFixture(100, 10, 40, 6));
    g.recomputeInference(1);
    EXPECT_TRUE(g.getInferredEdges("B").isEmpty());
    g.rebuildCounts(inferenceFixture(100, 10, 40, 7));
    g.recomputeInference(2);
    EXPECT_FALSE(g.getInferredEdges("B").isEmpty());
    EXPECT_TRUE(g.suppressedEdges().isEmpty());
}

TEST(TagInference, TheCacheRoundTripsAndAVersionlessCacheChangesNothing)
{
    TagGraph g = inferenceGraph({"A", "B", "other"});
    g.rebuildCounts(inferenceFixture(100, 10, 40, 9));
    g.recomputeInference(1);
    g.recomputeInference(2);
    const nlohmann::ordered_json cache = g.exportInferenceCache();
    TagGraph fresh = inferenceGraph({"A", "B", "other"});
    fresh.importInferenceCache(nlohmann::ordered_json::parse(R"({"total_notes":5})"));
    EXPECT_FALSE(fresh.inference().inferenceReady);
    fresh.importInferenceCache(cache);
    EXPECT_TRUE(fresh.inference().inferenceReady);
    EXPECT_EQ(fresh.exportInferenceCache(), cache);
    EXPECT_EQ(fresh.getEffectiveParent("B"), QStringLiteral("A"));
}

} // namespace
} // namespace zn
