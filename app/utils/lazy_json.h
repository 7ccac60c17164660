#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <mutex>
#include <optional>

namespace zn {

// A JSON value built on first use, at most once, from any thread. A large note's document
// is handed on at every keystroke and mostly replaced before anyone reads it: only the one
// that is read pays for its building.
class LazyJson {
public:
    using Json = nlohmann::ordered_json;

    explicit LazyJson(Json value)
        : _value(std::move(value))
    {
    }
    explicit LazyJson(std::function<Json()> build)
        : _build(std::move(build))
    {
    }

    const Json& get() const
    {
        std::call_once(_once, [this] {
            if (!_value) {
                _value = _build();
                _build = nullptr;
            }
        });
        return *_value;
    }

private:
    mutable std::once_flag _once;
    mutable std::optional<Json> _value;
    mutable std::function<Json()> _build;
};

} // namespace zn
