#pragma once
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>

#include <optional>

namespace zn {

// One attachment as the vault's resource registry records it. Sizes are of the plaintext;
// storage_relpath is "/"-separated and relative to the vault root; note_refs stay sorted.
struct ResourceEntryV1 {
    QString resourceId;
    QString kind = QStringLiteral("asset"); // "image" or "asset"
    QString mime = QStringLiteral("application/octet-stream");
    qint64 byteSize = 0;
    qint64 createdAt = 0;
    qint64 lastSeenAt = 0;
    QString storageRelpath;
    std::optional<QString> sha256;
    std::optional<QString> originalName;
    std::optional<QString> ext;
    std::optional<qint64> width;
    std::optional<qint64> height;
    QStringList noteRefs;

    nlohmann::ordered_json toJson() const;
    // JsonTypeError for a value of the wrong kind under any key except note_refs, which is
    // read leniently (only its strings are kept).
    static ResourceEntryV1 fromJson(const nlohmann::ordered_json& json);
    bool operator==(const ResourceEntryV1&) const = default;
};

// What a file name says about an attachment: its lower-cased extension (with the dot;
// none for a name without one or whose only dot leads), its kind and its MIME type.
struct ResourceNameFacts {
    std::optional<QString> ext;
    QString kind;
    QString mime;
};
ResourceNameFacts inferResourceFromName(const QString& name);

} // namespace zn
