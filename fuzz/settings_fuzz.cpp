// The settings file reader: any bytes as app_settings.json. Its "app" object is read as
// the settings service reads it; what is accepted is written and read back unchanged.
#include "config/app_settings.h"
#include "fuzz_support.h"

#include <nlohmann/json.hpp>

using namespace zn;
using Json = nlohmann::ordered_json;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::ensureApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const Json root = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (root.is_discarded() || !root.is_object())
        return 0;
    const auto it = root.find("app");
    std::optional<AppSettings> settings;
    try {
        settings = AppSettings::fromJson(it == root.end() ? Json() : *it);
    } catch (const std::exception&) {
        return 0; // refused as the service refuses it
    }
    (void)settings->imageCompressionMode();
    (void)settings->getUnlockModeForVault(QStringLiteral("/tmp/v"));
    AppSettings reread = AppSettings::fromJson(settings->toJson());
    // The secrets are never written.
    reread.aiApiKey = settings->aiApiKey;
    reread.aiBackupApiKey = settings->aiBackupApiKey;
    reread.aiEmbeddingApiKey = settings->aiEmbeddingApiKey;
    reread.aiAgentApiToken = settings->aiAgentApiToken;
    fuzz::check(reread == *settings, "settings changed through a save",
                QString::fromStdString(settings->toJson().dump()) + QStringLiteral("\n") + QString::fromStdString(reread.toJson().dump()));
    return 0;
}
