#include "models/json_read.h"

#include <QLocale>

namespace zn::json {

QString shortestDouble(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    if (!text.contains(u'.') && !text.contains(u'e') && !text.contains(u'n') && !text.contains(u'i'))
        text += QStringLiteral(".0");
    return text;
}

namespace {
const nlohmann::ordered_json* memberAt(const nlohmann::ordered_json& obj, const char* key)
{
    if (!obj.is_object())
        return nullptr;
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongType(const char* key, const char* want)
{
    throw JsonTypeError(std::string("\"") + key + "\" is not a " + want);
}
} // namespace

std::optional<QString> strictString(const nlohmann::ordered_json& obj, const char* key)
{
    const auto* v = memberAt(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        wrongType(key, "string");
    return qs(v->get<std::string>());
}

std::optional<bool> strictBool(const nlohmann::ordered_json& obj, const char* key)
{
    const auto* v = memberAt(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_boolean())
        wrongType(key, "boolean");
    return v->get<bool>();
}

std::optional<double> strictNumber(const nlohmann::ordered_json& obj, const char* key)
{
    const auto* v = memberAt(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        wrongType(key, "number");
    return v->get<double>();
}

std::optional<qint64> strictInt(const nlohmann::ordered_json& obj, const char* key)
{
    const auto* v = memberAt(obj, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number_integer())
        wrongType(key, "integer");
    return v->get<qint64>();
}

std::optional<qint64> asInt(const nlohmann::ordered_json& value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    return std::nullopt;
}

} // namespace zn::json
