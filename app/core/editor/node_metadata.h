#pragma once
#include "core/editor/attribution.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

namespace zn {

// The metadata map of a document node: text keys to values, in insertion order (stored
// formats write the keys in this order). A value is a JSON-like QVariant (number, text,
// bool, list, map, null) or an attribution handle (AttributionPtr, e.g. "blockType" holds
// a NamedAttribution); extension kinds may store their own value types. A JSON object read
// from a stored format is an OrderedJsonObject (codec/json_variant.h), which keeps its
// member order; a QVariantMap is accepted too but sorts its keys. Maps are small, so
// lookups are linear. A value type; equality is deep and compares attributions by value.
class NodeMetadata {
public:
    NodeMetadata() = default;
    NodeMetadata(std::initializer_list<QPair<QString, QVariant>> entries);

    bool contains(const QString& key) const { return indexOf(key) >= 0; }
    // The value, or an invalid QVariant when absent.
    QVariant value(const QString& key) const;
    // The attribution stored under key, or null when absent or not an attribution.
    AttributionPtr attribution(const QString& key) const;
    // A string value, or an empty string.
    QString string(const QString& key) const;
    // Sets the value; a new key goes to the end, an existing key keeps its place.
    void set(const QString& key, const QVariant& value);
    void setAttribution(const QString& key, const AttributionPtr& attribution);
    bool remove(const QString& key);

    QStringList keys() const;
    const QList<QPair<QString, QVariant>>& entries() const { return _entries; }
    int size() const { return int(_entries.size()); }
    bool isEmpty() const { return _entries.isEmpty(); }

    bool operator==(const NodeMetadata& other) const;
    bool operator!=(const NodeMetadata& other) const { return !(*this == other); }

    static QVariant fromAttribution(const AttributionPtr& a) { return QVariant::fromValue(a); }
    // Deep equality of two metadata values (attributions by value, lists and maps item by
    // item, JSON objects by their members in any order, an OrderedJsonObject against a map too).
    static bool valuesEqual(const QVariant& a, const QVariant& b);

private:
    int indexOf(const QString& key) const;
    QList<QPair<QString, QVariant>> _entries;
};

} // namespace zn

Q_DECLARE_METATYPE(zn::AttributionPtr)
