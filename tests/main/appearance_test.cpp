#include "main/appearance.h"

#include <gtest/gtest.h>

using namespace zn;

TEST(Appearance, ThemeModeCycleAndText)
{
    ThemeMode m = ThemeMode::system;
    const char* expected[] = {"light", "dark", "system"};
    for (const char* e : expected) {
        m = nextThemeMode(m);
        EXPECT_EQ(themeModeToText(m), QLatin1String(e));
        EXPECT_EQ(themeModeFromText(themeModeToText(m)), m);
    }
    EXPECT_EQ(themeModeFromText(QStringLiteral("sepia")), ThemeMode::system);
}

TEST(Appearance, ColourTexts)
{
    EXPECT_EQ(parseHex(QStringLiteral("#5b7553")), 0xFF5B7553u);
    EXPECT_EQ(parseHex(QStringLiteral("80FF0000")), 0x80FF0000u);
    EXPECT_EQ(parseHex(QStringLiteral("#ABC")), 0x00000ABCu);
    EXPECT_EQ(parseHex(QStringLiteral("zz")), 0xFF9E9E9Eu);
    EXPECT_EQ(parseHex(QStringLiteral("")), 0xFF9E9E9Eu);
    EXPECT_EQ(colorToText(0x805B7553u), QStringLiteral("#5B7553"));
    EXPECT_EQ(parseHex(colorToText(0x805B7553u)), 0xFF5B7553u);
    EXPECT_EQ(colorToText(0xFF00000Au), QStringLiteral("#00000A"));
}

TEST(Appearance, EditorFontClamp)
{
    EXPECT_EQ(clampEditorFont(8), 12.0);
    EXPECT_EQ(clampEditorFont(100), 80.0);
    EXPECT_EQ(clampEditorFont(16.5), 16.5);
}

TEST(Appearance, LocaleResolution)
{
    const auto zhTw = localeRequestFromSetting(QStringLiteral("zh_TW"));
    ASSERT_TRUE(zhTw);
    EXPECT_EQ(zhTw->language, "zh");
    EXPECT_EQ(zhTw->country, "TW");
    EXPECT_EQ(resolveSupportedLanguage(zhTw, QLocale::c()), "zh");

    const auto posix = localeRequestFromSetting(QStringLiteral("en_US_POSIX"));
    EXPECT_EQ(posix->language, "en");
    EXPECT_EQ(posix->country, "US");

    EXPECT_EQ(resolveSupportedLanguage(localeRequestFromSetting(QStringLiteral("fr")), QLocale::c()), "en");
    EXPECT_FALSE(localeRequestFromSetting(QStringLiteral("system")).has_value());
    EXPECT_FALSE(localeRequestFromSetting(QString()).has_value());
    EXPECT_EQ(resolveSupportedLanguage(std::nullopt, QLocale(QLocale::Chinese, QLocale::China)), "zh");
    EXPECT_EQ(resolveSupportedLanguage(std::nullopt, QLocale(QLocale::German, QLocale::Germany)), "en");
}

TEST(Appearance, InterfaceLanguageFollowsTheLocaleSetting)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(interfaceLanguage(QStringLiteral("zh_TW"), german), "zh");
    EXPECT_EQ(interfaceLanguage(QStringLiteral("fr"), german), "en");
    EXPECT_EQ(interfaceLanguage(QStringLiteral("system"), QLocale(QLocale::Chinese, QLocale::China)), "zh");
    EXPECT_EQ(interfaceLanguage(QString(), german), "en");
}
