#pragma once
#include <QString>
#include <QVariant>

#include <optional>

#include <nlohmann/json.hpp>

namespace zn {

using OrderedJson = nlohmann::ordered_json;

// UTF-8 bridges between QString and the JSON library's strings.
inline std::string toStd(const QString& s) { return s.toStdString(); }
inline QString fromStd(const std::string& s) { return QString::fromStdString(s); }

// JSON value to a JSON-like QVariant: objects become QVariantMap (keys sorted), arrays
// QVariantList, integers qint64 (unsigned beyond qint64 stay quint64), other numbers
// double, null a null QVariant of std::nullptr_t.
QVariant jsonToVariant(const OrderedJson& j);
// The reverse; an invalid or null variant gives null, an unknown type null as well.
OrderedJson variantToJson(const QVariant& v);
// Value hash of a JSON-like variant (maps and lists item by item).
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
