#include "utils/color_utils.h"
#include "utils/on_color.h"

#include <gtest/gtest.h>

using namespace zn;

TEST(ColorUtils, HexParsersFollowTheirOwnRules)
{
    struct Case { const char* text; quint32 fromHex; quint32 parse; };
    const Case cases[] = {
        {"#abc", 0xFFAABBCC, 0x00000ABC},
        {"  abc  ", 0xFFAABBCC, 0x00000ABC},
        {"a#b#c", 0xFFAABBCC, 0xFF000000},
        {"80FF0000", 0x80FF0000, 0x80FF0000},
        {"12345", 0xFF000000, 0x00012345},
        {"zzzzzz", 0xFF000000, 0xFF000000},
        {"", 0xFF000000, 0xFF000000},
        {"5B7553", 0xFF5B7553, 0xFF5B7553},
        {"#5B7553", 0xFF5B7553, 0xFF5B7553},
        {"#805B7553", 0x805B7553, 0x805B7553},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KXcolorFromHex(QString::fromUtf8(c.text)), c.fromHex) << c.text;
        EXPECT_EQ(KXparseHexColor(QString::fromUtf8(c.text)), c.parse) << c.text;
    }
    EXPECT_EQ(KXcolorWithFallback(QStringLiteral("   "), 0xFF123456), 0xFF123456u);
    EXPECT_EQ(KXcolorWithFallback(QStringLiteral("#XYZ"), 0xFF123456), 0xFF000000u);
}

TEST(ColorUtils, LuminanceContrastAndHsl)
{
    EXPECT_TRUE(KXisLightColor(0xFFBCBCBC));
    EXPECT_FALSE(KXisLightColor(0xFFBBBBBB));
    EXPECT_NEAR(KXcontrastRatio(0xFF000000, 0xFFFFFFFF), 21.0, 1e-9);
    EXPECT_DOUBLE_EQ(KXcontrastRatio(0xFF5B7553, 0xFFFAF9F6), KXcontrastRatio(0xFFFAF9F6, 0xFF5B7553));
    const KXHsl grey = KXcolorToHSL(0xFF808080);
    EXPECT_EQ(grey.hue, 0);
    EXPECT_EQ(grey.saturation, 0);
    EXPECT_EQ(KXcolorFromHSL(-30, 0.5, 0.5), KXcolorFromHSL(330, 0.5, 0.5));
    EXPECT_EQ(KXcolorFromHSL(0, 1, 0.5), 0xFFFF0000u);
    EXPECT_EQ(KXalphaBlend(0x00123456, 0xFFABCDEF), 0xFFABCDEFu);
}

TEST(OnColor, InksReachTheirContrastTargets)
{
    EXPECT_EQ(KXonColor(0xFFFFFFFF, 0xFFFFFFFF), kSoftBlackInk);
    EXPECT_EQ(KXonColor(0xFF000000, 0xFF000000), kSoftWhiteInk);
    // Mid grey: neither soft ink reaches 7, so the stronger opaque ink is chosen.
    EXPECT_EQ(KXonColor(0xFF777777, 0xFF777777, 7.0), 0xFF000000u);

    EXPECT_EQ(KXreadableTint(0x801A237E, 0xFFFFFFFF), 0x801A237Eu);
    const quint32 tint = KXreadableTint(0xFF5B7553, 0xFFFAF9F6, 6.1, true);
    EXPECT_GE(KXcontrastRatio(tint, 0xFFFAF9F6), 6.1);
    EXPECT_NEAR(KXcolorToHSL(tint).hue, KXcolorToHSL(0xFF5B7553).hue, 2.0);
    // Impossible target: keepHue picks the more contrasting of the two extreme shades.
    const quint32 extreme = KXreadableTint(0xFF777777, 0xFF777777, 25, true);
    EXPECT_NE(extreme, 0xFF777777u);
    EXPECT_EQ(KXreadableTint(0xFF777777, 0xFF777777, 25, false), 0xFF000000u);
}

TEST(ColorUtils, AdaptiveLinkAndHighlightColours)
{
    EXPECT_EQ(KXcomputeAdaptiveLinkColor(0xFF000000, 0xFFFFFFFF), 0xFF497AABu);
    for (auto [text, bg] : {std::pair{0xFF000000u, 0xFFFFFFFFu}, {0xFFE3E3E3u, 0xFF141414u}, {0xFF3B2F2Fu, 0xFFF5E6C8u}})
        EXPECT_GE(KXcontrastRatio(KXcomputeAdaptiveLinkColor(text, bg), bg), 4.5);
    EXPECT_EQ(KXadaptiveHighlightBg(0xFFFFEB3B, 0xFFFFFFFF), 0x80FFEB3Bu);
    EXPECT_EQ(KXadaptiveHighlightBg(0xFFFFEB3B, 0xFF141414) >> 24, 0x59u);
}
