#include "core/distribution_channel.h"

#include "config/build_info.h"

#include <array>

namespace zn {
namespace {

constexpr std::array<const char*, 5> kChannelNames{"global", "sc", "student", "edu", "enterprise"};

ChannelConfig scConfig()
{
    ChannelConfig c;
    c.forcedLocale = QStringLiteral("zh");
    c.websiteUrl = QStringLiteral("https://cn.zindlenotes.app");
    c.supportEmail = QStringLiteral("support-cn@zindlenotes.app");
    c.termsUrl = QStringLiteral("https://cn.zindlenotes.app/zh/terms");
    c.privacyUrl = QStringLiteral("https://cn.zindlenotes.app/zh/privacy");
    c.releaseFeedUrl = QStringLiteral("https://cn.zindlenotes.app/releases/latest.json");
    return c;
}

} // namespace

QString channelText(DistributionChannel c)
{
    return QStringLiteral("DistributionChannel.") + QLatin1String(kChannelNames[static_cast<size_t>(c)]);
}

std::optional<DistributionChannel> channelFromName(const QString& name)
{
    for (size_t i = 0; i < kChannelNames.size(); ++i)
        if (name == QLatin1String(kChannelNames[i]))
            return static_cast<DistributionChannel>(i);
    return std::nullopt;
}

const ChannelConfig& channelConfigFor(DistributionChannel c)
{
    static const ChannelConfig empty;
    static const ChannelConfig sc = scConfig();
    return c == DistributionChannel::sc ? sc : empty;
}

DistributionChannel kChannel()
{
    static const DistributionChannel c =
        channelFromName(QStringLiteral(ZN_CHANNEL_NAME)).value_or(DistributionChannel::global);
    return c;
}

const ChannelConfig& kChannelConfig() { return channelConfigFor(kChannel()); }

bool kLanguageLocked() { return kChannelConfig().forcedLocale.has_value(); }

QString kUpdateFeedUrl()
{
    return kChannelConfig().releaseFeedUrl.value_or(QLatin1String(kDefaultWebsite) + QStringLiteral("/releases/latest.json"));
}

QString kPrivacyUrl()
{
    return kChannelConfig().privacyUrl.value_or(QLatin1String(kDefaultWebsite) + QStringLiteral("/en/privacy"));
}

QString kTermsUrl()
{
    return kChannelConfig().termsUrl.value_or(QLatin1String(kDefaultWebsite) + QStringLiteral("/en/terms"));
}

QString kSupportEmail() { return kChannelConfig().supportEmail.value_or(QLatin1String(kDefaultSupportEmail)); }

QString kWebsiteUrl() { return kChannelConfig().websiteUrl.value_or(QLatin1String(kDefaultWebsite)); }

} // namespace zn
