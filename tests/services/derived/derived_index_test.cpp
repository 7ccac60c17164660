#include "services/derived/derived_builders.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

ojson parse(const char* text) { return ojson::parse(text); }

NoteDerivationInput inputOf(const char* id, const char* noteJson)
{
    return NoteDerivationInput::fromNoteJson(QString::fromLatin1(id), parse(noteJson), 5);
}

QString plain(const char* blocksJson) { return SearchIndexBuilder::extractPlainText(parse(blocksJson)); }

TEST(DerivedIndexJson, RoundTripKeepsMapsKeysAndOrder)
{
    DerivedIndex index;
    index.builtAt = 42;
    const auto b = inputOf("b", R"({"meta":{"title":"B","updated_at":7},
        "doc":{"blocks":[{"type":"heading","text":"H1"},{"type":"paragraph","text":"body"}]},
        "refs":{"declared":{"r2":{"target":{"note_id":"z"},"context":"c"},"r1":{"target":{"note_id":"a","block_id":"x"}}}},
        "resources":{"files":{"f1":{}}},
        "tags":{"assignments":[{"tag_id":"t","kind":"inferred","confidence":0.5,"confirmed":false}]}})");
    const auto a = inputOf("a", R"({"meta":{"title":"A","updated_at":9},"doc":{"blocks":[]},"tags":{"tag_ids":["t","u"]}})");
    deriveNoteInto(index, b, parse("{}"));
    deriveNoteInto(index, a, parse("{}"));

    const ojson stored = index.toJson();
    EXPECT_EQ(stored.dump().substr(0, 44), R"({"version":2,"built_at":42,"backlinks":{"z":)");
    const DerivedIndex back = DerivedIndex::fromJson(stored);
    EXPECT_EQ(back.toJson(), stored);
    EXPECT_EQ(back.backlinks.keys(), (QStringList{"z", "a"}));
    EXPECT_EQ(back.search.keys(), (QStringList{"b", "a"}));
    EXPECT_EQ(back.tags.find("t")->front().confidence, 0.5);
    EXPECT_FALSE(back.tags.find("t")->front().isStatic);
    EXPECT_EQ(back.search.find("b")->headings, QStringList{"H1"});
    EXPECT_EQ(back.search.find("a")->headings, std::nullopt);
    EXPECT_FALSE(stored["search"]["a"].contains("headings"));
}

TEST(DerivedIndexJson, ReadDefaultsAndRefusals)
{
    const DerivedIndex empty = DerivedIndex::fromJson(parse("{}"));
    EXPECT_EQ(empty.version, 1);
    EXPECT_EQ(empty.builtAt, 0);
    EXPECT_EQ(empty.stats().value("search_entries"), 0);

    const DerivedIndex sparse = DerivedIndex::fromJson(parse(R"({"version":2,"tags":{"t":[{"note_id":"n"}]},
        "resources":{"r":[{"note_id":"n","block_id":null}]},"search":{"n":{"headings":[]}}})"));
    EXPECT_TRUE(sparse.tags.find("t")->front().isStatic);
    EXPECT_EQ(sparse.tags.find("t")->front().confidence, std::nullopt);
    EXPECT_EQ(sparse.resources.find("r")->front().resourceType, "unknown");
    EXPECT_EQ(sparse.resources.find("r")->front().blockId, std::nullopt);

    for (const char* bad : {R"({"version":"2"})", R"({"version":2.5})", R"({"built_at":"x"})",
                            R"({"tags":[]})", R"({"tags":{"t":{}}})", R"({"tags":{"t":[1]}})",
                            R"({"search":{"n":[]}})", R"({"search":{"n":{"updated_at":1.5}}})",
                            R"({"backlinks":{"x":[{"target_note_id":3}]}})", "[]"}) {
        EXPECT_THROW(DerivedIndex::fromJson(parse(bad)), DerivedIndexFormatError) << bad;
    }
}

TEST(DerivedIndexQueries, DegreesOutgoingAndTags)
{
    DerivedIndex index;
    const auto a = inputOf("A", R"({"refs":{"declared":{"r1":{"target":{"note_id":"B"}},"r2":{"target":{"note_id":"B"}},
        "r3":{"target":{"note_id":""}}}},"tags":{"tag_ids":["x","x","y"]}})");
    deriveNoteInto(index, a, parse("{}"));
    EXPECT_EQ(index.getInDegree("B"), 2);
    EXPECT_EQ(index.getOutDegree("A"), 2);
    EXPECT_EQ(index.getInDegree("nobody"), 0);
    EXPECT_TRUE(index.getOutgoingLinksFrom("nobody").empty());
    EXPECT_EQ(index.getTagsForNote("A"), (QStringList{"x", "y"}));
    EXPECT_EQ(index.getNotesWithTag("x").size(), 2u);

    // A changed note's links replace its old ones, and the outgoing view follows.
    deriveNoteInto(index, inputOf("A", R"({"refs":{"declared":{"r9":{"target":{"note_id":"C"}}}}})"), parse("{}"));
    EXPECT_EQ(index.getInDegree("B"), 0);
    EXPECT_FALSE(index.backlinks.contains("B"));
    ASSERT_EQ(index.getOutgoingLinksFrom("A").size(), 1u);
    EXPECT_EQ(index.getOutgoingLinksFrom("A").front().targetNoteId, "C");
    EXPECT_FALSE(index.tags.contains("x"));
}

TEST(DerivedBuilders, PlainTextByBlockType)
{
    struct Case {
        const char* blocks;
        const char* text;
    };
    const Case cases[] = {
        {R"([{"type":"code","content":{"text":"t"},"attrs":{"code":"c"}}])", "t"},
        {R"([{"type":"code","attrs":{"code":"c"}}])", "c"},
        {R"([{"type":"code","text":"","attrs":{"code":"c"}}])", ""},
        {R"([{"type":"collapsible","text":"own","content":{"title":{"text":"T"},"body":{"text":"B"}},
             "children":[{"text":"kid"}]}])", "T\nB"},
        {R"([{"type":"raw","text":"own","content":{"raw":"R"}}])", "R"},
        {R"([{"type":"table","attrs":{"rows":[{"cells":[{"text":"a"},{"text":""}]},{"cells":[{"text":"b"}]}]}}])", "a b"},
        {R"([{"type":"table","content":{"cells":[[{"text":"a"},{"text":"b"}],[{"text":"c"}]]}}])", "a b \nc"},
        {R"([{"text":"x","children":[]},{"text":"y"}])", "x\n\ny"},
        {R"([{"type":"math_block","content":{"latex":"e=mc^2"},"attrs":{"latex":"no"}}])", "e=mc^2"},
        {R"([{"type":"hr","text":"no"},{"type":"image","text":"no"},7,{"text":"kept"}])", "kept"},
        {R"([{"type":"canvas","content":{"canvas_data":{"nodes":[{"id":"n","text":"card","target_title":"Goal"}],
             "edges":[{"id":"e","from":"n","to":"n","label":"loops"}]}}}])", "card\nGoal\nloops"},
        {R"([{"type":"deck","content":{"deck_data":{"title":"Deck","slides":[{"title":"S1","bullets":[{"text":"pt"}],
             "speaker_notes":"say"}]}}}])", "Deck\nS1\npt\nsay"},
        {R"([{"type":"deck","content":{"deck_data":{"title":7}}},{"text":"after"}])", "after"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(plain(c.blocks), QString::fromUtf8(c.text)) << c.blocks;
}

TEST(DerivedBuilders, HeadingsTagsAndResources)
{
    EXPECT_EQ(SearchIndexBuilder::extractHeadings(parse(
                  R"([{"type":"header2","text":"A"},{"type":"heading","content":{"text":"B"}},{"type":"head","text":"no"},
                      {"type":"list","children":[{"type":"header1","text":"C"}]},{"type":"heading","text":""}])")),
              (QStringList{"A", "B", "C"}));

    // Assignments win over legacy names; an unconfirmed inferred tag is not static.
    const auto tags = TagIndexBuilder::buildForNote(inputOf("n", R"({"tags":{"assignments":[
        {"tag_id":"a","kind":"inferred","confirmed":false},{"tag_id":"b","kind":"inferred"},{"tag_id":""}],
        "tag_ids":["legacy"]}})"));
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_FALSE(tags[0].isStatic);
    EXPECT_TRUE(tags[1].isStatic);

    const auto res = ResourceIndexBuilder::buildForNote(inputOf("n", R"({"doc":{"blocks":[
        {"id":"b1","type":"image","attrs":{"resource_id":"img"}},{"id":"b2","type":"image","attrs":{"resource_id":"img"}}]},
        "resources":{"images":{"img":{}},"files":{"doc":{}}}})"));
    ASSERT_EQ(res.size(), 2u);
    EXPECT_EQ(res[0].blockId, "b1");
    EXPECT_EQ(res[1].resourceType, "file");
    EXPECT_EQ(res[1].blockId, std::nullopt);

    EXPECT_THROW(inputOf("n", R"({"meta":{"title":3}})"), DerivedIndexFormatError);
}

TEST(DerivedBuilders, WhiteboardCardsAndConnectorsLink)
{
    BacklinkMap map;
    BacklinksBuilder::appendCanvasEdgeBacklinks(map, "board", 1, parse(R"({"doc":{"blocks":{"c":{"type":"canvas",
        "content":{"canvas_data":{"nodes":[{"id":"n1","type":"note_ref","target_note_id":"X","target_title":"Ex"},
        {"id":"n2","type":"note_ref","target_note_id":"Y","target_title":"Why"},{"id":"n3","type":"text"}],
        "edges":[{"id":"e1","from":"n1","to":"n2"},{"id":"e2","from_node":"n1","to_node":"n3"}]}}}}}})"));
    ASSERT_EQ(map.find("Y")->size(), 2u);
    EXPECT_EQ(map.find("X")->front().refId, "canvas_n1");
    EXPECT_EQ(map.find("Y")->back().refId, "canvas_edge_e1");
    EXPECT_EQ(map.find("Y")->back().context, QStringLiteral("Ex → Why"));
}

TEST(DerivedSearch, RanksTitleMatchesFirstAndCutsSnippets)
{
    SearchMap map;
    auto add = [&map](const char* id, const char* title, const QString& text) {
        map.insertOrReplace(id, SearchIndexEntry{id, 0, title, text, std::nullopt});
    };
    add("body", "Other", "mentions Apple once");
    add("inTitle", "Apple pie", "");
    add("exact", "APPLE", "apple in text too");
    add("none", "Pear", "nothing");
    const auto hits = SearchIndexBuilder::search(map, "apple", 50);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].noteId, "exact");
    EXPECT_EQ(hits[0].score, 31);
    EXPECT_EQ(hits[1].score, 10);
    EXPECT_EQ(hits[1].snippet, std::nullopt);
    EXPECT_EQ(hits[2].score, 1);
    EXPECT_EQ(hits[2].snippet, "mentions Apple once");
    EXPECT_TRUE(SearchIndexBuilder::search(map, "", 50).empty());
    EXPECT_EQ(SearchIndexBuilder::search(map, "apple", 1).size(), 1u);

    const QString longText = QStringLiteral("start ") + QString(200, u'x');
    EXPECT_EQ(SearchIndexBuilder::extractSnippet(longText, "start"), QStringLiteral("start ") + QString(49, u'x') + "...");
    EXPECT_EQ(SearchIndexBuilder::extractSnippet(QString(80, u'y') + "\n\n  hit", "hit"),
              "..." + QString(46, u'y') + " hit");
}

} // namespace
} // namespace zn
