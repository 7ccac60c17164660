#include "codec_test_support.h"

#include "core/editor/codec/draft_reader.h"
#include "core/editor/codec/draft_writer.h"
#include "core/editor/codec/markdown_exporter.h"

#include <gtest/gtest.h>

using namespace zn;
using namespace zn::codec_test;

namespace {

const QString kOrderZwsp = QString(QChar(0x200B));

// Members deliberately out of alphabetical order, nested one to four levels deep.
const char* kCanvas = R"({"zeta":1,"nodes":[{"y":2,"x":1,"data":{"z":{"b":1,"a":{"k":true,"c":null}},"a":0}}],"edges":[],"alpha":{"m":1,"b":{"d":1,"c":2}}})";
const char* kDeck = R"({"slides":[{"title":"t","id":"s1","layout":{"w":1,"h":2}}],"theme":{"name":"n","accent":"#fff"}})";
const char* kOptions = R"({"theme":"dark","flowchart":{"useMaxWidth":false,"curve":"basis"}})";
// Ink attributes are read through their record: only what it keeps (decorations as stored).
const char* kInk = R"({"width":2000.0,"height":1500.0,"paper_style":"dotgrid","line_style":"solid","line_height":28.0,)"
                   R"("stroke_count":0,"layer_count":1,"active_layer_id":0,"decorations":[{"z":1,"a":{"y":1,"b":2}}]})";
const char* kColors = R"({"1,0":"#f","0,1":"#e"})";
const char* kCustom = R"({"z":{"y":1,"a":[{"q":1,"p":2}]}})";

QVariant ordered(const char* json) { return QVariant::fromValue(OrderedJsonObject(OrderedJson::parse(json))); }

std::vector<NodePtr> nestedDocument()
{
    KXTableNode::Grid grid = {{AttributedText(QStringLiteral("a"))}};
    KXTableNode::ImageGrid images = {{std::nullopt}};
    return {
        para("canvas", kOrderZwsp, kx("canvas", {{"canvasData", ordered(kCanvas)}})),
        para("deck", kOrderZwsp, kx("deck", {{"deckData", ordered(kDeck)}})),
        para("dia", QStringLiteral("graph TD;A-->B"),
             blockType("diagram", {{"kxBlockType", "diagram"}, {"diagramLanguage", "mermaid"}, {"diagramOptions", ordered(kOptions)}})),
        para("ink", kOrderZwsp, kx("ink_canvas", {{"kxInkCanvasAttrs", ordered(kInk)}})),
        std::make_shared<KXTableNode>(grid, "tbl", images, NodeMetadata{{"cellColors", ordered(kColors)}, {"custom", ordered(kCustom)}}),
    };
}

std::string dumpOf(const NodePtr& node, const char* key)
{
    return variantToJson(node->metadata().value(QString::fromLatin1(key))).dump();
}

DraftWriter fixedClockDraftWriter() { return DraftWriter([] { return qint64(1700000000123); }); }

} // namespace

TEST(NestedObjectOrder, DraftRoundTripKeepsMemberOrderAtEveryDepth)
{
    const ListTaskRegistries none;
    auto first = fixedClockDraftWriter().assemble(withHeaderFooter(nestedDocument()), none);
    ASSERT_TRUE(first);
    for (const char* nested : {kCanvas, kDeck, kOptions, kInk, kColors, kCustom}) {
        SCOPED_TRACE(nested);
        EXPECT_NE(first->json.find(nested), std::string::npos);
    }

    ListTaskRegistries registries;
    auto read = DraftReader::tryBuildNodes(first->json, registries);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->size(), 5u);
    const std::pair<int, const char*> values[] = {{0, "canvasData"}, {1, "deckData"}, {2, "diagramOptions"},
                                                  {3, "kxInkCanvasAttrs"}, {4, "cellColors"}, {4, "custom"}};
    const char* expected[] = {kCanvas, kDeck, kOptions, kInk, kColors, kCustom};
    for (size_t i = 0; i < std::size(values); ++i) {
        SCOPED_TRACE(values[i].second);
        const QVariant v = (*read)[size_t(values[i].first)]->metadata().value(QString::fromLatin1(values[i].second));
        EXPECT_EQ(v.metaType(), QMetaType::fromType<OrderedJsonObject>());
        EXPECT_EQ(dumpOf((*read)[size_t(values[i].first)], values[i].second), expected[i]);
    }
    const auto original = nestedDocument();
    for (size_t i = 0; i < original.size(); ++i)
        EXPECT_EQ(original[i]->metadata(), (*read)[i]->metadata()) << original[i]->id().toStdString();

    auto second = fixedClockDraftWriter().assemble(withHeaderFooter(*read), registries);
    ASSERT_TRUE(second);
    EXPECT_EQ(first->json, second->json);

    // The Markdown fence of a canvas carries the same order.
    EXPECT_TRUE(exportMarkdown(withHeaderFooter(*read), registries).contains(QString::fromUtf8(kCanvas)));
}

TEST(NestedObjectOrder, EqualityIgnoresOrderButTheWriterSeesAReordering)
{
    const QVariant ab = ordered(R"({"a":1,"b":{"x":[1,{"p":1,"q":2}],"y":2}})");
    const QVariant ba = ordered(R"({"b":{"y":2,"x":[1,{"q":2,"p":1}]},"a":1.0})");
    const QVariant map = QVariantMap{{"a", 1}, {"b", QVariantMap{{"x", QVariantList{1, QVariantMap{{"p", 1}, {"q", 2}}}}, {"y", 2}}}};
    EXPECT_TRUE(NodeMetadata::valuesEqual(ab, ba));
    EXPECT_TRUE(NodeMetadata::valuesEqual(ab, map));
    EXPECT_TRUE(NodeMetadata::valuesEqual(map, ba));
    EXPECT_FALSE(NodeMetadata::valuesEqual(ab, ordered(R"({"a":1,"b":{"x":[{"q":2,"p":1},1],"y":2}})")));
    EXPECT_FALSE(NodeMetadata::valuesEqual(ab, ordered(R"({"a":1})")));
    EXPECT_FALSE(NodeMetadata::valuesEqual(ab, QVariantList{}));
    EXPECT_FALSE(NodeMetadata::valuesEqual(ab, QVariant()));
    // A value that is not an object never becomes one.
    EXPECT_EQ(OrderedJsonObject(OrderedJson::array({1})).json().dump(), "{}");

    // The incremental writer re-serialises a node whose nested order alone changed.
    auto writer = fixedClockDraftWriter();
    const ListTaskRegistries none;
    ASSERT_TRUE(writer.assemble(withHeaderFooter({para("c", kOrderZwsp, kx("canvas", {{"canvasData", ab}}))}), none));
    auto next = writer.assemble(withHeaderFooter({para("c", kOrderZwsp, kx("canvas", {{"canvasData", ba}}))}), none);
    ASSERT_TRUE(next);
    EXPECT_NE(next->json.find(R"("canvas_data":{"b":{"y":2,"x":[1,{"q":2,"p":1}]},"a":1.0})"), std::string::npos);
}
