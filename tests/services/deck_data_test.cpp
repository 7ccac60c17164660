#include "services/notes/deck_data.h"

#include <gtest/gtest.h>

using namespace zn;
using nlohmann::ordered_json;

TEST(DeckData, PatchesFirstDeckBlockOnly)
{
    auto pj = ordered_json::parse(R"({"meta":{"updated_at":1},"doc":{"blocks":{
        "p":{"type":"p"},"d1":{"type":"deck","content":"bad"},"d2":{"type":"deck","content":{"deck_data":1}}}}})");
    ASSERT_TRUE(patchDeckDataInPrimaryJson(pj, {{"slides", 2}}, 50));
    EXPECT_EQ(pj["doc"]["blocks"]["d1"]["content"].dump(), R"({"deck_data":{"slides":2}})");
    EXPECT_EQ(pj["doc"]["blocks"]["d2"]["content"]["deck_data"], 1);
    EXPECT_EQ(pj["meta"]["updated_at"], 50);

    auto none = ordered_json::parse(R"({"doc":{"blocks":{"p":{"type":"p"}}}})");
    EXPECT_FALSE(patchDeckDataInPrimaryJson(none, {}, 1));
    auto noBlocks = ordered_json::parse(R"({"doc":{"blocks":[]}})");
    EXPECT_FALSE(patchDeckDataInPrimaryJson(noBlocks, {}, 1));
}

TEST(DeckData, PictureNamesAndMediaTypes)
{
    EXPECT_TRUE(isDeckImageName("A.JPG"));
    EXPECT_TRUE(isDeckImageName("x.heic"));
    EXPECT_FALSE(isDeckImageName("x.pdf"));
    using P = std::pair<QString, QString>;
    EXPECT_EQ(deckImageExtAndMime("a.tiff", false), P("tiff", "image/png"));
    EXPECT_EQ(deckImageExtAndMime("noext", false), P("png", "image/png"));
    EXPECT_EQ(deckImageExtAndMime("dot.", false), P("png", "image/png"));
    EXPECT_EQ(deckImageExtAndMime("a.GIF", false), P("gif", "image/gif"));
    EXPECT_EQ(deckImageExtAndMime("a.png", true), P("jpg", "image/jpeg"));
}
