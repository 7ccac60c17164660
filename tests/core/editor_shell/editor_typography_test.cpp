#include "core/editor_shell/editor_typography.h"

#include <gtest/gtest.h>

using namespace zn;

TEST(EditorTypography, HeadingsKeepWholeRuledLines)
{
    const BodyMetrics body{16, 1.7}; // M = 27.2
    auto [top, bottom] = headingPadding(1, body, true);
    EXPECT_DOUBLE_EQ(top, 81.6);
    EXPECT_DOUBLE_EQ(bottom, 0);
    EXPECT_DOUBLE_EQ(headingSize(1, body), 32);
    EXPECT_DOUBLE_EQ(headingLineHeight(1, body, true), 27.2 / 32);

    std::tie(top, bottom) = headingPadding(1, body, false);
    EXPECT_DOUBLE_EQ(top, 54.4);
    EXPECT_DOUBLE_EQ(bottom, 13.6);
    EXPECT_DOUBLE_EQ(headingLineHeight(1, body, false), 1.25);

    // Levels 1 and 2 take three lines above on ruled paper, the others one.
    EXPECT_DOUBLE_EQ(headingPadding(2, body, true).first, 3 * body.line());
    for (int level = 3; level <= 6; ++level)
        EXPECT_DOUBLE_EQ(headingPadding(level, body, true).first, body.line()) << level;
    EXPECT_DOUBLE_EQ(headingSize(6, body), 16);
    EXPECT_DOUBLE_EQ(headingLineHeight(6, body, false), 1.7);
}

TEST(EditorTypography, HeadingLevelFromMetadataOrFullWidthPrefix)
{
    EXPECT_EQ(paragraphHeadingLevel(3, QStringLiteral("x")), 3);
    EXPECT_EQ(paragraphHeadingLevel(std::nullopt, QStringLiteral("＃＃ Title")), 2);
    EXPECT_EQ(paragraphHeadingLevel(9, QStringLiteral("＃＃＃＃＃＃ Deep")), 6);
    EXPECT_EQ(paragraphHeadingLevel(std::nullopt, QStringLiteral("＃＃Title")), std::nullopt);
    EXPECT_EQ(paragraphHeadingLevel(0, QStringLiteral("# ascii")), std::nullopt);
}

TEST(EditorTypography, SnapsBlockHeightsToTheRuleUnit)
{
    EXPECT_DOUBLE_EQ(snapToRuleUnit(50, 24), 72);
    EXPECT_DOUBLE_EQ(snapToRuleUnit(48, 24), 48);
    EXPECT_DOUBLE_EQ(snapToRuleUnit(0, 24), 0);
    EXPECT_DOUBLE_EQ(snapToRuleUnit(50, 0), 50);

    EditorTypography a;
    EditorTypography b = a;
    b.paperColor = 0xFF000000;
    EXPECT_FALSE(b.affectsDependents(a)); // paper alone does not re-lay blocks
    b.textColor = 0xFF111111;
    EXPECT_TRUE(b.affectsDependents(a));
}

TEST(EditorTypography, FooterTexts)
{
    EXPECT_EQ(scrollPercent(0, 0), 100); // the note fits
    EXPECT_EQ(scrollPercent(0, 400), 0);
    EXPECT_EQ(scrollPercent(200, 400), 50);
    EXPECT_EQ(scrollPercent(500, 400), 100);
    EXPECT_EQ(statusBarText(1234, 50, false, false), QStringLiteral("1,234  ·  50%"));
    EXPECT_EQ(statusBarText(1234, 50, false, true), QStringLiteral("1,234 字  ·  50%"));
    EXPECT_EQ(statusBarText(1234, 50, true, false), QStringLiteral("50%"));
    EXPECT_EQ(zoomPercentText(0.875), QStringLiteral("88%"));
    EXPECT_EQ(zoomPercentText(1.0), QStringLiteral("100%"));
    EXPECT_DOUBLE_EQ(selectionOpacityForPaper(0xFFFFFFFF), 0.24);
    EXPECT_DOUBLE_EQ(selectionOpacityForPaper(0xFF101010), 0.4);
}

TEST(EditorTypography, BodyInsetsFollowTheWindowWidth)
{
    const auto same = [](BodyInsets a, BodyInsets b) {
        return a.left == b.left && a.right == b.right && a.top == b.top && a.bottom == b.bottom;
    };
    EXPECT_TRUE(same(bodyInsets(599, false), {14, 10, 20, 24}));
    EXPECT_TRUE(same(bodyInsets(599, false, true), {14, 10, 20, 12}));
    EXPECT_TRUE(same(bodyInsets(600, false), {28, 24, 20, 48}));
    EXPECT_TRUE(same(bodyInsets(960, false), {60, 48, 20, 48}));
    EXPECT_TRUE(same(bodyInsets(960, true), {0, 0, 0, 0}));
}
