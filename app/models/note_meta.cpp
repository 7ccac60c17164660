#include "models/note_meta.h"

#include "models/json_read.h"
#include "utils/json_number.h"

#include <QSet>
#include <stdexcept>

namespace zn {

using nlohmann::ordered_json;

QDateTime dateTimeFromMs(qint64 ms)
{
    // QDateTime covers far more than JavaScript-style dates; keep the ±8.64e15 ms range.
    constexpr qint64 kLimit = 8640000000000000LL;
    if (ms > kLimit || ms < -kLimit)
        throw std::out_of_range("time value out of range");
    return QDateTime::fromMSecsSinceEpoch(ms);
}

qint64 msFromDateTime(const QDateTime& dt) { return dt.toMSecsSinceEpoch(); }

std::optional<QDateTime> NoteMeta::created() const
{
    return createdMs ? std::optional(dateTimeFromMs(*createdMs)) : std::nullopt;
}

void NoteMeta::setCreated(const std::optional<QDateTime>& value)
{
    createdMs = value ? std::optional(msFromDateTime(*value)) : std::nullopt;
}

std::optional<QDateTime> NoteMeta::dueDate() const
{
    return dueDateMs ? std::optional(dateTimeFromMs(*dueDateMs)) : std::nullopt;
}

void NoteMeta::setDueDate(const std::optional<QDateTime>& value)
{
    dueDateMs = value ? std::optional(msFromDateTime(*value)) : std::nullopt;
}

bool NoteMeta::isDueSoon(qint64 nowMs) const
{
    if (kind != NoteKind::task || !dueDateMs)
        return false;
    const qint64 left = *dueDateMs - nowMs;
    return left > 0 && left <= 86400000;
}

bool NoteMeta::isOverdue(qint64 nowMs) const
{
    return kind == NoteKind::task && dueDateMs && *dueDateMs < nowMs;
}

void NoteMeta::addAlias(const QString& name)
{
    const QString n = name.trimmed();
    if (n.isEmpty() || n.toLower() == title.toLower())
        return;
    for (const auto& a : aliases)
        if (a.toLower() == n.toLower())
            return;
    aliases.append(n);
}

void NoteMeta::setTags(const QStringList& names, qint64 nowMs)
{
    if (names == tags)
        return;
    tags = names;
    if (tagsV2)
        syncV2FromLegacy(nowMs);
}

void NoteMeta::syncV2FromLegacy(qint64 nowMs)
{
    if (!tagsV2)
        tagsV2 = NoteTags::empty();
    const QStringList current = tagsV2->staticTagIds();
    QSet<QString> wanted;
    TagResolver* resolver = TagResolver::active();
    for (const auto& name : tags) {
        if (name.trimmed().isEmpty())
            continue;
        std::optional<QString> id = resolver ? resolver->resolveLegacyTagNameSafe(name, current) : std::optional(name);
        if (!id)
            continue;
        wanted.insert(*id);
        if (!current.contains(*id)) {
            tagsV2->assignments.removeIf([&](const TagAssignment& a) { return a.tagId == *id; });
            tagsV2->assignments.append(TagAssignment::userStatic(*id, nowMs));
        }
    }
    for (const auto& id : current)
        if (!wanted.contains(id))
            tagsV2->assignments.removeIf([&](const TagAssignment& a) { return a.tagId == id; });
}

QString NoteMeta::resolveDisplayName(const QString& tagId)
{
    if (TagResolver* r = TagResolver::active())
        if (auto name = r->displayName(tagId))
            return *name;
    return tagId;
}

QStringList NoteMeta::deriveTagsFromV2() const
{
    if (!tagsV2)
        return tags;
    QStringList out;
    for (const auto& a : tagsV2->publicStaticTags())
        out.append(resolveDisplayName(a.tagId));
    return out;
}

ordered_json NoteMeta::toJson(qint64 updatedAt) const
{
    auto nonEmpty = [](const std::optional<QString>& v) { return v && !v->isEmpty(); };
    ordered_json m = ordered_json::object();
    m["title"] = json::u8(title);
    if (!aliases.isEmpty()) {
        ordered_json arr = ordered_json::array();
        for (const auto& a : aliases)
            arr.push_back(json::u8(a));
        m["aliases"] = arr;
    }
    m["created_at"] = createdMs.value_or(updatedAt);
    m["updated_at"] = updatedAt;
    m["status"] = hidden ? "hidden" : "active";
    m["pinned"] = pinned;
    m["kind"] = json::u8(noteKindName(kind));
    m["sort_hints"] = ordered_json::object();
    m["flags"] = ordered_json::object();
    if (headerPresetId)
        m["header_preset_id"] = json::u8(*headerPresetId);
    if (nonEmpty(subtitle)) m["subtitle"] = json::u8(*subtitle);
    if (nonEmpty(authorLine)) m["author_line"] = json::u8(*authorLine);
    if (nonEmpty(abstractText)) m["abstract_text"] = json::u8(*abstractText);
    if (nonEmpty(coverImageId)) m["cover_image_id"] = json::u8(*coverImageId);
    if (nonEmpty(customPresetId)) m["custom_preset_id"] = json::u8(*customPresetId);
    if (nonEmpty(titleAlign)) m["title_align"] = json::u8(*titleAlign);
    if (dropCapEnabled)
        m["drop_cap_enabled"] = true;
    if (pageZoom != 1.0)
        m["page_zoom"] = pageZoom;
    if (dueDateMs)
        m["due_date_ms"] = *dueDateMs;
    if (aiTopic)
        m["ai_topic"] = *aiTopic;
    if (styleOverride && !styleOverride->isEmpty())
        m["style_override"] = styleOverride->toJson();
    if (decorations && !decorations->isEmpty()) {
        ordered_json arr = ordered_json::array();
        for (const auto& d : *decorations)
            arr.push_back(d);
        m["decorations"] = arr;
    }
    if (nonEmpty(pageInkBlobId))
        m["page_ink_blob_id"] = json::u8(*pageInkBlobId);
    if (pageInkAnchors && !pageInkAnchors->isEmpty()) {
        ordered_json arr = ordered_json::array();
        for (const auto& a : *pageInkAnchors)
            arr.push_back({{"id", a.id}, {"block", json::u8(a.blockId)}, {"dy", a.dy}});
        m["page_ink_anchors"] = arr;
    }
    if (pageInkLayoutWidth && *pageInkLayoutWidth > 0)
        m["page_ink_layout_width"] = *pageInkLayoutWidth;
    if (isDeck)
        m["is_deck"] = true;
    if (nonEmpty(origin))
        m["origin"] = json::u8(*origin);
    return m;
}

namespace {
std::optional<QString> str(const ordered_json& m, const char* key)
{
    auto it = m.find(key);
    if (it != m.end() && it->is_string())
        return json::qs(it->get<std::string>());
    return std::nullopt;
}
std::optional<qint64> integer(const ordered_json& m, const char* key)
{
    return jsonWholeNumber(m, key);
}
bool flag(const ordered_json& m, const char* key)
{
    auto it = m.find(key);
    return it != m.end() && it->is_boolean() && it->get<bool>();
}
} // namespace

NoteMeta NoteMeta::fromJson(const ordered_json& m)
{
    NoteMeta meta(str(m, "title").value_or(QStringLiteral("Untitled")));
    if (!m.is_object())
        return meta;
    if (auto it = m.find("aliases"); it != m.end() && it->is_array())
        for (const auto& a : *it)
            if (a.is_string())
                meta.aliases.append(json::qs(a.get<std::string>()));
    meta.createdMs = integer(m, "created_at");
    meta.updatedMs = integer(m, "updated_at");
    meta.hidden = str(m, "status") == QStringLiteral("hidden");
    meta.pinned = flag(m, "pinned");
    meta.kind = migrateKind(str(m, "kind").value_or(QString()));
    meta.headerPresetId = str(m, "header_preset_id");
    meta.subtitle = str(m, "subtitle");
    meta.authorLine = str(m, "author_line");
    meta.abstractText = str(m, "abstract_text");
    meta.coverImageId = str(m, "cover_image_id");
    meta.customPresetId = str(m, "custom_preset_id");
    meta.titleAlign = str(m, "title_align");
    meta.dropCapEnabled = flag(m, "drop_cap_enabled");
    if (auto it = m.find("page_zoom"); it != m.end() && it->is_number())
        meta.pageZoom = it->get<double>();
    meta.dueDateMs = integer(m, "due_date_ms");
    if (!meta.dueDateMs)
        meta.dueDateMs = integer(m, "dueDateMs");
    meta.taskStatus = str(m, "taskStatus");
    meta.taskPriority = str(m, "taskPriority");
    if (auto it = m.find("ai_topic"); it != m.end() && it->is_object())
        meta.aiTopic = *it;
    if (auto it = m.find("style_override"); it != m.end() && it->is_object()) {
        try {
            meta.styleOverride = NoteStyleOverride::fromJson(*it);
        } catch (const JsonTypeError&) {
        }
    }
    if (auto it = m.find("decorations"); it != m.end() && it->is_array()) {
        QList<ordered_json> list;
        for (const auto& d : *it)
            if (d.is_object())
                list.append(d);
        meta.decorations = list;
    }
    meta.pageInkBlobId = str(m, "page_ink_blob_id");
    if (auto it = m.find("page_ink_anchors"); it != m.end() && it->is_array()) {
        QList<PageInkAnchorEntry> anchors;
        for (const auto& a : *it) {
            if (!a.is_object() || !a.contains("id") || !a["id"].is_number() || !a.contains("block")
                || !a["block"].is_string() || !a.contains("dy") || !a["dy"].is_number())
                continue;
            anchors.append({a["id"].get<qint64>(), json::qs(a["block"].get<std::string>()), a["dy"].get<double>()});
        }
        meta.pageInkAnchors = anchors;
    }
    if (auto it = m.find("page_ink_layout_width"); it != m.end() && it->is_number())
        meta.pageInkLayoutWidth = it->get<double>();
    meta.isDeck = flag(m, "is_deck");
    meta.origin = str(m, "origin");
    return meta;
}

} // namespace zn
