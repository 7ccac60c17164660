#pragma once
#include <QString>
#include <nlohmann/json.hpp>

namespace zn {

// The content hash of a note's history: SHA-256 over a canonical form of the content
// in which keys are sorted, timestamps, schema versions and empty values are dropped
// and floating values are rounded to six decimals, so saves that differ only in those
// hash the same. Stateless and thread-safe.
class CanonicalSerializer {
public:
    // "sha256:" and 64 lowercase hex digits.
    static QString computeHash(const nlohmann::ordered_json& map);
    // The canonical form as compact JSON text (what computeHash hashes).
    static std::string canonicalText(const nlohmann::ordered_json& map);

private:
    static nlohmann::ordered_json _canonicalize(const nlohmann::ordered_json& map);
    static nlohmann::ordered_json _canonicalizeList(const nlohmann::ordered_json& list);
    static double _normalizeDouble(double value);
    static bool _isDefaultValue(const nlohmann::ordered_json& value);
    static bool _isSchemaMetadataField(const std::string& key);
    static bool _isTimestampField(const std::string& key);
};

} // namespace zn
