#include "codec_test_support.h"

#include "core/editor/codec/base_paragraph_style.h"
#include "models/resolved_editor_style.h"

#include <gtest/gtest.h>

using namespace zn;
using namespace zn::codec_test;

TEST(TextStyleHelpers, CodeRangesCoverTrimmedText)
{
    const QString text = QStringLiteral("  ab ");
    EXPECT_TRUE(kxCodeRangesCoverWholeText(text, {{2, 3}}));
    EXPECT_FALSE(kxCodeRangesCoverWholeText(text, {{2, 2}}));
    EXPECT_FALSE(kxCodeRangesCoverWholeText(text, {}));
    EXPECT_FALSE(kxCodeRangesCoverWholeText(text, {{3, 2}}));
    EXPECT_FALSE(trimmedRangeIsAllCode(QStringLiteral("   "), [](int) { return true; }));

    EXPECT_TRUE(kxTextIsWhollyInlineCode(styled(QStringLiteral("  code  "), {{named("inline_code"), 2, 5}})));
    EXPECT_FALSE(kxTextIsWhollyInlineCode(styled(QStringLiteral("code x"), {{named("inline_code"), 0, 3}})));
    EXPECT_FALSE(kxTextIsWhollyInlineCode(AttributedText(QStringLiteral("  "))));
}

TEST(TextStyleHelpers, PaletteNamesAndColourParsing)
{
    EXPECT_EQ(getHighlightColorName(QStringLiteral("#ffeb3b")), QStringLiteral("yellow"));
    EXPECT_FALSE(getTextColorName(QStringLiteral("#FFEB3B")));
    EXPECT_EQ(getTextColorName(QStringLiteral("#000000")), QStringLiteral("black"));
    EXPECT_FALSE(getTextColorName(QStringLiteral("F44336")));
    EXPECT_EQ(textColorPalette().size(), 16u);
    EXPECT_EQ(highlightPalette().back().name, QStringLiteral("gray"));

    EXPECT_EQ(parseColorHex(QStringLiteral("#FF0000")).rgba(), 0xFFFF0000u);
    EXPECT_EQ(parseColorHex(QStringLiteral("#80FF0000")).rgba(), 0x80FF0000u);
    EXPECT_EQ(parseColorHex(QStringLiteral("00FF00")).rgba(), 0xFF00FF00u);
    EXPECT_THROW(parseColorHex(QStringLiteral("#zz")), std::invalid_argument);

    EXPECT_EQ(parseHexColor(QStringLiteral(" 123456 ")).rgba(), 0xFF123456u);
    EXPECT_EQ(parseHexColor(QStringLiteral("#80123456")).rgba(), 0x80123456u);
    EXPECT_EQ(parseHexColor(QStringLiteral("#abc")).alpha(), 0);
    EXPECT_EQ(parseHexColor(QStringLiteral("nothex")).rgba(), 0xFF000000u);
}

TEST(TextStyleHelpers, AttributionValueSemanticsAndHiddenSet)
{
    EXPECT_TRUE(KxFontSizeAttribution(1.2).equals(KxFontSizeAttribution(1.2)));
    EXPECT_FALSE(KxFontSizeAttribution(1.2).canMergeWith(KxFontSizeAttribution(1.20000001)));
    EXPECT_FALSE(KxHighlightAttribution(QStringLiteral("#ffeb3b")).equals(KxHighlightAttribution(QStringLiteral("#FFEB3B"))));
    EXPECT_FALSE(KxHighlightAttribution(QStringLiteral("#FFEB3B")).equals(KxTextColorAttribution(QStringLiteral("#FFEB3B"))));
    const WikiLinkAttribution wiki(QStringLiteral("x"));
    EXPECT_FALSE(wiki.equals(*named("WikiLink")));
    EXPECT_FALSE(named("WikiLink")->equals(wiki));
    EXPECT_FALSE(WikiSyntaxAttribution().equals(WikiSyntaxAttribution()));
    EXPECT_TRUE(hiddenAttributions().contains(wikiSyntaxAttr()));
    EXPECT_TRUE(isHiddenAttribution(WikiSyntaxAttribution()));
    EXPECT_TRUE(isHiddenAttribution(*named("hr_line")));
    EXPECT_FALSE(isHiddenAttribution(*named("bold")));
    EXPECT_EQ(KxFontSizeAttribution(1.0).toString(), QStringLiteral("KxFontSizeAttribution(1.0)"));
}

TEST(TextStyleHelpers, HeadingLevelsAndClone)
{
    ParagraphNode both("p", styled(QStringLiteral("ab"), {{named("h4_body"), 0, 1}, {named("h2_body"), 0, 1}}));
    EXPECT_EQ(headingLevelOf(both), 2);
    EXPECT_EQ(headingLevelOf(ParagraphNode("p", AttributedText(QStringLiteral("x")), NodeMetadata{{"kxHeadingLevel", 3.0}})), 3);
    EXPECT_FALSE(headingLevelOf(ParagraphNode("p", AttributedText(QStringLiteral("x")), NodeMetadata{{"kxHeadingLevel", "3"}})));
    EXPECT_EQ(headingBodyAttrForLevel(0)->id(), QStringLiteral("h1_body"));
    EXPECT_EQ(headingBodyAttrForLevel(9)->id(), QStringLiteral("h6_body"));
    EXPECT_FALSE(headingBodyAttr(7));

    const AttributedText original(QStringLiteral("ab"), {}, {{1, std::make_shared<const InlineMathPlaceholder>(QStringLiteral("x"))}});
    AttributedText copy = cloneAttributedTextWithAllAttributions(styled(QStringLiteral("abc"), {{named("bold"), 0, 1}}));
    EXPECT_EQ(copy, styled(QStringLiteral("abc"), {{named("bold"), 0, 1}}));
    EXPECT_EQ(cloneAttributedTextWithAllAttributions(original), original);
}

TEST(TextStyleHelpers, VariantToIntegerTruncatesOnlyWhatFits)
{
    EXPECT_EQ(variantToInteger(QVariant(2.9)), 2);
    EXPECT_EQ(variantToInteger(QVariant(-2.9)), -2);
    EXPECT_EQ(variantToInteger(QVariant(qint64(7))), 7);
    EXPECT_FALSE(variantToInteger(QVariant(1e300)));
    EXPECT_FALSE(variantToInteger(QVariant(-1e19)));
    EXPECT_FALSE(variantToInteger(QVariant(QStringLiteral("3"))));
}

TEST(TextStyleHelpers, BaseParagraphStyleFollowsTheNoteStyle)
{
    ResolvedEditorStyle style;
    style.fontFamily = QStringLiteral("  ");
    style.fontColorHex = QStringLiteral("336699");
    style.lineHeight = 1.8;
    style.ligature = false;
    BaseParagraphStyle base = baseParagraphStyle(style, 21);
    EXPECT_EQ(base.color.rgba(), 0xFF336699u);
    EXPECT_EQ(base.fontSize, 21);
    EXPECT_EQ(base.lineHeight, 1.8);
    EXPECT_EQ(base.letterSpacing, 0);
    EXPECT_FALSE(base.fontFamily); // blank: the fallbacks
    EXPECT_EQ(base.fontFamilyFallback, QStringList{QStringLiteral("zindlenotesSans")});
    const std::vector<std::pair<QString, int>> off = {{QStringLiteral("liga"), 0}, {QStringLiteral("calt"), 0}};
    EXPECT_EQ(base.fontFeatures, off);

    style.fontFamily = QStringLiteral("Noto Serif");
    style.ligature = true;
    base = baseParagraphStyle(style, 16);
    EXPECT_EQ(base.fontFamily, QStringLiteral("Noto Serif"));
    EXPECT_EQ(base.fontFeatures.front().second, 1);
    EXPECT_EQ(base.fontFeatures.back().second, 1);
}
