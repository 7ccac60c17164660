#include "services/notes/deck_data.h"

namespace zn {

bool patchDeckDataInPrimaryJson(nlohmann::ordered_json& pj, const nlohmann::ordered_json& deck, qint64 nowMs)
{
    if (!pj.is_object())
        return false;
    auto doc = pj.find("doc");
    if (doc == pj.end() || !doc->is_object())
        return false;
    auto blocks = doc->find("blocks");
    if (blocks == doc->end() || !blocks->is_object())
        return false;
    for (auto& [id, block] : blocks->items()) {
        (void)id;
        if (!block.is_object())
            continue;
        auto type = block.find("type");
        if (type == block.end() || !type->is_string() || type->get<std::string>() != "deck")
            continue;
        auto content = block.find("content");
        if (content == block.end() || !content->is_object())
            block["content"] = nlohmann::ordered_json::object();
        block["content"]["deck_data"] = deck;
        if (auto meta = pj.find("meta"); meta != pj.end() && meta->is_object())
            (*meta)["updated_at"] = nowMs;
        return true;
    }
    return false;
}

std::pair<QString, QString> deckImageExtAndMime(const QString& fileName, bool reencodedAsJpeg)
{
    if (reencodedAsJpeg)
        return {QStringLiteral("jpg"), QStringLiteral("image/jpeg")};
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString ext = (dot < 0 || dot == fileName.size() - 1) ? QStringLiteral("png") : fileName.mid(dot + 1).toLower();
    static const QHash<QString, QString> mimes = {
        {"png", "image/png"},   {"jpg", "image/jpeg"}, {"jpeg", "image/jpeg"}, {"gif", "image/gif"},
        {"webp", "image/webp"}, {"bmp", "image/bmp"},  {"heic", "image/heic"},
    };
    return {ext, mimes.value(ext, QStringLiteral("image/png"))};
}

bool isDeckImageName(const QString& name)
{
    const QString lower = name.toLower();
    for (const char* ext : {".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp", ".heic"})
        if (lower.endsWith(QLatin1String(ext)))
            return true;
    return false;
}

} // namespace zn
