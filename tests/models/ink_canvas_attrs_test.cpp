#include "models/ink_canvas_attrs.h"

#include <gtest/gtest.h>

using namespace zn;
using nlohmann::ordered_json;

TEST(InkCanvasAttrs, EmptyObjectReadsAsTheDefaultAndWritesEightKeys)
{
    const InkCanvasAttrs a = InkCanvasAttrs::fromJson(ordered_json::object());
    EXPECT_EQ(a, InkCanvasAttrs());
    EXPECT_EQ(a.toJson().dump(), R"({"width":2000.0,"height":1500.0,"paper_style":"dotgrid","line_style":"solid",)"
                                 R"("line_height":28.0,"stroke_count":0,"layer_count":1,"active_layer_id":0})");
    // Not an object at all reads the same.
    EXPECT_EQ(InkCanvasAttrs::fromJson(ordered_json(5)), InkCanvasAttrs());
}

TEST(InkCanvasAttrs, UnusableValuesFallBackKeyByKey)
{
    struct Case {
        const char* json;
        std::function<bool(const InkCanvasAttrs&)> check;
    };
    const Case cases[] = {
        {R"({"bg":"lines"})", [](const auto& a) { return a.paperStyle == "line"; }},
        {R"({"paper_style":"sepia","bg":"dot"})", [](const auto& a) { return a.paperStyle == "dotgrid"; }},
        {R"({"paper_style":5})", [](const auto& a) { return a.paperStyle == "dotgrid"; }},
        {R"({"paper_style":"kraft","bg":"grid"})", [](const auto& a) { return a.paperStyle == "kraft"; }},
        {R"({"stroke_count":12.9})", [](const auto& a) { return a.strokeCount == 12; }},
        {R"({"stroke_count":"12"})", [](const auto& a) { return a.strokeCount == 0; }},
        {R"({"stroke_count":1e300})", [](const auto& a) { return a.strokeCount == 0; }},
        {R"({"shape_snap_enabled":"true"})", [](const auto& a) { return !a.shapeSnapEnabled; }},
        {R"({"align":"Right"})", [](const auto& a) { return a.align == "center"; }},
        {R"({"align":"left"})", [](const auto& a) { return a.align == "left"; }},
        {R"({"page_mode":"AUTO"})", [](const auto& a) { return a.pageMode == "fixed" && !a.isAutoPage(); }},
        {R"({"line_style":""})", [](const auto& a) { return a.lineStyle == "solid"; }},
        {R"({"line_color":""})", [](const auto& a) { return a.lineColorHex.isEmpty(); }},
        {R"({"embed_height":"300"})", [](const auto& a) { return !a.embedHeight; }},
        {R"({"width":-5,"height":"x"})", [](const auto& a) { return a.width == -5 && a.height == 1500; }},
        {R"({"decorations":[1,{"kind":"tape"},null]})", [](const auto& a) { return a.decorations.size() == 1; }},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(c.check(InkCanvasAttrs::fromJson(ordered_json::parse(c.json)))) << c.json;
}

TEST(InkCanvasAttrs, LayersAndOptionalKeysRoundTrip)
{
    const auto a = InkCanvasAttrs::fromJson(ordered_json::parse(R"({"layers":[{"id":2},7,{"id":3.8,"opacity":4}]})"));
    ASSERT_EQ(a.layers.size(), 2u);
    EXPECT_EQ(a.layerCount(), 2);
    EXPECT_EQ(a.layers[0].name, QStringLiteral("Layer 2"));
    EXPECT_EQ(a.layers[1].id, 3);
    EXPECT_EQ(a.layers[1].opacity, 1.0);
    EXPECT_EQ(a.layers[0].toJson().dump(), R"({"id":2,"name":"Layer 2","visible":true})");

    const char* full = R"({"width":800.5,"height":600.0,"paper_style":"grid","line_style":"dash","line_color":"#FF112233",)"
                       R"("line_height":30.0,"stroke_blob_id":"b1","stroke_count":4,"layer_count":1,)"
                       R"("layers":[{"id":1,"name":"Ink","visible":false,"opacity":0.5,"locked":true}],"active_layer_id":1,)"
                       R"("shape_snap_enabled":true,"snap_to_grid":true,"decorations":[{"kind":"sticker","x":1}],)"
                       R"("embed_height":500.0,"align":"right","page_mode":"auto"})";
    const auto b = InkCanvasAttrs::fromJson(ordered_json::parse(full));
    EXPECT_EQ(b.toJson().dump(), full);
    EXPECT_EQ(InkCanvasAttrs::fromJson(b.toJson()), b);

    // Placement is not part of equality.
    InkCanvasAttrs c = b;
    c.align = QStringLiteral("left");
    c.pageMode = QStringLiteral("fixed");
    EXPECT_EQ(c, b);
    c.strokeBlobId.reset();
    EXPECT_NE(c, b);
}
