#pragma once
#include <QString>
#include <optional>

namespace zn {

// The variant of the program this build is, fixed when it is built (ZN_CHANNEL),
// and the per-channel values other services read.
enum class DistributionChannel { global, sc, student, edu, enterprise };

struct ChannelConfig {
    std::optional<QString> forcedLocale;
    std::optional<QString> websiteUrl;
    std::optional<QString> supportEmail;
    std::optional<QString> termsUrl;
    std::optional<QString> privacyUrl;
    std::optional<QString> releaseFeedUrl;
};

QString channelText(DistributionChannel c); // "DistributionChannel.global"
std::optional<DistributionChannel> channelFromName(const QString& name);
const ChannelConfig& channelConfigFor(DistributionChannel c);

DistributionChannel kChannel();
const ChannelConfig& kChannelConfig();
bool kLanguageLocked();
QString kUpdateFeedUrl();
QString kPrivacyUrl();
QString kTermsUrl();
QString kSupportEmail();
QString kWebsiteUrl();

// Defaults used when a channel leaves an address unset.
inline constexpr const char* kDefaultWebsite = "https://zindlenotes.app";
inline constexpr const char* kDefaultSupportEmail = "support@zindlenotes.app";

} // namespace zn
