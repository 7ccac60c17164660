#include "config/kx_config.h"
#include "core/distribution_channel.h"
#include "l10n/s.h"

#include <gtest/gtest.h>

using namespace zn;

TEST(AppConfig, StageComesFromVersionSuffix)
{
    const struct {
        const char* version;
        const char* stage;
    } cases[] = {
        {"2.0.0-beta+12", "Beta"},
        {"2.0.0-rc.1", "Rc.1"},
        {"1.0.0-", "Release"},
        {"1.0.0-alpha-2", "Alpha"},
    };
    for (const auto& c : cases) {
        AppConfig::stage = QStringLiteral("Initial");
        AppConfig::initFrom(QString::fromLatin1(c.version), QStringLiteral("7"));
        EXPECT_EQ(AppConfig::stage, QLatin1String(c.stage)) << c.version;
    }
    AppConfig::stage = QStringLiteral("Initial");
    AppConfig::initFrom(QStringLiteral("1.1.1"), QStringLiteral("4300"));
    EXPECT_EQ(AppConfig::displayVersion(), QStringLiteral("1.1.1 (Stage: Initial, Build 4300)"));
}

TEST(AppConfig, BuildDateAndLegalLine)
{
    EXPECT_TRUE(QDate::fromString(AppConfig::buildDate(), QStringLiteral("yyyy-MM-dd")).isValid());
    EXPECT_TRUE(AppConfig::legalese(2026).contains(QStringLiteral("2026")));
    EXPECT_FALSE(AppConfig::legalese(2026).contains(QStringLiteral("–")));
    EXPECT_TRUE(AppConfig::legalese(2028).contains(QStringLiteral("2026–2028")));
    S::setLanguage(QStringLiteral("zh_CN"));
    EXPECT_EQ(AppConfig::buildDatePrefix(), QStringLiteral("编译日期:"));
    EXPECT_EQ(KXConfig::defaultFont(), QStringLiteral("系统默认"));
    S::setLanguage(QStringLiteral("en"));
    EXPECT_EQ(AppConfig::buildDatePrefix(), QStringLiteral("Build Date:"));
}

TEST(KXConfig, PaperColourNames)
{
    EXPECT_EQ(KXConfig::paperColors().size(), 49u);
    EXPECT_EQ(KXConfig::paperColorName(QStringLiteral("#fffdf7")), QStringLiteral("Warm White"));
    EXPECT_EQ(KXConfig::paperColorName(QStringLiteral("#FAF3E0")), QStringLiteral("Soft Beige"));
    EXPECT_EQ(KXConfig::paperColorName(QStringLiteral("#2a3c36")), QStringLiteral("Dark Cyan"));
    EXPECT_FALSE(KXConfig::paperColorName(QStringLiteral("#123456")).has_value());
}

TEST(DistributionChannel, TableAndDefaults)
{
    EXPECT_EQ(channelText(DistributionChannel::sc), QStringLiteral("DistributionChannel.sc"));
    EXPECT_EQ(channelFromName(QStringLiteral("enterprise")), DistributionChannel::enterprise);
    EXPECT_FALSE(channelFromName(QStringLiteral("beta")).has_value());
    EXPECT_EQ(channelConfigFor(DistributionChannel::sc).forcedLocale, QStringLiteral("zh"));
    for (auto c : {DistributionChannel::global, DistributionChannel::student, DistributionChannel::edu,
                   DistributionChannel::enterprise}) {
        EXPECT_FALSE(channelConfigFor(c).forcedLocale.has_value());
        EXPECT_FALSE(channelConfigFor(c).releaseFeedUrl.has_value());
    }
    // This build is the global channel.
    EXPECT_EQ(kChannel(), DistributionChannel::global);
    EXPECT_FALSE(kLanguageLocked());
    EXPECT_TRUE(kUpdateFeedUrl().endsWith(QStringLiteral("/releases/latest.json")));
    EXPECT_TRUE(kPrivacyUrl().endsWith(QStringLiteral("/en/privacy")));
    EXPECT_TRUE(kTermsUrl().endsWith(QStringLiteral("/en/terms")));
    EXPECT_TRUE(kUpdateFeedUrl().startsWith(QStringLiteral("https://")));
}
