#include "core/sync/block_level_merge.h"

#include <gtest/gtest.h>

using namespace zn;
using nlohmann::ordered_json;

namespace {
// A document with blocks given as id → text, root in the given order, and a time.
ordered_json docOf(std::initializer_list<std::pair<const char*, const char*>> blocks, qint64 ts,
                   std::vector<std::string> root = {})
{
    ordered_json b = ordered_json::object();
    ordered_json r = ordered_json::array();
    for (const auto& [id, text] : blocks) {
        b[id] = {{"id", id}, {"text", text}};
        r.push_back(id);
    }
    if (!root.empty())
        r = root;
    return {{"meta", {{"updated_at", ts}}}, {"doc", {{"root", r}, {"blocks", b}}}};
}
std::string textOf(const ordered_json& merged, const char* id)
{
    const auto& blocks = merged["doc"]["blocks"];
    return blocks.contains(id) ? blocks[id]["text"].get<std::string>() : "<none>";
}
} // namespace

TEST(BlockLevelMerge, DecidesEachBlockAgainstTheBase)
{
    const auto base = docOf({{"same", "s"}, {"lonly", "b"}, {"ronly", "b"}, {"both", "b"}, {"del", "b"}, {"deledit", "b"}}, 1);
    const auto local = docOf({{"same", "s"}, {"lonly", "L"}, {"ronly", "b"}, {"both", "L"}, {"deledit", "L"}, {"addL", "x"}}, 5);
    const auto remote = docOf({{"same", "s"}, {"lonly", "b"}, {"ronly", "R"}, {"both", "R"}, {"del", "b"}, {"addR", "y"}}, 3);
    const auto r = blockLevelMerge(&base, local, remote, 1000);
    ASSERT_TRUE(r.mergedDoc);
    const auto& m = *r.mergedDoc;
    EXPECT_EQ(textOf(m, "lonly"), "L");
    EXPECT_EQ(textOf(m, "ronly"), "R");
    EXPECT_EQ(textOf(m, "both"), "L"); // local is newer
    EXPECT_EQ(textOf(m, "del"), "<none>");
    EXPECT_EQ(textOf(m, "deledit"), "L");
    EXPECT_EQ(textOf(m, "addL"), "x");
    EXPECT_EQ(textOf(m, "addR"), "y");
    EXPECT_EQ(r.oneSidedChanges, 3);
    EXPECT_EQ(r.conflictingChanges, 1);
    EXPECT_EQ(r.sameChanges, 0);
    EXPECT_EQ(m["meta"]["updated_at"], 1000);
    EXPECT_FALSE(m.contains("updated_at"));
}

TEST(BlockLevelMerge, EqualTimesGoToRemoteAndSameChangesCount)
{
    const auto base = docOf({{"a", "0"}, {"b", "0"}}, 1);
    const auto local = docOf({{"a", "L"}, {"b", "same"}}, 5);
    const auto remote = docOf({{"a", "R"}, {"b", "same"}}, 5);
    const auto r = blockLevelMerge(&base, local, remote, 9);
    EXPECT_EQ(textOf(*r.mergedDoc, "a"), "R");
    EXPECT_EQ(r.sameChanges, 1);
    EXPECT_EQ(r.conflictingChanges, 1);
    // Without a doc on one side nothing merges.
    EXPECT_FALSE(blockLevelMerge(nullptr, ordered_json::object(), remote, 9).mergedDoc);
    EXPECT_THROW(blockLevelMerge(nullptr, ordered_json{{"doc", 3}}, remote, 9), std::runtime_error);
}

TEST(BlockLevelMerge, LoserRootIdsSlotInAfterNeighbour)
{
    const auto local = docOf({{"a", "a"}, {"X", "x"}, {"b", "b"}}, 1);   // loser
    const auto remote = docOf({{"a", "a"}, {"b", "b"}}, 2);              // winner
    auto r = blockLevelMerge(nullptr, local, remote, 9);
    EXPECT_EQ(r.mergedDoc->at("doc")["root"].dump(), R"(["a","X","b"])");

    const auto local2 = docOf({{"X", "x"}, {"a", "a"}}, 1, {"Y", "X", "a"});
    const auto remote2 = docOf({{"a", "a"}}, 2);
    r = blockLevelMerge(nullptr, local2, remote2, 9);
    EXPECT_EQ(r.mergedDoc->at("doc")["root"].dump(), R"(["a","X"])"); // no earlier neighbour: end
}

TEST(BlockLevelMerge, DecorationsRestoreAnchoredBlocksAndTagsUnion)
{
    auto base = docOf({{"p", "p"}, {"k", "k"}}, 1);
    base["meta"]["decorations"] = ordered_json::parse(R"([{"id":"d","anchor":{"rel":"after","block_id":"k"}}])");
    auto local = docOf({{"p", "p"}}, 2);
    auto remote = docOf({{"p", "p"}}, 3);
    local["meta"]["decorations"] = base["meta"]["decorations"];
    remote["meta"]["decorations"] = base["meta"]["decorations"];
    base["tags"] = ordered_json::parse(R"({"assignments":[{"tag_id":"t1"},{"tag_id":"t2"}]})");
    local["tags"] = ordered_json::parse(R"({"assignments":[{"tag_id":"t1"},{"tag_id":"t2"}]})");
    remote["tags"] = ordered_json::parse(R"({"assignments":[{"tag_id":"t1"}]})");
    auto r = blockLevelMerge(&base, local, remote, 9);
    EXPECT_EQ(textOf(*r.mergedDoc, "k"), "k"); // restored from the base for its decoration
    EXPECT_EQ((*r.mergedDoc)["doc"]["root"].dump(), R"(["p","k"])");
    EXPECT_EQ((*r.mergedDoc)["tags"]["assignments"].size(), 2u); // a removal never propagates

    // A decoration list that merges to empty disappears from meta.
    local["meta"]["decorations"] = ordered_json::array();
    remote["meta"]["decorations"] = ordered_json::array();
    r = blockLevelMerge(&base, local, remote, 9);
    EXPECT_FALSE((*r.mergedDoc)["meta"].contains("decorations"));
}

TEST(BlockLevelMerge, NestedMemberOrderCountsAsDifferent)
{
    ordered_json local = docOf({{"a", "a"}}, 5), remote = docOf({{"a", "a"}}, 1);
    local["doc"]["blocks"]["a"]["attrs"] = ordered_json::parse(R"({"x":1,"y":2})");
    remote["doc"]["blocks"]["a"]["attrs"] = ordered_json::parse(R"({"y":2,"x":1})");
    EXPECT_EQ(blockLevelMerge(nullptr, local, remote, 9).conflictingChanges, 1);
}
