#include "core/editor/attribution.h"

#include <QHash>

#include <mutex>
#include <typeinfo>

namespace zn {

bool attributionsEqual(const AttributionPtr& a, const AttributionPtr& b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return a->equals(*b);
}

bool placeholdersEqual(const PlaceholderPtr& a, const PlaceholderPtr& b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return a->equals(*b);
}

bool NamedAttribution::equals(const Attribution& other) const
{
    if (this == &other)
        return true;
    if (typeid(other) != typeid(NamedAttribution) || typeid(*this) != typeid(NamedAttribution))
        return false;
    return static_cast<const NamedAttribution&>(other)._id == _id;
}

size_t NamedAttribution::hash() const { return qHash(_id); }

AttributionPtr NamedAttribution::get(const QString& id)
{
    // One cache for every document, and a const copy of a document may be read (exported,
    // serialised) on a worker: locked. It never shrinks (ids are a small fixed vocabulary).
    static std::mutex lock;
    static QHash<QString, AttributionPtr> cache;
    const std::lock_guard guard(lock);
    auto it = cache.find(id);
    if (it != cache.end())
        return it.value();
    auto a = std::make_shared<const NamedAttribution>(id);
    cache.insert(id, a);
    return a;
}

bool LinkAttribution::equals(const Attribution& other) const
{
    if (this == &other)
        return true;
    if (typeid(other) != typeid(LinkAttribution))
        return false;
    return static_cast<const LinkAttribution&>(other)._url == _url;
}

size_t LinkAttribution::hash() const { return hashCombine(qHash(QStringLiteral("link")), qHash(_url)); }

AttributionSet::AttributionSet(std::initializer_list<AttributionPtr> items)
{
    for (const auto& a : items)
        insert(a);
}

bool AttributionSet::contains(const AttributionPtr& a) const
{
    for (const auto& x : _items)
        if (attributionsEqual(x, a))
            return true;
    return false;
}

bool AttributionSet::containsId(const QString& id) const
{
    for (const auto& x : _items)
        if (x->id() == id)
            return true;
    return false;
}

bool AttributionSet::insert(const AttributionPtr& a)
{
    if (!a || contains(a))
        return false;
    _items.push_back(a);
    return true;
}

bool AttributionSet::remove(const AttributionPtr& a)
{
    for (auto it = _items.begin(); it != _items.end(); ++it) {
        if (attributionsEqual(*it, a)) {
            _items.erase(it);
            return true;
        }
    }
    return false;
}

bool AttributionSet::operator==(const AttributionSet& other) const
{
    if (_items.size() != other._items.size())
        return false;
    for (const auto& a : _items)
        if (!other.contains(a))
            return false;
    return true;
}

} // namespace zn
