#include "config/app_settings.h"
#include "core/editor_pane/draft_outline.h"
#include "core/editor_pane/note_paths.h"
#include "core/editor_pane/page_layout.h"

#include <gtest/gtest.h>

using namespace zn;
using ojson = nlohmann::ordered_json;

TEST(PaneNotePaths, OneSuffixIsRemovedFromTheLastSegment)
{
    const std::vector<std::pair<QString, QString>> cases = {
        {"/v/notes/abc.md.enc", "abc"}, {"abc.enc", "abc"},        {"x/abc.md", "abc"},
        {"abc.txt", "abc.txt"},         {"abc.md.enc.md", "abc.md.enc"},
    };
    for (const auto& [path, id] : cases)
        EXPECT_EQ(paneNoteIdFromPath(path), id) << path.toStdString();
    EXPECT_TRUE(isPrimaryJsonNotePath("/v/notes/a.md.enc"));
    EXPECT_FALSE(isPrimaryJsonNotePath("/v/notes/a.enc"));
}

namespace {

ojson draftOf(const ojson& blocks)
{
    ojson root = ojson::array();
    ojson map = ojson::object();
    int i = 0;
    for (const auto& b : blocks) {
        const std::string id = "b" + std::to_string(i++);
        root.push_back(id);
        map[id] = b;
    }
    return {{"payload_kind", "blocks_v1_sub"}, {"doc", {{"root", root}, {"blocks", map}}}};
}

ojson headingJson(const std::string& text, const ojson& level)
{
    return {{"type", "heading"}, {"content", {{"text", text}}}, {"attrs", {{"level", level}}}};
}

} // namespace

TEST(DraftOutline, HeadingsTasksAndTitleFollowTheBlocks)
{
    const DraftOutline o = deriveTitleAndOutlineFromBlocksDraftMap(draftOf({
        {{"type", "paragraph"}, {"content", {{"text", "  intro "}}}},
        headingJson("A", 2),
        headingJson("B", 1),
        headingJson("   ", 1),
        headingJson("Low", 0),
        headingJson("Deep", 12),
        headingJson("Odd", "x"),
        {{"type", "todo_item"}, {"content", {{"text", "task"}}}, {"attrs", {{"checked", true}, {"indent", 2}}}},
        {{"type", "todo_item"}, {"content", {{"text", "open"}}}},
    }));
    ASSERT_EQ(o.headings.size(), 5);
    EXPECT_EQ(o.headings[0], (DraftOutlineItem{2, "A", 0}));
    EXPECT_EQ(o.headings[1], (DraftOutlineItem{1, "B", 5})); // "## A" plus its line break
    EXPECT_EQ(o.headings[2].level, 1);
    EXPECT_EQ(o.headings[3].level, 6);
    EXPECT_EQ(o.headings[4].level, 1);
    EXPECT_EQ(o.title, "A");
    ASSERT_EQ(o.tasks.size(), 2);
    EXPECT_EQ(o.tasks[0], (DraftOutlineTask{"task", true, 2}));
    EXPECT_EQ(o.tasks[1], (DraftOutlineTask{"open", false, 0}));

    // Without headings the first text of a paragraph or list item is the title.
    EXPECT_EQ(deriveTitleAndOutlineFromBlocksDraftMap(draftOf({{{"type", "paragraph"}, {"content", {{"text", ""}}}},
                                                               {{"type", "paragraph"}, {"content", {{"text", " Hello "}}}}}))
                  .title,
              "Hello");
    // Other payloads and malformed drafts give nothing.
    ojson other = draftOf({headingJson("A", 1)});
    other["payload_kind"] = "markdown_cache";
    EXPECT_EQ(deriveTitleAndOutlineFromBlocksDraftMap(other), DraftOutline{});
    EXPECT_EQ(deriveTitleAndOutlineFromBlocksDraftMap({{"payload_kind", "blocks_v1_sub"}, {"doc", {{"root", 3}}}}),
              DraftOutline{});
}

TEST(PageLayout, PresetsOrientationMarginsAndZoom)
{
    AppSettings s;
    EXPECT_NEAR(calculatePageSize(s).width(), 210 * kPxPerMm, 1e-9);
    s.pagePaperPreset = "Letter";
    s.pageOrientation = "landscape";
    EXPECT_NEAR(calculatePageSize(s).width(), 279.4 * kPxPerMm, 1e-9);
    s.pagePaperPreset = "Custom";
    s.pageWidthMm = 100;
    s.pageOrientation = "portrait";
    EXPECT_NEAR(calculatePageSize(s).width(), 100 * kPxPerMm, 1e-9);
    s.pagePaperPreset = "Unknown";
    EXPECT_NEAR(calculatePageSize(s).width(), 100 * kPxPerMm, 1e-9);
    EXPECT_FALSE(PaperPreset::byId("a4"));

    EXPECT_EQ(editorMarginTopPx(s), 20);
    EXPECT_EQ(editorMarginLeftPx(s, 599), 14);
    EXPECT_EQ(editorMarginLeftPx(s, 600), 28);
    EXPECT_EQ(editorMarginLeftPx(s, 960), 60);
    s.pageSizeMode = "fixed";
    EXPECT_NEAR(editorMarginTopPx(s), 96, 1e-9); // 25.4 mm is one inch

    EXPECT_EQ(clampPageZoom(9), 4.0);
    EXPECT_EQ(clampPageZoom(0.1), 0.25);
    EXPECT_DOUBLE_EQ(pinchZoom(1.0, 1.13), 1.15);
    EXPECT_DOUBLE_EQ(pinchZoom(2.0, 3.0), 4.0);
}
