#pragma once
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zn {

// One further sync target of the open vault ("Also sync to"), kept in the settings.
// provider "webdav" names a connection profile, "local_folder" a folder, "lan_hub" a hub
// by its certificate fingerprint.
struct SyncBinding {
    QString provider;
    std::optional<QString> connectionProfileId;
    std::optional<QString> localFolderPath;
    std::optional<QString> lanHubFingerprint; // lower case

    // Nothing when the value is not an object or has no non-blank "provider".
    // A known key holding a non-string throws JsonTypeError.
    static std::optional<SyncBinding> fromJson(const nlohmann::ordered_json& value);
    nlohmann::ordered_json toJson() const;
    bool operator==(const SyncBinding&) const = default;
};

} // namespace zn
