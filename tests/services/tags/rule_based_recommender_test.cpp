#include "services/tags/rule_based_recommender.h"
#include "services/tags/tag_graph.h"

#include <gtest/gtest.h>

namespace zn {
namespace {

std::optional<double> confidenceOf(const QList<TagRecommendation>& recs, const QString& tag)
{
    for (const TagRecommendation& r : recs) {
        if (r.tagId == tag)
            return r.confidence;
    }
    return std::nullopt;
}

TagNode recommenderNode(const QString& id, QStringList parents = {}, QStringList aliases = {})
{
    TagNode n;
    n.tagId = id;
    n.name = id;
    n.parents = std::move(parents);
    n.aliases = std::move(aliases);
    return n;
}

TEST(RuleBasedRecommender, RulesOverATableOfNotes)
{
    TagGraph graph;
    graph.addTag(recommenderNode("Roadmap", {}, {"RM"}));
    graph.addTag(recommenderNode("X"));
    graph.addTag(recommenderNode("Eng"));
    graph.addTag(recommenderNode("Backend", {"Eng"}));
    graph.addTag(recommenderNode("Frontend", {"Eng"}));

    struct Case {
        const char* title;
        const char* content;
        QStringList current;
        const char* tag;
        std::optional<double> expected; // nothing: not proposed
    };
    const QList<Case> cases = {
        {"Weekly meeting", "Project review and deadline", {}, "Work", 0.9},
        {"Weekly meeting", "Project review and deadline", {}, "Important", 0.6},
        {"", "rapid prototyping", {}, "Tech", std::nullopt},
        {"", "会议纪要", {}, "Work", 0.6},
        {"Weekly meeting", "", {"Work"}, "Work", std::nullopt},
        {"", "see the rm file", {}, "Roadmap", 0.65},
        {"", "x marks", {}, "X", std::nullopt}, // one-letter names are never found
        {"", "```py\nprint(1)\n```", {}, "Tech", 0.65},
        {"", "```py\nprint(1)\n```", {}, "Python", 0.55},
        {"", "- [x] done", {}, "Done", 0.55},
        {"", "- [x] done", {}, "Tasks", 0.55},
        {"", "", {"Meeting"}, "Notes", 0.55},
        {"", "", {"meeting"}, "Notes", std::nullopt},
        {"", "", {"Backend"}, "Eng", 0.6},
        {"", "", {"Backend"}, "Frontend", 0.4},
    };
    for (const Case& c : cases) {
        const auto recs = RuleBasedRecommender::suggest(graph, QString::fromUtf8(c.content), c.current,
                                                        QString::fromUtf8(c.title), 0);
        const auto got = confidenceOf(recs, c.tag);
        if (c.expected) {
            ASSERT_TRUE(got) << c.title << " / " << c.content << " -> " << c.tag;
            EXPECT_NEAR(*got, *c.expected, 1e-9) << c.content << " -> " << c.tag;
        } else {
            EXPECT_FALSE(got) << c.content << " -> " << c.tag;
        }
    }
}

TEST(RuleBasedRecommender, VaultCountsWeighLibraryMatchesAndCoOccurrence)
{
    TagGraph graph;
    graph.addTag(recommenderNode("garden"));
    graph.addTag(recommenderNode("roses"));
    QList<QPair<QString, QStringList>> notes;
    for (int i = 0; i < 20; ++i)
        notes.append({QString::number(i), i < 7 ? QStringList{"garden", "roses"} : QStringList{"other"}});
    graph.rebuildCounts(notes);
    // "garden" is on 35 % of the notes: a common tag weighs less.
    auto recs = RuleBasedRecommender::suggest(graph, "the garden", {}, "", 0);
    EXPECT_NEAR(confidenceOf(recs, "garden").value_or(-1), 0.45, 1e-9);
    // Used within the week: a little more.
    TagNode used = *graph.getNode("garden");
    used.lastUsedAt = 1000;
    graph.updateNode("garden", used);
    recs = RuleBasedRecommender::suggest(graph, "the garden", {}, "", 1000 + 3 * 86400000LL);
    EXPECT_NEAR(confidenceOf(recs, "garden").value_or(-1), 0.5, 1e-9);
    // Every note with garden also has roses: p = 1, capped at 0.85.
    recs = RuleBasedRecommender::suggest(graph, "", {"garden"}, "", 0);
    EXPECT_NEAR(confidenceOf(recs, "roses").value_or(-1), 0.8, 1e-9);
}

} // namespace
} // namespace zn
