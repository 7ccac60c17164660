#include "codec_test_support.h"

#include "core/editor/codec/draft_reader.h"
#include "core/editor/codec/draft_text_spans.h"
#include "core/editor/codec/draft_writer.h"
#include "core/editor/codec/markdown_exporter.h"
#include "core/editor/list_task_registries.h"
#include "models/ink_canvas_attrs.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <QSet>

#include <random>
#include <thread>

using namespace zn;
using namespace zn::codec_test;

namespace {

const QString kDraftZwsp = QString(QChar(0x200B));
const QString kObj = QString(QChar(0xFFFC));

DraftWriter fixedClockWriter() { return DraftWriter([] { return qint64(1700000000123); }); }

std::string blockText(const NodePtr& n, const ListTaskRegistries& registries = {})
{
    auto b = DraftWriter::serializeNodeToBlock(*n, registries);
    return b ? b->dump() : std::string("<none>");
}

PlaceholderPtr formula(const char* latex) { return std::make_shared<const InlineMathPlaceholder>(QString::fromLatin1(latex)); }

// One node of every kind the draft carries, with a mix of attributions.
std::vector<NodePtr> everyKind()
{
    auto link = std::make_shared<const LinkAttribution>(QStringLiteral("https://example.com/a"));
    auto wiki = std::make_shared<const WikiLinkAttribution>(QStringLiteral("Other note"));
    auto hl = std::make_shared<const KxHighlightAttribution>(QStringLiteral("#FFEB3B"));
    auto color = std::make_shared<const KxTextColorAttribution>(QStringLiteral("#F44336"));
    auto size = std::make_shared<const KxFontSizeAttribution>(1.5);

    KXTableNode::Grid grid = {{styled(QStringLiteral("a|b"), {{named("bold"), 0, 0}}), AttributedText(QStringLiteral("img"))},
                              {AttributedText(QStringLiteral("中文")), AttributedText()}};
    KXTableNode::ImageGrid images = {{std::nullopt, QStringLiteral("res 1")}, {std::nullopt, std::nullopt}};
    NodeMetadata tableMd{{"cellColors", QVariantMap{{"0,1", "#FFFFFF"}}},
                         {"columnWidths", QVariantList{120.5, 80.0}},
                         {"blockType", QVariant::fromValue(named("table"))}};

    return {
        para("p1", styled(QStringLiteral("Bold and italic overlap"), {{named("bold"), 0, 7}, {named("italics"), 5, 14}, {link, 16, 22}})),
        para("p2", styled(QStringLiteral("中文 with 😀 and ") + kObj + QStringLiteral(" end"),
                          {{hl, 0, 1}, {color, 3, 6}, {size, 8, 9}, {wiki, 15, 15}}, {})),
        para("p3", AttributedText(QStringLiteral("a b"), {}, {{1, formula("x^2")}})),
        para("align", QStringLiteral("centred"), NodeMetadata{{"textAlign", "center"}}),
        para("h2", styled(QStringLiteral("Heading"), {{named("h2_body"), 0, 6}}), NodeMetadata{{"kxHeadingLevel", 2}}),
        para("q", QStringLiteral("quoted"), blockType("blockquote")),
        ListItemNode::ordered("l1", styled(QStringLiteral("first"), {{named("inline_code"), 0, 4}}), 0),
        ListItemNode::unordered("l2", AttributedText(QStringLiteral("nested")), 2),
        std::make_shared<TaskNode>("t1", AttributedText(QStringLiteral("task")), true, 1),
        para("code", styled(QStringLiteral("int x;\n"), {{named("code_block"), 0, 6}}), blockType("code_block", {{"kxBlockType", "code_block"}, {"language", "cpp"}})),
        para("asset", QStringLiteral("file.pdf"),
             blockType("asset_block", {{"kxBlockType", "asset"}, {"resource_id", "r1"}, {"mime", "application/pdf"}, {"size_bytes", qint64(42)}})),
        para("math", QStringLiteral("E=mc^2"), blockType("math_block", {{"kxBlockType", "math_block"}})),
        para("dia", QStringLiteral("graph TD;A-->B"),
             blockType("diagram", {{"kxBlockType", "diagram"}, {"diagramLanguage", "mermaid"}, {"diagramOptions", QVariantMap{{"theme", "dark"}}},
                                   {"diagramWidth", 320.5}, {"diagramRenderWidth", qint64(640)}, {"diagramAlign", "left"}})),
        para("ref", QStringLiteral("preview"),
             blockType("ref_block", {{"kxBlockType", "ref_block"}, {"ref_id", "r"}, {"ref_mode", "embed"}, {"target_note_id", "n1"},
                                     {"target_block_id", "b1"}, {"ref_preview", "full"}, {"target_title", "Target"}})),
        para("canvas", kDraftZwsp, kx("canvas", {{"canvasData", QVariantMap{{"nodes", QVariantList{QVariantMap{{"id", "a"}}}}, {"edges", QVariantList{}}}}})),
        para("deck", kDraftZwsp, kx("deck", {{"deckData", QVariantMap{{"slides", QVariantList{1, 2}}}}})),
        para("ink", kDraftZwsp, kx("ink_canvas", {{"kxInkCanvasAttrs", jsonToVariant(InkCanvasAttrs::fromJson(OrderedJson{{"paper_style", "grid"}, {"stroke_blob_id", "b"}}).toJson())}})),
        std::make_shared<ImageNode>("img", QStringLiteral("att://res%202"), QString(), NodeMetadata{{"width", 320.0}, {"align", "center"}}),
        para("cap", QStringLiteral("A caption"), kx("image_caption", {{"_captionFor", "img"}})),
        para("hr", styled(kRuleText, {{named("hr_line"), 0, 6}}), kx("hr")),
        para("embed", QStringLiteral("![[Other]]"), NodeMetadata{{"embedTarget", "Other"}}),
        std::make_shared<KXTableNode>(grid, "tbl", images, tableMd),
        std::make_shared<KXCollapsibleBlockNode>(styled(QStringLiteral("body text"), {{named("bold"), 0, 3}}), "col", false,
                                                 AttributedText(QStringLiteral("Title"))),
    };
}

class DraftCodec : public ::testing::Test {
protected:
    ListTaskRegistries registries; // the document's under test
};

} // namespace

TEST_F(DraftCodec, WritesEnvelopeAndBlocksInExactMemberOrder)
{
    auto writer = fixedClockWriter();
    auto payload = writer.assemble(withHeaderFooter({
        para("a", styled(QStringLiteral("hi there"), {{named("bold"), 3, 3}})),
        para("e", QString(), NodeMetadata{{"embedTarget", "N"}}),
        para("c", kDraftZwsp, kx("canvas")),
        para("code", kDraftZwsp, blockType("code_block")),
    }), registries);
    ASSERT_TRUE(payload);
    EXPECT_EQ(payload->json,
              R"({"format":"duzovu.draft","schema_version":1,"payload_kind":"blocks_v1_sub","updated_at":1700000000123,)"
              R"("doc":{"root":["a","e","c","code"],"blocks":{)"
              R"("a":{"id":"a","type":"paragraph","content":{"text":"hi there","spans":[{"kind":"bold","start":3,"end":3}]}},)"
              R"("e":{"id":"e","type":"embed","attrs":{"target":"N"},"content":{}},)"
              R"("c":{"id":"c","type":"canvas","content":{}},)"
              R"("code":{"id":"code","type":"code_block","content":{"text":"","spans":[]},"attrs":{}}}}})");
    // The text is the authority; the map decodes to the same value.
    EXPECT_EQ(OrderedJson::parse(payload->json), payload->map());
}

TEST_F(DraftCodec, RoundTripKeepsEveryBlockKindAndAttributionMix)
{
    registries.setTaskReminder("t1", TaskReminderData{1700000000000, 15});
    registries.setListStartNumber("l1", 3);
    const auto nodes = everyKind();
    auto writer = fixedClockWriter();
    auto first = writer.assemble(withHeaderFooter(nodes), registries);
    ASSERT_TRUE(first);

    ListTaskRegistries readBack;
    auto read = DraftReader::tryBuildNodes(first->json, readBack, {.clearRegistries = true, .markdownToNodes = {}, .newNodeId = {}});
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), nodes.size());
    DraftWriter again = fixedClockWriter();
    auto second = again.assemble(withHeaderFooter(*read), readBack);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->json, second->json);

    // Node by node: the kinds and texts come back (the image's alt lives in the caption).
    for (size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(nodes[i]->id().toStdString());
        EXPECT_EQ(typeid(*nodes[i]), typeid(*(*read)[i]));
        EXPECT_EQ(blockText(nodes[i], registries), blockText((*read)[i], readBack));
        if (auto t = std::dynamic_pointer_cast<const TextNode>(nodes[i])) {
            EXPECT_EQ(t->text(), std::static_pointer_cast<const TextNode>((*read)[i])->text());
        }
    }
    EXPECT_EQ(readBack.taskReminder("t1"), (TaskReminderData{1700000000000, 15}));
    EXPECT_EQ(readBack.listStartNumber("l1"), 3);
}

TEST_F(DraftCodec, ParagraphFormsFollowTheirMarksAndPrefixes)
{
    struct Case {
        const char* name;
        NodePtr node;
        const char* block;
    };
    const Case cases[] = {
        {"ballot box prefix", para("x", QStringLiteral("\u2611 done")),
         R"({"id":"x","type":"todo_item","attrs":{"indent":"","checked":true},"content":{"text":"done","spans":[]}})"},
        {"number prefix shifts spans", para("x", styled(QStringLiteral("1) bold"), {{named("bold"), 3, 6}})),
         R"({"id":"x","type":"list_item","attrs":{"list_type":"ordered","number":1,"indent":""},"content":{"text":"bold","spans":[{"kind":"bold","start":0,"end":3}]}})"},
        {"bullet prefix keeps indent", para("x", QStringLiteral("  \u2022 item")),
         R"({"id":"x","type":"list_item","attrs":{"list_type":"unordered","indent":"  "},"content":{"text":"item","spans":[]}})"},
        {"marked unchecked line", para("x", styled(QStringLiteral("todo"), {{named("todo_unchecked"), 0, 3}})),
         R"({"id":"x","type":"todo_item","attrs":{"indent":"","checked":false},"content":{"text":"todo","spans":[]}})"},
        {"left align is not written", para("x", QStringLiteral("t"), NodeMetadata{{"textAlign", "left"}, {"kxHeadingLevel", 3}}),
         R"({"id":"x","type":"heading","attrs":{"level":3},"content":{"text":"t","spans":[]}})"},
        {"centred heading", para("x", styled(QStringLiteral("t"), {{named("h1_body"), 0, 0}}), NodeMetadata{{"textAlign", "center"}}),
         R"({"id":"x","type":"heading","attrs":{"level":1,"align":"center"},"content":{"text":"t","spans":[]}})"},
        {"wiki syntax hidden", para("x", styled(QStringLiteral("[[Note]]"), {{wikiSyntaxAttr(), 0, 1}, {wikiSyntaxAttr(), 6, 7},
                                                                          {std::make_shared<const WikiLinkAttribution>(QStringLiteral("Note")), 2, 5}})),
         R"({"id":"x","type":"paragraph","content":{"text":"Note","spans":[{"kind":"wiki","data":{"target":"Note"},"start":0,"end":3}]}})"},
        {"hidden only", para("x", styled(QStringLiteral("ab"), {{named("inline_code_marker"), 0, 1}, {named("bold"), 0, 1}})),
         R"({"id":"x","type":"paragraph","content":{"text":"","spans":[]}})"},
        {"sentinel markers hidden, bold moved", para("x", styled(QStringLiteral("a\u2061b\u2061"), {{named("inline_code_marker"), 1, 1}, {named("inline_code_marker"), 3, 3}, {named("bold"), 1, 3}})),
         R"({"id":"x","type":"paragraph","content":{"text":"ab","spans":[{"kind":"bold","start":1,"end":1}]}})"},
        {"formula placeholder", para("x", AttributedText(QStringLiteral("ab"), {}, {{1, formula("y")}})),
         R"({"id":"x","type":"paragraph","content":{"text":"a￼b","spans":[{"kind":"math_inline_new","start":1,"end":1,"data":{"latex":"y"}}]}})"},
        {"font size scale keeps a decimal point", para("x", styled(QStringLiteral("ab"), {{std::make_shared<const KxFontSizeAttribution>(1.0), 0, 1}})),
         R"({"id":"x","type":"paragraph","content":{"text":"ab","spans":[{"kind":"font_size","data":{"scale":1.0},"start":0,"end":1}]}})"},
        {"rule by attribution", para("x", styled(kRuleText, {{named("hr_line"), 0, 6}})),
         R"({"id":"x","type":"hr","content":{},"attrs":{}})"},
        {"ink without attrs", para("x", kDraftZwsp, kx("ink_canvas")), R"({"id":"x","type":"ink_canvas","content":{},"attrs":{}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(blockText(c.node), c.block);
    }
}

TEST_F(DraftCodec, WholeTextDropsSentinelsButKeepsHiddenSyntax)
{
    auto li = ListItemNode::unordered("l", styled(QStringLiteral("x\u2061y"), {{named("bold"), 0, 2}}));
    EXPECT_EQ(blockText(li), R"({"id":"l","type":"list_item","attrs":{"list_type":"unordered","number":1,"indent":0},"content":{"text":"xy","spans":[{"kind":"bold","start":0,"end":1}]}})");
    auto onlySentinel = std::make_shared<TaskNode>("t", styled(QStringLiteral("a\u2062b"), {{named("italics"), 1, 1}}));
    EXPECT_EQ(blockText(onlySentinel), R"({"id":"t","type":"todo_item","attrs":{"checked":false,"indent":0},"content":{"text":"ab","spans":[]}})");
    auto withMarker = ListItemNode::unordered("l", styled(QStringLiteral("[[x]]"), {{wikiSyntaxAttr(), 0, 1}}));
    EXPECT_NE(blockText(withMarker).find(R"("text":"[[x]]")"), std::string::npos);
}

TEST_F(DraftCodec, StripPrefixCutsAndDropsSpans)
{
    const OrderedJson spans = OrderedJson::array({{{"kind", "bold"}, {"start", 0}, {"end", 3}}, {{"kind", "italic"}, {"start", 0}, {"end", 1}}});
    auto c = draftStripPrefixAndShiftSpans(2, spans, QStringLiteral("abcd"));
    EXPECT_EQ(c.text, QStringLiteral("cd"));
    EXPECT_EQ(c.spans.dump(), R"([{"kind":"bold","start":0,"end":1}])");
    auto all = draftStripPrefixAndShiftSpans(9, spans, QStringLiteral("abcd"));
    EXPECT_EQ(all.text, QString());
    EXPECT_TRUE(all.spans.empty());
}

TEST_F(DraftCodec, ReaderEdgeCases)
{
    auto read = [this](const std::string& blocks, const std::string& root) {
        return DraftReader::tryBuildNodes(R"({"payload_kind":"blocks_v1_sub","doc":{"root":)" + root + R"(,"blocks":)" + blocks + "}}",
                                          registries);
    };
    // Repeated id gives one node; an unlisted block gives none; no content gives none.
    auto r = read(R"({"a":{"type":"paragraph","content":{"text":"x","spans":[]}},"b":{"type":"paragraph","content":{"text":"y"}},"c":{"type":"paragraph"}})",
                  R"(["a","a","c"])");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 1u);

    // Rule and embed with empty content; heading levels clamp or default.
    r = read(R"({"h":{"type":"hr","content":{}},"e":{"type":"embed","attrs":{"target":"T"},"content":{}},)"
             R"("h9":{"type":"heading","attrs":{"level":9},"content":{"text":"x","spans":[]}},)"
             R"("hs":{"type":"heading","attrs":{"level":"2"},"content":{"text":"x","spans":[]}}})",
             R"(["h","e","h9","hs"])");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 4u);
    EXPECT_EQ(std::static_pointer_cast<const TextNode>((*r)[0])->text().toPlainText(), kRuleText);
    EXPECT_EQ(std::static_pointer_cast<const TextNode>((*r)[1])->text().toPlainText(), QStringLiteral("![[T]]"));
    EXPECT_EQ((*r)[2]->metadataValue("kxHeadingLevel").toInt(), 6);
    EXPECT_EQ((*r)[3]->metadataValue("kxHeadingLevel").toInt(), 1);

    // Table dimensions default to 2 x 2; image URL encoding and decoding.
    r = read(R"({"t":{"type":"table","content":{"rows":0,"cells":[[{"text":"a","spans":[]},{"text":"b"},{"text":"beyond"}]]}},)"
             R"("i":{"type":"image","content":{"resource_id":"a b","url":"x","alt":""}},)"
             R"("j":{"type":"image","content":{"url":"attachment://c%20d","alt":"cap"}},)"
             R"("k":{"type":"image","content":{"alt":"x"}}})",
             R"(["t","i","j","k"])");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 4u); // table, two images, one caption
    auto table = std::dynamic_pointer_cast<const KXTableNode>((*r)[0]);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rowCount(), 2);
    EXPECT_EQ(table->colCount(), 2);
    EXPECT_EQ(table->cellAt(0, 1).toPlainText(), QStringLiteral("b"));
    EXPECT_EQ(std::static_pointer_cast<const ImageNode>((*r)[1])->imageUrl(), QStringLiteral("att://a%20b"));
    EXPECT_EQ((*r)[2]->metadataValue("resource_id").toString(), QStringLiteral("c d"));
    EXPECT_EQ((*r)[3]->metadataValue("kxBlockType").toString(), QStringLiteral("image_caption"));
    EXPECT_EQ((*r)[3]->metadataValue("_captionFor").toString(), QStringLiteral("j"));

    // A caption that does not follow an image becomes a plain paragraph with the same id.
    r = read(R"({"c":{"type":"image_caption","attrs":{"for_node_id":"x"},"content":{"text":"cap","spans":[]}}})", R"(["c"])");
    ASSERT_TRUE(r);
    EXPECT_FALSE((*r)[0]->metadata().contains("kxBlockType"));
    EXPECT_EQ((*r)[0]->id(), QStringLiteral("c"));

    // Bad input that makes the draft unreadable.
    EXPECT_FALSE(DraftReader::tryBuildNodes("{not json", registries));
    EXPECT_FALSE(DraftReader::tryBuildNodes(R"({"payload_kind":"markdown_cache","doc":{"root":[],"blocks":{}}})", registries));
    EXPECT_FALSE(read(R"({"a":{"type":"paragraph","content":{"text":"abcd","spans":[)"
                      R"({"kind":"highlight","data":{"color":"#111111"},"start":0,"end":2},)"
                      R"({"kind":"highlight","data":{"color":"#222222"},"start":1,"end":3}]}}})",
                      R"(["a"])"));
    EXPECT_FALSE(read(R"({"i":{"type":"image","content":{"url":"att://%zz"}}})", R"(["i"])"));
    EXPECT_FALSE(read(R"({"d":{"type":"diagram","attrs":{"language":5},"content":{"text":"x"}}})", R"(["d"])"));
    EXPECT_FALSE(read(R"({"a":{"type":"unknown","content":{}}})", R"(["a"])"));
}

TEST_F(DraftCodec, ReaderSpansClampLinksSkipAndDollarsNormalise)
{
    auto textOf = [this](const std::string& content) {
        auto r = DraftReader::tryBuildNodes(R"({"payload_kind":"blocks_v1_sub","doc":{"root":["a"],"blocks":{"a":{"type":"paragraph","content":)" + content + "}}}}",
                                            registries);
        EXPECT_TRUE(r);
        return r ? std::static_pointer_cast<const TextNode>(r->front())->text() : AttributedText();
    };
    auto t = textOf(R"({"text":"0123456789","spans":[{"kind":"bold","start":-5,"end":100},{"kind":"italic","start":20,"end":30}]})");
    EXPECT_EQ(t.spans().getAttributionSpans(named("bold")).front().end, 9);
    EXPECT_EQ(t.spans().getAttributionSpans(named("italics")).front().start, 9);

    t = textOf(R"({"text":"abcd","spans":[{"kind":"link","data":{"url":"u1"},"start":0,"end":2},{"kind":"link","data":{"url":"u2"},"start":1,"end":3}]})");
    ASSERT_EQ(t.spans().spans().size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<const LinkAttribution>(t.spans().spans().front().attribution)->url(), QStringLiteral("u1"));

    t = textOf(R"({"text":"$x$ and $y$","spans":[]})");
    EXPECT_EQ(t.toPlainText(), QStringLiteral("x and y"));
    const auto math = t.spans().getAttributionSpans(named("math_inline"));
    ASSERT_EQ(math.size(), 2u);
    EXPECT_EQ(math[0].start, 0);
    EXPECT_EQ(math[1].start, 6);
    EXPECT_EQ(textOf(R"({"text":"$$x$$","spans":[]})").toPlainText(), QStringLiteral("$$x$$"));

    t = textOf(R"({"text":"a￼b","spans":[{"kind":"math_inline_new","start":1,"end":1,"data":{"latex":"z"}}]})");
    ASSERT_TRUE(t.placeholderAt(1));
    t = textOf(R"({"text":"ab","spans":[{"kind":"math_inline_new","start":1,"end":1,"data":{"latex":"z"}}]})");
    EXPECT_FALSE(t.placeholderAt(1));
    EXPECT_EQ(t.spans().spans().size(), 1u);
}

TEST_F(DraftCodec, InkCanvasAttrsReadWithTheirDefaults)
{
    auto read = [this](const std::string& block) {
        auto r = DraftReader::tryBuildNodes(R"({"payload_kind":"blocks_v1_sub","doc":{"root":["k"],"blocks":{"k":)" + block + "}}}",
                                            registries);
        return r ? blockText(r->front()) : std::string("<none>");
    };
    const std::string defaults = R"({"width":2000.0,"height":1500.0,"paper_style":"dotgrid","line_style":"solid",)"
                                 R"("line_height":28.0,"stroke_count":0,"layer_count":1,"active_layer_id":0})";
    // No attrs at all: the default canvas, not an empty object the views would guess at.
    EXPECT_EQ(read(R"({"type":"ink_canvas","content":{}})"), R"({"id":"k","type":"ink_canvas","content":{},"attrs":)" + defaults + "}");
    // Older and unusable values become what the canvas shows; unknown keys go.
    EXPECT_EQ(read(R"({"type":"ink_canvas","content":{},"attrs":{"bg":"lines","stroke_count":"3","align":"left","extra":1}})"),
              R"({"id":"k","type":"ink_canvas","content":{},"attrs":{"width":2000.0,"height":1500.0,"paper_style":"line",)"
              R"("line_style":"solid","line_height":28.0,"stroke_count":0,"layer_count":1,"active_layer_id":0,"align":"left"}})");
}

TEST_F(DraftCodec, CaptionIdsStayUniqueWhenDraftsAreReadOnWorkers)
{
    OrderedJson blocks = OrderedJson::object();
    OrderedJson root = OrderedJson::array();
    for (int i = 0; i < 200; ++i) {
        const std::string id = "i" + std::to_string(i);
        blocks[id] = {{"type", "image"}, {"content", {{"url", "att://r"}, {"alt", "cap"}}}};
        root.push_back(id);
    }
    const std::string json = OrderedJson{{"payload_kind", "blocks_v1_sub"}, {"doc", {{"root", root}, {"blocks", blocks}}}}.dump();
    std::vector<QStringList> ids(4);
    std::vector<std::thread> workers;
    for (auto& out : ids)
        workers.emplace_back([&json, &out] {
            ListTaskRegistries own;
            const auto nodes = DraftReader::tryBuildNodes(json, own);
            for (const auto& n : nodes.value_or(std::vector<NodePtr>{}))
                if (n->metadataValue("kxBlockType").toString() == QLatin1String("image_caption"))
                    out << n->id();
        });
    for (auto& w : workers)
        w.join();
    QSet<QString> seen;
    for (const auto& list : ids) {
        EXPECT_EQ(list.size(), 200);
        for (const auto& id : list)
            seen.insert(id);
    }
    EXPECT_EQ(seen.size(), 800);
}

TEST_F(DraftCodec, RawMarkdownBlockAndLoadingNotice)
{
    DraftReadOptions options;
    options.markdownToNodes = [](const QString& md) { return std::vector<NodePtr>{para("m", md)}; };
    const std::string notice = R"({"payload_kind":"blocks_v1_sub","doc":{"root":["n","_raw_md"],"blocks":{)"
                               R"("n":{"type":"paragraph","content":{"text":"Loading document (12 KB)...","spans":[]}},)"
                               R"("_raw_md":{"type":"raw","content":{"raw_kind":"markdown","raw":"# md"}}}}})";
    auto r = DraftReader::tryBuildNodes(notice, registries, options);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ(r->front()->id(), QStringLiteral("m"));

    const std::string real = R"({"payload_kind":"blocks_v1_sub","doc":{"root":["n","_raw_md"],"blocks":{)"
                             R"("n":{"type":"paragraph","content":{"text":"real","spans":[]}},)"
                             R"("_raw_md":{"type":"raw","content":{"raw_kind":"markdown","raw":"# md"}}}}})";
    r = DraftReader::tryBuildNodes(real, registries, options);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 1u);
    EXPECT_EQ(r->front()->id(), QStringLiteral("n"));
}

TEST_F(DraftCodec, RemindersClearedOnlyWhenAskedAndEvenWhenUnreadable)
{
    registries.setTaskReminder("other", TaskReminderData{1, std::nullopt});
    EXPECT_FALSE(DraftReader::tryBuildNodes("not json", registries));
    EXPECT_TRUE(registries.taskReminder("other")); // undecodable: registries untouched
    EXPECT_FALSE(DraftReader::tryBuildNodes(R"({"payload_kind":"x"})", registries, {.clearRegistries = false, .markdownToNodes = {}, .newNodeId = {}}));
    EXPECT_TRUE(registries.taskReminder("other"));
    EXPECT_FALSE(DraftReader::tryBuildNodes(R"({"payload_kind":"x"})", registries));
    EXPECT_FALSE(registries.taskReminder("other"));
}

// Two notes open at once, with the same node ids (a duplicated note): each document keeps
// the reminders and list start numbers of its own draft through the draft and the export.
TEST_F(DraftCodec, TwoOpenDocumentsKeepTheirOwnRemindersAndListStarts)
{
    auto draft = [](const std::string& taskAttrs, int start) {
        return R"({"payload_kind":"blocks_v1_sub","doc":{"root":["t","l"],"blocks":{)"
               R"("t":{"id":"t","type":"todo_item","attrs":{"checked":false,"indent":0,)" + taskAttrs + R"(},"content":{"text":"pay","spans":[]}},)"
               R"("l":{"id":"l","type":"list_item","attrs":{"list_type":"ordered","number":1,"indent":0,"start_number":)"
            + std::to_string(start) + R"(},"content":{"text":"item","spans":[]}}}}})";
    };
    const qint64 dueA = QDateTime(QDate(2024, 3, 5), QTime(9, 7, 1, 20)).toMSecsSinceEpoch();
    const qint64 dueB = QDateTime(QDate(2025, 1, 2), QTime(8, 0)).toMSecsSinceEpoch();

    ListTaskRegistries readA;
    auto nodesA = DraftReader::tryBuildNodes(draft(R"("dueDateMs":)" + std::to_string(dueA) + R"(,"reminderMinutesBefore":15)", 3), readA);
    ListTaskRegistries readB;
    auto nodesB = DraftReader::tryBuildNodes(draft(R"("dueDateMs":)" + std::to_string(dueB), 7), readB);
    ASSERT_TRUE(nodesA);
    ASSERT_TRUE(nodesB);
    const MutableDocument a(*nodesA, std::move(readA));
    const MutableDocument b(*nodesB, std::move(readB));

    EXPECT_EQ(exportMarkdown(a), "- [ ] pay <!-- due:2024-03-05T09:07:01.020 remind:15 -->\n1. item\n");
    EXPECT_EQ(exportMarkdown(b), "- [ ] pay <!-- due:2025-01-02T08:00:00.000 -->\n1. item\n");

    auto draftA = fixedClockWriter().assemble(a);
    auto draftB = fixedClockWriter().assemble(b);
    ASSERT_TRUE(draftA);
    ASSERT_TRUE(draftB);
    EXPECT_NE(draftA->json.find(R"("dueDateMs":)" + std::to_string(dueA) + R"(,"reminderMinutesBefore":15})"), std::string::npos);
    EXPECT_NE(draftA->json.find(R"("start_number":3})"), std::string::npos);
    EXPECT_NE(draftB->json.find(R"("dueDateMs":)" + std::to_string(dueB) + "}"), std::string::npos);
    EXPECT_NE(draftB->json.find(R"("start_number":7})"), std::string::npos);

    // A copy of a document carries its tables; changing the copy leaves the original alone.
    MutableDocument copy = a;
    copy.registries().setListStartNumber("l", 9);
    EXPECT_EQ(a.registries().listStartNumber("l"), 3);
}

// Numbers of a damaged or foreign draft: read exactly when they fit, dropped or bounded
// when they do not, never cast into a wrong value or an overflow.
TEST_F(DraftCodec, ReaderKeepsStoredNumbersInRange)
{
    auto one = [this](const std::string& block) -> NodePtr {
        auto r = DraftReader::tryBuildNodes(R"({"payload_kind":"blocks_v1_sub","doc":{"root":["a"],"blocks":{"a":)" + block + "}}}",
                                            registries);
        EXPECT_TRUE(r);
        return r ? r->front() : nullptr;
    };
    auto asset = [&](const char* size) {
        return one(std::string(R"({"type":"asset","attrs":{"resource_id":"r","size_bytes":)") + size + R"(},"content":{"text":"f"}})");
    };
    EXPECT_EQ(asset("9007199254740993")->metadataValue("size_bytes"), QVariant(qint64(9007199254740993)));
    EXPECT_EQ(asset("9223372036854775807")->metadataValue("size_bytes"), QVariant(std::numeric_limits<qint64>::max()));
    EXPECT_EQ(asset("42.9")->metadataValue("size_bytes"), QVariant(qint64(42)));
    EXPECT_FALSE(asset("1e300")->metadata().contains("size_bytes"));

    auto diagram = [&](const char* width) {
        return one(std::string(R"({"type":"diagram","attrs":{"renderWidth":)") + width + R"(},"content":{"text":"g"}})");
    };
    EXPECT_EQ(diagram("640.9")->metadataValue("diagramRenderWidth"), QVariant(qint64(640)));
    EXPECT_FALSE(diagram("-1e300")->metadata().contains("diagramRenderWidth"));

    // Values past int are not wrapped into small, plausible ones.
    one(R"({"type":"list_item","attrs":{"list_type":"ordered","start_number":4294967299},"content":{"text":"x"}})");
    EXPECT_FALSE(registries.listStartNumber("a"));
    one(R"({"type":"todo_item","attrs":{"dueDateMs":5,"reminderMinutesBefore":4294967311},"content":{"text":"x"}})");
    EXPECT_EQ(registries.taskReminder("a"), (TaskReminderData{5, std::nullopt}));
    auto formula = one(R"({"type":"paragraph","content":{"text":"a￼b","spans":[{"kind":"math_inline_new","start":4294967297,"end":4294967297,"data":{"latex":"z"}}]}})");
    EXPECT_FALSE(std::static_pointer_cast<const TextNode>(formula)->text().placeholderAt(1));

    // A huge indent is bounded, and the export of it stays a line.
    auto deep = one(R"({"type":"list_item","attrs":{"list_type":"unordered","indent":2000000000},"content":{"text":"x"}})");
    EXPECT_EQ(std::static_pointer_cast<const ListItemNode>(deep)->indent(), 100);
    EXPECT_EQ(exportMarkdown(QList<NodePtr>{deep}, registries), QString(200, QLatin1Char(' ')) + "- x\n");

    // Span offsets near the qint64 limits land on the text's ends.
    AttributedText t(QStringLiteral("abc"));
    applyInlineSpansToAttributedText(
        t, OrderedJson::parse(R"([{"kind":"bold","start":9223372036854775807,"end":9223372036854775807},)"
                              R"({"kind":"italic","start":-9223372036854775808,"end":-9223372036854775807}])"),
        1, 3);
    EXPECT_EQ(t.spans().getAttributionSpans(named("bold")).front().start, 2);
    EXPECT_EQ(t.spans().getAttributionSpans(named("italics")).front().end, 0);
}

// A table whose stated size would take gigabytes makes the draft unreadable, not the program.
TEST_F(DraftCodec, ReaderRefusesATableTooLargeToHold)
{
    EXPECT_FALSE(DraftReader::tryBuildNodes(
        R"({"payload_kind":"blocks_v1_sub","doc":{"root":["t"],"blocks":{"t":{"type":"table","content":{"rows":10000,"cols":10000,"cells":[]}}}}})",
        registries));
    auto r = DraftReader::tryBuildNodes(
        R"({"payload_kind":"blocks_v1_sub","doc":{"root":["t"],"blocks":{"t":{"type":"table","content":{"rows":1000,"cols":3,"cells":[]}}}}})",
        registries);
    ASSERT_TRUE(r);
    EXPECT_EQ(std::static_pointer_cast<const KXTableNode>(r->front())->rowCount(), 1000);
}

// A draft that proves unreadable after its first blocks leaves no entry of them behind.
TEST_F(DraftCodec, UnreadableDraftAddsNoRegistryEntries)
{
    registries.setListStartNumber("kept", 2);
    EXPECT_FALSE(DraftReader::tryBuildNodes(
        R"({"payload_kind":"blocks_v1_sub","doc":{"root":["t","l","bad"],"blocks":{)"
        R"("t":{"type":"todo_item","attrs":{"dueDateMs":5},"content":{"text":"x"}},)"
        R"("l":{"type":"list_item","attrs":{"start_number":4},"content":{"text":"x"}},)"
        R"("bad":{"type":"image","content":{"url":"att://%zz"}}}}})",
        registries, {.clearRegistries = false, .markdownToNodes = {}, .newNodeId = {}}));
    ListTaskRegistries expected;
    expected.setListStartNumber("kept", 2);
    EXPECT_EQ(registries, expected);
}

TEST_F(DraftCodec, AssemblyReturnsNothingWhenUnchangedAndDropsRemovedIds)
{
    auto writer = fixedClockWriter();
    EXPECT_FALSE(writer.assemble(withHeaderFooter({}), registries));
    QList<NodePtr> nodes = withHeaderFooter({para("a", QStringLiteral("one")), para("b", QStringLiteral("two"))});
    auto first = writer.assemble(nodes, registries);
    ASSERT_TRUE(first);
    EXPECT_FALSE(writer.assemble(nodes, registries));
    auto forced = writer.assemble(nodes, registries, true);
    ASSERT_TRUE(forced);
    EXPECT_EQ(forced->json, first->json);

    nodes.insert(2, para("c", QStringLiteral("new")));
    nodes.removeAt(1);
    ASSERT_TRUE(writer.assemble(nodes, registries));
    QStringList cached = writer.cachedIds();
    cached.sort();
    EXPECT_EQ(cached, QStringList({"b", "c"}));

    // A changed alignment alone reaches the next unforced draft.
    nodes[1] = para("c", QStringLiteral("new"), NodeMetadata{{"textAlign", "right"}});
    auto aligned = writer.assemble(nodes, registries);
    ASSERT_TRUE(aligned);
    EXPECT_NE(aligned->json.find(R"("attrs":{"align":"right"})"), std::string::npos);
    // So does a reminder set from outside the document.
    nodes.insert(2, std::make_shared<TaskNode>("t", AttributedText(QStringLiteral("x"))));
    ASSERT_TRUE(writer.assemble(nodes, registries));
    registries.setTaskReminder("t", TaskReminderData{5, std::nullopt});
    auto reminded = writer.assemble(nodes, registries);
    ASSERT_TRUE(reminded);
    EXPECT_NE(reminded->json.find(R"("dueDateMs":5)"), std::string::npos);
}

TEST_F(DraftCodec, ExplicitEmitReencodesOnlyChangedBlocksAndStillHandsOutADraft)
{
    auto writer = fixedClockWriter();
    QList<NodePtr> nodes = withHeaderFooter(everyKind());
    ASSERT_TRUE(writer.assemble(nodes, registries));

    auto again = writer.assembleNow(nodes, registries);
    ASSERT_TRUE(again); // nothing changed, but an explicit emit always answers
    EXPECT_EQ(writer.lastSerialisedCount(), 0);

    const int at = 2;
    const auto t = std::dynamic_pointer_cast<const TextNode>(nodes[at]);
    ASSERT_TRUE(t);
    AttributedText text = t->text();
    text.insertString(0, QStringLiteral("typed "), {});
    nodes[at] = t->withText(text);
    auto edited = writer.assembleNow(nodes, registries);
    ASSERT_TRUE(edited);
    EXPECT_EQ(writer.lastSerialisedCount(), 1);
    DraftWriter fresh = fixedClockWriter();
    EXPECT_EQ(edited->json, fresh.assemble(nodes, registries, true)->json);

    // The map, its "doc" and the doc text all agree with the draft text.
    const OrderedJson parsed = OrderedJson::parse(edited->json);
    EXPECT_EQ(edited->map(), parsed);
    EXPECT_EQ(edited->docMap(), parsed["doc"]);
    EXPECT_EQ(std::string(edited->docJson()), parsed["doc"].dump());
}

// Seeded random edits: after every step the incremental draft equals a rebuild from scratch.
TEST_F(DraftCodec, IncrementalAssemblyEqualsFullRebuildAfterRandomEdits)
{
    std::mt19937 rng(20240611);
    const auto kinds = everyKind();
    QList<NodePtr> nodes = withHeaderFooter(kinds);
    auto incremental = fixedClockWriter();
    int seq = 0;
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    for (int step = 0; step < 400; ++step) {
        const int body = nodes.size() - 2;
        const int at = 1 + pick(std::max(body, 1));
        switch (pick(7)) {
        case 0: // insert a copy of some kind under a new id
            nodes.insert(at, kinds[size_t(pick(int(kinds.size())))]->withId(QStringLiteral("n%1").arg(++seq)));
            break;
        case 1:
            if (body > 1)
                nodes.removeAt(at);
            break;
        case 2:
            if (body > 1)
                nodes.move(at, 1 + pick(body));
            break;
        case 3: // edit the text of a text node
            if (auto t = std::dynamic_pointer_cast<const TextNode>(nodes[at])) {
                AttributedText text = t->text();
                text.insertString(pick(text.length() + 1), QStringLiteral("x文"), {named("bold")});
                nodes[at] = t->withText(text);
            }
            break;
        case 4: // metadata the fingerprint must see
            if (auto p = std::dynamic_pointer_cast<const ParagraphNode>(nodes[at])) {
                NodeMetadata md = p->metadata();
                md.set("textAlign", pick(2) ? "center" : "right");
                nodes[at] = p->withMetadata(md);
            }
            break;
        case 5:
            registries.setTaskReminder(nodes[at]->id(), TaskReminderData{qint64(pick(1000)), std::nullopt});
            registries.setListStartNumber(nodes[at]->id(), pick(2) ? std::optional<int>(pick(9)) : std::nullopt);
            break;
        case 6: // an equal node as a new object
            nodes[at] = nodes[at]->withId(nodes[at]->id());
            break;
        }
        auto inc = incremental.assemble(nodes, registries);
        DraftWriter fresh = fixedClockWriter();
        auto full = fresh.assemble(nodes, registries);
        ASSERT_TRUE(full);
        if (inc)
            ASSERT_EQ(inc->json, full->json) << "step " << step;
        else
            ASSERT_EQ(incremental.assemble(nodes, registries, true)->json, full->json) << "step " << step;
    }
}
