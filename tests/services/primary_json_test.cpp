#include "services/notes/primary_json.h"

#include <gtest/gtest.h>

using namespace zn;
using nlohmann::ordered_json;

namespace {
NoteEntry entryWith(NoteMeta meta, const QString& file = "notes/n1.md.enc", const QString& body = {})
{
    return NoteEntry(file, std::move(meta), body);
}
QStringList keysOf(const ordered_json& obj)
{
    QStringList out;
    for (const auto& kv : obj.items())
        out << QString::fromStdString(kv.key());
    return out;
}
} // namespace

TEST(PrimaryJson, BuildsKeysInStoredOrder)
{
    NoteMeta m("T");
    m.headerPresetId = "";
    m.subtitle = "";
    m.pageZoom = 1.25;
    ordered_json doc = {{"root", {"b1"}}, {"blocks", {{"b1", {{"type", "p"}}}}}};
    const auto pj = buildV2PrimaryJson(doc, entryWith(m), "n1", 1000);
    EXPECT_EQ(keysOf(pj), QStringList({"format", "schema_version", "note_id", "meta", "doc", "security", "resources",
                                       "refs", "tags"}));
    EXPECT_EQ(pj["format"], "duzovu.primary");
    EXPECT_EQ(keysOf(pj["meta"]), QStringList({"title", "created_at", "updated_at", "status", "pinned", "kind",
                                               "sort_hints", "flags", "header_preset_id", "page_zoom"}));
    EXPECT_EQ(pj["meta"]["created_at"], 1000);
    EXPECT_EQ(keysOf(pj["doc"]), QStringList({"payload_kind", "root", "blocks"}));
    EXPECT_EQ(pj["doc"]["payload_kind"], "blocks_v2_primary");
    EXPECT_EQ(pj["security"].dump(),
              R"({"secondary_lock":{"required":false,"title_visible":true,"cache_policy":"session"},"access":{},"rules_version":1})");
    EXPECT_EQ(pj["resources"].dump(), R"({"registry_version":1,"items":{},"inline_refs":[],"attachments":[]})");

    // A caller's payload_kind replaces the default in its first place; override time feeds both times.
    doc = {{"root", ordered_json::array()}, {"payload_kind", "mine"}};
    const auto pj2 = buildV2PrimaryJson(doc, entryWith(NoteMeta("T")), "n1", 1000, nullptr, 77);
    EXPECT_EQ(keysOf(pj2["doc"]), QStringList({"payload_kind", "root"}));
    EXPECT_EQ(pj2["doc"]["payload_kind"], "mine");
    EXPECT_EQ(pj2["meta"]["created_at"], 77);
    EXPECT_EQ(pj2["meta"]["updated_at"], 77);
    EXPECT_FALSE(pj2["meta"].contains("page_zoom"));
}

TEST(PrimaryJson, TagsFromLegacyListOrV2)
{
    NoteMeta m("T");
    m.tags = {"a", "b"};
    TagCreatedAtMap disk{{"a", 100}};
    auto pj = buildV2PrimaryJson({}, entryWith(m), "n1", 500, &disk);
    EXPECT_EQ(pj["tags"].dump(),
              R"({"assignments":[{"tag_id":"a","kind":"static","source":"user","confirmed":true,"created_at":100},)"
              R"({"tag_id":"b","kind":"static","source":"user","confirmed":true,"created_at":500}],)"
              R"("policy":{"dynamic_enabled":true,"allow_multi_parent":false},"styles":{}})");
    EXPECT_EQ(parseTagCreatedAt(pj), (TagCreatedAtMap{{"a", 100}, {"b", 500}}));

    NoteTags v2;
    v2.assignments = {TagAssignment::userStatic("x", 3)};
    v2.styles = {{"x", 1}};
    m.tagsV2 = v2;
    pj = buildV2PrimaryJson({}, entryWith(m), "n1", 500);
    EXPECT_EQ(pj["tags"]["styles"], ordered_json::object());
    EXPECT_EQ(pj["tags"]["assignments"][0]["tag_id"], "x");
}

TEST(PrimaryJson, TagTimesOutOfRangeAreSkipped)
{
    // A synced file may carry any number; casting 1e300 to an integer is undefined.
    const auto pj = ordered_json::parse(
        R"({"tags":{"assignments":[{"tag_id":"a","created_at":1e300},{"tag_id":"b","created_at":-1e300},)"
        R"({"tag_id":"c","created_at":12.9},{"tag_id":"d","created_at":"7"},{"tag_id":"e","created_at":18446744073709551615}]}})");
    EXPECT_EQ(parseTagCreatedAt(pj), (TagCreatedAtMap{{"c", 12}}));
}

TEST(PrimaryJson, CanonicalFormDropsEmptyContainersOutsideArrays)
{
    const auto v = ordered_json::parse(R"({"z":{},"y":[],"x":null,"w":[{}]})");
    EXPECT_EQ(canonicalizeJson(v).dump(), R"({"w":[{}],"x":null})");
    const auto a = ordered_json::parse(R"({"b":1,"a":{"d":[],"c":2}})");
    const auto b = ordered_json::parse(R"({"a":{"c":2},"b":1,"e":{}})");
    EXPECT_EQ(canonHashOf(a), canonHashOf(b));
    EXPECT_EQ(canonHashOf(a).size(), 64);
    EXPECT_NE(canonHashOf(a), canonHashOf(ordered_json::parse(R"({"a":{"c":2.0},"b":1})")));
    // UTF-16 order: a supplementary character sorts before U+FFFD.
    const auto keys = ordered_json::parse("{\"\xEF\xBF\xBD\":1,\"\xF0\x9F\x98\x80\":2}");
    EXPECT_EQ(canonicalizeJson(keys).dump(), "{\"\xF0\x9F\x98\x80\":2,\"\xEF\xBF\xBD\":1}");
}

TEST(PrimaryJson, DiffPathsSortedAndCappedAtEight)
{
    const auto a = ordered_json::parse(R"({"meta":{"title":"A"},"doc":{"root":[1,2]}})");
    const auto b = ordered_json::parse(R"({"meta":{"title":"B","pinned":true},"doc":{"root":[1]}})");
    EXPECT_EQ(diffPaths(a, b), QStringList({"$.doc.root=len(2/1)", "$.meta.pinned=only-B", "$.meta.title=neq"}));
    EXPECT_EQ(diffPaths(ordered_json(1), ordered_json(1.0)), QStringList{"$=neq"});

    ordered_json many1 = ordered_json::object(), many2 = ordered_json::object();
    for (int i = 0; i < 12; ++i) {
        many1["k" + std::to_string(10 + i)] = i;
        many2["k" + std::to_string(10 + i)] = i + 1;
    }
    const auto d = diffPaths(many1, many2);
    ASSERT_EQ(d.size(), 8);
    EXPECT_EQ(d.first(), "$.k10=neq");
    EXPECT_EQ(d.last(), "$.k17=neq");
}

TEST(PrimaryJson, FingerprintIgnoresBodyOfPrimaryJsonNotes)
{
    NoteMeta m("T");
    const auto a = entryWith(m, "notes/x.md.enc", "one");
    const auto b = entryWith(m, "notes/x.md.enc", "two");
    EXPECT_EQ(computeFingerprint(a), computeFingerprint(b));
    EXPECT_NE(computeFingerprint(entryWith(m, "x.md", "one")), computeFingerprint(entryWith(m, "x.md", "two")));
    m.pinned = true;
    EXPECT_NE(computeFingerprint(entryWith(m, "notes/x.md.enc", "one")), computeFingerprint(a));
}

TEST(PrimaryJson, WriteSignatureSeesPresentationFields)
{
    const ordered_json doc = {{"root", {"a"}}};
    NoteMeta m("T");
    const QString base = primaryJsonWriteSignature(doc, m);
    EXPECT_EQ(base, primaryJsonWriteSignature(doc, m));
    NoteMeta title = m;
    title.title = "Other"; // the title lives in the index, not in the signature
    EXPECT_EQ(primaryJsonWriteSignature(doc, title), base);
    NoteMeta deco = m;
    deco.decorations = QList<ordered_json>{ordered_json::parse(R"({"id":"d1","anchor":{"rel":"after","block_id":"a","dx":1,"dy":2}})")};
    EXPECT_NE(primaryJsonWriteSignature(doc, deco), base);
    EXPECT_NE(primaryJsonWriteSignature({{"root", {"b"}}}, m), base);
}
