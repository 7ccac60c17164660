#include "services/resources/resource_entry_v1.h"

#include "models/json_read.h"
#include "utils/json_number.h"

#include <QHash>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

std::optional<qint64> resourceIntField(const ojson& obj, const char* key)
{
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    const std::optional<qint64> value = jsonWholeNumber(*it);
    if (!value || !it->is_number_integer())
        throw JsonTypeError(std::string("resource entry: ") + key + " must be an integer");
    return value;
}

} // namespace

ojson ResourceEntryV1::toJson() const
{
    ojson out = ojson::object();
    out["resource_id"] = resourceId.toStdString();
    out["kind"] = kind.toStdString();
    out["mime"] = mime.toStdString();
    out["byte_size"] = byteSize;
    out["created_at"] = createdAt;
    out["last_seen_at"] = lastSeenAt;
    out["storage_relpath"] = storageRelpath.toStdString();
    if (sha256)
        out["sha256"] = sha256->toStdString();
    if (originalName)
        out["original_name"] = originalName->toStdString();
    if (ext)
        out["ext"] = ext->toStdString();
    if (width)
        out["width"] = *width;
    if (height)
        out["height"] = *height;
    if (!noteRefs.isEmpty()) {
        ojson refs = ojson::array();
        for (const QString& ref : noteRefs)
            refs.push_back(ref.toStdString());
        out["note_refs"] = std::move(refs);
    }
    return out;
}

ResourceEntryV1 ResourceEntryV1::fromJson(const ojson& json)
{
    if (!json.is_object())
        throw JsonTypeError("resource entry must be an object");
    ResourceEntryV1 e;
    e.resourceId = json::strictString(json, "resource_id").value_or(QString());
    e.kind = json::strictString(json, "kind").value_or(QStringLiteral("asset"));
    e.mime = json::strictString(json, "mime").value_or(QStringLiteral("application/octet-stream"));
    e.byteSize = resourceIntField(json, "byte_size").value_or(0);
    e.createdAt = resourceIntField(json, "created_at").value_or(0);
    e.lastSeenAt = resourceIntField(json, "last_seen_at").value_or(0);
    e.storageRelpath = json::strictString(json, "storage_relpath").value_or(QString());
    e.sha256 = json::strictString(json, "sha256");
    e.originalName = json::strictString(json, "original_name");
    e.ext = json::strictString(json, "ext");
    e.width = resourceIntField(json, "width");
    e.height = resourceIntField(json, "height");
    auto refs = json.find("note_refs");
    if (refs != json.end() && refs->is_array()) {
        for (const ojson& ref : *refs) {
            if (ref.is_string())
                e.noteRefs.append(QString::fromStdString(ref.get<std::string>()));
        }
    }
    return e;
}

ResourceNameFacts inferResourceFromName(const QString& name)
{
    ResourceNameFacts facts;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        facts.ext = name.mid(dot).toLower();
    const QString ext = facts.ext.value_or(QString());
    static const QStringList imageExts = {QStringLiteral(".png"),  QStringLiteral(".jpg"),  QStringLiteral(".jpeg"),
                                          QStringLiteral(".gif"),  QStringLiteral(".webp"), QStringLiteral(".bmp"),
                                          QStringLiteral(".tif"),  QStringLiteral(".tiff"), QStringLiteral(".heic")};
    facts.kind = imageExts.contains(ext) ? QStringLiteral("image") : QStringLiteral("asset");
    static const QHash<QString, QString> mimes = {
        {QStringLiteral(".png"), QStringLiteral("image/png")},        {QStringLiteral(".jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral(".jpeg"), QStringLiteral("image/jpeg")},      {QStringLiteral(".gif"), QStringLiteral("image/gif")},
        {QStringLiteral(".webp"), QStringLiteral("image/webp")},      {QStringLiteral(".bmp"), QStringLiteral("image/bmp")},
        {QStringLiteral(".tif"), QStringLiteral("image/tiff")},       {QStringLiteral(".tiff"), QStringLiteral("image/tiff")},
        {QStringLiteral(".pdf"), QStringLiteral("application/pdf")},  {QStringLiteral(".txt"), QStringLiteral("text/plain")},
        {QStringLiteral(".md"), QStringLiteral("text/markdown")}};
    facts.mime = mimes.value(ext, QStringLiteral("application/octet-stream"));
    return facts;
}

} // namespace zn
