#include "core/editor/node_metadata.h"

#include "core/editor/codec/json_variant.h"

namespace zn {

NodeMetadata::NodeMetadata(std::initializer_list<QPair<QString, QVariant>> entries)
{
    for (const auto& e : entries)
        set(e.first, e.second);
}

int NodeMetadata::indexOf(const QString& key) const
{
    for (int i = 0; i < _entries.size(); ++i)
        if (_entries[i].first == key)
            return i;
    return -1;
}

QVariant NodeMetadata::value(const QString& key) const
{
    const int i = indexOf(key);
    return i < 0 ? QVariant() : _entries[i].second;
}

AttributionPtr NodeMetadata::attribution(const QString& key) const
{
    const QVariant v = value(key);
    if (v.metaType() != QMetaType::fromType<AttributionPtr>())
        return nullptr;
    return v.value<AttributionPtr>();
}

QString NodeMetadata::string(const QString& key) const
{
    const QVariant v = value(key);
    return v.typeId() == QMetaType::QString ? v.toString() : QString();
}

void NodeMetadata::set(const QString& key, const QVariant& value)
{
    const int i = indexOf(key);
    if (i >= 0)
        _entries[i].second = value;
    else
        _entries.append({key, value});
}

void NodeMetadata::setAttribution(const QString& key, const AttributionPtr& attribution)
{
    set(key, fromAttribution(attribution));
}

bool NodeMetadata::remove(const QString& key)
{
    const int i = indexOf(key);
    if (i < 0)
        return false;
    _entries.removeAt(i);
    return true;
}

QStringList NodeMetadata::keys() const
{
    QStringList out;
    for (const auto& e : _entries)
        out << e.first;
    return out;
}

bool NodeMetadata::valuesEqual(const QVariant& a, const QVariant& b)
{
    const auto attrType = QMetaType::fromType<AttributionPtr>();
    if (a.metaType() == attrType || b.metaType() == attrType) {
        if (a.metaType() != b.metaType())
            return false;
        return attributionsEqual(a.value<AttributionPtr>(), b.value<AttributionPtr>());
    }
    const auto objectType = QMetaType::fromType<OrderedJsonObject>();
    if (a.metaType() == objectType || b.metaType() == objectType) {
        // An ordered object equals another object (ordered or a plain map) with the same members.
        const auto ja = variantJsonObject(a);
        const auto jb = variantJsonObject(b);
        return ja && jb && jsonEquivalent(*ja, *jb);
    }
    if (a.typeId() == QMetaType::QVariantList && b.typeId() == QMetaType::QVariantList) {
        const auto la = a.toList();
        const auto lb = b.toList();
        if (la.size() != lb.size())
            return false;
        for (int i = 0; i < la.size(); ++i)
            if (!valuesEqual(la[i], lb[i]))
                return false;
        return true;
    }
    if (a.typeId() == QMetaType::QVariantMap && b.typeId() == QMetaType::QVariantMap) {
        const auto ma = a.toMap();
        const auto mb = b.toMap();
        if (ma.size() != mb.size())
            return false;
        for (auto it = ma.begin(); it != ma.end(); ++it) {
            auto jt = mb.find(it.key());
            if (jt == mb.end() || !valuesEqual(it.value(), jt.value()))
                return false;
        }
        return true;
    }
    return a == b;
}

bool NodeMetadata::operator==(const NodeMetadata& other) const
{
    if (_entries.size() != other._entries.size())
        return false;
    for (const auto& e : _entries) {
        const int j = other.indexOf(e.first);
        if (j < 0 || !valuesEqual(e.second, other._entries[j].second))
            return false;
    }
    return true;
}

} // namespace zn
