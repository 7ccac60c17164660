#include "core/editor/codec/json_variant.h"

#include "core/editor/attribution.h"

#include <QHash>

#include <optional>

namespace zn {

OrderedJsonObject::OrderedJsonObject() : _json(std::make_shared<const OrderedJson>(OrderedJson::object())) {}

OrderedJsonObject::OrderedJsonObject(OrderedJson object)
    : _json(std::make_shared<const OrderedJson>(object.is_object() ? std::move(object) : OrderedJson::object()))
{
}

bool OrderedJsonObject::operator==(const OrderedJsonObject& other) const
{
    return _json == other._json || jsonEquivalent(*_json, *other._json);
}

bool jsonEquivalent(const OrderedJson& a, const OrderedJson& b)
{
    if (a.is_object() && b.is_object()) {
        if (a.size() != b.size())
            return false;
        for (auto it = a.begin(); it != a.end(); ++it) {
            auto jt = b.find(it.key());
            if (jt == b.end() || !jsonEquivalent(it.value(), *jt))
                return false;
        }
        return true;
    }
    if (a.is_array() && b.is_array()) {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
            if (!jsonEquivalent(a[i], b[i]))
                return false;
        return true;
    }
    return a == b;
}

QVariant jsonToVariant(const OrderedJson& j)
{
    switch (j.type()) {
    case OrderedJson::value_t::object:
        return QVariant::fromValue(OrderedJsonObject(j));
    case OrderedJson::value_t::array: {
        QVariantList l;
        l.reserve(qsizetype(j.size()));
        for (const auto& x : j)
            l.append(jsonToVariant(x));
        return l;
    }
    case OrderedJson::value_t::string:
        return fromStd(j.get_ref<const std::string&>());
    case OrderedJson::value_t::boolean:
        return j.get<bool>();
    case OrderedJson::value_t::number_integer:
        return qint64(j.get<std::int64_t>());
    case OrderedJson::value_t::number_unsigned: {
        const auto u = j.get<std::uint64_t>();
        if (u <= std::uint64_t(std::numeric_limits<qint64>::max()))
            return qint64(u);
        return quint64(u);
    }
    case OrderedJson::value_t::number_float:
        return j.get<double>();
    default:
        return QVariant::fromValue(nullptr);
    }
}

OrderedJson variantToJson(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<OrderedJsonObject>())
        return v.value<OrderedJsonObject>().json();
    switch (v.typeId()) {
    case QMetaType::QVariantMap: {
        OrderedJson o = OrderedJson::object();
        const auto m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            o[toStd(it.key())] = variantToJson(it.value());
        return o;
    }
    case QMetaType::QVariantHash: {
        OrderedJson o = OrderedJson::object();
        const auto m = v.toHash();
        for (auto it = m.begin(); it != m.end(); ++it)
            o[toStd(it.key())] = variantToJson(it.value());
        return o;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        OrderedJson a = OrderedJson::array();
        for (const auto& x : v.toList())
            a.push_back(variantToJson(x));
        return a;
    }
    case QMetaType::QString:
        return toStd(v.toString());
    case QMetaType::Bool:
        return v.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return std::int64_t(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
        return std::uint64_t(v.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return v.toDouble();
    default:
        return nullptr;
    }
}

std::optional<OrderedJson> variantJsonObject(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<OrderedJsonObject>() || v.typeId() == QMetaType::QVariantMap
        || v.typeId() == QMetaType::QVariantHash)
        return variantToJson(v);
    return std::nullopt;
}

size_t variantHash(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<OrderedJsonObject>())
        return hashCombine(0x0b1e, std::hash<OrderedJson>{}(v.value<OrderedJsonObject>().json()));
    switch (v.typeId()) {
    case QMetaType::QVariantMap: {
        size_t h = 0x51ab;
        const auto m = v.toMap();
        for (auto it = m.begin(); it != m.end(); ++it)
            h = hashCombine(hashCombine(h, qHash(it.key())), variantHash(it.value()));
        return h;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        size_t h = 0x1157;
        for (const auto& x : v.toList())
            h = hashCombine(h, variantHash(x));
        return h;
    }
    case QMetaType::QString:
        return qHash(v.toString());
    case QMetaType::Bool:
        return v.toBool() ? 0xb1 : 0xb0;
    case QMetaType::Double:
    case QMetaType::Float:
        return hashCombine(0xd0, qHash(v.toDouble()));
    default:
        if (v.metaType() == QMetaType::fromType<AttributionPtr>()) {
            auto a = v.value<AttributionPtr>();
            return a ? a->hash() : 0;
        }
        if (!v.isValid() || v.isNull())
            return 0;
        if (v.canConvert<qlonglong>())
            return hashCombine(0x1a, qHash(v.toLongLong()));
        return qHash(v.toString());
    }
}

std::optional<QString> jsonString(const OrderedJson& obj, const char* key)
{
    const auto* m = jsonMember(obj, key);
    if (!m || !m->is_string())
        return std::nullopt;
    return fromStd(m->get_ref<const std::string&>());
}

std::optional<qint64> jsonInt(const OrderedJson& obj, const char* key)
{
    const auto* m = jsonMember(obj, key);
    if (!m || !m->is_number_integer())
        return std::nullopt;
    if (m->is_number_unsigned()) {
        const auto u = m->get<std::uint64_t>();
        return u > std::uint64_t(std::numeric_limits<qint64>::max()) ? std::nullopt : std::optional<qint64>(qint64(u));
    }
    return qint64(m->get<std::int64_t>());
}

} // namespace zn
