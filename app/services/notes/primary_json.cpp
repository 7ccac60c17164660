#include "services/notes/primary_json.h"

#include "models/json_read.h"
#include "utils/json_number.h"
#include "utils/sha256.h"
#include "utils/utf16_order.h"

#include <algorithm>

namespace zn {

using nlohmann::ordered_json;

namespace {

QString sha256HexOf(const std::string& bytes) { return sha256Hex(QByteArrayView(bytes.data(), qsizetype(bytes.size()))); }

std::string compactJson(const ordered_json& value)
{
    return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

std::vector<const std::pair<const std::string, ordered_json>*> sortedMembers(const ordered_json& obj)
{
    std::vector<const std::pair<const std::string, ordered_json>*> members;
    members.reserve(obj.size());
    for (const auto& kv : obj.get_ref<const ordered_json::object_t&>())
        members.push_back(&kv);
    std::sort(members.begin(), members.end(), [](auto* l, auto* r) { return utf16Less(l->first, r->first); });
    return members;
}

bool isEmptyContainer(const ordered_json& v) { return (v.is_object() || v.is_array()) && v.empty(); }

enum class Kind { null, boolean, integer, real, string, array, object, other };
Kind kindOf(const ordered_json& v)
{
    if (v.is_null()) return Kind::null;
    if (v.is_boolean()) return Kind::boolean;
    if (v.is_number_integer()) return Kind::integer;
    if (v.is_number_float()) return Kind::real;
    if (v.is_string()) return Kind::string;
    if (v.is_array()) return Kind::array;
    if (v.is_object()) return Kind::object;
    return Kind::other;
}

void walkDiff(const ordered_json& a, const ordered_json& b, const std::string& path, QStringList& out)
{
    if (out.size() >= 8)
        return;
    if (a.is_object() && b.is_object()) {
        std::vector<std::string> keys;
        for (const auto& kv : a.get_ref<const ordered_json::object_t&>())
            keys.push_back(kv.first);
        for (const auto& kv : b.get_ref<const ordered_json::object_t&>())
            if (!a.contains(kv.first))
                keys.push_back(kv.first);
        std::sort(keys.begin(), keys.end(), utf16Less);
        for (const auto& k : keys) {
            if (out.size() >= 8)
                return;
            const bool inA = a.contains(k), inB = b.contains(k);
            if (inA && inB)
                walkDiff(a.at(k), b.at(k), path + "." + k, out);
            else if (inB)
                out << json::qs(path + "." + k + "=only-B");
            else
                out << json::qs(path + "." + k + "=only-A");
        }
        return;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() == b.size()) {
            for (size_t i = 0; i < a.size() && out.size() < 8; ++i)
                walkDiff(a[i], b[i], path + "[" + std::to_string(i) + "]", out);
        } else {
            out << json::qs(path + "=len(" + std::to_string(a.size()) + "/" + std::to_string(b.size()) + ")");
        }
        return;
    }
    if (kindOf(a) == kindOf(b) && a == b)
        return;
    out << json::qs(path + "=neq");
}

void mix(quint64& h, quint64 v) { h = (h ^ v) * 0x100000001B3ULL + (h >> 29); }
quint64 hashOf(const QString& s) { return qHash(s, 0x5bd1e995); }
quint64 hashOf(const std::optional<QString>& s) { return s ? hashOf(*s) : 0x9e3779b97f4a7c15ULL; }
template <typename T>
quint64 hashOpt(const std::optional<T>& v) { return v ? quint64(qHash(*v)) * 31 + 1 : 0x9e3779b97f4a7c15ULL; }

QString numberText(double v) { return json::shortestDouble(v); }
QString fixed(double v, int digits) { return QString::number(v, 'f', digits); }
QString textOrNull(const std::optional<QString>& v) { return v ? *v : QStringLiteral("null"); }

QString decorationSignature(const std::optional<QList<ordered_json>>& decorations)
{
    if (!decorations)
        return {};
    QStringList items;
    for (const auto& d : *decorations) {
        auto num = [](const ordered_json& obj, const char* key, double def) {
            if (obj.is_object()) {
                auto it = obj.find(key);
                if (it != obj.end() && it->is_number())
                    return it->get<double>();
            }
            return def;
        };
        auto text = [](const ordered_json& obj, const char* key) -> std::optional<QString> {
            if (obj.is_object()) {
                auto it = obj.find(key);
                if (it != obj.end() && it->is_string())
                    return json::qs(it->get<std::string>());
            }
            return std::nullopt;
        };
        const ordered_json anchor = d.is_object() && d.contains("anchor") ? d["anchor"] : ordered_json();
        const ordered_json transform = d.is_object() && d.contains("transform") ? d["transform"] : ordered_json();
        QString extras;
        if (d.is_object() && d.contains("extras") && d["extras"].is_object())
            extras = json::qs(compactJson(d["extras"]));
        items << QStringList{text(d, "id").value_or(QString()), text(anchor, "rel").value_or(QStringLiteral("free")),
                             text(anchor, "block_id").value_or(QStringLiteral("-")), fixed(num(anchor, "dx", 0), 1),
                             fixed(num(anchor, "dy", 0), 1), fixed(num(transform, "scale", 1), 2),
                             fixed(num(transform, "rotation", 0), 2), extras}
                     .join(u':');
    }
    return items.join(u',');
}

QString anchorSignature(const std::optional<QList<PageInkAnchorEntry>>& anchors)
{
    if (!anchors || anchors->isEmpty())
        return {};
    auto sorted = *anchors;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& l, const auto& r) { return l.id < r.id; });
    QStringList items;
    for (const auto& a : sorted)
        items << QString::number(a.id) + u':' + a.blockId + u':' + fixed(a.dy, 1);
    return items.join(u',');
}

} // namespace

ordered_json canonicalizeJson(const ordered_json& value)
{
    if (value.is_object()) {
        ordered_json out = ordered_json::object();
        auto& target = out.get_ref<ordered_json::object_t&>();
        const auto members = sortedMembers(value);
        target.reserve(members.size());
        for (const auto* kv : members) {
            ordered_json c = canonicalizeJson(kv->second);
            if (isEmptyContainer(c))
                continue;
            // Keys are unique and already in order: append without the map's linear lookup.
            target.std::vector<std::pair<const std::string, ordered_json>>::emplace_back(kv->first, std::move(c));
        }
        return out;
    }
    if (value.is_array()) {
        ordered_json out = ordered_json::array();
        auto& arr = out.get_ref<ordered_json::array_t&>();
        arr.reserve(value.size());
        for (const auto& el : value)
            arr.push_back(canonicalizeJson(el));
        return out;
    }
    return value;
}

QString compactJsonSha256(const ordered_json& value) { return sha256HexOf(compactJson(value)); }

QString canonHashOf(const ordered_json& document) { return sha256HexOf(compactJson(canonicalizeJson(document))); }

QStringList diffPaths(const ordered_json& a, const ordered_json& b)
{
    QStringList out;
    walkDiff(a, b, "$", out);
    return out;
}

ordered_json buildV2PrimaryJson(const ordered_json& doc, const NoteEntry& entry, const QString& noteId, qint64 nowMs,
                                const TagCreatedAtMap* diskTagCreatedAt, std::optional<qint64> overrideUpdatedAt)
{
    const NoteMeta& meta = entry.meta;
    const qint64 updatedAt = overrideUpdatedAt.value_or(nowMs);

    ordered_json out = ordered_json::object();
    out["format"] = "duzovu.primary";
    out["schema_version"] = 2;
    out["note_id"] = json::u8(noteId);
    out["meta"] = meta.toJson(updatedAt);

    ordered_json d = ordered_json::object();
    auto& dm = d.get_ref<ordered_json::object_t&>();
    dm.emplace("payload_kind", "blocks_v2_primary");
    if (doc.is_object()) {
        for (const auto& kv : doc.get_ref<const ordered_json::object_t&>()) {
            if (kv.first == "payload_kind")
                d["payload_kind"] = kv.second;
            else
                dm.std::vector<std::pair<const std::string, ordered_json>>::emplace_back(kv.first, kv.second);
        }
    }
    out["doc"] = std::move(d);

    out["security"] = {
        {"secondary_lock", {{"required", meta.hasNp}, {"title_visible", true}, {"cache_policy", "session"}}},
        {"access", ordered_json::object()},
        {"rules_version", 1}};
    out["resources"] = {{"registry_version", 1},
                        {"items", ordered_json::object()},
                        {"inline_refs", ordered_json::array()},
                        {"attachments", ordered_json::array()}};
    out["refs"] = {{"declared", ordered_json::object()}};

    ordered_json tags = ordered_json::object();
    if (meta.tagsV2) {
        ordered_json assignments = ordered_json::array();
        for (const auto& a : meta.tagsV2->assignments)
            assignments.push_back(a.toJson());
        tags["assignments"] = std::move(assignments);
        tags["policy"] = meta.tagsV2->policy.toJson();
    } else {
        ordered_json assignments = ordered_json::array();
        for (const auto& name : meta.tags) {
            const qint64 created = diskTagCreatedAt ? diskTagCreatedAt->value(name, updatedAt) : updatedAt;
            assignments.push_back({{"tag_id", json::u8(name)},
                                   {"kind", "static"},
                                   {"source", "user"},
                                   {"confirmed", true},
                                   {"created_at", created}});
        }
        tags["assignments"] = std::move(assignments);
        tags["policy"] = {{"dynamic_enabled", true}, {"allow_multi_parent", false}};
    }
    tags["styles"] = ordered_json::object();
    out["tags"] = std::move(tags);
    return out;
}

quint64 computeFingerprint(const NoteEntry& entry)
{
    const NoteMeta& m = entry.meta;
    quint64 h = 0xcbf29ce484222325ULL;
    mix(h, hashOf(m.title));
    mix(h, hashOf(m.deriveTagsFromV2().join(u'|')));
    if (!entry.filePath.endsWith(QLatin1String(".md.enc")))
        mix(h, hashOf(entry.text()));
    mix(h, m.pinned);
    mix(h, m.hidden);
    mix(h, m.enc);
    mix(h, quint64(m.kind));
    mix(h, m.hasNp);
    mix(h, hashOf(m.coverImageId));
    mix(h, hashOf(m.subtitle));
    mix(h, hashOf(m.authorLine));
    mix(h, hashOf(m.abstractText));
    mix(h, hashOf(m.titleAlign));
    mix(h, hashOf(m.headerPresetId));
    mix(h, hashOf(m.customPresetId));
    mix(h, m.dropCapEnabled);
    mix(h, qHash(m.pageZoom));
    mix(h, hashOpt(m.dueDateMs));
    mix(h, hashOf(m.taskStatus));
    mix(h, hashOf(m.taskPriority));
    mix(h, hashOpt(m.remindAtMs));
    mix(h, m.styleOverride ? hashOf(m.styleOverride->toCanonicalString()) : 0x51ULL);
    return h;
}

TagCreatedAtMap parseTagCreatedAt(const ordered_json& primaryJson)
{
    TagCreatedAtMap out;
    if (!primaryJson.is_object())
        return out;
    auto tags = primaryJson.find("tags");
    if (tags == primaryJson.end() || !tags->is_object())
        return out;
    auto assignments = tags->find("assignments");
    if (assignments == tags->end() || !assignments->is_array())
        return out;
    for (const auto& a : *assignments) {
        if (!a.is_object())
            continue;
        auto id = a.find("tag_id");
        auto created = a.find("created_at");
        if (id == a.end() || !id->is_string() || created == a.end())
            continue;
        const std::optional<qint64> createdAt = jsonWholeNumber(*created);
        if (!createdAt)
            continue;
        out.insert(json::qs(id->get<std::string>()), *createdAt);
    }
    return out;
}

QString primaryJsonWriteSignature(const ordered_json& doc, const NoteMeta& m)
{
    QStringList parts;
    parts << textOrNull(m.headerPresetId) << (m.dropCapEnabled ? QStringLiteral("true") : QStringLiteral("false"))
          << textOrNull(m.subtitle) << textOrNull(m.authorLine) << textOrNull(m.abstractText)
          << textOrNull(m.coverImageId)
          << (m.styleOverride ? m.styleOverride->toCanonicalString() : QString())
          << decorationSignature(m.decorations) << numberText(m.pageZoom) << textOrNull(m.pageInkBlobId)
          << anchorSignature(m.pageInkAnchors)
          << (m.pageInkLayoutWidth ? numberText(*m.pageInkLayoutWidth) : QStringLiteral("null"));
    return sha256HexOf(compactJson(doc)) + parts.join(u'|');
}

int primaryJsonRootLength(const ordered_json& document)
{
    if (!document.is_object())
        return -1;
    auto d = document.find("doc");
    if (d == document.end() || !d->is_object())
        return -1;
    auto r = d->find("root");
    if (r == d->end() || !r->is_array())
        return -1;
    return int(r->size());
}

} // namespace zn
