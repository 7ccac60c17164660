#include "core/sync/connection_profile.h"

#include "models/json_read.h"

namespace zn {

QString ConnectionProfile::kindText(ConnectionKind kind)
{
    return kind == ConnectionKind::ai ? QStringLiteral("ai") : QStringLiteral("webdav");
}

std::optional<ConnectionProfile> ConnectionProfile::fromJson(const nlohmann::ordered_json& value)
{
    if (!value.is_object())
        return std::nullopt;
    auto text = [&](const char* key) { return json::strictString(value, key).value_or(QString()).trimmed(); };
    ConnectionProfile p;
    p.id = text("id");
    const QString kind = json::strictString(value, "kind").value_or(QString());
    p.name = text("name");
    p.url = text("url");
    p.user = text("user");
    p.providerType = text("providerType");
    p.model = text("model");
    const auto skip = value.find("skipCertVerification");
    p.skipCertVerification = skip != value.end() && skip->is_boolean() && skip->get<bool>();
    if (p.id.isEmpty())
        return std::nullopt;
    if (kind == QLatin1String("webdav"))
        p.kind = ConnectionKind::webdav;
    else if (kind == QLatin1String("ai"))
        p.kind = ConnectionKind::ai;
    else
        return std::nullopt;
    return p;
}

nlohmann::ordered_json ConnectionProfile::toJson() const
{
    return nlohmann::ordered_json{
        {"id", json::u8(id)},
        {"kind", json::u8(kindText(kind))},
        {"name", json::u8(name)},
        {"url", json::u8(url)},
        {"user", json::u8(user)},
        {"skipCertVerification", skipCertVerification},
        {"providerType", json::u8(providerType)},
        {"model", json::u8(model)},
    };
}

} // namespace zn
