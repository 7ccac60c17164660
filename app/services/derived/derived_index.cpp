#include "services/derived/derived_index.h"

#include "utils/clock.h"

#include <QDateTime>
#include <nlohmann/json.hpp>

#include <cmath>

namespace zn {
namespace {

using ojson = nlohmann::ordered_json;

[[noreturn]] void indexFail(const std::string& what)
{
    throw DerivedIndexFormatError("derived index: " + what);
}

const ojson* objectMember(const ojson& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

QString textOr(const ojson& object, const char* key, const QString& fallback = QString())
{
    const ojson* v = objectMember(object, key);
    if (!v)
        return fallback;
    if (!v->is_string())
        indexFail(std::string("\"") + key + "\" is not text");
    return QString::fromStdString(v->get<std::string>());
}

std::optional<QString> optText(const ojson& object, const char* key)
{
    if (!objectMember(object, key))
        return std::nullopt;
    return textOr(object, key);
}

qint64 wholeOr(const ojson& object, const char* key, qint64 fallback)
{
    const ojson* v = objectMember(object, key);
    if (!v)
        return fallback;
    if (v->is_number_integer())
        return v->get<qint64>();
    if (v->is_number_unsigned())
        return qint64(v->get<quint64>());
    if (v->is_number_float()) {
        const double d = v->get<double>();
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.0e18)
            return qint64(d);
    }
    indexFail(std::string("\"") + key + "\" is not a whole number");
}

const ojson& requireObject(const ojson& v, const char* what)
{
    if (!v.is_object())
        indexFail(std::string(what) + " is not an object");
    return v;
}

void putBase(ojson& out, const QString& noteId, qint64 updatedAt)
{
    out["note_id"] = noteId.toStdString();
    out["updated_at"] = updatedAt;
}

template <typename Entry>
void readGroup(const ojson& root, const char* key, OrderedMap<std::vector<Entry>>& into)
{
    const ojson* section = objectMember(root, key);
    if (!section)
        return;
    requireObject(*section, key);
    for (auto it = section->begin(); it != section->end(); ++it) {
        if (!it->is_array())
            indexFail(std::string(key) + " list is not an array");
        auto& list = into[QString::fromStdString(it.key())];
        for (const ojson& element : *it)
            list.push_back(Entry::fromJson(requireObject(element, key)));
    }
}

template <typename Entry>
ojson writeGroup(const OrderedMap<std::vector<Entry>>& map)
{
    ojson out = ojson::object();
    for (const auto& [key, list] : map) {
        ojson array = ojson::array();
        for (const Entry& e : list)
            array.push_back(e.toJson());
        out[key.toStdString()] = std::move(array);
    }
    return out;
}

template <typename Entry>
void countGroup(const OrderedMap<std::vector<Entry>>& map, qint64& keys, qint64& entries)
{
    keys = map.size();
    entries = 0;
    for (const auto& item : map)
        entries += qint64(item.second.size());
}

} // namespace

// ---- entries ----

ojson SearchIndexEntry::toJson() const
{
    ojson out = ojson::object();
    putBase(out, noteId, updatedAt);
    out["title"] = title.toStdString();
    out["plain_text"] = plainText.toStdString();
    if (headings && !headings->isEmpty()) {
        ojson list = ojson::array();
        for (const QString& h : *headings)
            list.push_back(h.toStdString());
        out["headings"] = std::move(list);
    }
    return out;
}

SearchIndexEntry SearchIndexEntry::fromJson(const ojson& json)
{
    requireObject(json, "search entry");
    SearchIndexEntry e;
    e.noteId = textOr(json, "note_id");
    e.updatedAt = wholeOr(json, "updated_at", 0);
    e.title = textOr(json, "title");
    e.plainText = textOr(json, "plain_text");
    if (const ojson* h = objectMember(json, "headings")) {
        if (!h->is_array())
            indexFail("\"headings\" is not a list");
        QStringList list;
        for (const ojson& item : *h)
            list.append(item.is_string() ? QString::fromStdString(item.get<std::string>())
                                         : QString::fromStdString(item.dump()));
        e.headings = list;
    }
    return e;
}

ojson TagIndexEntry::toJson() const
{
    ojson out = ojson::object();
    putBase(out, noteId, updatedAt);
    out["tag_id"] = tagId.toStdString();
    out["is_static"] = isStatic;
    if (confidence)
        out["confidence"] = *confidence;
    return out;
}

TagIndexEntry TagIndexEntry::fromJson(const ojson& json)
{
    TagIndexEntry e;
    e.noteId = textOr(json, "note_id");
    e.updatedAt = wholeOr(json, "updated_at", 0);
    e.tagId = textOr(json, "tag_id");
    if (const ojson* s = objectMember(json, "is_static")) {
        if (!s->is_boolean())
            indexFail("\"is_static\" is not a boolean");
        e.isStatic = s->get<bool>();
    }
    if (const ojson* c = objectMember(json, "confidence")) {
        if (!c->is_number())
            indexFail("\"confidence\" is not a number");
        e.confidence = c->get<double>();
    }
    return e;
}

ojson ResourceIndexEntry::toJson() const
{
    ojson out = ojson::object();
    putBase(out, noteId, updatedAt);
    out["resource_id"] = resourceId.toStdString();
    out["resource_type"] = resourceType.toStdString();
    if (blockId)
        out["block_id"] = blockId->toStdString();
    return out;
}

ResourceIndexEntry ResourceIndexEntry::fromJson(const ojson& json)
{
    ResourceIndexEntry e;
    e.noteId = textOr(json, "note_id");
    e.updatedAt = wholeOr(json, "updated_at", 0);
    e.resourceId = textOr(json, "resource_id");
    e.resourceType = textOr(json, "resource_type", QStringLiteral("unknown"));
    e.blockId = optText(json, "block_id");
    return e;
}

ojson BacklinkIndexEntry::toJson() const
{
    ojson out = ojson::object();
    putBase(out, noteId, updatedAt);
    out["target_note_id"] = targetNoteId.toStdString();
    if (targetBlockId)
        out["target_block_id"] = targetBlockId->toStdString();
    out["ref_id"] = refId.toStdString();
    if (context)
        out["context"] = context->toStdString();
    return out;
}

BacklinkIndexEntry BacklinkIndexEntry::fromJson(const ojson& json)
{
    BacklinkIndexEntry e;
    e.noteId = textOr(json, "note_id");
    e.updatedAt = wholeOr(json, "updated_at", 0);
    e.targetNoteId = textOr(json, "target_note_id");
    e.targetBlockId = optText(json, "target_block_id");
    e.refId = textOr(json, "ref_id");
    e.context = optText(json, "context");
    return e;
}

// ---- the index ----

DerivedIndex::DerivedIndex() : builtAt(Clock::system().nowMs()) {}

DerivedIndex::DerivedIndex(BacklinkMap backlinks, ResourceMap resources, TagMap tags, SearchMap search, int version,
                           qint64 builtAt)
    : version(version), builtAt(builtAt), backlinks(std::move(backlinks)), resources(std::move(resources)),
      tags(std::move(tags)), search(std::move(search))
{
}

const QHash<QString, std::vector<BacklinkIndexEntry>>& DerivedIndex::outgoing() const
{
    if (!_outgoing) {
        QHash<QString, std::vector<BacklinkIndexEntry>> map;
        for (const auto& item : backlinks)
            for (const BacklinkIndexEntry& e : item.second)
                map[e.noteId].push_back(e);
        _outgoing = std::move(map);
    }
    return *_outgoing;
}

std::vector<BacklinkIndexEntry> DerivedIndex::getBacklinksTo(const QString& noteId) const
{
    const auto* list = backlinks.find(noteId);
    return list ? *list : std::vector<BacklinkIndexEntry>{};
}

std::vector<BacklinkIndexEntry> DerivedIndex::getOutgoingLinksFrom(const QString& noteId) const
{
    return outgoing().value(noteId);
}

int DerivedIndex::getInDegree(const QString& noteId) const
{
    const auto* list = backlinks.find(noteId);
    return list ? int(list->size()) : 0;
}

int DerivedIndex::getOutDegree(const QString& noteId) const
{
    auto it = outgoing().constFind(noteId);
    return it == outgoing().constEnd() ? 0 : int(it->size());
}

std::vector<TagIndexEntry> DerivedIndex::getNotesWithTag(const QString& tagId) const
{
    const auto* list = tags.find(tagId);
    return list ? *list : std::vector<TagIndexEntry>{};
}

QStringList DerivedIndex::getTagsForNote(const QString& noteId) const
{
    QStringList out;
    for (const auto& [tag, list] : tags) {
        for (const TagIndexEntry& e : list) {
            if (e.noteId == noteId) {
                out.append(tag);
                break;
            }
        }
    }
    return out;
}

QMap<QString, qint64> DerivedIndex::stats() const
{
    QMap<QString, qint64> out;
    countGroup(backlinks, out[QStringLiteral("backlink_targets")], out[QStringLiteral("backlink_entries")]);
    countGroup(resources, out[QStringLiteral("resource_ids")], out[QStringLiteral("resource_entries")]);
    countGroup(tags, out[QStringLiteral("tag_ids")], out[QStringLiteral("tag_entries")]);
    out[QStringLiteral("search_entries")] = search.size();
    return out;
}

ojson DerivedIndex::toJson() const
{
    ojson out = ojson::object();
    out["version"] = version;
    out["built_at"] = builtAt;
    out["backlinks"] = writeGroup(backlinks);
    out["resources"] = writeGroup(resources);
    out["tags"] = writeGroup(tags);
    ojson s = ojson::object();
    for (const auto& [id, entry] : search)
        s[id.toStdString()] = entry.toJson();
    out["search"] = std::move(s);
    return out;
}

DerivedIndex DerivedIndex::fromJson(const ojson& json)
{
    requireObject(json, "derived index");
    const qint64 version = wholeOr(json, "version", 1);
    const qint64 builtAt = wholeOr(json, "built_at", 0);
    BacklinkMap backlinks;
    ResourceMap resources;
    TagMap tags;
    SearchMap search;
    readGroup(json, "backlinks", backlinks);
    readGroup(json, "resources", resources);
    readGroup(json, "tags", tags);
    if (const ojson* section = objectMember(json, "search")) {
        requireObject(*section, "search");
        for (auto it = section->begin(); it != section->end(); ++it)
            search.insertOrReplace(QString::fromStdString(it.key()), SearchIndexEntry::fromJson(*it));
    }
    return DerivedIndex(std::move(backlinks), std::move(resources), std::move(tags), std::move(search),
                        int(version), builtAt);
}

} // namespace zn
