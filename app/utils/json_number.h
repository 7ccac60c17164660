#pragma once
#include <QtGlobal>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace zn {

// A whole number from JSON of unknown origin: integers as they are, floating-point
// values truncated toward zero. Nothing for a non-number, NaN, an infinity or a value
// outside qint64, so no caller ever casts such a double (undefined behaviour).
// Works for nlohmann::json and nlohmann::ordered_json alike.
template <typename Json>
std::optional<qint64> jsonWholeNumber(const Json& v)
{
    if (v.is_number_unsigned()) {
        const auto u = v.template get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(u);
    }
    if (v.is_number_integer())
        return v.template get<qint64>();
    if (v.is_number_float()) {
        const double d = std::trunc(v.template get<double>());
        // 2^63 is exactly representable; anything at or past it does not fit.
        constexpr double kLimit = 9223372036854775808.0;
        if (!std::isfinite(d) || d >= kLimit || d < -kLimit)
            return std::nullopt;
        return static_cast<qint64>(d);
    }
    return std::nullopt;
}

// The same, for a member that may be absent.
template <typename Json>
std::optional<qint64> jsonWholeNumber(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    return jsonWholeNumber(*it);
}

} // namespace zn
