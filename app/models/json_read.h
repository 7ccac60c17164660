#pragma once
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace zn {

// Raised by record readers when a stored key holds a value of the wrong JSON kind.
class JsonTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace json {

inline std::string u8(const QString& s) { return s.toStdString(); }
inline QString qs(const std::string& s) { return QString::fromStdString(s); }

// Shortest decimal text that reads back to the same double, always with a fraction
// digit ("18.0", "1.25"); used wherever a stable text form of a double is needed.
QString shortestDouble(double value);

// Strict readers: absent (or null) gives nothing, a value of another kind throws.
std::optional<QString> strictString(const nlohmann::ordered_json& obj, const char* key);
std::optional<bool> strictBool(const nlohmann::ordered_json& obj, const char* key);
std::optional<double> strictNumber(const nlohmann::ordered_json& obj, const char* key);
std::optional<qint64> strictInt(const nlohmann::ordered_json& obj, const char* key);

// The integer value of a JSON number that holds an integer, else nothing.
std::optional<qint64> asInt(const nlohmann::ordered_json& value);

} // namespace json
} // namespace zn
