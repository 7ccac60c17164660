#pragma once
#include "models/note_kind.h"
#include "models/note_style_override.h"
#include "models/note_tags.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

namespace zn {

// One page-ink anchor: the ink keyed `id` follows block `blockId` at vertical offset `dy`.
struct PageInkAnchorEntry {
    qint64 id = 0;
    QString blockId;
    double dy = 0;
    bool operator==(const PageInkAnchorEntry&) const = default;
};

// A note's metadata. It has no id of its own: the id comes from the note's file name.
// Decorations are kept in their stored JSON form (one object per decoration, as the
// decoration layer writes them), so this record never loses a field it does not know.
struct NoteMeta {
    QString title;
    QStringList aliases;
    bool pinned = false;
    NoteKind kind = NoteKind::note;
    bool hidden = false;
    bool enc = false;
    QString alg;
    QString salt;
    QString nonce;
    QString mac;
    bool hasNp = false;
    std::optional<qint64> createdMs;
    std::optional<qint64> updatedMs;
    std::optional<QString> headerPresetId;
    std::optional<QString> subtitle;
    std::optional<QString> authorLine;
    std::optional<QString> abstractText;
    std::optional<QString> coverImageId;
    std::optional<QString> customPresetId;
    bool dropCapEnabled = false;
    std::optional<QString> titleAlign;
    double pageZoom = 1.0;
    std::optional<qint64> dueDateMs;
    std::optional<int> reminderMinutesBefore;
    std::optional<qint64> remindAtMs;
    std::optional<qint64> remindFiredMs;
    std::optional<QString> taskStatus;
    std::optional<QString> taskPriority;
    std::optional<nlohmann::ordered_json> aiTopic;
    bool isDeck = false;
    std::optional<QString> origin;
    std::optional<NoteStyleOverride> styleOverride;
    std::optional<QList<nlohmann::ordered_json>> decorations;
    std::optional<QString> pageInkBlobId;
    std::optional<QList<PageInkAnchorEntry>> pageInkAnchors;
    std::optional<double> pageInkLayoutWidth;
    std::optional<NoteTags> tagsV2;
    QStringList tags; // legacy names; change through setTags()

    explicit NoteMeta(QString title = QString()) : title(std::move(title)) {}

    std::optional<QDateTime> created() const;
    void setCreated(const std::optional<QDateTime>& value);
    std::optional<QDateTime> dueDate() const;
    void setDueDate(const std::optional<QDateTime>& value);
    bool isDueSoon(qint64 nowMs) const;
    bool isOverdue(qint64 nowMs) const;

    void addAlias(const QString& name);
    // Stores a new legacy list and, when v2 tags exist, brings them into line with it.
    void setTags(const QStringList& names, qint64 nowMs);
    // Names of the note's tags: public static v2 tags, else the legacy list.
    QStringList deriveTagsFromV2() const;
    static QString resolveDisplayName(const QString& tagId);

    // The primary JSON "meta" object, keys in stored order (see buildV2PrimaryJson).
    nlohmann::ordered_json toJson(qint64 updatedAt) const;
    // Reads a primary JSON "meta" object (also the camel-case task keys the note API writes).
    // Tolerant: values of another kind are ignored.
    static NoteMeta fromJson(const nlohmann::ordered_json& meta);

    bool operator==(const NoteMeta&) const = default;

private:
    void syncV2FromLegacy(qint64 nowMs);
};

// Milliseconds ↔ local date-time; a value outside the representable range throws.
QDateTime dateTimeFromMs(qint64 ms);
qint64 msFromDateTime(const QDateTime& dt);

} // namespace zn
