#include "core/sync/sync_binding.h"

#include "models/json_read.h"

namespace zn {
namespace {
std::optional<QString> trimmed(const nlohmann::ordered_json& obj, const char* key)
{
    auto v = json::strictString(obj, key);
    if (v)
        *v = v->trimmed();
    return v;
}
} // namespace

std::optional<SyncBinding> SyncBinding::fromJson(const nlohmann::ordered_json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto provider = trimmed(value, "provider");
    auto profile = trimmed(value, "connectionProfileId");
    auto folder = trimmed(value, "localFolderPath");
    auto fingerprint = trimmed(value, "lanHubFingerprint");
    if (!provider || provider->isEmpty())
        return std::nullopt;
    if (fingerprint)
        *fingerprint = fingerprint->toLower();
    return SyncBinding{*provider, std::move(profile), std::move(folder), std::move(fingerprint)};
}

nlohmann::ordered_json SyncBinding::toJson() const
{
    nlohmann::ordered_json o = nlohmann::ordered_json::object();
    o["provider"] = json::u8(provider);
    if (connectionProfileId)
        o["connectionProfileId"] = json::u8(*connectionProfileId);
    if (localFolderPath)
        o["localFolderPath"] = json::u8(*localFolderPath);
    if (lanHubFingerprint)
        o["lanHubFingerprint"] = json::u8(*lanHubFingerprint);
    return o;
}

} // namespace zn
