#include "services/notes/canonical_serializer.h"

#include "services/vault/vault_crypto.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace zn {

using ojson = nlohmann::ordered_json;

QString CanonicalSerializer::computeHash(const ojson& map)
{
    const std::string text = canonicalText(map);
    return QStringLiteral("sha256:") + VaultCrypto::sha256Hex(QByteArrayView(text.data(), qsizetype(text.size())));
}

std::string CanonicalSerializer::canonicalText(const ojson& map)
{
    // nlohmann writes doubles in the shortest form that reads back, always with a point
    // or an exponent (2.0, 0.25, 1e+21), and integers as integers.
    return _canonicalize(map).dump();
}

ojson CanonicalSerializer::_canonicalize(const ojson& map)
{
    ojson out = ojson::object();
    if (!map.is_object())
        return out;
    // Keys in UTF-16 code unit order, as the stored hashes were made.
    std::vector<std::pair<QString, std::string>> keys;
    keys.reserve(map.size());
    for (auto it = map.begin(); it != map.end(); ++it)
        keys.emplace_back(QString::fromStdString(it.key()), it.key());
    std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    for (const auto& [_, key] : keys) {
        const ojson& value = map.at(key);
        if (_isTimestampField(key) || _isSchemaMetadataField(key) || _isDefaultValue(value))
            continue;
        if (value.is_object())
            out[key] = _canonicalize(value);
        else if (value.is_array())
            out[key] = _canonicalizeList(value);
        else if (value.is_number_float())
            out[key] = _normalizeDouble(value.get<double>());
        else
            out[key] = value;
    }
    return out;
}

ojson CanonicalSerializer::_canonicalizeList(const ojson& list)
{
    ojson out = ojson::array();
    for (const ojson& element : list) {
        if (element.is_object())
            out.push_back(_canonicalize(element));
        else if (element.is_array())
            out.push_back(_canonicalizeList(element));
        else if (element.is_number_float())
            out.push_back(_normalizeDouble(element.get<double>()));
        else
            out.push_back(element);
    }
    return out;
}

double CanonicalSerializer::_normalizeDouble(double value)
{
    // Locale-free both ways: a comma as decimal point must not change a hash.
    char buffer[512];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (written.ec != std::errc())
        return value; // too large for six decimals to matter
    double back = value;
    std::from_chars(buffer, written.ptr, back);
    return back;
}

bool CanonicalSerializer::_isDefaultValue(const ojson& value)
{
    if (value.is_null())
        return true;
    if (value.is_string())
        return value.get_ref<const std::string&>().empty();
    if (value.is_array() || value.is_object())
        return value.empty();
    return false;
}

bool CanonicalSerializer::_isSchemaMetadataField(const std::string& key)
{
    return key == "version" || key == "schemaVersion" || key == "formatVersion";
}

bool CanonicalSerializer::_isTimestampField(const std::string& key)
{
    static const char* const kFields[] = {"modified",  "created",   "lastSync",   "lastModified", "timestamp",
                                          "updatedAt", "updated_at", "createdAt", "created_at"};
    for (const char* field : kFields)
        if (key == field)
            return true;
    return false;
}

} // namespace zn
