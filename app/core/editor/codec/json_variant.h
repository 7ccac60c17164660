#pragma once
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

namespace zn {

using OrderedJson = nlohmann::ordered_json;

// UTF-8 bridges between QString and the JSON library's strings.
inline std::string toStd(const QString& s) { return s.toStdString(); }
inline QString fromStd(const std::string& s) { return QString::fromStdString(s); }

// A JSON object inside a JSON-like QVariant (node metadata such as canvas data, diagram
// options, ink attributes) that keeps its members in stored order, at every depth; a
// QVariantMap would sort them. Immutable and shared, so copies are cheap. Equality is JSON
// equality: same members with equal values, in any order.
class OrderedJsonObject {
public:
    OrderedJsonObject();
    // A value that is not an object gives an empty object.
    explicit OrderedJsonObject(OrderedJson object);
    const OrderedJson& json() const { return *_json; }
    bool operator==(const OrderedJsonObject& other) const;
    bool operator!=(const OrderedJsonObject& other) const { return !(*this == other); }

private:
    std::shared_ptr<const OrderedJson> _json;
};

// JSON equality that ignores member order (nlohmann's ordered == does not).
bool jsonEquivalent(const OrderedJson& a, const OrderedJson& b);

// JSON value to a JSON-like QVariant: objects become OrderedJsonObject (member order kept),
// arrays QVariantList, integers qint64 (unsigned beyond qint64 stay quint64), other numbers
// double, null a null QVariant of std::nullptr_t.
QVariant jsonToVariant(const OrderedJson& j);
// The reverse; an invalid or null variant gives null, an unknown type null as well. A
// QVariantMap or QVariantHash is written with its keys in the map's own order.
OrderedJson variantToJson(const QVariant& v);
// The object an OrderedJsonObject, QVariantMap or QVariantHash holds; none otherwise.
std::optional<OrderedJson> variantJsonObject(const QVariant& v);
// Value hash of a JSON-like variant (maps and lists item by item; ordered objects in
// member order, so a reordering counts as a change).
size_t variantHash(const QVariant& v);

// Typed reads that answer none on a missing key or a wrong type.
inline const OrderedJson* jsonMember(const OrderedJson& obj, const char* key)
{
    if (!obj.is_object())
        return nullptr;
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}
std::optional<QString> jsonString(const OrderedJson& obj, const char* key);
std::optional<qint64> jsonInt(const OrderedJson& obj, const char* key);

} // namespace zn

Q_DECLARE_METATYPE(zn::OrderedJsonObject)
