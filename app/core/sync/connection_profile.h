#pragma once
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace zn {

enum class ConnectionKind { webdav, ai };

// A saved connection (a WebDAV server or an AI service) of the settings. Its secret is
// never part of the record: it lives in the credential store.
struct ConnectionProfile {
    QString id;
    ConnectionKind kind = ConnectionKind::webdav;
    QString name;
    QString url;
    QString user;
    bool skipCertVerification = false;
    QString providerType;
    QString model;

    static QString kindText(ConnectionKind kind); // "webdav", "ai"
    // Nothing when the value is not an object, has no non-blank "id" or an unknown "kind".
    // A text key holding a non-string throws JsonTypeError.
    static std::optional<ConnectionProfile> fromJson(const nlohmann::ordered_json& value);
    nlohmann::ordered_json toJson() const;
    bool operator==(const ConnectionProfile&) const = default;
};

} // namespace zn
