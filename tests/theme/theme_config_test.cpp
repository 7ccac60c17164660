#include "theme/design_tokens.h"
#include "theme/theme_config.h"
#include "utils/color_utils.h"

#include <gtest/gtest.h>

using namespace zn;

TEST(KXTheme, PrimaryIsTheSeedPulledToItsContrastTarget)
{
    const KXThemeData light = KXTheme::getLightTheme(0xFF5B7553);
    EXPECT_EQ(light.scheme.primary, 0xFF4E6447u);
    EXPECT_GE(KXcontrastRatio(light.scheme.primary, KXTheme::kLightSurface), 6.1);
    const KXThemeData dark = KXTheme::getDarkTheme(0xFF5B7553);
    EXPECT_EQ(dark.scheme.primary, 0xFFBBCBB5u);
    EXPECT_GE(KXcontrastRatio(dark.scheme.primary, KXTheme::kDarkSurface), 10.8);

    // A seed that already reaches the target stays exactly as chosen.
    EXPECT_EQ(KXTheme::getLightTheme(0xFF1A237E).scheme.primary, 0xFF1A237Eu);
    for (quint32 seed : {0xFF5B7553u, 0xFFFFEB3Bu, 0xFF00BCD4u, 0xFF1A237Eu}) {
        EXPECT_EQ(KXTheme::getLightTheme(seed).scheme.primaryFixed, seed);
        EXPECT_EQ(KXTheme::getDarkTheme(seed).scheme.primaryFixed, seed);
        // Text and accents on their surfaces stay readable whatever the seed.
        for (const KXThemeData& t : {KXTheme::getLightTheme(seed), KXTheme::getDarkTheme(seed)}) {
            EXPECT_GE(KXcontrastRatio(t.textColor, t.scheme.surface), 7.0);
            EXPECT_GE(KXcontrastRatio(KXalphaBlend(t.scheme.onPrimary, t.scheme.primary), t.scheme.primary), 4.5);
        }
    }
}

TEST(KXTheme, FixedSurfacesAndTextColours)
{
    const KXThemeData light = KXTheme::getLightTheme(0xFF5B7553);
    EXPECT_EQ(light.scheme.surface, 0xFFFAF9F6u);
    EXPECT_EQ(light.textColor, light.scheme.onSurface);
    EXPECT_EQ(light.scheme.onSurface >> 24, 0xFFu);
    EXPECT_EQ(light.scheme.outline, 0x66787671u);
    EXPECT_EQ(light.fontFamilies.first(), QStringLiteral("Noto Sans CJK SC"));
    const KXThemeData dark = KXTheme::getDarkTheme(0xFF5B7553);
    EXPECT_EQ(dark.scheme.surface, 0xFF141414u);
    EXPECT_EQ(dark.textColor, 0xFFE3E3E3u);
    EXPECT_EQ(dark.scheme.error, 0xFFFFB4ABu);
    EXPECT_EQ(dark.scrollbarThumb(true, true), KXwithOpacity(0xFFE3E3E3, 0.5));
    EXPECT_EQ(dark.scrollbarThumb(false, true), KXwithOpacity(0xFFE3E3E3, 0.35));
    EXPECT_EQ(dark.dialogBarrier >> 24, quint32(82)); // 0.32 of 255
}

TEST(DesignTokens, StatusSidebarAndBottomBarInks)
{
    const ColorScheme dark = KXTheme::getDarkTheme(0xFF5B7553).scheme;
    EXPECT_EQ(KXStatusColor::danger(dark, 0xFF141414), 0xFFFFB4ABu);
    const ColorScheme light = KXTheme::getLightTheme(0xFF5B7553).scheme;
    const quint32 warn = KXStatusColor::warning(light, 0xFFFAF9F6);
    EXPECT_GE(KXcontrastRatio(warn, 0xFFFAF9F6), 4.5);
    EXPECT_EQ(KXStatusColor::successBase(light), 0xFF319B5Du);

    const ColorScheme darkPrimary = KXTheme::getLightTheme(0xFF1A237E).scheme;
    EXPECT_EQ(SidebarTokens::selectedInk(darkPrimary, 0xFFFAF9F6), 0xFF1A237Eu);
    const quint32 ink = SidebarTokens::selectedInk(light, 0xFFFAF9F6);
    EXPECT_GE(KXcontrastRatio(ink, KXalphaBlend(SidebarTokens::selectedFill(light), 0xFFFAF9F6)), 4.5);
    EXPECT_EQ(SidebarTokens::cardDecoration(light).radius, 12);

    EXPECT_EQ(MobileNavTokens::selectedInk(0xFFFFFFFF), 0xDD000000u);
    EXPECT_EQ(MobileNavTokens::unselectedInk(0xFFFFFFFF), KXwithOpacity(0xFF000000, 0.65));
    EXPECT_EQ(MobileNavTokens::selectedInk(0xFF101010), KXwithOpacity(0xFFFFFFFF, 0.95));
    EXPECT_EQ(MobileNavTokens::unselectedInk(0xFF101010), KXwithOpacity(0xFFFFFFFF, 0.75));
}
