#pragma once
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>
#include <nlohmann/json_fwd.hpp>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace zn {

// A value of the wrong kind in a stored derived index: the whole read fails.
class DerivedIndexFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SearchIndexEntry {
    QString noteId;
    qint64 updatedAt = 0;
    QString title;
    QString plainText;
    std::optional<QStringList> headings; // absent rather than empty

    nlohmann::ordered_json toJson() const;
    static SearchIndexEntry fromJson(const nlohmann::ordered_json& json);
    bool operator==(const SearchIndexEntry&) const = default;
};

struct TagIndexEntry {
    QString noteId;
    qint64 updatedAt = 0;
    QString tagId;
    bool isStatic = true;
    std::optional<double> confidence;

    nlohmann::ordered_json toJson() const;
    static TagIndexEntry fromJson(const nlohmann::ordered_json& json);
    bool operator==(const TagIndexEntry&) const = default;
};

struct ResourceIndexEntry {
    QString noteId;
    qint64 updatedAt = 0;
    QString resourceId;
    QString resourceType = QStringLiteral("unknown");
    std::optional<QString> blockId;

    nlohmann::ordered_json toJson() const;
    static ResourceIndexEntry fromJson(const nlohmann::ordered_json& json);
    bool operator==(const ResourceIndexEntry&) const = default;
};

struct BacklinkIndexEntry {
    QString noteId; // the linking note
    qint64 updatedAt = 0;
    QString targetNoteId;
    std::optional<QString> targetBlockId;
    QString refId;
    std::optional<QString> context;

    nlohmann::ordered_json toJson() const;
    static BacklinkIndexEntry fromJson(const nlohmann::ordered_json& json);
    bool operator==(const BacklinkIndexEntry&) const = default;
};

// A map that keeps insertion order; replacing a value keeps its place, a new key goes last.
template <typename V>
class OrderedMap {
public:
    using Item = std::pair<QString, V>;

    bool contains(const QString& key) const { return _pos.contains(key); }
    int size() const { return int(_items.size()); }
    bool empty() const { return _items.empty(); }
    const V* find(const QString& key) const
    {
        auto it = _pos.constFind(key);
        return it == _pos.constEnd() ? nullptr : &_items[size_t(*it)].second;
    }
    V* find(const QString& key)
    {
        auto it = _pos.constFind(key);
        return it == _pos.constEnd() ? nullptr : &_items[size_t(*it)].second;
    }
    V& operator[](const QString& key)
    {
        if (V* v = find(key))
            return *v;
        _pos.insert(key, int(_items.size()));
        _items.emplace_back(key, V{});
        return _items.back().second;
    }
    void insertOrReplace(const QString& key, V value) { (*this)[key] = std::move(value); }
    void remove(const QString& key)
    {
        if (!_pos.contains(key))
            return;
        removeIf([&key](const Item& item) { return item.first == key; });
    }
    // Drops the items the predicate picks, keeping the order of the rest.
    template <typename Pred>
    void removeIf(Pred pred)
    {
        if (std::none_of(_items.begin(), _items.end(), [&pred](const Item& item) { return pred(item); }))
            return;
        std::vector<Item> kept;
        kept.reserve(_items.size());
        for (auto& item : _items)
            if (!pred(item))
                kept.push_back(std::move(item));
        _items = std::move(kept);
        _pos.clear();
        for (size_t i = 0; i < _items.size(); ++i)
            _pos.insert(_items[i].first, int(i));
    }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }
    auto begin() { return _items.begin(); }
    auto end() { return _items.end(); }
    QStringList keys() const
    {
        QStringList out;
        out.reserve(size());
        for (const auto& item : _items)
            out.append(item.first);
        return out;
    }
    bool operator==(const OrderedMap& other) const { return _items == other._items; }

private:
    std::vector<Item> _items;
    QHash<QString, int> _pos;
};

using BacklinkMap = OrderedMap<std::vector<BacklinkIndexEntry>>;
using ResourceMap = OrderedMap<std::vector<ResourceIndexEntry>>;
using TagMap = OrderedMap<std::vector<TagIndexEntry>>;
using SearchMap = OrderedMap<SearchIndexEntry>;

// What the notes of a vault say about each other, rebuilt from the notes whenever it is
// missing or of another version: links, resource uses, tag assignments and a plain-text
// search record per note. Nothing in it is authoritative. Every list in the three grouped
// maps is non-empty. The outgoing-link view is derived on demand and must be dropped
// (dropOutgoing) by whoever changes `backlinks`. Not thread-safe; one owner.
class DerivedIndex {
public:
    static constexpr int kVersion = 2;

    DerivedIndex();
    DerivedIndex(BacklinkMap backlinks, ResourceMap resources, TagMap tags, SearchMap search, int version,
                 qint64 builtAt);
    static DerivedIndex empty() { return {}; }

    int version = kVersion;
    qint64 builtAt = 0;
    BacklinkMap backlinks;
    ResourceMap resources;
    TagMap tags;
    SearchMap search;

    std::vector<BacklinkIndexEntry> getBacklinksTo(const QString& noteId) const;
    std::vector<BacklinkIndexEntry> getOutgoingLinksFrom(const QString& noteId) const;
    int getInDegree(const QString& noteId) const;
    int getOutDegree(const QString& noteId) const;
    std::vector<TagIndexEntry> getNotesWithTag(const QString& tagId) const;
    QStringList getTagsForNote(const QString& noteId) const;
    QMap<QString, qint64> stats() const;
    void dropOutgoing() { _outgoing.reset(); }

    // The stored form: the one writer and the one reader. fromJson throws
    // DerivedIndexFormatError and never yields a partly read index.
    nlohmann::ordered_json toJson() const;
    static DerivedIndex fromJson(const nlohmann::ordered_json& json);

private:
    const QHash<QString, std::vector<BacklinkIndexEntry>>& outgoing() const;
    mutable std::optional<QHash<QString, std::vector<BacklinkIndexEntry>>> _outgoing;
};

} // namespace zn
