#pragma once
#include <QString>

#include <memory>
#include <vector>

namespace zn {

// An attribution is an immutable value laid over a range of attributed text (bold, a link,
// a colour). Attributions are shared through AttributionPtr and never change after they are
// made, so any number of spans, texts and threads may hold the same object.
//
// Contract of every subclass:
// - id(): the attribution's kind. Two attributions of one id may not overlap unless
//   canMergeWith() says so (AttributedSpans reports such an overlap as a conflict).
// - equals(): identity first, then the exact class, then the payload. Never true for an
//   object of another class.
// - hash(): consistent with equals().
// - canMergeWith(): whether a span of this attribution may join a neighbouring or
//   overlapping span of other. Equal neighbouring spans always merge.
class Attribution {
public:
    virtual ~Attribution() = default;
    virtual QString id() const = 0;
    virtual bool equals(const Attribution& other) const = 0;
    virtual size_t hash() const = 0;
    virtual bool canMergeWith(const Attribution& other) const { return equals(other); }
    virtual QString toString() const = 0;
};

using AttributionPtr = std::shared_ptr<const Attribution>;

// Null-safe value comparison of two attribution handles.
bool attributionsEqual(const AttributionPtr& a, const AttributionPtr& b);

// An attribution that is nothing but its id ("bold", "italics", "h1_body", "blockquote").
// Equal to another NamedAttribution of exactly this class with the same id; subclasses
// (the wiki attributions) compare by their own rules.
class NamedAttribution : public Attribution {
public:
    explicit NamedAttribution(QString id) : _id(std::move(id)) {}
    QString id() const override { return _id; }
    bool equals(const Attribution& other) const override;
    size_t hash() const override;
    QString toString() const override { return QStringLiteral("[NamedAttribution]: ") + _id; }

    // Shared instance per id; saves memory when thousands of spans carry "bold".
    // Thread-safe.
    static AttributionPtr get(const QString& id);

private:
    QString _id;
};

// The framework's web-link attribution: one URL. Links of different URLs conflict.
class LinkAttribution : public Attribution {
public:
    explicit LinkAttribution(QString url) : _url(std::move(url)) {}
    const QString& url() const { return _url; }
    QString id() const override { return QStringLiteral("link"); }
    bool equals(const Attribution& other) const override;
    size_t hash() const override;
    QString toString() const override { return QStringLiteral("[LinkAttribution]: ") + _url; }

private:
    QString _url;
};

// An object that stands at one offset of an attributed text (an inline formula) and shows
// as U+FFFC there. Immutable and shared like attributions.
class Placeholder {
public:
    virtual ~Placeholder() = default;
    virtual bool equals(const Placeholder& other) const = 0;
    virtual size_t hash() const = 0;
    virtual QString toString() const = 0;
};

using PlaceholderPtr = std::shared_ptr<const Placeholder>;

bool placeholdersEqual(const PlaceholderPtr& a, const PlaceholderPtr& b);

// A small ordered set of attributions compared by value (the styles at an offset, the
// composer's typing styles). Insertion order is kept; duplicates are ignored.
class AttributionSet {
public:
    AttributionSet() = default;
    AttributionSet(std::initializer_list<AttributionPtr> items);

    bool contains(const AttributionPtr& a) const;
    bool containsId(const QString& id) const;
    // True when it was not there yet.
    bool insert(const AttributionPtr& a);
    // True when it was there.
    bool remove(const AttributionPtr& a);
    void clear() { _items.clear(); }
    bool isEmpty() const { return _items.empty(); }
    int size() const { return int(_items.size()); }
    const std::vector<AttributionPtr>& items() const { return _items; }
    auto begin() const { return _items.begin(); }
    auto end() const { return _items.end(); }
    // Same members, any order.
    bool operator==(const AttributionSet& other) const;

private:
    std::vector<AttributionPtr> _items;
};

// Hash combiner used by every value class of the editor model.
inline size_t hashCombine(size_t seed, size_t value)
{
    return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

} // namespace zn
